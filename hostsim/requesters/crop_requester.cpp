// The host's crop requester, answered by the control interface, a script
// or a person at the desktop window; without an answer the user closes it.
#include "host/vreq.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"

namespace {
// Carries a crop rectangle from the caller's record to whoever answers and back. The answer held
// here is tried before the desktop panel, which needs the record's picture to draw on. The
// record's rectangle changes only when the answer is accepted.
RequesterAnswers<HsCropAnswer, HsCropQuestion> cropAnswers(HsRequesterAnswer::Crop, &HsRequesterAnswer::crop,
                                                           "crop requester");
}  // namespace

void resetCropRequester() { cropAnswers.reset(); }
void hsQueueCropAnswer(const HsCropAnswer& answer) { cropAnswers.queue(answer); }
std::vector<HsCropQuestion> hsCropQuestions() { return cropAnswers.questions(); }

extern "C" int vreqImageRequest(ImageRequestRecord* record) {
    if (hostCallFails("vreqImageRequest")) return -1;
    if (!record) return -1;
    HsCropQuestion question;
    question.setting1[0] = record->hostSetting1[0];
    question.setting1[1] = record->hostSetting1[1];
    question.setting2[0] = record->hostSetting2[0];
    question.setting2[1] = record->hostSetting2[1];
    question.x = record->x;
    question.y = record->y;
    question.width = record->width;
    question.height = record->height;
    // The picture may be null; its size in the question then keeps its initial value.
    if (record->picture) {
        question.pictureWidth = record->picture->width;
        question.pictureHeight = record->picture->height;
    }
    question.pictureAspect = record->pictureAspect;
    question.displayAspect = record->displayAspect;
    HsCropAnswer answer;
    // The panel also declines a null picture or one it cannot convert, so such a request ends as
    // closed unless an answer was held.
    if (!cropAnswers.ask(question, &answer) && !askCropInWindow(question, record->picture, &answer)) {
        record->accepted = 0;  // nobody chooses: closed
        return 0;
    }
    if (answer.result != 0) return answer.result;
    record->accepted = answer.accepted ? 1 : 0;
    // The panel fills in its rectangle even when cancelled, so the flag decides whether it is
    // copied. In a 720 x 576 picture the panel's x is at most 719, and x = 700 leaves a width of
    // at most 20.
    if (answer.accepted) {
        record->x = uint16_t(answer.x);
        record->y = uint16_t(answer.y);
        record->width = uint16_t(answer.width);
        record->height = uint16_t(answer.height);
    }
    return 0;
}
