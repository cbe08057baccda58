// Little-endian reading and writing of the module's files, one field at a
// time. Files are never dumped or loaded as structs.
//
// A read that finds fewer bytes than the field needs fails: the reader
// answers zeros from then on and reports failed(). A write that does not
// write all its bytes fails the same way and writes nothing more.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class ByteReader {
public:
    explicit ByteReader(FILE* file) : file_(file) {}

    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    uint16_t u16();
    int16_t i16() { return int16_t(u16()); }
    double f64();
    // Reads `size` raw bytes; after a failure their contents are unspecified.
    void bytes(void* out, size_t size);
    // Reads a whole buffer of 16-bit characters.
    void text16(char16_t* out, size_t count);

    bool failed() const { return failed_; }

private:
    bool take(uint8_t* out, size_t size);
    FILE* file_;
    bool failed_ = false;
};

class ByteWriter {
public:
    explicit ByteWriter(FILE* file) : file_(file) {}

    void u32(uint32_t value);
    void i32(int32_t value) { u32(uint32_t(value)); }
    void u16(uint16_t value);
    void i16(int16_t value) { u16(uint16_t(value)); }
    void f64(double value);
    void bytes(const void* data, size_t size);
    void text16(const char16_t* text, size_t count);

    bool failed() const { return failed_; }

private:
    FILE* file_;
    bool failed_ = false;
};
