/*
 * Creates, checks and frees the records of a motion path. The path owns its nodes, its polylines
 * with their coordinate arrays, and both per-field arrays; all of them are released with
 * freeRecord and so must come from allocRecord. Validation only reads the nodes.
 */
#include "model/motion_path.h"

#include "model/log.h"
#include "model/memory.h"
#include "model/state.h"

MotionPath* createMotionPath() {
    MotionPath* path = allocRecordOf<MotionPath>();
    if (!path) {
        LOG_ERROR();
        return nullptr;
    }
    lstInit(&path->nodes);
    lstInit(&path->segments);
    path->fieldX = path->fieldY = nullptr;
    path->fieldCount = 0;
    return path;
}

// The node is returned unlinked and belongs to the caller until it is added to a path's node list,
// from where freeMotionPath frees it.
SplineNode* createSplineNode(KeyframeKind kind, double x, double y) {
    SplineNode* node = allocRecordOf<SplineNode>();
    if (!node) {
        LOG_ERROR();
        return nullptr;
    }
    node->kind = kind;
    node->x = x;
    node->y = y;
    node->segmentShape = SEGMENT_CURVE;
    node->framesToNext = 0;
    node->easeOut = EASE_NONE;
    node->easeIn = EASE_NONE;
    node->knotExponent = 0.0;
    return node;
}

// Leaves the nodes and per-field positions alone, so the polylines can be dropped by themselves. A
// null path is accepted quietly here, unlike in freeMotionPath.
void freePathSegments(MotionPath* path) {
    if (!path) return;
    // The head is fetched anew on each turn, so no link is read from a freed record.
    while (PathSegment* segment = static_cast<PathSegment*>(lstGetFirst(&path->segments))) {
        lstRemove(&path->segments, segment);
        freeRecord(segment->xs);
        freeRecord(segment->ys);
        freeRecord(segment);
    }
}

int freeMotionPath(MotionPath* path) {
    if (!path) {
        LOG_ERROR();
        return -1;
    }
    while (SplineNode* node = static_cast<SplineNode*>(lstGetFirst(&path->nodes))) {
        lstRemove(&path->nodes, node);
        freeRecord(node);
    }
    freePathSegments(path);
    freeRecord(path->fieldX);
    freeRecord(path->fieldY);
    freeRecord(path);
    return 0;
}

int validateMotionPath(const MotionPath* path) {
    if (!path) {
        LOG_ERROR();
        return -1;
    }
    const SplineNode* first = static_cast<const SplineNode*>(lstGetFirst(&path->nodes));
    const SplineNode* last = static_cast<const SplineNode*>(lstGetLast(&path->nodes));
    // When a first node exists there is a last one too, so only `first` needs the null test.
    if (!first || first->kind != KEYFRAME_TIMED || last->kind != KEYFRAME_TIMED) {
        LOG_ERROR();
        return -1;
    }
    // The legal area: one frame's size beyond every edge of the frame.
    const int w = frameWidth, h = frameHeight;
    // For a frame 720 wide, x may run from -720 to 1439.
    const double minX = -w, maxX = 2 * w - 1, minY = -h, maxY = 2 * h - 1;
    for (const SplineNode* n = first; n; n = static_cast<const SplineNode*>(lstGetNext(n))) {
        // Written as a negated range test so that a NaN coordinate, for which every comparison is
        // false, is refused as well.
        if (!(n->x >= minX && n->x <= maxX && n->y >= minY && n->y <= maxY)) {
            LOG_ERROR();
            return -1;
        }
    }
    for (const SplineNode* n = first; n; n = static_cast<const SplineNode*>(lstGetNext(n))) {
        const SplineNode* next = static_cast<const SplineNode*>(lstGetNext(n));
        // The same condition as RULE_NO_STRAIGHT_INTO_PATH, tested here on the nodes.
        if (n->kind == KEYFRAME_TIMED && n->segmentShape == SEGMENT_STRAIGHT && next && next->kind != KEYFRAME_TIMED) {
            LOG_ERROR();
            return -1;
        }
    }
    return 0;
}
