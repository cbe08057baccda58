#include "common/program_run.h"

#include <sys/wait.h>

#include <cstdio>

ProgramRun runProgram(const std::string& command) {
    ProgramRun run{-1, ""};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ProgramRun runVorhost(const std::string& arguments) { return runProgram(std::string(VORHOST_PATH) + " " + arguments); }
