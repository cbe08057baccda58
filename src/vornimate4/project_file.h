// The per-effect project file: its name, reading and writing.
#pragma once

#include <cstdint>

constexpr const char* PREFS_FOLDER = "/programs/vornimate4/prefs/";
constexpr const char* PROJECT_FILE_EXTENSION = ".vo4";

// Builds projectFileName for the current effect (isLongEffect and operatorId
// are known): the host-kept name of a long effect, else the name made from
// the unique id of the host's current clip.
void buildProjectFileName();
// Replaces the project (and the stored editor settings) by the file's, or by
// the default project when there is no readable file. Always 0.
int loadProjectFile();
// Writes the project file: 0 when the whole file was written, else -1.
int saveProjectFile();
// Makes the default project (the stored length becomes the effect length).
void makeDefaultProject();
