#include "model/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FileOpening openRegularFile(const char* path, const char* mode, FILE** file) {
    *file = nullptr;
    const bool writing = std::strchr(mode, '+') != nullptr;
    const int descriptor = ::open(path, (writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A folder cannot be opened for writing: it is still not a file.
    if (descriptor < 0) return errno == EISDIR ? FileOpening::NOT_REGULAR : FileOpening::MISSING;
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return FileOpening::NOT_REGULAR;
    }
    // A regular file's reads never wait; its descriptor is made an ordinary
    // blocking one again for the stream.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    *file = ::fdopen(descriptor, mode);
    if (!*file) {
        ::close(descriptor);
        return FileOpening::MISSING;
    }
    return FileOpening::OPENED;
}
