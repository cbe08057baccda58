// Keys in `vorhost edit --script` sessions as a person presses them: a key
// reaches the gadget that has its shortcut when the plug-in takes it (two
// quick undos undo twice), Escape ends a canvas drag or a layer pick as in
// the window, the small choice dialogs take Up, Down and Return, and a key
// that reaches neither a gadget nor the plug-in fails the script.
#include <string>

#include "common/fixture.h"
#include "common/program_run.h"

namespace {

// Two colour layers in a 720 x 576 frame, the first current with its one
// keyframe at (200, 200); the keyframe tab shown.
constexpr const char* ONE_LAYER = R"({"effectLength": 25, "frame": {"width": 720, "height": 576}, "activeTab": 5,
    "currentLayer": 0, "currentKeyframe": 0,
    "backgroundKind": 4, "backgroundColour": "0x29F06EFF",
    "layers": [
      {"sourceKind": 4, "colour": "0xEB8080FF", "startFrame": 0, "endFrame": 24,
       "keyframes": [{"frame": 0, "x": 200, "y": 200, "width": 200, "height": 160}]},
      {"sourceKind": 4, "colour": "0x515AF0FF", "startFrame": 0, "endFrame": 24,
       "keyframes": [{"frame": 0, "x": 500, "y": 380, "width": 240, "height": 180}]}]})";

// The project above with a third colour layer, the layer tab shown.
std::string threeLayers() {
    nlohmann::json project = nlohmann::json::parse(ONE_LAYER);
    project["activeTab"] = 2;
    project["layers"].push_back(project["layers"][0]);
    project["layers"][2]["colour"] = "0x29F06EFF";
    return project.dump();
}

class EditKeys : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        writePatternClipHost(hostJson, home, 0x1234, "pattern");
    }
    // A session from the project above (written anew, as the last session
    // saved its own).
    ProgramRun edit(const std::string& steps, const std::string& projectJson = ONE_LAYER) {
        EXPECT_TRUE(writeProjectFromJson(home, projectJson, projectFile()));
        writeFile(home + "/script.json", "[" + steps + "]");
        return runVorhost("edit " + home + "/host.json --script " + home + "/script.json");
    }
    // The project as the closing save left it.
    nlohmann::json savedProject() {
        const std::string command =
            std::string(VORPROJECT_PATH) + " to-json " + projectFile() + " " + home + "/saved.json > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
    }
    // The first layer's keyframe as the closing save left it.
    nlohmann::json savedKeyframe() {
        nlohmann::json saved = savedProject();
        if (!saved.contains("layers") || saved["layers"].empty() || saved["layers"][0]["keyframes"].empty())
            return nlohmann::json::object();
        return saved["layers"][0]["keyframes"][0];
    }
    std::string projectFile() const { return home + "/programs/vornimate4/prefs/00001234_gl.vo4"; }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each undo rebuilds the tool bar, so the second press must find the new
// undo button: both presses wait in the queue before the first is taken.
TEST_F(EditKeys, TwoQuickUndosUndoTwice) {
    ProgramRun run = edit(R"({"sliderStep": "key:a", "to": 50}, {"sliderStep": "key:a", "to": 20},
                             {"key": "u", "repeat": 2}, "close")");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(savedKeyframe().value("opacity", -1), 255) << "both changes undone";
}

// Escape during a drag started by a tool button (the main panel, with its
// cancel button, is gone meanwhile) and during the layer pick ends it: the
// slider step after it finds the keyframe tab again, and the drag's moves
// are undone.
TEST_F(EditKeys, EscapeEndsADragOrALayerPick) {
    const struct {
        const char* what;
        std::string start;
    } cases[] = {
        {"a keyframe move", R"({"key": "p"}, {"virtualMove": [100, 60], "moves": 2},)"},
        {"the layer pick", R"({"key": "alt+4"}, {"key": "c"},)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run =
            edit(c.start + R"({"key": "escape"}, {"key": "alt+5"}, {"sliderStep": "key:a", "to": 40}, "close")");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(contains(run.output, "script:")) << run.output;
        nlohmann::json k = savedKeyframe();
        EXPECT_EQ(k.value("x", 0), 200);
        EXPECT_EQ(k.value("y", 0), 200);
        EXPECT_EQ(k.value("opacity", -1), 102) << "40 % of 255";
    }
}

// The path transform dialog (mirror left to right, top to bottom, both, ...)
// starts at its first choice; Up and Down move the choice (Up at the top
// stays there) and Return takes it. Mirroring maps x to 720 - x and y to
// 576 - y.
TEST_F(EditKeys, ChoiceDialogsTakeUpDownAndReturn) {
    const struct {
        const char* keys;
        int x, y;
    } cases[] = {
        {R"({"key": "down"}, {"key": "confirm"})", 200, 376},
        {R"({"key": "down"}, {"key": "down"}, {"key": "up"}, {"key": "confirm"})", 200, 376},
        {R"({"key": "up"}, {"key": "down"}, {"key": "down"}, {"key": "confirm"})", 520, 376},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ProgramRun run = edit(std::string(R"({"key": "alt+4"}, {"key": "alt+m"}, )") + c.keys + R"(, "close")");
        ASSERT_EQ(run.status, 0) << run.output;
        nlohmann::json k = savedKeyframe();
        EXPECT_EQ(k.value("x", 0), c.x);
        EXPECT_EQ(k.value("y", 0), c.y) << run.output;
    }
}

// The layer list (the tool bar's 0) takes the keys of every list view: it
// opens on the current layer's row (the first of three), Up, Down, Page Up,
// Page Down, Home and End move the choice within the rows, Return takes the
// row chosen last and Escape keeps the current layer.
TEST_F(EditKeys, TheLayerListTakesTheListKeys) {
    const struct {
        const char* keys;
        int current;
    } cases[] = {
        {R"({"key": "down"}, {"key": "confirm"})", 1},
        {R"({"key": "end"}, {"key": "confirm"})", 2},
        {R"({"key": "end"}, {"key": "up"}, {"key": "confirm"})", 1},
        {R"({"key": "end"}, {"key": "home"}, {"key": "confirm"})", 0},
        {R"({"key": "pagedown"}, {"key": "confirm"})", 2},
        {R"({"key": "end"}, {"key": "pageup"}, {"key": "confirm"})", 0},
        {R"({"key": "down", "repeat": 4}, {"key": "confirm"})", 2},
        {R"({"key": "up"}, {"key": "confirm"})", 0},
        {R"({"key": "end"}, {"key": "escape"})", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ProgramRun run = edit(std::string(R"({"key": "0"}, )") + c.keys + R"(, "close")", threeLayers());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(contains(run.output, "script:")) << run.output;
        EXPECT_EQ(savedProject().value("currentLayer", -1), c.current) << run.output;
    }
}

// The opacity slider's shortcut cannot press it: the key step fails the
// script, naming the step, and the steps after it do not run.
TEST_F(EditKeys, AKeyThatReachesNothingFailsTheScript) {
    ProgramRun run = edit(R"({"key": "a"}, {"sliderStep": "key:a", "to": 40}, "close")");
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the key reaches neither a gadget nor the plug-in")) << run.output;
    EXPECT_TRUE(contains(run.output, R"((step 1: {"key":"a"}))")) << run.output;
    EXPECT_EQ(savedKeyframe().value("opacity", -1), 255) << "the slider step did not run";
}

}  // namespace
