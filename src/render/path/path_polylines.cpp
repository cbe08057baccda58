// The display polylines of a motion path, in pixels of the editor canvas.
#include <cmath>

#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "render/path/path_build.h"
#include "render/path/spline_curve.h"

namespace {

constexpr int SAMPLE_SPACING = 5;  // canvas pixels of the chord per sample
// A chord longer than this cannot come from a node in the legal area.
constexpr double MAX_CHORD = 1.0e6;

// Samples after the first along a chord from a to b; -1 when absurd.
int chordSamples(PathPoint a, PathPoint b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double length = std::sqrt(dx * dx + dy * dy);
    // The test is negated so that a NaN length is refused as well; converting one to int below
    // would be undefined.
    if (!(length < MAX_CHORD)) return -1;
    // The fraction is dropped twice: a chord of 23.9 pixels becomes 23, then 4 samples after the
    // first, 5 in all. Under 5 pixels the answer is 0, which callers must not divide by.
    return int(length) / SAMPLE_SPACING;
}

// On failure one of the two arrays may already be attached. buildSegments has linked the segment
// to the path by then, so the failure is only passed up and buildDisplayPolylines discards the
// segments.
bool allocSamples(PathSegment* segment, int count) {
    segment->xs = static_cast<double*>(allocRecord(sizeof(double) * size_t(count)));
    segment->ys = static_cast<double*>(allocRecord(sizeof(double) * size_t(count)));
    segment->count = count;
    return segment->xs && segment->ys;
}

int curveSegment(PathSegment* segment, const SplineNode* node, const PathMapping& m) {
    PathPoint points[4];
    segmentControlPoints(node, m, points);
    CurvePiece piece = makeCurvePiece(points, node->knotExponent);
    int count = chordSamples(points[1], points[2]);
    if (count < 0 || !allocSamples(segment, count + 1)) return -1;
    // Each t comes from the index, not from a running sum: a count of 4 gives 0, 0.25, 0.5, 0.75
    // and 1. With a count of 0 the single sample is the point at t = 0.
    double step = count > 0 ? 1.0 / count : 0.0;
    for (int i = 0; i <= count; ++i) {
        PathPoint p = curvePoint(piece, i * step);
        segment->xs[i] = p.x;
        segment->ys[i] = p.y;
    }
    return 0;
}

// A new polyline appended to the path (its samples still to come).
PathSegment* appendSegment(MotionPath* path) {
    PathSegment* segment = allocRecordOf<PathSegment>();
    if (segment) lstAddTail(&path->segments, segment);
    return segment;
}

int buildSegments(MotionPath* path, const PathMapping& m) {
    const SplineNode* first = static_cast<const SplineNode*>(lstGetFirst(&path->nodes));
    const SplineNode* second = static_cast<const SplineNode*>(lstGetNext(first));
    if (!second) {
        PathSegment* segment = appendSegment(path);
        if (!segment || !allocSamples(segment, 1)) return -1;
        PathPoint q = mapNode(first, m);
        segment->xs[0] = q.x;
        segment->ys[0] = q.y;
        return 0;
    }
    const bool twoNodes = !lstGetNext(second);
    for (const SplineNode* n = first; lstGetNext(n); n = static_cast<const SplineNode*>(lstGetNext(n))) {
        PathSegment* segment = appendSegment(path);
        if (!segment) return -1;
        const SplineNode* next = static_cast<const SplineNode*>(lstGetNext(n));
        // A two-node path is straight whatever its shape says, as in fillFieldPositions. With more
        // nodes only a timed node can ask for a straight segment; the shape held by a path node is
        // ignored.
        bool straight = twoNodes || (n->kind == KEYFRAME_TIMED && n->segmentShape == SEGMENT_STRAIGHT);
        PathPoint a = mapNode(n, m), b = mapNode(next, m);
        int result = straight ? straightSegment(segment, a.x, a.y, b.x, b.y) : curveSegment(segment, n, m);
        if (result != 0) return -1;
    }
    return 0;
}

}  // namespace

int straightSegment(PathSegment* segment, double x0, double y0, double x1, double y1) {
    int count = chordSamples({x0, y0}, {x1, y1});
    if (count < 0 || !allocSamples(segment, count + 1)) return -1;
    segment->xs[0] = x0;
    segment->ys[0] = y0;
    if (count > 0) {
        // From x = 0 to 23 the count is 4 and the step 5.75, giving 5.75, 11.5 and 17.25. The end
        // is written from x1 itself, so no summed rounding error reaches it.
        double stepX = (x1 - x0) / count, stepY = (y1 - y0) / count;
        double x = x0, y = y0;
        for (int i = 1; i < count; ++i) {
            x += stepX;
            y += stepY;
            segment->xs[i] = x;
            segment->ys[i] = y;
        }
    }
    // The end point; with no room for more it replaces the start.
    segment->xs[count] = x1;
    segment->ys[count] = y1;
    return 0;
}

void segmentBounds(PathSegment* segment) {
    // Starting from an inverted box lets the first finite sample set all four sides, so the tests
    // below must stay independent, not else-ifs.
    segment->minX = segment->minY = 1.7976931348623157e308;
    segment->maxX = segment->maxY = -1.7976931348623157e308;
    for (int i = 0; i < segment->count; ++i) {
        if (segment->xs[i] < segment->minX) segment->minX = segment->xs[i];
        if (segment->ys[i] < segment->minY) segment->minY = segment->ys[i];
        if (segment->xs[i] > segment->maxX) segment->maxX = segment->xs[i];
        if (segment->ys[i] > segment->maxY) segment->maxY = segment->ys[i];
    }
}

int buildDisplayPolylines(MotionPath* path, int16_t xOffset, double xScale, int16_t yOffset, double yScale) {
    if (validateMotionPath(path) != 0) return -1;
    // Both scales are divisors in the mapping. This check has to come before the old polylines are
    // freed, so that a refused call leaves them in place.
    if (!(xScale > 0.0 && yScale > 0.0 && std::isfinite(xScale) && std::isfinite(yScale))) {
        LOG_ERROR();
        return -1;
    }
    freePathSegments(path);
    const PathMapping m = {double(xOffset), xScale, double(yOffset), yScale};
    if (buildSegments(path, m) != 0) {
        LOG_ERROR();
        // Segments finished before the failure go too: the path holds either a full set of
        // polylines or none.
        freePathSegments(path);
        return -1;
    }
    for (PathSegment* s = static_cast<PathSegment*>(lstGetFirst(&path->segments)); s;
         s = static_cast<PathSegment*>(lstGetNext(s)))
        segmentBounds(s);
    return 0;
}
