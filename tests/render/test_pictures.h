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

// Pixel access through the row step: the stand-in may pad rows.
inline uint32_t* wordRow(OpImage* p, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(p->data) + size_t(y) * size_t(p->rowStep));
}
inline const uint32_t* wordRow(const OpImage* p, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(p->data) + size_t(y) * size_t(p->rowStep));
}
inline uint8_t* byteRow(OpImage* p, int y) { return static_cast<uint8_t*>(p->data) + size_t(y) * size_t(p->rowStep); }
inline uint32_t& word(OpImage* p, int x, int y) { return wordRow(p, y)[x]; }
inline uint8_t& byte(OpImage* p, int x, int y) { return byteRow(p, y)[x]; }

// Every pixel of a picture set to one value.
inline void fillWords(OpImage* p, uint32_t fill) {
    for (int y = 0; y < p->height; ++y) std::fill_n(wordRow(p, y), p->width, fill);
}
inline void fillBytes(OpImage* p, uint8_t fill) {
    for (int y = 0; y < p->height; ++y) std::fill_n(byteRow(p, y), p->width, fill);
}

inline Picture colourPicture(int width, int height, uint32_t fill = 0x10808000u) {
    OpImage* p = opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    EXPECT_NE(p, nullptr);
    if (p) fillWords(p, fill);
    return Picture(p);
}

inline Picture maskPicture(int width, int height, uint8_t fill = 0) {
    OpImage* p = opAllocImage(width, height, OP_KIND_MASK, OP_ALLOC_PLAIN);
    EXPECT_NE(p, nullptr);
    if (p) fillBytes(p, fill);
    return Picture(p);
}

inline uint32_t word(const Picture& p, int x, int y) { return word(p.get(), x, y); }

// Every pixel of a colour picture, row after row without the rows' padding.
inline std::vector<uint32_t> allWords(const OpImage* p) {
    std::vector<uint32_t> words;
    words.reserve(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y) words.insert(words.end(), wordRow(p, y), wordRow(p, y) + p->width);
    return words;
}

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
    // Plain pointers and ternaries: the test builds are unoptimised, and the
    // widest windows the tests blur take most of their time here.
    std::vector<int> across(plane.size()), down(plane.size());
    const int* in = plane.data();
    int* mid = across.data();
    int* out = down.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = x - r; k <= x + r; ++k) sum += in[y * w + (k < 0 ? 0 : k >= w ? w - 1 : k)];
            mid[y * w + x] = sum / (2 * r + 1);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = y - r; k <= y + r; ++k) sum += mid[(k < 0 ? 0 : k >= h ? h - 1 : k) * w + x];
            out[y * w + x] = sum / (2 * r + 1);
        }
    return down;
}

// One byte channel (shift 24 Y, 16 Cb, 8 Cr, 0 alpha) of a colour picture as
// a plane.
inline std::vector<int> channelPlane(const OpImage* p, int shift) {
    std::vector<int> plane;
    plane.reserve(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) plane.push_back(int((wordRow(p, y)[x] >> shift) & 0xFF));
    return plane;
}
