/*
 * Builds paths below the home directory and checks that a stored name stays inside its folder. A
 * caller that gets false must not use the path or name.
 */
#include "model/home_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/log.h"

bool makeHomePath(char* out, size_t size, const char* relative) {
    if (size == 0) return false;
    out[0] = 0;
    const char* home = std::getenv("ZOHOME");
    if (!home || !*home || !relative) {
        LOG_ERROR();
        return false;
    }
    int written = std::snprintf(out, size, "%s%s", home, relative);
    // snprintf returns the length it wanted to write, without the terminator, so a result equal to
    // `size` is already cut short. The text is emptied so that no truncated path can name another
    // file.
    if (written < 0 || size_t(written) >= size) {
        out[0] = 0;
        LOG_ERROR();
        return false;
    }
    return true;
}

bool isPlainNameInFolder(const char* name, const char* folder) {
    const size_t folderLength = std::strlen(folder);
    // `name` may be null, `folder` may not. The character after the folder must exist, so the
    // folder alone is refused; with the folder "/a/", "/a/b" passes and "/a/b/c" does not.
    const bool plain = name && std::strncmp(name, folder, folderLength) == 0 && name[folderLength] &&
                       !std::strchr(name + folderLength, '/') && !std::strstr(name, "..");
    if (!plain) LOG_ERROR();
    return plain;
}
