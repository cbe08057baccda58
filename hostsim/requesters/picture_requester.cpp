// The texture library's picture requester: each request records every call
// made on it; the choice comes from the control interface or a script and
// must name a picture the texture library can open.

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/tx.h"
#include "hostsim/home_files.h"
#include "hostsim/host_state.h"
#include "hostsim/image_codec.h"
#include "hostsim/image_files.h"
#include "hostsim/media_files.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"

// Carries one picture request from txAllocRequest to txFreeRequest, while a separate record of
// questions keeps the calls made on it. The setters fill in that record, and txSetPrefs also keeps
// the preset here. txRequest takes a queued or scripted answer, else asks in a window, and turns
// an accepted path into texture settings after checking it. Only then is `chosen` set, and
// txGetPrefs and txGetImageName fail without it. `question` is the index that ties the request to
// its record, which outlives the request.
struct TxRequest {
    int kind = 0;
    size_t question = 0;  // its entry in the record of questions
    TexturePrefs preset = {};
    bool chosen = false;
    TexturePrefs choice = {};
    std::string name;
};

namespace {

RequesterAnswers<HsPictureAnswer, HsPictureQuestion> pictureAnswers(HsRequesterAnswer::Picture,
                                                                    &HsRequesterAnswer::picture, "picture requester");
std::atomic<int> liveRequests{0};

// Appends to the call list of the request's own question, so the order of calls can be read back;
// changeQuestion ignores an index past the end of the record.
void noteCall(TxRequest* request, const char* name) {
    pictureAnswers.changeQuestion(request->question, [name](HsPictureQuestion& q) { q.calls.push_back(name); });
}

// True when the texture library could open the file as a still (kind 0) or
// as an animation (kind 2: a numbered image or a video file).
bool opensAsPicture(const std::string& fullPath, int kind, std::string* why) {
    if (!isRegularFile(fullPath)) {
        *why = "is no file";
        return false;
    }
    if (isImageFileName(fullPath)) {
        // The file is really decoded, so an image extension on other content is refused here.
        if (readImage(fullPath, ImageRead::UNCHANGED).empty()) {
            *why = "is no readable picture";
            return false;
        }
        return true;
    }
    if (kind != 2) {
        *why = "is no picture file";
        return false;
    }
    VideoReader video;
    std::string refusal;
    // The reader's own reason is passed on when it gives one.
    if (!video.open(fullPath, &refusal)) {
        *why = refusal.empty() ? "is no readable video" : refusal;
        return false;
    }
    return true;
}

// "/art/cat.old.png" gives "cat.old". A dot at the front starts no extension, so ".png" stays
// whole instead of becoming empty.
std::string fileStem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The settings of an accepted answer, or false (with a script error) when
// its path names nothing the texture library can open.
bool choiceFromAnswer(TxRequest* request, const HsPictureAnswer& answer) {
    std::string path, fullPath, why;
    // The path field runs to the end of the settings. A path must be shorter than `room`, so that
    // the zero fill below leaves at least one NUL after it.
    size_t room = TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH;
    // The checks run in this order because the later ones work on the normal path, and the file is
    // opened only once its real place is known to be below the home. The first one that fails sets
    // `why`.
    if (!normalHomePath(answer.path, &path, &why)) {
        // `why` says what is wrong with the path
    } else if (path.size() >= room) {
        why = "does not fit the texture settings";
    } else if (!homeFilePath(path, &fullPath)) {
        why = "is not below the home directory";
    } else if (!reallyBelowHome(std::getenv("ZOHOME"), path, true)) {
        why = "leaves the home directory";
    } else {
        // The result is not needed here, as a refusal also fills `why`.
        opensAsPicture(fullPath, request->kind, &why);
    }
    if (!why.empty()) {
        noteScriptError("the picture requester's choice " + quotedAnswer(answer.path) + " " + why);
        return false;
    }
    // Starting from the preset keeps its other settings; only the first four bytes and the path
    // are replaced.
    request->choice = request->preset;
    std::memcpy(request->choice.bytes, "XTp", 4);
    // Clears the whole field first, or the tail of a longer preset path would remain behind the
    // new one.
    std::memset(request->choice.bytes + TEXTURE_PREFS_PATH, 0, room);
    std::memcpy(request->choice.bytes + TEXTURE_PREFS_PATH, path.data(), path.size());
    request->name = answer.name.empty() ? fileStem(path) : answer.name;
    request->chosen = true;
    return true;
}

}  // namespace

void resetPictureRequester() { pictureAnswers.reset(); }
void hsQueuePictureAnswer(const HsPictureAnswer& answer) { pictureAnswers.queue(answer); }
std::vector<HsPictureQuestion> hsPictureQuestions() { return pictureAnswers.questions(); }
// Counts requests allocated and not yet freed; resetPictureRequester leaves it alone.
int hsLivePictureRequests() { return liveRequests.load(); }

extern "C" {

// The caller owns the request and gives it back through txFreeRequest. The question is recorded
// now, before anything is asked, so that the setters have an entry to fill in.
TxRequest* txAllocRequest(int kind) {
    if (hostCallFails("txAllocRequest")) return nullptr;
    TxRequest* request = new TxRequest;
    request->kind = kind;
    HsPictureQuestion question;
    question.kind = kind;
    question.calls.push_back("txAllocRequest");
    request->question = pictureAnswers.record(question);
    ++liveRequests;
    return request;
}

void txFreeRequest(TxRequest* request) {
    if (!request) return;
    // Both notes read the request's index, so they come before the delete.
    noteCall(request, "txFreeRequest");
    pictureAnswers.changeQuestion(request->question, [](HsPictureQuestion& q) { q.freed = true; });
    delete request;
    --liveRequests;
}

// The settings are copied into the request and into the record, so the caller's block need not
// outlive the call.
int txSetPrefs(TxRequest* request, const TexturePrefs* prefs) {
    if (hostCallFails("txSetPrefs") || !request || !prefs) return -1;
    noteCall(request, "txSetPrefs");
    request->preset = *prefs;
    pictureAnswers.changeQuestion(request->question, [prefs](HsPictureQuestion& q) {
        q.prefsSet = true;
        std::memcpy(q.prefs, prefs->bytes, TEXTURE_PREFS_SIZE);
        const char* path = reinterpret_cast<const char*>(prefs->bytes + TEXTURE_PREFS_PATH);
        // The path may fill its field without a NUL, so the length is bounded by the field.
        q.presetPath.assign(path, strnlen(path, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH));
    });
    return 0;
}

int txSetAppProdNum(TxRequest* request, uint32_t number, int flags) {
    if (hostCallFails("txSetAppProdNum") || !request) return -1;
    noteCall(request, "txSetAppProdNum");
    pictureAnswers.changeQuestion(request->question, [number, flags](HsPictureQuestion& q) {
        q.appSet = true;
        q.appNumber = number;
        q.appFlags = flags;
    });
    return 0;
}

int txSetTypes(TxRequest* request, int types) {
    if (hostCallFails("txSetTypes") || !request) return -1;
    noteCall(request, "txSetTypes");
    pictureAnswers.changeQuestion(request->question, [types](HsPictureQuestion& q) { q.types = types; });
    return 0;
}

int txAddOptions(TxRequest* request, uint32_t options) {
    if (hostCallFails("txAddOptions") || !request) return -1;
    noteCall(request, "txAddOptions");
    // Options add up in the list call by call, while txSetTypes keeps only the last value.
    pictureAnswers.changeQuestion(request->question, [options](HsPictureQuestion& q) { q.options.push_back(options); });
    return 0;
}

int txRequest(TxRequest* request, int flags) {
    if (hostCallFails("txRequest") || !request) return -1;
    noteCall(request, "txRequest");
    pictureAnswers.changeQuestion(request->question, [flags](HsPictureQuestion& q) { q.requestFlags = flags; });
    // An earlier choice must not survive a request that is cancelled or refused this time.
    request->chosen = false;
    HsPictureAnswer answer;
    // take() and not ask(), because the question was already recorded at allocation.
    if (!pictureAnswers.take(&answer)) {
        // Works on a copy, so the record's lock is not held while the window waits for the user.
        // The index is checked because a reset may have emptied the record.
        std::vector<HsPictureQuestion> asked = pictureAnswers.questions();
        if (request->question >= asked.size() || !askPictureInWindow(asked[request->question], &answer))
            return 0;  // nobody chooses: cancelled
    }
    if (answer.result != 0) return answer.result;
    // A refused path still returns 0 and leaves `chosen` false, so to the caller it looks like a
    // cancel; the script error tells the two apart.
    if (answer.accept && choiceFromAnswer(request, answer))
        pictureAnswers.changeQuestion(request->question, [](HsPictureQuestion& q) { q.accepted = true; });
    return 0;
}

// A failure gives 0 here, not -1, and so reads as nothing chosen.
int txGetStatus(TxRequest* request) {
    if (hostCallFails("txGetStatus") || !request) return 0;
    noteCall(request, "txGetStatus");
    return request->chosen ? 1 : 0;
}

int txGetPrefs(TxRequest* request, TexturePrefs* target, int size) {
    if (hostCallFails("txGetPrefs") || !request || !target || size < 0) return -1;
    noteCall(request, "txGetPrefs");
    if (!request->chosen) return -1;
    // A smaller `size` cuts the settings, whose path comes after TEXTURE_PREFS_PATH bytes; a
    // larger one copies no more than the settings hold.
    std::memcpy(target->bytes, request->choice.bytes, size_t(std::min(size, int(TEXTURE_PREFS_SIZE))));
    return 0;
}

int txGetImageName(TxRequest* request, char16_t* name, int length) {
    if (hostCallFails("txGetImageName") || !request || !name || length < 0) return -1;
    noteCall(request, "txGetImageName");
    if (!request->chosen) return -1;
    // Up to `length` characters are written and then a NUL, so the buffer needs room for length +
    // 1.
    writeBoundedUtf16(request->name, name, size_t(length));
    return 0;
}

}  // extern "C"
