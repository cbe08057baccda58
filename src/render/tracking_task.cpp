#include "render/tracking_task.h"

#include <cmath>
#include <exception>
#include <opencv2/tracking.hpp>
#include <opencv2/tracking/tracking_legacy.hpp>

#include "host/lst.h"
#include "host/vg.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/state.h"
#include "render/canvas_overlay.h"
#include "render/editor_composers.h"
#include "render/picture.h"
#include "render/row_bands.h"

namespace {

constexpr int DISPLAY_ASPECT = 4;
constexpr int CALC_DIMS_FIT = 4;
constexpr int SQUARE_PIXELS = 1000;
constexpr uint32_t OPAQUE_BLACK_RGB = 255;

// The host's conversion of a colour word to RGB, taken apart so that a
// pixel costs three table reads for R and B and a few integer sums for G:
// R depends on Y and Cr only and B on Y and Cb only, so both come from
// tables of every pair, rounded from the host's double sums. G is summed in
// fixed point with 32 fraction bits from per-byte tables (the rounding half
// folded into the luma table); at that precision the sum rounds as the
// host's double sum does on every colour word (checked word by word in the
// tests).
struct RgbTables {
    uint8_t red[256 * 256];   // index Y << 8 | Cr
    uint8_t blue[256 * 256];  // index Y << 8 | Cb
    int64_t greenLuma[256], greenFromCb[256], greenFromCr[256];
};

constexpr int GREEN_FRACTION_BITS = 32;

// Rounds to the nearest byte, halves away from zero, after clamping to
// 0..255 (the host's lround of the clamped value). For 0 < v < 255 the
// truncation is the floor and v minus it exact.
inline uint8_t roundedByte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    const int whole = int(v);
    return uint8_t(whole + (v - double(whole) >= 0.5 ? 1 : 0));
}

int64_t fixedPoint(double v) { return std::llround(std::ldexp(v, GREEN_FRACTION_BITS)); }

const RgbTables& rgbTables() {
    static const RgbTables* tables = [] {
        RgbTables* t = new RgbTables;
        double luma[256], chroma[256];
        for (int i = 0; i < 256; ++i) {
            luma[i] = (double(i) - 16.0) * 255.0 / 219.0;
            chroma[i] = (double(i) - 128.0) * 255.0 / 224.0;
            t->greenLuma[i] = fixedPoint(luma[i]) + (int64_t(1) << (GREEN_FRACTION_BITS - 1));
            t->greenFromCb[i] = fixedPoint(0.344136 * chroma[i]);
            t->greenFromCr[i] = fixedPoint(0.714136 * chroma[i]);
        }
        for (int y = 0; y < 256; ++y)
            for (int c = 0; c < 256; ++c) {
                t->red[y << 8 | c] = roundedByte(luma[y] + 1.402 * chroma[c]);
                t->blue[y << 8 | c] = roundedByte(luma[y] + 1.772 * chroma[c]);
            }
        return t;
    }();
    return *tables;
}

inline uint8_t clampedGreen(int64_t sum) {
    const int64_t g = sum >> GREEN_FRACTION_BITS;
    return uint8_t(g < 0 ? 0 : g > 255 ? 255 : g);
}

inline void wordToBgr(const RgbTables& t, uint32_t word, uint8_t* bgr) {
    const uint32_t y = word >> 24, cb = (word >> 16) & 0xFF, cr = (word >> 8) & 0xFF;
    bgr[0] = t.blue[y << 8 | cb];
    bgr[1] = clampedGreen(t.greenLuma[y] - t.greenFromCb[cb] - t.greenFromCr[cr]);
    bgr[2] = t.red[y << 8 | cr];
}

// A box value drawn in 16-bit project pixels: truncated toward zero, held
// inside the 16-bit range (a lost tracker may leave any double).
int16_t boxValue(double v) {
    if (!(v > -32768.0)) return v != v ? 0 : -32768;
    if (v > 32767.0) return 32767;
    return int16_t(std::trunc(v));
}

// The tracker of a run. The tracker is cleared and released on every way
// out of the run, an exception from OpenCV included.
struct TrackerHolder {
    bool started = false;
    cv::Ptr<cv::legacy::Tracker> tracker;
    ~TrackerHolder() {
        if (started && tracker && !tracker->empty()) tracker->clear();
        started = false;
        tracker.release();
    }
};

cv::Ptr<cv::legacy::Tracker> createTracker(TrackerKind kind) {
    switch (kind) {
    case TRACKER_MIL: return cv::legacy::TrackerMIL::create();
    case TRACKER_KCF: return cv::legacy::TrackerKCF::create();
    case TRACKER_MEDIAN_FLOW: break;
    }
    return cv::legacy::TrackerMedianFlow::create();  // as any other value
}

// Shows the frame fitted to the screen beside the progress panel and frees
// it. False (logged) when the screen picture cannot be made.
bool showTrackedFrame(Picture frame) {
    int16_t width = frameWidth, height = frameHeight;
    opCalcDims(&width, &height, frameAspect, vgGetScreenWidth(), vgGetScreenHeight(), vgGetPixelAspect(DISPLAY_ASPECT),
               CALC_DIMS_FIT);
    Picture screen(width > 0 && height > 0 ? opAllocImage(width, height, OP_KIND_COLOUR, 0) : nullptr);
    if (!screen) {
        LOG_ERROR();
        return false;
    }
    screen->aspect = SQUARE_PIXELS;
    opScaleImage(frame.get(), screen.get(), 0);
    frame.reset();
    callShowTrackingFrame(screen.get());
    return true;
}

// Tracks every frame of the layer's range into its results; true when the
// range's end was reached.
bool trackRange(Layer* layer) {
    TrackerHolder holder;
    cv::Rect2d box(0, 0, 0, 0);
    uint32_t progress = 1;
    clearTrackingResults(layer);
    const uint32_t last = uint32_t(layer->trackingLastFrame);
    cv::Mat frame;  // the trackers' input, made again in the same memory frame after frame
    for (uint64_t f = uint32_t(layer->trackingFirstFrame); f <= last; ++f) {
        callShowTrackingProgress(progress++);
        Picture picture(composeBackgroundFrame(int32_t(uint32_t(f))));
        if (!picture) {
            LOG_WARNING();
            return false;
        }
        // A tracker may keep the frame it was given rather than a copy: a
        // frame still shared is left to it and the next one is new memory.
        if (frame.u && frame.u->refcount > 1) frame.release();
        colourPictureToBgr(picture.get(), &frame);
        if (!holder.started) {
            holder.started = true;
            holder.tracker = createTracker(layer->trackerKind);
            const int16_t* r = layer->trackingRegion;
            box = cv::Rect2d(r[0], r[1], r[2], r[3]);
            if (!holder.tracker->init(frame, box)) {
                LOG_WARNING();
                return false;
            }
        } else {
            // A lost target still leaves a box, recorded as it is.
            holder.tracker->update(frame, box);
        }
        TrackingResult* result = allocRecordOf<TrackingResult>();
        if (!result) {
            LOG_ERROR();
            return false;
        }
        result->x = box.x;
        result->y = box.y;
        result->width = box.width;
        result->height = box.height;
        lstAddTail(&layer->trackingResults, result);
        drawTrackingRect(picture.get(), boxValue(box.x), boxValue(box.y), boxValue(box.width), boxValue(box.height));
        if (!showTrackedFrame(std::move(picture))) return false;
        if (trackingStopRequested) return false;
    }
    return true;
}

}  // namespace

uint32_t colourWordToRgb(uint32_t word) {
    uint8_t bgr[3];
    wordToBgr(rgbTables(), word, bgr);
    return uint32_t(bgr[2]) << 24 | uint32_t(bgr[1]) << 16 | uint32_t(bgr[0]) << 8;
}

void colourPictureToBgr(const OpImage* picture, cv::Mat* out) {
    const RgbTables& t = rgbTables();
    out->create(picture->height, picture->width, CV_8UC3);
    const uint8_t* bytes = static_cast<const uint8_t*>(picture->data);
    const size_t rowStep = size_t(picture->rowStep);
    const int width = picture->width;
    forEachRowBand(picture->height, width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(bytes + size_t(y) * rowStep);
            uint8_t* to = out->ptr<uint8_t>(y);
            for (int x = 0; x < width; ++x, to += 3) wordToBgr(t, row[x], to);
        }
    });
}

void drawTrackingRect(OpImage* picture, int16_t x, int16_t y, int16_t width, int16_t height) {
    if (!picture) return;
    const int16_t right = int16_t(x + width - 1), bottom = int16_t(y + height - 1);
    startDashedFigure(vgRGB2YUV(OPAQUE_BLACK_RGB));
    const int corners[4][2] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
    drawDashedQuad(picture, corners, canvasOverlay.overlaySizeClass);
}

int trackerAnalyzeTask(RequestRecord* request, uint32_t placement) {
    Layer* layer = editorState.currentLayer;
    bool kept = false;
    if (!layer) {
        LOG_ERROR();
    } else {
        // An error inside OpenCV ends the run as failed; it never leaves the
        // task.
        try {
            kept = trackRange(layer);
        } catch (const std::exception&) {
            LOG_ERROR();
            kept = false;
        }
        if (!kept) clearTrackingResults(layer);
    }
    callEndTrackingRun(request, placement);
    trackingRunning = 0;
    return 0;
}

int trackerAnalyzeTaskEntry(uintptr_t request, uintptr_t placement, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                            uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
    return trackerAnalyzeTask(reinterpret_cast<RequestRecord*>(request), uint32_t(placement));
}
