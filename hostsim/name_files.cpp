// The name files of the host's tool library: the user-visible name of an
// archive kept beside it, under a short base name.
//
// Name file format (our own): the file <folder><base>.ucn holds the
// user-visible name as 16-bit little-endian characters, without a NUL, at
// most KDTL_UCN_NAME_SIZE - 1 of them. A new base name is "a" followed by
// six decimal digits, the first whose name file and archives are all free.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/kdtl.h"
#include "hostsim/host_state.h"

namespace {

// A base name is a plain name: no folder separator, no dot, not empty.
bool plainBaseName(const char* base) {
    if (!base || !base[0]) return false;
    size_t length = std::strlen(base);
    if (length >= KDTL_UCN_BASE_SIZE) return false;
    return std::strpbrk(base, "/.") == nullptr;
}

// Opens a name file for reading only when it is a regular file, without
// waiting on it (a FIFO in its place would hang the open for good).
FILE* openNameFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat info;
    FILE* file = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) ? ::fdopen(descriptor, "rb") : nullptr;
    if (!file) ::close(descriptor);
    return file;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" {

int kdtlUcFnReadUcn(const char* folder, const char* baseName, char16_t* name) {
    if (hostCallFails("kdtlUcFnReadUcn")) return -1;
    if (!folder || !name || !plainBaseName(baseName)) return -1;
    std::string path = std::string(folder) + baseName + ".ucn";
    FILE* file = openNameFile(path);
    if (!file) return -1;
    size_t count = 0;
    int low;
    while (count + 1 < KDTL_UCN_NAME_SIZE && (low = std::fgetc(file)) != EOF) {
        int high = std::fgetc(file);
        if (high == EOF) break;
        name[count++] = char16_t(low | high << 8);
    }
    name[count] = 0;
    std::fclose(file);
    return 0;
}

int kdtlUcFnMakeUcn(const char* folder, const char16_t* name, char* baseName) {
    if (hostCallFails("kdtlUcFnMakeUcn")) return -1;
    if (!folder || !name || !baseName) return -1;
    for (int number = 1; number < 1000000; ++number) {
        char candidate[KDTL_UCN_BASE_SIZE];
        std::snprintf(candidate, sizeof candidate, "a%06d", number);
        std::string stem = std::string(folder) + candidate;
        if (exists(stem + ".ucn") || exists(stem + ".voc") || exists(stem + ".vom")) continue;
        std::strcpy(baseName, candidate);
        return 0;
    }
    return -1;
}

int kdtlUcFnWriteUcn(const char* folder, const char* baseName, const char16_t* name) {
    if (hostCallFails("kdtlUcFnWriteUcn")) return -1;
    if (!folder || !name || !plainBaseName(baseName)) return -1;
    std::string path = std::string(folder) + baseName + ".ucn";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1;
    bool ok = true;
    for (size_t i = 0; name[i] && i + 1 < KDTL_UCN_NAME_SIZE; ++i) {
        ok = ok && std::fputc(name[i] & 0xFF, file) != EOF && std::fputc(name[i] >> 8, file) != EOF;
    }
    if (std::fclose(file) != 0) ok = false;
    return ok ? 0 : -1;
}

}  // extern "C"
