// A layer's motion path as records: spline nodes, display polylines and
// per-field positions, never stored. Building them from the keyframes is the
// render's (render/path/path_build.h).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "host/lst.h"
#include "model/project.h"

// One node of the spline, made from one keyframe.
struct SplineNode {
    ListNode node;
    KeyframeKind kind;
    double x, y;                // project pixels
    SegmentShape segmentShape;  // shape of the stretch that starts here
    int32_t framesToNext;       // timed node: frames to the next timed node
    EaseKind easeOut;
    EaseKind easeIn;
    double knotExponent;  // always 0.0: the spline is uniform
};

// One display polyline in editor-canvas pixels, with its bounding box.
struct PathSegment {
    ListNode node;
    double* xs;
    double* ys;
    int32_t count;
    double minX, minY, maxX, maxY;
};

struct MotionPath {
    ListHead nodes;     // SplineNode, one per keyframe
    ListHead segments;  // PathSegment, the display polylines
    double* fieldX;     // one position per field from the layer's first frame
    double* fieldY;
    int32_t fieldCount;  // length of fieldX and fieldY (0 while they are null)
};

// Longest layer whose per-field positions are computed (about eleven hours
// at 25 frames a second); a longer range can only come from a damaged file.
constexpr int32_t MAX_PATH_FRAMES = 1000000;

// ---- structure and validation ------------------------------------------------

// An empty path, or null (with an error record) when memory runs out.
MotionPath* createMotionPath();
// A node with kind, position and a zero knot exponent; its other fields are
// provisional. Null (with an error record) when memory runs out.
SplineNode* createSplineNode(KeyframeKind kind, double x, double y);
// Frees the nodes, polylines, per-field arrays and the record: 0, or -1
// (with an error record) for a null path. The caller clears its pointer.
int freeMotionPath(MotionPath* path);
// Frees every display polyline; the list is empty afterwards.
void freePathSegments(MotionPath* path);
// 0 when the path can be built: at least one node, timed first and last
// nodes, every node in the legal area around the frame, and a straight
// timed node followed by a timed node or nothing. Else -1 with an error record.
int validateMotionPath(const MotionPath* path);
