// Files below the host's home directory named by texture settings, and the
// paths below it that the stand-in's requesters take as answers.
#pragma once

#include <string>

#include "host/tx.h"

// The full path of the file a TexturePrefs names (its path at byte 48, which
// must end inside the record, start with '/' and not leave the home
// directory). False when it names none.
bool texturePrefsPath(const TexturePrefs* prefs, std::string* fullPath);
// The same check for a path relative to the home directory.
bool homeFilePath(const std::string& relative, std::string* fullPath);

// An answer that names a file below the home directory, as a script or a
// person gives it to a requester: a path from '/' whose empty and "." parts
// are dropped and whose ".." parts take away the part before them. False,
// with the reason in `why` ("leaves the home directory", ...), for a path
// that climbs out of the home directory or names no file (it ends in '/',
// "." or ".."); `normal` is then untouched.
bool normalHomePath(const std::string& answer, std::string* normal, std::string* why);

// True when the file `normal` (a path from '/' as normalHomePath gives it)
// really lies below the home directory `home`: the deepest part of the path
// that exists, its links resolved, is the home's real path or below it.
// A folder link inside the home that leads outside it (or nowhere) fails.
// `wholePath` false looks at the folder the file is in only, for a file
// that is renamed over or unlinked (a linked file is then replaced, never
// followed); true also resolves the file itself, for one that is read.
bool reallyBelowHome(const std::string& home, const std::string& normal, bool wholePath);

// Removes the file at `path` (the home directory followed by a normal
// path) through its folder, opened first: only when the open folder lies
// below the home's real path, so that a folder swapped for a link after an
// answer was checked removes nothing outside the home. A link is removed
// itself, never what it leads to. True when the file was removed.
bool removeFileBelowHome(const std::string& home, const std::string& path);

// An answer in double quotes for a message, written as a JSON text would
// write it ('"', '\\' and control characters such as NUL escaped), so that
// the message shows the whole answer and stays one line.
std::string quotedAnswer(const std::string& answer);
