/*
 * Builds shell command lines, runs them and turns the result into an exit status, with the printed
 * text where it is wanted. runVorhost goes through runProgram; the project writer uses std::system
 * and keeps no output, as only success counts there.
 */
#include "common/program_run.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "common/fixture.h"

ProgramRun runProgram(const std::string& command) {
    // When popen fails this value is returned as it is: status -1 with empty output.
    ProgramRun run{-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself, so an exit with 3 has to be unpacked
    // with WEXITSTATUS to become 3.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun runVorhost(const std::string& arguments) { return runProgram(std::string(VORHOST_PATH) + " " + arguments); }

bool writeProjectFromJson(const std::string& home, const std::string& json, const std::string& path) {
    writeFile(home + "/project.json", json);
    const std::string command =
        std::string(VORPROJECT_PATH) + " from-json " + home + "/project.json " + path + " > /dev/null";
    // The result is 0 only when the shell ran and the command ended with exit status 0.
    return std::system(command.c_str()) == 0;
}

void writePatternClipHost(nlohmann::json& host, const std::string& home, uint32_t id, const std::string& name) {
    host["clips"] = {{{"id", id},
                      {"name", name},
                      {"trimmedLength", 25},
                      {"videoFrameOffset", 0},
                      {"referenceFrame", 0},
                      {"media", {{"kind", "pattern"}, {"width", 720}, {"height", 576}}}}};
    host["storyboard"] = {{{"clip", id}}};
    writeFile(home + "/host.json", host.dump());
    makeFolders(home + "/programs/vornimate4/prefs");
}
