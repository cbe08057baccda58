/*
 * Converts integers, doubles and 16-bit text to and from bytes by shifting, lowest byte first.
 * Every read goes through take and every write through ByteWriter::bytes. Both set failed_ and
 * never clear it, so a caller can run through many fields and check failed() once at the end.
 */
#include "model/byte_io.h"

#include <cstring>

bool ByteReader::take(uint8_t* out, size_t size) {
    // A null file counts as a failed read.
    if (failed_ || !file_ || std::fread(out, 1, size, file_) != size) {
        failed_ = true;
        return false;
    }
    return true;
}

uint32_t ByteReader::u32() {
    uint8_t b[4];
    if (!take(b, 4)) return 0;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint16_t ByteReader::u16() {
    uint8_t b[2];
    if (!take(b, 2)) return 0;
    return uint16_t(b[0] | b[1] << 8);
}

double ByteReader::f64() {
    uint8_t b[8];
    if (!take(b, 8)) return 0.0;
    uint64_t bits = 0;
    // Runs from the last byte down so that b[0] ends lowest: bytes 1, 2 and six zeros give 0x0201.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void ByteReader::bytes(void* out, size_t size) { take(static_cast<uint8_t*>(out), size); }

void ByteReader::text16(char16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = char16_t(u16());
}

void ByteWriter::bytes(const void* data, size_t size) {
    if (failed_ || !file_ || std::fwrite(data, 1, size, file_) != size) failed_ = true;
}

void ByteWriter::u32(uint32_t value) {
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    bytes(b, 4);
}

void ByteWriter::u16(uint16_t value) {
    const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    bytes(b, 2);
}

void ByteWriter::f64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
    bytes(b, 8);
}

void ByteWriter::text16(const char16_t* text, size_t count) {
    for (size_t i = 0; i < count; ++i) u16(uint16_t(text[i]));
}
