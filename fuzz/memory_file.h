// The fuzz input as a read-only stream, so that the readers run on memory
// without touching the file system.
#pragma once

#include <cstdint>
#include <cstdio>

inline FILE* openInput(const uint8_t* data, size_t size) {
    static const uint8_t empty[1] = {0};
    // A stream over zero bytes is refused: an empty input is one byte read as none.
    FILE* file =
        size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : fmemopen(const_cast<uint8_t*>(empty), 1, "rb");
    if (file && !size) std::fgetc(file);
    return file;
}
