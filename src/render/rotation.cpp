#include "render/rotation.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "render/cpu_features.h"
#include "render/picture_access.h"
#include "render/row_bands.h"

namespace {

double toRadians(double degrees) { return degrees / 180.0 * ROTATION_PI; }

// floor(v) as an int for |v| <= 1e9.
inline int floorInRange(double v) {
    const int i = int(v);
    return i - int(v < double(i));
}

// floor(v) as an int; points this far out lie outside every picture anyway.
inline int floorToInt(double v) {
    if (v < -1e9) return -1000000000;
    if (v > 1e9) return 1000000000;
    return floorInRange(v);
}

inline bool withinFloorRange(double v) { return v >= -1e9 && v <= 1e9; }

// A pixel aspect (x 1000) as a factor; 0 counts as square pixels.
double aspectFactor(uint16_t aspect) { return aspect == 0 ? 1.0 : aspect / 1000.0; }

struct Extents {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    void take(double x, double y) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
};

// The rotated corners of the box (+-a, +-b), taken into extents that start
// at the centre; truncated copies go to `corners` when given.
Extents rotateCorners(double a, double b, double co, double si, int16_t corners[8]) {
    const double px[4] = {-a, -a, a, a};
    const double py[4] = {-b, b, -b, b};
    Extents e;
    for (int i = 0; i < 4; ++i) {
        double x = px[i] * co + py[i] * si;
        double y = py[i] * co - px[i] * si;
        e.take(x, y);
        if (corners) {
            corners[2 * i] = truncToInt16(x);
            corners[2 * i + 1] = truncToInt16(y);
        }
    }
    return e;
}

// ceil(extent + 3) with its two low bits cleared.
int holdingSize(double low, double high) {
    double size = std::ceil(high - low + 3.0);
    if (size > 32767.0) size = 32767.0;
    return int(size) & ~3;
}

inline uint32_t clampedByte(int64_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The bilinear weights are fixed point: each fraction is rounded to
// 1 / 2^16, so the four weights add up to exactly 2^32. A weighted average
// of equal values is then that value exactly, and a fraction a hair off 0
// or 1 (a quarter turn) takes the one neighbour whole.
constexpr int FRACTION_BITS = 16;
constexpr int64_t FRACTION_ONE = int64_t(1) << FRACTION_BITS;
constexpr int WEIGHT_BITS = 2 * FRACTION_BITS;

inline int64_t fixedFraction(double f) { return int64_t(f * double(FRACTION_ONE) + 0.5); }

// The weights of (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1).
inline void bilinearWeights(double fx, double fy, int64_t w[4]) {
    const int64_t ux = fixedFraction(fx), uy = fixedFraction(fy);
    const int64_t gx = FRACTION_ONE - ux, gy = FRACTION_ONE - uy;
    w[0] = gx * gy;
    w[1] = ux * gy;
    w[2] = gx * uy;
    w[3] = ux * uy;
}

// Bilinear blend of up to four neighbours with weights w; neighbours of
// alpha 0 add nothing to the colour, and chroma is averaged about 128 (the
// quotients truncated towards zero). The alpha is the weighted sum over all
// four, not renormalised; `keepAlpha` 0 gives alpha 0.
inline uint32_t blendNeighbours(const uint32_t p[4], const int64_t w[4], bool keepAlpha) {
    int64_t sumW = 0, sumY = 0, sumCb = 0, sumCr = 0, sumA = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t a = alphaOf(p[k]);
        sumA += w[k] * a;
        const int64_t wc = a ? w[k] : 0;
        sumW += wc;
        sumY += wc * lumaOf(p[k]);
        sumCb += wc * (int64_t(cbOf(p[k])) - 128);
        sumCr += wc * (int64_t(crOf(p[k])) - 128);
    }
    if (sumW != 0) {
        sumY /= sumW;
        sumCb /= sumW;
        sumCr /= sumW;
    }
    return clampedByte(sumY) << 24 | clampedByte(sumCb + 128) << 16 | clampedByte(sumCr + 128) << 8 |
           (keepAlpha ? clampedByte(sumA >> WEIGHT_BITS) : 0);
}

// q / 2^32 truncated towards zero, as the division in blendNeighbours gives
// when the weights of all four neighbours count.
inline int64_t divideByWeightOne(int64_t q) {
    return (q + ((q >> 63) & ((int64_t(1) << WEIGHT_BITS) - 1))) >> WEIGHT_BITS;
}

// A sample whose 2 x 2 neighbourhood lies inside the picture, from the
// fixed-point fractions. The weights add up to 2^32, so when no neighbour
// is transparent the divisions of blendNeighbours are shifts, and when all
// four are transparent its result is a constant; only a neighbourhood with
// some transparent neighbours needs the general blend.
// The picture is given by its first byte and row step, held in registers
// (the output rows could alias the picture record for the compiler).
inline uint32_t sampleInside(const uint8_t* pixels, size_t rowStep, int x0, int y0, int64_t ux, int64_t uy) {
    const uint32_t* top = reinterpret_cast<const uint32_t*>(pixels + size_t(y0) * rowStep) + x0;
    const uint32_t* bottom = reinterpret_cast<const uint32_t*>(pixels + size_t(y0) * rowStep + rowStep) + x0;
    const uint32_t p[4] = {top[0], top[1], bottom[0], bottom[1]};
    const int64_t gx = FRACTION_ONE - ux, gy = FRACTION_ONE - uy;
    const int64_t w[4] = {gx * gy, ux * gy, gx * uy, ux * uy};
    const uint32_t a0 = alphaOf(p[0]), a1 = alphaOf(p[1]), a2 = alphaOf(p[2]), a3 = alphaOf(p[3]);
    if (a0 && a1 && a2 && a3) {
        const int64_t sumY = w[0] * lumaOf(p[0]) + w[1] * lumaOf(p[1]) + w[2] * lumaOf(p[2]) + w[3] * lumaOf(p[3]);
        const int64_t sumCb = w[0] * (int64_t(cbOf(p[0])) - 128) + w[1] * (int64_t(cbOf(p[1])) - 128) +
                              w[2] * (int64_t(cbOf(p[2])) - 128) + w[3] * (int64_t(cbOf(p[3])) - 128);
        const int64_t sumCr = w[0] * (int64_t(crOf(p[0])) - 128) + w[1] * (int64_t(crOf(p[1])) - 128) +
                              w[2] * (int64_t(crOf(p[2])) - 128) + w[3] * (int64_t(crOf(p[3])) - 128);
        const int64_t sumA = w[0] * a0 + w[1] * a1 + w[2] * a2 + w[3] * a3;
        return clampedByte(sumY >> WEIGHT_BITS) << 24 | clampedByte(divideByWeightOne(sumCb) + 128) << 16 |
               clampedByte(divideByWeightOne(sumCr) + 128) << 8 | clampedByte(sumA >> WEIGHT_BITS);
    }
    if (!(a0 | a1 | a2 | a3)) return 0x00808000u;
    return blendNeighbours(p, w, true);
}

// The fixed-point coordinates of a stretch of an output row: the top-left
// neighbour and the fractions towards the next one.
struct RowSamples {
    static constexpr int SPAN = 256;
    int x0[SPAN], y0[SPAN];
    double fx[SPAN], fy[SPAN];
    int32_t ux[SPAN], uy[SPAN];
};

// Fills `s` for output columns first .. first + count - 1 of the row that
// starts at (rowX, rowY) and moves by (stepX, stepY) a column. Kept apart
// from the blend so that this loop vectorises (built for AVX2 as well,
// taken when the processor has it).
VOR_ALWAYS_INLINE void sampleCoordinatesBody(double rowX, double rowY, double stepX, double stepY, int first, int count,
                                             RowSamples& s) {
    // The coordinates move linearly (and rounding keeps their order), so
    // when both ends of the stretch are in range every point between is,
    // and the loop needs no clamping, which would keep it from vectorising.
    const int last = first + count - 1;
    const bool inRange = withinFloorRange(rowX + first * stepX) && withinFloorRange(rowX + last * stepX) &&
                         withinFloorRange(rowY + first * stepY) && withinFloorRange(rowY + last * stepY);
    if (inRange) {
        for (int k = 0; k < count; ++k) {
            const double sx = rowX + (first + k) * stepX, sy = rowY + (first + k) * stepY;
            const int x0 = floorInRange(sx), y0 = floorInRange(sy);
            s.x0[k] = x0;
            s.y0[k] = y0;
            s.fx[k] = sx - x0;
            s.fy[k] = sy - y0;
            // The same rounding as fixedFraction, in 32 bits (a fraction is
            // at most 2^16), which vectorises.
            s.ux[k] = int32_t(s.fx[k] * double(FRACTION_ONE) + 0.5);
            s.uy[k] = int32_t(s.fy[k] * double(FRACTION_ONE) + 0.5);
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        const double sx = rowX + (first + k) * stepX, sy = rowY + (first + k) * stepY;
        const int x0 = floorToInt(sx), y0 = floorToInt(sy);
        s.x0[k] = x0;
        s.y0[k] = y0;
        s.fx[k] = sx - x0;
        s.fy[k] = sy - y0;
        s.ux[k] = int32_t(s.fx[k] * double(FRACTION_ONE) + 0.5);
        s.uy[k] = int32_t(s.fy[k] * double(FRACTION_ONE) + 0.5);
    }
}

VOR_TARGET_AVX2 void sampleCoordinatesAvx2(double rowX, double rowY, double stepX, double stepY, int first, int count,
                                           RowSamples& s) {
    sampleCoordinatesBody(rowX, rowY, stepX, stepY, first, count, s);
}
void sampleCoordinatesPlain(double rowX, double rowY, double stepX, double stepY, int first, int count, RowSamples& s) {
    sampleCoordinatesBody(rowX, rowY, stepX, stepY, first, count, s);
}
void sampleCoordinates(double rowX, double rowY, double stepX, double stepY, int first, int count, RowSamples& s,
                       bool avx2) {
    if (avx2) sampleCoordinatesAvx2(rowX, rowY, stepX, stepY, first, count, s);
    else sampleCoordinatesPlain(rowX, rowY, stepX, stepY, first, count, s);
}

// A sample at the rim: only the neighbours inside the picture count, and the
// result is transparent, so the outermost ring of a rotated picture is. An
// inside neighbour keeps a weight of at least one step wherever its exact
// weight is above 0, so that rounding a fraction a hair above 0 does not
// lose the rim's colour.
uint32_t sampleAtRim(const OpImage* picture, int x0, int y0, double fx, double fy) {
    const int w = picture->width, h = picture->height;
    const int nx[4] = {x0, x0 + 1, x0, x0 + 1};
    const int ny[4] = {y0, y0, y0 + 1, y0 + 1};
    const bool weighted[4] = {true, fx > 0, fy > 0, fx > 0 && fy > 0};
    int64_t weight[4];
    bilinearWeights(fx, fy, weight);
    uint32_t p[4];
    for (int k = 0; k < 4; ++k) {
        const bool inside = nx[k] >= 0 && nx[k] < w && ny[k] >= 0 && ny[k] < h;
        p[k] = inside ? colourRow(picture, ny[k])[nx[k]] : TRANSPARENT_BLACK;
        if (!inside) weight[k] = 0;
        else if (weighted[k] && weight[k] == 0) weight[k] = 1;
    }
    return blendNeighbours(p, weight, false);
}

// Eight samples at once, for neighbourhoods inside the picture whose four
// neighbours are not transparent: the same sums as sampleInside, taken in
// two stages so that every product fits 32 bits. Along a row,
// h = gx v0 + ux v1 < 2^24; split as h = 2^16 q + r, the full sum
// gy ht + uy hb is 2^16 A + B with A = gy qt + uy qb < 2^24 and
// B = gy rt + uy rb < 2^32, and with T = A + (B >> 16) its quotient by
// 2^32 is T >> 16 and its remainder is 0 exactly when the low 16 bits of T
// and of B are. Luma and alpha are that quotient. Chroma is averaged about
// 128 with the quotient truncated towards zero: on the unbiased sums this
// is the quotient, rounded up where it is below 128 with a remainder.
struct Neighbours8 {
    __m256i p0, p1, p2, p3;
};

// The fractions of eight samples and their complements to 2^16.
struct Weights8 {
    __m256i ux, uy, gx, gy;
};

// Byte `byteIndex` of every word as a 32-bit lane.
VOR_TARGET_AVX2 inline __m256i channelOf(__m256i p, int byteIndex) {
    const char b = char(byteIndex), o = char(0x80);
    const __m256i pick =
        _mm256_setr_epi8(b, o, o, o, char(b + 4), o, o, o, char(b + 8), o, o, o, char(b + 12), o, o, o, b, o, o, o,
                         char(b + 4), o, o, o, char(b + 8), o, o, o, char(b + 12), o, o, o);
    return _mm256_shuffle_epi8(p, pick);
}

// The quotient T >> 16 of one channel, and T and B for the remainder; gx
// and gy are 2^16 - ux and 2^16 - uy. (Every product is below 2^32, and so
// are the sums, which the 32-bit lanes hold exactly as unsigned values.)
VOR_TARGET_AVX2 inline __m256i blendChannel8(__m256i v0, __m256i v1, __m256i v2, __m256i v3, const Weights8& w,
                                             __m256i* t, __m256i* b) {
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i ht = _mm256_add_epi32(_mm256_mullo_epi32(w.gx, v0), _mm256_mullo_epi32(w.ux, v1));
    const __m256i hb = _mm256_add_epi32(_mm256_mullo_epi32(w.gx, v2), _mm256_mullo_epi32(w.ux, v3));
    const __m256i qt = _mm256_srli_epi32(ht, 16), qb = _mm256_srli_epi32(hb, 16);
    const __m256i rt = _mm256_and_si256(ht, low), rb = _mm256_and_si256(hb, low);
    const __m256i a = _mm256_add_epi32(_mm256_mullo_epi32(w.gy, qt), _mm256_mullo_epi32(w.uy, qb));
    *b = _mm256_add_epi32(_mm256_mullo_epi32(w.gy, rt), _mm256_mullo_epi32(w.uy, rb));
    *t = _mm256_add_epi32(a, _mm256_srli_epi32(*b, 16));
    return _mm256_srli_epi32(*t, 16);
}

// Channel `byteIndex` of the eight samples.
VOR_TARGET_AVX2 inline __m256i unsignedChannel8(const Neighbours8& n, int byteIndex, const Weights8& w) {
    __m256i t, b;
    return blendChannel8(channelOf(n.p0, byteIndex), channelOf(n.p1, byteIndex), channelOf(n.p2, byteIndex),
                         channelOf(n.p3, byteIndex), w, &t, &b);
}

VOR_TARGET_AVX2 inline __m256i chromaChannel8(const Neighbours8& n, int byteIndex, const Weights8& w) {
    __m256i t, b;
    const __m256i q = blendChannel8(channelOf(n.p0, byteIndex), channelOf(n.p1, byteIndex), channelOf(n.p2, byteIndex),
                                    channelOf(n.p3, byteIndex), w, &t, &b);
    const __m256i exact =
        _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_or_si256(t, b), _mm256_set1_epi32(0xFFFF)), _mm256_setzero_si256());
    const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(128), q);
    // The mask is -1 where the quotient goes up by one.
    return _mm256_sub_epi32(q, _mm256_andnot_si256(exact, below));
}

// The alpha of the eight samples, and in `transparent` the samples with a
// neighbour of alpha 0.
VOR_TARGET_AVX2 inline __m256i alphaChannel8(const Neighbours8& n, const Weights8& w, __m256i* transparent) {
    const __m256i a0 = channelOf(n.p0, 0), a1 = channelOf(n.p1, 0), a2 = channelOf(n.p2, 0), a3 = channelOf(n.p3, 0);
    const __m256i least = _mm256_min_epu32(_mm256_min_epu32(a0, a1), _mm256_min_epu32(a2, a3));
    *transparent = _mm256_cmpeq_epi32(least, _mm256_setzero_si256());
    __m256i t, b;
    return blendChannel8(a0, a1, a2, a3, w, &t, &b);
}

// The four neighbours of eight samples whose top-left neighbours are at the
// given word indices (the bottom ones a row further). Each row's two
// neighbours are read as one 64-bit word (plain loads beat the processor's
// gathers here); the pairs of samples 0, 1, 4, 5 and of 2, 3, 6, 7 go into
// one register each, so that taking their even and their odd words gives
// the samples in order.
VOR_TARGET_AVX2 inline Neighbours8 gatherNeighbours8(const int* base, __m256i index, size_t stepWords) {
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    long long top[8], bottom[8];
    for (int i = 0; i < 8; ++i) {
        const int* p = base + at[i];
        std::memcpy(&top[i], p, sizeof top[i]);
        std::memcpy(&bottom[i], p + stepWords, sizeof bottom[i]);
    }
    const __m256 topA = _mm256_castsi256_ps(_mm256_setr_epi64x(top[0], top[1], top[4], top[5]));
    const __m256 topB = _mm256_castsi256_ps(_mm256_setr_epi64x(top[2], top[3], top[6], top[7]));
    const __m256 bottomA = _mm256_castsi256_ps(_mm256_setr_epi64x(bottom[0], bottom[1], bottom[4], bottom[5]));
    const __m256 bottomB = _mm256_castsi256_ps(_mm256_setr_epi64x(bottom[2], bottom[3], bottom[6], bottom[7]));
    Neighbours8 n;
    n.p0 = _mm256_castps_si256(_mm256_shuffle_ps(topA, topB, _MM_SHUFFLE(2, 0, 2, 0)));
    n.p1 = _mm256_castps_si256(_mm256_shuffle_ps(topA, topB, _MM_SHUFFLE(3, 1, 3, 1)));
    n.p2 = _mm256_castps_si256(_mm256_shuffle_ps(bottomA, bottomB, _MM_SHUFFLE(2, 0, 2, 0)));
    n.p3 = _mm256_castps_si256(_mm256_shuffle_ps(bottomA, bottomB, _MM_SHUFFLE(3, 1, 3, 1)));
    return n;
}

// How many output rows ahead the vector loop fetches source pixels.
constexpr double PREFETCH_ROWS = 6.0;

// Colour sample at source point (sx, sy) in floor range, whichever part of
// the picture it falls in; the same coordinates as sampleCoordinates gives.
inline uint32_t sampleAtPoint(const OpImage* picture, double sx, double sy) {
    const int w = picture->width, h = picture->height;
    const int x0 = floorInRange(sx), y0 = floorInRange(sy);
    const double fx = sx - x0, fy = sy - y0;
    if (x0 >= 0 && x0 < w - 1 && y0 >= 0 && y0 < h - 1)
        return sampleInside(static_cast<const uint8_t*>(picture->data), size_t(picture->rowStep), x0, y0,
                            int32_t(fx * double(FRACTION_ONE) + 0.5), int32_t(fy * double(FRACTION_ONE) + 0.5));
    if (x0 < -1 || x0 >= w || y0 < -1 || y0 >= h) return TRANSPARENT_BLACK;
    return sampleAtRim(picture, x0, y0, fx, fy);
}

// Columns j (of 0 .. n - 1) whose source coordinate start + j step may lie
// in low .. high, as the range from .. to - 1 (empty when from >= to). Every
// column outside it is more than the margin the caller chose beyond.
void columnsWithin(double start, double step, double low, double high, int n, int* from, int* to) {
    if (!std::isfinite(start)) {  // no point in range: all outside
        *from = *to = 0;
        return;
    }
    if (step == 0) {
        const bool within = start >= low && start <= high;
        *from = 0;
        *to = within ? n : 0;
        return;
    }
    double a = (low - start) / step, b = (high - start) / step;
    if (a > b) std::swap(a, b);
    a = a < -2.0 ? -2.0 : a > n + 2.0 ? n + 2.0 : a;
    b = b < -2.0 ? -2.0 : b > n + 2.0 ? n + 2.0 : b;
    const int lo = int(std::floor(a)) - 1, hi = int(std::ceil(b)) + 2;
    *from = lo < 0 ? 0 : lo;
    *to = hi > n ? n : hi;
}

// The fixed-point coordinates of four samples: floor, fraction rounded to
// 1 / 2^16, exactly as sampleCoordinates computes them one by one.
struct Coordinates4 {
    __m128i whole, fraction;
};

VOR_TARGET_AVX2 inline Coordinates4 coordinates4(__m256d point) {
    const __m256d whole = _mm256_floor_pd(point);
    const __m256d fraction = _mm256_sub_pd(point, whole);
    const __m256d scaled =
        _mm256_add_pd(_mm256_mul_pd(fraction, _mm256_set1_pd(double(FRACTION_ONE))), _mm256_set1_pd(0.5));
    return {_mm256_cvttpd_epi32(whole), _mm256_cvttpd_epi32(scaled)};
}

VOR_TARGET_AVX2 inline __m256i joined(__m128i low, __m128i high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Output columns first .. end - 1 of the row that starts at source point
// (rowX, rowY) and moves by (stepX, stepY) a column, into row[first ..].
// The columns whose source point lies well outside the picture are
// transparent black without further work; the rest go eight at a time:
// all inside the picture in one go (fixing the few with a transparent
// neighbour one by one), all outside at once, anything else one by one.
// The source's row step must be a whole number of words, the picture
// below 2^31 bytes (32-bit word indices).
VOR_TARGET_AVX2 void rotateStretchAvx2(const OpImage* picture, double rowX, double rowY, double stepX, double stepY,
                                       double aheadX, double aheadY, int first, int end, uint32_t* row) {
    const int w = picture->width, h = picture->height;
    int fromX, toX, fromY, toY;
    columnsWithin(rowX, stepX, -3.0, w + 2.0, end, &fromX, &toX);
    columnsWithin(rowY, stepY, -3.0, h + 2.0, end, &fromY, &toY);
    int from = fromX > fromY ? fromX : fromY, to = toX < toY ? toX : toY;
    if (from < first) from = first;
    if (from > end) from = end;
    if (to < from) to = from;
    for (int j = first; j < from; ++j) row[j] = TRANSPARENT_BLACK;
    for (int j = to; j < end; ++j) row[j] = TRANSPARENT_BLACK;

    const int* const base = static_cast<const int*>(picture->data);
    const size_t rowStep = size_t(picture->rowStep);
    const __m256i stepWords = _mm256_set1_epi32(int(rowStep / 4));
    const __m256i minusOne = _mm256_set1_epi32(-1), minusTwo = _mm256_set1_epi32(-2);
    const __m256i lastX = _mm256_set1_epi32(w - 1), lastY = _mm256_set1_epi32(h - 1);
    const __m256d startX = _mm256_set1_pd(rowX), startY = _mm256_set1_pd(rowY);
    const __m256d moveX = _mm256_set1_pd(stepX), moveY = _mm256_set1_pd(stepY);
    const __m256d lanesLow = _mm256_setr_pd(0, 1, 2, 3), lanesHigh = _mm256_setr_pd(4, 5, 6, 7);
    const __m256d nextX = _mm256_set1_pd(aheadX), nextY = _mm256_set1_pd(aheadY);
    const uintptr_t origin = reinterpret_cast<uintptr_t>(base);
    int j = from;
    for (; j + 8 <= to; j += 8) {
        const __m256d column = _mm256_set1_pd(double(j));
        const __m256d columnsLow = _mm256_add_pd(column, lanesLow), columnsHigh = _mm256_add_pd(column, lanesHigh);
        const __m256d sxLow = _mm256_add_pd(startX, _mm256_mul_pd(columnsLow, moveX));
        const __m256d sxHigh = _mm256_add_pd(startX, _mm256_mul_pd(columnsHigh, moveX));
        const __m256d syLow = _mm256_add_pd(startY, _mm256_mul_pd(columnsLow, moveY));
        const __m256d syHigh = _mm256_add_pd(startY, _mm256_mul_pd(columnsHigh, moveY));
        const Coordinates4 xLow = coordinates4(sxLow), xHigh = coordinates4(sxHigh);
        const Coordinates4 yLow = coordinates4(syLow), yHigh = coordinates4(syHigh);
        const __m256i x0 = joined(xLow.whole, xHigh.whole), y0 = joined(yLow.whole, yHigh.whole);
        const __m256i inside =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(x0, minusOne), _mm256_cmpgt_epi32(lastX, x0)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(y0, minusOne), _mm256_cmpgt_epi32(lastY, y0)));
        int oneByOne = 0;
        if (_mm256_movemask_ps(_mm256_castsi256_ps(inside)) == 0xFF) {
            const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y0, stepWords), x0);
            // The source pixels a few rows further down this stretch are
            // fetched into the cache now: the rotated walk through the
            // source defeats the processor's own prefetching, and waiting
            // for memory would cost more than all the arithmetic.
            {
                const __m256i aheadX0 = joined(_mm256_cvttpd_epi32(_mm256_add_pd(sxLow, nextX)),
                                               _mm256_cvttpd_epi32(_mm256_add_pd(sxHigh, nextX)));
                const __m256i aheadY0 = joined(_mm256_cvttpd_epi32(_mm256_add_pd(syLow, nextY)),
                                               _mm256_cvttpd_epi32(_mm256_add_pd(syHigh, nextY)));
                alignas(32) int ahead[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(ahead),
                                   _mm256_add_epi32(_mm256_mullo_epi32(aheadY0, stepWords), aheadX0));
                for (int i = 0; i < 8; ++i)
                    _mm_prefetch(reinterpret_cast<const char*>(origin + 4 * uintptr_t(intptr_t(ahead[i]))),
                                 _MM_HINT_T0);
            }
            const Neighbours8 n = gatherNeighbours8(base, index, rowStep / 4);
            Weights8 weights;
            weights.ux = joined(xLow.fraction, xHigh.fraction);
            weights.uy = joined(yLow.fraction, yHigh.fraction);
            weights.gx = _mm256_sub_epi32(_mm256_set1_epi32(int(FRACTION_ONE)), weights.ux);
            weights.gy = _mm256_sub_epi32(_mm256_set1_epi32(int(FRACTION_ONE)), weights.uy);
            __m256i transparent;
            const __m256i alpha = alphaChannel8(n, weights, &transparent);
            const __m256i luma = unsignedChannel8(n, 3, weights);
            const __m256i cb = chromaChannel8(n, 2, weights);
            const __m256i cr = chromaChannel8(n, 1, weights);
            const __m256i value =
                _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(luma, 24), _mm256_slli_epi32(cb, 16)),
                                _mm256_or_si256(_mm256_slli_epi32(cr, 8), alpha));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j), value);
            oneByOne = _mm256_movemask_ps(_mm256_castsi256_ps(transparent));
        } else {
            const __m256i outside =
                _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(minusTwo, x0), _mm256_cmpgt_epi32(x0, lastX)),
                                _mm256_or_si256(_mm256_cmpgt_epi32(minusTwo, y0), _mm256_cmpgt_epi32(y0, lastY)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + j), _mm256_set1_epi32(int(TRANSPARENT_BLACK)));
            oneByOne = ~_mm256_movemask_ps(_mm256_castsi256_ps(outside)) & 0xFF;
        }
        // The source point again, as the same sum of the same terms.
        while (oneByOne) {
            const int lane = __builtin_ctz(unsigned(oneByOne));
            oneByOne &= oneByOne - 1;
            const int k = j + lane;
            row[k] = sampleAtPoint(picture, rowX + k * stepX, rowY + k * stepY);
        }
    }
    for (; j < to; ++j) row[j] = sampleAtPoint(picture, rowX + j * stepX, rowY + j * stepY);
}

// Output columns 0 .. n - 1 of a mask row that starts at source point
// (rowX, rowY) and moves by (stepX, stepY) a column: the nearest source byte
// (the one the point's floor names), 0 outside the picture. The columns
// whose point lies well outside are 0 without further work, the rest go
// eight at a time with the same sums as the plain loop. The picture must be
// below 2^31 bytes (32-bit byte indices).
VOR_TARGET_AVX2 void rotateMaskRowAvx2(const OpImage* picture, double rowX, double rowY, double stepX, double stepY,
                                       int n, uint8_t* row) {
    const int w = picture->width, h = picture->height;
    int fromX, toX, fromY, toY;
    columnsWithin(rowX, stepX, -3.0, w + 2.0, n, &fromX, &toX);
    columnsWithin(rowY, stepY, -3.0, h + 2.0, n, &fromY, &toY);
    int from = fromX > fromY ? fromX : fromY, to = toX < toY ? toX : toY;
    if (from > n) from = n;
    if (to < from) to = from;
    std::memset(row, 0, size_t(from));
    std::memset(row + to, 0, size_t(n - to));

    const uint8_t* const pixels = static_cast<const uint8_t*>(picture->data);
    const __m256i rowStep = _mm256_set1_epi32(int(picture->rowStep));
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i width = _mm256_set1_epi32(w), height = _mm256_set1_epi32(h);
    const __m256d startX = _mm256_set1_pd(rowX), startY = _mm256_set1_pd(rowY);
    const __m256d moveX = _mm256_set1_pd(stepX), moveY = _mm256_set1_pd(stepY);
    const __m256d lanesLow = _mm256_setr_pd(0, 1, 2, 3), lanesHigh = _mm256_setr_pd(4, 5, 6, 7);
    int j = from;
    for (; j + 8 <= to; j += 8) {
        const __m256d column = _mm256_set1_pd(double(j));
        const __m256d columnsLow = _mm256_add_pd(column, lanesLow), columnsHigh = _mm256_add_pd(column, lanesHigh);
        // Points more than 2^31 out convert to the most negative index,
        // which lies outside as well.
        const __m256i x0 =
            joined(_mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_add_pd(startX, _mm256_mul_pd(columnsLow, moveX)))),
                   _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_add_pd(startX, _mm256_mul_pd(columnsHigh, moveX)))));
        const __m256i y0 =
            joined(_mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_add_pd(startY, _mm256_mul_pd(columnsLow, moveY)))),
                   _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_add_pd(startY, _mm256_mul_pd(columnsHigh, moveY)))));
        const __m256i inside =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(x0, minusOne), _mm256_cmpgt_epi32(width, x0)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(y0, minusOne), _mm256_cmpgt_epi32(height, y0)));
        const int within = _mm256_movemask_ps(_mm256_castsi256_ps(inside));
        if (within == 0) {
            std::memset(row + j, 0, 8);
            continue;
        }
        alignas(32) int at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                           _mm256_and_si256(inside, _mm256_add_epi32(_mm256_mullo_epi32(y0, rowStep), x0)));
        for (int i = 0; i < 8; ++i) row[j + i] = (within >> i) & 1 ? pixels[at[i]] : 0;
    }
    for (; j < to; ++j) {
        const int x0 = floorToInt(rowX + j * stepX), y0 = floorToInt(rowY + j * stepY);
        row[j] =
            x0 >= 0 && x0 < w && y0 >= 0 && y0 < h ? pixels[size_t(y0) * size_t(picture->rowStep) + size_t(x0)] : 0;
    }
}

}  // namespace

void rotatedBox(int16_t* width, int16_t* height, double angle, int16_t corners[8]) {
    if (!width || !height || angle == 0.0) return;
    const double r = toRadians(angle);
    Extents e = rotateCorners(*width / 2.0, *height / 2.0, std::cos(r), std::sin(r), corners);
    *width = int16_t(holdingSize(e.minX, e.maxX));
    *height = int16_t(holdingSize(e.minY, e.maxY));
}

Picture rotatedPicture(const OpImage* picture, double angle, double centreX, double centreY) {
    if (!picture) return nullptr;
    const int w = picture->width, h = picture->height;
    const double inAspect = aspectFactor(picture->aspect);
    const double r = toRadians(angle);
    const double co = std::cos(r), si = std::sin(r);

    Extents e = rotateCorners(truncToInt16(std::trunc(w / inAspect)) * 0.5, h * 0.5, co, si, nullptr);
    const int outWidth = holdingSize(e.minX, e.maxX);
    const int outHeight = holdingSize(e.minY, e.maxY);
    Picture rotated(opAllocImage(outWidth, outHeight, int(picture->kind), OP_ALLOC_FIELD));
    OpImage* out = rotated.get();
    if (!out) return nullptr;
    if (!picture->data || !out->data) return rotated;
    const double outAspect = aspectFactor(out->aspect);

    // Source coordinates move by a fixed step along an output row.
    const int offsetX = (outWidth - w) / 2, offsetY = (outHeight - h) / 2;
    const double stepX = co / outAspect * inAspect;
    const double stepY = -si / outAspect;
    const double dx0 = (-centreX - offsetX) / outAspect;
    const uint32_t kind = picture->kind;
    const bool avx2 = processorHasAvx2();
    const uint8_t* pixels = static_cast<const uint8_t*>(picture->data);
    const size_t rowStep = size_t(picture->rowStep);
    // The eight-at-a-time loops address the source by 32-bit indices, the
    // colour blend by whole words.
    const bool indexable = avx2 && size_t(h) * rowStep < (size_t(1) << 31) && std::isfinite(stepX) &&
                           std::isfinite(stepY) && std::isfinite(dx0) && std::isfinite(centreX) &&
                           std::isfinite(centreY);
    const bool gatherable = indexable && rowStep % 4 == 0;
    // Where a source point lies PREFETCH_ROWS output rows further down.
    const double aheadX = PREFETCH_ROWS * si * inAspect, aheadY = PREFETCH_ROWS * co;
    auto rowStart = [&](int i, double* rowX, double* rowY) {
        const double dy = i - centreY - offsetY;
        *rowX = (dx0 * co + dy * si) * inAspect + centreX;
        *rowY = dy * co - dx0 * si + centreY;
    };
    // Output rows are independent: they run in bands on the workers. A
    // colour band goes through its rows a stretch of columns at a time, so
    // that the source pixels one stretch reads stay in the cache for the
    // next row.
    // A turned pixel reads four source pixels.
    forEachRowBand(outHeight, 4 * outWidth, [&](int firstRow, int endRow) {
        if (kind == OP_KIND_COLOUR) {
            // Local copies: the lambda sees the outer values by reference,
            // which the compiler would reload after every store to a row.
            const uint8_t* const source = pixels;
            const size_t sourceStep = rowStep;
            const int sourceWidth = w, sourceHeight = h;
            RowSamples s;
            for (int first = 0; first < outWidth; first += RowSamples::SPAN) {
                const int count = outWidth - first < RowSamples::SPAN ? outWidth - first : RowSamples::SPAN;
                for (int i = firstRow; i < endRow; ++i) {
                    double rowX, rowY;
                    rowStart(i, &rowX, &rowY);
                    uint32_t* row = colourRow(out, i);
                    if (gatherable) {
                        rotateStretchAvx2(picture, rowX, rowY, stepX, stepY, aheadX, aheadY, first, first + count, row);
                        continue;
                    }
                    sampleCoordinates(rowX, rowY, stepX, stepY, first, count, s, avx2);
                    for (int k = 0; k < count; ++k) {
                        const int x0 = s.x0[k], y0 = s.y0[k];
                        uint32_t value;
                        if (x0 >= 0 && x0 < sourceWidth - 1 && y0 >= 0 && y0 < sourceHeight - 1)
                            value = sampleInside(source, sourceStep, x0, y0, s.ux[k], s.uy[k]);
                        else if (x0 < -1 || x0 >= sourceWidth || y0 < -1 || y0 >= sourceHeight)
                            value = TRANSPARENT_BLACK;
                        else value = sampleAtRim(picture, x0, y0, s.fx[k], s.fy[k]);
                        row[first + k] = value;
                    }
                }
            }
            return;
        }
        for (int i = firstRow; i < endRow; ++i) {
            double rowX, rowY;
            rowStart(i, &rowX, &rowY);
            if (kind == OP_KIND_MASK && indexable) {
                rotateMaskRowAvx2(picture, rowX, rowY, stepX, stepY, outWidth, maskRow(out, i));
                continue;
            }
            if (kind == OP_KIND_MASK || kind == OP_KIND_WORD16) {
                uint8_t* row = maskRow(out, i);
                for (int j = 0; j < outWidth; ++j) {
                    const int x0 = floorToInt(rowX + j * stepX), y0 = floorToInt(rowY + j * stepY);
                    const bool inside = x0 >= 0 && x0 < w && y0 >= 0 && y0 < h;
                    if (kind == OP_KIND_MASK) {
                        row[j] = inside ? pixels[size_t(y0) * size_t(picture->rowStep) + size_t(x0)] : 0;
                    } else {
                        uint16_t value = 0;
                        if (inside)
                            value =
                                reinterpret_cast<const uint16_t*>(pixels + size_t(y0) * size_t(picture->rowStep))[x0];
                        reinterpret_cast<uint16_t*>(row)[j] = value;
                    }
                }
            }
        }
    });
    return rotated;
}

bool rotateImage(Picture& slot, double angle, double centreX, double centreY) {
    if (!slot) return false;
    if (angle == 0.0) return true;
    Picture turned = rotatedPicture(slot.get(), angle, centreX, centreY);
    if (!turned) return false;
    slot = std::move(turned);
    return true;
}
