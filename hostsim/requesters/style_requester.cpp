// The title library's style requester, answered by the control interface or
// a script: an accepted answer writes its values into the style.
#include <cstring>

#include "host/vg.h"
#include "host/vt.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"
#include "hostsim/title_styles.h"

namespace {
RequesterAnswers<HsStyleAnswer, HsStyleQuestion> styleAnswers(HsRequesterAnswer::Style, &HsRequesterAnswer::style,
                                                              "title style requester");
}  // namespace

void resetStyleRequester() { styleAnswers.reset(); }
void hsQueueStyleAnswer(const HsStyleAnswer& answer) { styleAnswers.queue(answer); }
std::vector<HsStyleQuestion> hsStyleQuestions() { return styleAnswers.questions(); }

// Returns 0 for an accepted and for a cancelled request alike; the caller tells them apart by
// VT_STYLE_CANCELLED in outFlags. A missing request or style gives -1.
extern "C" int vtStyleRequest(VtStyleRequest* request) {
    if (hostCallFails("vtStyleRequest") || !request || !request->style) return -1;
    HsStyleQuestion question;
    question.size = request->size;
    question.text = boundedUtf16ToUtf8(request->text, 4096);
    question.font = boundedUtf16ToUtf8(request->fontName, 256);
    question.textSize = request->textSize;
    question.mode = request->mode;
    question.setting24 = request->hostSetting24;
    question.setting28 = request->hostSetting28;
    question.hasStyle = true;
    // The question carries a copy, so the caller's style stays as it was until an answer is
    // accepted.
    std::memcpy(question.style, request->style->bytes, TITLE_STYLE_SIZE);
    HsStyleAnswer answer;
    // The panel opens only when no prepared answer was found, since && stops at the first false.
    if (!styleAnswers.ask(question, &answer) && !askStyleInWindow(question, &answer)) {
        request->outFlags |= VT_STYLE_CANCELLED;  // nobody chooses: closed
        return 0;
    }
    // An error result leaves before the flags or the style are touched.
    if (answer.result != 0) return answer.result;
    if (!answer.accept) {
        request->outFlags |= VT_STYLE_CANCELLED;
        return 0;
    }
    // Clears a flag left in the record by an earlier cancel and keeps the other bits.
    request->outFlags &= ~uint32_t(VT_STYLE_CANCELLED);
    TitleStyle* style = request->style;
    // The defaults go in before the chosen values, which they would otherwise overwrite; fields
    // the answer leaves out then hold defaults too.
    if (std::memcmp(style->bytes, "SAH1", 5) != 0) writeDefaultTitleStyle(style);
    // A negative value leaves the field alone, while 0 is a real choice, such as an outline of
    // width 0.
    if (answer.height >= 0) writeStyleValue(style, TITLE_STYLE_HEIGHT, uint32_t(answer.height));
    // Answers give colours as RGB, but the style stores YUV.
    if (answer.faceRgba >= 0) writeStyleValue(style, TITLE_STYLE_FACE_COLOUR, vgRGB2YUV(uint32_t(answer.faceRgba)));
    if (answer.outlineWidth >= 0) writeStyleValue(style, TITLE_STYLE_OUTLINE_WIDTH, uint32_t(answer.outlineWidth));
    if (answer.outlineRgba >= 0)
        writeStyleValue(style, TITLE_STYLE_OUTLINE_COLOUR, vgRGB2YUV(uint32_t(answer.outlineRgba)));
    return 0;
}
