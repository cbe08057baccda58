// Per-field positions of a motion path: straight and curved stretches
// between timed nodes, spaced in time by their ease profiles.
#include <algorithm>
#include <cmath>

#include "host/vg.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "render/path/path_build.h"
#include "render/path/spline_curve.h"

namespace {

// Samples per curve piece: the length is measured at 1000, positions are
// found at 10,000.
constexpr int LENGTH_SAMPLES = 1000;
constexpr double LENGTH_STEP = 0.001;
constexpr int WALK_SAMPLES = 10000;
constexpr double WALK_STEP = 0.0001;

const SplineNode* nextNode(const SplineNode* node) { return static_cast<const SplineNode*>(lstGetNext(node)); }

double distance(PathPoint a, PathPoint b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Steps through the samples of a curved stretch piece by piece: the first
// piece from t = step (its point at t = 0 comes before), every later piece
// from t = 0, each while t < 1. All pieces take the start node's exponent.
struct CurveSampler {
    const SplineNode* pieceStart;
    int piecesLeft;
    double exponent;
    CurvePiece piece;
    int index;
    int perPiece;
    double step;
};

CurvePiece stretchPiece(const SplineNode* node, double exponent) {
    PathPoint points[4];
    segmentControlPoints(node, PROJECT_PIXELS, points);
    return makeCurvePiece(points, exponent);
}

// Starts at the stretch's start point, which it answers.
PathPoint startSampler(CurveSampler* s, const SplineNode* startNode, int pathNodes, int perPiece, double step) {
    s->pieceStart = startNode;
    s->piecesLeft = pathNodes;
    s->exponent = startNode->knotExponent;
    s->piece = stretchPiece(startNode, s->exponent);
    s->index = 0;
    s->perPiece = perPiece;
    s->step = step;
    return curvePoint(s->piece, 0.0);
}

bool nextSample(CurveSampler* s, PathPoint* point) {
    if (++s->index >= s->perPiece) {
        if (s->piecesLeft == 0) return false;
        --s->piecesLeft;
        s->pieceStart = nextNode(s->pieceStart);
        s->piece = stretchPiece(s->pieceStart, s->exponent);
        s->index = 0;
    }
    *point = curvePoint(s->piece, s->index * s->step);
    return true;
}

// The walk along a curved stretch that finds the first sample whose running
// arc length reaches a distance. Asked for distances that do not decrease,
// it resumes where the last answer was found, which gives the same point as
// a walk from the start: every sample before that answer fell short of the
// previous distance and so of the new one. A smaller distance restarts it.
struct ArcLengthWalk {
    const SplineNode* startNode;
    int pathNodes;
    PathPoint end;  // the next timed node: the answer past the walk's end
    CurveSampler sampler;
    PathPoint previous;  // last sample taken
    double sum;          // arc length up to it
    bool taken;          // a sample has been taken since the start
    bool exhausted;
    double lastDistance;
};

void startWalk(ArcLengthWalk* w) {
    w->previous = startSampler(&w->sampler, w->startNode, w->pathNodes, WALK_SAMPLES, WALK_STEP);
    w->sum = 0.0;
    w->taken = false;
    w->exhausted = false;
    w->lastDistance = 0.0;
}

void initWalk(ArcLengthWalk* w, const SplineNode* startNode, int pathNodes) {
    w->startNode = startNode;
    w->pathNodes = pathNodes;
    const SplineNode* end = startNode;
    for (int i = 0; i <= pathNodes && nextNode(end); ++i) end = nextNode(end);
    w->end = {end->x, end->y};
    startWalk(w);
}

PathPoint walkTo(ArcLengthWalk* w, double s) {
    if (w->taken && s < w->lastDistance) startWalk(w);
    w->lastDistance = s;
    if (w->taken && w->sum >= s) return w->previous;
    while (!w->exhausted) {
        PathPoint p;
        if (!nextSample(&w->sampler, &p)) {
            w->exhausted = true;
            break;
        }
        w->sum += distance(w->previous, p);
        w->previous = p;
        w->taken = true;
        if (w->sum >= s) return p;
    }
    return w->end;
}

double acceleration(EaseKind ease, double length, int32_t n) {
    double f = length / n, h = n / 500.0;
    switch (ease) {
    case EASE_GENTLE: return (f / 100) / h;
    case EASE_MEDIUM: return (f / 50) / h;
    case EASE_STRONG: return (f / 25) / h;
    case EASE_NONE: break;
    }
    return 0.0;  // no ease, as for any other value
}

// The ramp of a symmetric trapezoidal speed profile with acceleration a
// that covers `length` in n fields.
int32_t rampLength(double a, double length, int32_t n) {
    if (a == 0.0) return 0;
    double half = n / 2.0;
    double radicand = half * half - length / a;
    if (!(radicand >= 0.0)) return 0;
    double ramp = half - std::sqrt(radicand);
    return ramp > 0.0 ? std::min(int32_t(ramp), n / 2) : 0;
}

void curvedStretch(const SplineNode* startNode, int pathNodes, const SplineNode* endNode, double* xs, double* ys,
                   int32_t n) {
    easeProfile(xs, n, curvedStretchLength(startNode, pathNodes), startNode->easeOut, endNode->easeIn);
    ArcLengthWalk walk;
    initWalk(&walk, startNode, pathNodes);
    for (int32_t i = 0; i < n; ++i) {
        PathPoint p = walkTo(&walk, xs[i]);
        xs[i] = p.x;
        ys[i] = p.y;
    }
}

// Walks the nodes and writes every stretch that fits inside the arrays; the
// last node fills the final entries and whatever the stretches left.
void fillFieldPositions(const MotionPath* path, double* xs, double* ys, int32_t count) {
    const bool twoNodes = lstCount(&path->nodes) == 2;
    int64_t position = 0, written = 0;
    const SplineNode* node = static_cast<const SplineNode*>(lstGetFirst(&path->nodes));
    while (node) {
        const SplineNode* next = nextNode(node);
        if (!next) {
            for (int64_t i = std::min<int64_t>(written, count - 2); i < count; ++i) {
                xs[i] = node->x;
                ys[i] = node->y;
            }
            return;
        }
        if (node->kind != KEYFRAME_TIMED || node->framesToNext <= 0) {
            node = next;
            continue;
        }
        const int64_t n = 2 * int64_t(node->framesToNext);
        const bool fits = position + n <= count;
        if (node->segmentShape == SEGMENT_STRAIGHT || twoNodes) {
            if (fits)
                easedLineSamples(xs + position, ys + position, int32_t(n), node->easeOut, next->easeIn, node->x,
                                 node->y, next->x, next->y);
        } else {
            // Any shape but straight is a curve, through the path nodes up
            // to the next timed node.
            int pathNodes = 0;
            while (next->kind != KEYFRAME_TIMED && nextNode(next)) {
                ++pathNodes;
                next = nextNode(next);
            }
            if (fits) curvedStretch(node, pathNodes, next, xs + position, ys + position, int32_t(n));
        }
        if (fits) written = position + n;
        position += n;
        node = next;
    }
}

}  // namespace

void easeProfile(double* s, int32_t n, double length, EaseKind easeOut, EaseKind easeIn) {
    if (n <= 0) return;
    const double aOut = acceleration(easeOut, length, n), aIn = acceleration(easeIn, length, n);
    const int32_t kOut = rampLength(aOut, length, n), kIn = rampLength(aIn, length, n);
    const int32_t m = n - kOut - kIn;
    int32_t i = 0;
    for (; i < kOut; ++i) s[i] = aOut * double(i) * i / 2;
    const double start = kOut > 0 ? aOut * double(kOut) * kOut / 2 : 0.0;
    const double end = kIn > 0 ? length - aIn * double(kIn - 1) * (kIn - 1) / 2 : length;
    const double step = (end - start) / m;
    double value = start;
    for (int32_t j = 0; j < m; ++j, ++i, value += step) s[i] = value;
    for (int32_t j = kIn - 1; j >= 0; --j, ++i) s[i] = length - aIn * double(j) * j / 2;
}

void easedLineSamples(double* xs, double* ys, int32_t n, EaseKind easeOut, EaseKind easeIn, double x0, double y0,
                      double x1, double y1) {
    // A vertical move is made as a very steep line.
    if (x1 == x0) x1 = x0 + 0.01;
    const double slope = (y1 - y0) / (x1 - x0);
    const double intercept = y1 - slope * x1;
    easeProfile(xs, n, x1 - x0, easeOut, easeIn);
    for (int32_t i = 0; i < n; ++i) {
        double x = x0 + xs[i];
        xs[i] = x;
        ys[i] = slope * x + intercept;
    }
}

double curvedStretchLength(const SplineNode* startNode, int pathNodes) {
    CurveSampler sampler;
    PathPoint previous = startSampler(&sampler, startNode, pathNodes, LENGTH_SAMPLES, LENGTH_STEP);
    double length = 0.0;
    PathPoint p;
    while (nextSample(&sampler, &p)) {
        length += distance(previous, p);
        previous = p;
    }
    return length;
}

void pointAtArcLength(const SplineNode* startNode, double* xOut, double* yOut, int pathNodes, double s) {
    ArcLengthWalk walk;
    initWalk(&walk, startNode, pathNodes);
    PathPoint p = walkTo(&walk, s);
    *xOut = p.x;
    *yOut = p.y;
}

int computeFieldPositions(MotionPath* path, int32_t frames) {
    if (frames <= 0) return -1;
    if (frames > MAX_PATH_FRAMES) {
        LOG_ERROR();
        return -1;
    }
    if (validateMotionPath(path) != 0) return -1;
    vgBusyPointer();
    freeRecord(path->fieldX);
    freeRecord(path->fieldY);
    const int32_t count = 2 * frames;
    path->fieldX = static_cast<double*>(allocRecord(sizeof(double) * size_t(count)));
    path->fieldY = static_cast<double*>(allocRecord(sizeof(double) * size_t(count)));
    path->fieldCount = count;
    int result = 0;
    if (!path->fieldX || !path->fieldY) {
        LOG_ERROR();
        freeRecord(path->fieldX);
        freeRecord(path->fieldY);
        path->fieldX = path->fieldY = nullptr;
        path->fieldCount = 0;
        result = -1;
    } else {
        fillFieldPositions(path, path->fieldX, path->fieldY, count);
    }
    vgStandardPointer();
    return result;
}
