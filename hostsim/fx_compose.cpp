// The host's picture composition library: placing a picture onto another by
// its alpha, and scaling one into another at an offset.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "host/fx.h"
#include "hostsim/host_rows.h"
#include "hostsim/host_state.h"
#include "hostsim/pictures.h"

namespace {

bool usable(const OpImage* picture) { return picture && picture->data && picture->width > 0 && picture->height > 0; }

// `top` over `bottom` at alpha a: each colour byte the rounded mean by a,
// the alpha byte a plus the bottom's alpha in what is left.
inline uint32_t blend(uint32_t top, uint32_t bottom, uint32_t a) {
    const uint32_t rest = 255 - a;
    uint32_t out = 0;
    for (int shift = 8; shift < 32; shift += 8) {
        const uint32_t t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
        out |= ((t * a + b * rest + 127) / 255) << shift;
    }
    return out | (a + ((bottom & 0xFF) * rest + 127) / 255);
}

// One row of the source over the destination's at full opacity, where a
// pixel's alpha is its own: runs of opaque pixels are copied as they are
// (the blend of alpha 255 is the top pixel), the rest blended one by one.
void composeRowOpaque(const uint32_t* in, uint32_t* out, int cols) {
    int col = 0;
    while (col < cols) {
        int run = col;
        while (run < cols && (in[run] & 0xFF) == 0xFF) ++run;
        if (run > col) {
            std::memcpy(out + col, in + col, size_t(run - col) * 4);
            col = run;
            continue;
        }
        const uint32_t a = in[col] & 0xFF;
        if (a > 0) out[col] = blend(in[col], out[col], a);
        ++col;
    }
}

}  // namespace

extern "C" {

int fxComposeSP(const OpImage* source, OpImage* destination, double x, double y, double opacity, int mode) {
    if (hostCallFails("fxComposeSP")) return -1;
    if (!usable(source) || !usable(destination) || mode != 1) return -1;
    if (source->kind != OP_KIND_COLOUR || destination->kind != OP_KIND_COLOUR) return -1;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(opacity)) return -1;
    const uint32_t scale = uint32_t(std::lround(std::fmin(std::fmax(opacity, 0.0), 255.0)));
    const long left = std::lround(std::fmax(std::fmin(x, 1e6), -1e6));
    const long top = std::lround(std::fmax(std::fmin(y, 1e6), -1e6));
    // The source rows and columns that land inside the destination.
    const long firstRow = std::max(0L, -top), endRow = std::min(long(source->height), destination->height - top);
    const long firstCol = std::max(0L, -left), endCol = std::min(long(source->width), destination->width - left);
    if (firstRow >= endRow || firstCol >= endCol) return 0;
    const int rows = int(endRow - firstRow), cols = int(endCol - firstCol);
    forEachHostRowBand(rows, size_t(cols) * 4, [&](int bandFirst, int bandEnd) {
        for (int r = bandFirst; r < bandEnd; ++r) {
            const long row = firstRow + r;
            const uint32_t* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->data) +
                                                                   size_t(row) * size_t(source->rowStep)) +
                                 firstCol;
            uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(destination->data) +
                                                        size_t(top + row) * size_t(destination->rowStep)) +
                            (left + firstCol);
            if (scale == 255) {
                composeRowOpaque(in, out, cols);
                continue;
            }
            for (int col = 0; col < cols; ++col) {
                const uint32_t a = ((in[col] & 0xFF) * scale + 127) / 255;
                if (a == 255) out[col] = in[col];
                else if (a > 0) out[col] = blend(in[col], out[col], a);
            }
        }
    });
    return 0;
}

int fxScaleSP(const OpImage* source, OpImage* destination, double x, double y, double scaleX, double scaleY, int) {
    if (hostCallFails("fxScaleSP")) return -1;
    if (!usable(source) || !usable(destination) || source->kind != destination->kind) return -1;
    if (source->kind != OP_KIND_COLOUR && source->kind != OP_KIND_MASK) return -1;
    if (!std::isfinite(x) || !std::isfinite(y) || !(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX) ||
        !std::isfinite(scaleY))
        return -1;
    // The covered rectangle of the destination; the source's edge pixels are
    // repeated for the samples at its rim.
    const double right = x + source->width * scaleX, bottom = y + source->height * scaleY;
    const int left = int(std::max(0.0, std::min(std::round(x), double(destination->width))));
    const int top = int(std::max(0.0, std::min(std::round(y), double(destination->height))));
    const int end = int(std::max(0.0, std::min(std::round(right), double(destination->width))));
    const int foot = int(std::max(0.0, std::min(std::round(bottom), double(destination->height))));
    if (end <= left || foot <= top) return 0;
    cv::Mat from = pictureMat(source);
    cv::Mat to = pictureMat(destination);
    cv::Mat transform = (cv::Mat_<double>(2, 3) << scaleX, 0, x - left, 0, scaleY, y - top);
    cv::Mat covered;
    cv::warpAffine(from, covered, transform, cv::Size(end - left, foot - top), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    covered.copyTo(to(cv::Rect(left, top, end - left, foot - top)));
    return 0;
}

}  // extern "C"
