// Runs one of our programs (vorhost, vorproject) as a user would, from a
// shell command line, and keeps what it printed.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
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

// Runs vorproject's from-json on `json` (written as home/project.json) into
// the effect's project file `path`; true when vorproject took it.
bool writeProjectFromJson(const std::string& home, const std::string& json, const std::string& path);

// Gives `host` one 720x576 pattern clip of 25 frames, `id` named `name`, as
// its whole storyboard, writes it as home/host.json and makes the module's
// prefs folder, for a `vorhost edit` session of that host.
void writePatternClipHost(nlohmann::json& host, const std::string& home, uint32_t id, const std::string& name);
