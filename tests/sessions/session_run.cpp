#include "sessions/session_run.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "common/program_run.h"

namespace {

using nlohmann::json;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeWhole(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string toolsFolder() {
    const std::string vorhost = VORHOST_PATH;
    return vorhost.substr(0, vorhost.rfind('/'));
}

// The example's media, drawn once for every session of this process and
// removed when it ends.
struct MediaFolder {
    std::string path;
    MediaFolder() {
        char name[] = "/tmp/vor-session-media-XXXXXX";
        path = mkdtemp(name) ? name : "";
        if (!path.empty()) runProgram(toolsFolder() + "/make_example_media " + path + " > /dev/null");
    }
    ~MediaFolder() {
        if (!path.empty()) runProgram("rm -rf " + path);
    }
};

const std::string& mediaTemplate() {
    static const MediaFolder folder;
    return folder.path;
}

std::string errorLines(const std::string& log) {
    std::string errors;
    const std::string text = readWhole(log);
    for (size_t at = text.find("[error]"); at != std::string::npos; at = text.find("[error]", at + 1))
        errors += text.substr(at, text.find('\n', at) - at) + "\n";
    return errors;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// The session's folder made afresh: host project, media, project file.
std::string prepare(const StartProject& start, const std::string& folder) {
    runProgram("rm -rf " + folder + " && mkdir -p " + folder + "/home/programs/vornimate4/prefs && cp -al " +
               mediaTemplate() + "/media " + folder + "/home/media");
    json host = start.host;
    host["home"] = folder + "/home";
    for (json& clip : host["clips"])
        if (clip["media"].contains("path")) clip["media"]["path"] = folder + "/home/media/street.avi";
    writeWhole(folder + "/host.json", host.dump());
    writeWhole(folder + "/project.json", start.project.dump());
    const ProgramRun made = runProgram(std::string(VORPROJECT_PATH) + " from-json " + folder + "/project.json " +
                                       folder + "/home" + start.projectFile);
    if (made.status != 0) return "vorproject refused the start project: " + made.output;
    runProgram("rm " + folder + "/project.json");
    return "";
}

ProgramRun edit(const std::string& folder, const json& script, const std::string& log) {
    writeWhole(folder + "/script.json", script.dump());
    return runProgram("HOSTSIM_LOG_FILE=" + folder + "/" + log + " " + VORHOST_PATH + " edit " + folder +
                      "/host.json --script " + folder + "/script.json");
}

// The saved project as vorproject reads it; null when it refuses the file.
json savedProject(const StartProject& start, const std::string& folder) {
    const ProgramRun read = runProgram(std::string(VORPROJECT_PATH) + " to-json " + folder + "/home" +
                                       start.projectFile + " " + folder + "/saved.json");
    if (read.status != 0) return nullptr;
    return json::parse(readWhole(folder + "/saved.json"), nullptr, false);
}

// The parts of a project an undo gives back: the layers and the background.
// Restacking is no edit that undo takes back (it changes the picture only),
// so the layers are compared in an order of their own.
json undoneParts(const json& project) {
    json parts = json::object();
    if (!project.is_object()) return parts;
    for (auto it = project.begin(); it != project.end(); ++it)
        if (it.key().rfind("background", 0) == 0) parts[it.key()] = it.value();
    std::vector<json> layers(project["layers"].begin(), project["layers"].end());
    std::sort(layers.begin(), layers.end(), [](const json& a, const json& b) { return a.dump() < b.dump(); });
    parts["layers"] = layers;
    return parts;
}

// The number in "(step N:" or "from step N:" of vorhost's first script
// error; 0 when there is none.
int failedStep(const std::string& error) {
    for (const char* marker : {"(step ", "from step "}) {
        const size_t at = error.find(marker);
        if (at != std::string::npos) return std::atoi(error.c_str() + at + std::strlen(marker));
    }
    return 0;
}

// An answer for the requester a script error says asked without one.
json answerFor(const std::string& error) {
    if (error.find("a message requester") != std::string::npos) return {{"answer", 1}};
    static const std::pair<const char*, json> answers[] = {
        {"the clip requester", {{"clip", 20481}}},
        {"the colour requester", {{"colour", "#8040c0"}}},
        {"the crop requester", {{"crop", {{"cancel", true}}}}},
        {"the font requester", {{"font", {{"cancel", true}}}}},
        {"the picture requester", {{"picture", "/media/flower.png"}}},
        {"the title style requester", {{"style", true}}},
    };
    for (const auto& [name, answer] : answers)
        if (error.find(name) != std::string::npos) return answer;
    return {{"text", "answer"}};
}

// Carries the script out, dropping the steps the session could not carry out
// (a gadget missing or disabled, an answer nothing asked for), putting in an
// answer a requester asked for, and cutting what was left after the editor
// closed. Counts the steps made and dropped by kind in `steps` (when given).
// Returns the run of the script that went through.
ProgramRun carryOut(const StartProject& start, const std::string& folder, json* script, int* repairs,
                    std::string* fault, StepCounts* steps = nullptr) {
    // The kind of each step still in the script; "" for an answer put in.
    std::vector<std::string> kinds = stepKinds(*script);
    if (steps)
        for (const std::string& kind : kinds) ++(*steps)[kind].made;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *fault = prepare(start, folder);
        if (!fault->empty()) return {};
        const ProgramRun run = edit(folder, *script, "edit.log");
        if (run.status == 0) return run;
        const size_t at = run.output.find("vorhost: script: ");
        const std::string error = at == std::string::npos ? "" : run.output.substr(at, run.output.find('\n', at) - at);
        const int step = failedStep(error);
        if (std::getenv("VOR_SESSION_TRACE")) std::fprintf(stderr, "session repair: %s\n", error.c_str());
        if (step < 1 || step > int(script->size())) {
            *fault = "vorhost exited " + std::to_string(run.status) + ":\n" + run.output;
            return run;
        }
        ++*repairs;
        if (error.find("left when the editor closed") != std::string::npos) {
            script->erase(script->begin() + (step - 1), script->end());
            kinds.erase(kinds.begin() + (step - 1), kinds.end());
        } else if (error.find("asked, but the next step is no answer") != std::string::npos) {
            script->insert(script->begin() + (step - 1), answerFor(error));
            kinds.insert(kinds.begin() + (step - 1), "");
        } else {
            if (steps && !kinds[size_t(step - 1)].empty()) ++(*steps)[kinds[size_t(step - 1)]].dropped;
            script->erase(script->begin() + (step - 1));
            kinds.erase(kinds.begin() + (step - 1));
        }
    }
    *fault = "the script could not be carried out after 100 repairs";
    return {};
}

// The layers and background after the start alone (its first steps), once for
// each start.
const json& startingParts(const StartProject& start, const std::string& folder) {
    static std::map<std::string, json> parts;
    static std::mutex partsMutex;  // sessions may run side by side
    const std::lock_guard<std::mutex> lock(partsMutex);
    auto found = parts.find(start.name);
    if (found != parts.end()) return found->second;
    json script = start.firstSteps;
    int repairs = 0;
    std::string fault;
    carryOut(start, folder, &script, &repairs, &fault);
    return parts[start.name] = fault.empty() ? undoneParts(savedProject(start, folder)) : json();
}

// Undoing every edit of the session gives back the starting layers and
// background: the undo button pressed once more than the session has steps
// (each press a step of its own, as a person clicks). When it is disabled at
// the first press the session left nothing to undo, and its project must be
// the start's as it is. A session that ends with a dialog, pick or drag
// pending has no undo button in reach and is left out.
std::string undoFault(const StartProject& start, const std::string& folder, const json& script) {
    const json expected = startingParts(start, folder);
    json undoing = script;
    undoing.push_back({{"press", "key:u"}});
    for (size_t i = 0; i <= script.size(); ++i) undoing.push_back({{"key", "u"}});
    if (!prepare(start, folder).empty()) return "";
    const ProgramRun run = edit(folder, undoing, "undo.log");
    const std::string nothingToUndo = "is disabled (step " + std::to_string(script.size() + 1) + ":";
    if (run.status != 0 && run.output.find(nothingToUndo) == std::string::npos) return "";
    const json undone = undoneParts(savedProject(start, folder));
    if (undone == expected) return "";
    return "undo: undoing every edit did not give back the start; from the start to what the undo left:\n" +
           json::diff(expected, undone).dump();
}

std::string checkSaved(const StartProject& start, const std::string& folder) {
    std::string errors = errorLines(folder + "/edit.log");
    if (!errors.empty()) return "log: the session logged errors:\n" + errors;
    const std::string fileName = start.projectFile.substr(start.projectFile.rfind('/') + 1);
    const std::string prefs = folder + "/home" + start.projectFile.substr(0, start.projectFile.rfind('/'));
    const std::vector<std::string> left = folderEntries(prefs);
    if (left != std::vector<std::string>{fileName}) {
        std::string names;
        for (const std::string& name : left) names += " " + name;
        return "folder: the project folder holds:" + names;
    }
    const json saved = savedProject(start, folder);
    if (!saved.is_object()) return "read: the saved project does not read back";
    for (size_t i = 0; i < saved["layers"].size(); ++i) {
        const std::string broken = brokenKeyframeRule(saved["layers"][i], start.effectFrames);
        if (!broken.empty())
            return "rules: layer " + std::to_string(i) + ": " + broken + ": " + saved["layers"][i].dump();
    }

    // The next start-up: an empty session logs nothing and saves the same bytes.
    const std::string before = readWhole(folder + "/home" + start.projectFile);
    const ProgramRun again = edit(folder, json::array(), "again.log");
    if (again.status != 0) return "again: an empty session after it failed:\n" + again.output;
    errors = errorLines(folder + "/again.log");
    if (!errors.empty()) return "again: the next start-up logged errors:\n" + errors;
    if (readWhole(folder + "/home" + start.projectFile) != before)
        return "again: an empty session changed the saved file";

    const ProgramRun render = runProgram("HOSTSIM_LOG_FILE=" + folder + "/render.log " + VORHOST_PATH + " render " +
                                         folder + "/host.json --fields 0:1");
    if (render.status != 0) return "render: the render failed:\n" + render.output;
    errors = errorLines(folder + "/render.log");
    if (!errors.empty()) return "render: the render logged errors:\n" + errors;
    return "";
}

}  // namespace

std::string brokenKeyframeRule(const json& layer, int effectFrames) {
    const json& keyframes = layer["keyframes"];
    const int start = layer.value("startFrame", -1), end = layer.value("endFrame", -1);
    if (!(0 <= start && start < end && end < effectFrames)) return "its range is not inside the effect";
    if (!keyframes.is_array() || keyframes.empty()) return "it has no keyframe";
    if (keyframes.front().value("kind", 1) != 1 || keyframes.front().value("frame", -1) != start)
        return "the first keyframe is not timed on startFrame";
    if (keyframes.size() > 1 && (keyframes.back().value("kind", 1) != 1 || keyframes.back().value("frame", -1) != end))
        return "the last keyframe is not timed on endFrame";
    int previous = -1;
    for (size_t i = 0; i < keyframes.size(); ++i) {
        if (keyframes[i].value("kind", 1) != 1) continue;
        const int frame = keyframes[i].value("frame", -1);
        if (i > 0 && frame <= previous) return "timed frames do not increase";
        previous = frame;
        if (keyframes[i].value("segmentShape", 1) == 2 && i + 1 < keyframes.size() &&
            keyframes[i + 1].value("kind", 1) != 1)
            return "a straight stretch runs into a path keyframe";
    }
    return "";
}

SessionOutcome runSession(const StartProject& start, const SessionUnits& units, const std::string& folder) {
    SessionOutcome outcome;
    outcome.script = scriptOf(start, units);
    carryOut(start, folder, &outcome.script, &outcome.repairs, &outcome.fault, &outcome.steps);
    if (outcome.fault.empty()) outcome.fault = checkSaved(start, folder);
    if (outcome.fault.empty()) outcome.fault = undoFault(start, folder, outcome.script);
    return outcome;
}
