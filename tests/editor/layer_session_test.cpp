// A scripted editor session through the host program: a new layer of every
// kind, each source chosen through the host's requesters; the saved project
// holds them in stacking order and the screenshots show them.
#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "common/fixture.h"
#include "common/program_run.h"
#include "common/test_media.h"
#include "host/vg.h"

namespace {

class LayerSession : public HostTest {};

TEST_F(LayerSession, ScriptMakesALayerOfEveryKind) {
    // The id 0x51 and the name "Beach" both return below: the script picks the clip by name, and
    // the saved layer must carry the id as clipId.
    hostJson["clips"] = {clipEntry(0x51, 50, 0, 0, {{"kind", "pattern"}, {"width", 720}, {"height", 576}}, "Beach")};
    writeFile(home + "/host.json", hostJson.dump());
    makeFolders(home + "/media");
    makeFolders(home + "/shots");
    // OpenCV orders channels blue, green, red, so this picture is red. The matrix size is rows
    // first: 300 high, 400 wide.
    ASSERT_TRUE(cv::imwrite(home + "/media/still.png", cv::Mat(300, 400, CV_8UC3, cv::Scalar(0, 0, 255))));
    writePngSequence(home + "/media/walk", 4, 1, {cv::Scalar(0, 255, 0), cv::Scalar(255, 0, 0)}, 200, 300);

    // The editor opens on the layer tab.
    std::string saved = home + "/programs/vornimate4/prefs/00001234_gl.vo4";
    makeFolders(home + "/programs/vornimate4/prefs");
    writeFile(home + "/project.json", R"({"effectLength": 25, "frame": {"width": 720, "height": 576},
        "activeTab": 2, "backgroundKind": 4, "backgroundColour": "0x286D6DFF"})");
    // The session edits this converted project, so a failed conversion stops the test here instead
    // of showing up later as missing layers.
    ASSERT_EQ(std::system((std::string(VORPROJECT_PATH) + " from-json " + home + "/project.json " + saved).c_str()), 0);

    // Each round opens the same gadget, help:100, checks a kind and confirms; clip, still and
    // animation then answer a requester. The colour screenshot is taken before the text and filter
    // layers are added, so neither can lie over the orange.
    writeFile(home + "/session.json", R"([
        {"press": "help:100"}, {"check": "Clip", "value": 1}, {"press": "ok"}, {"clip": "Beach"},
        {"press": "help:100"}, {"check": "Still picture", "value": 1}, {"press": "ok"},
        {"picture": "/media/still.png"},
        {"press": "help:100"}, {"check": "Animation", "value": 1}, {"press": "ok"},
        {"picture": {"path": "/media/walk0001.png", "name": "Walk"}},
        {"press": "help:100"}, {"check": "Colour", "value": 1}, {"press": "ok"},
        {"press": "help:112"}, {"colour": "#ff8000"},
        "screenshot colour",
        {"press": "help:100"}, {"check": "Text", "value": 1}, {"press": "ok"},
        {"press": "key:110"}, {"text": "Hello layers"},
        {"press": "help:100"}, {"check": "Filter", "value": 1}, {"press": "ok"},
        "close"
    ])");
    const ProgramRun run =
        runVorhost("edit " + home + "/host.json --script " + home + "/session.json --shots " + home + "/shots");
    EXPECT_EQ(run.status, 0) << run.output;
    // The exit status is not enough: the output must also hold no "script:" message. Both checks
    // print the whole output on failure.
    EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;

    ASSERT_EQ(std::system((std::string(VORPROJECT_PATH) + " to-json " + saved + " " + home + "/saved.json").c_str()),
              0);
    // With exceptions turned off, bad JSON gives a discarded value; contains() is then false and
    // the next ASSERT reports it.
    nlohmann::json json = nlohmann::json::parse(readFile(home + "/saved.json"), nullptr, false);
    ASSERT_TRUE(json.contains("layers")) << json.dump();
    const nlohmann::json& layers = json["layers"];
    // Must stop the test on a wrong count, since indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(layers.size(), 6u);
    // The newest on top: filter, text, colour, animation, still, clip.
    const char* texts[] = {"Text", "Hello layers", "Text", "Walk", "still", "Beach"};
    for (size_t i = 0; i < 6; ++i) {
        // The kinds were added in the order 1 to 6 and the newest is first, so entry 0 is kind 6
        // (filter) and entry 5 is kind 1 (clip).
        EXPECT_EQ(layers[i].value("sourceKind", 0), int(6 - i)) << i;
        EXPECT_EQ(layers[i].value("text", std::string()), texts[i]) << i;
    }
    char colour[16];
    // The project stores the colour as YUV, so the script's #ff8000, with alpha FF appended, goes
    // through the same conversion. The text needs 10 characters and a terminator, which fits in
    // 16.
    std::snprintf(colour, sizeof colour, "0x%08X", vgRGB2YUV(0xFF8000FFu));
    EXPECT_EQ(layers[2].value("colour", std::string()), colour);
    EXPECT_EQ(layers[5].value("clipId", std::string()), "0x00000051");

    // The colour layer covers the middle of the frame in orange.
    cv::Mat shot = cv::imread(home + "/shots/colour.png", cv::IMREAD_COLOR);
    // Reading a pixel from an empty image is invalid, so a missing screenshot ends the test here.
    ASSERT_FALSE(shot.empty());
    // at() takes the row first: this is y 650, x 800. The channels are blue, green, red, so
    // #ff8000 should give about 0, 128, 255; the wide bounds leave room for conversion losses.
    cv::Vec3b inside = shot.at<cv::Vec3b>(650, 800);
    EXPECT_GT(inside[2], 200) << "red";
    EXPECT_GT(inside[1], 90);
    EXPECT_LT(inside[1], 170);
    EXPECT_LT(inside[0], 60);
}

}  // namespace
