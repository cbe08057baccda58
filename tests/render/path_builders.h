// Helpers that build motion paths by hand for the motion path tests.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "host/logger.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/path/spline_curve.h"

struct NodeSpec {
    int32_t kind;
    double x, y;
    int32_t framesToNext;
    int32_t shape;
    int32_t easeOut, easeIn;
};

// A timed node with the frames to the next timed node, and a path node.
inline NodeSpec timed(double x, double y, int32_t framesToNext = 0, int32_t shape = SEGMENT_CURVE,
                      int32_t easeOut = EASE_NONE, int32_t easeIn = EASE_NONE) {
    return {KEYFRAME_TIMED, x, y, framesToNext, shape, easeOut, easeIn};
}
inline NodeSpec pathNode(double x, double y) { return {KEYFRAME_PATH, x, y, 0, SEGMENT_CURVE, 1, 1}; }

struct PathDeleter {
    void operator()(MotionPath* path) const { freeMotionPath(path); }
};
using PathPtr = std::unique_ptr<MotionPath, PathDeleter>;

inline PathPtr makePath(const std::vector<NodeSpec>& specs) {
    PathPtr path(createMotionPath());
    for (const NodeSpec& s : specs) {
        SplineNode* n = createSplineNode(KeyframeKind(s.kind), s.x, s.y);
        n->framesToNext = s.framesToNext;
        n->segmentShape = SegmentShape(s.shape);
        n->easeOut = EaseKind(s.easeOut);
        n->easeIn = EaseKind(s.easeIn);
        lstAddTail(&path->nodes, n);
    }
    return path;
}

inline const SplineNode* nodeAt(const MotionPath* path, int n) {
    return static_cast<const SplineNode*>(lstGetNth(&path->nodes, n + 1));
}
inline const PathSegment* segmentAt(const MotionPath* path, int n) {
    return static_cast<const PathSegment*>(lstGetNth(&path->segments, n + 1));
}

// The uniform Catmull-Rom curve through P0..P3 between P1 and P2, written
// out as the usual matrix form, independent of the module's own evaluation.
inline PathPoint catmullRom(const PathPoint p[4], double t) {
    auto axis = [t](double a, double b, double c, double d) {
        return 0.5 *
               (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t * t + (-a + 3 * b - 3 * c + d) * t * t * t);
    };
    return {axis(p[0].x, p[1].x, p[2].x, p[3].x), axis(p[0].y, p[1].y, p[2].y, p[3].y)};
}

inline double distanceBetween(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// A PAL frame of 720 x 576 (the legal area runs from -720 to 1439 and from
// -576 to 1151).
class MotionPathTest : public PalFrameTest {};

struct KeySpec {
    int32_t kind;
    int16_t x, y;
    int32_t frame;
    int32_t shape = SEGMENT_CURVE;
    int32_t easeOut = EASE_NONE, easeIn = EASE_NONE;
};

struct LayerDeleter {
    void operator()(Layer* layer) const { freeLayer(layer); }
};
using LayerPtr = std::unique_ptr<Layer, LayerDeleter>;

// A colour layer from `start` to `end` with the given keyframes.
inline LayerPtr makeLayer(int32_t start, int32_t end, const std::vector<KeySpec>& keys) {
    LayerPtr layer(newDefaultLayer(SOURCE_COLOUR, frameWidth, frameHeight, uint32_t(end + 1)));
    freeRecord(lstGetFirst(&layer->keyframes));
    lstInit(&layer->keyframes);
    layer->startFrame = start;
    layer->endFrame = end;
    for (const KeySpec& s : keys) {
        Keyframe* k = allocRecordOf<Keyframe>();
        initNewKeyframe(k, frameWidth, frameHeight, s.frame);
        k->kind = KeyframeKind(s.kind);
        k->x = s.x;
        k->y = s.y;
        k->segmentShape = SegmentShape(s.shape);
        k->easeOut = EaseKind(s.easeOut);
        k->easeIn = EaseKind(s.easeIn);
        lstAddTail(&layer->keyframes, k);
    }
    return layer;
}

inline Keyframe* keyAt(const Layer* layer, int n) {
    return static_cast<Keyframe*>(lstGetNth(&layer->keyframes, n + 1));
}
