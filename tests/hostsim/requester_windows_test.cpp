// The host's ready-made requesters as panels in the desktop window (SDL's
// offscreen driver, events put into the window's queue): a choice made by
// pointer and one made by keys give the answer the matching script step
// gives, and Escape cancels. A test module asks the requesters and prints
// their answers.
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "common/fixture.h"
#include "common/program_run.h"
#include "host/vg.h"

namespace {

// The first line of the output that starts with `prefix`.
std::string lineStarting(const std::string& output, const std::string& prefix) {
    size_t at = output.find("\n" + prefix);
    if (at == std::string::npos) return output.rfind(prefix, 0) == 0 ? output.substr(0, output.find('\n')) : "";
    size_t end = output.find('\n', at + 1);
    return output.substr(at + 1, end - at - 1);
}

class RequesterWindows : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        hostJson["screen"] = {{"width", 800}, {"height", 600}, {"aspect", 1000}};
        hostJson["clips"] = {{{"id", 1}, {"name", "first"}, {"trimmedLength", 20}, {"media", {{"kind", "pattern"}}}},
                             {{"id", 2}, {"name", "second"}, {"trimmedLength", 30}, {"media", {{"kind", "pattern"}}}},
                             {{"id", 3}, {"name", "third"}, {"trimmedLength", 40}, {"media", {{"kind", "pattern"}}}}};
        writeFile(home + "/host.json", hostJson.dump());
    }
    std::string module() const {
        return std::string(VORHOST_PATH) + " --module " + WINDOW_TEST_MODULE + " edit " + home + "/host.json";
    }
    // A window session driven by `events` (a JSON list without brackets).
    ProgramRun inWindow(const std::string& events) {
        writeFile(home + "/events.json", "[" + events + ", {\"event\": \"close\"}]");
        return runProgram("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + module() + " --window-events " +
                          home + "/events.json");
    }
    ProgramRun scripted(const std::string& steps) {
        writeFile(home + "/script.json", "[" + steps + ", \"close\"]");
        return runProgram(module() + " --script " + home + "/script.json");
    }
    // Runs each way of answering and checks they print `expected`.
    void expectAnswer(const std::string& prefix, const std::string& expected, const std::vector<std::string>& ways) {
        for (const std::string& way : ways) {
            bool isScript = way.rfind("script:", 0) == 0;
            ProgramRun run = isScript ? scripted(way.substr(7)) : inWindow(way);
            EXPECT_EQ(lineStarting(run.output, prefix), expected) << way << "\n" << run.output;
            EXPECT_EQ(run.status, 0) << way << "\n" << run.output;
        }
    }
};

const std::string ESCAPE = R"({"event": "key", "name": "Escape"})";
const std::string RETURN = R"({"event": "key", "name": "Return"})";
std::string key(const std::string& name) { return R"({"event": "key", "name": ")" + name + "\"}"; }
std::string click(int x, int y) {
    return R"({"event": "click", "x": )" + std::to_string(x) + ", \"y\": " + std::to_string(y) + "}";
}

std::string typed(const std::string& text) { return R"({"event": "text", "text": ")" + text + "\"}"; }
std::string repeated(const std::string& event, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += (i ? ", " : "") + event;
    return out;
}

// Dialogs stand centred on the 800 x 600 screen: content W x H starts at
// ((800 - W) / 2, (600 - H - 64) / 2 + 32), OK and Cancel 8 below it.

// The colour panel (420 x 150 of content at 190, 225): R G B A sliders in
// rows 30 apart (centres at y 237, 267, 297, 327) with tracks from x 326 to
// 508, the hex entry below them; OK at (340, 395).
TEST_F(RequesterWindows, ColourByPointerByKeysAndByScriptAgree) {
    // The colour given is red; the choice is green.
    const std::string open = key("c");
    expectAnswer("colour:", "colour: 0 accepted 1 word 0x913622FF",
                 {"script:{\"key\": \"c\"}, {\"colour\": \"#00FF00\"}",
                  // Pointer: green's slider to its right end, red's to its left, OK.
                  open + ", " + click(508, 267) + ", " + click(326, 237) + ", " + click(340, 395),
                  // Keys: the hex entry typed over, Return.
                  open + ", " + repeated(key("Backspace"), 7) + ", " + typed("00ff00") + ", " + RETURN,
                  // Arrows: Down to green, Page Up to its top, Up to red, Page Down to 0.
                  open + ", " + key("Down") + ", " + repeated(key("PageUp"), 16) + ", " + key("Up") + ", " +
                      repeated(key("PageDown"), 16) + ", " + RETURN});
    expectAnswer(
        "colour:", "colour: 0 accepted 0 word 0x515AF0FF",
        {"script:{\"key\": \"c\"}, {\"colour\": {\"cancel\": true}}", open + ", " + click(508, 267) + ", " + ESCAPE});
}

// A colour with alpha (black, alpha 0x6E = 110, shown as "#0000006E"): the
// sliders and six typed digits keep its alpha, eight digits and the A slider
// set it.
TEST_F(RequesterWindows, ColourKeepsItsAlphaUnlessEightDigitsOrTheAlphaSliderSetIt) {
    const std::string open = key("s");
    const std::string shot = R"({"event": "shot", "path": ")" + home + "/alpha.png\"}";
    const std::string clearHex = repeated(key("Backspace"), 9);
    // Red at alpha 110.
    expectAnswer(
        "colour:", "colour: 0 accepted 1 word 0x515AF06E",
        {"script:{\"key\": \"s\"}, {\"colour\": \"#FF00006E\"}", open + ", " + click(508, 237) + ", " + click(340, 395),
         open + ", " + repeated(key("PageUp"), 16) + ", " + RETURN,
         open + ", " + clearHex + ", " + typed("ff0000") + ", " + shot + ", " + RETURN});
    // The A slider shows the alpha six digits keep: its knob at
    // 326 + 110 * 182 / 255 = 404 on its track, not at the right end (508).
    cv::Mat image = cv::imread(home + "/alpha.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty());
    const cv::Vec3b knob(0x94, 0x87, 0x7D), track(0x24, 0x1F, 0x1C);
    EXPECT_EQ(image.at<cv::Vec3b>(327, 404), knob);
    EXPECT_EQ(image.at<cv::Vec3b>(327, 420), track);
    EXPECT_EQ(image.at<cv::Vec3b>(327, 505), track);
    // Eight digits set the alpha; so do the A slider and its keys.
    expectAnswer("colour:", "colour: 0 accepted 1 word 0x515AF080",
                 {"script:{\"key\": \"s\"}, {\"colour\": \"#FF000080\"}",
                  open + ", " + clearHex + ", " + typed("ff000080") + ", " + RETURN});
    expectAnswer(
        "colour:", "colour: 0 accepted 1 word 0x108080FF",
        {"script:{\"key\": \"s\"}, {\"colour\": [0, 0, 0, 255]}", open + ", " + click(508, 327) + ", " + RETURN,
         open + ", " + key("Up") + ", " + repeated(key("PageUp"), 16) + ", " + RETURN});
}

// The hex entry opens with its text selected: what is typed replaces it, as
// a desktop field does, and Return takes the colour typed, as the script's
// answer of that colour does. A hex that does not parse is said beside the
// entry (from x 458 on its row, y 345 to 369), and Return takes nothing
// then: Escape still cancels.
TEST_F(RequesterWindows, TypingIntoTheColourEntryReplacesItsTextAndABadHexIsNotTaken) {
    const std::string open = key("c");
    const ProgramRun byScript = scripted(R"({"key": "c"}, {"colour": "#ff8000"})");
    const std::string orange = lineStarting(byScript.output, "colour:");
    ASSERT_NE(orange.find("accepted 1"), std::string::npos) << byScript.output;
    expectAnswer("colour:", orange,
                 {open + ", " + typed("#ff8000") + ", " + RETURN, open + ", " + typed("ff8000") + ", " + RETURN});
    const std::string shot = R"({"event": "shot", "path": ")" + home + "/bad.png\"}";
    expectAnswer("colour:", "colour: 0 accepted 0 word 0x515AF0FF",
                 {open + ", " + typed("#ff80") + ", " + shot + ", " + RETURN + ", " + ESCAPE});
    cv::Mat image = cv::imread(home + "/bad.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty());
    int letters = 0;
    for (int y = 345; y < 369; ++y)
        for (int x = 458; x < 610; ++x) letters += image.at<cv::Vec3b>(y, x)[0] > 200;
    EXPECT_GT(letters, 30) << "the word beside the entry";
}

// The colour panel's swatch (80 x 114 at 190, 225) shows the colour over a
// checkerboard of 8-pixel squares, light (0xCC) from its top left corner and
// dark (0x66) beside, each channel mixed by the alpha: red opaque is the
// same on both, black at alpha 110 lets 145/255 of each grey through.
TEST_F(RequesterWindows, TheColourSwatchShowsTransparencyOverACheckerboard) {
    const std::string shot = R"({"event": "shot", "path": ")" + home + "/swatch.png\"}";
    // The colour word the module gives for each key, as BGR over a grey.
    auto over = [](uint32_t word, int grey) {
        const uint32_t rgba = vgYUV2RGB(word), alpha = rgba & 0xFF;
        auto mix = [&](uint32_t c) { return uchar((c * alpha + grey * (255 - alpha) + 127) / 255); };
        return cv::Vec3b(mix(rgba >> 8 & 0xFF), mix(rgba >> 16 & 0xFF), mix(rgba >> 24));
    };
    const std::pair<const char*, uint32_t> cases[] = {{"c", 0x515AF0FF}, {"s", 0x1080806E}};
    for (const auto& [name, word] : cases) {
        SCOPED_TRACE(name);
        ProgramRun run = inWindow(key(name) + ", " + shot + ", " + ESCAPE);
        EXPECT_EQ(run.status, 0) << run.output;
        cv::Mat image = cv::imread(home + "/swatch.png", cv::IMREAD_COLOR);
        ASSERT_FALSE(image.empty()) << run.output;
        // Squares (row, column) 0,0 and 1,1 are light; 0,1 and 1,0 dark.
        for (const auto& [x, y] : {std::pair{194, 229}, std::pair{203, 238}, std::pair{190, 225}, std::pair{205, 240}})
            EXPECT_EQ(image.at<cv::Vec3b>(y, x), over(word, 0xCC)) << x << ", " << y;
        for (const auto& [x, y] : {std::pair{202, 229}, std::pair{194, 237}, std::pair{198, 225}, std::pair{190, 240}})
            EXPECT_EQ(image.at<cv::Vec3b>(y, x), over(word, 0x66)) << x << ", " << y;
    }
    EXPECT_NE(over(0x1080806E, 0xCC), over(0x1080806E, 0x66)) << "the test tells the squares apart";
}

// The text entry (520 x 24 at 140, 288; OK at 300, 320) starts from "abc"
// and takes 8 characters.
TEST_F(RequesterWindows, TextByPointerByKeysAndByScriptAgree) {
    const std::string open = key("t");
    expectAnswer(
        "text:", "text: 0 accepted 1 \"abcdé😀\"",
        {"script:{\"key\": \"t\"}, {\"text\": \"abcdé😀\"}", open + ", " + typed("dé😀") + ", " + click(340, 332),
         // Editing keys: typed, the cursor moved, a character taken out.
         open + ", " + typed("dXé😀") + ", " + key("Left") + ", " + key("Left") + ", " + key("Backspace") + ", " +
             key("End") + ", " + RETURN});
    // The length limit cuts what is typed as it cuts a script's text.
    expectAnswer(
        "text:", "text: 0 accepted 1 \"abcdefgh\"",
        {"script:{\"key\": \"t\"}, {\"text\": \"abcdefghij\"}", open + ", " + typed("defghij") + ", " + RETURN});
    expectAnswer(
        "text:", "text: 0 accepted 0 \"abc\"",
        {"script:{\"key\": \"t\"}, {\"text\": {\"cancel\": true}}", open + ", " + typed("zz") + ", " + ESCAPE});
    // The extended entry (520 x 96 at 140, 252) shows the text in its font
    // below the field, as the title library draws it (white letters).
    const std::string shot = R"({"event": "shot", "path": ")" + home + "/extended.png\"}";
    expectAnswer("text:", "text: 0 accepted 1 \"abcHi\"",
                 {"script:{\"key\": \"e\"}, {\"text\": \"abcHi\"}",
                  key("e") + ", " + typed("Hi") + ", " + shot + ", " + RETURN});
    cv::Mat image = cv::imread(home + "/extended.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty());
    int letters = 0;
    for (int y = 286; y < 346; ++y)
        for (int x = 144; x < 400; ++x) letters += image.at<cv::Vec3b>(y, x)[0] > 200;
    EXPECT_GT(letters, 100) << "the sample's letters";
}

// A text longer than its field (the long entry: 520 x 24 at 140, 288,
// the dialog's edge at 667) is cut at the field's frame, and the
// field shifts it to keep its cursor in view: at the field's right end
// (140 + 520 - 5) after typing, at its left (145) after Home.
TEST_F(RequesterWindows, ALongTextStaysInItsFieldWithItsCursorInView) {
    const std::string digits = "012345678901234567890123456789";
    auto shot = [&](const char* name) { return R"({"event": "shot", "path": ")" + home + "/" + name + ".png\"}"; };
    expectAnswer("text:", "text: 0 accepted 1 \"" + digits + digits + "\"",
                 {key("g") + ", " + typed(digits) + ", " + typed(digits) + ", " + shot("typed") + ", " + key("Home") +
                  ", " + shot("home") + ", " + RETURN});
    const cv::Vec3b cursor(0xF7, 0xA3, 0x4F), panel(0x36, 0x2F, 0x2B);
    auto light = [](cv::Vec3b p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    cv::Mat typedShot = cv::imread(home + "/typed.png", cv::IMREAD_COLOR),
            homeShot = cv::imread(home + "/home.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(typedShot.empty());
    ASSERT_FALSE(homeShot.empty());
    EXPECT_EQ(typedShot.at<cv::Vec3b>(299, 655), cursor);
    EXPECT_EQ(homeShot.at<cv::Vec3b>(299, 145), cursor);
    for (const cv::Mat& image : {typedShot, homeShot}) {
        int inside = 0;
        for (int y = 288; y < 312; ++y) {
            for (int x = 660; x < 667; ++x) EXPECT_EQ(image.at<cv::Vec3b>(y, x), panel) << x << ", " << y;
            for (int x = 668; x < 800; ++x) EXPECT_FALSE(light(image.at<cv::Vec3b>(y, x))) << x << ", " << y;
            for (int x = 146; x < 650; ++x) inside += light(image.at<cv::Vec3b>(y, x));
        }
        EXPECT_GT(inside, 200) << "the digits in the field";
    }
}

// Typing past the call's limit (8, from "abc") is refused with a word in
// the status line, which the next edit and the requester's end take away.
TEST_F(RequesterWindows, TypingPastTheLimitIsRefusedAndSaysSo) {
    auto statusLine = [](const std::string& text) {
        return R"({"event": "wait", "for": "status line", "text": ")" + text + "\", \"ms\": 20000}";
    };
    const std::string full = statusLine("This text holds at most 8 characters");
    expectAnswer("text:", "text: 0 accepted 1 \"abcdefgh\"",
                 {key("t") + ", " + typed("defghij") + ", " + full + ", " + RETURN + ", " + statusLine("")});
    expectAnswer("text:", "text: 0 accepted 1 \"abcdefgz\"",
                 {key("t") + ", " + typed("defghij") + ", " + full + ", " + key("Backspace") + ", " + statusLine("") +
                  ", " + typed("z") + ", " + RETURN});
}

// The clip requester (480 x 240 at 160, 180; its rows 22 high from y 182)
// lists the project's clips with clip 2 preselected.
TEST_F(RequesterWindows, ClipByPointerByKeysAndByScriptAgree) {
    const std::string open = key("l");
    expectAnswer("clip:", "clip: 3",
                 {"script:{\"key\": \"l\"}, {\"clip\": \"third\"}",
                  // Pointer: the third row clicked, then clicked again to choose it.
                  open + ", " + click(300, 230) + ", " + click(300, 230), open + ", " + key("Down") + ", " + RETURN});
    expectAnswer("clip:", "clip: 2", {"script:{\"key\": \"l\"}, {\"clip\": 2}", open + ", " + RETURN});
    expectAnswer(
        "clip:", "clip: 0",
        {"script:{\"key\": \"l\"}, {\"clip\": {\"cancel\": true}}", open + ", " + key("Down") + ", " + ESCAPE});
}

// Each clip's row gives its trimmed length in frames: the second row (y 204
// to 225) shows "second  (30 frames)" from x 238, as wide as that text.
TEST_F(RequesterWindows, TheClipListCountsFrames) {
    const std::string shot = R"({"event": "shot", "path": ")" + home + "/clips.png\"}";
    ProgramRun run = inWindow(key("l") + ", " + shot + ", " + ESCAPE);
    ASSERT_EQ(run.status, 0) << run.output;
    cv::Mat image = cv::imread(home + "/clips.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty());
    int right = 0;
    for (int y = 204; y < 226; ++y)
        for (int x = 238; x < 640; ++x) {
            cv::Vec3b p = image.at<cv::Vec3b>(y, x);
            if (p[0] > 160 && p[1] > 160 && p[2] > 160) right = std::max(right, x);
        }
    const int expected = 238 + vgTextLength(u"second  (30 frames)");
    EXPECT_NEAR(right, expected, 3) << "the text ends where \"frames\" ends, 13 pixels past \"fields\"";
}

// A list longer than it shows: 30 clips ("c1" .. "c30", ids 1 to 30) in
// the clip requester's list of 10 rows (x 160 to 639, rows 22 high from
// y 182, clip 2 preselected). Its scroll bar runs from x 626 to 637 beside
// the rows, its track from y 182 to 417 with a thumb 236 * 10 / 30 = 78
// high, which stands at 182 + 158 * top / 20 for the first row shown.
class LongLists : public RequesterWindows {
protected:
    void SetUp() override {
        RequesterWindows::SetUp();
        hostJson["clips"] = nlohmann::json::array();
        for (int id = 1; id <= 30; ++id)
            hostJson["clips"].push_back({{"id", id},
                                         {"name", "c" + std::to_string(id)},
                                         {"trimmedLength", 20},
                                         {"media", {{"kind", "pattern"}}}});
        writeFile(home + "/host.json", hostJson.dump());
    }
};

std::string wheel(int x, int y, int notches) {
    return R"({"event": "wheel", "x": )" + std::to_string(x) + ", \"y\": " + std::to_string(y) +
           ", \"dy\": " + std::to_string(notches) + "}";
}
std::string pointer(const char* kind, int x, int y) {
    return R"({"event": ")" + std::string(kind) + "\", \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
           "}";
}
// Two clicks on the n-th row shown (from 0): the clip shown there is chosen.
std::string chooseShownRow(int n) { return repeated(click(300, 193 + 22 * n), 2); }

// The wheel (3 rows a notch), the scroll bar's thumb dragged or its track
// clicked, and keys that move the choice all scroll the list; a click
// chooses the clip shown under the pointer.
TEST_F(LongLists, TheWheelTheScrollBarAndTheKeysScrollTheList) {
    const std::string open = key("l");
    struct Case {
        const char* what;
        std::string events;
        int clip;
    } cases[] = {
        {"two notches down: rows 6 to 15", wheel(300, 250, 2) + ", " + chooseShownRow(0), 7},
        {"past the end: the last ten rows", wheel(300, 250, 10) + ", " + chooseShownRow(0), 21},
        {"past the end, the bottom row", wheel(300, 250, 10) + ", " + chooseShownRow(9), 30},
        {"down and back past the start", wheel(300, 250, 5) + ", " + wheel(300, 250, -9) + ", " + chooseShownRow(0), 1},
        {"the wheel beside the list does nothing", wheel(100, 250, 4) + ", " + chooseShownRow(0), 1},
        // The thumb (182 to 259) taken at y 200 and moved 79 down: half its
        // travel of 158, so rows 10 to 19.
        {"thumb dragged half way",
         pointer("press", 631, 200) + ", " + pointer("motion", 631, 279) + ", " + pointer("release", 631, 279) + ", " +
             chooseShownRow(0),
         11},
        {"thumb dragged past the bottom",
         pointer("press", 631, 200) + ", " + pointer("motion", 631, 590) + ", " + pointer("release", 631, 590) + ", " +
             chooseShownRow(0),
         21},
        {"the track below the thumb pages down", click(631, 400) + ", " + chooseShownRow(0), 11},
        // Down from row 1 to row 13: the list follows to rows 4 to 13.
        {"keys move the choice out of view", repeated(key("Down"), 12) + ", " + chooseShownRow(9), 14},
        {"a key brings the choice back after the wheel",
         wheel(300, 250, 6) + ", " + key("Up") + ", " + chooseShownRow(0), 1},
        {"End shows the last rows", key("End") + ", " + chooseShownRow(0), 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectAnswer("clip:", "clip: " + std::to_string(c.clip), {open + ", " + c.events});
    }
}

// The scroll bar shows where the list stands: after two notches (rows 6 to
// 15) its thumb runs from 182 + 158 * 6 / 20 = 229 to 306 on its track.
TEST_F(LongLists, TheScrollBarShowsWhereTheListStands) {
    const std::string shot = R"({"event": "shot", "path": ")" + home + "/scrolled.png\"}";
    ProgramRun run = inWindow(key("l") + ", " + wheel(300, 250, 2) + ", " + shot + ", " + ESCAPE);
    ASSERT_EQ(run.status, 0) << run.output;
    cv::Mat image = cv::imread(home + "/scrolled.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty());
    const cv::Vec3b thumb(0x94, 0x87, 0x7D), track(0x3D, 0x36, 0x32);
    for (int y : {229, 260, 306}) EXPECT_EQ(image.at<cv::Vec3b>(y, 631), thumb) << y;
    for (int y : {185, 227, 308, 415}) EXPECT_EQ(image.at<cv::Vec3b>(y, 631), track) << y;
}

// Every list panel scrolls alike: the file requester's archives (the same
// list as the clips' at the same place) after two notches show the seventh
// first.
TEST_F(LongLists, TheArchiveNamesScrollAsTheClipsDo) {
    const std::string folder = home + "/programs/vornimate4/archives/comp/";
    makeFolders(folder);
    for (int i = 1; i <= 30; ++i) {
        char base[16];
        std::snprintf(base, sizeof base, "a%06d", i);
        writeFile(folder + base + ".voc", "");
    }
    expectAnswer("file:", "file: 0 cancelled 0 name HOME/programs/vornimate4/archives/comp/a000007",
                 {key("f") + ", " + wheel(300, 250, 2) + ", " + chooseShownRow(0)});
}

// The picture requester (640 x 288 at 80, 156; its list's rows 22 high from
// y 186) starts in the home folder and offers folders and pictures only.
TEST_F(RequesterWindows, PictureByPointerByKeysAndByScriptAgree) {
    makeFolders(home + "/media/sub");
    for (const char* name : {"a", "b"})
        cv::imwrite(home + "/media/" + name + ".png",
                    cv::Mat(30, 40, CV_8UC3, cv::Scalar(name[0] == 'a' ? 255 : 0, 0, 255)));
    writeFile(home + "/media/notes.txt", "not a picture");
    const std::string open = key("p");
    expectAnswer(
        "picture:", "picture: 0 status 1 path /media/b.png name b",
        {"script:{\"key\": \"p\"}, {\"picture\": \"/media/b.png\"}",
         // Pointer: the media folder opened with a second click; its
         // rows are .., sub, a.png, b.png.
         open + ", " + click(200, 196) + ", " + click(200, 196) + ", " + click(200, 262) + ", " + click(200, 262),
         // Keys: Return opens the folder, End goes to its last file
         // (notes.txt is not offered), Return chooses it.
         open + ", " + RETURN + ", " + key("End") + ", " + RETURN});
    expectAnswer("picture:", "picture: 0 status 0 path  name ",
                 {"script:{\"key\": \"p\"}, {\"picture\": {\"cancel\": true}}", open + ", " + RETURN + ", " + ESCAPE});
}

// The file requester (480 x 240 at 160, 180) lists the archives of the
// folder by their names; saving under a new name makes a new archive name
// with its name file.
TEST_F(RequesterWindows, FileByPointerByKeysAndByScriptAgree) {
    const std::string folder = home + "/programs/vornimate4/archives/comp/";
    makeFolders(folder);
    writeFile(folder + "a000001.voc", "");
    writeFile(folder + "a000001.ucn", std::string("O\0n\0e\0", 6));
    writeFile(folder + "a000002.voc", "");
    writeFile(folder + "a000002.ucn", std::string("T\0w\0o\0", 6));
    const std::string load = key("f"), save = key("w");
    const std::string comp = "HOME/programs/vornimate4/archives/comp/";
    expectAnswer("file:", "file: 0 cancelled 0 name " + comp + "a000002",
                 {"script:{\"fileAnswer\": \"/programs/vornimate4/archives/comp/a000002\"}, {\"key\": \"f\"}",
                  load + ", " + click(300, 214) + ", " + click(300, 214), load + ", " + key("Down") + ", " + RETURN,
                  // Saving over an archive picked from the list.
                  save + ", " + key("Down") + ", " + RETURN});
    expectAnswer("file:", "file: 0 cancelled 2 name ",
                 {"script:{\"fileAnswer\": {\"cancel\": true}}, {\"key\": \"f\"}", load + ", " + ESCAPE});
    expectAnswer("file:", "file: 0 cancelled 0 name " + comp + "a000003",
                 {"script:{\"fileAnswer\": \"/programs/vornimate4/archives/comp/a000003\"}, {\"key\": \"w\"}",
                  save + ", " + typed("Thrée") + ", " + RETURN});
    EXPECT_EQ(readFile(folder + "a000003.ucn"), std::string("T\0h\0r\0\xE9\0e\0", 10));
}

// The archives requester (600 x 240 at 100, 180): its actions in rows 22
// high from y 182.
TEST_F(RequesterWindows, ArchivesByPointerByKeysAndByScriptAgree) {
    const std::string open = key("a");
    expectAnswer(
        "archives:", "archives: 0 choice 6",
        {"script:{\"archivesAnswer\": 6}, {\"key\": \"a\"}", open + ", " + click(150, 236) + ", " + click(150, 236),
         open + ", " + key("Down") + ", " + key("Down") + ", " + RETURN, open + ", " + key("d")});
    expectAnswer("archives:", "archives: 0 choice 0",
                 {"script:{\"archivesAnswer\": 0}, {\"key\": \"a\"}", open + ", " + key("Down") + ", " + ESCAPE});
}

// The font requester (560 x 288 at 120, 156; rows 22 high from y 158)
// lists the families fontconfig knows, which differ between machines: the
// first one, chosen by keys, is chosen by pointer and by script alike.
TEST_F(RequesterWindows, FontByPointerByKeysAndByScriptAgree) {
    const std::string open = key("o");
    ProgramRun byKeys = inWindow(open + ", " + key("Home") + ", " + RETURN);
    std::string first = lineStarting(byKeys.output, "font:");
    const std::string prefix = "font: 0 accepted 1 \"";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << byKeys.output;
    std::string family = first.substr(prefix.size(), first.size() - prefix.size() - 1);
    ASSERT_FALSE(family.empty());
    expectAnswer("font:", first,
                 {"script:{\"key\": \"o\"}, {\"font\": \"" + family + "\"}",
                  open + ", " + click(300, 168) + ", " + click(300, 168)});
    // The current font comes preselected.
    expectAnswer("font:", "font: 0 accepted 1 \"DejaVu Sans\"", {open + ", " + RETURN});
    expectAnswer("font:", "font: 0 accepted 0 \"\"",
                 {"script:{\"key\": \"o\"}, {\"font\": {\"cancel\": true}}", open + ", " + ESCAPE});
}

// The title style requester (560 x 210 at 120, 195): the height slider's
// track runs from x 276 to 578 (1 to 400), OK at (300, 413); f and o open
// the colour panel for the face and the outline (above it, at 190, 225).
TEST_F(RequesterWindows, TitleStyleByPointerByKeysAndByScriptAgree) {
    const std::string open = key("y");
    const std::string defaults = " face 0xEB8080FF outline 2 ";
    expectAnswer("style:", "style: 0 cancelled 0 height 400" + defaults + "0x515AF099",
                 {"script:{\"key\": \"y\"}, {\"style\": {\"height\": 400, \"outlineColour\": \"#FF000099\"}}",
                  // Pointer: the height to its end; the outline's red to its end.
                  open + ", " + click(578, 207) + ", " + key("o") + ", " + click(508, 237) + ", " + click(340, 395) +
                      ", " + click(340, 425)});
    expectAnswer("style:", "style: 0 cancelled 0 height 42" + defaults + "0x515AF099",
                 {"script:{\"key\": \"y\"}, {\"style\": {\"height\": 42, \"outlineColour\": \"#FF000099\"}}",
                  open + ", " + key("PageUp") + ", " + key("o") + ", " + repeated(key("Backspace"), 9) + ", " +
                      typed("ff000099") + ", " + RETURN + ", " + RETURN});
    expectAnswer(
        "style:", "style: 0 cancelled 1 height 0 face 0x00000000 outline 0 0x00000000",
        {"script:{\"key\": \"y\"}, {\"style\": {\"cancel\": true}}", open + ", " + key("PageUp") + ", " + ESCAPE});
}

// The crop requester (560 x 240 at 120, 180) asks for a crop of a 40 x 30
// picture of pixels twice as wide as high (green, its right half blue),
// starting at 4, 3 with 20 x 15. Its picture box is the left 250 x 240;
// the Left, Top, Width and Height sliders stand in rows 30 apart with tracks
// from x 456 to 598; OK at (300, 428).
TEST_F(RequesterWindows, CropByPointerByKeysAndByScriptAgree) {
    const std::string open = key("r");
    const std::string shot = R"({"event": "shot", "path": ")" + home + "/crop.png\"}";
    expectAnswer("crop:", "crop: 0 accepted 1 x 0 y 3 w 40 h 15",
                 {"script:{\"key\": \"r\"}, {\"crop\": [0, 3, 40, 15]}",
                  // Pointer: Left to its start, then Width to its end, OK.
                  open + ", " + shot + ", " + click(456, 192) + ", " + click(598, 252) + ", " + click(340, 440),
                  // Keys: Left past 0, Tab twice to Width, Page Up past the
                  // picture's edge; both stop at the picture.
                  open + ", " + repeated(key("Left"), 6) + ", " + key("Tab") + ", " + key("Tab") + ", " +
                      repeated(key("PageUp"), 5) + ", " + RETURN});
    // A width that would leave the picture is cut at its edge.
    expectAnswer("crop:", "crop: 0 accepted 1 x 4 y 3 w 36 h 15",
                 {open + ", " + click(598, 252) + ", " + RETURN,
                  open + ", " + key("Down") + ", " + key("Down") + ", " + repeated(key("PageUp"), 3) + ", " + RETURN});
    expectAnswer(
        "crop:", "crop: 0 accepted 0 x 4 y 3 w 20 h 15",
        {"script:{\"key\": \"r\"}, {\"crop\": {\"cancel\": true}}", open + ", " + click(598, 252) + ", " + ESCAPE});

    // The picture shown 250 x 93 (twice as wide as its pixels count) from
    // y 73 of the box, blue from x 245; the crop's outline over it from
    // (145, 262) to (269, 308).
    cv::Mat image = cv::imread(home + "/crop.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(image.empty());
    auto at = [&](int x, int y) { return image.at<cv::Vec3b>(y, x); };
    auto green = [](cv::Vec3b p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; };
    auto blue = [](cv::Vec3b p) { return p[0] > p[1] + 40 && p[0] > p[2] + 40; };
    auto line = [](cv::Vec3b p) { return p[2] > 200 && p[1] > 160 && p[0] < 80; };
    EXPECT_EQ(at(130, 200), cv::Vec3b(0x24, 0x1F, 0x1C)) << "above the picture";
    EXPECT_EQ(at(130, 360), cv::Vec3b(0x24, 0x1F, 0x1C)) << "below the picture";
    EXPECT_TRUE(green(at(130, 258))) << at(130, 258);
    EXPECT_TRUE(green(at(230, 340))) << at(230, 340);
    EXPECT_TRUE(blue(at(260, 340))) << at(260, 340);
    EXPECT_TRUE(blue(at(360, 340))) << at(360, 340);
    for (auto [x, y] : {std::pair{145, 285}, std::pair{269, 285}, std::pair{200, 262}, std::pair{200, 308}})
        EXPECT_TRUE(line(at(x, y))) << x << ", " << y << ": " << at(x, y);
    EXPECT_TRUE(green(at(200, 285))) << "inside the crop";
}

}  // namespace
