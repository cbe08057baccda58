#include "common/fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/state.h"
#include "plugin/render_startup.h"
#include "render/canvas_overlay.h"

void HostTest::SetUp() {
    // mkdtemp writes the chosen name into this array, so it has to be a writable copy.
    char pattern[] = "/tmp/vortest-XXXXXX";
    char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    home = made;
    hsReset();
    hsEndFailurePlans();  // not this test's
    // HOSTSIM_ROW_PADDING pads every picture row the stand-in allocates, so
    // that a suite runs once with dense rows and once with padded ones.
    const char* padding = std::getenv("HOSTSIM_ROW_PADDING");
    ASSERT_TRUE(hsSetRowPadding(padding && *padding ? std::atoi(padding) : 0)) << "HOSTSIM_ROW_PADDING " << padding;
    failNthRecordAllocation(0);
    resetModuleState();
    editorState = EditorState{};
    editorCallbacks = EditorCallbacks{};
    canvasOverlay = CanvasOverlayState{};
    // The 50 fields make an effect of 25 frames, two fields to a frame.
    hostJson = {
        {"home", home},
        {"frame", {{"width", 720}, {"height", 576}, {"aspect", 1067}}},
        {"renderField", {{"width", 360}, {"height", 144}, {"aspect", 1067}}},
        {"screen", {{"width", 1920}, {"height", 1080}, {"aspect", 1000}}},
        {"currentClip", 0x1234},
        {"clips", nlohmann::json::array()},
        {"storyboard", nlohmann::json::array()},
        {"effect", {{"operatorId", 7}, {"fields", 50}, {"long", false}, {"flags", 0}}},
    };
    loadHost();
}

void HostTest::loadHost() {
    std::string error;
    ASSERT_TRUE(hsLoadHostProjectText(hostJson.dump(), home, &error)) << error;
}

// The nested braces make an array holding one object: key "a" with value "b" is queued as
// [{"a":"b"}].
bool HostTest::scriptStepTaken(const std::string& key, const std::string& value, std::string* error) {
    if (!hsQueueScriptText(nlohmann::json::array({{{key, value}}}).dump(), error)) return false;
    hsReset();
    loadHost();
    return true;
}

void HostTest::releaseModule() {
    endRender();
    for (OpImage* field : hsTakePutFields()) opFreeImage(field);
}

void HostTest::TearDown() {
    // Comes before the release, so that plans are judged by what the test itself did.
    reportUnfiredFailurePlans();
    failNthRecordAllocation(0);
    releaseModule();
    if (checkLeaks) {
        EXPECT_EQ(hsLivePictures(), 0) << "host pictures leaked";
    }
    hsReset();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

// The plans are ended before the fatal-failure test, so that they are dropped in that case too and
// do not reach the next test.
void reportUnfiredFailurePlans() {
    const std::vector<std::string> unfired = hsEndFailurePlans();
    if (::testing::Test::HasFatalFailure()) return;
    for (const std::string& plan : unfired) ADD_FAILURE() << plan;
}

// Replaces earlier content. The folder must exist, as a failed open goes unnoticed here;
// makeFolders can create it first.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A missing file and an empty one both give an empty string; fileExists tells them apart.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// True for a folder as well, since only stat's success counts.
bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void makeFolders(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
}
