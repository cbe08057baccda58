// The example scripts examples/tour.json and examples/track.json run by
// `vorhost edit --script` on a small host project: what they did is read
// back from the saved project file and the archive, and from a few pixels
// of their screenshots.
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "common/fixture.h"
#include "common/program_run.h"

namespace {

// The scripts name the example's clip (20481, "street camera"); here it is a
// short test pattern (green, with the frame number in light grey). The
// background starts as a red still, so that the tour can change its fit
// before it switches to the clip.
constexpr const char* PROJECT = R"({"effectLength": 25, "frame": {"width": 720, "height": 576},
    "backgroundKind": 2, "backgroundFit": 1,
    "backgroundStill": {"path": "/media/red.png", "template": true}, "backgroundStillChosen": 1,
    "currentLayer": 0, "currentKeyframe": 0,
    "layers": [
      {"sourceKind": 1, "clipId": "0x00005001", "startFrame": 0, "endFrame": 24,
       "keyframes": [{"frame": 0, "x": 200, "y": 200, "width": 240, "height": 192},
                     {"frame": 24, "x": 260, "y": 380, "width": 240, "height": 192}]}]})";

class ExampleScripts : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        hostJson["currentClip"] = 20481;
        writePatternClipHost(hostJson, home, 20481, "street camera");
        makeFolders(home + "/media");
        cv::imwrite(home + "/media/red.png", cv::Mat(288, 360, CV_8UC3, cv::Scalar(0, 160, 0)));
        ASSERT_TRUE(writeProjectFromJson(home, PROJECT, projectFile()));
    }
    ProgramRun runExample(const char* script) {
        return runVorhost("edit " + home + "/host.json --script " + VOR_SOURCE_DIR + "/examples/" + script +
                          " --shots " + home + "/shots");
    }
    nlohmann::json savedProject() {
        const std::string command =
            std::string(VORPROJECT_PATH) + " to-json " + projectFile() + " " + home + "/saved.json > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
    }
    std::string projectFile() const { return home + "/programs/vornimate4/prefs/00005001_gl.vo4"; }
    // The mean colour (blue, green, red) of a square of a screenshot.
    cv::Scalar meanOf(const std::string& name, int x, int y, int side = 6) const {
        cv::Mat shot = cv::imread(home + "/shots/" + name + ".png", cv::IMREAD_COLOR);
        EXPECT_FALSE(shot.empty()) << name;
        if (shot.empty()) return {};
        return cv::mean(shot(cv::Rect(x, y, side, side)));
    }
};

// The tour: the background's fit, then the clip; the path mirrored; the
// first keyframe at half opacity; a new colour layer with its border on;
// tracking mode entered and left; layer numbers off; a composition archive
// saved and added back to the composition.
TEST_F(ExampleScripts, TheTourVisitsEveryTabAndAddsItsArchiveBack) {
    const ProgramRun run = runExample("tour.json");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;
    for (const char* shot : {"tour-1-background", "tour-2-layer", "tour-3-border", "tour-4-motion", "tour-5-keyframe",
                             "tour-6-tracking", "tour-7-extras"})
        EXPECT_TRUE(fileExists(home + "/shots/" + shot + ".png")) << shot;
    EXPECT_TRUE(fileExists(home + "/programs/vornimate4/archives/comp/tour.voc"));

    const nlohmann::json saved = savedProject();
    ASSERT_TRUE(saved.contains("layers")) << saved.dump();
    EXPECT_EQ(saved.value("backgroundKind", 0), 1);
    EXPECT_EQ(saved.value("backgroundClipId", std::string()), "0x00005001");
    EXPECT_EQ(saved.value("backgroundFit", 0), 3);
    EXPECT_EQ(saved.value("showLayerNumbers", -1), 0);
    // The new layer and the clip layer, then the same two again from the archive.
    ASSERT_EQ(saved["layers"].size(), 4u);
    for (size_t copy : {0u, 2u}) {
        SCOPED_TRACE(copy);
        const nlohmann::json& added = saved["layers"][copy];
        const nlohmann::json& clip = saved["layers"][copy + 1];
        EXPECT_EQ(added.value("sourceKind", 0), 4);
        EXPECT_EQ(added.value("borderOn", 0), 1);
        EXPECT_EQ(clip.value("sourceKind", 0), 1);
        EXPECT_EQ(clip.value("borderOn", -1), 0);
        ASSERT_EQ(clip["keyframes"].size(), 2u);
        // Mirrored about the frame's middle; the first keyframe at half opacity.
        EXPECT_EQ(clip["keyframes"][0].value("x", 0), 720 - 200);
        EXPECT_EQ(clip["keyframes"][1].value("x", 0), 720 - 260);
        EXPECT_NEAR(clip["keyframes"][0].value("opacity", 0), 127, 1);
        EXPECT_EQ(clip["keyframes"][1].value("opacity", 0), 255);
    }

    // The red still gave way to the green clip.
    const cv::Scalar background = meanOf("tour-1-background", 1500, 200);
    EXPECT_GT(background[1], 150.0);
    EXPECT_LT(background[2], 60.0);
    // The new layer (240x192 at the frame's middle, drawn at twice its width
    // and 1.875 times its height on the screen) is white; its border, on from
    // the border tab, is the default blue around it.
    const cv::Scalar white = meanOf("tour-2-layer", 940, 520), border = meanOf("tour-3-border", 706, 600, 4);
    EXPECT_GT(white[0] + white[1] + white[2], 3 * 220.0);
    EXPECT_GT(meanOf("tour-2-layer", 706, 600, 4)[1], border[1] + 60.0) << "no blue border before";
    EXPECT_GT(border[0], 150.0);
    EXPECT_LT(border[2], 90.0);
}

// The tracking script: the background switched to the clip, tracking mode,
// frames 10 to 20, a run stopped, a run to its end, made into keyframes.
TEST_F(ExampleScripts, TheTrackingRunIsStoppedOnceCompletedOnceAndMadeIntoKeyframes) {
    const ProgramRun run = runExample("track.json");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;

    const nlohmann::json saved = savedProject();
    ASSERT_TRUE(saved.contains("layers")) << saved.dump();
    EXPECT_EQ(saved.value("backgroundKind", 0), 1);
    ASSERT_EQ(saved["layers"].size(), 1u);
    const nlohmann::json& layer = saved["layers"][0];
    EXPECT_EQ(layer.value("trackingFirstFrame", 0), 10);
    EXPECT_EQ(layer.value("trackingLastFrame", 0), 20);
    EXPECT_EQ(layer["trackingResults"].size(), 11u);
    ASSERT_EQ(layer["keyframes"].size(), 11u) << layer.dump();
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layer["keyframes"][i].value("kind", 0), 1) << "timed";
        EXPECT_EQ(layer["keyframes"][i].value("frame", -1), 10 + i);
    }
    // The layer now lives on the tracked frames: its first and last
    // keyframes stand on its first and last frames.
    EXPECT_EQ(layer.value("startFrame", -1), 10);
    EXPECT_EQ(layer.value("endFrame", -1), 20);

    // The tracking mode button is lit while tracking and no longer after the
    // conversion, which returns to the layers mode.
    const cv::Scalar lit = meanOf("track-before", 485, 968), unlit = meanOf("track-converted", 485, 968);
    EXPECT_GT(lit[0], unlit[0] + 60.0);
}

// A border switched on and undone leaves a redo snapshot in layer mode; a
// tracking run made into keyframes is then undone too. The layer has its own
// keyframes and range back with its first keyframe current, so the keyframe
// buttons work and nothing is drawn without a keyframe.
TEST_F(ExampleScripts, UndoingAConversionMadeWithARedoSnapshotKeepsAKeyframeCurrent) {
    writeFile(home + "/undo.json", R"([
        {"press": "key:0x100031"}, {"choose": "key:t", "index": 0}, {"clip": 20481},
        {"press": "key:0x100033"}, {"check": "key:b", "value": 1}, {"press": "help:61"},
        {"press": "key:0x100036"}, {"press": "key:0xE009"},
        {"slide": "key:e", "to": 20}, {"slide": "key:s", "to": 10},
        {"press": "key:a"}, "waitTasks", {"press": "key:p"}, {"answer": 1},
        {"press": "help:61"}, {"press": "key:0x100035"}, "screenshot undone",
        {"press": "key:0x8000E00B"}, {"press": "key:0x4000E00A"}, "close"])");
    // The plug-in's log goes with the program's output.
    const ProgramRun run = runProgram("HOSTSIM_LOG_FILE= " + std::string(VORHOST_PATH) + " edit " + home +
                                      "/host.json --script " + home + "/undo.json --shots " + home + "/shots");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    EXPECT_TRUE(fileExists(home + "/shots/undone.png"));

    const nlohmann::json saved = savedProject();
    ASSERT_TRUE(saved.contains("layers")) << saved.dump();
    EXPECT_EQ(saved.value("currentKeyframe", -1), 0) << "the first keyframe, chosen last";
    const nlohmann::json& layer = saved["layers"][0];
    EXPECT_EQ(layer.value("borderOn", -1), 0);
    EXPECT_EQ(layer.value("startFrame", -1), 0);
    EXPECT_EQ(layer.value("endFrame", -1), 24);
    ASSERT_EQ(layer["keyframes"].size(), 2u) << layer.dump();
    EXPECT_EQ(layer["keyframes"][0].value("frame", -1), 0);
    EXPECT_EQ(layer["keyframes"][1].value("frame", -1), 24);
    EXPECT_EQ(layer["trackingResults"].size(), 11u) << "the results came back with the undo";
}

// A close whose save fails (the file is larger than the process may write)
// asks first: the first answer goes back to the editor with the changes
// still open, so the next edit is made; the second closes without saving.
// The session ends well and the file is the last good one, byte for byte.
TEST_F(ExampleScripts, AFailedClosingSaveAsksAndTheFirstAnswerGoesBackToTheEditor) {
    const std::string good = readFile(projectFile());
    ASSERT_GT(good.size(), 1024u) << "larger than the limit below";
    writeFile(home + "/close.json", R"([
        {"press": "key:0x100034"}, {"slide": "key:i", "to": 5},
        "close", {"answer": 1},
        {"slide": "key:o", "to": 20},
        "close", {"answer": 2}])");
    const ProgramRun run = runProgram("trap '' XFSZ; ulimit -f 1; HOSTSIM_LOG_FILE= " + std::string(VORHOST_PATH) +
                                      " edit " + home + "/host.json --script " + home + "/close.json");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script:"), std::string::npos) << "every step found what it asked for\n" << run.output;
    EXPECT_NE(run.output.find("the file is larger than this process may write"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(projectFile()), good);
}

}  // namespace
