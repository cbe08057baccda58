// The host's text entry in its two forms, answered by the control interface
// or a script, and the support library's look-up of optional host functions.
#include <cstring>

#include "host/sup.h"
#include "host/vreq.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"

namespace {

RequesterAnswers<HsKeyAnswer, HsKeyQuestion> keyAnswers(HsRequesterAnswer::Key, &HsRequesterAnswer::key, "text entry");

// Both forms: shows `buffer` and writes the entered text into it.
int askForText(HsKeyQuestion question, char16_t* buffer, uint16_t length, uint32_t* accepted) {
    if (!buffer) return -1;
    question.length = length;
    question.text = boundedUtf16ToUtf8(buffer, length);
    HsKeyAnswer answer;
    if (!keyAnswers.ask(question, &answer) && !askTextInWindow(question, &answer)) {
        *accepted = 0;  // nobody types: closed
        return 0;
    }
    if (answer.result != 0) return answer.result;
    *accepted = answer.accept ? 1 : 0;
    if (answer.accept) writeBoundedUtf16(answer.text, buffer, length);
    return 0;
}

// The extended form, reached only through kdsSymFind.
int keyRequestExt(KeyRequestExtRecord* record) {
    if (hostCallFails("vreqKeyRequestExt") || !record) return -1;
    HsKeyQuestion question;
    question.extended = true;
    question.reserved0 = record->hostReserved0;
    question.mode = record->mode;
    question.font = boundedUtf16ToUtf8(record->fontName, 256);
    return askForText(question, record->buffer, record->length, &record->accepted);
}

}  // namespace

void resetKeyRequester() { keyAnswers.reset(); }
void hsQueueKeyAnswer(const HsKeyAnswer& answer) { keyAnswers.queue(answer); }
std::vector<HsKeyQuestion> hsKeyQuestions() { return keyAnswers.questions(); }

extern "C" {

int vreqKeyRequest(KeyRequestRecord* record) {
    if (hostCallFails("vreqKeyRequest") || !record) return -1;
    HsKeyQuestion question;
    question.reserved0 = record->hostReserved0;
    question.mode = record->mode;
    return askForText(question, record->buffer, record->length, &record->accepted);
}

void* kdsSymFind(void*, const char* name) {
    if (hostCallFails("kdsSymFind") || !name) return nullptr;
    if (std::strcmp(name, "vreqKeyRequestExt") == 0) {
        VreqKeyRequestExtFunction function = keyRequestExt;
        return reinterpret_cast<void*>(function);
    }
    return nullptr;
}

}  // extern "C"
