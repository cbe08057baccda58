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

// Runs vorhost with `arguments`; arguments that start with an environment
// setting run "env SETTING PROGRAM ..." as written.
ProgramRun runVorhost(const std::string& arguments) {
    std::string command = arguments.rfind("VOR_THREADS=", 0) == 0 ? "env " + arguments + " 2>&1"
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

// The frames are written on a thread of their own while the fields render;
// on one thread or on eight they are the same files, and the progress shows
// the frames per second.
TEST_F(HostProgram, FramesAreTheSameOnOneThreadAndOnEight) {
    hostJson["effect"]["fields"] = 8;
    const std::string project = writeHostProject();
    for (const char* threads : {"1", "8"}) {
        ProgramRun run = runVorhost("render " + project + " --threads " + threads + " --out " + home + "/out" + threads);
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
        {"render " + writeHostProject() + " --threads 0", "--threads takes a whole number"},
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

}  // namespace
