// A layer's motion path: spline nodes, display polylines and per-field
// positions, rebuilt from the keyframes and never stored.
#pragma once

#define VOR_HEADER_LAYER 1
#include "layer_guard.h"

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

// ---- display polylines -------------------------------------------------------

// Replaces the polylines by new ones in canvas pixels: a project point
// (x, y) goes to (x / xScale + xOffset, y / yScale + yOffset). -1, changing
// nothing, when validation fails; -1 without polylines when memory runs out.
int buildDisplayPolylines(MotionPath* path, int16_t xOffset, double xScale, int16_t yOffset, double yScale);
// Fills a polyline with straight samples every 5 canvas pixels from (x0, y0)
// to (x1, y1). -1 when memory runs out.
int straightSegment(PathSegment* segment, double x0, double y0, double x1, double y1);
// Sets the polyline's bounding box from its samples.
void segmentBounds(PathSegment* segment);

// ---- per-field positions -----------------------------------------------------

// Fills fieldX and fieldY with 2 x frames positions of the layer centre.
// -1 without doing anything for frames <= 0 or a path that fails
// validation; -1 with no arrays when memory runs out.
int computeFieldPositions(MotionPath* path, int32_t frames);
// The n distances from the start of a stretch of length `length` under the
// ease profile of easeOut (leaving) and easeIn (arriving).
void easeProfile(double* distances, int32_t n, double length, EaseKind easeOut, EaseKind easeIn);
// Writes the n positions of a straight stretch from (x0, y0) to (x1, y1).
void easedLineSamples(double* xs, double* ys, int32_t n, EaseKind easeOut, EaseKind easeIn, double x0, double y0,
                      double x1, double y1);
// Length of the curved stretch that starts at the timed node startNode and
// runs through the next pathNodes path nodes to the next timed node.
double curvedStretchLength(const SplineNode* startNode, int pathNodes);
// The point at arc length s along that stretch, walked from its start.
void pointAtArcLength(const SplineNode* startNode, double* xOut, double* yOut, int pathNodes, double s);

// ---- rebuild and sampling ----------------------------------------------------

// Replaces the layer's path by a new one with one node per keyframe; 0, or
// -1 with motionPath null when memory runs out.
int buildPathFromKeyframes(Layer* layer);
// Builds the layer's path, its polylines at the editor canvas's current
// scale and its per-field positions: computeFieldPositions' result, or -1.
int rebuildLayerPath(Layer* layer);
// Rebuilds the path of every layer of the project; a failed layer is passed
// over. Always 0.
int rebuildAllPaths();
// The frame at which the layer's motion passes nearest to a path keyframe
// (a timed keyframe answers its own frame).
int32_t findNearestPathFrame(const Layer* layer, const Keyframe* keyframe);
