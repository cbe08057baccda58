// Project files written byte by byte at the documented offsets, without the
// module's own writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct FileBytes {
    std::string data;
    explicit FileBytes(size_t size) : data(size, '\0') {}
    void u8(size_t at, uint8_t v) { data.at(at) = char(v); }
    void u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(at + i, uint8_t(v >> (8 * i)));
    }
    void i32(size_t at, int32_t v) { u32(at, uint32_t(v)); }
    void i16(size_t at, int16_t v) {
        u8(at, uint8_t(uint16_t(v)));
        u8(at + 1, uint8_t(uint16_t(v) >> 8));
    }
    void f64(size_t at, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) u8(at + i, uint8_t(bits >> (8 * i)));
    }
    // 16-bit characters from ASCII.
    void text16(size_t at, const char* text) {
        for (size_t i = 0; text[i]; ++i) i16(at + 2 * i, int16_t(text[i]));
    }
    void text8(size_t at, const char* text) {
        for (size_t i = 0; text[i]; ++i) u8(at + i, uint8_t(text[i]));
    }
    void fill(size_t at, size_t count, uint8_t v) {
        for (size_t i = 0; i < count; ++i) u8(at + i, v);
    }
};

// Offsets of the fields of a keyframe record.
inline void putKeyframe(FileBytes& b, size_t at, int32_t kind, int16_t x, int16_t y, int32_t frame, int seed) {
    b.i32(at + 0, kind);
    b.i16(at + 4, x);
    b.i16(at + 6, y);
    b.i32(at + 8, frame);
    b.i32(at + 12, 2);                  // segmentShape
    b.i32(at + 16, 3);                  // easeOut
    b.i32(at + 20, 4);                  // easeIn
    b.i16(at + 24, int16_t(2 + seed));  // crop left, top, right, bottom
    b.i16(at + 26, 4);
    b.i16(at + 28, 600);
    b.i16(at + 30, 400);
    b.i16(at + 32, int16_t(200 + seed));   // width
    b.i16(at + 34, 150);                   // height
    b.u32(at + 36, 1);                     // keepAspect
    b.u32(at + 40, uint32_t(128 + seed));  // opacity
    b.f64(at + 44, 45.5 + seed);           // rotation
    b.i32(at + 52, 2);                     // rotationDirection
    b.u32(at + 56, 3);                     // extraTurns
}

// Offsets of the stored fields the range tests patch: within the header,
// within a layer block, within a keyframe record.
namespace stored {
constexpr size_t HEADER_SIZE = 316;
constexpr size_t ACTIVE_TAB = 40;

constexpr size_t FILTER_STRENGTH = 252;
constexpr size_t TEXT_ABSOLUTE_SIZE = 780;
constexpr size_t TEXT_RELATIVE_SIZE = 784;
constexpr size_t BORDER_ON = 2148;
constexpr size_t BORDER_FILL = 2152;
constexpr size_t BORDER_WIDTH = 2276;
constexpr size_t SOFT_EDGE = 2280;
constexpr size_t SHADOW_SOFTNESS = 2284;
constexpr size_t SHADOW_ON = 2296;
constexpr size_t SHADOW_DISTANCE = 2308;
constexpr size_t FIRST_KEYFRAME = 2452;
constexpr size_t KEYFRAME_SIZE = 60;
// After K keyframes and no tracking results.
constexpr size_t trackingSmoothing(size_t keyframes) { return FIRST_KEYFRAME + KEYFRAME_SIZE * keyframes + 24; }
constexpr size_t trackingInterval(size_t keyframes) { return trackingSmoothing(keyframes) + 4; }
constexpr size_t trackingAnchor(size_t keyframes) { return trackingSmoothing(keyframes) + 8; }

constexpr size_t KEYFRAME_OPACITY = 40;
constexpr size_t KEYFRAME_ROTATION = 44;
constexpr size_t KEYFRAME_EXTRA_TURNS = 56;
}  // namespace stored
