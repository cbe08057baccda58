#include "hostsim/area_shrink.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "hostsim/control.h"
#include "hostsim/host_rows.h"

#include <immintrin.h>

namespace {

// Set by tests: the plain builds only, where the processor has AVX2 too.
std::atomic<bool> plainOnly{false};

bool useAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && !plainOnly.load(std::memory_order_relaxed);
}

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
        if (first - start > 1e-3)
            shares.push_back({d * channels, (first - 1) * channels, float((first - start) / cell)});
        for (int s = first; s < last; ++s) shares.push_back({d * channels, s * channels, float(1.0 / cell)});
        if (end - last > 1e-3)
            shares.push_back({d * channels, last * channels, float(std::min(std::min(end - last, 1.), cell) / cell)});
    }
    return shares;
}

// The shares across, destination by destination, each destination padded to
// the same number of shares with weightless ones (of a pixel it covers): the
// products are never negative, and adding 0 leaves such a sum exactly as it
// was, so every destination's sum is the same straight run of additions, in
// the order of its shares.
struct SharesAcross {
    int perDestination = 0;
    int destinations = 0;
    std::vector<int> source;  // [destination * perDestination + k]
    std::vector<float> weight;
    // The same share by share, [k * destinations + destination], so that
    // the k-th shares of neighbouring destinations lie side by side (one
    // byte a pixel only).
    std::vector<int> sourceByShare;
    std::vector<float> weightByShare;
};

SharesAcross padded(const std::vector<AreaShare>& shares, int destinations, int channels) {
    SharesAcross across;
    across.destinations = destinations;
    std::vector<int> count(size_t(destinations), 0);
    for (const AreaShare& share : shares) ++count[size_t(share.destination / channels)];
    for (int c : count) across.perDestination = std::max(across.perDestination, c);
    const size_t n = size_t(destinations) * size_t(across.perDestination);
    across.source.assign(n, 0);
    across.weight.assign(n, 0.f);
    std::fill(count.begin(), count.end(), 0);
    for (const AreaShare& share : shares) {
        const size_t d = size_t(share.destination / channels);
        const size_t at = d * size_t(across.perDestination) + size_t(count[d]++);
        across.source[at] = share.source;
        across.weight[at] = share.weight;
    }
    for (size_t d = 0; d < size_t(destinations); ++d)
        for (size_t k = size_t(count[d]); k < size_t(across.perDestination); ++k)
            across.source[d * size_t(across.perDestination) + k] = across.source[d * size_t(across.perDestination)];
    if (channels != 1) return across;  // the share-by-share order serves the bytes' eight lanes
    across.sourceByShare.resize(n);
    across.weightByShare.resize(n);
    for (size_t d = 0; d < size_t(destinations); ++d)
        for (size_t k = 0; k < size_t(across.perDestination); ++k) {
            across.sourceByShare[k * size_t(destinations) + d] = across.source[d * size_t(across.perDestination) + k];
            across.weightByShare[k * size_t(destinations) + d] = across.weight[d * size_t(across.perDestination) + k];
        }
    return across;
}

// A four-byte pixel's channels times the share's weight.
inline __m128 pixelTimes(const uint8_t* in, int source, float weight) {
    int32_t pixel;
    std::memcpy(&pixel, in + source, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero), zero);
    return _mm_mul_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(weight));
}

// One source row's four-byte pixels summed across into `row`: each
// destination's four channels in one register, its products added in the
// order of its shares.
void sumAcrossPixels(const uint8_t* in, const SharesAcross& across, float* row, int fromDestination) {
    const int n = across.perDestination;
    for (int d = fromDestination; d < across.destinations; ++d) {
        const int* source = across.source.data() + size_t(d) * size_t(n);
        const float* weight = across.weight.data() + size_t(d) * size_t(n);
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < n; ++k) sum = _mm_add_ps(sum, pixelTimes(in, source[k], weight[k]));
        _mm_storeu_ps(row + 4 * d, sum);
    }
}

// The same two destinations at a time, one in each half of a register.
__attribute__((target("avx2"))) void sumAcrossPixelsAvx2(const uint8_t* in, const SharesAcross& across, float* row) {
    const int n = across.perDestination;
    int d = 0;
    for (; d + 2 <= across.destinations; d += 2) {
        const int* source = across.source.data() + size_t(d) * size_t(n);
        const float* weight = across.weight.data() + size_t(d) * size_t(n);
        __m256 sum = _mm256_setzero_ps();
        for (int k = 0; k < n; ++k) {
            int32_t first, second;
            std::memcpy(&first, in + source[k], 4);
            std::memcpy(&second, in + source[n + k], 4);
            const __m256i bytes =
                _mm256_cvtepu8_epi32(_mm_unpacklo_epi32(_mm_cvtsi32_si128(first), _mm_cvtsi32_si128(second)));
            const __m256 weights =
                _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_set1_ps(weight[k])), _mm_set1_ps(weight[n + k]), 1);
            sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_cvtepi32_ps(bytes), weights));
        }
        _mm256_storeu_ps(row + 4 * d, sum);
    }
    sumAcrossPixels(in, across, row, d);
}

// One source row's bytes summed across, destination by destination.
void sumAcrossBytes(const uint8_t* in, const SharesAcross& across, float* row, int fromDestination) {
    const int n = across.perDestination;
    for (int d = fromDestination; d < across.destinations; ++d) {
        const int* source = across.source.data() + size_t(d) * size_t(n);
        const float* weight = across.weight.data() + size_t(d) * size_t(n);
        float sum = 0.f;
        for (int k = 0; k < n; ++k) sum += float(in[source[k]]) * weight[k];
        row[d] = sum;
    }
}

// The same eight destinations at a time, one in each lane.
__attribute__((target("avx2"))) void sumAcrossBytesAvx2(const uint8_t* in, const SharesAcross& across, float* row) {
    const int n = across.perDestination, destinations = across.destinations;
    int d = 0;
    for (; d + 8 <= destinations; d += 8) {
        __m256 sum = _mm256_setzero_ps();
        for (int k = 0; k < n; ++k) {
            const int* source = across.sourceByShare.data() + size_t(k) * size_t(destinations) + d;
            const __m256i bytes = _mm256_setr_epi32(in[source[0]], in[source[1]], in[source[2]], in[source[3]],
                                                    in[source[4]], in[source[5]], in[source[6]], in[source[7]]);
            const __m256 weights = _mm256_loadu_ps(across.weightByShare.data() + size_t(k) * size_t(destinations) + d);
            sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_cvtepi32_ps(bytes), weights));
        }
        _mm256_storeu_ps(row + d, sum);
    }
    sumAcrossBytes(in, across, row, d);
}

template <int CHANNELS>
void sumAcross(const uint8_t* in, const SharesAcross& across, float* row) {
    if (CHANNELS == 1 && useAvx2()) sumAcrossBytesAvx2(in, across, row);
    else if (CHANNELS == 1) sumAcrossBytes(in, across, row, 0);
    else if (useAvx2()) sumAcrossPixelsAvx2(in, across, row);
    else sumAcrossPixels(in, across, row, 0);
}

// The row sums taken down: sum += beta x row, eight at a time where the
// processor can (the same product and sum in every lane).
__attribute__((target("avx2"))) void addWeightedAvx2(float* sum, const float* row, float beta, int count) {
    const __m256 b = _mm256_set1_ps(beta);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(sum + i, _mm256_add_ps(_mm256_loadu_ps(sum + i), _mm256_mul_ps(b, _mm256_loadu_ps(row + i))));
    for (; i < count; ++i) sum[i] += beta * row[i];
}

void addWeighted(float* sum, const float* row, float beta, int count) {
    if (useAvx2()) {
        addWeightedAvx2(sum, row, beta, count);
        return;
    }
    for (int i = 0; i < count; ++i) sum[i] += beta * row[i];
}

// Four floats rounded to the nearest byte (half to even) and clamped, as
// cv::saturate_cast<uint8_t>(float) does one by one.
inline void storeFourBytes(__m128 values, uint8_t* out) {
    const __m128i rounded = _mm_cvtps_epi32(values);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), _mm_setzero_si128());
    const int32_t four = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &four, 4);
}

// The sums rounded to bytes as cv::saturate_cast<uint8_t>(float) does.
void roundToBytes(const float* sum, int count, uint8_t* out) {
    int i = 0;
    for (; i + 4 <= count; i += 4) storeFourBytes(_mm_loadu_ps(sum + i), out + i);
    for (; i < count; ++i) out[i] = cv::saturate_cast<uint8_t>(sum[i]);
}

// Destination rows first .. end - 1: each source row's shares summed across
// (in float, share by share), then the rows' sums down, each row weighed by
// its share, and rounded to the nearest byte.
template <int CHANNELS>
void shrinkRows(const cv::Mat& from, cv::Mat& to, const SharesAcross& across, const std::vector<AreaShare>& down,
                const std::vector<int>& firstShareOfRow, int first, int end) {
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
                sumAcross<CHANNELS>(from.ptr<uint8_t>(rowSource), across, row);
            }
            addWeighted(sum, row, down[size_t(j)].weight, width);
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
    const SharesAcross across = padded(areaShares(from.cols, to.cols, channels, scaleX), to.cols, channels);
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

void hsUsePlainShrinksOnly(bool plain) { plainOnly.store(plain, std::memory_order_relaxed); }
