// Opening a file that the plug-in reads by a name from outside it (the
// project file, an archive, an animation): only a regular file is read.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdio>

enum class FileOpening {
    OPENED,
    MISSING,     // not there, or not open in the mode asked for
    NOT_REGULAR  // a FIFO, a folder, a device or a socket
};

// Opens `path` in `mode` ("rb", or "r+b" for reading and writing) without
// waiting on it: the open does not block (a FIFO without a writer would
// hang it for good) and the file is taken only when it is a regular file,
// so a FIFO, folder or device in its place is never read. *file is the
// open file for OPENED, else null.
FileOpening openRegularFile(const char* path, const char* mode, FILE** file);
