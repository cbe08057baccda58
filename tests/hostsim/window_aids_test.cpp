// What the desktop window does for a person besides the requesters: the
// preview plays in it and stops on Escape; a gadget's help text shows in the
// status line after the pointer rests; F1 lists the panel's shortcuts; a
// save says "saved". The window runs on SDL's offscreen driver with a test
// module (see tests/modules/window_test_module.cpp); its screen is read back.
#include <cmath>
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/fixture.h"
#include "common/program_run.h"
#include "host/msgq.h"
#include "host/res.h"
#include "host/vreq.h"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class WindowAids : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        hostJson["screen"] = {{"width", 800}, {"height", 600}, {"aspect", 1000}};
        writeFile(home + "/host.json", hostJson.dump());
    }
    ProgramRun inWindow(const std::string& events, const std::string& options = "") {
        writeFile(home + "/events.json", "[" + events + ", {\"event\": \"close\"}]");
        return runProgram("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + std::string(VORHOST_PATH) +
                          " --module " + WINDOW_TEST_MODULE + " edit " + home + "/host.json --window-events " + home +
                          "/events.json" + options);
    }
    std::string shot(const std::string& name) const {
        return R"({"event": "shot", "path": ")" + home + "/" + name + ".png\"}";
    }
    cv::Vec3b pixel(const std::string& name, int x, int y) const {
        cv::Mat image = cv::imread(home + "/" + name + ".png", cv::IMREAD_COLOR);
        return image.empty() ? cv::Vec3b(1, 2, 3) : image.at<cv::Vec3b>(y, x);
    }
    // True when the row band y0..y1 at x0..x1 holds the status line: its
    // strip colour with light letters on it.
    bool statusLineShown(const std::string& name) const {
        cv::Mat image = cv::imread(home + "/" + name + ".png", cv::IMREAD_COLOR);
        if (image.empty()) return false;
        bool strip = image.at<cv::Vec3b>(590, 700) == cv::Vec3b(0x2C, 0x26, 0x22), letters = false;
        for (int y = 578; y < 598; ++y)
            for (int x = 8; x < 60; ++x) letters = letters || image.at<cv::Vec3b>(y, x)[0] > 200;
        return strip && letters;
    }
};

const std::string ESCAPE = R"({"event": "key", "name": "Escape"})";
std::string key(const std::string& name) { return R"({"event": "key", "name": ")" + name + "\"}"; }
std::string wait(int ms) { return R"({"event": "wait", "ms": )" + std::to_string(ms) + "}"; }
const std::string WAIT_FOR_PREVIEW_END = R"({"event": "wait", "for": "preview end"})";
std::string waitForStatusLine(const std::string& text) {
    return R"({"event": "wait", "for": "status line", "text": ")" + text + "\"}";
}

// The module's 50 fields are green pictures, 128 x 48 as shown: while they
// play the screen shows them fitted (800 x 300 from y 138, above the
// caption's row) with the field number below; Escape stops the playing,
// the closing action still comes, and the editor goes on. The pause lets a
// few fields play: while the preview plays the window gives out one event a
// field, so the picture and the Escape come during it however slow the
// machine.
TEST_F(WindowAids, PreviewPlaysInTheWindowAndStopsOnEscape) {
    ProgramRun run = inWindow(key("v") + ", " + wait(100) + ", " + shot("playing") + ", " + ESCAPE + ", " + key("b"));
    EXPECT_EQ(run.status, 0) << run.output;
    for (int y : {140, 280, 436}) {
        cv::Vec3b inside = pixel("playing", 400, y);
        EXPECT_LT(inside[0], 40) << y << run.output;
        EXPECT_GT(inside[1], 220) << y;
        EXPECT_LT(inside[2], 40) << y;
    }
    EXPECT_EQ(pixel("playing", 400, 130), cv::Vec3b(0, 0, 0)) << "above the fitted picture";
    EXPECT_EQ(pixel("playing", 400, 445), cv::Vec3b(0, 0, 0)) << "below it";
    EXPECT_EQ(pixel("playing", 700, 590), cv::Vec3b(0, 0, 0)) << "the caption's row is black";
    size_t stopped = run.output.find("the preview was stopped after ");
    ASSERT_NE(stopped, std::string::npos) << run.output;
    int played = std::atoi(run.output.c_str() + stopped + 30);
    EXPECT_GE(played, 2);
    EXPECT_LT(played, 50);
    // The window's own count of the fields it showed is the same.
    const std::string said = "vorhost: preview: ";
    size_t shown = run.output.find(said);
    ASSERT_NE(shown, std::string::npos) << run.output;
    EXPECT_EQ(std::atoi(run.output.c_str() + shown + said.size()), played) << "one count of the fields\n" << run.output;
    size_t exitAction = run.output.find("action 2"), back = run.output.find("received the button");
    EXPECT_TRUE(contains(run.output, "preview: 0")) << run.output;
    ASSERT_NE(exitAction, std::string::npos) << run.output;
    EXPECT_LT(exitAction, back) << "the editor goes on after the preview";
}

TEST_F(WindowAids, PreviewPlaysEveryFieldWhenNotStopped) {
    hostJson["effect"]["fields"] = 10;
    writeFile(home + "/host.json", hostJson.dump());
    // The picture is taken once the preview has ended, however long its ten
    // fields take on a loaded machine.
    ProgramRun run = inWindow(key("v") + ", " + WAIT_FOR_PREVIEW_END + ", " + shot("after"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "preview of 10 fields, 10 pictures")) << run.output;
    EXPECT_FALSE(contains(run.output, "stopped")) << run.output;
    // No faster than the effect's rate: each field waits for its time, the
    // last one too, so the ten take at least ten fields of 20 ms.
    const std::string shown = "preview: 10 fields shown in ";
    const size_t at = run.output.find(shown);
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_GE(std::atof(run.output.c_str() + at + shown.size()), 0.2) << run.output;
    // The screen is the editor's again.
    EXPECT_EQ(pixel("after", 400, 280), cv::Vec3b(0, 0, 0));
}

// An Escape meant for the preview stays the preview's: pressed just after
// its last field, or a second time right after the first stopped it, it
// leaves the editor open (the button's key after it is received). The
// half second is counted on the window's clock from when its screen is the
// editor's again; the Escape at the end comes after a rest of the pointer
// long enough to show the button's help (600 ms), so it closes the editor.
TEST_F(WindowAids, AnEscapeMeantForThePreviewLeavesTheEditorOpen) {
    hostJson["effect"]["fields"] = 10;
    writeFile(home + "/host.json", hostJson.dump());
    const std::string later = R"({"event": "motion", "x": 150, "y": 125}, )" + waitForStatusLine("Layers");
    const std::pair<const char*, std::string> cases[] = {
        {"just after the end", key("v") + ", " + WAIT_FOR_PREVIEW_END + ", " + ESCAPE},
        {"twice to stop it", key("v") + ", " + ESCAPE + ", " + ESCAPE},
    };
    for (const auto& [what, events] : cases) {
        SCOPED_TRACE(what);
        ProgramRun run = inWindow(events + ", " + key("b") + ", " + later + ", " + ESCAPE);
        EXPECT_EQ(run.status, 0) << run.output;
        size_t exitAction = run.output.find("action 2"), button = run.output.find("received the button"),
               close = run.output.find("received a close");
        ASSERT_NE(exitAction, std::string::npos) << run.output;
        ASSERT_NE(button, std::string::npos) << "the editor was open after the Escape\n" << run.output;
        ASSERT_NE(close, std::string::npos) << run.output;
        EXPECT_LT(exitAction, button);
        EXPECT_LT(button, close);
        EXPECT_TRUE(contains(run.output, "the editor ended: Escape closed it")) << run.output;
    }
}

// A preview started by its button (Play, at 300, 125, help 65) while the
// button's help shows: the help goes, and the status line's row shows only
// the preview's caption while it plays.
TEST_F(WindowAids, NoHelpCoversAPreviewStartedByItsButton) {
    const std::string help = "Preview the effect: the current layer in full, the others as outlines";
    ProgramRun run =
        inWindow(R"({"event": "motion", "x": 300, "y": 125}, )" + waitForStatusLine(help) + ", " + shot("helped") +
                 ", " + R"({"event": "click", "x": 300, "y": 125}, )" + shot("playing") + ", " + ESCAPE);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the preview was stopped after ")) << run.output;
    EXPECT_TRUE(statusLineShown("helped"));
    EXPECT_EQ(pixel("playing", 400, 280)[1], pixel("playing", 400, 200)[1]) << "the preview plays";
    EXPECT_GT(pixel("playing", 400, 280)[1], 220);
    EXPECT_EQ(pixel("playing", 700, 590), cv::Vec3b(0, 0, 0)) << "the caption's row is black";
}

// A requester's list (the clip requester's, at 160..639 x 180..419) says
// after a rest what a click on it does; when the requester closes the help
// goes with it.
TEST_F(WindowAids, HelpGoesWithItsGadget) {
    hostJson["clips"] = {{{"id", 1}, {"name", "first"}, {"trimmedLength", 20}, {"media", {{"kind", "pattern"}}}}};
    writeFile(home + "/host.json", hostJson.dump());
    ProgramRun run = inWindow(key("l") + ", " + R"({"event": "motion", "x": 400, "y": 300}, )" +
                              waitForStatusLine("list, a click chooses its row") + ", " + shot("helped") + ", " +
                              ESCAPE + ", " + R"({"event": "wait", "for": "status line", "text": "", "ms": 20000}, )" +
                              shot("closed") + ", " + key("b"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(statusLineShown("helped"));
    EXPECT_FALSE(statusLineShown("closed"));
    EXPECT_TRUE(contains(run.output, "clip: ")) << run.output;
    EXPECT_TRUE(contains(run.output, "received the button")) << run.output;
}

// The module's preview started by x's release, so that its first field
// comes with the next test event: the window takes one test event a field,
// once that field shows, so shot k shows field k. Each shot holds the
// preview picture of its field (as --preview-out writes it) scaled by OpenCV
// to its fitted 800 x 300 at (0, 138), black above and below; the field's
// own grey strip tells the fields apart. Then the editor's screen is back as
// it was before, and the window counts every field shown.
TEST_F(WindowAids, PreviewShowsEveryFieldInOrderThenTheEditorsScreen) {
    constexpr int FIELDS = 6;
    hostJson["effect"]["fields"] = FIELDS;
    writeFile(home + "/host.json", hostJson.dump());
    std::string events = shot("before") + ", " + key("x");
    for (int field = 0; field < FIELDS; ++field) events += ", " + shot("field" + std::to_string(field));
    ProgramRun run =
        inWindow(events + ", " + WAIT_FOR_PREVIEW_END + ", " + shot("after"), " --preview-out " + home + "/preview");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "preview of 6 fields, 6 pictures, 6 written")) << run.output;
    EXPECT_TRUE(contains(run.output, "preview: 6 fields shown in ")) << run.output;
    const cv::Rect fitted(0, 138, 800, 300);
    for (int field = 0; field < FIELDS; ++field) {
        char name[32];
        std::snprintf(name, sizeof name, "/preview/preview_%04d.png", field);
        cv::Mat picture = cv::imread(home + name, cv::IMREAD_COLOR), expected;
        cv::Mat shown = cv::imread(home + "/field" + std::to_string(field) + ".png", cv::IMREAD_COLOR);
        ASSERT_FALSE(picture.empty() || shown.empty()) << field;
        ASSERT_EQ(shown.size(), cv::Size(800, 600));
        cv::resize(picture, expected, fitted.size(), 0, 0, cv::INTER_LINEAR);
        EXPECT_EQ(cv::norm(shown(fitted), expected, cv::NORM_INF), 0) << "field " << field;
        // Luma 16 + 4 x field as RGB: 4 x field x 255 / 219, rounded.
        const int grey = int(std::lround(4 * field * 255.0 / 219.0));
        EXPECT_EQ(shown.at<cv::Vec3b>(288, 40), cv::Vec3b(uchar(grey), uchar(grey), uchar(grey))) << field;
        for (int y : {0, 137, 438, 575}) EXPECT_EQ(shown.at<cv::Vec3b>(y, 400), cv::Vec3b(0, 0, 0)) << field << y;
    }
    cv::Mat before = cv::imread(home + "/before.png", cv::IMREAD_COLOR);
    cv::Mat after = cv::imread(home + "/after.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_EQ(cv::norm(before, after, cv::NORM_INF), 0) << "the editor's screen again";
    EXPECT_NE(before.at<cv::Vec3b>(125, 150), cv::Vec3b(0, 0, 0)) << "the module's panel shows";
}

// The module's button (at 110, 110) has the help text "Layers" and the
// shortcut b. The pointer rests for 900 ms, past the help's 600 ms on the
// window's own clock, so the picture after the rest shows the help however
// slow the machine; the picture of the saved notice waits for the notice.
TEST_F(WindowAids, HelpAfterARestTheShortcutListAndTheSavedNotice) {
    makeFolders(home + "/programs/vornimate4/prefs");
    ProgramRun run = inWindow(R"({"event": "motion", "x": 150, "y": 125}, )" + shot("moved") + ", " + wait(900) + ", " +
                              shot("rested") + ", " + R"({"event": "motion", "x": 600, "y": 400}, )" + shot("left") +
                              ", " + key("F1") + ", " + shot("list") + ", " + key("a") + ", " + shot("closed") + ", " +
                              key("?") + ", " + shot("again") + ", " + key("Escape") + ", " + key("k") + ", " +
                              waitForStatusLine("saved") + ", " + shot("saved") + ", " + key("b"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(statusLineShown("moved")) << "not before a rest";
    EXPECT_TRUE(statusLineShown("rested"));
    EXPECT_FALSE(statusLineShown("left"));
    // The list stands in the middle; the key that closes it goes nowhere
    // else (no archives requester asked), and '?' shows it too.
    EXPECT_EQ(pixel("list", 400, 300), cv::Vec3b(0x2C, 0x26, 0x22));
    EXPECT_EQ(pixel("closed", 400, 300), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(pixel("again", 400, 300), cv::Vec3b(0x2C, 0x26, 0x22));
    EXPECT_FALSE(contains(run.output, "archives:")) << run.output;
    EXPECT_TRUE(contains(run.output, "saved: 1")) << run.output;
    EXPECT_TRUE(statusLineShown("saved")) << "the save is noticed";
    EXPECT_TRUE(contains(run.output, "received the button")) << run.output;
}

// While a drag holds the virtual pointer (the module's d) the status line
// says how it ends; the click that drops it clears the line.
TEST_F(WindowAids, AHeldDragSaysHowItEnds) {
    const std::string told = "click to drop, Escape to cancel";
    ProgramRun run = inWindow(key("d") + ", " + waitForStatusLine(told) + ", " + shot("held") + ", " +
                              R"({"event": "click", "x": 600, "y": 400}, )" + waitForStatusLine("") + ", " +
                              shot("dropped") + ", " + key("b"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "dragging")) << run.output;
    EXPECT_TRUE(contains(run.output, "received a click")) << run.output;
    EXPECT_TRUE(statusLineShown("held"));
    EXPECT_FALSE(statusLineShown("dropped"));
    EXPECT_TRUE(contains(run.output, "received the button")) << "the keys reach the gadgets again";
}

// A wait for an event that does not come fails the run once its limit has
// passed, saying which event waited for what, and stops a preview playing;
// the n-th wait for a preview's end waits for the n-th preview.
TEST_F(WindowAids, AWaitWhoseEventDoesNotComeFailsTheRun) {
    hostJson["effect"]["fields"] = 10;
    writeFile(home + "/host.json", hostJson.dump());
    const std::string endWithin = R"({"event": "wait", "for": "preview end", "ms": 300})";
    const struct {
        std::string events, said;
    } cases[] = {
        {endWithin, "window event 1: preview 1 did not end within 0.3 s"},
        {key("v") + ", " + WAIT_FOR_PREVIEW_END + ", " + endWithin,
         "window event 3: preview 2 did not end within 0.3 s"},
        {R"({"event": "wait", "for": "status line", "text": "saved", "ms": 250})",
         "window event 1: the status line did not show \"saved\" within 0.25 s"},
    };
    for (const auto& c : cases) {
        ProgramRun run = inWindow(c.events);
        EXPECT_EQ(run.status, 1) << c.events << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "vorhost: " + c.said)) << c.events << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "the window's events ran out")) << "the close after it never came";
    }

    // Fifty fields take a second: the limit runs out while they play.
    hostJson["effect"]["fields"] = 50;
    writeFile(home + "/host.json", hostJson.dump());
    ProgramRun run = inWindow(key("v") + ", " + R"({"event": "wait", "for": "status line", "text": "x", "ms": 100})");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(contains(run.output, "window event 2: the status line did not show \"x\" within 0.1 s")) << run.output;
    EXPECT_TRUE(contains(run.output, "the preview was stopped after ")) << run.output;
}

// Waits written wrongly are refused before the window opens.
TEST_F(WindowAids, WaitsWrittenWronglyAreRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"event": "wait", "for": "tea"})", "a window wait is for \"preview end\" or for \"status line\""},
        {R"({"event": "wait", "for": "status line"})", "a window wait is for \"preview end\" or for \"status line\""},
        {R"({"event": "wait", "for": "preview end", "ms": 0})", "takes \"ms\", its limit, from 1 to 600000"},
        {R"({"event": "wait", "for": "preview end", "ms": 600001})", "takes \"ms\", its limit, from 1 to 600000"},
        {R"({"event": "wait", "ms": "soon"})", "a window wait event takes \"ms\" from 1 to 60000"},
        {R"({"event": "wait"})", "a window wait event takes \"ms\" from 1 to 60000"},
    };
    for (const auto& [events, said] : cases) {
        ProgramRun run = inWindow(events);
        EXPECT_EQ(run.status, 1) << events << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, said)) << events << "\n" << run.output;
        EXPECT_FALSE(contains(run.output, "the editor window is open")) << run.output;
    }
}

// The help text and the shortcuts come from the gadgets of the newest window.
TEST_F(WindowAids, HelpTextsAndShortcutsOfTheNewestWindow) {
    RequestRecord window = {};
    window.width = 800;
    window.height = 600;
    window.flags = REQUEST_PLAIN;
    window.queue = msgQCreate(100, 44, 0);
    ASSERT_EQ(vreqCreateRequest(&window), 0);
    GuiPanel* panel = vgCreatePanel(window.panel, 100, 100, 400, 100, 0x100, 0x800, 0);
    ResStrings* strings = resLoadStrings("vornimate4");
    ASSERT_NE(strings, nullptr);
    uint32_t helped = vgAddTextButton(panel, 0, 0, 100, 30, u"One", 0, nullptr);
    vgChangeElement(panel, helped, GUI_ATTR_HELP_CATALOG, uintptr_t(strings), 0);
    vgChangeElement(panel, helped, GUI_ATTR_HELP_NUMBER, 23, 0);
    vgChangeElement(panel, helped, GUI_ATTR_KEY, GUI_MOD_CTRL | 'u', 0);
    uint32_t plain = vgAddTextButton(panel, 200, 0, 100, 30, u"Two", 0, nullptr);
    vgChangeElement(panel, plain, GUI_ATTR_KEY, GUI_KEY_F1 + 2, 0);
    uint32_t off = vgAddTextButton(panel, 300, 0, 100, 30, u"Off", 2, nullptr);
    vgChangeElement(panel, off, GUI_ATTR_KEY, 'o', 0);

    EXPECT_EQ(hsHelpTextAt(150, 110), "Layers");
    EXPECT_EQ(hsHelpTextAt(250, 110), "") << "no help text given";
    EXPECT_EQ(hsHelpTextAt(150, 160), "") << "beside the gadgets";
    auto shortcuts = hsShortcuts();
    ASSERT_EQ(shortcuts.size(), 2u) << "the disabled gadget's shortcut does nothing";
    EXPECT_EQ(shortcuts[0], std::make_pair(std::string("Ctrl+u"), std::string("Layers")));
    EXPECT_EQ(shortcuts[1], std::make_pair(std::string("F3"), std::string("Two")));

    vreqDeleteRequest(&window);
    msgQDelete(window.queue);
    resFreeStrings(strings);
    EXPECT_EQ(hsHelpTextAt(150, 110), "");
    EXPECT_TRUE(hsShortcuts().empty());
}

// A question whose buttons have keys of their own (Left, Escape, Right)
// still takes Return for its first button, as a yes/no message does; its
// own keys keep their buttons.
TEST_F(WindowAids, ReturnTakesTheFirstButtonOfEveryQuestion) {
    const std::pair<std::string, std::string> cases[] = {
        {"Return", "question: 0 answer 1"}, {"Left", "question: 0 answer 1"}, {"Right", "question: 0 answer 3"}};
    for (const auto& [name, said] : cases) {
        ProgramRun run = inWindow(key("q") + ", " + key(name));
        EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, said)) << name << "\n" << run.output;
    }
}

}  // namespace
