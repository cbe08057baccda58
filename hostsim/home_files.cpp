#include "hostsim/home_files.h"

#include <cstdlib>
#include <cstring>

bool homeFilePath(const std::string& relative, std::string* fullPath) {
    const char* home = std::getenv("ZOHOME");
    if (!home || !*home || relative.empty() || relative[0] != '/') return false;
    // No component may climb out of the home directory.
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    *fullPath = std::string(home) + relative;
    return true;
}

bool texturePrefsPath(const TexturePrefs* prefs, std::string* fullPath) {
    if (!prefs) return false;
    const char* path = reinterpret_cast<const char*>(prefs->bytes + TEXTURE_PREFS_PATH);
    size_t room = TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH;
    size_t length = strnlen(path, room);
    if (length == room) return false;  // no NUL inside the record
    return homeFilePath(std::string(path, length), fullPath);
}
