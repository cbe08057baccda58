/*
 * Turns image files into host pictures and keeps small decoded ones in memory for the next
 * request. A read first looks for a cached entry with the same path, kind and file stamp and
 * copies it out. Otherwise the file is decoded, converted to 8-bit grey or colour words, and a
 * dense copy goes into the cache. The caller gets a picture of its own, so changing it leaves the
 * cache alone. One mutex guards the cache and is not held while a file is decoded.
 */
#include "hostsim/image_files.h"

#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "host/vg.h"
#include "hostsim/colour_words.h"
#include "hostsim/host_rows.h"
#include "hostsim/host_state.h"
#include "hostsim/image_codec.h"
#include "hostsim/pictures.h"

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {

// The last pictures read, kept as the host keeps its textures: a file is
// decoded again only when it changed (its size, inode or time stamp).
struct CachedPicture {
    std::string path;
    int kind;
    struct stat stamp;
    int width, height;
    std::vector<uint8_t> pixels;  // dense rows
};
constexpr size_t CACHED_PICTURES = 64;
// Larger pictures are not kept. A colour picture of 1920 x 1080 takes 1920 * 1080 * 4 = 8294400
// bytes and still fits in these 8388608.
constexpr size_t LARGEST_CACHED_BYTES = size_t(8) << 20;
constexpr size_t ALL_CACHED_BYTES = size_t(128) << 20;
std::mutex cacheMutex;
std::deque<CachedPicture> cache;  // newest first

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

size_t bytesOf(const OpImage* picture) { return rowBytesOf(picture) * size_t(picture->height); }

}  // namespace

OpImage* readImageFile(const std::string& path, int kind) {
    if (kind != OP_KIND_COLOUR && kind != OP_KIND_MASK) return nullptr;
    struct stat stamp;
    // Taken before decoding: if the file changes while it is read, the entry carries the old stamp
    // and the next call decodes it again.
    if (stat(path.c_str(), &stamp) != 0 || !S_ISREG(stamp.st_mode)) return nullptr;
    {
        // Held during the copy as well, because `entry` refers into the deque and another thread
        // could evict it.
        std::lock_guard<std::mutex> lock(cacheMutex);
        for (const CachedPicture& entry : cache) {
            if (entry.kind != kind || entry.path != path || !sameFile(entry.stamp, stamp)) continue;
            OpImage* copy = newPicture(entry.width, entry.height, kind, 1000);
            if (copy) {
                const size_t rowBytes = rowBytesOf(copy);
                forEachHostRowBand(copy->height, rowBytes, [&](int first, int end) {
                    for (int y = first; y < end; ++y)
                        std::memcpy(static_cast<uint8_t*>(copy->data) + size_t(y) * size_t(copy->rowStep),
                                    entry.pixels.data() + size_t(y) * rowBytes, rowBytes);
                });
            }
            return copy;
        }
    }
    cv::Mat file = readImage(path, kind == OP_KIND_MASK ? ImageRead::GREY : ImageRead::UNCHANGED);
    OpImage* picture = pictureFromImage(file, kind);
    // Null results are not cached, so an unreadable file is tried again at the next call.
    if (!picture || bytesOf(picture) > LARGEST_CACHED_BYTES) return picture;
    std::vector<uint8_t> dense(bytesOf(picture));
    const size_t rowBytes = rowBytesOf(picture);
    for (int y = 0; y < picture->height; ++y)
        std::memcpy(dense.data() + size_t(y) * rowBytes,
                    static_cast<const uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep), rowBytes);
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache.push_front(CachedPicture{path, kind, stamp, picture->width, picture->height, std::move(dense)});
    size_t bytes = 0;
    for (const CachedPicture& entry : cache) bytes += entry.pixels.size();
    // Drops the entries added longest ago; a hit does not move an entry forward. The new entry
    // survives, since it alone stays under both limits.
    while (cache.size() > CACHED_PICTURES || bytes > ALL_CACHED_BYTES) {
        bytes -= cache.back().pixels.size();
        cache.pop_back();
    }
    return picture;
}

void resetImageFiles() {
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache.clear();
}

namespace {

// A row of BGR (BGRA) pixels by colourWordBySums; true when any pixel's Y
// lies on a half (its word then needs the double form's Y).
template <int CHANNELS>
inline bool colourRowBySums(const uint8_t* pixels, int width, uint32_t* out) {
    uint32_t onHalves = 0;  // a whole number, so that the loop vectorises
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = pixels + CHANNELS * x;
        bool onHalf;
        out[x] = colourWordBySums(p[2], p[1], p[0], CHANNELS == 4 ? p[3] : 255, &onHalf);
        onHalves |= uint32_t(onHalf);
    }
    return onHalves != 0;
}

template <int CHANNELS>
__attribute__((target("avx2"))) bool colourRowBySumsAvx2(const uint8_t* pixels, int width, uint32_t* out) {
    // The loop gains AVX2 instructions by being inlined into this function; a separate call would
    // run the plain build.
    return colourRowBySums<CHANNELS>(pixels, width, out);
}

template <int CHANNELS>
bool colourRowBySumsHere(const uint8_t* pixels, int width, uint32_t* out) {
    // Asked once per channel count; the AVX2 form must not run on a processor without it.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? colourRowBySumsAvx2<CHANNELS>(pixels, width, out) : colourRowBySums<CHANNELS>(pixels, width, out);
}

}  // namespace

void writeColourRow(const uint8_t* pixels, int channels, int width, uint32_t* out) {
    // BGR(A) rows in the vectorised form, done again pixel by pixel in the
    // rare row where a Y lies on a half.
    if (channels == 3 && !colourRowBySumsHere<3>(pixels, width, out)) return;
    if (channels == 4 && !colourRowBySumsHere<4>(pixels, width, out)) return;
    // The fast forms have already filled `out` when they report a half, and this loop overwrites
    // the whole row. Grey rows come straight here.
    for (int x = 0; x < width; ++x, pixels += channels) {
        uint32_t r, g, b, a = 255;
        if (channels == 1) {
            r = g = b = pixels[0];
        } else {
            b = pixels[0];
            g = pixels[1];
            r = pixels[2];
            if (channels == 4) a = pixels[3];
        }
        out[x] = rgbToColourWord(r, g, b, a);
    }
}

OpImage* pictureFromImage(const cv::Mat& image, int kind) {
    if (kind != OP_KIND_COLOUR && kind != OP_KIND_MASK) return nullptr;
    if (image.empty() || image.cols > 8192 || image.rows > 8192) return nullptr;
    int channels = image.channels();
    if (channels != 1 && channels != 3 && channels != 4) return nullptr;
    cv::Mat file = image;
    // 16-bit values are divided by 257, since 65535 / 257 = 255; other depths are rounded and
    // clamped to 0..255 unscaled. The result goes to a new buffer, so the caller's image, whose
    // pixels `file` shares until here, stays as it was.
    if (file.depth() != CV_8U) file.convertTo(file, CV_8U, file.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    if (kind == OP_KIND_MASK && channels != 1)
        cv::cvtColor(file, file, channels == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
    OpImage* picture = newPicture(file.cols, file.rows, kind, 1000);
    if (!picture) return nullptr;
    if (kind == OP_KIND_MASK) {
        // copyTo writes into the picture's own memory only while size and type match; otherwise it
        // would allocate another buffer and leave the picture unfilled.
        file.copyTo(pictureMat(picture));
        return picture;
    }
    for (int y = 0; y < file.rows; ++y) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep));
        writeColourRow(file.ptr<uint8_t>(y), channels, file.cols, row);
    }
    return picture;
}
