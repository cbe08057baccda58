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
    // floor((2 (16 d + n) + d) / (2 d)). The chroma sums are taken over a
    // divisor of 255 x 15625 (the coefficients' millionths share a factor of
    // 16, and 224 one of 4 with it), so every sum fits in 32 bits. Cb and Cr
    // never fall on a half.
    constexpr int32_t LUMA_DIVISOR = 255 * 1000;
    constexpr int32_t CHROMA_DIVISOR = 255 * 15625;
    const int32_t R = int32_t(r & 0xFF), G = int32_t(g & 0xFF), B = int32_t(b & 0xFF);
    const uint32_t luma = uint32_t(2 * (16 * LUMA_DIVISOR + 219 * (299 * R + 587 * G + 114 * B)) + LUMA_DIVISOR);
    const uint32_t cb =
        uint32_t(2 * (128 * CHROMA_DIVISOR + 56 * (-10546 * R - 20704 * G + 31250 * B)) + CHROMA_DIVISOR);
    const uint32_t cr =
        uint32_t(2 * (128 * CHROMA_DIVISOR + 56 * (31250 * R - 26168 * G - 5082 * B)) + CHROMA_DIVISOR);
    constexpr uint32_t LUMA_STEP = 2 * LUMA_DIVISOR, CHROMA_STEP = 2 * CHROMA_DIVISOR;
    uint32_t y = luma / LUMA_STEP;
    if (luma % LUMA_STEP == 0) y = doubleFormLuma(r & 0xFF, g & 0xFF, b & 0xFF);
    return y << 24 | (cb / CHROMA_STEP) << 16 | (cr / CHROMA_STEP) << 8 | (a & 0xFF);
}
