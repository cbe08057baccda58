// Composition and movement archives, the saving side: writing them through
// the host's file requester or to a path, deleting them, and the sizes their
// crop ratios are taken against.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

enum ArchiveKind { ARCHIVE_COMPOSITION = 1, ARCHIVE_MOVEMENT = 2 };

// 0 when the archive was written or the user cancelled, -1 on failure (the
// message shown). A failed save leaves an archive of the chosen name as it was.
int saveCompositionArchive();
int saveMovementArchive(const Layer* layer);
// 0 when an archive was removed, the user cancelled or the removal failed;
// -1 when the requester cannot be shown.
int deleteCompositionArchive();
int deleteMovementArchive();
// The message of a failed save: kind ARCHIVE_COMPOSITION or any other for movements.
void showArchiveError(int kind);
// Removes the temporaries that archive saves killed midway left in the two
// archive folders (editor start-up).
void removeStaleArchiveTemporaries();

// The source size used for a layer's crop ratios: a clip the frame size, a
// still the size of its picture, an animation that of its first picture,
// other kinds 0 x 0. False (an error record) when the picture cannot be had.
bool archiveSourceSize(const Layer* layer, int* width, int* height);

// Writes the archive of the project's background and layers, or of one
// layer, to the full path `path` (with extension) through a temporary file
// that replaces it only once complete. 0 or -1 (an error record); on -1 the
// file at `path` is as it was.
int writeCompositionArchive(const char* path);
int writeMovementArchive(const char* path, const Layer* layer);
