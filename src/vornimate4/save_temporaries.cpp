/*
 * Replaces a file so that its path holds either the old content or the complete new one. The
 * content goes to a temporary file in the same folder, is forced to disk and is then renamed over
 * the target; a failure before that removes the temporary and leaves the old file as it was.
 * Leftovers of interrupted saves are cleared before the new temporary is made, so the sweep cannot
 * take the save's own file.
 */
#include "vornimate4/save_temporaries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vornimate4/byte_io.h"
#include "vornimate4/log.h"
#include "vornimate4/state.h"

namespace {

// The suffix mkstemp puts in place of "XXXXXX".
constexpr size_t TEMPORARY_SUFFIX_LENGTH = 6;

// For the base "a.vo4" the entry "a.vo4.Ab12Cd" matches: 5 + 1 + 6 = 12 characters. The length
// test comes first, so that entry[baseLength] is known to lie inside the name.
bool isTemporaryOf(const char* entry, const char* base, size_t baseLength) {
    if (std::strlen(entry) != baseLength + 1 + TEMPORARY_SUFFIX_LENGTH) return false;
    if (std::strncmp(entry, base, baseLength) != 0 || entry[baseLength] != '.') return false;
    for (const char* c = entry + baseLength + 1; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
    return true;
}

}  // namespace

void removeStaleSaveTemporaries(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash || !slash[1]) return;  // the save always names a full path
    const char* base = slash + 1;
    const size_t baseLength = std::strlen(base);
    // Counts the slash as well, so folder and entry name can be joined without adding one.
    const size_t folderLength = size_t(base - path);
    char folder[MODULE_PATH_SIZE];
    char entryPath[MODULE_PATH_SIZE + 16];
    if (folderLength >= sizeof folder) return;
    std::memcpy(folder, path, folderLength);
    folder[folderLength] = 0;
    DIR* directory = ::opendir(folder);
    if (!directory) return;  // no folder yet: nothing left behind
    while (const dirent* entry = ::readdir(directory)) {
        if (!isTemporaryOf(entry->d_name, base, baseLength)) continue;
        const int length = std::snprintf(entryPath, sizeof entryPath, "%s%s", folder, entry->d_name);
        // The length tests come before unlink, so a path that was cut short is not removed. A
        // failure is logged and the sweep goes on.
        if (length < 0 || size_t(length) >= sizeof entryPath || ::unlink(entryPath) != 0) LOG_WARNING();
    }
    ::closedir(directory);
}

int writeFileReplacing(const char* path, void (*write)(ByteWriter& out, const void* context), const void* context) {
    struct stat old;
    bool replacing = ::stat(path, &old) == 0;
    removeStaleSaveTemporaries(path);
    char temporary[MODULE_PATH_SIZE + 16];
    int length = std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
    if (length < 0 || size_t(length) >= sizeof temporary) {
        LOG_ERROR();
        return -1;
    }
    int descriptor = ::mkstemp(temporary);  // created for the owner only (0600)
    if (descriptor < 0) {
        LOG_ERROR();
        return -1;
    }
    // mkstemp gives the owner alone access, so the replaced file's permission bits are carried
    // over; a new file keeps 0600.
    if (replacing) ::fchmod(descriptor, old.st_mode & 0777);
    FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        ::unlink(temporary);
        LOG_ERROR();
        return -1;
    }
    ByteWriter out(file);
    write(out, context);
    // The order matters: fflush hands the buffered bytes to the system, and only then can fsync
    // put them on disk. The rename must wait for both.
    bool complete = !out.failed() && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // Runs even after a failed write, because it also releases the descriptor.
    if (std::fclose(file) != 0) complete = false;
    if (!complete || std::rename(temporary, path) != 0) {
        ::unlink(temporary);
        LOG_ERROR();
        return -1;
    }
    return 0;
}
