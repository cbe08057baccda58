// The host program: its commands and its refusals.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "common/fixture.h"

namespace {

struct ProgramRun {
    int status;
    std::string output;  // standard output and standard error
};

ProgramRun runVorhost(const std::string& arguments) {
    std::string command = std::string(VORHOST_PATH) + " " + arguments + " 2>&1";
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
