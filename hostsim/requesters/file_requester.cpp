// The file requester of the host's requester library, scripted by the
// control interface, and the name files of the host's tool library.
//
// Name file format (our own): the file <folder><base>.ucn holds the
// user-visible name as 16-bit little-endian characters, without a NUL, at
// most KDTL_UCN_NAME_SIZE - 1 of them. A new base name is "a" followed by
// six decimal digits, the first whose name file and archives are all free.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "host/kdtl.h"
#include "host/vreq.h"
#include "hostsim/control.h"
#include "hostsim/gui_input.h"
#include "hostsim/home_files.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_windows.h"
#include "hostsim/text16.h"

namespace {

std::mutex fileRequestMutex;
std::deque<HsFileAnswer> fileAnswers;
std::vector<HsFileQuestion> fileQuestions;

std::string boundedText(const char* text, size_t limit) {
    std::string out;
    for (size_t i = 0; text && text[i] && i < limit; ++i) out.push_back(text[i]);
    return out;
}

// A base name is a plain name: no folder separator, no dot, not empty.
bool plainBaseName(const char* base) {
    if (!base || !base[0]) return false;
    size_t length = std::strlen(base);
    if (length >= KDTL_UCN_BASE_SIZE) return false;
    return std::strpbrk(base, "/.") == nullptr;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void resetFileRequests() {
    std::lock_guard<std::mutex> lock(fileRequestMutex);
    fileAnswers.clear();
    fileQuestions.clear();
}

void hsQueueFileAnswer(const HsFileAnswer& answer) {
    std::lock_guard<std::mutex> lock(fileRequestMutex);
    fileAnswers.push_back(answer);
}

std::vector<HsFileQuestion> hsFileQuestions() {
    std::lock_guard<std::mutex> lock(fileRequestMutex);
    return fileQuestions;
}

extern "C" {

int vreqFileRequest(FileRequestRecord* record) {
    if (hostCallFails("vreqFileRequest")) return -1;
    if (!record || !record->name || record->nameSize == 0) return -1;
    HsFileQuestion question;
    question.title = record->title ? utf16ToUtf8(std::u16string(record->title).substr(0, 4096).c_str()) : "";
    question.folder = boundedText(record->folder, 4096);
    question.mode = record->mode;
    question.nameSize = record->nameSize;
    question.secondSize = record->secondSize;
    HsFileAnswer answer;
    bool answered = false;
    {
        std::lock_guard<std::mutex> lock(fileRequestMutex);
        fileQuestions.push_back(question);
        if (!fileAnswers.empty()) {
            answer = fileAnswers.front();
            fileAnswers.pop_front();
            answered = true;
        }
    }
    if (!answered && !askFileInWindow(question, &answer)) answer.cancel = true;  // nobody there to choose: the user cancels
    if (answer.result != 0) return answer.result;
    record->cancelled = answer.cancel ? FILE_REQUEST_CANCELLED : 0;
    if (answer.cancel) return 0;
    // The answer stays below the home directory, whatever a script says.
    std::string name, why;
    if (!normalHomePath(answer.name, &name, &why)) {
        noteScriptError("the file requester's answer \"" + answer.name + "\" " + why);
        record->cancelled = FILE_REQUEST_CANCELLED;
        return 0;
    }
    std::string home;
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        home = hostProject().home;
    }
    std::string path = home + name;
    if (path.size() >= record->nameSize) return -1;
    std::memcpy(record->name, path.c_str(), path.size() + 1);
    return 0;
}

int kdtlUcFnReadUcn(const char* folder, const char* baseName, char16_t* name) {
    if (hostCallFails("kdtlUcFnReadUcn")) return -1;
    if (!folder || !name || !plainBaseName(baseName)) return -1;
    std::string path = std::string(folder) + baseName + ".ucn";
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    size_t count = 0;
    int low;
    while (count + 1 < KDTL_UCN_NAME_SIZE && (low = std::fgetc(file)) != EOF) {
        int high = std::fgetc(file);
        if (high == EOF) break;
        name[count++] = char16_t(low | high << 8);
    }
    name[count] = 0;
    std::fclose(file);
    return 0;
}

int kdtlUcFnMakeUcn(const char* folder, const char16_t* name, char* baseName) {
    if (hostCallFails("kdtlUcFnMakeUcn")) return -1;
    if (!folder || !name || !baseName) return -1;
    for (int number = 1; number < 1000000; ++number) {
        char candidate[KDTL_UCN_BASE_SIZE];
        std::snprintf(candidate, sizeof candidate, "a%06d", number);
        std::string stem = std::string(folder) + candidate;
        if (exists(stem + ".ucn") || exists(stem + ".voc") || exists(stem + ".vom")) continue;
        std::strcpy(baseName, candidate);
        return 0;
    }
    return -1;
}

int kdtlUcFnWriteUcn(const char* folder, const char* baseName, const char16_t* name) {
    if (hostCallFails("kdtlUcFnWriteUcn")) return -1;
    if (!folder || !name || !plainBaseName(baseName)) return -1;
    std::string path = std::string(folder) + baseName + ".ucn";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1;
    bool ok = true;
    for (size_t i = 0; name[i] && i + 1 < KDTL_UCN_NAME_SIZE; ++i) {
        ok = ok && std::fputc(name[i] & 0xFF, file) != EOF && std::fputc(name[i] >> 8, file) != EOF;
    }
    if (std::fclose(file) != 0) ok = false;
    return ok ? 0 : -1;
}

}  // extern "C"
