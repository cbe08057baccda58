// Scripted editor sessions that move, remove or reorder keyframes, run by
// `vorhost edit --script` as a user would: the project they save reads back,
// keeps every layer's keyframe rules, and renders the layer without an error.
// Also files saved before these rules were kept: the start-ups repair them.
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "common/fixture.h"
#include "common/keyframe_words.h"
#include "common/layer_builder.h"
#include "common/program_run.h"
#include "common/unchecked_files.h"
#include "model/editor_state.h"
#include "model/project_file.h"
#include "model/state.h"

namespace {

constexpr const char* LAYER_COLOUR = "0x515AF0FF";  // red

class KeyframeRuleSessions : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        hostJson["effect"]["fields"] = 150;
        hostJson["currentClip"] = 20481;
        hostJson["clips"] = {{{"id", 20481},
                              {"name", "street camera"},
                              {"trimmedLength", 75},
                              {"videoFrameOffset", 0},
                              {"referenceFrame", 0},
                              {"media", {{"kind", "pattern"}, {"width", 720}, {"height", 576}}}}};
        hostJson["storyboard"] = {{{"clip", 20481}}};
        writeFile(home + "/host.json", hostJson.dump());
        makeFolders(home + "/programs/vornimate4/prefs");
    }
    // Writes the project of one layer on start .. end with `keyframes`
    // (each {"frame"} timed, {"kind": 2} a path keyframe), current keyframe 0.
    void writeProject(const nlohmann::json& layer) { writeProjectOf(nlohmann::json::array({layer})); }
    void writeProjectOf(const nlohmann::json& layers) {
        nlohmann::json projectJson = {{"effectLength", 75},   {"frame", {{"width", 720}, {"height", 576}}},
                                      {"backgroundKind", 4},  {"currentLayer", 0},
                                      {"currentKeyframe", 0}, {"layers", layers}};
        writeFile(home + "/project.json", projectJson.dump());
        const ProgramRun made =
            runProgram(std::string(VORPROJECT_PATH) + " from-json " + home + "/project.json " + projectFile());
        ASSERT_EQ(made.status, 0) << made.output;
    }
    // The same project of colourLayer (start, end, described), written
    // through the plug-in's record writer with no rule check: a file that
    // an older save or another tool left, which vorproject refuses to write.
    void writeUncheckedProject(int start, int end, const std::string& described) {
        frameWidth = 720;
        frameHeight = 576;
        effectLength = 75;
        makeDefaultProject();
        project.background.kind = BACKGROUND_COLOUR;
        Layer* layer = addDescribedLayer(start, end, described);
        layer->colour = 0x515AF0FF;
        int n = 0;
        for (Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<Keyframe*>(lstGetNext(k)), ++n) {
            k->x = int16_t(160 + 60 * n);
            k->y = 200;
            k->width = 160;
            k->height = 120;
        }
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        EXPECT_TRUE(writeProjectRecordsUnchecked(projectFile(), 75));
        freeProjectLayers(&project);
    }
    // A colour layer whose keyframes are written as "T5 P T40s T69" (T timed
    // at a frame, P a path keyframe, s a straight stretch), placed apart.
    static nlohmann::json colourLayer(int start, int end, const std::string& described) {
        const nlohmann::json keyframes =
            keyframesFromWords(described, [](int n) { return std::make_pair(160 + 60 * n, 200); });
        return {{"sourceKind", 4},
                {"colour", LAYER_COLOUR},
                {"startFrame", start},
                {"endFrame", end},
                {"keyframes", keyframes}};
    }
    ProgramRun edit(const std::string& script) {
        writeFile(home + "/script.json", script);
        return runProgram("HOSTSIM_LOG_FILE=" + home + "/edit.log " + VORHOST_PATH + " edit " + home +
                          "/host.json --script " + home + "/script.json");
    }
    // The saved project as JSON; null when vorproject refuses it.
    nlohmann::json savedProject() {
        const ProgramRun read =
            runProgram(std::string(VORPROJECT_PATH) + " to-json " + projectFile() + " " + home + "/saved.json");
        if (read.status != 0) return nullptr;
        return nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
    }
    // The layer's keyframes in the words colourLayer takes.
    static std::string describe(const nlohmann::json& layer) {
        std::string out;
        for (const auto& k : layer["keyframes"]) {
            if (!out.empty()) out += ' ';
            if (k.value("kind", 1) == 2) {
                out += 'P';
                continue;
            }
            out += "T" + std::to_string(k.value("frame", -1));
            if (k.value("segmentShape", 1) == 2) out += 's';
        }
        return out;
    }
    // Renders the frame of the layer's first keyframe: its error log lines
    // (none expected), and whether the layer's colour shows at that keyframe.
    std::string renderErrors(const nlohmann::json& layer, bool* drawn) {
        const int frame = layer.value("startFrame", 0);
        const ProgramRun run = runProgram("HOSTSIM_LOG_FILE=" + home + "/render.log " + VORHOST_PATH + " render " +
                                          home + "/host.json --out " + home + "/out --fields " +
                                          std::to_string(2 * frame) + ":" + std::to_string(2 * frame + 1));
        EXPECT_EQ(run.status, 0) << run.output;
        char name[32];
        std::snprintf(name, sizeof name, "/out/frame_%05d.png", frame);
        const cv::Mat picture = cv::imread(home + name, cv::IMREAD_COLOR);
        EXPECT_FALSE(picture.empty()) << name;
        const auto& first = layer["keyframes"][0];
        *drawn = !picture.empty() && picture.at<cv::Vec3b>(first.value("y", 0), first.value("x", 0))[2] > 150;
        return errorLines(home + "/render.log");
    }
    static std::string errorLines(const std::string& log) {
        std::string errors, text = readFile(log);
        for (size_t at = text.find("[error]"); at != std::string::npos; at = text.find("[error]", at + 1))
            errors += text.substr(at, text.find('\n', at) - at) + "\n";
        return errors;
    }
    std::string projectFile() const { return home + "/programs/vornimate4/prefs/00005001_gl.vo4"; }
};

// The first keyframe timed on the layer's first frame, the last on its last,
// timed frames strictly increasing, no straight stretch into a path keyframe.
std::string brokenRule(const nlohmann::json& layer) {
    const auto& keyframes = layer["keyframes"];
    const int start = layer.value("startFrame", 0), end = layer.value("endFrame", 0);
    if (!(0 <= start && start < end && end < 75)) return "the range";
    if (keyframes.empty()) return "no keyframe";
    if (keyframes.front().value("kind", 1) != 1 || keyframes.front().value("frame", -1) != start) return "the first";
    if (keyframes.size() > 1 && (keyframes.back().value("kind", 1) != 1 || keyframes.back().value("frame", -1) != end))
        return "the last";
    int previous = -1;
    for (size_t i = 0; i < keyframes.size(); ++i) {
        if (keyframes[i].value("kind", 1) != 1) continue;
        if (i > 0 && keyframes[i].value("frame", -1) <= previous) return "timed frames out of order";
        previous = keyframes[i].value("frame", -1);
        if (keyframes[i].value("segmentShape", 1) == 2 && i + 1 < keyframes.size() &&
            keyframes[i + 1].value("kind", 1) != 1)
            return "a straight stretch into a path keyframe";
    }
    return "";
}

// Each edit, as a person makes it, once lost the project or made the layer
// vanish from every render.
TEST_F(KeyframeRuleSessions, EditsThatMoveOrRemoveKeyframesSaveAProjectThatReadsBackAndRenders) {
    struct Case {
        const char* name;
        int start, end;
        const char* before;
        const char* script;
        const char* after;
    } cases[] = {
        {"first frame slid onto the second keyframe", 5, 69, "T5 T40 T69",
         R"([{"press":"key:0x100034"},{"slide":"key:i","to":40}])", "T40 T69"},
        {"last frame slid onto the second keyframe", 5, 69, "T5 T40 T69",
         R"([{"press":"key:0x100034"},{"slide":"key:o","to":40}])", "T5 T40"},
        {"closed while the first frame slider is held on the second keyframe", 5, 69, "T5 T40 T69",
         R"([{"press":"key:0x100034"},{"hold":"key:i","to":40}])", "T40 T69"},
        {"the last of two keyframes deleted", 10, 64, "T10 T64",
         R"([{"key":"alt+4"},{"key":"shift+end"},{"key":"backspace"}])", "T10"},
        {"a keyframe between a straight stretch and a path keyframe deleted", 5, 69, "T5 P T40 T69",
         R"([{"key":"alt+4"},{"key":"9"},{"slide":"key:5","to":20},{"key":"insert"},{"key":"9"},{"key":"alt+home"},
             {"key":"d"},{"key":"alt+right"},{"key":"backspace"}])",
         "T5 P T40 T69"},
        {"a path with a straight stretch reversed", 5, 69, "T5 P T40 T69",
         R"([{"key":"alt+4"},{"key":"alt+right"},{"key":"alt+right"},{"key":"d"},{"key":"alt+m"},
             {"press":"Reverse time"},{"press":"ok"}])",
         "T5s T34 P T69"},
        {"the last frame cutting off the stretch after a straight one", 5, 69, "T5 T20 T28s T45 P T69",
         R"([{"press":"key:0x100034"},{"slide":"key:o","to":35}])", "T5 T20 T28 P T35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProject(colourLayer(c.start, c.end, c.before));
        const ProgramRun run = edit(c.script);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(errorLines(home + "/edit.log"), "");
        const nlohmann::json saved = savedProject();
        ASSERT_TRUE(saved.is_object()) << "the saved project reads back";
        ASSERT_EQ(saved["layers"].size(), 1u);
        const nlohmann::json& layer = saved["layers"][0];
        EXPECT_EQ(describe(layer), c.after);
        EXPECT_EQ(brokenRule(layer), "");
        bool drawn = false;
        EXPECT_EQ(renderErrors(layer, &drawn), "");
        EXPECT_TRUE(drawn);
    }
}

// A start or end slider held onto or past the keyframe at 40 of a layer on
// 5 .. 69 (keyframes 5, path, 40, 69), then another command: the hold is
// finished on the layer it was pressed for, as its release would, before
// the command. Held on, these once saved layers that broke the rules (so
// that no later session could save), or committed the held value on the
// layer the command made current.
struct RangeHold {
    const char* name;
    const char* step;
    const char* after;  // the held layer once the hold is finished
};

void PrintTo(const RangeHold& hold, std::ostream* out) { *out << hold.name; }

class HeldRangeSliderSessions : public KeyframeRuleSessions, public ::testing::WithParamInterface<RangeHold> {};

TEST_P(HeldRangeSliderSessions, ACommandDuringTheHoldComesAfterItIsFinishedOnItsLayer) {
    const RangeHold& hold = GetParam();
    struct Command {
        const char* name;
        const char* steps;
    } commands[] = {
        {"the keyframe tab", R"({"press":"key:0x100035"})"},
        {"the layer below", R"({"key":"3"})"},
        {"the pick of a layer to copy keyframes from", R"({"key":"c"})"},
        {"the path reversed", R"({"key":"alt+m"},{"press":"Reverse time"},{"press":"ok"})"},
        {"an archive saved", R"({"key":"alt+7"},{"archivesAnswer":5},{"press":"key:a"},{"key":"2"},
                                 {"fileAnswer":"/programs/vornimate4/archives/move/held"},{"press":"ok"})"},
        {"the project saved now", R"({"key":"ctrl+s"})"},
        {"time mode", R"({"key":"9"})"},
        {"the compact panel", R"({"key":"x"})"},
        {"the close", R"("close")"},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        writeProjectOf({colourLayer(5, 69, "T5 P T40 T69"), colourLayer(0, 74, "T0 T74")});
        const ProgramRun run =
            edit(std::string(R"([{"press":"key:0x100034"},)") + hold.step + "," + command.steps + "]");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(errorLines(home + "/edit.log"), "");
        nlohmann::json saved = savedProject();
        ASSERT_TRUE(saved.is_object()) << "the saved project reads back";
        ASSERT_EQ(saved["layers"].size(), 2u);
        EXPECT_EQ(describe(saved["layers"][0]), hold.after);
        EXPECT_EQ(describe(saved["layers"][1]), "T0 T74") << "the other layer is left alone";
        for (const nlohmann::json& layer : saved["layers"]) EXPECT_EQ(brokenRule(layer), "");

        // The next session's edit is saved.
        const ProgramRun next = edit(R"([{"key":"1"},{"key":"alt+3"},{"check":"key:b","value":1}])");
        ASSERT_EQ(next.status, 0) << next.output;
        EXPECT_EQ(errorLines(home + "/edit.log"), "");
        saved = savedProject();
        ASSERT_TRUE(saved.is_object());
        EXPECT_EQ(saved["layers"][0].value("borderOn", 0), 1);
        for (const nlohmann::json& layer : saved["layers"]) EXPECT_EQ(brokenRule(layer), "");
    }
}

INSTANTIATE_TEST_SUITE_P(OntoAndPastAKeyframe, HeldRangeSliderSessions,
                         ::testing::Values(RangeHold{"StartOntoIt", R"({"hold":"key:i","to":40})", "T40 P T69"},
                                           RangeHold{"StartPastIt", R"({"hold":"key:i","to":45})", "T45 P T69"},
                                           RangeHold{"EndOntoIt", R"({"hold":"key:o","to":40})", "T5 P T40"},
                                           RangeHold{"EndPastIt", R"({"hold":"key:o","to":30})", "T5 P T30"}),
                         [](const ::testing::TestParamInfo<RangeHold>& param) { return param.param.name; });

// Files the reader takes whose timed keyframes pinning the ends leaves out
// of order or outside the range (a hold finished too late once saved the
// first): each start-up leaves the layer keeping the rules, so the session
// saves it, a render draws it, and the next session's edit is saved.
TEST_F(KeyframeRuleSessions, StartUpsLeaveEveryReadableLayerInAStateItsSaveAccepts) {
    const KeyframesInRange cases[] = {
        {45, 69, "T5 P T40 T69", "T45 P T69"},          {10, 60, "T10 T30 T40 T45 T60", "T10 T30 T40 T45 T60"},
        {30, 60, "T10 T20 T40 P T60", "T30 T40 P T60"}, {0, 40, "T0 T20 T50 T60", "T0 T20 T40"},
        {5, 69, "T5 T40 T69 T70", "T5 T40 T69"},        {45, 69, "T5s P T40 T50 T69", "T45 P T50 T69"},
    };
    for (const KeyframesInRange& c : cases) {
        SCOPED_TRACE(c.before);
        writeUncheckedProject(c.start, c.end, c.before);
        bool drawn = false;
        EXPECT_EQ(renderErrors(colourLayer(c.start, c.end, c.before), &drawn), "");
        EXPECT_TRUE(drawn);

        ProgramRun run = edit("[]");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(errorLines(home + "/edit.log"), "");
        nlohmann::json saved = savedProject();
        ASSERT_TRUE(saved.is_object());
        EXPECT_EQ(describe(saved["layers"][0]), c.after);
        EXPECT_EQ(brokenRule(saved["layers"][0]), "");

        run = edit(R"([{"key":"alt+3"},{"check":"key:b","value":1}])");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(errorLines(home + "/edit.log"), "");
        saved = savedProject();
        ASSERT_TRUE(saved.is_object());
        EXPECT_EQ(saved["layers"][0].value("borderOn", 0), 1) << "the next session's edit is saved";
        EXPECT_EQ(describe(saved["layers"][0]), c.after);
    }
}

// A file saved with a straight stretch into a path keyframe (as these edits
// once saved it) renders its layer again, and the editor saves it repaired.
TEST_F(KeyframeRuleSessions, StartUpsRepairAStraightStretchSavedIntoPathKeyframes) {
    writeUncheckedProject(5, 69, "T5s P T40 T69");
    bool drawn = false;
    EXPECT_EQ(renderErrors(colourLayer(5, 69, "T5s P T40 T69"), &drawn), "");
    EXPECT_TRUE(drawn);
    const ProgramRun run = edit("[]");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(errorLines(home + "/edit.log"), "");
    const nlohmann::json saved = savedProject();
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(describe(saved["layers"][0]), "T5 P T40 T69");
}

// The same file opened in a shorter effect and cut at its start or its end:
// the cut builds the layer's path to place a keyframe on the cut, so the
// repair comes before it, and the session logs nothing.
TEST_F(KeyframeRuleSessions, StartUpsRepairAStraightStretchIntoPathKeyframesBeforeCuttingTheEffect) {
    hostJson["effect"]["fields"] = 100;
    writeFile(home + "/host.json", hostJson.dump());
    struct Case {
        const char* answer;
        const char* after;
    } cases[] = {{"1", "T0 T15 T44"}, {"2", "T5 P T40 T49"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        writeUncheckedProject(5, 69, "T5s P T40 T69");
        const ProgramRun run = edit(std::string(R"([{"key":")") + c.answer + R"("},{"key":"confirm"}])");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(errorLines(home + "/edit.log"), "");
        const nlohmann::json saved = savedProject();
        ASSERT_TRUE(saved.is_object());
        EXPECT_EQ(describe(saved["layers"][0]), c.after);
    }
}

// A text made empty is a layer with nothing to show: it draws nothing and
// logs nothing, in the editor or in a render.
TEST_F(KeyframeRuleSessions, AnEmptyTextLayerDrawsNothingAndLogsNothing) {
    nlohmann::json layer = colourLayer(0, 74, "T0 T74");
    layer["sourceKind"] = 5;
    layer["text"] = "Hello";
    writeProject(layer);
    const ProgramRun run = edit(R"([{"key":"1"},{"key":"alt+2"},{"press":"key:n"},{"text":""},{"key":"alt+4"},
                                   {"key":"alt+5"}])");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(errorLines(home + "/edit.log"), "");
    const nlohmann::json saved = savedProject();
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["layers"][0].value("text", "?"), "");
    bool drawn = true;
    EXPECT_EQ(renderErrors(saved["layers"][0], &drawn), "");
    EXPECT_FALSE(drawn);
}

}  // namespace
