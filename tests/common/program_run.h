// Runs one of our programs (vorhost, vorproject) as a user would, from a
// shell command line, and keeps what it printed.
#pragma once

#include <string>

struct ProgramRun {
    int status;          // the exit status; -1 when it did not exit normally
    std::string output;  // standard output and standard error
};

// Runs `command` through the shell with standard error joined to standard
// output.
ProgramRun runProgram(const std::string& command);
// Runs vorhost with `arguments`.
ProgramRun runVorhost(const std::string& arguments);
