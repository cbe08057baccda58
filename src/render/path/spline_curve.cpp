#include "render/path/spline_curve.h"

#include <cmath>

namespace {

// Intervals below this single-precision threshold count as degenerate.
constexpr double MIN_INTERVAL = double(0.0001f);

bool startsStraightStretch(const SplineNode* node) {
    return node->kind == KEYFRAME_TIMED && node->segmentShape == SEGMENT_STRAIGHT;
}

double interval(PathPoint a, PathPoint b, double exponent) {
    double dx = b.x - a.x, dy = b.y - a.y;
    return std::pow(dx * dx + dy * dy, exponent);
}

// Tangent at the inner point b of a, b, c with the intervals dab, dbc,
// scaled to the piece's own interval d12.
double tangent(double a, double b, double c, double dab, double dbc, double d12) {
    return ((b - a) / dab - (c - a) / (dab + dbc) + (c - b) / dbc) * d12;
}

}  // namespace

void segmentControlPoints(const SplineNode* node, const PathMapping& m, PathPoint points[4]) {
    const SplineNode* next = static_cast<const SplineNode*>(lstGetNext(node));
    const SplineNode* before = static_cast<const SplineNode*>(lstGetPrev(node));
    const SplineNode* after = static_cast<const SplineNode*>(lstGetNext(next));
    PathPoint p1 = mapNode(node, m), p2 = mapNode(next, m);
    PathPoint chord = {p2.x - p1.x, p2.y - p1.y};
    PathPoint p0 = p1, p3 = p2;
    if (before) {
        p0 = mapNode(before, m);
        // A straight stretch ends here: leave along its direction.
        if (startsStraightStretch(before)) p0 = {p0.x + chord.x, p0.y + chord.y};
    }
    if (after) {
        p3 = mapNode(after, m);
        // A straight stretch starts at the end: join it along its direction.
        if (startsStraightStretch(next)) p3 = {p3.x - chord.x, p3.y - chord.y};
    }
    points[0] = p0;
    points[1] = p1;
    points[2] = p2;
    points[3] = p3;
}

CurvePiece makeCurvePiece(const PathPoint p[4], double knotExponent) {
    double d01 = interval(p[0], p[1], knotExponent);
    double d12 = interval(p[1], p[2], knotExponent);
    double d23 = interval(p[2], p[3], knotExponent);
    if (d12 < MIN_INTERVAL) d12 = 1.0;
    if (d01 < MIN_INTERVAL) d01 = d12;
    if (d23 < MIN_INTERVAL) d23 = d12;
    CurvePiece c;
    c.p1 = p[1];
    c.m1 = {tangent(p[0].x, p[1].x, p[2].x, d01, d12, d12), tangent(p[0].y, p[1].y, p[2].y, d01, d12, d12)};
    PathPoint m2 = {tangent(p[1].x, p[2].x, p[3].x, d12, d23, d12), tangent(p[1].y, p[2].y, p[3].y, d12, d23, d12)};
    c.q2 = {3 * p[2].x - 3 * p[1].x - 2 * c.m1.x - m2.x, 3 * p[2].y - 3 * p[1].y - 2 * c.m1.y - m2.y};
    c.q3 = {2 * p[1].x - 2 * p[2].x + c.m1.x + m2.x, 2 * p[1].y - 2 * p[2].y + c.m1.y + m2.y};
    return c;
}
