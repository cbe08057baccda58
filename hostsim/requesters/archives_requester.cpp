// The archives requester of the host's requester library, scripted by the
// control interface: each request takes the oldest queued answer; without
// one the user closes it and nothing is picked.
#include <deque>
#include <mutex>

#include "host/vreq.h"
#include "hostsim/control.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_windows.h"

namespace {

std::mutex archivesMutex;
std::deque<HsArchivesAnswer> archivesAnswers;
std::vector<HsArchivesQuestion> archivesQuestions;

}  // namespace

void resetArchivesRequests() {
    std::lock_guard<std::mutex> lock(archivesMutex);
    archivesAnswers.clear();
    archivesQuestions.clear();
}

void hsQueueArchivesAnswer(const HsArchivesAnswer& answer) {
    std::lock_guard<std::mutex> lock(archivesMutex);
    archivesAnswers.push_back(answer);
}

std::vector<HsArchivesQuestion> hsArchivesQuestions() {
    std::lock_guard<std::mutex> lock(archivesMutex);
    return archivesQuestions;
}

extern "C" int vreqArchivesRequest(ArchivesRequestRecord* record) {
    if (hostCallFails("vreqArchivesRequest")) return -1;
    if (!record) return -1;
    HsArchivesAnswer answer;
    bool answered = false;
    HsArchivesQuestion question{record->mode};
    {
        std::lock_guard<std::mutex> lock(archivesMutex);
        archivesQuestions.push_back(question);
        if (!archivesAnswers.empty()) {
            answer = archivesAnswers.front();
            archivesAnswers.pop_front();
            answered = true;
        }
    }
    if (!answered) askArchivesInWindow(question, &answer);
    if (answer.result != 0) return answer.result;
    record->choice = answer.choice;
    return 0;
}
