/*
 * Builds and parses numbered file names and checks the media object of a clip. readClipMedia vets
 * the object and resolves its paths; missingMediaFile expects that checked result and finds a
 * sequence's first file with parseNumberPattern and withNumber. splitNumberedFile starts from an
 * existing file name instead of a pattern. parseNumberPattern and readClipMedia fill `out` only on
 * success, so a failed call leaves it as it was.
 */
#include "hostsim/media_files.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "hostsim/host_state.h"
#include "hostsim/pictures.h"

std::string NumberedName::withNumber(long number) const {
    if (!hasNumber) return prefix + suffix;
    std::string digits = std::to_string(number);
    // The width is a minimum: with width 4 and zeroPad, 7 becomes "0007" while 12345 keeps its
    // five digits.
    if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), zeroPad ? '0' : ' ');
    return prefix + digits + suffix;
}

bool parseNumberPattern(const std::string& pattern, NumberedName* out) {
    NumberedName name;
    // Literal text goes to the prefix until the conversion is read, then to the suffix:
    // "a%%b%04d.png" gives prefix "a%b", width 4 with zeros and suffix ".png".
    std::string* text = &name.prefix;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            *text += pattern[i];
            continue;
        }
        if (++i < pattern.size() && pattern[i] == '%') {
            *text += '%';
            continue;
        }
        if (name.hasNumber) return false;  // a second conversion
        if (i < pattern.size() && pattern[i] == '0') {
            name.zeroPad = true;
            ++i;
        }
        int digits = 0;
        // Reads up to three digits so that a width of three is noticed and refused below: "%10d"
        // passes, "%100d" fails.
        while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])) && digits < 3) {
            name.width = name.width * 10 + (pattern[i] - '0');
            ++i;
            ++digits;
        }
        // Also catches a pattern that ends inside the conversion, such as "shot%" or "shot%04".
        if (digits > 2 || i >= pattern.size() || (pattern[i] != 'd' && pattern[i] != 'i' && pattern[i] != 'u'))
            return false;
        name.hasNumber = true;
        text = &name.suffix;
    }
    if (!name.hasNumber) return false;
    *out = name;
    return true;
}

void splitNumberedFile(const std::string& path, NumberedName* out, long* number) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot in a folder name starts no extension: "v1.2/walk07" has an empty suffix and the number
    // 7.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    // Walks back over at most nine digits, so that the number fits even a 32-bit long. Further
    // digits stay in the prefix: "a1234567890.png" gives prefix "a1" and number 234567890.
    size_t start = dot;
    size_t stemStart = slash == std::string::npos ? 0 : slash + 1;
    while (start > stemStart && std::isdigit(static_cast<unsigned char>(path[start - 1])) && dot - start < 9) --start;
    NumberedName name;
    name.prefix = path.substr(0, start);
    name.suffix = path.substr(dot);
    *number = 0;
    if (start < dot) {
        name.hasNumber = true;
        name.width = int(dot - start);
        name.zeroPad = true;
        *number = std::stol(path.substr(start, dot - start));
    } else {
        name.prefix = path.substr(0, dot);
    }
    *out = name;
}

bool runLimitedToOneThread() {
    const char* limit = std::getenv("VOR_THREADS");
    return limit && std::strcmp(limit, "1") == 0;
}

bool isImageFileName(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, so bytes above 127 must arrive as
    // unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* known : {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "webp"})
        if (extension == known) return true;
    return false;
}

std::string missingMediaFile(const nlohmann::json& media) {
    if (!media.is_object()) return "";
    // value() throws when a key holds another type, so the media must have passed readClipMedia
    // first.
    const std::string kind = media.value("kind", "");
    std::string path;
    if (kind == "video") {
        path = media.value("path", "");
    } else if (kind == "sequence") {
        NumberedName name;
        if (!parseNumberPattern(media.value("pattern", ""), &name)) return "";
        path = name.withNumber(media.value("first", 0L));
    }
    std::error_code ignored;
    // The error_code form does not throw; a path that cannot be examined counts as missing.
    return path.empty() || std::filesystem::exists(path, ignored) ? "" : path;
}

bool readClipMedia(const nlohmann::json& media, const std::string& baseDir, nlohmann::json* out, std::string* error) {
    if (!media.is_object() || !media.contains("kind") || !media["kind"].is_string()) {
        *error = "clip: \"media\" must be an object with a \"kind\" text";
        return false;
    }
    // Keys that are not checked here are carried over unchanged; only the path or the pattern is
    // replaced.
    nlohmann::json checked = media;
    const std::string kind = media["kind"].get<std::string>();
    auto text = [&](const char* key, std::string* value) {
        auto it = media.find(key);
        if (it == media.end() || !it->is_string() || it->get<std::string>().empty()) {
            *error = "clip media \"" + kind + "\": \"" + key + "\" must be a text";
            return false;
        }
        *value = it->get<std::string>();
        return true;
    };
    auto number = [&](const char* key, int low) {
        auto it = media.find(key);
        if (it == media.end()) return true;
        // An absent key has passed already. The type test comes first, as get would throw on a
        // text. The upper bound lets the value be read as an int later.
        if (!it->is_number_integer() || it->get<long long>() < low || it->get<long long>() > 100000000) {
            *error = "clip media \"" + kind + "\": \"" + key + "\" must be a whole number of at least " +
                     std::to_string(low);
            return false;
        }
        return true;
    };
    if (kind == "video") {
        std::string path;
        if (!text("path", &path)) return false;
        if (path.find('%') != std::string::npos) {
            *error = "clip media \"video\": the path may not hold '%'";
            return false;
        }
        checked["path"] = resolveHostPath(baseDir, path);
    } else if (kind == "sequence") {
        std::string pattern;
        NumberedName name;
        if (!text("pattern", &pattern)) return false;
        if (!parseNumberPattern(pattern, &name)) {
            *error = "clip media \"sequence\": the pattern needs exactly one %d (optionally %0Nd)";
            return false;
        }
        if (!number("first", 0)) return false;
        checked["pattern"] = resolveHostPath(baseDir, pattern);
    } else if (kind == "pattern") {
        if (!number("width", 1) || !number("height", 2)) return false;
        // An absent width or height reads as 0 here and so passes.
        if (checked.value("width", 0) > MAX_PICTURE_SIDE || checked.value("height", 0) > MAX_PICTURE_SIDE) {
            *error = "clip media \"pattern\": width and height are at most " + std::to_string(MAX_PICTURE_SIDE);
            return false;
        }
    } else {
        *error = "clip media: unknown kind \"" + kind + "\" (video, sequence or pattern)";
        return false;
    }
    *out = checked;
    return true;
}
