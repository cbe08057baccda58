// Small helpers shared by the picture operations: row access, the parts of a
// colour pixel word and the exact integer division by 255 of the blends.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstddef>
#include <cstdint>

#include "host/op.h"

// The transparent black colour word: Y 16, Cb 128, Cr 128, alpha 0.
constexpr uint32_t TRANSPARENT_BLACK = 0x10808000u;

inline uint32_t* colourRow(OpImage* picture, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep));
}
inline const uint32_t* colourRow(const OpImage* picture, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->data) +
                                             size_t(y) * size_t(picture->rowStep));
}
inline uint8_t* maskRow(OpImage* picture, int y) {
    return static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep);
}
inline const uint8_t* maskRow(const OpImage* picture, int y) {
    return static_cast<const uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep);
}

inline uint32_t lumaOf(uint32_t word) { return word >> 24; }
inline uint32_t cbOf(uint32_t word) { return (word >> 16) & 0xFF; }
inline uint32_t crOf(uint32_t word) { return (word >> 8) & 0xFF; }
inline uint32_t alphaOf(uint32_t word) { return word & 0xFF; }
inline uint32_t withAlpha(uint32_t word, uint32_t alpha) { return (word & 0xFFFFFF00u) | (alpha & 0xFF); }

// n / 255 truncated, exact for 0 <= n <= 65025 = 255 x 255: every weighted
// mix of two bytes whose weights add up to 255.
constexpr uint32_t div255(uint32_t n) { return (n + 1 + (n >> 8)) >> 8; }

namespace picture_access_check {
constexpr bool div255IsExact() {
    for (uint32_t n = 0; n <= 255 * 255; ++n)
        if (div255(n) != n / 255) return false;
    return true;
}
static_assert(div255IsExact(), "div255 must equal n / 255 up to 255 x 255");
}  // namespace picture_access_check

// (a x s + (255 - a) x d) / 255 truncated, one channel.
inline uint32_t mixByte(uint32_t s, uint32_t d, uint32_t a) { return div255(s * a + d * (255 - a)); }

// Three channels Y, Cb, Cr of `top` mixed over `bottom` by weight a (0..255);
// the result's alpha byte is `alpha`.
inline uint32_t mixColour(uint32_t top, uint32_t bottom, uint32_t a, uint32_t alpha) {
    return mixByte(lumaOf(top), lumaOf(bottom), a) << 24 | mixByte(cbOf(top), cbOf(bottom), a) << 16 |
           mixByte(crOf(top), crOf(bottom), a) << 8 | (alpha & 0xFF);
}

// A double truncated towards zero into a signed 16-bit value, held at the
// range's ends (NaN gives 0), so that no out-of-range conversion happens.
inline int16_t truncToInt16(double v) {
    if (!(v == v)) return 0;
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return int16_t(v);
}

// A double truncated into a signed 16-bit value as above, raised by 1 when
// odd: the sizes and offsets derived for drawing are even.
inline int16_t truncToEvenInt16(double v) {
    const int16_t t = truncToInt16(v);
    return (t & 1) ? int16_t(t + 1) : t;
}
