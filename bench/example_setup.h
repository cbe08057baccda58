// The example composition (examples/) for the benchmarks, at any frame size:
// its media drawn into a temporary folder with make_example_media, its
// description scaled to the frame size and written as a project file with
// vorproject, and render start-up on it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "hostsim/control.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "plugin/entry.h"
#include "render/canvas_overlay.h"

struct FrameSize {
    int width, height, aspect;
};
inline const FrameSize SIZES[] = {{720, 576, 1067}, {1920, 1080, 1000}, {3840, 2160, 1000}};
constexpr int EXAMPLE_LAYERS = 8;  // the example's own composition

inline std::string scratch;  // the temporary folder

inline bool run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string sizeName(const FrameSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

inline std::string folderFor(const FrameSize& size, int layers = EXAMPLE_LAYERS) {
    return scratch + "/" + sizeName(size) + "-" + std::to_string(layers);
}

// The example description with every position, size and pan scaled from
// 720 x 576 to the frame size.
inline nlohmann::json scaledDescription(const FrameSize& size, int layers) {
    nlohmann::json d = nlohmann::json::parse(readText(std::string(VOR_SOURCE_DIR) + "/examples/project.json"));
    const double fx = size.width / 720.0, fy = size.height / 576.0;
    d["frame"] = {{"width", size.width}, {"height", size.height}};
    d["backgroundPan"] = {int(d["backgroundPan"][0].get<int>() * fx), int(d["backgroundPan"][1].get<int>() * fy)};
    for (auto& layer : d["layers"])
        for (auto& key : layer["keyframes"]) {
            for (const char* k : {"x", "width"})
                if (key.contains(k)) key[k] = int(key[k].get<int>() * fx) & ~1;
            for (const char* k : {"y", "height"})
                if (key.contains(k)) key[k] = int(key[k].get<int>() * fy) & ~1;
        }
    // Another count of layers repeats the example's in turn.
    nlohmann::json example = d["layers"], chosen = nlohmann::json::array();
    for (int i = 0; i < layers; ++i) chosen.push_back(example[size_t(i) % example.size()]);
    d["layers"] = chosen;
    return d;
}

// A home folder with the media and the project file, and a host project of
// the frame size. The media are drawn once and copied.
inline bool prepare(const FrameSize& size, int layers) {
    const std::string folder = folderFor(size, layers), home = folder + "/home";
    std::filesystem::create_directories(home + "/programs/vornimate4/prefs");
    const std::string drawn = scratch + "/media";
    if (!std::filesystem::exists(drawn + "/media") && !run(std::string(VOR_TOOLS_DIR) + "/make_example_media " + drawn))
        return false;
    std::error_code failed;
    std::filesystem::copy(drawn + "/media", home + "/media", std::filesystem::copy_options::recursive, failed);
    if (failed) return false;
    std::ofstream(folder + "/project.json") << scaledDescription(size, layers).dump();
    if (!run(std::string(VOR_TOOLS_DIR) + "/vorproject from-json " + folder + "/project.json " + home +
             "/programs/vornimate4/prefs/00005001_gl.vo4"))
        return false;
    nlohmann::json host = nlohmann::json::parse(readText(std::string(VOR_SOURCE_DIR) + "/examples/host.json"));
    host["frame"] = {{"width", size.width}, {"height", size.height}, {"aspect", size.aspect}};
    host["renderField"] = {{"width", size.width}, {"height", size.height / 2}, {"aspect", size.aspect}};
    std::ofstream(folder + "/host.json") << host.dump();
    return true;
}

// Render start-up for the frame size; false when it is refused.
inline bool startUp(const FrameSize& size, int layers = EXAMPLE_LAYERS) {
    hsReset();
    resetModuleState();
    editorState = EditorState{};
    canvasOverlay = CanvasOverlayState{};
    if (!hsLoadHostProjectFile(folderFor(size, layers) + "/host.json", nullptr)) return false;
    OperatorCall init = hsMakeCall(OP_ACTION_INIT);
    return OperatorAction(&init) == 0;
}

inline void endUp() {
    OperatorCall exitCall = hsMakeCall(OP_ACTION_EXIT);
    OperatorAction(&exitCall);
}
