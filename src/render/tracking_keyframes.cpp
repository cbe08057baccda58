#include "render/tracking_keyframes.h"

#include <cstdint>

#include "host/lst.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "render/keyframe_rules.h"

namespace {

// The moving-average window of a smoothing setting (0: none).
int smoothingWindow(uint32_t smoothing) {
    switch (smoothing) {
    case 0: return 0;
    case 1: return 3;
    case 2: return 5;
    case 3: return 11;
    default: return 21;
    }
}

// A box centre coordinate: the value truncated toward zero, held inside
// the 32-bit range (a lost tracker may leave any double).
int32_t centreOf(double origin, double size) {
    const double c = origin + 0.5 * size;
    if (!(c > -2147483648.0)) return c != c ? 0 : INT32_MIN;
    if (c >= 2147483647.0) return INT32_MAX;
    return int32_t(c);
}

// Each value becomes the truncated mean of the `window` values centred on
// it, the sequence extended by copies of its first and last values.
void smooth(int16_t* values, int count, int window, int16_t* scratch) {
    const int half = (window - 1) / 2;
    for (int j = 0; j < count; ++j) scratch[j] = values[j];
    for (int j = 0; j < count; ++j) {
        int32_t sum = 0;
        for (int k = j - half; k <= j + half; ++k) sum += scratch[k < 0 ? 0 : k >= count ? count - 1 : k];
        values[j] = int16_t(sum / window);
    }
}

void freeKeyframeList(ListHead* list) {
    while (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(list))) {
        lstRemove(list, k);
        freeRecord(k);
    }
}

}  // namespace

bool makeKeyframesFromTracking(Layer* layer, uint32_t interval, uint32_t smoothing) {
    const int resultCount = layer ? lstCount(&layer->trackingResults) : 0;
    if (resultCount <= 0) {
        LOG_ERROR();
        return false;
    }
    // One result per frame of the tracking range: the new keyframes then
    // stand on the first and last frames of the layer's new range. Results
    // of another range (only a damaged file holds them) are refused.
    if (int64_t(layer->trackingLastFrame) - layer->trackingFirstFrame + 1 != resultCount) {
        LOG_ERROR();
        return false;
    }
    const int step = interval <= 1 ? 1 : int(interval > uint32_t(resultCount) ? uint32_t(resultCount) : interval);

    // Positions 0, n, 2n, ... and the last one, never the last twice.
    const int most = (resultCount - 1) / step + 2;
    int16_t* xs = static_cast<int16_t*>(allocRecord(sizeof(int16_t) * size_t(most)));
    int16_t* ys = static_cast<int16_t*>(allocRecord(sizeof(int16_t) * size_t(most)));
    int16_t* scratch = static_cast<int16_t*>(allocRecord(sizeof(int16_t) * size_t(most)));
    int32_t* frames = static_cast<int32_t*>(allocRecord(sizeof(int32_t) * size_t(most)));
    bool made = xs && ys && scratch && frames;
    int count = 0;
    if (made) {
        const Keyframe& anchor = layer->trackingAnchor;
        const TrackingResult* first = static_cast<const TrackingResult*>(lstGetFirst(&layer->trackingResults));
        const int32_t cx0 = centreOf(first->x, first->width), cy0 = centreOf(first->y, first->height);
        const TrackingResult* r = first;
        int position = 0;
        for (;;) {
            xs[count] = int16_t(int64_t(anchor.x) + centreOf(r->x, r->width) - cx0);
            ys[count] = int16_t(int64_t(anchor.y) + centreOf(r->y, r->height) - cy0);
            frames[count] = layer->trackingFirstFrame + position;
            ++count;
            if (position == resultCount - 1) break;
            int next = position + step;
            if (next > resultCount - 1) next = resultCount - 1;
            while (position < next) {
                r = static_cast<const TrackingResult*>(lstGetNext(r));
                ++position;
            }
        }
        const int window = smoothingWindow(smoothing);
        if (window > 0) {
            smooth(xs, count, window, scratch);
            smooth(ys, count, window, scratch);
        }
    }

    // The new keyframes are made first, so that a failure loses nothing.
    ListHead madeList;
    lstInit(&madeList);
    for (int i = 0; made && i < count; ++i) {
        Keyframe* k = allocRecordOf<Keyframe>();
        if (!k) {
            made = false;
            break;
        }
        const Keyframe& anchor = layer->trackingAnchor;
        k->kind = KEYFRAME_TIMED;
        k->x = xs[i];
        k->y = ys[i];
        k->frame = frames[i];
        k->segmentShape = SEGMENT_STRAIGHT;
        k->easeOut = EASE_NONE;
        k->easeIn = EASE_NONE;
        for (int c = 0; c < 4; ++c) k->crop[c] = anchor.crop[c];
        k->width = anchor.width;
        k->height = anchor.height;
        k->keepAspect = anchor.keepAspect;
        k->opacity = anchor.opacity;
        k->rotation = anchor.rotation;
        k->rotationDirection = ROTATE_INCREASING;
        k->extraTurns = 0;
        lstAddTail(&madeList, k);
    }
    freeRecord(xs);
    freeRecord(ys);
    freeRecord(scratch);
    freeRecord(frames);
    if (!made) {
        LOG_ERROR();
        freeKeyframeList(&madeList);
        return false;
    }

    bool currentFreed = false;
    while (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes))) {
        lstRemove(&layer->keyframes, k);
        forgetKeyframe(k);
        if (editorState.currentKeyframe == k) currentFreed = true;
        if (layer->markA == k) layer->markA = nullptr;
        if (layer->markB == k) layer->markB = nullptr;
        freeRecord(k);
    }
    while (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&madeList))) {
        lstRemove(&madeList, k);
        lstAddTail(&layer->keyframes, k);
    }
    layer->startFrame = layer->trackingFirstFrame;
    layer->endFrame = layer->trackingLastFrame;
    if (currentFreed) editorState.currentKeyframe = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    normaliseKeyframes(layer);
    return true;
}
