// The curve pieces of a motion path: uniform Catmull-Rom pieces drawn as
// cubic Hermite curves between consecutive nodes, bent by phantom control
// points where they meet a straight stretch.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include "model/motion_path.h"

struct PathPoint {
    double x, y;
};

// Where project points go: (x / xScale + xOffset, y / yScale + yOffset).
struct PathMapping {
    double xOffset, xScale, yOffset, yScale;
};
constexpr PathMapping PROJECT_PIXELS = {0.0, 1.0, 0.0, 1.0};

inline PathPoint mapNode(const SplineNode* node, const PathMapping& m) {
    return {node->x / m.xScale + m.xOffset, node->y / m.yScale + m.yOffset};
}

// S(t) = p1 + m1 t + q2 t^2 + q3 t^3 per coordinate, S(0) = P1, S(1) = P2.
struct CurvePiece {
    PathPoint p1, m1, q2, q3;
};

// The four control points P0..P3 of the piece from `node` to the node after
// it (which must exist), mapped with `m`.
void segmentControlPoints(const SplineNode* node, const PathMapping& m, PathPoint points[4]);
CurvePiece makeCurvePiece(const PathPoint points[4], double knotExponent);

inline PathPoint curvePoint(const CurvePiece& c, double t) {
    return {c.p1.x + t * (c.m1.x + t * (c.q2.x + t * c.q3.x)), c.p1.y + t * (c.m1.y + t * (c.q2.y + t * c.q3.y))};
}
