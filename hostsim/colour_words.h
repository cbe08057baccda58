// RGB to colour words (Y<<24 | Cb<<16 | Cr<<8 | A), BT.601 studio range,
// rounded half up, in integers: the exact value of
//   Y  =  16 + 219 (0.299 R + 0.587 G + 0.114 B) / 255
//   Cb = 128 + 224 (-0.168736 R - 0.331264 G + 0.5 B) / 255
//   Cr = 128 + 224 (0.5 R - 0.418688 G - 0.081312 B) / 255
// as a fraction of whole numbers. The host's conversion has always been the
// double form of these sums; both agree on every RGB value except where Y
// is exactly a half (194 of the 2^24 colours), where the double sum lands a
// hair either side of the half. There the double form decides, so the bytes
// stay what they always were.
#pragma once

#include <cstdint>

// Y of the double form (used at the exact halves only).
uint32_t doubleFormLuma(uint32_t r, uint32_t g, uint32_t b);

inline uint32_t rgbToColourWord(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Each channel is 16 + n / d (128 + n / d): round half up as
    // floor((2 (16 d + n) + d) / (2 d)). Cb and Cr never fall on a half.
    constexpr int64_t LUMA_DIVISOR = 255 * 1000;
    constexpr int64_t CHROMA_DIVISOR = 255 * 1000000;
    const int64_t R = r, G = g, B = b;
    const int64_t luma = 2 * (16 * LUMA_DIVISOR + 219 * (299 * R + 587 * G + 114 * B)) + LUMA_DIVISOR;
    const int64_t cb = 2 * (128 * CHROMA_DIVISOR + 224 * (-168736 * R - 331264 * G + 500000 * B)) + CHROMA_DIVISOR;
    const int64_t cr = 2 * (128 * CHROMA_DIVISOR + 224 * (500000 * R - 418688 * G - 81312 * B)) + CHROMA_DIVISOR;
    uint32_t y = uint32_t(luma / (2 * LUMA_DIVISOR));
    if (luma % (2 * LUMA_DIVISOR) == 0) y = doubleFormLuma(r, g, b);
    return y << 24 | uint32_t(cb / (2 * CHROMA_DIVISOR)) << 16 | uint32_t(cr / (2 * CHROMA_DIVISOR)) << 8 | (a & 0xFF);
}
