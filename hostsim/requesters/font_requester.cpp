// The host's font requester, answered by the control interface or a script.
#include "host/vreq.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"

namespace {
RequesterAnswers<HsFontAnswer, HsFontQuestion> fontAnswers(HsRequesterAnswer::Font, &HsRequesterAnswer::font,
                                                           "font requester");
}  // namespace

void resetFontRequester() { fontAnswers.reset(); }
void hsQueueFontAnswer(const HsFontAnswer& answer) { fontAnswers.queue(answer); }
std::vector<HsFontQuestion> hsFontQuestions() { return fontAnswers.questions(); }

extern "C" int vreqFontRequestExt(FontRequestRecord* record, int mode) {
    if (hostCallFails("vreqFontRequestExt") || !record || !record->name) return -1;
    HsFontQuestion question;
    question.mode = mode;
    question.reserved0 = record->hostReserved0;
    question.setting = record->hostSetting;
    question.font = boundedUtf16ToUtf8(record->currentFont, 256);
    question.nameLength = record->nameLength;
    HsFontAnswer answer;
    if (!fontAnswers.ask(question, &answer) && !askFontInWindow(question, &answer)) {
        record->accepted = 0;  // nobody chooses: closed
        return 0;
    }
    if (answer.result != 0) return answer.result;
    record->accepted = answer.accept ? 1 : 0;
    // The host writes the whole length and a NUL after it.
    if (answer.accept) writeBoundedUtf16(answer.font, record->name, record->nameLength);
    return 0;
}
