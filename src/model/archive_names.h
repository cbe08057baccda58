// Choosing an archive with the host's file requester in its folder below
// the home directory, and the archive's path from the chosen name.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "model/state.h"

enum { REQUEST_NAME_SIZE = 2000 };
enum RequestOutcome { REQUEST_CHOSEN, REQUEST_CANCELLED, REQUEST_FAILED };
// A path of the archive folders with room for an extension.
using ArchivePath = char[MODULE_PATH_SIZE + 8];

// Shows the file requester (catalog title `title`, requester mode `mode`,
// a second text of `secondSize` characters) in `folder` below the home
// directory; on REQUEST_CHOSEN `name` holds the chosen path without
// extension. A requester that cannot be shown is logged.
RequestOutcome requestArchiveName(const char* folder, int title, uint32_t mode, uint16_t secondSize,
                                  char (&name)[REQUEST_NAME_SIZE]);
// The chosen name followed by the extension; false (an error record) when
// it does not fit.
bool archivePath(const char* name, const char* extension, ArchivePath& path);
