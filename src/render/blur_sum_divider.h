// Division of a box blur's window sums by the window's width, as a multiply
// and a shift, for the blur's vector loops.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

// floor(n / d) as (n x m) >> k for every sum n <= 255 d of a window d
// pixels wide: m = ceil(2^k / d) = (2^k + e) / d with 0 <= e < d, so
// n m / 2^k = n / d + n e / (d 2^k), which stays below the next whole number
// while n e < 2^k, i.e. for 2^k > 255 d^2. The smallest such k keeps m below
// 2^26 for every window (d < 65535), so that n x m is a 32 x 32-bit product.
// Up to WINDOW_DIVIDER_32_BIT_MAX the product itself fits 32 bits (tested
// for every sum), so that a vector loop can keep eight of them in one
// register.
struct BlurSumDivider {
    uint32_t m;
    int k;
    explicit BlurSumDivider(uint32_t d) : m(0), k(0) {
        const uint64_t bound = 255 * uint64_t(d) * uint64_t(d);
        while ((uint64_t(1) << k) <= bound) ++k;
        m = uint32_t(((uint64_t(1) << k) + d - 1) / d);
    }
    uint32_t operator()(uint32_t n) const { return uint32_t((uint64_t(n) * m) >> k); }
};

constexpr uint32_t WINDOW_DIVIDER_32_BIT_MAX = 255;
