// Building a layer's motion path from its keyframes: the display polylines
// the editor draws, the per-field positions the render samples, and the
// rebuilds the commands call. The records they fill are the model's
// (model/motion_path.h); the curve pieces are spline_curve.h.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "model/motion_path.h"
#include "model/project.h"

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
