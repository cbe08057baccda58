/*
 * Holds the loaded host project, counts host calls by name and makes chosen calls fail on request.
 * hostCallFails raises the count at a call and fires a matching plan; hsEndFailurePlans hands out
 * the plans that never fired. A project goes from file to text to JSON to a checked HostProject,
 * which replaces the current one only after all of that has succeeded. Counts, plans and project
 * share hostMutex, while the live picture count is atomic. hsReset waits for the tasks before it
 * clears anything they could use.
 */
#include "hostsim/host_state.h"

#include "hostsim/media_files.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>

#include "hostsim/json_depth.h"
#include "hostsim/pictures.h"

namespace {
std::map<std::string, int> callCounts;

// The call to fail is stored as an absolute count, so hostCallFails needs one comparison. With 3
// calls counted and nth 2, failingCall is 5.
struct FailurePlan {
    int failingCall = 0;  // the call number (since the last reset) that fails
    int nth = 0;          // as the test gave it
    bool mayStayUnfired = false;
};
// Several plans may wait under one name, such as nth 1 and nth 3. Two plans for the same call
// number do not both fire: the first is erased when it fires, and the count has then passed the
// other.
std::multimap<std::string, FailurePlan> failurePlans;  // by host call name
// Plans that never fired, described, until hsEndFailurePlans hands them out;
// kept through resets.
std::vector<std::string> unfiredPlans;

std::string planCall(const std::string& name, int nth) {
    return "hsFailCall(\"" + name + "\", " + std::to_string(nth) + ")";
}

// Lists a waiting plan as unfired, with how often its call came since it
// was made; the caller holds the host lock.
void noteUnfired(const std::string& name, const FailurePlan& plan) {
    if (plan.mayStayUnfired) return;
    // Leaves out the calls made before the plan. For a plan made at count 3 with nth 2, a final
    // count of 4 gives 4 - (5 - 2) = 1.
    const int since = callCounts[name] - (plan.failingCall - plan.nth);
    unfiredPlans.push_back("the failure plan " + planCall(name, plan.nth) + " never fired: " + name + " was called " +
                           std::to_string(since) + (since == 1 ? " time" : " times") + " after it");
}

// Adds a plan or refuses it. A refusal is listed with the unfired plans even when mayStayUnfired
// is set, so a misspelt name comes out of hsEndFailurePlans although the caller ignored the false.
bool planFailure(const std::string& name, int nth, bool mayStayUnfired) {
    std::lock_guard<std::mutex> lock(hostMutex());
    // The first reason that applies is given. An nth of 0 would aim at a call already counted, and
    // the count only grows until a reset, so such a plan could not fire.
    const char* refusal = !isHostCallName(name)          ? "no host call has this name"
                          : !isFailingHostCallName(name) ? "this host call is only counted, it cannot fail"
                          : nth < 1                      ? "the call number must be 1 or more"
                                                         : nullptr;
    if (refusal) {
        unfiredPlans.push_back("the failure plan " + planCall(name, nth) + " was refused: " + refusal);
        return false;
    }
    failurePlans.emplace(name, FailurePlan{callCounts[name] + nth, nth, mayStayUnfired});
    return true;
}

// Atomic because pictures are counted without hostMutex. hsReset does not set it to zero, so
// pictures still held stay in the count.
std::atomic<int> livePictures{0};
HostProject currentProject;

// Reads an optional field, refusing a value of the wrong type.
template <typename T>
bool readField(const nlohmann::json& object, const char* key, T* out, std::string* error, const std::string& where) {
    auto it = object.find(key);
    // A missing or null field is no error: *out keeps the value it had, which is how the defaults
    // of HostProject and its parts survive.
    if (it == object.end() || it->is_null()) return true;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // Converting a fraction or a number out of range would be undefined.
        if (it->is_number_float()) {
            *error = where + ": field \"" + key + "\" must be a whole number";
            return false;
        }
        bool inRange = true;  // a value that is no number is refused by its type below
        // nlohmann stores a parsed negative number as signed and others as unsigned, so each kind
        // is compared in its own 64-bit type. For a uint32_t field, 4294967296 fails the first
        // test and -1 the second.
        if (it->is_number_unsigned()) inRange = it->template get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max());
        else if (it->is_number_integer())
            inRange = it->template get<int64_t>() >= int64_t(std::numeric_limits<T>::min()) &&
                      it->template get<int64_t>() <= int64_t(std::numeric_limits<T>::max());
        if (!inRange) {
            *error = where + ": field \"" + key + "\" is out of range (" +
                     std::to_string(std::numeric_limits<T>::min()) + " to " +
                     std::to_string(std::numeric_limits<T>::max()) + ")";
            return false;
        }
    }
    try {
        *out = it->template get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        *error = where + ": field \"" + key + "\" has the wrong type";
        return false;
    }
}

// Numbers the object does not give are left alone, so the caller sets the defaults first. The
// whole object may be left out, but unlike a single field it may not be null.
bool readSize(const nlohmann::json& root, const char* key, int* width, int* height, int* aspect, std::string* error) {
    auto it = root.find(key);
    if (it == root.end()) return true;
    if (!it->is_object()) {
        *error = std::string("\"") + key + "\" must be an object";
        return false;
    }
    return readField(*it, "width", width, error, key) && readField(*it, "height", height, error, key) &&
           readField(*it, "aspect", aspect, error, key);
}

// Fills a local project and moves it to *out at the end, so a refusal halfway leaves *out
// untouched. The error text must be empty on entry, because the storyboard check tests for that.
bool parseHostProject(const nlohmann::json& root, const std::string& baseDir, HostProject* out, std::string* error) {
    if (!root.is_object()) {
        *error = "the host project must be a JSON object";
        return false;
    }
    HostProject p;
    std::string home;
    if (!readField(root, "home", &home, error, "host project")) return false;
    p.home = resolveHostPath(baseDir, home.empty() ? "." : home);
    if (!readSize(root, "frame", &p.frameWidth, &p.frameHeight, &p.frameAspect, error)) return false;
    // The render field's defaults come from the frame, so the frame must be read first: 1280 by
    // 720 gives a field of 1280 by 360 unless "renderField" says otherwise.
    p.fieldWidth = p.frameWidth;
    p.fieldHeight = p.frameHeight / 2;
    p.fieldAspect = p.frameAspect;
    if (!readSize(root, "renderField", &p.fieldWidth, &p.fieldHeight, &p.fieldAspect, error)) return false;
    if (!readSize(root, "screen", &p.screenWidth, &p.screenHeight, &p.screenAspect, error)) return false;
    constexpr int side = MAX_PICTURE_SIDE;
    // A frame needs at least 2 rows, since a field has half of them and 1 / 2 would give 0.
    // Checking after all sizes are read covers derived field sizes too.
    if (p.frameWidth <= 0 || p.frameHeight <= 1 || p.frameWidth > side || p.frameHeight > side || p.fieldWidth <= 0 ||
        p.fieldHeight <= 0 || p.fieldWidth > side || p.fieldHeight > side || p.screenWidth <= 0 ||
        p.screenHeight <= 0 || p.screenWidth > side || p.screenHeight > side || p.frameAspect <= 0 ||
        p.fieldAspect <= 0 || p.screenAspect <= 0) {
        *error = "frame, render field and screen sizes must be 1 to " + std::to_string(side) +
                 " pixels, their aspects positive";
        return false;
    }
    if (!readField(root, "currentClip", &p.currentClip, error, "host project")) return false;
    if (!readField(root, "monitor", &p.defaultMonitor, error, "host project")) return false;
    if (!readField(root, "vgaScreenFormat", &p.vgaScreenFormat, error, "host project")) return false;
    if (!readField(root, "timeCode", &p.timeCodeType, error, "host project")) return false;
    if (!readField(root, "hardwareStatus", &p.hardwareStatus, error, "host project")) return false;
    if (!readField(root, "firstFieldStatus", &p.firstFieldStatus, error, "host project")) return false;
    if (auto it = root.find("clips"); it != root.end()) {
        if (!it->is_array()) {
            *error = "\"clips\" must be an array";
            return false;
        }
        for (const auto& c : *it) {
            HostClip clip;
            if (!c.is_object()) {
                *error = "every clip must be an object";
                return false;
            }
            if (!readField(c, "id", &clip.id, error, "clip") || !readField(c, "name", &clip.name, error, "clip") ||
                !readField(c, "trimmedLength", &clip.trimmedLength, error, "clip") ||
                !readField(c, "videoFrameOffset", &clip.videoFrameOffset, error, "clip") ||
                !readField(c, "referenceFrame", &clip.referenceFrame, error, "clip"))
                return false;
            if (auto m = c.find("media"); m != c.end() && !m->is_null()) {
                if (!readClipMedia(*m, baseDir, &clip.media, error)) return false;
            }
            p.clips.push_back(clip);
        }
    }
    if (auto it = root.find("storyboard"); it != root.end()) {
        if (!it->is_array()) {
            *error = "\"storyboard\" must be an array";
            return false;
        }
        for (const auto& s : *it) {
            HostScene scene;
            if (!s.is_object() || !readField(s, "clip", &scene.clipId, error, "storyboard scene")) {
                // For a scene that is no object readField was not called and the text is still
                // empty; otherwise it already names the bad field and is kept.
                if (error->empty()) *error = "every storyboard scene must be an object";
                return false;
            }
            if (auto le = s.find("longEffect"); le != s.end() && le->is_object()) {
                scene.hasLongEffect = true;
                if (!readField(*le, "operatorId", &scene.longEffectOperator, error, "long effect") ||
                    !readField(*le, "position", &scene.longEffectPosition, error, "long effect"))
                    return false;
            }
            p.storyboard.push_back(scene);
        }
    }
    if (auto it = root.find("effect"); it != root.end()) {
        if (!it->is_object()) {
            *error = "\"effect\" must be an object";
            return false;
        }
        if (!readField(*it, "operatorId", &p.effect.operatorId, error, "effect") ||
            !readField(*it, "fields", &p.effect.fields, error, "effect") ||
            !readField(*it, "long", &p.effect.longEffect, error, "effect") ||
            !readField(*it, "flags", &p.effect.flags, error, "effect"))
            return false;
    }
    if (auto it = root.find("effectNames"); it != root.end()) {
        if (!it->is_object()) {
            *error = "\"effectNames\" must be an object of operator id to name";
            return false;
        }
        for (auto e = it->begin(); e != it->end(); ++e) {
            if (!e.value().is_string()) {
                *error = "every effect name must be a text";
                return false;
            }
            char* end = nullptr;
            // Base 0 accepts decimal, hexadecimal and octal keys: "16" and "0x10" both mean 16,
            // and "010" means 8. Characters left over, as in "16b", make the key invalid.
            unsigned long id = std::strtoul(e.key().c_str(), &end, 0);
            if (!end || *end) {
                *error = "effect name keys must be operator ids";
                return false;
            }
            p.effectNames[uint32_t(id)] = e.value().get<std::string>();
        }
    }
    if (auto it = root.find("script"); it != root.end()) p.script = *it;
    *out = std::move(p);
    return true;
}

}  // namespace

// Built at the first call, which C++ makes thread-safe. The mutex is not recursive: code holding
// it must not call hsEffect, hostCallFails or another function here that locks it.
std::mutex& hostMutex() {
    static std::mutex mutex;
    return mutex;
}

HostProject& hostProject() { return currentProject; }

// Counts first and compares after, so a plan with nth 1 fails the very next call. Both happen
// under one lock, so two threads get different call numbers and a plan fires once.
bool hostCallFails(const char* name) {
    std::lock_guard<std::mutex> lock(hostMutex());
    int count = ++callCounts[name];
    auto range = failurePlans.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.failingCall == count) {
            failurePlans.erase(it);
            return true;
        }
    }
    return false;
}

void countHostCall(const char* name) {
    std::lock_guard<std::mutex> lock(hostMutex());
    ++callCounts[name];
}

void notePictureAllocated() { ++livePictures; }
void notePictureFreed() { --livePictures; }

std::string resolveHostPath(const std::string& baseDir, const std::string& path) {
    if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
    return baseDir + "/" + path;
}

void hsReset() {
    // A task still running would use what is reset below.
    resetTasks();
    {
        // Plans are described before the counts are cleared, since noteUnfired needs them. The
        // lock is released at the end of this block, before the resets of the other libraries run.
        std::lock_guard<std::mutex> lock(hostMutex());
        for (const auto& [name, plan] : failurePlans) noteUnfired(name, plan);
        callCounts.clear();
        failurePlans.clear();
        currentProject = HostProject();
    }
    for (OpImage* field : hsTakePutFields()) freePicture(field);
    resetPictureLibrary();
    resetLogger();
    resetSceneList();
    resetCropRequester();
    resetFileRequests();
    resetArchivesRequests();
    resetVideoStore();
    resetTitleLibrary();
    resetImageFiles();
    resetScreen();
    resetListLibrary();
    resetScreenMemory();
    resetGuiBuffers();
    resetGuiInput();
    resetClipRequester();
    resetPictureRequester();
    resetPaletteRequester();
    resetKeyRequester();
    resetFontRequester();
    resetStyleRequester();
    resetGui();
    resetMessageQueues();
    resetPreview();
}

bool hsLoadHostProjectText(const std::string& json, const std::string& baseDir, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    error->clear();
    // The depth is measured on the raw text, before parsing, because nlohmann's dump, used for the
    // script below, calls itself once for each level.
    if (jsonNestingDepth(json) > MOST_JSON_NESTING) {
        *error = "the host project is nested deeper than " + std::to_string(MOST_JSON_NESTING) + " levels";
        return false;
    }
    nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded()) {
        *error = "the host project is not valid JSON";
        return false;
    }
    HostProject parsed;
    if (!parseHostProject(root, baseDir, &parsed, error)) return false;
    // The script is queued before the project is replaced, so a refused script leaves the old
    // project in place.
    if (!parsed.script.is_null() && !hsQueueScriptText(parsed.script.dump(), error)) {
        *error = "the host project's script: " + *error;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        currentProject = parsed;
    }
    // Frames of the last project's clips are not this one's.
    hsDropVideoStoreFrames();
    // Overwrites a ZOHOME already set, so the variable follows the project loaded last. parsed was
    // copied above, not moved, so its home is still there.
    setenv("ZOHOME", parsed.home.c_str(), 1);
    return true;
}

bool hsLoadHostProjectFile(const std::string& path, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the host project " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string baseDir = ".";
    size_t slash = path.find_last_of('/');
    // "a/b.json" gives "a", "b.json" keeps ".", and "/b.json" gives "/", since cutting at slash 0
    // would leave an empty folder.
    if (slash != std::string::npos) baseDir = path.substr(0, slash == 0 ? 1 : slash);
    return hsLoadHostProjectText(text.str(), baseDir, error);
}

HsEffect hsEffect() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return currentProject.effect;
}

std::string hsEffectProblem() {
    std::lock_guard<std::mutex> lock(hostMutex());
    const HsEffect& effect = currentProject.effect;
    const std::string id = std::to_string(effect.operatorId);
    if (effect.operatorId == 0) return "the effect has no operator id: \"effect\" needs an \"operatorId\" above 0";
    // The clips the host shows the effect with: the current clip and the
    // storyboard's; a media file of theirs that is not there gives no frames.
    for (const HostClip& clip : currentProject.clips) {
        // A clip in neither place is skipped, so a missing file of its own is not reported.
        bool shown = clip.id == currentProject.currentClip;
        for (const HostScene& scene : currentProject.storyboard) shown = shown || scene.clipId == clip.id;
        const std::string missing = shown ? missingMediaFile(clip.media) : "";
        if (!missing.empty())
            return "the media file " + missing + " of clip " + std::to_string(clip.id) +
                   (clip.name.empty() ? "" : " (\"" + clip.name + "\")") + " is not there";
    }
    if (!effect.longEffect) return "";
    for (const HostScene& scene : currentProject.storyboard)
        if (scene.hasLongEffect && scene.longEffectOperator == effect.operatorId) return "";
    return "the effect is a long effect (\"long\": true) of operator " + id +
           ", but no storyboard scene holds it: give a scene \"longEffect\": {\"operatorId\": " + id +
           ", \"position\": FRAME}, or make the effect an ordinary one";
}

// The call is zeroed first, so members not set here are 0. longEffectWord is inverted: 0 marks a
// long effect, 1 an ordinary one.
OperatorCall hsMakeCall(uint16_t action, uint32_t fieldNumber) {
    HsEffect effect = hsEffect();
    OperatorCall call{};
    call.action = action;
    call.flags = effect.flags;
    call.effectFields = effect.fields;
    call.fieldNumber = fieldNumber;
    call.operatorId = effect.operatorId;
    call.longEffectWord = effect.longEffect ? 0 : 1;
    return call;
}

bool hsFailCall(const std::string& name, int nth) { return planFailure(name, nth, false); }

bool hsFailCallIfReached(const std::string& name, int nth) { return planFailure(name, nth, true); }

// Also hands out what earlier resets and refusals noted. The swap empties the list, so nothing is
// reported twice. The call counts stay.
std::vector<std::string> hsEndFailurePlans() {
    std::lock_guard<std::mutex> lock(hostMutex());
    for (const auto& [name, plan] : failurePlans) noteUnfired(name, plan);
    failurePlans.clear();
    std::vector<std::string> unfired;
    unfired.swap(unfiredPlans);
    return unfired;
}

int hsCallCount(const std::string& name) {
    // -1 tells an unknown name from a known one not called yet, which gives 0.
    if (!isHostCallName(name)) return -1;
    std::lock_guard<std::mutex> lock(hostMutex());
    auto it = callCounts.find(name);
    return it == callCounts.end() ? 0 : it->second;
}

int hsLivePictures() { return livePictures.load(); }
