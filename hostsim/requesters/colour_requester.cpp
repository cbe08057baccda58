// The host's colour requester, answered by the control interface or a script.
#include "host/vg.h"
#include "host/vreq.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"

namespace {
// Copies the caller's record into a question, takes the answer held here or else the desktop
// panel's, and writes the outcome back. The record's colour is YUV and the answer's is RGBA, so an
// accepted colour is converted on the way out.
RequesterAnswers<HsColourAnswer, HsColourQuestion> colourAnswers(HsRequesterAnswer::Colour, &HsRequesterAnswer::colour,
                                                                 "colour requester");
}  // namespace

void resetPaletteRequester() { colourAnswers.reset(); }
void hsQueueColourAnswer(const HsColourAnswer& answer) { colourAnswers.queue(answer); }
std::vector<HsColourQuestion> hsColourQuestions() { return colourAnswers.questions(); }

extern "C" int vreqPaletteRequest(PaletteRequestRecord* record) {
    if (hostCallFails("vreqPaletteRequest") || !record) return -1;
    HsColourQuestion question;
    question.reserved0 = record->hostReserved0;
    question.mode = record->mode;
    question.colour = record->colour;
    question.settings[0] = record->hostSetting[0];
    question.settings[1] = record->hostSetting[1];
    HsColourAnswer answer;
    if (!colourAnswers.ask(question, &answer) && !askColourInWindow(question, &answer)) {
        record->accepted = 0;  // nobody chooses: closed
        return 0;
    }
    // A nonzero result returns before the record is written, so its flag and colour stay as the
    // caller set them.
    if (answer.result != 0) return answer.result;
    record->accepted = answer.accept ? 1 : 0;
    // Red is the top byte and alpha the lowest: 0xFF0000FF is opaque red.
    if (answer.accept) record->colour = vgRGB2YUV(answer.rgba);
    return 0;
}
