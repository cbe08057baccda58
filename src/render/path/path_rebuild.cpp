// Rebuilding motion paths from the keyframes, and the frame at which a
// layer passes a path keyframe.
#include <algorithm>
#include <cmath>
#include <limits>

#include "host/op.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/path/path_build.h"

namespace {

const Keyframe* nextKeyframe(const Keyframe* k) { return static_cast<const Keyframe*>(lstGetNext(k)); }
const Keyframe* previousKeyframe(const Keyframe* k) { return static_cast<const Keyframe*>(lstGetPrev(k)); }

// The search starts at the neighbour, so k itself is not an answer even when it is timed; null
// when no timed keyframe follows.
const Keyframe* nextTimed(const Keyframe* k) {
    for (k = nextKeyframe(k); k && k->kind != KEYFRAME_TIMED; k = nextKeyframe(k)) {
    }
    return k;
}

const Keyframe* previousTimed(const Keyframe* k) {
    for (k = previousKeyframe(k); k && k->kind != KEYFRAME_TIMED; k = previousKeyframe(k)) {
    }
    return k;
}

// Callers subtract frame numbers in 64 bits and narrow the result here, so an extreme distance
// stops at the int32 limit instead of wrapping to the other sign.
int32_t saturateToInt32(int64_t value) {
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Where the editor canvas shows project points: the frame fitted to the
// screen, or its middle third in the zoom-out view.
struct CanvasScale {
    int16_t xOffset, yOffset;
    double xScale, yScale;
};

CanvasScale editorCanvasScale() {
    int16_t w = frameWidth, h = frameHeight;
    opCalcDims(&w, &h, frameAspect, vgGetScreenWidth(), vgGetScreenHeight(), vgGetPixelAspect(4), 4);
    // The scale is project units per canvas pixel: a 1920-wide frame shown 960 wide gives 2, and
    // project x = 100 lands on pixel 50.
    CanvasScale scale = {0, 0, double(frameWidth) / w, double(frameHeight) / h};
    if (editorState.zoomOutView == 1) {
        // With w = 960 the middle third is 320 wide and starts at (960 - 320) / 2 = 320. The scale
        // of 2 becomes 6, so x = 1920 lands on 1920 / 6 + 320 = 640, its right edge.
        scale.xOffset = int16_t((w - w / 3) / 2);
        scale.yOffset = int16_t((h - h / 3) / 2);
        scale.xScale *= 3;
        scale.yScale *= 3;
    }
    return scale;
}

int rebuildWithScale(Layer* layer, const CanvasScale& scale) {
    if (buildPathFromKeyframes(layer) != 0) return -1;
    // The result is not used: positions for the render are still computed when the polylines
    // cannot be made.
    buildDisplayPolylines(layer->motionPath, scale.xOffset, scale.xScale, scale.yOffset, scale.yScale);
    // Both end frames count: 10 to 19 is 10 frames, hence 20 field entries.
    int64_t frames = int64_t(layer->endFrame) - layer->startFrame + 1;
    return computeFieldPositions(layer->motionPath, saturateToInt32(frames));
}

}  // namespace

int buildPathFromKeyframes(Layer* layer) {
    if (layer->motionPath) {
        freeMotionPath(layer->motionPath);
        // Cleared at once, so that a failed createMotionPath does not leave the layer pointing at
        // the freed path.
        layer->motionPath = nullptr;
    }
    MotionPath* path = createMotionPath();
    if (!path) {
        LOG_ERROR();
        return -1;
    }
    layer->motionPath = path;
    SplineNode* previous = nullptr;
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k; k = nextKeyframe(k)) {
        SplineNode* node = createSplineNode(k->kind, double(k->x), double(k->y));
        if (!node) {
            LOG_ERROR();
            freeMotionPath(path);
            layer->motionPath = nullptr;
            return -1;
        }
        node->segmentShape = k->segmentShape;
        node->framesToNext = 0;
        if (k->kind == KEYFRAME_TIMED) {
            // The time runs to the next timed keyframe, past path keyframes between: timed ones at
            // 0 and 30 give 30. Path nodes and the last timed node keep 0, which
            // fillFieldPositions skips.
            if (const Keyframe* next = nextTimed(k))
                node->framesToNext = saturateToInt32(int64_t(next->frame) - k->frame);
        }
        node->easeOut = k->easeOut;
        node->easeIn = k->easeIn;
        lstInsert(&path->nodes, previous, node);
        previous = node;
    }
    return 0;
}

int rebuildLayerPath(Layer* layer) { return rebuildWithScale(layer, editorCanvasScale()); }

int rebuildAllPaths() {
    // The scale depends on the frame and the editor view, not on a layer, so one serves the whole
    // loop.
    const CanvasScale scale = editorCanvasScale();
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<Layer*>(lstGetNext(layer)))
        rebuildWithScale(layer, scale);
    return 0;
}

int32_t findNearestPathFrame(const Layer* layer, const Keyframe* keyframe) {
    if (keyframe->kind == KEYFRAME_TIMED) return keyframe->frame;
    const Keyframe* before = previousTimed(keyframe);
    const Keyframe* after = nextTimed(keyframe);
    const MotionPath* path = layer->motionPath;
    // Without positions to scan the stretch's first frame is the best answer.
    if (!path || !path->fieldX || !path->fieldY || path->fieldCount <= 0)
        return before ? before->frame : layer->startFrame;
    const int64_t lastEntry = path->fieldCount - 1;
    // Two entries a frame, counted from the layer's start: with startFrame 10, a timed keyframe at
    // 20 begins the scan at entry 20.
    int64_t first = before ? 2 * (int64_t(before->frame) - layer->startFrame) : 0;
    int64_t last = after ? 2 * (int64_t(after->frame) - layer->startFrame) : lastEntry;
    // Timed keyframes may lie outside the layer's range; clamping keeps the scan inside the
    // arrays.
    first = std::clamp<int64_t>(first, 0, lastEntry);
    last = std::clamp<int64_t>(last, 0, lastEntry);
    // Only a distance under this bound can win; if none does, the first entry stands. The strict
    // comparison below keeps the earliest of equal distances.
    double best = 500000.0;
    int64_t bestEntry = first;
    for (int64_t i = first; i <= last; ++i) {
        double dx = path->fieldX[i] - keyframe->x, dy = path->fieldY[i] - keyframe->y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            bestEntry = i;
        }
    }
    // Halving drops the field: entry 27 with startFrame 10 answers frame 23.
    return saturateToInt32(layer->startFrame + bestEntry / 2);
}
