/*
 * Builds the list of start projects on the first call of startProjects and returns that same list
 * from then on. The host is read from the example file, the projects from the example project or
 * from projectOf and colourLayer, which write them as JSON. makeStart joins the two and derives
 * the frame count and the timed frames; a start that needs another project file or first steps is
 * changed after that, before it joins the list.
 */
#include "sessions/start_projects.h"
#include "common/keyframe_words.h"

#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;

json exampleHost() {
    std::ifstream in(std::string(VOR_SOURCE_DIR) + "/examples/host.json");
    return json::parse(in);
}

json exampleProject() {
    std::ifstream in(std::string(VOR_SOURCE_DIR) + "/examples/project.json");
    return json::parse(in);
}

// effectLength is the stored length in frames, set apart from the host's field count so that the
// two can be made to disagree.
json projectOf(int effectLength, const json& layers) {
    return {{"effectLength", effectLength},
            {"frame", {{"width", 720}, {"height", 576}}},
            {"backgroundKind", 4},
            {"backgroundColour", "0x108080FF"},
            {"currentLayer", 0},
            {"currentKeyframe", 0},
            {"layers", layers}};
}

json colourLayer(int start, int end, const std::string& words) {
    return {{"sourceKind", 4},
            {"colour", "0x515AF0FF"},
            {"startFrame", start},
            {"endFrame", end},
            {"keyframes", keyframesFromWords(words)}};
}

// Layers with many timed keyframes, straight stretches, path keyframes
// between them and keyframes on neighbouring frames.
json keyframeHeavyLayers() {
    json text = colourLayer(2, 70, "T2 T3 T4 T5s T6 T7 T8 P T12 T13 T30 T31s T32 T33 P P T50 T51 T69 T70");
    text["sourceKind"] = 5;
    text["text"] = "many keyframes";
    return json::array({colourLayer(0, 74, "T0 T3s T4 P T10 T11 P P T20s T21 T30s T40 P T41 T42 P T60s T74"), text,
                        colourLayer(10, 64, "T10s T11 T12 P T40s T63 T64")});
}

// Frames come layer by layer, unsorted and with repeats: a frame timed in two layers is listed
// twice. A keyframe without a kind counts as timed.
std::vector<int> timedFrames(const json& project) {
    std::vector<int> frames;
    for (const json& layer : project["layers"])
        for (const json& k : layer["keyframes"])
            if (k.value("kind", 1) == 1) frames.push_back(k.value("frame", 0));
    return frames;
}

// Only this call's own copy of the host gets the field count; two fields make a frame, so 150
// fields give 75 effectFrames.
StartProject makeStart(const std::string& name, json host, json project, int fields) {
    host["effect"]["fields"] = fields;
    StartProject start{name,
                       host,
                       project,
                       "/programs/vornimate4/prefs/00005001_gl.vo4",
                       json::array(),
                       fields / 2,
                       timedFrames(project)};
    return start;
}

std::vector<StartProject> makeStarts() {
    std::vector<StartProject> starts;
    const json host = exampleHost(), example = exampleProject();
    starts.push_back(makeStart("example", host, example, 150));
    starts.push_back(makeStart("one layer", host, projectOf(75, json::array({colourLayer(0, 74, "T0 T74")})), 150));
    starts.push_back(makeStart("empty", host, projectOf(75, json::array()), 150));

    json longHost = host;
    longHost["effect"]["long"] = true;
    // The id 7 is the key in effectNames below, and its name fx is the stem of projectFile: keep
    // the three in step.
    longHost["storyboard"] = {{{"clip", 20481}, {"longEffect", {{"operatorId", 7}, {"position", 0}}}}};
    longHost["effectNames"] = {{"7", "fx"}};
    StartProject longEffect = makeStart("long effect", longHost, example, 150);
    longEffect.projectFile = "/programs/vornimate4/prefs/fx.vo4";
    starts.push_back(longEffect);

    starts.push_back(makeStart("keyframe-heavy", host, projectOf(75, keyframeHeavyLayers()), 150));

    // One layer of every source kind, each with the example's settings of it.
    json everyKind = json::array();
    // Takes the first layer of each kind, in order of kind; a kind the example lacks is passed
    // over silently.
    for (int kind = 1; kind <= 6; ++kind)
        for (const json& layer : example["layers"])
            if (layer.value("sourceKind", 0) == kind) {
                everyKind.push_back(layer);
                break;
            }
    starts.push_back(makeStart("every source kind", host, projectOf(75, everyKind), 150));

    starts.push_back(makeStart("2-frame effect", host, projectOf(2, json::array({colourLayer(0, 1, "T0 T1")})), 4));

    // The stored length (75 frames) against an effect of 50 and of 100
    // frames, with each of the question's three answers.
    for (int fields : {100, 200})
        for (int answer = 1; answer <= 3; ++answer) {
            // 100 fields give 50 frames, yet keyframeFrames still reaches 74, the stored project's
            // last timed frame.
            StartProject changed = makeStart(
                std::string(fields < 150 ? "shorter" : "longer") + " effect, answer " + std::to_string(answer), host,
                projectOf(75, keyframeHeavyLayers()), fields);
            changed.firstSteps = json::array({{{"key", std::to_string(answer)}}, {{"key", "confirm"}}});
            starts.push_back(changed);
        }
    return starts;
}

}  // namespace

// For n from 0 up the pair stays within 120..599 and 160..459: n = 13 gives 481 % 480 = 1 and 689
// % 300 = 89, so (121, 249).
json keyframesFromWords(const std::string& words) {
    return keyframesFromWords(words, [](int n) { return std::make_pair(120 + 37 * n % 480, 160 + 53 * n % 300); });
}

const std::vector<StartProject>& startProjects() {
    static const std::vector<StartProject> starts = makeStarts();
    return starts;
}
