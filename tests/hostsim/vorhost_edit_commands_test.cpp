// `vorhost edit --script` sessions that use the extras and background tabs'
// commands: a composition archive saved, the layers changed and the
// archive loaded back; the background's kind, fit, zoom and pan; with
// screenshots of each step.
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "common/fixture.h"
#include "common/program_run.h"

namespace {

class EditSession : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        writePatternClipHost(hostJson, home, 0x1234, "pattern");
    }
    // Writes the effect's project file from JSON (vorproject's form).
    void writeProject(const std::string& json) { ASSERT_TRUE(writeProjectFromJson(home, json, projectFile())); }
    nlohmann::json savedProject() {
        const std::string command =
            std::string(VORPROJECT_PATH) + " to-json " + projectFile() + " " + home + "/saved.json > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
    }
    ProgramRun edit(const std::string& script) {
        writeFile(home + "/script.json", script);
        return runVorhost("edit " + home + "/host.json --script " + home + "/script.json --shots " + shots());
    }
    std::string projectFile() const { return home + "/programs/vornimate4/prefs/00001234_gl.vo4"; }
    std::string shots() const { return home + "/shots"; }
    // The mean colour of a square of a screenshot (blue, green, red).
    cv::Scalar meanOf(const std::string& name, int x, int y, int side) const {
        cv::Mat shot = cv::imread(shots() + "/" + name + ".png", cv::IMREAD_COLOR);
        EXPECT_FALSE(shot.empty()) << name;
        if (shot.empty()) return {};
        return cv::mean(shot(cv::Rect(x, y, side, side)));
    }
};

constexpr const char* TWO_LAYERS = R"({"effectLength": 25, "frame": {"width": 720, "height": 576}, "activeTab": 7,
    "backgroundKind": 4, "backgroundColour": "0x29F06EFF",
    "layers": [
      {"sourceKind": 4, "colour": "0xEB8080FF", "startFrame": 0, "endFrame": 24,
       "keyframes": [{"frame": 0, "x": 200, "y": 200, "width": 200, "height": 160}]},
      {"sourceKind": 4, "colour": "0x515AF0FF", "startFrame": 0, "endFrame": 24,
       "keyframes": [{"frame": 0, "x": 500, "y": 380, "width": 240, "height": 180}]}]})";

TEST_F(EditSession, SavesACompositionArchiveAndLoadsItBack) {
    writeProject(TWO_LAYERS);
    const std::string archive = "/programs/vornimate4/archives/comp/a000001";
    // Answers wait in the host's queues before the question that takes them
    // is asked. Without a current layer the load appends without asking how.
    const ProgramRun run = edit(R"([
        "screenshot extras",
        {"archivesAnswer": 5}, {"key": "a"}, {"key": "1"}, {"fileAnswer": ")" +
                                archive + R"("}, {"press": "ok"},
        {"key": "b"},
        "screenshot outlines",
        {"archivesAnswer": 4}, {"key": "a"}, {"key": "1"}, {"fileAnswer": ")" +
                                archive + R"("}, {"press": "ok"},
        "screenshot appended",
        "close"
    ])");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;
    EXPECT_TRUE(fileExists(home + archive + ".voc"));

    // The archive's two layers were appended to the two outlined ones.
    nlohmann::json saved = savedProject();
    ASSERT_TRUE(saved.contains("layers")) << saved.dump();
    ASSERT_EQ(saved["layers"].size(), 4u);
    EXPECT_EQ(saved["layers"][0].value("showPictureOnCanvas", -1), 0);
    EXPECT_EQ(saved["layers"][1].value("showPictureOnCanvas", -1), 0);
    EXPECT_EQ(saved["layers"][2].value("colour", std::string()), "0xEB8080FF");
    EXPECT_EQ(saved["layers"][3].value("colour", std::string()), "0x515AF0FF");

    // The white layer is drawn in full, then as an outline, then in full
    // again where the appended copy lies over it.
    const int x = 630, y = 390;  // inside the white layer's frame on the screen
    EXPECT_GT(meanOf("extras", x, y, 20)[1], 200.0);
    EXPECT_LT(meanOf("outlines", x, y, 20)[1], 150.0);
    EXPECT_GT(meanOf("appended", x, y, 20)[1], 200.0);
}

TEST_F(EditSession, BackgroundKindFitZoomAndPan) {
    makeFolders(home + "/media");
    cv::Mat still(400, 1000, CV_8UC3, cv::Scalar(0, 160, 0));
    still(cv::Rect(0, 0, 500, 400)).setTo(cv::Scalar(200, 0, 0));
    cv::imwrite(home + "/media/still.png", still);
    std::string project = TWO_LAYERS;
    project.replace(project.find("\"activeTab\": 7"), 14,
                    "\"activeTab\": 1, \"backgroundStill\": {\"path\": \"/media/still.png\", \"template\": true}, "
                    "\"backgroundStillChosen\": 1, \"backgroundFit\": 1");
    writeProject(project);
    const ProgramRun run = edit(R"([
        "screenshot colour",
        {"choose": "kind:popup", "index": 1},
        "screenshot still",
        {"key": "p"},
        "screenshot panning",
        {"click": [10, 10]},
        {"choose": "key:z", "index": 2},
        {"slide": "key:s", "path": [110, 120]},
        "screenshot zoomed",
        "close"
    ])");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;
    nlohmann::json saved = savedProject();
    EXPECT_EQ(saved.value("backgroundKind", 0), 2);
    EXPECT_EQ(saved.value("backgroundFit", 0), 3);
    EXPECT_EQ(saved.value("backgroundZoom", 0), 120);
    // The colour background gave way to the still, whose left half is blue
    // and right half green; covering, it shows its middle.
    const cv::Scalar colour = meanOf("colour", 1300, 150, 30), shown = meanOf("still", 1300, 150, 30);
    EXPECT_GT(shown[1], 100.0) << "green on the right";
    EXPECT_LT(colour[1], 60.0);
    EXPECT_GT(meanOf("still", 560, 150, 30)[0], 100.0) << "blue on the left";
}

}  // namespace
