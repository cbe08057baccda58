#include "render/rotation.h"

#include <cmath>

#include "render/picture_access.h"

namespace {

double toRadians(double degrees) { return degrees / 180.0 * ROTATION_PI; }

// floor(v) as an int; points this far out lie outside every picture anyway.
int floorToInt(double v) {
    if (v < -1e9) return -1000000000;
    if (v > 1e9) return 1000000000;
    int i = int(v);
    return v < double(i) ? i - 1 : i;
}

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

// Bilinear sample of a colour picture at a point whose 2 x 2 neighbourhood
// starts at (x0, y0) with fractions fx, fy. Transparent neighbours add
// nothing to the colour; chroma is averaged about 128.
uint32_t sampleColour(const OpImage* picture, int x0, int y0, double fx, double fy) {
    const int w = picture->width, h = picture->height;
    const bool inside = x0 >= 0 && x0 < w - 1 && y0 >= 0 && y0 < h - 1;
    if (!inside && (x0 < -1 || x0 >= w || y0 < -1 || y0 >= h)) return TRANSPARENT_BLACK;

    const double weight[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const int nx[4] = {x0, x0 + 1, x0, x0 + 1};
    const int ny[4] = {y0, y0, y0 + 1, y0 + 1};
    double sumW = 0, sumY = 0, sumCb = 0, sumCr = 0, sumA = 0;
    for (int k = 0; k < 4; ++k) {
        if (!inside && (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h)) continue;
        const uint32_t p = colourRow(picture, ny[k])[nx[k]];
        const uint32_t a = alphaOf(p);
        sumA += weight[k] * a;
        if (a == 0) continue;
        sumW += weight[k];
        sumY += weight[k] * lumaOf(p);
        sumCb += weight[k] * (int(cbOf(p)) - 128);
        sumCr += weight[k] * (int(crOf(p)) - 128);
    }
    if (sumW != 0) {
        sumY /= sumW;
        sumCb /= sumW;
        sumCr /= sumW;
    }
    auto byte = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    uint32_t alpha = inside ? byte(int(sumA)) : 0;
    return byte(int(sumY)) << 24 | byte(int(sumCb) + 128) << 16 | byte(int(sumCr) + 128) << 8 | alpha;
}

}  // namespace

void rotatedBox(int16_t* width, int16_t* height, double angle, int16_t corners[8]) {
    if (!width || !height || angle == 0.0) return;
    const double r = toRadians(angle);
    Extents e = rotateCorners(*width / 2.0, *height / 2.0, std::cos(r), std::sin(r), corners);
    *width = int16_t(holdingSize(e.minX, e.maxX));
    *height = int16_t(holdingSize(e.minY, e.maxY));
}

OpImage* rotateImage(OpImage* picture, double angle, double centreX, double centreY) {
    if (!picture) return nullptr;
    if (angle == 0.0) return picture;
    const int w = picture->width, h = picture->height;
    const double inAspect = aspectFactor(picture->aspect);
    const double r = toRadians(angle);
    const double co = std::cos(r), si = std::sin(r);

    Extents e = rotateCorners(truncToInt16(std::trunc(w / inAspect)) * 0.5, h * 0.5, co, si, nullptr);
    const int outWidth = holdingSize(e.minX, e.maxX);
    const int outHeight = holdingSize(e.minY, e.maxY);
    OpImage* out = opAllocImage(outWidth, outHeight, int(picture->kind), OP_ALLOC_FIELD);
    if (!out) return nullptr;
    if (!picture->data || !out->data) return out;
    const double outAspect = aspectFactor(out->aspect);

    // Source coordinates move by a fixed step along an output row.
    const int offsetX = (outWidth - w) / 2, offsetY = (outHeight - h) / 2;
    const double stepX = co / outAspect * inAspect;
    const double stepY = -si / outAspect;
    const double dx0 = (-centreX - offsetX) / outAspect;
    const uint32_t kind = picture->kind;
    for (int i = 0; i < outHeight; ++i) {
        const double dy = i - centreY - offsetY;
        const double rowX = (dx0 * co + dy * si) * inAspect + centreX;
        const double rowY = dy * co - dx0 * si + centreY;
        if (kind == OP_KIND_COLOUR) {
            uint32_t* row = colourRow(out, i);
            for (int j = 0; j < outWidth; ++j) {
                const double sx = rowX + j * stepX, sy = rowY + j * stepY;
                const int x0 = floorToInt(sx), y0 = floorToInt(sy);
                row[j] = sampleColour(picture, x0, y0, sx - x0, sy - y0);
            }
        } else if (kind == OP_KIND_MASK || kind == OP_KIND_WORD16) {
            uint8_t* row = maskRow(out, i);
            const uint8_t* pixels = static_cast<const uint8_t*>(picture->data);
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
    return out;
}
