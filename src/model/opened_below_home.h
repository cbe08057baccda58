// Checking a file or folder of the home directory once it is open, so that
// another process that swaps a folder or a file for a link after the file
// requester checked the answer leads no load or delete out of the home: the
// open entry is what is checked and then used.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

// True when the file or folder open on `descriptor` lies below the home
// directory (ZOHOME): its real path as the system names the open entry,
// links resolved, is the home's real path or below it. False, with an
// error record, otherwise or when it cannot be told.
bool openedBelowHome(int descriptor);

// Removes the entry `path` names (a link itself, never what it leads to)
// through its folder, opened first and checked with openedBelowHome. True
// when it was removed; false when it was not there, could not be removed or
// its folder lies outside the home (an error record).
bool removeBelowHome(const char* path);
