// `vorhost edit`: the desktop window (under SDL's offscreen driver, driven by
// events put into the window's own queue) and the scripted, headless form.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "common/fixture.h"
#include "common/program_run.h"

namespace {

// Runs vorhost with the window on SDL's offscreen driver. The graphics
// libraries that OpenCV brings along leak a little when SDL unloads them
// (a plain SDL program linked with the stand-in shows the same), so the
// window runs are not checked for leaks.
ProgramRun runEdit(const std::string& arguments, bool window) {
    return runProgram(std::string(window ? "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " : "") +
                      VORHOST_PATH + " " + arguments);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class EditCommand : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        hostJson["screen"] = {{"width", 800}, {"height", 450}, {"aspect", 1000}};
        writeFile(home + "/host.json", hostJson.dump());
    }
    std::string project() const { return home + "/host.json"; }
    std::string testModule() const { return std::string("--module ") + WINDOW_TEST_MODULE + " "; }
    // The example's home below the test's: its media drawn and its project
    // file made from the committed description.
    std::string exampleProjectFile() const { return home + "/example/home/programs/vornimate4/prefs/00005001_gl.vo4"; }
    void makeExampleHome() const {
        const std::string exampleHome = home + "/example/home";
        makeFolders(exampleHome + "/programs/vornimate4/prefs");
        std::string tools = std::string(VORHOST_PATH).substr(0, std::string(VORHOST_PATH).rfind('/'));
        ASSERT_EQ(std::system((tools + "/make_example_media " + exampleHome + " > /dev/null").c_str()), 0);
        ASSERT_EQ(std::system((std::string(VORPROJECT_PATH) + " from-json " + VOR_SOURCE_DIR +
                               "/examples/project.json " + exampleProjectFile())
                                  .c_str()),
                  0);
    }
};

// The window shows the editor's panel, turns a click on its button into the
// button's gadget message and a click beside the panel into a button
// message, and its close ends the session.
TEST_F(EditCommand, WindowDeliversClicksAndTheClose) {
    writeFile(home + "/events.json", R"([
        {"event": "click", "x": 150, "y": 125},
        {"event": "click", "x": 600, "y": 400},
        {"event": "close"}
    ])");
    ProgramRun run = runEdit(testModule() + "edit " + project() + " --window-events " + home +
                                 "/events.json --window-shot " + home + "/window.png",
                             true);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the editor window is open (800x450)")) << run.output;
    size_t button = run.output.find("received the button");
    size_t click = run.output.find("received a click at 600, 400");
    size_t close = run.output.find("received a close");
    ASSERT_NE(button, std::string::npos) << run.output;
    ASSERT_NE(click, std::string::npos) << run.output;
    ASSERT_NE(close, std::string::npos) << run.output;
    EXPECT_LT(button, click);
    EXPECT_LT(click, close);
    EXPECT_TRUE(contains(run.output, "the editor ended: its window was closed")) << run.output;
    EXPECT_TRUE(contains(run.output, "the editor answered 0")) << run.output;

    // What the window showed at the end: the panel with its button.
    cv::Mat shot = cv::imread(home + "/window.png", cv::IMREAD_COLOR);
    ASSERT_EQ(shot.cols, 800);
    ASSERT_EQ(shot.rows, 450);
    cv::Vec3b panel = shot.at<cv::Vec3b>(150, 350), screen = shot.at<cv::Vec3b>(300, 600);
    EXPECT_GT(int(panel[0]) + panel[1] + panel[2], 60) << "the panel's background";
    EXPECT_EQ(int(screen[0]) + screen[1] + screen[2], 0) << "the screen memory beside it";
}

// After a window session vorhost says how it ended.
TEST_F(EditCommand, TheEndOfAWindowSessionIsSaidPlainly) {
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"event": "key", "name": "Escape"}])", "the editor ended: Escape closed it"},
        {R"([{"event": "close"}])", "the editor ended: its window was closed"},
        {R"([{"event": "click", "x": 150, "y": 125}])", "the editor ended: the window's events ran out"},
    };
    for (const auto& [events, said] : cases) {
        writeFile(home + "/events.json", events);
        ProgramRun run =
            runEdit(testModule() + "edit " + project() + " --window-events " + home + "/events.json", true);
        EXPECT_EQ(run.status, 0) << events << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, said)) << events << "\n" << run.output;
        EXPECT_FALSE(contains(run.output, "close message")) << run.output;
    }
}

// Without a display nobody would see the window: the session is refused with
// a message that names --script, and a failing exit.
TEST_F(EditCommand, WithoutADisplayTheWindowIsRefused) {
    for (std::string environment : {"SDL_VIDEODRIVER=offscreen", "SDL_VIDEODRIVER=dummy",
                                    "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"}) {
        ProgramRun run = runProgram(environment + " ASAN_OPTIONS=detect_leaks=0 " + VORHOST_PATH + " " + testModule() +
                                    "edit " + project());
        EXPECT_EQ(run.status, 1) << environment << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "use --script FILE")) << environment << "\n" << run.output;
        EXPECT_FALSE(contains(run.output, "the editor window is open")) << environment << "\n" << run.output;
    }
}

// The plug-in's editor in the window: the close ends the session, and the
// project is saved and reads back.
TEST_F(EditCommand, WindowCloseEndsTheSessionWithTheProjectSaved) {
    // A project with a red background colour.
    std::string saved = home + "/programs/vornimate4/prefs/00001234_gl.vo4";
    makeFolders(home + "/programs/vornimate4/prefs");
    writeFile(home + "/red.json", R"({"effectLength": 25, "frame": {"width": 720, "height": 576},
        "backgroundKind": 4, "backgroundColour": "0x515AF0FF"})");
    ASSERT_EQ(std::system((std::string(VORPROJECT_PATH) + " from-json " + home + "/red.json " + saved).c_str()), 0);
    std::remove((home + "/red.json").c_str());

    writeFile(home + "/events.json", R"([{"event": "close"}])");
    ProgramRun run = runEdit(
        "edit " + project() + " --window-events " + home + "/events.json --window-shot " + home + "/window.png", true);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the editor window is open")) << run.output;
    EXPECT_TRUE(contains(run.output, "the editor answered 0")) << run.output;
    // Saved again on the close (the editor's settings follow the project),
    // and it reads back with its background.
    ASSERT_TRUE(fileExists(saved)) << run.output;
    std::string command = std::string(VORPROJECT_PATH) + " to-json " + saved + " " + home + "/saved.json";
    ASSERT_EQ(std::system(command.c_str()), 0);
    nlohmann::json json = nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
    ASSERT_FALSE(json.is_discarded());
    EXPECT_EQ(json.value("backgroundKind", 0), 4);
    EXPECT_EQ(json.value("backgroundColour", std::string()), "0x515AF0FF");
    // The window showed the editor picture: the red background in the
    // middle of the screen.
    cv::Mat shot = cv::imread(home + "/window.png", cv::IMREAD_COLOR);
    ASSERT_EQ(shot.cols, 800);
    cv::Vec3b middle = shot.at<cv::Vec3b>(225, 400);
    EXPECT_GT(middle[2], 200) << "red";
    EXPECT_LT(middle[1], 60);
    EXPECT_LT(middle[0], 60);
}

// The layer pick (the motion tab's c) hides the panel: for as long as it is
// held the status line says what a click does and that Escape cancels it;
// Escape ends the pick and the line, and leaves the editor open.
TEST_F(EditCommand, TheLayerPickSaysHowItEnds) {
    makeFolders(home + "/programs/vornimate4/prefs");
    writeFile(home + "/layers.json", R"({"effectLength": 25, "frame": {"width": 720, "height": 576}, "activeTab": 4,
        "currentLayer": 0, "currentKeyframe": 0, "backgroundKind": 4, "backgroundColour": "0x515AF0FF",
        "layers": [
          {"sourceKind": 4, "colour": "0xEB8080FF", "startFrame": 0, "endFrame": 24,
           "keyframes": [{"frame": 0, "x": 200, "y": 200, "width": 200, "height": 160}]},
          {"sourceKind": 4, "colour": "0x29F06EFF", "startFrame": 0, "endFrame": 24,
           "keyframes": [{"frame": 0, "x": 500, "y": 380, "width": 240, "height": 180}]}]})");
    ASSERT_EQ(std::system((std::string(VORPROJECT_PATH) + " from-json " + home + "/layers.json " + home +
                           "/programs/vornimate4/prefs/00001234_gl.vo4")
                              .c_str()),
              0);
    const std::string told = "click the layer to copy the keyframes to, Escape to cancel";
    writeFile(home + "/events.json", R"([{"event": "key", "name": "c"},
        {"event": "wait", "for": "status line", "text": ")" +
                                         told + R"(", "ms": 60000},
        {"event": "shot", "path": ")" + home +
                                         R"(/picking.png"},
        {"event": "key", "name": "Escape"},
        {"event": "wait", "for": "status line", "text": "", "ms": 60000},
        {"event": "close"}])");
    ProgramRun run = runEdit("edit " + project() + " --window-events " + home + "/events.json", true);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the editor ended: its window was closed")) << "Escape ended only the pick\n"
                                                                                 << run.output;
    // The status line's strip at the bottom of the screen, over the canvas.
    cv::Mat shot = cv::imread(home + "/picking.png", cv::IMREAD_COLOR);
    ASSERT_EQ(shot.rows, 450);
    EXPECT_EQ(shot.at<cv::Vec3b>(440, 700), cv::Vec3b(0x2C, 0x26, 0x22));
}

// The example opened headless from its session script: the screenshots are
// written and show the composition, the project is saved and reads back
// with every layer.
TEST_F(EditCommand, ScriptedSessionOnTheExample) {
    const std::string projectFile = exampleProjectFile();
    ASSERT_NO_FATAL_FAILURE(makeExampleHome());
    std::string hostText = readFile(std::string(VOR_SOURCE_DIR) + "/examples/host.json");
    writeFile(home + "/example/host.json", hostText);
    ProgramRun run = runEdit("edit " + home + "/example/host.json --script " + VOR_SOURCE_DIR +
                                 "/examples/session.json --shots " + home + "/shots",
                             false);
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* name : {"editor", "after-click"}) {
        SCOPED_TRACE(name);
        cv::Mat shot = cv::imread(home + "/shots/" + name + ".png", cv::IMREAD_COLOR);
        ASSERT_FALSE(shot.empty()) << run.output;
        EXPECT_EQ(shot.cols, 1920);
        EXPECT_EQ(shot.rows, 1080);
        // The frame is fitted to the screen's middle: not the black screen.
        cv::Scalar mean = cv::mean(shot(cv::Rect(660, 240, 600, 600)));
        EXPECT_GT(mean[0] + mean[1] + mean[2], 30.0);
    }
    ASSERT_EQ(
        std::system((std::string(VORPROJECT_PATH) + " to-json " + projectFile + " " + home + "/saved.json").c_str()),
        0);
    nlohmann::json saved = nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
    nlohmann::json original =
        nlohmann::json::parse(readFile(std::string(VOR_SOURCE_DIR) + "/examples/project.json"), nullptr, false);
    ASSERT_FALSE(saved.is_discarded());
    ASSERT_TRUE(saved.contains("layers"));
    EXPECT_EQ(saved["layers"].size(), original["layers"].size());
}

// The example's drag script: the current layer dragged by its move handle,
// nudged and confirmed, then turned by its rotate handle and cancelled. The
// saved project holds the move and not the turn; the cancelled screen is the
// confirmed one again; the layer left its first place.
TEST_F(EditCommand, ScriptedDragOnTheExample) {
    const std::string projectFile = exampleProjectFile();
    ASSERT_NO_FATAL_FAILURE(makeExampleHome());
    writeFile(home + "/example/host.json", readFile(std::string(VOR_SOURCE_DIR) + "/examples/host.json"));
    ProgramRun run = runEdit("edit " + home + "/example/host.json --script " + VOR_SOURCE_DIR +
                                 "/examples/drag.json --shots " + home + "/shots",
                             false);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(contains(run.output, "script:")) << run.output;
    std::map<std::string, cv::Mat> shots;
    for (const char* name : {"drag-before", "drag-moving", "drag-after", "drag-rotating", "drag-cancelled"}) {
        shots[name] = cv::imread(home + "/shots/" + name + ".png", cv::IMREAD_COLOR);
        ASSERT_FALSE(shots[name].empty()) << name << "\n" << run.output;
    }
    auto differing = [](const cv::Mat& a, const cv::Mat& b) {
        cv::Mat d;
        cv::absdiff(a, b, d);
        return cv::countNonZero(d.reshape(1));
    };
    EXPECT_EQ(differing(shots["drag-after"], shots["drag-cancelled"]), 0) << "a cancel restores the picture";
    EXPECT_GT(differing(shots["drag-before"], shots["drag-after"]), 100000);
    EXPECT_GT(differing(shots["drag-after"], shots["drag-rotating"]), 10000);

    ASSERT_EQ(
        std::system((std::string(VORPROJECT_PATH) + " to-json " + projectFile + " " + home + "/saved.json").c_str()),
        0);
    nlohmann::json saved = nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
    nlohmann::json original =
        nlohmann::json::parse(readFile(std::string(VOR_SOURCE_DIR) + "/examples/project.json"), nullptr, false);
    ASSERT_FALSE(saved.is_discarded());
    const nlohmann::json& before = original["layers"][4]["keyframes"][0];
    const nlohmann::json& after = saved["layers"][4]["keyframes"][0];
    // 300 pixels across and 150 down, then one nudge to the right (the
    // repeated presses queued behind it are drained).
    EXPECT_EQ(after["x"].get<int>(), before["x"].get<int>() + 301);
    EXPECT_EQ(after["y"].get<int>(), before["y"].get<int>() + 150);
    EXPECT_EQ(after["rotation"].get<double>(), 0.0);
}

// Escape closes the editor; its save fails under a file size limit, so the
// editor asks first. Return goes back to the editor, a second Escape asks
// again and n closes it without saving: vorhost tells that Escape closed it,
// the session ends well and the file is the last good one.
TEST_F(EditCommand, EscapeWhileTheSaveFailsAsksAndIsToldAsTheEnding) {
    makeFolders(home + "/programs/vornimate4/prefs");
    const std::string projectFile = home + "/programs/vornimate4/prefs/00001234_gl.vo4";
    writeFile(home + "/layers.json", R"({"effectLength": 25, "frame": {"width": 720, "height": 576},
        "currentLayer": 0, "currentKeyframe": 0, "backgroundKind": 4, "backgroundColour": "0x515AF0FF",
        "layers": [
          {"sourceKind": 4, "colour": "0xEB8080FF", "startFrame": 0, "endFrame": 24,
           "keyframes": [{"frame": 0, "x": 200, "y": 200, "width": 200, "height": 160}]}]})");
    ASSERT_EQ(
        std::system((std::string(VORPROJECT_PATH) + " from-json " + home + "/layers.json " + projectFile).c_str()), 0);
    const std::string good = readFile(projectFile);
    ASSERT_GT(good.size(), 1024u) << "larger than the limit below";
    writeFile(home + "/events.json", R"([{"event": "key", "name": "Escape"}, {"event": "key", "name": "Return"},
        {"event": "key", "name": "Escape"}, {"event": "key", "name": "n"}])");
    const ProgramRun run =
        runProgram("trap '' XFSZ; ulimit -f 1; SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                   std::string(VORHOST_PATH) + " edit " + project() + " --window-events " + home + "/events.json");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the editor ended: Escape closed it")) << run.output;
    EXPECT_FALSE(contains(run.output, "window's events ran out")) << "n closed it, not the events' end\n" << run.output;
    EXPECT_EQ(readFile(projectFile), good);
}

// The motion tab's "Starts at" held on the example, a layer key pressed
// while it is held, the pointer dragged on and let go: the tab shows what
// the project holds, the same as the tab drawn anew by a tab change (the
// border tab's selector at 729, 947, then the motion tab's again).
TEST_F(EditCommand, ADroppedSliderDragLeavesTheTabAsTheProjectShowsIt) {
    const std::string projectFile = exampleProjectFile();
    ASSERT_NO_FATAL_FAILURE(makeExampleHome());
    writeFile(home + "/example/host.json", readFile(std::string(VOR_SOURCE_DIR) + "/examples/host.json"));
    auto shot = [&](const char* name) { return R"({"event": "shot", "path": ")" + home + "/" + name + ".png\"}"; };
    writeFile(home + "/events.json", R"([{"event": "click", "x": 820, "y": 948},
        {"event": "press", "x": 580, "y": 975}, {"event": "motion", "x": 610, "y": 975},
        {"event": "key", "name": "3"}, {"event": "motion", "x": 680, "y": 975},
        {"event": "release", "x": 680, "y": 975}, {"event": "motion", "x": 1900, "y": 20}, )" +
                                         shot("dropped") + R"(, {"event": "click", "x": 729, "y": 947},
        {"event": "click", "x": 820, "y": 948}, {"event": "motion", "x": 1900, "y": 20}, )" +
                                         shot("redrawn") + R"(, {"event": "close"}])");
    ProgramRun run = runEdit("edit " + home + "/example/host.json --window-events " + home + "/events.json", true);
    EXPECT_EQ(run.status, 0) << run.output;
    cv::Mat dropped = cv::imread(home + "/dropped.png", cv::IMREAD_COLOR);
    cv::Mat redrawn = cv::imread(home + "/redrawn.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(dropped.empty() || redrawn.empty()) << run.output;
    ASSERT_EQ(dropped.size(), cv::Size(1920, 1080));
    // The tab's contents, below its selectors and above the status line.
    const cv::Rect tab(455, 955, 920, 95);
    cv::Mat difference;
    cv::absdiff(dropped(tab), redrawn(tab), difference);
    EXPECT_EQ(cv::countNonZero(difference.reshape(1)), 0);
}

TEST_F(EditCommand, ScriptedSessionWritesItsScreenshots) {
    writeFile(home + "/script.json", R"([
        {"press": "Press me"}, "screenshot pressed", {"click": [700, 20]}, "close"
    ])");
    ProgramRun run = runEdit(
        testModule() + "edit " + project() + " --script " + home + "/script.json --shots " + home + "/shots", false);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "received the button")) << run.output;
    EXPECT_TRUE(contains(run.output, "received a click at 700, 20")) << run.output;
    EXPECT_FALSE(contains(run.output, "window is open"));
    cv::Mat shot = cv::imread(home + "/shots/pressed.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(shot.empty()) << run.output;
    EXPECT_EQ(shot.cols, 800);
}

TEST_F(EditCommand, BadInputIsOneClearMessage) {
    writeFile(home + "/bad.json", R"([{"fly": 1}])");
    writeFile(home + "/missing-gadget.json", R"([{"press": "No such"}])");
    writeFile(home + "/deep.json", std::string(100000, '[') + std::string(100000, ']'));
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"edit " + home + "/none.json --script x", 1, "cannot read the host project"},
        {"edit " + project() + " --script " + home + "/none.json", 1, "cannot read the script"},
        {"edit " + project() + " --script " + home + "/bad.json", 1, "step 1: unknown step"},
        {"edit " + project() + " --shots " + home + "/s", 2, "--shots needs --script"},
        {"edit " + project() + " --frobnicate", 2, "unknown option --frobnicate"},
        {testModule() + "edit " + project() + " --script " + home + "/missing-gadget.json", 1,
         "script: no gadget \"No such\""},
        {"edit " + project() + " --script " + home + "/deep.json", 1,
         "vorhost: the script is nested deeper than 64 levels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = runEdit(c.arguments, false);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_TRUE(contains(run.output, c.message)) << run.output;
    }
    // Window events as deep are refused the same way, in one line.
    ProgramRun run = runEdit(testModule() + "edit " + project() + " --window-events " + home + "/deep.json", true);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(
        contains(run.output, "vorhost: the window events " + home + "/deep.json are nested deeper than 64 levels"))
        << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

}  // namespace

// A scripted session presses the preview button: the host plays the effect
// through the operator while the editor waits, and writes every picture the
// preview composed where --preview-out says.
TEST_F(EditCommand, ScriptedPreviewWritesThePreviewPictures) {
    std::string saved = home + "/programs/vornimate4/prefs/00001234_gl.vo4";
    makeFolders(home + "/programs/vornimate4/prefs");
    writeFile(home + "/red.json", R"({"effectLength": 25, "frame": {"width": 720, "height": 576},
        "backgroundKind": 4, "backgroundColour": "0x515AF0FF"})");
    ASSERT_EQ(std::system((std::string(VORPROJECT_PATH) + " from-json " + home + "/red.json " + saved).c_str()), 0);
    writeFile(home + "/script.json", R"([{"press": "help:65"}, "close"])");
    ProgramRun run =
        runEdit("edit " + project() + " --script " + home + "/script.json --preview-out " + home + "/preview", false);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "preview of 50 fields, 50 pictures, 50 written")) << run.output;
    cv::Mat first = cv::imread(home + "/preview/preview_0000.png", cv::IMREAD_COLOR);
    cv::Mat last = cv::imread(home + "/preview/preview_0049.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(first.empty()) << run.output;
    ASSERT_FALSE(last.empty());
    // The render size (the render field twice as high), in the red.
    EXPECT_EQ(first.cols, 360);
    EXPECT_EQ(first.rows, 288);
    cv::Vec3b middle = first.at<cv::Vec3b>(144, 180);
    EXPECT_GT(middle[2], 200);
    EXPECT_LT(middle[1], 60);

    writeFile(home + "/blocker", "a file, not a folder");
    ProgramRun refused = runEdit(
        "edit " + project() + " --script " + home + "/script.json --preview-out " + home + "/blocker/preview", false);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.output, "cannot make the folder")) << refused.output;
}

// A scripted session resets the current layer's border tab, previews and
// undoes the reset: the project saved at the end has its border and shadow
// back. Without the undo the reset is what is saved.
TEST_F(EditCommand, ScriptedResetPreviewAndUndoSaveTheProjectAsBefore) {
    const std::string saved = home + "/programs/vornimate4/prefs/00001234_gl.vo4";
    makeFolders(home + "/programs/vornimate4/prefs");
    for (bool undo : {true, false}) {
        SCOPED_TRACE(undo);
        writeFile(home + "/layer.json", R"({"effectLength": 25, "frame": {"width": 720, "height": 576},
            "backgroundKind": 4, "backgroundColour": "0x515AF0FF", "currentLayer": 0, "currentKeyframe": 0,
            "layers": [{"sourceKind": 4, "colour": "0xEB8080FF", "startFrame": 0, "endFrame": 24,
                        "borderOn": 1, "borderFill": 2, "borderColour": "0x108080FF", "borderWidth": 6,
                        "shadowOn": 1, "shadowDistance": 5,
                        "keyframes": [{"frame": 0, "x": 360, "y": 288, "width": 200, "height": 160},
                                      {"frame": 24, "x": 400, "y": 288, "width": 200, "height": 160}]}]})");
        ASSERT_EQ(std::system((std::string(VORPROJECT_PATH) + " from-json " + home + "/layer.json " + saved).c_str()),
                  0);
        writeFile(home + "/script.json", std::string(R"([{"press": "key:0x100033"}, {"press": "help:27"},
            {"press": "help:65"})") + (undo ? R"(, {"press": "help:61"})" : "") +
                                             R"(, "close"])");
        ProgramRun run = runEdit("edit " + project() + " --script " + home + "/script.json", false);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(contains(run.output, "preview of 50 fields, 50 pictures, 0 written")) << run.output;
        ASSERT_EQ(
            std::system((std::string(VORPROJECT_PATH) + " to-json " + saved + " " + home + "/saved.json").c_str()), 0);
        nlohmann::json json = nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
        ASSERT_FALSE(json.is_discarded());
        ASSERT_EQ(json["layers"].size(), 1u);
        EXPECT_EQ(json["layers"][0].value("borderOn", -1), undo ? 1 : 0);
        EXPECT_EQ(json["layers"][0].value("shadowOn", -1), undo ? 1 : 0);
    }
}
