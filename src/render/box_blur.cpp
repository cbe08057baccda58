#include "render/box_blur.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "render/blits.h"
#include "render/cpu_features.h"
#include "render/picture_access.h"
#include "render/row_bands.h"
#include "vornimate4/log.h"
#include "vornimate4/memory.h"

namespace {

// Larger radii than this would overflow the exact reciprocal below; no picture
// the host can allocate comes near it.
constexpr int MAX_RADIUS = 32767;

// Byte offsets of the channels in a colour pixel word as it lies in memory.
constexpr int ALPHA_BYTE = 0, CR_BYTE = 1, CB_BYTE = 2, Y_BYTE = 3;

// floor(n / d) as (n x m) >> k for every sum n <= 255 d of a window d
// pixels wide: m = ceil(2^k / d) = (2^k + e) / d with 0 <= e < d, so
// n m / 2^k = n / d + n e / (d 2^k), which stays below the next whole number
// while n e < 2^k, i.e. for 2^k > 255 d^2. The smallest such k keeps m below
// 2^26 for every window (d < 65535), so that n x m is a 32 x 32-bit product,
// which vectorises.
struct Divider {
    uint32_t m;
    int k;
    explicit Divider(uint32_t d) : m(0), k(0) {
        const uint64_t bound = 255 * uint64_t(d) * uint64_t(d);
        while ((uint64_t(1) << k) <= bound) ++k;
        m = uint32_t(((uint64_t(1) << k) + d - 1) / d);
    }
    uint32_t operator()(uint32_t n) const { return uint32_t((uint64_t(n) * m) >> k); }
};

// sums[i] divided as above into bytes. Built for AVX2 as well, taken when
// the processor has it (as is slideSums).
VOR_ALWAYS_INLINE void divideSumsBody(const uint32_t* __restrict sums, uint8_t* __restrict bytes, size_t count,
                                      uint32_t m, int k) {
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t((uint64_t(sums[i]) * m) >> k);
}
VOR_TARGET_AVX2 void divideSumsAvx2(const uint32_t* sums, uint8_t* bytes, size_t count, uint32_t m, int k) {
    divideSumsBody(sums, bytes, count, m, k);
}
void divideSumsPlain(const uint32_t* sums, uint8_t* bytes, size_t count, uint32_t m, int k) {
    divideSumsBody(sums, bytes, count, m, k);
}
void divideSums(const uint32_t* sums, uint8_t* bytes, size_t count, uint32_t m, int k, bool avx2) {
    if (avx2) divideSumsAvx2(sums, bytes, count, m, k);
    else divideSumsPlain(sums, bytes, count, m, k);
}

// The running sums moved one row down: the entering row added, the leaving
// one taken away.
VOR_ALWAYS_INLINE void slideSumsBody(uint32_t* __restrict sums, const uint16_t* __restrict enter,
                                     const uint16_t* __restrict leave, size_t count) {
    for (size_t i = 0; i < count; ++i) sums[i] += uint32_t(enter[i]) - uint32_t(leave[i]);
}
VOR_TARGET_AVX2 void slideSumsAvx2(uint32_t* sums, const uint16_t* enter, const uint16_t* leave, size_t count) {
    slideSumsBody(sums, enter, leave, count);
}
void slideSumsPlain(uint32_t* sums, const uint16_t* enter, const uint16_t* leave, size_t count) {
    slideSumsBody(sums, enter, leave, count);
}
void slideSums(uint32_t* sums, const uint16_t* enter, const uint16_t* leave, size_t count, bool avx2) {
    if (avx2) slideSumsAvx2(sums, enter, leave, count);
    else slideSumsPlain(sums, enter, leave, count);
}

// The working arrays of one blur: the 16-bit horizontal averages of every
// channel, the running column sums and the clamped index tables.
struct BlurWork {
    void* block = nullptr;
    uint16_t* averages = nullptr;
    uint32_t* columnSums = nullptr;
    int32_t* addColumn = nullptr;
    int32_t* dropColumn = nullptr;
    int32_t* addRow = nullptr;
    int32_t* dropRow = nullptr;
};

bool allocWork(BlurWork* work, int w, int h, int channels) {
    size_t sums = size_t(w) * size_t(channels) * sizeof(uint32_t);
    size_t tables = 2 * (size_t(w) + size_t(h)) * sizeof(int32_t);
    size_t averages = size_t(w) * size_t(h) * size_t(channels) * sizeof(uint16_t);
    work->block = allocRecord(sums + tables + averages);
    if (!work->block) return false;
    uint8_t* p = static_cast<uint8_t*>(work->block);
    work->columnSums = reinterpret_cast<uint32_t*>(p);
    work->addColumn = reinterpret_cast<int32_t*>(p + sums);
    work->dropColumn = work->addColumn + w;
    work->addRow = work->dropColumn + w;
    work->dropRow = work->addRow + h;
    work->averages = reinterpret_cast<uint16_t*>(p + sums + tables);
    return true;
}

void freeWork(BlurWork* work) {
    freeRecord(work->block);
    work->block = nullptr;
}

// For a window of radius r over n positions: the position that enters after
// position i and the one that leaves, both clamped to 0..n-1.
void clampedIndices(int n, int r, int32_t* add, int32_t* drop) {
    for (int i = 0; i < n; ++i) {
        add[i] = i + r + 1 < n ? i + r + 1 : n - 1;
        drop[i] = i - r > 0 ? i - r : 0;
    }
}

// Blurs the channels at the given byte offsets of every pixel, in place.
template <int C>
void blurChannels(OpImage* picture, const int (&offsets)[C], int r, BlurWork* work) {
    const int w = picture->width, h = picture->height;
    const int step = picture->pixelStep;
    const Divider divide(uint32_t(2 * r + 1));
    clampedIndices(w, r, work->addColumn, work->dropColumn);
    clampedIndices(h, r, work->addRow, work->dropRow);

    // Horizontal pass into the 16-bit averages: rows are independent, so
    // they run in bands on the workers.
    forEachRowBand(h, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t* row = maskRow(picture, y);
            uint16_t* out = work->averages + size_t(y) * size_t(w) * C;
            uint32_t sum[C];
            for (int c = 0; c < C; ++c) {
                uint32_t s = uint32_t(r + 1) * row[offsets[c]];
                for (int k = 1; k <= r; ++k) s += row[(k < w ? k : w - 1) * step + offsets[c]];
                sum[c] = s;
            }
            for (int x = 0; x < w; ++x) {
                const uint8_t* enter = row + work->addColumn[x] * step;
                const uint8_t* leave = row + work->dropColumn[x] * step;
                for (int c = 0; c < C; ++c) {
                    out[x * C + c] = uint16_t(divide(sum[c]));
                    sum[c] += enter[offsets[c]];
                    sum[c] -= leave[offsets[c]];
                }
            }
        }
    });

    // Vertical pass over the averages with one running sum per column and
    // channel, written back as bytes. Each row's sums depend on the row
    // above, so this pass runs in bands of columns instead, each band with
    // its own stretch of the sums.
    const size_t rowValues = size_t(w) * C;
    const bool avx2 = processorHasAvx2();
    forEachRowBand(w, [&](int firstColumn, int endColumn) {
        const size_t begin = size_t(firstColumn) * C, end = size_t(endColumn) * C;
        uint32_t* sums = work->columnSums;
        const uint16_t* first = work->averages;
        for (size_t i = begin; i < end; ++i) sums[i] = uint32_t(r + 1) * first[i];
        for (int k = 1; k <= r; ++k) {
            const uint16_t* row = work->averages + size_t(k < h ? k : h - 1) * rowValues;
            for (size_t i = begin; i < end; ++i) sums[i] += row[i];
        }
        // The quotients go through a small stack buffer, a stretch of
        // columns at a time, so that the division runs as one vector loop.
        constexpr int STRETCH = 512;
        uint8_t bytes[STRETCH * C];
        for (int y = 0; y < h; ++y) {
            uint8_t* out = maskRow(picture, y);
            for (int x0 = firstColumn; x0 < endColumn; x0 += STRETCH) {
                const int count = endColumn - x0 < STRETCH ? endColumn - x0 : STRETCH;
                divideSums(sums + size_t(x0) * C, bytes, size_t(count) * C, divide.m, divide.k, avx2);
                for (int x = 0; x < count; ++x)
                    for (int c = 0; c < C; ++c) out[(x0 + x) * step + offsets[c]] = bytes[x * C + c];
            }
            const size_t enter = size_t(work->addRow[y]) * rowValues;
            const size_t leave = size_t(work->dropRow[y]) * rowValues;
            slideSums(sums + begin, work->averages + enter + begin, work->averages + leave + begin, end - begin,
                      avx2);
        }
    });
}

// A new picture grown by `margin` on every side, filled with `fill`; null
// (logged) on failure.
OpImage* newGrownPicture(const OpImage* picture, int margin, uint32_t fill) {
    OpImage* out = opAllocImage(picture->width + 2 * margin, picture->height + 2 * margin, int(picture->kind),
                                OP_ALLOC_PLAIN);
    if (!out) {
        LOG_ERROR();
        return nullptr;
    }
    for (int y = 0; y < out->height; ++y) {
        if (picture->kind == OP_KIND_MASK) {
            std::memset(maskRow(out, y), int(fill & 0xFF), size_t(out->width));
        } else {
            uint32_t* row = colourRow(out, y);
            for (int x = 0; x < out->width; ++x) row[x] = fill;
        }
    }
    return out;
}

bool usable(const OpImage* picture, uint32_t kind) { return picture && picture->data && picture->kind == kind; }

// The common end of the three enlarging blurs: working arrays for the grown
// picture, the input replaced by it, the channels blurred. On failure
// (logged) the grown picture is freed and the input stays.
template <int C>
bool finishGrownBlur(Picture& slot, Picture& grown, const int (&offsets)[C], int r) {
    BlurWork work;
    if (!allocWork(&work, grown->width, grown->height, C)) {
        LOG_ERROR();
        return false;
    }
    slot = std::move(grown);
    blurChannels(slot.get(), offsets, r, &work);
    freeWork(&work);
    return true;
}

// An empty slot is a caller's fault: logged, nothing blurred.
bool holdsPicture(const Picture& slot) {
    if (slot) return true;
    LOG_ERROR();
    return false;
}

// True when every pixel of the picture whose alpha is not 0 has the
// colour's Cb and Cr.
bool chromaEverywhere(const OpImage* picture, uint32_t colour) {
    const uint32_t chroma = colour & 0x00FFFF00u;
    for (int y = 0; y < picture->height; ++y) {
        const uint32_t* row = colourRow(picture, y);
        bool same = true;
        for (int x = 0; x < picture->width; ++x) same &= (row[x] & 0xFF) == 0 || (row[x] & 0x00FFFF00u) == chroma;
        if (!same) return false;
    }
    return true;
}

int limitRadius(int radius) { return radius > MAX_RADIUS ? MAX_RADIUS : radius; }

}  // namespace

void boxBlurFilter(OpImage* picture, int radius) {
    if (radius < 1 || !picture) return;
    assert(usable(picture, OP_KIND_COLOUR));
    const int r = limitRadius(radius);
    static const int offsets[3] = {Y_BYTE, CB_BYTE, CR_BYTE};
    BlurWork work;
    if (!allocWork(&work, picture->width, picture->height, 3)) {
        LOG_ERROR();
        return;
    }
    blurChannels(picture, offsets, r, &work);
    freeWork(&work);
}

bool boxBlurColourAlpha(Picture& slot, int radius, uint32_t colour) {
    if (radius < 1) return true;
    if (!holdsPicture(slot)) return false;
    const OpImage* picture = slot.get();
    assert(usable(picture, OP_KIND_COLOUR));
    const int r = limitRadius(radius);
    Picture grown(newGrownPicture(picture, 2 * r, colour & 0xFFFFFF00u));
    if (!grown) return false;
    blitKeyed(picture, grown.get(), int16_t(2 * r), int16_t(2 * r));
    // When every visible pixel has the colour's chroma (a shadow always has)
    // the grown picture's chroma is one value, which a blur leaves as it is.
    if (chromaEverywhere(picture, colour)) {
        static const int alphaOnly[1] = {ALPHA_BYTE};
        return finishGrownBlur(slot, grown, alphaOnly, r);
    }
    static const int offsets[3] = {ALPHA_BYTE, CR_BYTE, CB_BYTE};
    return finishGrownBlur(slot, grown, offsets, r);
}

bool boxBlurWithBackdrop(Picture& slot, int radius, const OpImage* backdrop, int x, int y) {
    if (radius < 1) return true;
    if (!holdsPicture(slot)) return false;
    const OpImage* picture = slot.get();
    assert(usable(picture, OP_KIND_COLOUR));
    const int r = limitRadius(radius);
    Picture grown(newGrownPicture(picture, 2 * r, TRANSPARENT_BLACK));
    if (!grown) return false;
    if (usable(backdrop, OP_KIND_COLOUR))
        blitClearKey(backdrop, grown.get(), int16_t(x - 2 * r), int16_t(y - 2 * r));
    blitKeyed(picture, grown.get(), int16_t(2 * r), int16_t(2 * r));
    static const int offsets[4] = {ALPHA_BYTE, CR_BYTE, CB_BYTE, Y_BYTE};
    return finishGrownBlur(slot, grown, offsets, r);
}

bool featherMask(Picture& slot, int radius) {
    if (radius < 1) return true;
    if (!holdsPicture(slot)) return false;
    const OpImage* mask = slot.get();
    assert(usable(mask, OP_KIND_MASK));
    const int r = limitRadius(radius);
    Picture grown(newGrownPicture(mask, r, 0));
    if (!grown) return false;
    blitImage(mask, grown.get(), int16_t(r), int16_t(r));
    static const int offsets[1] = {0};
    return finishGrownBlur(slot, grown, offsets, r);
}
