// Composition and movement archives, the loading side: reading an archive
// chosen in the host's file requester or at a path into the project.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PLUGIN
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

enum CompositionLoadMode : int32_t { LOAD_REPLACE_LAYERS = 1, LOAD_APPEND_LAYERS = 2, LOAD_APPLY_KEYFRAMES = 3 };

// Loads the archive chosen in the file requester; 0 when loaded or
// cancelled, -1 on failure with the project, the undo history and the
// selection unchanged. The caller rebuilds the motion paths.
int loadCompositionArchive(CompositionLoadMode mode);
int loadMovementArchive(Layer* layer, int into);
// The same for the archive at the full path `path`.
int loadCompositionArchiveFile(const char* path, CompositionLoadMode mode);
int loadMovementArchiveFile(const char* path, Layer* layer, int into);
