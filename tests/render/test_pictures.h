// Small helpers for picture tests: owned host pictures, pixel access and a
// naive box blur to check the running-sum one against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "host/op.h"
#include "render/picture.h"

inline Picture colourPicture(int width, int height, uint32_t fill = 0x10808000u) {
    OpImage* p = opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    EXPECT_NE(p, nullptr);
    if (p) std::fill_n(static_cast<uint32_t*>(p->data), size_t(width) * size_t(height), fill);
    return Picture(p);
}

inline Picture maskPicture(int width, int height, uint8_t fill = 0) {
    OpImage* p = opAllocImage(width, height, OP_KIND_MASK, OP_ALLOC_PLAIN);
    EXPECT_NE(p, nullptr);
    if (p) std::fill_n(static_cast<uint8_t*>(p->data), size_t(width) * size_t(height), fill);
    return Picture(p);
}

inline uint32_t& word(OpImage* p, int x, int y) { return static_cast<uint32_t*>(p->data)[y * p->width + x]; }
inline uint8_t& byte(OpImage* p, int x, int y) { return static_cast<uint8_t*>(p->data)[y * p->width + x]; }
inline uint32_t word(const Picture& p, int x, int y) { return word(p.get(), x, y); }

// Pixel positions (x, y).
using Points = std::set<std::pair<int, int>>;

// Every pixel of a colour picture that differs from `background`.
inline Points changedPixels(const Picture& picture, uint32_t background) {
    Points changed;
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x)
            if (word(picture, x, y) != background) changed.insert({x, y});
    return changed;
}

inline uint32_t yuva(uint32_t y, uint32_t cb, uint32_t cr, uint32_t a) { return y << 24 | cb << 16 | cr << 8 | a; }
inline uint32_t alphaOfWord(uint32_t w) { return w & 0xFF; }
inline uint32_t lumaOfWord(uint32_t w) { return w >> 24; }

// Naive box blur of one 8-bit channel plane (w x h): for every pixel the sum
// over 2r + 1 clamped neighbours across, truncated, then the same down.
inline std::vector<int> naiveBoxBlur(const std::vector<int>& plane, int w, int h, int r) {
    auto clampTo = [](int v, int n) { return std::min(std::max(v, 0), n - 1); };
    std::vector<int> across(plane.size()), down(plane.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -r; k <= r; ++k) sum += plane[y * w + clampTo(x + k, w)];
            across[y * w + x] = sum / (2 * r + 1);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -r; k <= r; ++k) sum += across[clampTo(y + k, h) * w + x];
            down[y * w + x] = sum / (2 * r + 1);
        }
    return down;
}

// One byte channel (shift 24 Y, 16 Cb, 8 Cr, 0 alpha) of a colour picture as
// a plane.
inline std::vector<int> channelPlane(const OpImage* p, int shift) {
    std::vector<int> plane(size_t(p->width) * size_t(p->height));
    const uint32_t* words = static_cast<const uint32_t*>(p->data);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = int((words[i] >> shift) & 0xFF);
    return plane;
}
