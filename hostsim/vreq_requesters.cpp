// The host's requester library. Requesters answer from scripted answers
// and record what they were asked; without an answer the user closes them.
#include <deque>
#include <mutex>

#include "host/vreq.h"
#include "hostsim/host_state.h"

namespace {
// Takes the place of an interactive crop dialog by means of two lists guarded by hostMutex:
// answers queued ahead of time and questions recorded as they arrive. A vreqImageRequest call that
// passes its first two checks appends one question and then uses up at most one answer, oldest
// first. An answer must therefore be queued before the request it is meant for.
std::deque<HsCropAnswer> cropAnswers;
std::vector<HsCropQuestion> cropQuestions;
}  // namespace

void resetRequesters() {
    std::lock_guard<std::mutex> lock(hostMutex());
    cropAnswers.clear();
    cropQuestions.clear();
}

void hsQueueCropAnswer(const HsCropAnswer& answer) {
    std::lock_guard<std::mutex> lock(hostMutex());
    cropAnswers.push_back(answer);
}

std::vector<HsCropQuestion> hsCropQuestions() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return cropQuestions;
}

extern "C" int vreqImageRequest(ImageRequestRecord* record) {
    if (hostCallFails("vreqImageRequest")) return -1;
    if (!record) return -1;
    std::lock_guard<std::mutex> lock(hostMutex());
    HsCropQuestion question;
    question.setting1[0] = record->hostSetting1[0];
    question.setting1[1] = record->hostSetting1[1];
    question.setting2[0] = record->hostSetting2[0];
    question.setting2[1] = record->hostSetting2[1];
    question.x = record->x;
    question.y = record->y;
    question.width = record->width;
    question.height = record->height;
    if (record->picture) {
        question.pictureWidth = record->picture->width;
        question.pictureHeight = record->picture->height;
    }
    question.pictureAspect = record->pictureAspect;
    question.displayAspect = record->displayAspect;
    // Recorded before the answer is looked up, so closed and failed requests appear in the list
    // too.
    cropQuestions.push_back(question);

    // No answer counts as a cancel, not an error: the call returns 0 and the rectangle stays as it
    // was.
    if (cropAnswers.empty()) {
        record->accepted = 0;
        return 0;
    }
    HsCropAnswer answer = cropAnswers.front();
    cropAnswers.pop_front();
    // A failing answer is already off the queue here, and the record is left unchanged.
    if (answer.result != 0) return answer.result;
    record->accepted = answer.accepted ? 1 : 0;
    if (answer.accepted) {
        record->x = uint16_t(answer.x);
        record->y = uint16_t(answer.y);
        record->width = uint16_t(answer.width);
        record->height = uint16_t(answer.height);
    }
    return 0;
}
