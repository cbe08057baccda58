// The file requester of the host's requester library, scripted by the
// control interface; without an answer the user cancels it.
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

#include "host/vreq.h"
#include "hostsim/control.h"
#include "hostsim/gui_input.h"
#include "hostsim/home_files.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"
#include "hostsim/text16.h"

namespace {

AnswerQueue<HsFileAnswer, HsFileQuestion> fileAnswers;
std::mutex observerMutex;
std::function<void(const std::string& path)> answerObserver;  // under observerMutex

std::string boundedText(const char* text, size_t limit) {
    std::string out;
    for (size_t i = 0; text && text[i] && i < limit; ++i) out.push_back(text[i]);
    return out;
}

// True when the answer `name` (normal, from '/') stays below the home
// directory for `mode`. A save or delete replaces or removes the entry, so
// its folder is what counts. A load reads the file the answer stands for:
// the answer names an archive without its extension, so every file of its
// folder named the answer, a dot and more (the archive, its name file) is
// resolved whole, links and all, as a picture answer is.
bool answerStaysBelowHome(const std::string& home, const std::string& name, uint32_t mode) {
    if (mode != FILE_REQUEST_LOAD) return reallyBelowHome(home, name, false);
    if (!reallyBelowHome(home, name, true)) return false;
    const size_t slash = name.find_last_of('/');
    const std::string folder = name.substr(0, slash + 1), stem = name.substr(slash + 1) + ".";
    DIR* listing = opendir((home + folder).c_str());
    if (!listing) return true;  // nothing there to read
    bool below = true;
    while (const dirent* entry = readdir(listing))
        if (std::strncmp(entry->d_name, stem.c_str(), stem.size()) == 0)
            below = reallyBelowHome(home, folder + entry->d_name, true) && below;
    closedir(listing);
    return below;
}

}  // namespace

void resetFileRequests() {
    fileAnswers.reset();
    std::lock_guard<std::mutex> lock(observerMutex);
    answerObserver = nullptr;
}

void hsQueueFileAnswer(const HsFileAnswer& answer) { fileAnswers.queue(answer); }

void hsSetFileAnswerObserver(std::function<void(const std::string& path)> observer) {
    std::lock_guard<std::mutex> lock(observerMutex);
    answerObserver = std::move(observer);
}

std::vector<HsFileQuestion> hsFileQuestions() { return fileAnswers.questions(); }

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
    // Nobody there to choose: the user cancels.
    if (!fileAnswers.askQueued(question, &answer) && !askFileInWindow(question, &answer)) answer.cancel = true;
    if (answer.result != 0) return answer.result;
    record->cancelled = answer.cancel ? FILE_REQUEST_CANCELLED : 0;
    if (answer.cancel) return 0;
    // The answer stays below the home directory, whatever a script says.
    std::string name, why;
    if (!normalHomePath(answer.name, &name, &why)) {
        noteScriptError("the file requester's answer " + quotedAnswer(answer.name) + " " + why);
        record->cancelled = FILE_REQUEST_CANCELLED;
        return 0;
    }
    std::string home;
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        home = hostProject().home;
    }
    // A link inside the home must not lead the load, save or delete out.
    if (!answerStaysBelowHome(home, name, question.mode)) {
        noteScriptError("the file requester's answer " + quotedAnswer(answer.name) + " leaves the home directory");
        record->cancelled = FILE_REQUEST_CANCELLED;
        return 0;
    }
    std::string path = home + name;
    if (path.size() >= record->nameSize) return -1;
    std::function<void(const std::string& path)> observer;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        observer = answerObserver;
    }
    if (observer) observer(path);
    // The requester keeps the archives' user-visible names; the plug-in
    // removes the archive it deletes, the requester its name file, so that
    // no name is left without an archive (nor holds its number). The folder
    // is checked again once open: it may have been swapped since.
    if (question.mode == FILE_REQUEST_DELETE) removeFileBelowHome(home, path + ".ucn");
    std::memcpy(record->name, path.c_str(), path.size() + 1);
    return 0;
}

}  // extern "C"
