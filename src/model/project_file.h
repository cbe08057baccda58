// The per-effect project file: its name, reading and writing.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>
#include <cstdio>

#include "host/lst.h"

struct ProjectFileHeader;

constexpr const char* PREFS_FOLDER = "/programs/vornimate4/prefs/";
constexpr const char* PROJECT_FILE_EXTENSION = ".vo4";
// Appended to the name of a damaged project file that is kept aside.
constexpr const char* DAMAGED_FILE_SUFFIX = ".damaged";

// Sizes of the stored records of the current format.
enum {
    PROJECT_HEADER_SIZE = 316,
    LAYER_BLOCK_SIZE = 2544,  // without its keyframes and tracking results
    KEYFRAME_RECORD_SIZE = 60,
    TRACKING_RECORD_SIZE = 32
};

// Builds projectFileName for the current effect (isLongEffect and operatorId
// are known): the host-kept name of a long effect, else the name made from
// the unique id of the host's current clip. -1 (logged, the name left empty)
// when the host-kept name would lead out of the project folder.
int buildProjectFileName();
// Replaces the project (and the stored editor settings) by the file's, or by
// the default project when there is no readable file. A damaged file is kept
// beside the project under its name followed by DAMAGED_FILE_SUFFIX. Always 0.
int loadProjectFile();
// Writes the project file: 0 when the whole file was written, else -1 with
// the previous file left as it was.
int saveProjectFile();
// Makes the default project (the stored length becomes the effect length).
void makeDefaultProject();

enum ProjectFileStatus {
    PROJECT_FILE_READ = 0,
    PROJECT_FILE_MISSING,   // not there, or not open for reading and writing
    PROJECT_FILE_NOT_FILE,  // a FIFO, folder or device in its place: not read
    PROJECT_FILE_DAMAGED,   // too short or inconsistent (one error record)
    PROJECT_FILE_NO_MEMORY  // a record could not be allocated (one error record)
};
// Reads the file at the full path `path` into `project`, storedEffectLength,
// activeTab, currentLayer, currentKeyframe and currentFrame. Unless it
// answers PROJECT_FILE_READ the project has no layers and its header values
// are partly the file's: the caller makes the default project.
ProjectFileStatus readProjectFile(const char* path);
// The same from a file open for reading, from its current position (a tool
// that only reads opens it read-only); the file stays open.
ProjectFileStatus readProjectFrom(FILE* file);
// Writes `project` and the editor settings to `path` (a bare name is a file
// of the current folder) through a temporary file in the same folder that
// replaces the old file only once it is complete. Sets project.version to
// the current format. 0, or -1 with errno saying why as writeFileReplacing
// sets it (EACCES for a file that may not be written).
int writeProjectFile(const char* path);

// The header as it would be stored now, with `lengthToStore` as the effect
// length (the writer stores effectLength).
ProjectFileHeader projectFileHeader(uint32_t lengthToStore);
// Sets the project's header fields (not its layers), storedEffectLength and
// activeTab from `header`; the stored positions are left to the caller.
void applyProjectFileHeader(const ProjectFileHeader& header);
// Why no save would write a file holding `layers` saved for `storedLength`
// (a length the reader refuses, or a layer that breaks any of the layer
// rules), or null; *layerIndex is that layer's position (-1 for the length).
const char* projectRuleBreak(uint32_t storedLength, const ListHead* layers, int* layerIndex);
