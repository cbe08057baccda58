// Conversion between RGB (R<<24 | G<<16 | B<<8 | A) and colour pixel words
// (Y<<24 | Cb<<16 | Cr<<8 | A), BT.601 studio range, rounded to nearest
// (RGB to words in integers: see colour_words.h).
#include <algorithm>
#include <cmath>

#include "host/vg.h"
#include "hostsim/colour_words.h"

uint32_t doubleFormLuma(uint32_t r, uint32_t g, uint32_t b) {
    double y = 16.0 + 219.0 * (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
    return uint32_t(std::clamp(y, 16.0, 235.0) + 0.5);
}

uint32_t doubleFormRgb(uint32_t yuva) {
    double y = (double((yuva >> 24) & 0xFF) - 16.0) * 255.0 / 219.0;
    double cb = (double((yuva >> 16) & 0xFF) - 128.0) * 255.0 / 224.0;
    double cr = (double((yuva >> 8) & 0xFF) - 128.0) * 255.0 / 224.0;
    double r = y + 1.402 * cr;
    double g = y - 0.344136 * cb - 0.714136 * cr;
    double b = y + 1.772 * cb;
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | (yuva & 0xFF);
}

extern "C" {

uint32_t vgRGB2YUV(uint32_t rgba) {
    return rgbToColourWord((rgba >> 24) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF);
}

uint32_t vgYUV2RGB(uint32_t yuva) { return rgbOfColourWord(yuva); }

}  // extern "C"
