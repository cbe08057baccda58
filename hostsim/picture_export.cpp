// Turning host pictures into ordinary images for files and tests.
#include <algorithm>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "host/vg.h"
#include "hostsim/colour_words.h"
#include "hostsim/control.h"
#include "hostsim/host_rows.h"
#include "hostsim/image_codec.h"
#include "hostsim/pictures.h"

namespace {

// Colour words to RGB in 32-bit fixed point, FRACTION_BITS fraction bits:
// each channel is the sum of (Y - 16), (Cb - 128) and (Cr - 128) times its
// coefficient rounded to a whole number of units, plus a half, and its byte
// is the sum's whole part held to 0 .. 255. No table and no branch, so that
// a row vectorises. A coefficient is off by at most half a unit, so a sum
// is off by at most half a unit per step of its factors (G: 239 + 128 + 128
// steps, under 248 units), and the exact conversion lets the double form
// decide within about one unit of a half. A sum within NEAR units of a
// rounding step therefore takes the exact conversion; every other sum
// rounds to the exact channel. B reaches 535 and -277 and stays inside 31
// bits with 21 fraction bits.
constexpr int FRACTION_BITS = 21;
constexpr uint32_t FRACTION_MASK = (1u << FRACTION_BITS) - 1;
constexpr uint32_t NEAR = 256;

// numerator / denominator in units, to the nearest unit (both positive).
constexpr int32_t fixedUnits(int64_t numerator, int64_t denominator) {
    return int32_t(((numerator << (FRACTION_BITS + 1)) + denominator) / (2 * denominator));
}
// Y' = (Y - 16) 255 / 219 and Cb', Cr' = (C - 128) 255 / 224, with the
// coefficients 1.402, 0.344136, 0.714136 and 1.772 of the exact conversion.
constexpr int32_t LUMA = fixedUnits(255, 219);
constexpr int32_t RED_CR = fixedUnits(int64_t(255) * 1402000, 224 * int64_t(1000000));
constexpr int32_t GREEN_CB = fixedUnits(int64_t(255) * 344136, 224 * int64_t(1000000));
constexpr int32_t GREEN_CR = fixedUnits(int64_t(255) * 714136, 224 * int64_t(1000000));
constexpr int32_t BLUE_CB = fixedUnits(int64_t(255) * 1772000, 224 * int64_t(1000000));

inline uint32_t fixedByte(int32_t sum) {
    const int32_t whole = sum >> FRACTION_BITS;
    return uint32_t(whole < 0 ? 0 : whole > 255 ? 255 : whole);
}

inline uint32_t nearStep(int32_t sum) { return uint32_t(((uint32_t(sum) + NEAR) & FRACTION_MASK) < 2 * NEAR); }

// B, G, R, A as one little-endian word, from R<<24 | G<<16 | B<<8 | A.
inline uint32_t bgraOfRgba(uint32_t rgba, uint32_t alphaBits) { return rgba >> 8 | rgba << 24 | alphaBits; }

// `count` words by the fixed-point sums; near[x] is 1 where the word needs
// the exact conversion. True when any does.
inline bool fixedBgraRow(const uint32_t* words, int count, uint32_t* bgra, uint32_t alphaBits, uint8_t* near) {
    uint32_t anyNear = 0;  // a whole number, so that the loop vectorises
    for (int x = 0; x < count; ++x) {
        const uint32_t word = words[x];
        const int32_t y = int32_t(word >> 24) - 16, cb = int32_t((word >> 16) & 0xFF) - 128,
                      cr = int32_t((word >> 8) & 0xFF) - 128;
        const int32_t luma = y * LUMA + (1 << (FRACTION_BITS - 1));
        const int32_t r = luma + cr * RED_CR, g = luma - cb * GREEN_CB - cr * GREEN_CR, b = luma + cb * BLUE_CB;
        const uint32_t isNear = nearStep(r) | nearStep(g) | nearStep(b);
        bgra[x] = fixedByte(b) | fixedByte(g) << 8 | fixedByte(r) << 16 | word << 24 | alphaBits;
        near[x] = uint8_t(isNear);
        anyNear |= isNear;
    }
    return anyNear != 0;
}

__attribute__((target("avx2"))) bool fixedBgraRowAvx2(const uint32_t* words, int count, uint32_t* bgra,
                                                      uint32_t alphaBits, uint8_t* near) {
    return fixedBgraRow(words, count, bgra, alphaBits, near);
}

bool fixedBgraRowHere(const uint32_t* words, int count, uint32_t* bgra, uint32_t alphaBits, uint8_t* near) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? fixedBgraRowAvx2(words, count, bgra, alphaBits, near)
                : fixedBgraRow(words, count, bgra, alphaBits, near);
}

// A colour picture's words as B, G, R (and A with four channels, 255 when
// `opaque`) bytes, the host's conversion, over the host's threads. An `out`
// of the picture's size and type is written in place.
void colourPictureToBytes(const OpImage* picture, int channels, cv::Mat* out, bool onHostThreads = true,
                          bool opaque = false) {
    out->create(picture->height, picture->width, channels == 4 ? CV_8UC4 : CV_8UC3);
    const int width = picture->width;
    const auto convertRows = [&](int first, int end) {
        std::vector<uint32_t> bgraRow(channels == 4 ? 0 : size_t(width));  // once per band
        for (int y = first; y < end; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->data) +
                                                                    size_t(y) * size_t(picture->rowStep));
            if (channels == 4) {
                colourWordsToBgra(row, width, out->ptr<uint32_t>(y), opaque);
                continue;
            }
            colourWordsToBgra(row, width, bgraRow.data(), opaque);
            uint8_t* o = out->ptr<uint8_t>(y);
            for (int x = 0; x < width; ++x, o += 3) std::memcpy(o, &bgraRow[size_t(x)], 3);
        }
    };
    if (onHostThreads) forEachHostRowBand(picture->height, rowBytesOf(picture), convertRows);
    else convertRows(0, picture->height);
}

}  // namespace

void colourWordsToBgra(const uint32_t* words, int count, uint32_t* bgra, bool opaque) {
    const uint32_t alphaBits = opaque ? 0xFF000000u : 0;
    // Rows go in pieces, each with its marks of the words near a rounding
    // step; those few take the exact conversion (a run of one such colour
    // converts once).
    constexpr int PIECE = 512;
    uint8_t near[PIECE];
    for (int first = 0; first < count; first += PIECE) {
        const int n = std::min(PIECE, count - first);
        if (!fixedBgraRowHere(words + first, n, bgra + first, alphaBits, near)) continue;
        bool converted = false;
        uint32_t lastWord = 0, lastBgra = 0;
        for (int x = 0; x < n; ++x) {
            if (!near[x]) continue;
            const uint32_t word = words[first + x];
            if (!converted || word != lastWord) {
                converted = true;
                lastWord = word;
                lastBgra = bgraOfRgba(rgbOfColourWord(word), alphaBits);
            }
            bgra[first + x] = lastBgra;
        }
    }
}

bool hsPictureToBgra(const OpImage* picture, cv::Mat* out) {
    if (!picture || !picture->data || !out) return false;
    if (picture->kind == OP_KIND_MASK) {
        pictureMat(picture).copyTo(*out);
        return true;
    }
    if (picture->kind != OP_KIND_COLOUR) return false;
    colourPictureToBytes(picture, 4, out);
    return true;
}

bool hsColourPictureToOpaqueBgra(const OpImage* picture, cv::Mat* out) {
    if (!picture || !picture->data || !out || picture->kind != OP_KIND_COLOUR) return false;
    colourPictureToBytes(picture, 4, out, true, true);
    return true;
}

bool hsPictureToBgr(const OpImage* picture, cv::Mat* out, bool onHostThreads) {
    if (!picture || !picture->data || !out) return false;
    if (picture->kind == OP_KIND_MASK) {
        cv::cvtColor(pictureMat(picture), *out, cv::COLOR_GRAY2BGR);
        return true;
    }
    if (picture->kind != OP_KIND_COLOUR) return false;
    colourPictureToBytes(picture, 3, out, onHostThreads);
    return true;
}

bool hsWritePicturePng(const OpImage* picture, const std::string& path) {
    cv::Mat image;
    if (!hsPictureToBgra(picture, &image)) return false;
    return writeImage(path, image);
}
