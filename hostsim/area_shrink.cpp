#include "hostsim/area_shrink.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "hostsim/host_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One source pixel's share of a destination pixel along an axis.
struct AreaShare {
    int destination, source;  // indices (times the channels along x)
    float weight;
};

// The shares of one axis of `sourceSize` shrunk to `destinationSize` with
// the source step `scale` per destination pixel: whole source pixels weigh
// 1 / cell, the cut pixels at the cell's ends their covered part of it.
std::vector<AreaShare> areaShares(int sourceSize, int destinationSize, int channels, double scale) {
    std::vector<AreaShare> shares;
    shares.reserve(size_t(sourceSize) * 2);
    for (int d = 0; d < destinationSize; ++d) {
        const double start = d * scale, end = start + scale;
        const double cell = std::min(scale, sourceSize - start);
        int first = int(std::ceil(start)), last = int(std::floor(end));
        last = std::min(last, sourceSize - 1);
        first = std::min(first, last);
        if (first - start > 1e-3) shares.push_back({d * channels, (first - 1) * channels, float((first - start) / cell)});
        for (int s = first; s < last; ++s) shares.push_back({d * channels, s * channels, float(1.0 / cell)});
        if (end - last > 1e-3)
            shares.push_back({d * channels, last * channels, float(std::min(std::min(end - last, 1.), cell) / cell)});
    }
    return shares;
}

// One source row summed across into `row`, share by share.
template <int CHANNELS>
void sumAcross(const uint8_t* in, const std::vector<AreaShare>& across, float* row) {
#if defined(__SSE2__)
    if (CHANNELS == 4) {
        // The four bytes of a pixel at once (the same float products and
        // sums as one by one). The shares come destination by destination:
        // a destination's sum stays in a register until its last share (the
        // same additions in the same order as adding into the row).
        const __m128i zero = _mm_setzero_si128();
        int destination = across.empty() ? 0 : across.front().destination;
        __m128 sum = _mm_loadu_ps(row + destination);
        for (const AreaShare& share : across) {
            if (share.destination != destination) {
                _mm_storeu_ps(row + destination, sum);
                destination = share.destination;
                sum = _mm_loadu_ps(row + destination);
            }
            int32_t pixel;
            std::memcpy(&pixel, in + share.source, 4);
            const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero), zero);
            const __m128 product = _mm_mul_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(share.weight));
            sum = _mm_add_ps(sum, product);
        }
        if (!across.empty()) _mm_storeu_ps(row + destination, sum);
        return;
    }
#endif
    if (CHANNELS == 1) {
        // A destination's sum kept in a register until its last share, as above.
        if (across.empty()) return;
        int destination = across.front().destination;
        float sum = row[destination];
        for (const AreaShare& share : across) {
            if (share.destination != destination) {
                row[destination] = sum;
                destination = share.destination;
                sum = row[destination];
            }
            sum += float(in[share.source]) * share.weight;
        }
        row[destination] = sum;
        return;
    }
    for (const AreaShare& share : across)
        for (int c = 0; c < CHANNELS; ++c) row[share.destination + c] += float(in[share.source + c]) * share.weight;
}

#if defined(__SSE2__)
// Four floats rounded to the nearest byte (half to even) and clamped, as
// cv::saturate_cast<uint8_t>(float) does one by one.
inline void storeFourBytes(__m128 values, uint8_t* out) {
    const __m128i rounded = _mm_cvtps_epi32(values);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), _mm_setzero_si128());
    const int32_t four = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &four, 4);
}
#endif

// The sums rounded to bytes as cv::saturate_cast<uint8_t>(float) does.
void roundToBytes(const float* sum, int count, uint8_t* out) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) storeFourBytes(_mm_loadu_ps(sum + i), out + i);
#endif
    for (; i < count; ++i) out[i] = cv::saturate_cast<uint8_t>(sum[i]);
}

// Destination rows first .. end - 1: each source row's shares summed across
// (in float, share by share), then the rows' sums down, each row weighed by
// its share, and rounded to the nearest byte.
template <int CHANNELS>
void shrinkRows(const cv::Mat& from, cv::Mat& to, const std::vector<AreaShare>& across,
                const std::vector<AreaShare>& down, const std::vector<int>& firstShareOfRow, int first, int end) {
    const int width = to.cols * CHANNELS;
    std::vector<float> buffer(size_t(width) * 2);
    float *row = buffer.data(), *sum = row + width;
    int rowSource = -1;  // the source row `row` holds summed across
    for (int y = first; y < end; ++y) {
        std::fill(sum, sum + width, 0.f);
        for (int j = firstShareOfRow[size_t(y)]; j < firstShareOfRow[size_t(y) + 1]; ++j) {
            // A source row cut by two destination rows is summed across once.
            if (down[size_t(j)].source != rowSource) {
                rowSource = down[size_t(j)].source;
                const uint8_t* in = from.ptr<uint8_t>(rowSource);
                std::fill(row, row + width, 0.f);
                sumAcross<CHANNELS>(in, across, row);
            }
            const float beta = down[size_t(j)].weight;
            for (int i = 0; i < width; ++i) sum[i] += beta * row[i];
        }
        roundToBytes(sum, width, to.ptr<uint8_t>(y));
    }
}

// Rows first .. end - 1 of `to` as the block means of `from`, shrunk by
// whole numbers kx, ky: each byte the sum of its kx x ky source bytes times
// the float 1 / (kx ky), rounded to the nearest (half to even), as OpenCV's
// area resampling computes a shrink by whole numbers other than 2 x 2 (that
// one it rounds halves up).
void blockMeanRows(const cv::Mat& from, cv::Mat& to, int kx, int ky, int first, int end) {
    const int channels = to.channels(), width = to.cols * channels, sourceWidth = from.cols * channels;
    const float scale = 1.f / float(kx * ky);
    std::vector<int> columns(static_cast<size_t>(sourceWidth));
    int* column = columns.data();
    for (int y = first; y < end; ++y) {
        // The ky source rows summed byte by byte, then kx of those per byte.
        const uint8_t* in = from.ptr<uint8_t>(y * ky);
        for (int i = 0; i < sourceWidth; ++i) column[i] = in[i];
        for (int dy = 1; dy < ky; ++dy) {
            in = from.ptr<uint8_t>(y * ky + dy);
            for (int i = 0; i < sourceWidth; ++i) column[i] += in[i];
        }
        uint8_t* out = to.ptr<uint8_t>(y);
        const int step = kx * channels;
#if defined(__SSE2__)
        if (channels == 4) {
            // The four channels of a pixel at once: the same integer sums,
            // float products and rounding as one by one.
            const __m128 scales = _mm_set1_ps(scale);
            for (int x = 0, s = 0; x < width; x += 4, s += step) {
                __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + s));
                for (int dx = 4; dx < step; dx += 4)
                    sum = _mm_add_epi32(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + s + dx)));
                storeFourBytes(_mm_mul_ps(_mm_cvtepi32_ps(sum), scales), out + x);
            }
            continue;
        }
#endif
        for (int x = 0, s = 0; x < width; x += channels, s += step)
            for (int c = 0; c < channels; ++c) {
                int sum = 0;
                for (int dx = c; dx < step; dx += channels) sum += column[s + dx];
                out[x + c] = cv::saturate_cast<uint8_t>(float(sum) * scale);
            }
    }
}

}  // namespace

bool shrinkByArea(const cv::Mat& from, cv::Mat& to) {
    const int channels = from.channels();
    if (from.depth() != CV_8U || to.type() != from.type() || (channels != 1 && channels != 4)) return false;
    if (to.cols <= 0 || to.rows <= 0 || to.cols >= from.cols || to.rows >= from.rows) return false;
    if (from.cols % to.cols == 0 && from.rows % to.rows == 0) {
        // A shrink by whole numbers: each band of destination rows is the
        // shrink of its own source rows.
        const int kx = from.cols / to.cols, ky = from.rows / to.rows;
        forEachHostRowBand(to.rows, size_t(from.cols) * size_t(channels) * size_t(ky), [&](int first, int end) {
            if (kx == 2 && ky == 2) {
                cv::Mat band = to.rowRange(first, end);
                cv::resize(from.rowRange(first * ky, end * ky), band, band.size(), 0, 0, cv::INTER_AREA);
            } else {
                blockMeanRows(from, to, kx, ky, first, end);
            }
        });
        return true;
    }
    // The steps as OpenCV derives them: the inverse of the scale factor.
    const double scaleX = 1. / (double(to.cols) / from.cols), scaleY = 1. / (double(to.rows) / from.rows);
    const std::vector<AreaShare> across = areaShares(from.cols, to.cols, channels, scaleX);
    const std::vector<AreaShare> down = areaShares(from.rows, to.rows, 1, scaleY);
    std::vector<int> firstShareOfRow(size_t(to.rows) + 1, int(down.size()));
    for (size_t k = down.size(); k-- > 0;) firstShareOfRow[size_t(down[k].destination)] = int(k);
    forEachHostRowBand(to.rows, size_t(from.cols) * size_t(channels) * size_t(from.rows / to.rows + 1),
                       [&](int first, int end) {
                           if (channels == 1) shrinkRows<1>(from, to, across, down, firstShareOfRow, first, end);
                           else shrinkRows<4>(from, to, across, down, firstShareOfRow, first, end);
                       });
    return true;
}
