// A layer's motion path: spline nodes, display polylines and per-field
// positions, rebuilt from the keyframes and never stored.
#pragma once

#include <cstdint>

#include "host/lst.h"
#include "vornimate4/project.h"

// One node of the spline, made from one keyframe.
struct SplineNode {
    ListNode node;
    int32_t kind;          // KeyframeKind
    double x, y;           // project pixels
    int32_t segmentShape;  // shape of the stretch that starts here
    int32_t framesToNext;  // timed node: frames to the next timed node
    int32_t easeOut;
    int32_t easeIn;
    double knotExponent;   // always 0.0: the spline is uniform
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
    ListHead nodes;      // SplineNode, one per keyframe
    ListHead segments;   // PathSegment, the display polylines
    double* fieldX;      // one position per field from the layer's first frame
    double* fieldY;
    int32_t fieldCount;  // length of fieldX and fieldY (0 while they are null)
};

// Frees the nodes, polylines, per-field arrays and the record: 0, or -1
// (with an error record) for a null path.
int freeMotionPath(MotionPath* path);
// Rebuilds the motion path of every layer of the project.
void rebuildAllPaths();
