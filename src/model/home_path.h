// Paths below the host's home directory (environment variable ZOHOME).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstddef>

// Writes ZOHOME followed directly by `relative` into `out` (capacity `size`).
// Returns false, with an error record, when ZOHOME is unset or empty or the
// path does not fit; `out` is then the empty text.
bool makeHomePath(char* out, size_t size, const char* relative);
// True when `name` is `folder` followed by a plain file name (no '/' after
// the folder, no ".." anywhere), so a path made from it stays in the folder.
// False, with an error record, otherwise.
bool isPlainNameInFolder(const char* name, const char* folder);
