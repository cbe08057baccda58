// Saving a file through a temporary file that replaces it once complete, and
// the temporaries that saves killed midway leave behind.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdio>

class ByteWriter;

// Removes what saves of the file at `path` that were killed
// midway left behind: the files in its folder named like that file's
// temporary file (its name, a dot and six letters or digits; for a name
// within 7 characters of the longest a folder entry may have, the name
// less the characters before its extension that the 7 would go past).
// Only those.
void removeStaleSaveTemporaries(const char* path);
// The same for every file of the folder `folder` (a full path ending in
// '/') whose name ends in `extension`: removes the names of such a file
// followed by a dot and six letters or digits.
void removeStaleTemporariesOfKind(const char* folder, const char* extension);

// Why the reader of a kind of file refuses the file open for reading in
// `file` (from its start), or null when it reads it.
using ReadBackRefusal = const char* (*)(FILE* file);

// Why a file could not be written, in a few words, from the errno of the
// call that failed ("no space left on the disk", "permission denied").
const char* writeFailureReason(int error);

// Writes the file at `path` (a bare name is a file of the current folder)
// through a temporary file in the same folder that is renamed over it once
// complete, so a failed or killed save leaves the previous file as it was.
// The file is synced before the rename and the folder after it, so the
// saved file outlasts a power loss. A file that replaces a regular file
// keeps its permissions; any other new file (also one replacing a link,
// which is replaced and never followed) is readable and writable by its
// owner only. `write` writes the content with `context`. Before the rename
// the temporary is read back with `refusal`: a file its own reader refuses
// never replaces one, the reason is logged as the error's text. 0, or -1
// (logged once, with the reason in words; nothing changed) with errno
// saying why: the error of the call that failed, or 0 when the read-back
// refused the file.
int writeFileReplacing(const char* path, void (*write)(ByteWriter& out, const void* context), const void* context,
                       ReadBackRefusal refusal);
