#include "render/rotation.h"

#include <cmath>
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
inline int64_t divideByWeightOne(int64_t q) { return (q + ((q >> 63) & ((int64_t(1) << WEIGHT_BITS) - 1))) >> WEIGHT_BITS; }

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
VOR_ALWAYS_INLINE void sampleCoordinatesBody(double rowX, double rowY, double stepX, double stepY, int first,
                                             int count, RowSamples& s) {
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

VOR_TARGET_AVX2 void sampleCoordinatesAvx2(double rowX, double rowY, double stepX, double stepY, int first,
                                           int count, RowSamples& s) {
    sampleCoordinatesBody(rowX, rowY, stepX, stepY, first, count, s);
}
void sampleCoordinatesPlain(double rowX, double rowY, double stepX, double stepY, int first, int count,
                            RowSamples& s) {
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
        if (!inside)
            weight[k] = 0;
        else if (weighted[k] && weight[k] == 0)
            weight[k] = 1;
    }
    return blendNeighbours(p, weight, false);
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
    auto rowStart = [&](int i, double* rowX, double* rowY) {
        const double dy = i - centreY - offsetY;
        *rowX = (dx0 * co + dy * si) * inAspect + centreX;
        *rowY = dy * co - dx0 * si + centreY;
    };
    // Output rows are independent: they run in bands on the workers. A
    // colour band goes through its rows a stretch of columns at a time, so
    // that the source pixels one stretch reads stay in the cache for the
    // next row.
    forEachRowBand(outHeight, [&](int firstRow, int endRow) {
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
                    sampleCoordinates(rowX, rowY, stepX, stepY, first, count, s, avx2);
                    for (int k = 0; k < count; ++k) {
                        const int x0 = s.x0[k], y0 = s.y0[k];
                        uint32_t value;
                        if (x0 >= 0 && x0 < sourceWidth - 1 && y0 >= 0 && y0 < sourceHeight - 1)
                            value = sampleInside(source, sourceStep, x0, y0, s.ux[k], s.uy[k]);
                        else if (x0 < -1 || x0 >= sourceWidth || y0 < -1 || y0 >= sourceHeight)
                            value = TRANSPARENT_BLACK;
                        else
                            value = sampleAtRim(picture, x0, y0, s.fx[k], s.fy[k]);
                        row[first + k] = value;
                    }
                }
            }
            return;
        }
        for (int i = firstRow; i < endRow; ++i) {
            double rowX, rowY;
            rowStart(i, &rowX, &rowY);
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
                            value = reinterpret_cast<const uint16_t*>(pixels + size_t(y0) * size_t(picture->rowStep))[x0];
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
