// Importing the previous version's composition and movement archives.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

// Copies the previous version's archives with their names; shows the
// summary and returns the message requester's result.
int importPreviousArchives();
// Copies one file; 0, or -1 (an error record, no destination left) when it
// cannot be read or written whole.
int copyFileBytes(const char* source, const char* destination);
