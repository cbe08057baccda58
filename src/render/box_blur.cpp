#include "render/box_blur.h"

#include <immintrin.h>

#include <atomic>
#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

#include "model/log.h"
#include "model/memory.h"
#include "render/blits.h"
#include "render/blur_sum_divider.h"
#include "render/cpu_features.h"
#include "render/picture_access.h"
#include "render/row_bands.h"

namespace {

// Larger radii than this would overflow the exact reciprocal below; no picture
// the host can allocate comes near it.
constexpr int MAX_RADIUS = 32767;

// Byte offsets of the channels in a colour pixel word as it lies in memory.
constexpr int ALPHA_BYTE = 0, CR_BYTE = 1, CB_BYTE = 2, Y_BYTE = 3;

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
    // For the whole-word passes (below): the averages as one word a pixel,
    // in the picture's byte order, instead of `averages`.
    bool wholeWords = false;
    uint32_t* wordAverages = nullptr;
};

// Whether a blur of `channels` channels of radius r over the picture takes
// the whole-word passes: colour pictures, at least three channels, windows
// whose sums times the divider fit 32 bits, and a processor with AVX2.
bool blursWholeWords(const OpImage* picture, int channels, int r) {
    return channels >= 3 && picture->pixelStep == 4 && uint32_t(2 * r + 1) <= WINDOW_DIVIDER_32_BIT_MAX &&
           processorHasAvx2();
}

bool allocWork(BlurWork* work, const OpImage* picture, int channels, int r) {
    const int w = picture->width, h = picture->height;
    work->wholeWords = blursWholeWords(picture, channels, r);
    const size_t perPixel = work->wholeWords ? 4 : size_t(channels);
    size_t sums = size_t(w) * perPixel * sizeof(uint32_t);
    size_t tables = 2 * (size_t(w) + size_t(h)) * sizeof(int32_t);
    size_t averages = size_t(w) * size_t(h) * (work->wholeWords ? sizeof(uint32_t) : perPixel * sizeof(uint16_t));
    work->block = allocRecord(sums + tables + averages);
    if (!work->block) return false;
    uint8_t* p = static_cast<uint8_t*>(work->block);
    work->columnSums = reinterpret_cast<uint32_t*>(p);
    work->addColumn = reinterpret_cast<int32_t*>(p + sums);
    work->dropColumn = work->addColumn + w;
    work->addRow = work->dropColumn + w;
    work->dropRow = work->addRow + h;
    work->averages = reinterpret_cast<uint16_t*>(p + sums + tables);
    work->wordAverages = reinterpret_cast<uint32_t*>(p + sums + tables);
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

// The whole-word passes for colour pictures (AVX2 builds only): all four
// bytes of a pixel go through the blur side by side as 32-bit lanes, and
// the bytes that are not blurred are put back from the picture at the end.
// A horizontal average is at most 255, so the averages are kept as words
// laid out like the picture. They give the same bytes as the passes of
// blurChannels.

// Pixel x of rows a and b as eight 32-bit lanes.
VOR_TARGET_AVX2 inline __m256i pixelPair(const uint32_t* a, const uint32_t* b, int x) {
    return _mm256_cvtepu8_epi32(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(a[x])), _mm_cvtsi32_si128(int(b[x]))));
}

// Horizontal pass over rows firstRow .. endRow - 1, two rows at a time (one
// per 128-bit half).
VOR_TARGET_AVX2 void horizontalWordsAvx2(const OpImage* picture, const BlurWork* work, int r,
                                         const BlurSumDivider& divide, int firstRow, int endRow) {
    const int w = picture->width;
    const __m256i m = _mm256_set1_epi32(int(divide.m));
    const __m128i k = _mm_cvtsi32_si128(divide.k);
    const __m256i edgeCount = _mm256_set1_epi32(r + 1);
    const int32_t* const add = work->addColumn;
    const int32_t* const drop = work->dropColumn;
    for (int y = firstRow; y < endRow; y += 2) {
        const bool pair = y + 1 < endRow;
        const uint32_t* a = colourRow(picture, y);
        const uint32_t* b = pair ? colourRow(picture, y + 1) : a;
        uint32_t* outA = work->wordAverages + size_t(y) * size_t(w);
        uint32_t* outB = pair ? outA + w : outA;
        __m256i sum = _mm256_mullo_epi32(pixelPair(a, b, 0), edgeCount);
        for (int i = 1; i <= r; ++i) sum = _mm256_add_epi32(sum, pixelPair(a, b, i < w ? i : w - 1));
        for (int x = 0; x < w; ++x) {
            const __m256i q = _mm256_srl_epi32(_mm256_mullo_epi32(sum, m), k);
            const __m256i words = _mm256_packus_epi16(_mm256_packus_epi32(q, q), _mm256_setzero_si256());
            // The second row first: for a lone row both halves are the same.
            outB[x] = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(words, 1)));
            outA[x] = uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(words)));
            sum = _mm256_add_epi32(sum, _mm256_sub_epi32(pixelPair(a, b, add[x]), pixelPair(a, b, drop[x])));
        }
    }
}

// Eight words' bytes as four vectors of 32-bit lanes (two words each).
struct Bytes32 {
    __m256i v[4];
};

VOR_TARGET_AVX2 inline Bytes32 widened(const uint32_t* words) {
    const __m256i all = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    const __m128i low = _mm256_castsi256_si128(all), high = _mm256_extracti128_si256(all, 1);
    return {{_mm256_cvtepu8_epi32(low), _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(low, low)), _mm256_cvtepu8_epi32(high),
             _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(high, high))}};
}

// Where a running sum down starts at row y0: the 2r + 1 rows around it,
// clamped to the picture's h rows, are the rows first .. last once each and
// the picture's first and last rows `extraTop` and `extraBottom` times more,
// so that a start reads at most h rows however wide the window.
struct WindowStart {
    int first, last;
    uint32_t extraTop, extraBottom;
};

inline WindowStart windowStart(int y0, int r, int h) {
    return WindowStart{y0 - r > 0 ? y0 - r : 0, y0 + r < h - 1 ? y0 + r : h - 1, uint32_t(r > y0 ? r - y0 : 0),
                       uint32_t(y0 + r > h - 1 ? y0 + r - (h - 1) : 0)};
}

// The rows a band of a pass down reads before its own: no band is given
// fewer rows than that (rowBandCount).
int startRows(int r, int h) { return 2 * r + 1 < h ? 2 * r + 1 : h; }

// Vertical pass over rows firstRow .. endRow - 1, eight pixels at a time:
// the quotients packed into words, the bytes in `keep` taken from the
// picture, and the running sums (`sums`, four a column, the band's own)
// moved one row down in the same sweep. The sums start at the band's first
// row: the 2r + 1 rows around it, clamped to the picture (windowStart).
VOR_TARGET_AVX2 void verticalWordsAvx2(OpImage* picture, const BlurWork* work, int r, const BlurSumDivider& divide,
                                       uint32_t keep, int firstRow, int endRow, uint32_t* sums) {
    const int w = picture->width, h = picture->height;
    const uint32_t* const averages = work->wordAverages;
    const WindowStart start = windowStart(firstRow, r, h);
    const uint32_t* top = averages;
    const uint32_t* bottom = averages + size_t(h - 1) * size_t(w);
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c)
            sums[4 * x + c] =
                start.extraTop * ((top[x] >> (8 * c)) & 0xFF) + start.extraBottom * ((bottom[x] >> (8 * c)) & 0xFF);
    for (int i = start.first; i <= start.last; ++i) {
        const uint32_t* row = averages + size_t(i) * size_t(w);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) sums[4 * x + c] += (row[x] >> (8 * c)) & 0xFF;
    }
    const __m256i m = _mm256_set1_epi32(int(divide.m));
    const __m128i shift = _mm_cvtsi32_si128(divide.k);
    const __m256i kept = _mm256_set1_epi32(int(keep));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int y = firstRow; y < endRow; ++y) {
        uint32_t* out = colourRow(picture, y);
        const uint32_t* enter = averages + size_t(work->addRow[y]) * size_t(w);
        const uint32_t* leave = averages + size_t(work->dropRow[y]) * size_t(w);
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(sums + size_t(x) * 4);
            __m256i s[4], q[4];
            for (int i = 0; i < 4; ++i) {
                s[i] = _mm256_loadu_si256(at + i);
                q[i] = _mm256_srl_epi32(_mm256_mullo_epi32(s[i], m), shift);
            }
            // Packing works within 128-bit halves: the words come out in the
            // order 0 2 4 6 1 3 5 7 and are put back in order.
            const __m256i low = _mm256_packus_epi32(q[0], q[1]), high = _mm256_packus_epi32(q[2], q[3]);
            const __m256i words = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order);
            __m256i* target = reinterpret_cast<__m256i*>(out + x);
            const __m256i before = _mm256_loadu_si256(target);
            _mm256_storeu_si256(target,
                                _mm256_or_si256(_mm256_and_si256(before, kept), _mm256_andnot_si256(kept, words)));
            const Bytes32 entering = widened(enter + x), leaving = widened(leave + x);
            for (int i = 0; i < 4; ++i)
                _mm256_storeu_si256(at + i, _mm256_add_epi32(s[i], _mm256_sub_epi32(entering.v[i], leaving.v[i])));
        }
        for (; x < w; ++x) {
            uint32_t* at = sums + size_t(x) * 4;
            uint32_t word = 0;
            for (int c = 0; c < 4; ++c) word |= divide(at[c]) << (8 * c);
            out[x] = (out[x] & keep) | (word & ~keep);
            for (int c = 0; c < 4; ++c) at[c] += ((enter[x] >> (8 * c)) & 0xFF) - ((leave[x] >> (8 * c)) & 0xFF);
        }
    }
}

// The quotient of a window sum as the divider gives it: in 32 bits for the
// windows whose products fit them (so that the loops vectorise), else in 64.
VOR_ALWAYS_INLINE uint32_t windowQuotient(uint32_t sum, uint32_t m, int k, bool product32) {
    return product32 ? (sum * m) >> k : uint32_t((uint64_t(sum) * m) >> k);
}

// The running column sums of a vertical pass at row y0: each column's 2r + 1
// averages from row y0 - r to y0 + r, the rows clamped to the picture (the
// sums a pass from the top has slid to by then), so that a band of rows can
// start its pass on its own.
VOR_ALWAYS_INLINE void columnSumsAt(const uint16_t* __restrict averages, int w, int h, int r, int y0,
                                    uint32_t* __restrict sums) {
    const WindowStart start = windowStart(y0, r, h);
    const uint16_t* __restrict top = averages;
    const uint16_t* __restrict bottom = averages + size_t(h - 1) * size_t(w);
    for (int x = 0; x < w; ++x) sums[x] = start.extraTop * top[x] + start.extraBottom * bottom[x];
    for (int i = start.first; i <= start.last; ++i) {
        const uint16_t* __restrict row = averages + size_t(i) * size_t(w);
        for (int x = 0; x < w; ++x) sums[x] += row[x];
    }
}

// The blur of a mask (one byte a pixel), in place. Across, each window sum
// is the difference of two running sums of the row extended by r copies of
// its edge bytes (the same sums as a sliding window over the clamped
// columns), so that every quotient of a row comes out of one vector loop.
// Down, bands of rows, each starting its column sums at its first row, with
// the division and the sliding of the sums in one loop.
void blurBytes(OpImage* picture, int r, BlurWork* work, const BlurSumDivider& divide) {
    const int w = picture->width, h = picture->height;
    const uint32_t m = divide.m;
    const int k = divide.k;
    const bool product32 = uint32_t(2 * r + 1) <= WINDOW_DIVIDER_32_BIT_MAX;
    uint16_t* const averages = work->averages;
    forEachRowBandBuilt(h, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        std::vector<uint32_t> running(size_t(w) + 2 * size_t(r) + 1);
        uint32_t* __restrict total = running.data();
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t* __restrict row = maskRow(picture, y);
            uint16_t* __restrict out = averages + size_t(y) * size_t(w);
            // total[i]: the sum of the extended row's first i bytes.
            uint32_t sum = 0;
            total[0] = 0;
            for (int i = 0; i < r; ++i) total[i + 1] = sum += row[0];
            for (int x = 0; x < w; ++x) total[r + x + 1] = sum += row[x];
            for (int i = 0; i < r; ++i) total[r + w + i + 1] = sum += row[w - 1];
            const uint32_t* __restrict ahead = total + 2 * r + 1;
            for (int x = 0; x < w; ++x) out[x] = uint16_t(windowQuotient(ahead[x] - total[x], m, k, product32));
        }
    });
    const int32_t* const addRow = work->addRow;
    const int32_t* const dropRow = work->dropRow;
    forEachRowBandBuilt(h, w, startRows(r, h), [=](int firstRow, int endRow) VOR_INLINE_BODY {
        std::vector<uint32_t> held(static_cast<size_t>(w));
        uint32_t* __restrict sums = held.data();
        columnSumsAt(averages, w, h, r, firstRow, sums);
        for (int y = firstRow; y < endRow; ++y) {
            uint8_t* __restrict out = maskRow(picture, y);
            const uint16_t* __restrict enter = averages + size_t(addRow[y]) * size_t(w);
            const uint16_t* __restrict leave = averages + size_t(dropRow[y]) * size_t(w);
            for (int x = 0; x < w; ++x) {
                out[x] = uint8_t(windowQuotient(sums[x], m, k, product32));
                sums[x] += uint32_t(enter[x]) - uint32_t(leave[x]);
            }
        }
    });
}

// Blurs the channels at the given byte offsets of every pixel, in place.
template <int C>
void blurChannels(OpImage* picture, const int (&offsets)[C], int r, BlurWork* work) {
    const int w = picture->width, h = picture->height;
    const int step = picture->pixelStep;
    const BlurSumDivider divide(uint32_t(2 * r + 1));
    clampedIndices(w, r, work->addColumn, work->dropColumn);
    clampedIndices(h, r, work->addRow, work->dropRow);

    if (work->wholeWords) {
        uint32_t keep = 0xFFFFFFFFu;
        for (int c = 0; c < C; ++c) keep &= ~(0xFFu << (8 * offsets[c]));
        forEachRowBand(
            h, w, [&](int firstRow, int endRow) { horizontalWordsAvx2(picture, work, r, divide, firstRow, endRow); });
        forEachRowBand(h, w, startRows(r, h), [&](int firstRow, int endRow) {
            std::vector<uint32_t> sums(4 * static_cast<size_t>(w));
            verticalWordsAvx2(picture, work, r, divide, keep, firstRow, endRow, sums.data());
        });
        return;
    }
    if (C == 1 && step == 1) {
        blurBytes(picture, r, work, divide);
        return;
    }

    // Horizontal pass into the 16-bit averages: rows are independent, so
    // they run in bands on the workers.
    forEachRowBand(h, w, [&](int firstRow, int endRow) {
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
    forEachRowBand(w, h, [&](int firstColumn, int endColumn) {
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
            slideSums(sums + begin, work->averages + enter + begin, work->averages + leave + begin, end - begin, avx2);
        }
    });
}

// A new picture grown by `margin` on every side, filled with `fill`; null
// (logged) on failure.
OpImage* newGrownPicture(const OpImage* picture, int margin, uint32_t fill) {
    OpImage* out =
        opAllocImage(picture->width + 2 * margin, picture->height + 2 * margin, int(picture->kind), OP_ALLOC_PLAIN);
    if (!out) {
        LOG_ERROR();
        return nullptr;
    }
    const bool mask = picture->kind == OP_KIND_MASK;
    const int w = out->width;
    forEachRowBandBuilt(out->height, w, [=](int first, int end) VOR_INLINE_BODY {
        for (int y = first; y < end; ++y) {
            if (mask) {
                std::memset(maskRow(out, y), int(fill & 0xFF), size_t(w));
            } else {
                uint32_t* __restrict row = colourRow(out, y);
                for (int x = 0; x < w; ++x) row[x] = fill;
            }
        }
    });
    return out;
}

bool usable(const OpImage* picture, uint32_t kind) { return picture && picture->data && picture->kind == kind; }

// The common end of the three enlarging blurs: working arrays for the grown
// picture, the input replaced by it, the channels blurred. On failure
// (logged) the grown picture is freed and the input stays.
template <int C>
bool finishGrownBlur(Picture& slot, Picture& grown, const int (&offsets)[C], int r) {
    BlurWork work;
    if (!allocWork(&work, grown.get(), C, r)) {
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

int limitRadius(int radius) { return radius > MAX_RADIUS ? MAX_RADIUS : radius; }

enum class AlphaBlur { Done, Failed, MixedChroma };

// The working arrays of a blur, freed when it ends.
struct HeldWork {
    BlurWork work;
    ~HeldWork() { freeWork(&work); }
};

// boxBlurColourAlpha when every pixel that shows has the colour's chroma (a
// shadow always has): the grown picture's chroma is then one value, which a
// blur leaves as it is, and its luma is kept, so only its alpha is blurred.
// The grown alpha is 0 in the margins, so each window sum across is the
// difference of two running sums of the picture's own alphas (the chroma is
// checked in the same pass), and down the blurred alpha goes straight into
// the grown picture's words. The same bytes as the general blur. Failures
// are logged and leave the input.
AlphaBlur blurAlphaAlone(Picture& slot, int r, uint32_t colour) {
    const OpImage* picture = slot.get();
    const int w = picture->width, h = picture->height, margin = 2 * r;
    const int grownW = w + 2 * margin, grownH = h + 2 * margin;
    Picture out(opAllocImage(grownW, grownH, OP_KIND_COLOUR, OP_ALLOC_PLAIN));
    HeldWork held;
    if (!out || !allocWork(&held.work, out.get(), 1, r)) {
        LOG_ERROR();
        return AlphaBlur::Failed;
    }
    clampedIndices(grownH, r, held.work.addRow, held.work.dropRow);
    const BlurSumDivider divide(uint32_t(2 * r + 1));
    const uint32_t m = divide.m;
    const int k = divide.k;
    const bool product32 = uint32_t(2 * r + 1) <= WINDOW_DIVIDER_32_BIT_MAX;
    const uint32_t chroma = colour & 0x00FFFF00u, luma = colour & 0xFF000000u, base = luma | chroma;
    uint16_t* const averages = held.work.averages;

    std::atomic<bool> oneChroma{true};
    std::atomic<bool>* same = &oneChroma;
    forEachRowBandBuilt(grownH, grownW, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        // total[i]: the sum of the first i alphas of the grown row extended
        // by r on each side, which has lead zeros before the picture's.
        const int lead = margin + r, length = grownW + 2 * r + 1;
        std::vector<uint32_t> running(static_cast<size_t>(length));
        uint32_t* __restrict total = running.data();
        for (int i = 0; i <= lead; ++i) total[i] = 0;
        for (int y = firstRow; y < endRow && same->load(std::memory_order_relaxed); ++y) {
            uint16_t* __restrict averaged = averages + size_t(y) * size_t(grownW);
            const int row = y - margin;
            if (row < 0 || row >= h) {
                std::memset(averaged, 0, size_t(grownW) * sizeof(uint16_t));
                continue;
            }
            const uint32_t* __restrict in = colourRow(picture, row);
            uint32_t others = 0;
            for (int x = 0; x < w; ++x)
                others |= uint32_t(alphaOf(in[x]) != 0) & uint32_t((in[x] & 0x00FFFF00u) != chroma);
            if (others) same->store(false, std::memory_order_relaxed);
            uint32_t sum = 0;
            for (int x = 0; x < w; ++x) total[lead + x + 1] = sum += alphaOf(in[x]);
            for (int i = lead + w + 1; i < length; ++i) total[i] = sum;
            const uint32_t* __restrict ahead = total + 2 * r + 1;
            for (int x = 0; x < grownW; ++x)
                averaged[x] = uint16_t(windowQuotient(ahead[x] - total[x], m, k, product32));
        }
    });
    if (!oneChroma.load()) return AlphaBlur::MixedChroma;

    const int32_t* const addRow = held.work.addRow;
    const int32_t* const dropRow = held.work.dropRow;
    OpImage* const grown = out.get();
    forEachRowBandBuilt(grownH, grownW, startRows(r, grownH), [=](int firstRow, int endRow) VOR_INLINE_BODY {
        std::vector<uint32_t> band(static_cast<size_t>(grownW));
        uint32_t* __restrict sums = band.data();
        columnSumsAt(averages, grownW, grownH, r, firstRow, sums);
        for (int y = firstRow; y < endRow; ++y) {
            uint32_t* __restrict row = colourRow(grown, y);
            const int inRow = y - margin;
            if (inRow < 0 || inRow >= h) {
                for (int x = 0; x < grownW; ++x) row[x] = base | windowQuotient(sums[x], m, k, product32);
            } else {
                // Left of the picture, over it and right of it.
                const uint32_t* __restrict in = colourRow(picture, inRow) - margin;
                for (int x = 0; x < margin; ++x) row[x] = base | windowQuotient(sums[x], m, k, product32);
                for (int x = margin; x < margin + w; ++x)
                    row[x] = (alphaOf(in[x]) ? in[x] & 0xFF000000u : luma) | chroma |
                             windowQuotient(sums[x], m, k, product32);
                for (int x = margin + w; x < grownW; ++x) row[x] = base | windowQuotient(sums[x], m, k, product32);
            }
            const uint16_t* __restrict enter = averages + size_t(addRow[y]) * size_t(grownW);
            const uint16_t* __restrict leave = averages + size_t(dropRow[y]) * size_t(grownW);
            for (int x = 0; x < grownW; ++x) sums[x] += uint32_t(enter[x]) - uint32_t(leave[x]);
        }
    });
    slot = std::move(out);
    return AlphaBlur::Done;
}

}  // namespace

void boxBlurFilter(OpImage* picture, int radius) {
    if (radius < 1 || !picture) return;
    assert(usable(picture, OP_KIND_COLOUR));
    const int r = limitRadius(radius);
    static const int offsets[3] = {Y_BYTE, CB_BYTE, CR_BYTE};
    BlurWork work;
    if (!allocWork(&work, picture, 3, r)) {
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
    switch (blurAlphaAlone(slot, r, colour)) {
    case AlphaBlur::Done: return true;
    case AlphaBlur::Failed: return false;
    case AlphaBlur::MixedChroma: break;
    }
    Picture grown(newGrownPicture(picture, 2 * r, colour & 0xFFFFFF00u));
    if (!grown) return false;
    blitKeyed(picture, grown.get(), int16_t(2 * r), int16_t(2 * r));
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
    if (usable(backdrop, OP_KIND_COLOUR)) blitClearKey(backdrop, grown.get(), int16_t(x - 2 * r), int16_t(y - 2 * r));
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
