// Files the plug-in's readers take but no save of its own writes (an older
// save, another tool): the live project, or its layers as archives, written
// through the plug-in's record writers with no read-back and no rule check.
#pragma once

#include <cstdint>
#include <string>

#include "model/project.h"

// Writes the live project and editor selection to `path`, stored for an
// effect of `storedLength` frames; false when the file cannot be written.
bool writeProjectRecordsUnchecked(const std::string& path, uint32_t storedLength);
// Writes the live project's background and layers as a composition archive,
// and one layer as a movement archive, with their keyframes as they are:
// positions and sizes as ratios of the frame, no crop, timed frames held to
// the layer's range (the only frames a ratio can store).
bool writeCompositionArchiveUnchecked(const std::string& path);
bool writeMovementArchiveUnchecked(const std::string& path, const Layer* layer);
