// The archives requester of the host's requester library, scripted by the
// control interface: each request takes the oldest queued answer; without
// one the user closes it and nothing is picked.

#include "host/vreq.h"
#include "hostsim/control.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"

namespace {

AnswerQueue<HsArchivesAnswer, HsArchivesQuestion> archivesAnswers;

}  // namespace

void resetArchivesRequests() { archivesAnswers.reset(); }

void hsQueueArchivesAnswer(const HsArchivesAnswer& answer) { archivesAnswers.queue(answer); }

std::vector<HsArchivesQuestion> hsArchivesQuestions() { return archivesAnswers.questions(); }

extern "C" int vreqArchivesRequest(ArchivesRequestRecord* record) {
    if (hostCallFails("vreqArchivesRequest")) return -1;
    if (!record) return -1;
    HsArchivesAnswer answer;
    const HsArchivesQuestion question{record->mode};
    if (!archivesAnswers.askQueued(question, &answer)) askArchivesInWindow(question, &answer);
    if (answer.result != 0) return answer.result;
    record->choice = answer.choice;
    return 0;
}
