// Conversion between RGB (R<<24 | G<<16 | B<<8 | A) and colour pixel words
// (Y<<24 | Cb<<16 | Cr<<8 | A), BT.601 studio range, rounded to nearest.
#include <algorithm>
#include <cmath>

#include "host/vg.h"

extern "C" {

uint32_t vgRGB2YUV(uint32_t rgba) {
    double r = (rgba >> 24) & 0xFF, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
    double y = 16.0 + 219.0 * (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
    double cb = 128.0 + 224.0 * (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255.0;
    double cr = 128.0 + 224.0 * (0.5 * r - 0.418688 * g - 0.081312 * b) / 255.0;
    // Rounded half up, as lround does for these positive values, without a
    // call per channel: every picture read converts each of its pixels.
    auto byte = [](double v, double lo, double hi) { return uint32_t(std::clamp(v, lo, hi) + 0.5); };
    return byte(y, 16, 235) << 24 | byte(cb, 16, 240) << 16 | byte(cr, 16, 240) << 8 | (rgba & 0xFF);
}

uint32_t vgYUV2RGB(uint32_t yuva) {
    double y = (double((yuva >> 24) & 0xFF) - 16.0) * 255.0 / 219.0;
    double cb = (double((yuva >> 16) & 0xFF) - 128.0) * 255.0 / 224.0;
    double cr = (double((yuva >> 8) & 0xFF) - 128.0) * 255.0 / 224.0;
    double r = y + 1.402 * cr;
    double g = y - 0.344136 * cb - 0.714136 * cr;
    double b = y + 1.772 * cb;
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | (yuva & 0xFF);
}

}  // extern "C"
