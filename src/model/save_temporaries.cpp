#include "model/save_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/byte_io.h"
#include "model/log.h"
#include "model/state.h"

namespace {

// The suffix mkstemp puts in place of "XXXXXX".
constexpr size_t TEMPORARY_SUFFIX_LENGTH = 6;
// The longest name of a folder entry.
constexpr size_t LONGEST_ENTRY_NAME = NAME_MAX;

// The stem of the temporaries of the file named `base` (a temporary is the
// stem, a dot and six letters or digits) into `stem`, which holds
// LONGEST_ENTRY_NAME + 1 characters. It is the name itself, or, when the
// name is too long to take the suffix, the name less as many characters as
// the suffix needs, taken from just before its extension (its last '.'), so
// that a temporary fits whenever its file's name does and still ends in the
// file's extension. False for a name longer than an entry may be.
bool temporaryStem(const char* base, char (&stem)[LONGEST_ENTRY_NAME + 1]) {
    const size_t length = std::strlen(base);
    if (length > LONGEST_ENTRY_NAME) return false;
    const size_t cut = length + 1 + TEMPORARY_SUFFIX_LENGTH > LONGEST_ENTRY_NAME
                           ? length + 1 + TEMPORARY_SUFFIX_LENGTH - LONGEST_ENTRY_NAME
                           : 0;
    const char* dot = std::strrchr(base, '.');
    // Without an extension, or with too little before it, the end is cut.
    const size_t kept = dot && size_t(dot - base) > cut ? size_t(dot - base) - cut : length - cut;
    std::memcpy(stem, base, kept);
    std::memcpy(stem + kept, base + kept + cut, length - kept - cut);
    stem[length - cut] = 0;
    return true;
}

bool hasTemporarySuffix(const char* entry, size_t length) {
    if (length < 1 + TEMPORARY_SUFFIX_LENGTH || entry[length - TEMPORARY_SUFFIX_LENGTH - 1] != '.') return false;
    for (const char* c = entry + length - TEMPORARY_SUFFIX_LENGTH; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
    return true;
}

// A temporary of the stem `base`: the stem, a dot, six letters or digits.
bool isTemporaryOf(const char* entry, const char* base, size_t baseLength) {
    const size_t length = std::strlen(entry);
    return length == baseLength + 1 + TEMPORARY_SUFFIX_LENGTH && std::strncmp(entry, base, baseLength) == 0 &&
           hasTemporarySuffix(entry, length);
}

// The temporary of any file named NAME + `extension` (NAME not empty).
bool isTemporaryOfKind(const char* entry, const char* extension, size_t extensionLength) {
    const size_t length = std::strlen(entry);
    if (length < 1 + extensionLength + 1 + TEMPORARY_SUFFIX_LENGTH || !hasTemporarySuffix(entry, length)) return false;
    const size_t nameLength = length - 1 - TEMPORARY_SUFFIX_LENGTH;
    return std::strncmp(entry + nameLength - extensionLength, extension, extensionLength) == 0;
}

// Removes the entries of `folder` (ending in '/') that `matches` takes.
template <typename Matches>
void removeEntries(const char* folder, Matches matches) {
    char entryPath[MODULE_PATH_SIZE + 16];
    DIR* directory = ::opendir(folder);
    if (!directory) return;  // no folder yet: nothing left behind
    while (const dirent* entry = ::readdir(directory)) {
        if (!matches(entry->d_name)) continue;
        const int length = std::snprintf(entryPath, sizeof entryPath, "%s%s", folder, entry->d_name);
        if (length < 0 || size_t(length) >= sizeof entryPath || ::unlink(entryPath) != 0) LOG_WARNING();
    }
    ::closedir(directory);
}

// The folder of `path` with its last '/' into `folder`, and in `name` the
// entry's name after it. A name without a '/' is a file of the current
// folder, "./". False when there is no name or the folder does not fit.
bool splitPath(const char* path, char (&folder)[MODULE_PATH_SIZE], const char** name) {
    const char* slash = std::strrchr(path, '/');
    const char* entry = slash ? slash + 1 : path;
    const size_t length = slash ? size_t(entry - path) : 0;
    if (!*entry || length + 3 > sizeof folder) return false;
    if (slash) std::memcpy(folder, path, length);
    else std::memcpy(folder, "./", 2);
    folder[slash ? length : 2] = 0;
    *name = entry;
    return true;
}

// Makes the folder's entries (a rename into it) last: the folder of
// `path` is synced. False when it cannot be.
bool syncFolderOf(const char* path) {
    char folder[MODULE_PATH_SIZE];
    const char* name = nullptr;
    if (!splitPath(path, folder, &name)) return false;
    const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

// Logs an error saying why and answers -1 with errno kept as `error`, the
// reason of the failure, whatever the logging does to errno.
int failedWith(int error) {
    LOG_ERROR_SAYING(writeFailureReason(error));
    errno = error;
    return -1;
}

// Why `refusal` refuses the file at `path`, or null when it reads it.
const char* readBackRefusal(const char* path, ReadBackRefusal refusal) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return "the written file cannot be opened again";
    const char* reason = refusal(file);
    std::fclose(file);
    return reason;
}

}  // namespace

const char* writeFailureReason(int error) {
    switch (error) {
    case ENOENT: return "no such folder";
    case EFBIG: return "the file is larger than this process may write";
    case ENOTDIR: return "a part of the path is not a folder";
    case ENOSPC:
    case EDQUOT: return "no space left on the disk";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the file system is read-only";
    case EISDIR: return "it is a folder";
    case ENAMETOOLONG: return "the name is too long";
    case EIO: return "an input or output error";
    }
    return std::strerror(error);
}

void removeStaleSaveTemporaries(const char* path) {
    char folder[MODULE_PATH_SIZE];
    const char* name = nullptr;
    char stem[LONGEST_ENTRY_NAME + 1];
    if (!splitPath(path, folder, &name) || !temporaryStem(name, stem)) return;
    const size_t stemLength = std::strlen(stem);
    removeEntries(folder, [&](const char* entry) { return isTemporaryOf(entry, stem, stemLength); });
}

void removeStaleTemporariesOfKind(const char* folder, const char* extension) {
    const size_t extensionLength = std::strlen(extension);
    removeEntries(folder, [&](const char* entry) { return isTemporaryOfKind(entry, extension, extensionLength); });
}

int writeFileReplacing(const char* path, void (*write)(ByteWriter& out, const void* context), const void* context,
                       ReadBackRefusal refusal) {
    // The mode of a regular file only: a link is replaced, not what it
    // leads to, and a new file gets the owner-only mode.
    struct stat old;
    const bool replacingFile = ::lstat(path, &old) == 0 && S_ISREG(old.st_mode);
    removeStaleSaveTemporaries(path);
    char folder[MODULE_PATH_SIZE];
    const char* name = nullptr;
    char stem[LONGEST_ENTRY_NAME + 1];
    if (!splitPath(path, folder, &name) || !temporaryStem(name, stem)) return failedWith(ENAMETOOLONG);
    char temporary[MODULE_PATH_SIZE + 16];
    int length = std::snprintf(temporary, sizeof temporary, "%s%s.XXXXXX", folder, stem);
    if (length < 0 || size_t(length) >= sizeof temporary) return failedWith(ENAMETOOLONG);
    int descriptor = ::mkstemp(temporary);  // created for the owner only (0600)
    if (descriptor < 0) return failedWith(errno);
    if (replacingFile) ::fchmod(descriptor, old.st_mode & 0777);
    FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporary);
        return failedWith(error);
    }
    ByteWriter out(file);
    errno = 0;
    write(out, context);
    bool complete = !out.failed() && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && complete) {
        complete = false;
        error = errno;
    }
    // The last good file stays unless its replacement is one the next
    // start-up or load would read.
    if (complete) {
        if (const char* reason = readBackRefusal(temporary, refusal)) {
            ::unlink(temporary);
            LOG_ERROR_SAYING(reason);
            errno = 0;
            return -1;
        }
        if (std::rename(temporary, path) != 0) {
            complete = false;
            error = errno;
        }
    }
    if (!complete) {
        ::unlink(temporary);
        return failedWith(error ? error : EIO);
    }
    // The new file stands in place of the old one either way: a folder that
    // cannot be synced is only warned about.
    if (!syncFolderOf(path)) LOG_WARNING();
    errno = 0;
    return 0;
}
