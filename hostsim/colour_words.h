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

// Each channel is 16 + n / d (128 + n / d): round half up as
// floor((2 (16 d + n) + d) / (2 d)). The chroma sums are taken over a
// divisor of 255 x 15625 (the coefficients' millionths share a factor of
// 16, and 224 one of 4 with it), so every sum fits in 32 bits. Cb and Cr
// never fall on a half.
namespace colour_words_detail {
constexpr int32_t LUMA_DIVISOR = 255 * 1000;
constexpr int32_t CHROMA_DIVISOR = 255 * 15625;
constexpr uint32_t LUMA_STEP = 2 * LUMA_DIVISOR, CHROMA_STEP = 2 * CHROMA_DIVISOR;
}  // namespace colour_words_detail

// The colour word with Y taken from the integer sum alone; *onHalf tells
// whether Y lies exactly on a half (the word then takes doubleFormLuma's Y).
// Free of branches, so that rows of it vectorise.
inline uint32_t colourWordBySums(uint32_t r, uint32_t g, uint32_t b, uint32_t a, bool* onHalf) {
    using namespace colour_words_detail;
    const int32_t R = int32_t(r & 0xFF), G = int32_t(g & 0xFF), B = int32_t(b & 0xFF);
    const uint32_t luma = uint32_t(2 * (16 * LUMA_DIVISOR + 219 * (299 * R + 587 * G + 114 * B)) + LUMA_DIVISOR);
    const uint32_t cb =
        uint32_t(2 * (128 * CHROMA_DIVISOR + 56 * (-10546 * R - 20704 * G + 31250 * B)) + CHROMA_DIVISOR);
    const uint32_t cr = uint32_t(2 * (128 * CHROMA_DIVISOR + 56 * (31250 * R - 26168 * G - 5082 * B)) + CHROMA_DIVISOR);
    const uint32_t y = luma / LUMA_STEP;
    *onHalf = luma == y * LUMA_STEP;
    return y << 24 | (cb / CHROMA_STEP) << 16 | (cr / CHROMA_STEP) << 8 | (a & 0xFF);
}

inline uint32_t rgbToColourWord(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    bool onHalf = false;
    const uint32_t word = colourWordBySums(r, g, b, a, &onHalf);
    if (onHalf) return doubleFormLuma(r & 0xFF, g & 0xFF, b & 0xFF) << 24 | (word & 0xFFFFFF);
    return word;
}

// Colour words to RGB, the host's conversion (vgYUV2RGB):
//   R = Y' + 1.402 Cr',  G = Y' - 0.344136 Cb' - 0.714136 Cr',  B = Y' + 1.772 Cb'
// with Y' = (Y - 16) 255 / 219 and Cb', Cr' = (C - 128) 255 / 224, each
// clamped to 0 .. 255 and rounded half away from zero. Its double form is
// the definition; this is the same in integers: every channel is n / D for
// the whole numbers below (D = 219 x 224 x 10^6), rounded as
// floor((2 n + D) / (2 D)). Where n / D lies within a hair of a half the
// double sum decides, as it always has, so every colour word gives the bytes
// it always gave (checked over all of them by the tests).
namespace colour_words_detail {
constexpr int64_t RGB_DIVISOR = int64_t(219) * 224 * 1000000;
// Within this much of a half (of the doubled numerator) the double form decides.
constexpr int64_t NEAR_HALF = RGB_DIVISOR / 1000000;
struct RgbTerms {
    int64_t luma[256], redCr[256], greenCb[256], greenCr[256], blueCb[256];
};
constexpr RgbTerms makeRgbTerms() {
    RgbTerms t{};
    for (int v = 0; v < 256; ++v) {
        t.luma[v] = int64_t(255) * (v - 16) * 224 * 1000000;
        t.redCr[v] = int64_t(255) * 1402000 * 219 * (v - 128);
        t.greenCb[v] = -int64_t(255) * 344136 * 219 * (v - 128);
        t.greenCr[v] = -int64_t(255) * 714136 * 219 * (v - 128);
        t.blueCb[v] = int64_t(255) * 1772000 * 219 * (v - 128);
    }
    return t;
}
inline constexpr RgbTerms RGB_TERMS = makeRgbTerms();
}  // namespace colour_words_detail

// One channel n / RGB_DIVISOR clamped and rounded; -1 when it lies too near
// a half to be told apart from the double form's answer.
inline int roundedRgbChannel(int64_t n) {
    using namespace colour_words_detail;
    if (n <= 0) return 0;
    if (n >= 255 * RGB_DIVISOR) return 255;
    const int64_t doubled = 2 * n + RGB_DIVISOR;
    const int64_t rest = doubled % (2 * RGB_DIVISOR);
    if (rest < NEAR_HALF || rest > 2 * RGB_DIVISOR - NEAR_HALF) return -1;
    return int(doubled / (2 * RGB_DIVISOR));
}

// The double form (vgYUV2RGB), for the words near a half.
uint32_t doubleFormRgb(uint32_t yuva);

// R<<24 | G<<16 | B<<8 | A of a colour word, as vgYUV2RGB gives it.
inline uint32_t rgbOfColourWord(uint32_t yuva) {
    using namespace colour_words_detail;
    const uint32_t y = yuva >> 24, cb = (yuva >> 16) & 0xFF, cr = (yuva >> 8) & 0xFF;
    const int64_t luma = RGB_TERMS.luma[y];
    const int r = roundedRgbChannel(luma + RGB_TERMS.redCr[cr]);
    const int g = roundedRgbChannel(luma + RGB_TERMS.greenCb[cb] + RGB_TERMS.greenCr[cr]);
    const int b = roundedRgbChannel(luma + RGB_TERMS.blueCb[cb]);
    if ((r | g | b) < 0) return doubleFormRgb(yuva);
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | (yuva & 0xFF);
}

// A row of colour words as B, G, R, A bytes (one little-endian word a
// pixel), A the word's own alpha or, with `opaque`, 255: rgbOfColourWord's
// bytes for every word, in a form that vectorises (see picture_export.cpp).
void colourWordsToBgra(const uint32_t* words, int count, uint32_t* bgra, bool opaque);
