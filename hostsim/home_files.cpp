/*
 * Maps paths written from '/' onto the host's home directory and keeps them inside it, first by
 * their text and then by what the file system really holds. A path from texture settings is cut
 * out of its record and joined to the directory ZOHOME names. A requester's answer is first
 * normalised as text, and that normal form is what the link-resolving check expects. Removal
 * checks once more, on the folder it has opened. No state is kept between calls.
 */
#include "hostsim/home_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

bool homeFilePath(const std::string& relative, std::string* fullPath) {
    const char* home = std::getenv("ZOHOME");
    if (!home || !*home || relative.empty() || relative[0] != '/') return false;
    // No component may climb out of the home directory.
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        // Only a whole component counts: "/a/..b" passes, while "/a/../b" is refused although it
        // would stay inside. normalHomePath resolves such parts instead.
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

bool normalHomePath(const std::string& answer, std::string* normal, std::string* why) {
    if (answer.empty() || answer[0] != '/') {
        *why = "is not a path from \"/\" (below the home directory)";
        return false;
    }
    // A std::string can hold a NUL, but c_str() handed to a system call would end the path there.
    if (answer.find('\0') != std::string::npos) {
        *why = "holds a NUL character";
        return false;
    }
    // The parts kept so far, used as a stack: "/a/./b//../c.png" pushes a and b, takes b away at
    // "..", and ends as "/a/c.png".
    std::vector<std::string> parts;
    std::string last;
    for (size_t start = 1;;) {
        size_t end = answer.find('/', start);
        if (end == std::string::npos) end = answer.size();
        last = answer.substr(start, end - start);
        if (last == "..") {
            if (parts.empty()) {
                *why = "leaves the home directory";
                return false;
            }
            parts.pop_back();
        } else if (!last.empty() && last != ".") {
            parts.push_back(last);
        }
        if (end == answer.size()) break;
        start = end + 1;
    }
    // Judged by the last part as written, since the stack no longer shows it: "/a/b/.." leaves
    // only a, which would look like a file.
    if (last.empty() || last == "." || last == "..") {
        *why = "names a folder, not a file";
        return false;
    }
    normal->clear();
    for (const std::string& part : parts) *normal += "/" + part;
    return true;
}

namespace {

bool realPathOf(const std::string& path, std::string* real) {
    // With a null buffer realpath allocates the answer, which must be freed here; it fails for a
    // path that does not exist.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return false;
    *real = resolved;
    std::free(resolved);
    return true;
}

// Whether the real path `real` is the real home `realHome` or below it.
bool realPathIsBelow(const std::string& realHome, const std::string& real) {
    // The added '/' keeps "/home/ab" from counting as below "/home/a". A home of "/" is asked for
    // separately, as it would become "//".
    return realHome == "/" || real == realHome || real.compare(0, realHome.size() + 1, realHome + "/") == 0;
}

}  // namespace

bool reallyBelowHome(const std::string& home, const std::string& normal, bool wholePath) {
    std::string realHome;
    if (!realPathOf(home, &realHome)) return false;
    // Without the file's own name "/a/b.png" leaves "/a", and "/b.png" leaves nothing, which
    // stands for the home itself.
    std::string part = wholePath ? normal : normal.substr(0, normal.find_last_of('/'));
    // Up to the deepest part that is there; a link counts even when it
    // leads nowhere, so that it is refused rather than passed over.
    struct stat status;
    while (!part.empty() && lstat((home + part).c_str(), &status) != 0) part.erase(part.find_last_of('/'));
    if (part.empty()) return true;  // the home directory itself
    std::string real;
    if (!realPathOf(home + part, &real)) return false;
    return realPathIsBelow(realHome, real);
}

bool removeFileBelowHome(const std::string& home, const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return false;
    const int folder = open(path.substr(0, slash + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    // The open folder's path as the system keeps it, whatever became of
    // the name it was opened by.
    char real[PATH_MAX];
    // readlink adds no NUL, so the string is built from the returned length.
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), real, sizeof real - 1);
    std::string realHome;
    const bool below =
        length > 0 && realPathOf(home, &realHome) && realPathIsBelow(realHome, std::string(real, size_t(length)));
    // Named relative to the open folder, so the file goes from the very folder that was checked.
    // With flag 0 unlinkat does not remove directories.
    const bool removed = below && unlinkat(folder, path.c_str() + slash + 1, 0) == 0;
    close(folder);
    return removed;
}

std::string quotedAnswer(const std::string& answer) {
    std::string out = "\"";
    for (const char c : answer) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The casts below keep UTF-8 bytes, negative where char is signed, from being taken
            // for control characters.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
