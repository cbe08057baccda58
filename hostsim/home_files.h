// Files below the host's home directory named by texture settings.
#pragma once

#include <string>

#include "host/tx.h"

// The full path of the file a TexturePrefs names (its path at byte 48, which
// must end inside the record, start with '/' and not leave the home
// directory). False when it names none.
bool texturePrefsPath(const TexturePrefs* prefs, std::string* fullPath);
// The same check for a path relative to the home directory.
bool homeFilePath(const std::string& relative, std::string* fullPath);
