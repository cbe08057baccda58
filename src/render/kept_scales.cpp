#include "render/kept_scales.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "render/picture_access.h"
#include "render/row_bands.h"

namespace {

// A resample remembered: the source's pixels and the result's, dense rows.
struct KeptResample {
    int sourceWidth = 0, sourceHeight = 0;
    std::vector<uint8_t> sourcePixels;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A background fit keeps up to two results in use at once (the zoomed
// picture and its tile), and every still or clip layer one.
constexpr size_t KEPT_RESAMPLES = 12;
// Pictures larger than this are scaled afresh every time, and the kept
// sources and results together stay below the second bound (the oldest
// forgotten first).
constexpr size_t LARGEST_KEPT_BYTES = size_t(64) << 20;
constexpr size_t ALL_KEPT_BYTES = size_t(160) << 20;

std::mutex keptMutex;
std::vector<KeptResample> kept;  // most recently used last

size_t denseBytes(const OpImage* picture) { return size_t(picture->width) * 4 * size_t(picture->height); }

// Whether the picture's rows hold exactly the dense bytes, compared in bands.
bool samePixels(const OpImage* picture, const std::vector<uint8_t>& pixels) {
    const size_t rowBytes = size_t(picture->width) * 4;
    std::atomic<bool> differs{false};
    forEachRowBand(picture->height, picture->width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow && !differs.load(std::memory_order_relaxed); ++y)
            if (std::memcmp(colourRow(picture, y), pixels.data() + size_t(y) * rowBytes, rowBytes) != 0)
                differs.store(true, std::memory_order_relaxed);
    });
    return !differs.load();
}

void copyIn(OpImage* picture, const std::vector<uint8_t>& pixels) {
    const size_t rowBytes = size_t(picture->width) * 4;
    forEachRowBand(picture->height, picture->width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            std::memcpy(colourRow(picture, y), pixels.data() + size_t(y) * rowBytes, rowBytes);
    });
}

void copyOut(const OpImage* picture, std::vector<uint8_t>* pixels) {
    const size_t rowBytes = size_t(picture->width) * 4;
    pixels->resize(denseBytes(picture));
    forEachRowBand(picture->height, picture->width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            std::memcpy(pixels->data() + size_t(y) * rowBytes, colourRow(picture, y), rowBytes);
    });
}

bool keepable(const OpImage* source, int width, int height) {
    return source && source->data && source->kind == OP_KIND_COLOUR && source->width > 0 && source->height > 0 &&
           denseBytes(source) <= LARGEST_KEPT_BYTES && size_t(width) * 4 * size_t(height) <= LARGEST_KEPT_BYTES;
}

}  // namespace

int scaleKept(const OpImage* source, OpImage* destination) {
    const bool keep = destination && destination->data && destination->kind == OP_KIND_COLOUR &&
                      keepable(source, destination->width, destination->height);
    const int width = keep ? destination->width : 0, height = keep ? destination->height : 0;
    if (keep) {
        std::lock_guard<std::mutex> lock(keptMutex);
        for (size_t i = kept.size(); i-- > 0;) {
            const KeptResample& k = kept[i];
            if (k.width != width || k.height != height || k.sourceWidth != source->width ||
                k.sourceHeight != source->height || !samePixels(source, k.sourcePixels))
                continue;
            copyIn(destination, k.pixels);
            std::rotate(kept.begin() + long(i), kept.begin() + long(i) + 1, kept.end());
            return 0;
        }
    }
    const int answer = opScaleImage(source, destination, 0);
    if (answer != 0 || !keep) return answer;
    // The oldest entry's memory is reused when the list is full: memory
    // written before costs no page faults.
    KeptResample k;
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        if (kept.size() >= KEPT_RESAMPLES) {
            k = std::move(kept.front());
            kept.erase(kept.begin());
        }
    }
    k.sourceWidth = source->width;
    k.sourceHeight = source->height;
    copyOut(source, &k.sourcePixels);
    k.width = width;
    k.height = height;
    copyOut(destination, &k.pixels);
    std::lock_guard<std::mutex> lock(keptMutex);
    kept.push_back(std::move(k));
    size_t bytes = 0;
    for (const KeptResample& r : kept) bytes += r.sourcePixels.size() + r.pixels.size();
    while (kept.size() > KEPT_RESAMPLES || bytes > ALL_KEPT_BYTES) {
        bytes -= kept.front().sourcePixels.size() + kept.front().pixels.size();
        kept.erase(kept.begin());
    }
    return answer;
}

bool scalePictureKept(Picture& slot, int width, int height) {
    if (!slot) return false;
    Picture scaled(opAllocImage(width, height, int(slot->kind), OP_ALLOC_PLAIN));
    if (!scaled || scaleKept(slot.get(), scaled.get()) != 0) return false;
    slot = std::move(scaled);
    return true;
}

void forgetKeptScales() {
    std::lock_guard<std::mutex> lock(keptMutex);
    kept.clear();
}
