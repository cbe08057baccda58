/*
 * Decides from an open descriptor, not from a path text, whether an entry lies below the home
 * directory. openedBelowHome asks the system for the entry's real path and compares it with the
 * home's; removeBelowHome opens the folder, has it checked that way and deletes through the same
 * descriptor.
 */
#include "model/opened_below_home.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/home_path.h"
#include "model/log.h"
#include "model/state.h"

namespace {

// Whether `real` (a real path) is `home`'s real path or below it.
bool realPathBelowHome(const char* real) {
    char home[MODULE_PATH_SIZE];
    if (!makeHomePath(home, sizeof home, "")) return false;
    // The home is resolved as well, because the path it is compared with has its links resolved.
    // realpath allocates the result, which is freed below.
    char* realHome = ::realpath(home, nullptr);
    if (!realHome) return false;
    const size_t length = std::strlen(realHome);
    // The character after the prefix must end the path or be a slash; otherwise "/home/ab" would
    // count as below "/home/a". A home of "/" is handled apart since its prefix already ends in
    // the slash.
    const bool below = std::strcmp(realHome, "/") == 0 ||
                       (std::strncmp(real, realHome, length) == 0 && (real[length] == 0 || real[length] == '/'));
    std::free(realHome);
    return below;
}

}  // namespace

bool openedBelowHome(int descriptor) {
    // The system keeps the open entry's path whatever happens to the name
    // it was opened by.
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char real[PATH_MAX];
    // readlink adds no terminator, so one byte is kept free for it.
    const ssize_t length = ::readlink(link, real, sizeof real - 1);
    if (length <= 0) {
        LOG_ERROR_SAYING("the opened file's path cannot be read");
        return false;
    }
    real[length] = 0;
    // Pipes and sockets give a text such as "pipe:[...]" that does not start with a slash.
    if (real[0] == '/' && realPathBelowHome(real)) return true;
    LOG_ERROR_SAYING("the opened file is not below the home directory");
    return false;
}

bool removeBelowHome(const char* path) {
    const char* slash = std::strrchr(path, '/');
    // A path without a slash, or ending in one, names no entry inside a folder.
    if (!slash || !slash[1]) return false;
    char folder[MODULE_PATH_SIZE];
    // The slash is kept: for "/a/b" the folder is "/a/", three characters.
    const size_t folderLength = size_t(slash - path) + 1;
    if (folderLength >= sizeof folder) return false;
    std::memcpy(folder, path, folderLength);
    folder[folderLength] = 0;
    const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    // unlinkat works relative to the checked descriptor, so renaming the folder in between does
    // not redirect the removal. With flags 0 it removes no directory.
    const bool removed = openedBelowHome(descriptor) && ::unlinkat(descriptor, slash + 1, 0) == 0;
    ::close(descriptor);
    return removed;
}
