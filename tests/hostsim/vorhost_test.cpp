// The host program: its commands and its refusals.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/fixture.h"

namespace {

struct ProgramRun {
    int status;
    std::string output;  // standard output and standard error
};

// Runs vorhost with `arguments`; arguments that start with an environment
// setting run "env SETTING PROGRAM ..." as written.
ProgramRun runVorhost(const std::string& arguments) {
    std::string command = arguments.rfind("VOR_THREADS=", 0) == 0
                              ? "env " + arguments + " 2>&1"
                              : std::string(VORHOST_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun run{-1, ""};
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class HostProgram : public HostTest {
protected:
    std::string writeHostProject() {
        std::string path = home + "/host.json";
        writeFile(path, hostJson.dump());
        return path;
    }
};

TEST_F(HostProgram, InfoPrintsTheTagList) {
    ProgramRun run = runVorhost("info");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("0x4F504500  0x00401028"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("OperatorAction"), std::string::npos);
    EXPECT_NE(run.output.find("{4, 11, 3, 0}"), std::string::npos);
}

TEST_F(HostProgram, RendersEveryField) {
    hostJson["effect"]["fields"] = 6;
    ProgramRun run = runVorhost("render " + writeHostProject() + " --out " + home + "/out");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("field 6 of 6"), std::string::npos) << run.output;
    // Six fields woven into three frames, plus the contact sheet.
    for (const char* name : {"/out/frame_00000.png", "/out/frame_00002.png", "/out/contact.png"})
        EXPECT_TRUE(fileExists(home + name)) << name;
    EXPECT_FALSE(fileExists(home + "/out/frame_00003.png"));
    cv::Mat frame = cv::imread(home + "/out/frame_00001.png");
    ASSERT_EQ(frame.cols, 720);
    ASSERT_EQ(frame.rows, 576);
}

// A small composition with every layer kind that has pixel loops of its own:
// a clip, a text with a shadow, the three filters (the mosaic with a border
// and a soft edge, so that its shape is a mask), a captioned tint and a
// turned colour layer with a border, soft edge and shadow.
const char* const SMALL_COMPOSITION = R"({
  "effectLength": 3,
  "frame": {"width": 180, "height": 144},
  "backgroundKind": 4,
  "backgroundColour": "0x2A5ACCFF",
  "layers": [
    {"sourceKind": 5, "text": "Row step", "startFrame": 0, "endFrame": 2,
     "shadowOn": 1, "shadowDirection": 4, "shadowDistance": 2, "shadowSoftness": 2, "shadowColour": "0x1080806E",
     "keyframes": [{"frame": 0, "x": 90, "y": 20, "width": 100, "height": 24}]},
    {"sourceKind": 6, "filterKind": 3, "tintColour": "0x9C43BA6E", "startFrame": 0, "endFrame": 2,
     "captionOn": 1, "captionPosition": 1, "text": "tint", "textSizeRelative": 1, "textRelativeSize": 40,
     "keyframes": [{"frame": 0, "x": 90, "y": 132, "width": 180, "height": 20}]},
    {"sourceKind": 6, "filterKind": 1, "filterStrength": 8, "startFrame": 0, "endFrame": 2,
     "borderOn": 1, "borderFill": 2, "borderColour": "0xEB8080FF", "borderWidth": 3, "softEdge": 2,
     "keyframes": [{"frame": 0, "x": 40, "y": 80, "width": 50, "height": 40}]},
    {"sourceKind": 6, "filterKind": 2, "filterStrength": 10, "startFrame": 0, "endFrame": 2,
     "keyframes": [{"frame": 0, "x": 150, "y": 60, "width": 50, "height": 40}]},
    {"sourceKind": 4, "colour": "0x5DC161FF", "startFrame": 0, "endFrame": 2,
     "borderOn": 1, "borderFill": 2, "borderColour": "0xC53599FF", "borderWidth": 4, "softEdge": 2,
     "shadowOn": 1, "shadowDirection": 6, "shadowDistance": 3, "shadowSoftness": 3, "shadowColour": "0x1080806E",
     "keyframes": [{"frame": 0, "x": 100, "y": 80, "width": 60, "height": 36, "opacity": 200, "rotation": 30.0},
                   {"frame": 2, "x": 110, "y": 70, "width": 60, "height": 36, "opacity": 200, "rotation": 70.0}]},
    {"sourceKind": 1, "clipId": "0x00001234", "startFrame": 0, "endFrame": 2,
     "keyframes": [{"frame": 0, "x": 90, "y": 72, "width": 180, "height": 144}]}
  ]
})";

TEST_F(HostProgram, PaddedPictureRowsRenderTheSameFrames) {
    hostJson["frame"] = {{"width", 180}, {"height", 144}, {"aspect", 1000}};
    hostJson["renderField"] = {{"width", 180}, {"height", 72}, {"aspect", 1000}};
    hostJson["clips"] =
        nlohmann::json::array({{{"id", 0x1234}, {"trimmedLength", 10}, {"media", {{"kind", "pattern"}}}}});
    hostJson["effect"]["fields"] = 6;
    writeFile(home + "/project.json", SMALL_COMPOSITION);
    makeFolders(home + "/programs/vornimate4/prefs");
    const std::string projectFile = home + "/programs/vornimate4/prefs/00001234_gl.vo4";
    std::string command = std::string(VORPROJECT_PATH) + " from-json " + home + "/project.json " + projectFile;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string hostProject = writeHostProject();
    ProgramRun dense = runVorhost("render " + hostProject + " --out " + home + "/dense");
    ASSERT_EQ(dense.status, 0) << dense.output;
    ProgramRun padded = runVorhost("render " + hostProject + " --out " + home + "/padded --row-padding 64");
    ASSERT_EQ(padded.status, 0) << padded.output;
    for (const char* name : {"/frame_00000.png", "/frame_00001.png", "/frame_00002.png"}) {
        const std::string densePng = readFile(home + "/dense" + name);
        ASSERT_FALSE(densePng.empty()) << name;
        EXPECT_TRUE(densePng == readFile(home + "/padded" + name)) << name << " differs with padded rows";
    }
    // Every layer shows: the frame is far from one flat colour.
    cv::Mat frame = cv::imread(home + "/dense/frame_00001.png");
    ASSERT_EQ(frame.cols, 180);
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    double low = 0, high = 0;
    cv::minMaxLoc(grey, &low, &high);
    EXPECT_GT(high - low, 100);
}

// A preview shows every field as a picture of its own: its progress counts
// fields a second, where a render counts frames.
TEST_F(HostProgram, APreviewCountsFieldsASecond) {
    hostJson["effect"]["fields"] = 8;
    const std::string project = writeHostProject();
    const struct {
        const char* flag;
        const char *said, *notSaid;
    } cases[] = {{"", " frames/s", " fields/s"}, {" --preview", " fields/s", " frames/s"}};
    for (const auto& c : cases) {
        ProgramRun run = runVorhost("render " + project + c.flag + " --out " + home + "/out");
        EXPECT_EQ(run.status, 0) << c.flag << run.output;
        EXPECT_NE(run.output.find(std::string("field 8 of 8, ")), std::string::npos) << c.flag << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.flag << run.output;
        EXPECT_EQ(run.output.find(c.notSaid), std::string::npos) << c.flag << run.output;
    }
}

// The frames are written on a thread of their own while the fields render;
// on one thread or on eight they are the same files, and the progress shows
// the frames per second.
TEST_F(HostProgram, FramesAreTheSameOnOneThreadAndOnEight) {
    hostJson["effect"]["fields"] = 8;
    const std::string project = writeHostProject();
    for (const char* threads : {"1", "8"}) {
        ProgramRun run =
            runVorhost("render " + project + " --threads " + threads + " --out " + home + "/out" + threads);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("field 8 of 8, "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(" frames/s"), std::string::npos) << run.output;
    }
    for (int frame = 0; frame < 4; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", frame);
        const std::string one = readFile(home + "/out1" + name);
        EXPECT_FALSE(one.empty()) << name;
        EXPECT_EQ(one, readFile(home + "/out8" + name)) << name;
    }
}

// The PNG level changes how the files are packed, never the pixels: stored
// (level 0) files are larger than the default's and decode to the same.
TEST_F(HostProgram, PngLevelChangesTheFilesNotThePixels) {
    hostJson["effect"]["fields"] = 4;
    const std::string project = writeHostProject();
    ProgramRun fast = runVorhost("render " + project + " --out " + home + "/fast");
    ASSERT_EQ(fast.status, 0) << fast.output;
    ProgramRun stored = runVorhost("render " + project + " --png-level 0 --out " + home + "/stored");
    ASSERT_EQ(stored.status, 0) << stored.output;
    for (int frame = 0; frame < 2; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%05d.png", frame);
        EXPECT_GT(readFile(home + "/stored" + name).size(), readFile(home + "/fast" + name).size()) << name;
        const cv::Mat a = cv::imread(home + "/fast" + name, cv::IMREAD_UNCHANGED);
        const cv::Mat b = cv::imread(home + "/stored" + name, cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(a.empty());
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(a.type(), b.type());
        EXPECT_EQ(cv::countNonZero(cv::Mat(a != b).reshape(1)), 0) << name;
    }
}

// The contact sheet shows up to 16 evenly spaced frames, the first and the
// last among them, four to a row: each thumbnail is the frame's file shrunk
// to 240 pixels across, however the frames were encoded and whichever
// fields were rendered (a range starting at an odd field starts with a
// line-doubled frame).
TEST_F(HostProgram, ContactSheetShowsEvenlySpacedFramesAsWritten) {
    hostJson["frame"] = {{"width", 180}, {"height", 144}, {"aspect", 1000}};
    hostJson["renderField"] = {{"width", 180}, {"height", 72}, {"aspect", 1000}};
    hostJson["effect"]["fields"] = 36;
    const std::string project = writeHostProject();
    struct Case {
        const char* options;
        std::vector<int> shown;  // frame numbers on the sheet, in order
    };
    const Case cases[] = {
        // 18 frames: frame i * 17 / 15 at place i.
        {"--threads 1", {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17}},
        {"--threads 8", {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17}},
        {"--fields 3:12", {1, 2, 3, 4, 5, 6}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string out = home + "/sheet" + std::to_string(run++);
        ProgramRun rendered = runVorhost("render " + project + " " + c.options + " --out " + out);
        ASSERT_EQ(rendered.status, 0) << rendered.output;
        const cv::Mat sheet = cv::imread(out + "/contact.png", cv::IMREAD_COLOR);
        ASSERT_FALSE(sheet.empty());
        const int gap = 6, label = 18, width = 240, height = 192;  // 180 x 144 scaled by 4/3
        const int columns = std::min<int>(4, int(c.shown.size()));
        const int rows = int(c.shown.size() + 3) / 4;
        ASSERT_EQ(sheet.cols, columns * (width + gap) + gap);
        ASSERT_EQ(sheet.rows, rows * (height + label + gap) + gap);
        for (size_t place = 0; place < c.shown.size(); ++place) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%05d.png", c.shown[place]);
            const cv::Mat frame = cv::imread(out + name, cv::IMREAD_COLOR);
            ASSERT_FALSE(frame.empty()) << name;
            cv::Mat thumb;
            cv::resize(frame, thumb, cv::Size(width, height), 0, 0, cv::INTER_AREA);
            const int x = gap + int(place % 4) * (width + gap), y = gap + int(place / 4) * (height + label + gap);
            const cv::Mat shown = sheet(cv::Rect(x, y + label, width, height));
            EXPECT_EQ(cv::countNonZero(cv::Mat(shown != thumb).reshape(1)), 0) << "place " << place << name;
        }
    }
}

// A frame that cannot be written fails the run, whether it was encoded on
// the writer's thread or beside the others.
TEST_F(HostProgram, AFrameThatCannotBeWrittenFailsTheRun) {
    hostJson["effect"]["fields"] = 8;
    const std::string project = writeHostProject();
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(threads);
        const std::string out = home + "/blocked" + threads;
        // A folder where the third frame's file would go.
        ASSERT_EQ(std::system(("mkdir -p " + out + "/frame_00002.png").c_str()), 0);
        ProgramRun run = runVorhost("render " + project + " --threads " + threads + " --out " + out);
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("cannot write pictures into"), std::string::npos) << run.output;
        EXPECT_FALSE(readFile(out + "/frame_00003.png").empty()) << "the other frames are written";
    }
}

TEST_F(HostProgram, RefusalsAreOneClearLine) {
    struct Case {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"", "usage"},
        {"frobnicate", "unknown command"},
        {"render", "usage"},
        {"render " + home + "/none.json", "cannot read the host project"},
        {"render " + writeHostProject() + " --fields 5", "--fields takes A:B"},
        {"render " + writeHostProject() + " --bogus", "unknown option"},
        {"render " + writeHostProject() + " --row-padding 6", "--row-padding takes a multiple of 4"},
        {"render " + writeHostProject() + " --row-padding -4", "--row-padding takes a multiple of 4"},
        {"render " + writeHostProject() + " --row-padding 2000", "--row-padding takes a multiple of 4"},
        {"render " + writeHostProject() + " --threads 0", "--threads takes a whole number"},
        {"render " + writeHostProject() + " --png-level 10", "--png-level takes a whole number from 0 to 9"},
        {"render " + writeHostProject() + " --png-level fast", "--png-level takes a whole number from 0 to 9"},
        {"render " + writeHostProject() + " --threads 3x", "--threads takes a whole number"},
        {"render " + writeHostProject() + " --threads", "unknown option"},
        {"VOR_THREADS=many " + std::string(VORHOST_PATH) + " render " + writeHostProject(),
         "VOR_THREADS takes a whole number"},
        {"--module " + home + "/none.so info", "cannot load the plug-in"},
    };
    for (const Case& c : cases) {
        ProgramRun run = runVorhost(c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    }
    writeFile(home + "/bad.json", "{\"frame\": {\"width\": \"x\"}}");
    ProgramRun run = runVorhost("render " + home + "/bad.json");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("wrong type"), std::string::npos) << run.output;
}

TEST_F(HostProgram, RefusedStartUpIsReported) {
    hostJson["effect"]["fields"] = 3;
    ProgramRun run = runVorhost("render " + writeHostProject());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("action 1 answered -1"), std::string::npos) << run.output;
}

// Host projects the host program cannot use: each is one clear line and a
// non-zero exit, and nothing outside the home directory is touched.
TEST_F(HostProgram, RefusesHostProjectsItCannotUse) {
    std::string deep = "{\"script\": ";
    for (int i = 0; i < 5000; ++i) deep += "[";
    for (int i = 0; i < 5000; ++i) deep += "]";
    deep += "}";
    writeFile(home + "/deep.json", deep);
    ProgramRun run = runVorhost("render " + home + "/deep.json");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("nested deeper than 64 levels"), std::string::npos) << run.output;

    hostJson["effect"]["fields"] = 1e12;
    run = runVorhost("render " + writeHostProject());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("\"fields\" must be a whole number"), std::string::npos) << run.output;
    hostJson["effect"]["fields"] = 6;

    hostJson["frame"] = {{"width", 8192}, {"height", 576}};
    run = runVorhost("render " + writeHostProject());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("1 to 8191 pixels"), std::string::npos) << run.output;
    hostJson.erase("frame");

    // A host-kept name leading out of the home directory.
    hostJson["home"] = "zo";
    hostJson["storyboard"] = {{{"clip", 2}, {"longEffect", {{"operatorId", 7}, {"position", 0}}}}};
    hostJson["effect"]["long"] = true;
    hostJson["effectNames"] = {{"7", "../../../../victim"}};
    const std::string victim = home + "/victim.vo4";
    writeFile(victim, "kept");
    run = runVorhost("delete " + writeHostProject());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("action 6 answered -1"), std::string::npos) << run.output;
    run = runVorhost("render " + writeHostProject());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("action 1 answered -1"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(victim), "kept");
    EXPECT_FALSE(fileExists(victim + ".damaged"));
}

}  // namespace
