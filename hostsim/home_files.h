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
