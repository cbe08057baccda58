// Motion path records, validation and display polylines.
#include "path_builders.h"
#include "render/path/path_build.h"

namespace {

// Builds small paths by hand and checks what validation and polyline building make of them: return
// codes, logged errors, segment counts and sample coordinates. The table of cases drives one
// parameterised test, while the other tests build their own paths with makePath. Building
// validates first, so a refused path keeps the polylines it had, whereas a failed allocation
// leaves none. Expected curve points come from catmullRom, which does not share the evaluation
// being tested.
struct ValidationCase {
    const char* name;
    std::vector<NodeSpec> nodes;
    bool valid;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValidationCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class PathValidation : public MotionPathTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(PathValidation, AcceptsOnlyBuildablePaths) {
    PathPtr path = makePath(GetParam().nodes);
    EXPECT_EQ(validateMotionPath(path.get()), GetParam().valid ? 0 : -1);
    // A refused path logs exactly one error and an accepted one logs none, so reporting the same
    // fault twice fails here too.
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), GetParam().valid ? 0 : 1);
}

// The limits are inclusive: x from -720 to 1439, y from -576 to 1151. The fractional rows need a
// comparison in doubles, since -576.5 and 1151.25 cut to integers would land on legal edges. NaN
// compares false with both limits, so a plain below-or-above test would let it through. A straight
// node may not be followed by a path node, but the last node may be marked straight because no
// stretch leaves it.
INSTANTIATE_TEST_SUITE_P(
    MotionPath, PathValidation,
    ::testing::Values(
        ValidationCase{"NoNodes", {}, false}, ValidationCase{"SingleTimedNode", {timed(0, 0)}, true},
        ValidationCase{"FirstNodeIsAPathNode", {pathNode(0, 0), timed(1, 1)}, false},
        ValidationCase{"LastNodeIsAPathNode", {timed(0, 0), pathNode(1, 1)}, false},
        ValidationCase{"LeftEdgeOfTheLegalArea", {timed(-720, 0), timed(1439, 0)}, true},
        ValidationCase{"BeyondTheLeftEdge", {timed(-721, 0), timed(0, 0)}, false},
        ValidationCase{"BeyondTheRightEdge", {timed(0, 0), timed(1440, 0)}, false},
        ValidationCase{"TopAndBottomEdges", {timed(0, -576), timed(0, 1151)}, true},
        ValidationCase{"AboveTheTopEdge", {timed(0, -576.5), timed(0, 0)}, false},
        ValidationCase{"BelowTheBottomEdge", {timed(0, 0), timed(0, 1151.25)}, false},
        ValidationCase{"NotANumber", {timed(std::nan(""), 0), timed(0, 0)}, false},
        ValidationCase{"StraightThenPathNode", {timed(0, 0, 10, SEGMENT_STRAIGHT), pathNode(5, 5), timed(9, 9)}, false},
        ValidationCase{"StraightThenTimed", {timed(0, 0, 10, SEGMENT_STRAIGHT), timed(5, 5, 5), timed(9, 9)}, true},
        ValidationCase{"StraightLastNode", {timed(0, 0, 10), timed(5, 5, 0, SEGMENT_STRAIGHT)}, true},
        ValidationCase{"CurveThenPathNode", {timed(0, 0, 10), pathNode(5, 5), timed(9, 9)}, true}));

TEST_F(MotionPathTest, NullPathFailsValidationAndFreeing) {
    EXPECT_EQ(validateMotionPath(nullptr), -1);
    // Freeing null is an error that is logged, not a silent no-op. An empty PathPtr never causes
    // it, because unique_ptr skips the deleter for null.
    EXPECT_EQ(freeMotionPath(nullptr), -1);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 2);
}

TEST_F(MotionPathTest, CreatedRecordsStartEmptyAndUniform) {
    PathPtr path(createMotionPath());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(lstCount(&path->nodes), 0);
    EXPECT_EQ(lstCount(&path->segments), 0);
    EXPECT_EQ(path->fieldX, nullptr);
    EXPECT_EQ(path->fieldY, nullptr);
    SplineNode* node = createSplineNode(KEYFRAME_PATH, 1.5, -2.5);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, KEYFRAME_PATH);
    EXPECT_EQ(node->x, 1.5);
    EXPECT_EQ(node->y, -2.5);
    // An exponent of 0 gives every chord the same knot spacing, as distance to the power 0 is 1.
    // That is the uniform spline catmullRom evaluates.
    EXPECT_EQ(node->knotExponent, 0.0);
    // The node was never added to a path, so no path will free it.
    freeRecord(node);
}

TEST_F(MotionPathTest, CreationFailsCleanlyWithoutMemory) {
    // The count starts at this call, so 1 fails the very next allocation. It is set again before
    // the second creation.
    failNthRecordAllocation(1);
    EXPECT_EQ(createMotionPath(), nullptr);
    failNthRecordAllocation(1);
    EXPECT_EQ(createSplineNode(KEYFRAME_TIMED, 0, 0), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 2);
}

TEST_F(MotionPathTest, SingleNodeGivesOneSampleAtItsCanvasPoint) {
    PathPtr path = makePath({timed(100, 60)});
    // The arguments are offset and divisor for x, then for y, giving 100 / 2 + 7 = 57 and 60 / 4 -
    // 3 = 12. The axes get different values so that swapping them shows.
    ASSERT_EQ(buildDisplayPolylines(path.get(), 7, 2.0, -3, 4.0), 0);
    ASSERT_EQ(lstCount(&path->segments), 1);
    const PathSegment* s = segmentAt(path.get(), 0);
    ASSERT_EQ(s->count, 1);
    EXPECT_DOUBLE_EQ(s->xs[0], 100 / 2.0 + 7);
    EXPECT_DOUBLE_EQ(s->ys[0], 60 / 4.0 - 3);
    EXPECT_EQ(s->minX, s->maxX);
    EXPECT_EQ(s->minY, s->maxY);
    EXPECT_EQ(s->minX, s->xs[0]);
}

TEST_F(MotionPathTest, TwoNodesGiveOneStraightPolylineWhateverTheirShape) {
    // 12 canvas pixels apart: two ends and their midpoint.
    PathPtr path = makePath({timed(100, 40, 10, SEGMENT_CURVE), timed(124, 40)});
    // The chord is measured after scaling: 24 / 2 = 12 canvas pixels, and 12 / 5 gives 2 whole
    // steps, so 3 samples. Measured in project pixels it would give 4 steps.
    ASSERT_EQ(buildDisplayPolylines(path.get(), 0, 2.0, 0, 2.0), 0);
    ASSERT_EQ(lstCount(&path->segments), 1);
    const PathSegment* s = segmentAt(path.get(), 0);
    ASSERT_EQ(s->count, 3);
    EXPECT_DOUBLE_EQ(s->xs[0], 50);
    EXPECT_DOUBLE_EQ(s->xs[1], 56);
    EXPECT_DOUBLE_EQ(s->xs[2], 62);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(s->ys[i], 20);
}

TEST_F(MotionPathTest, StraightPolylineHasASampleEveryFivePixelsOfItsChord) {
    PathSegment segment{};
    ASSERT_EQ(straightSegment(&segment, 0, 0, 30, 40), 0);  // chord 50: count 10
    ASSERT_EQ(segment.count, 11);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_NEAR(segment.xs[i], 3.0 * i, 1e-9);
        EXPECT_NEAR(segment.ys[i], 4.0 * i, 1e-9);
    }
    // The end point must come out exactly, while the samples before it may be off by rounding.
    EXPECT_EQ(segment.xs[10], 30.0);
    EXPECT_EQ(segment.ys[10], 40.0);
    // The segment lives on the stack and in no path's list, so its arrays have to be freed by
    // hand.
    freeRecord(segment.xs);
    freeRecord(segment.ys);
}

// The chord is about 3.6 pixels, which gives 0 whole steps and hence one sample. The distant third
// node makes the first stretch a real curve, since a path of two nodes is drawn as a straight
// line.
TEST_F(MotionPathTest, ShortChordsGiveOneSample) {
    // A curve shorter than 5 canvas pixels keeps its start; a straight line its end.
    PathPtr curve = makePath({timed(10, 10, 5), timed(13, 12, 5), timed(400, 400)});
    ASSERT_EQ(buildDisplayPolylines(curve.get(), 0, 1.0, 0, 1.0), 0);
    const PathSegment* first = segmentAt(curve.get(), 0);
    ASSERT_EQ(first->count, 1);
    EXPECT_DOUBLE_EQ(first->xs[0], 10);
    EXPECT_DOUBLE_EQ(first->ys[0], 10);

    PathPtr line = makePath({timed(10, 10, 5), timed(13, 12)});
    ASSERT_EQ(buildDisplayPolylines(line.get(), 0, 1.0, 0, 1.0), 0);
    const PathSegment* only = segmentAt(line.get(), 0);
    ASSERT_EQ(only->count, 1);
    EXPECT_DOUBLE_EQ(only->xs[0], 13);
    EXPECT_DOUBLE_EQ(only->ys[0], 12);
}

TEST_F(MotionPathTest, CurvesFollowTheCatmullRomSplineThroughTheNodes) {
    const PathPoint k[3] = {{100, 100}, {300, 200}, {500, 120}};
    PathPtr path = makePath({timed(k[0].x, k[0].y, 10), timed(k[1].x, k[1].y, 10), timed(k[2].x, k[2].y)});
    ASSERT_EQ(buildDisplayPolylines(path.get(), 0, 1.0, 0, 1.0), 0);
    ASSERT_EQ(lstCount(&path->segments), 2);
    // The ends repeat themselves as outer control points.
    const PathPoint first[4] = {k[0], k[0], k[1], k[2]};
    const PathPoint second[4] = {k[0], k[1], k[2], k[2]};
    for (int n = 0; n < 2; ++n) {
        const PathSegment* s = segmentAt(path.get(), n);
        const PathPoint* control = n == 0 ? first : second;
        // The step count comes from the chord, not the length of the curve: about 223.6 gives 44
        // steps for the first and about 215.4 gives 43 for the second.
        int count = int(std::hypot(control[2].x - control[1].x, control[2].y - control[1].y)) / 5;
        ASSERT_EQ(s->count, count + 1);
        for (int i = 0; i <= count; ++i) {
            // Samples are spaced evenly in the curve parameter, so their distances along the curve
            // differ.
            PathPoint expected = catmullRom(control, double(i) / count);
            EXPECT_NEAR(s->xs[i], expected.x, 1e-9);
            EXPECT_NEAR(s->ys[i], expected.y, 1e-9);
        }
    }
    // The tangent at the middle node is (K3 - K1) / 2 on both curves.
    PathPoint points[4];
    segmentControlPoints(nodeAt(path.get(), 1), PROJECT_PIXELS, points);
    CurvePiece leaving = makeCurvePiece(points, 0.0);
    segmentControlPoints(nodeAt(path.get(), 0), PROJECT_PIXELS, points);
    CurvePiece arriving = makeCurvePiece(points, 0.0);
    EXPECT_DOUBLE_EQ(leaving.m1.x, (k[2].x - k[0].x) / 2);
    EXPECT_DOUBLE_EQ(leaving.m1.y, (k[2].y - k[0].y) / 2);
    // The slope at the end of a cubic is its coefficients weighted by 1, 2 and 3. It must equal
    // the slope the next curve starts with, here (200, 10), or the path would have a kink at the
    // node.
    EXPECT_DOUBLE_EQ(arriving.m1.x + 2 * arriving.q2.x + 3 * arriving.q3.x, (k[2].x - k[0].x) / 2);
    EXPECT_DOUBLE_EQ(arriving.m1.y + 2 * arriving.q2.y + 3 * arriving.q3.y, (k[2].y - k[0].y) / 2);
}

TEST_F(MotionPathTest, CurvesNextToAStraightStretchUsePhantomPoints) {
    const PathPoint k[4] = {{0, 0}, {200, 100}, {400, 100}, {500, 300}};
    PathPtr path = makePath({timed(k[0].x, k[0].y, 5), timed(k[1].x, k[1].y, 5, SEGMENT_STRAIGHT),
                             timed(k[2].x, k[2].y, 5), timed(k[3].x, k[3].y)});
    PathPoint points[4];
    segmentControlPoints(nodeAt(path.get(), 2), PROJECT_PIXELS, points);
    // The phantom point is (300, 300), which makes the tangent at the third node (500 - 300, 300 -
    // 300) / 2 = (100, 0), parallel to the straight stretch before it.
    EXPECT_DOUBLE_EQ(points[0].x, k[1].x + (k[3].x - k[2].x));
    EXPECT_DOUBLE_EQ(points[0].y, k[1].y + (k[3].y - k[2].y));
    segmentControlPoints(nodeAt(path.get(), 0), PROJECT_PIXELS, points);
    // The mirrored case for a curve running into the straight stretch: the phantom is (200, 0), so
    // the curve arrives with tangent (100, 0).
    EXPECT_DOUBLE_EQ(points[3].x, k[2].x - (k[1].x - k[0].x));
    EXPECT_DOUBLE_EQ(points[3].y, k[2].y - (k[1].y - k[0].y));

    ASSERT_EQ(buildDisplayPolylines(path.get(), 0, 1.0, 0, 1.0), 0);
    ASSERT_EQ(lstCount(&path->segments), 3);
    const PathSegment* straight = segmentAt(path.get(), 1);
    ASSERT_EQ(straight->count, 200 / 5 + 1);
    for (int i = 0; i < straight->count; ++i) EXPECT_NEAR(straight->ys[i], 100, 1e-9);
    // The curve after the straight stretch leaves along its direction.
    const PathPoint after[4] = {{k[1].x + (k[3].x - k[2].x), k[1].y + (k[3].y - k[2].y)}, k[2], k[3], k[3]};
    const PathSegment* last = segmentAt(path.get(), 2);
    // With count samples there are count - 1 steps, so sample 1 lies at 1 / (count - 1).
    PathPoint expected = catmullRom(after, 1.0 / (last->count - 1));
    EXPECT_NEAR(last->xs[1], expected.x, 1e-9);
    EXPECT_NEAR(last->ys[1], expected.y, 1e-9);
}

TEST_F(MotionPathTest, BoundingBoxesEncloseEverySample) {
    PathPtr path =
        makePath({timed(-700, 1000, 5), pathNode(1400, -500), timed(30, 40, 5, SEGMENT_STRAIGHT), timed(900, 900)});
    ASSERT_EQ(buildDisplayPolylines(path.get(), 100, 1.5, -50, 1.6), 0);
    // Boxes must come from the samples, not the nodes. The curve still moves right as it passes
    // the node at x = 1400, so it swings beyond that node and a box around the nodes would cut it
    // off.
    for (const PathSegment* s = segmentAt(path.get(), 0); s; s = static_cast<const PathSegment*>(lstGetNext(s))) {
        double minX = s->xs[0], maxX = s->xs[0], minY = s->ys[0], maxY = s->ys[0];
        for (int i = 1; i < s->count; ++i) {
            minX = std::min(minX, s->xs[i]);
            maxX = std::max(maxX, s->xs[i]);
            minY = std::min(minY, s->ys[i]);
            maxY = std::max(maxY, s->ys[i]);
        }
        EXPECT_EQ(s->minX, minX);
        EXPECT_EQ(s->maxX, maxX);
        EXPECT_EQ(s->minY, minY);
        EXPECT_EQ(s->maxY, maxY);
    }
}

TEST_F(MotionPathTest, FailedValidationBuildsNothingAndKeepsThePolylines) {
    PathPtr path = makePath({timed(0, 0, 5), timed(100, 0)});
    ASSERT_EQ(buildDisplayPolylines(path.get(), 0, 1.0, 0, 1.0), 0);
    const PathSegment* before = segmentAt(path.get(), 0);
    SplineNode* last = static_cast<SplineNode*>(lstGetLast(&path->nodes));
    // Breaks a path that has already been built, since a path may not end in a path node.
    last->kind = KEYFRAME_PATH;
    EXPECT_EQ(buildDisplayPolylines(path.get(), 0, 1.0, 0, 1.0), -1);
    EXPECT_EQ(segmentAt(path.get(), 0), before);
    EXPECT_EQ(lstCount(&path->segments), 1);
}

TEST_F(MotionPathTest, NoMemoryForAPolylineLeavesNone) {
    for (int n = 1; n <= 5; ++n) {
        PathPtr path = makePath({timed(0, 0, 5), timed(100, 0, 5), timed(300, 80)});
        // Set after makePath, so that only allocations of the polyline build are counted. A
        // failure partway must also take back any polyline finished before it.
        failNthRecordAllocation(n);
        EXPECT_EQ(buildDisplayPolylines(path.get(), 0, 1.0, 0, 1.0), -1) << n;
        // Switched off before the next pass, because makePath uses its new records without a null
        // check.
        failNthRecordAllocation(0);
        EXPECT_EQ(lstCount(&path->segments), 0);
    }
}

TEST_F(MotionPathTest, UnusableScalesAreRefused) {
    PathPtr path = makePath({timed(0, 0, 5), timed(100, 0)});
    // Coordinates are divided by the scales, so zero or NaN would spoil each sample. Each axis is
    // checked, and the refusal comes before any segment is added.
    EXPECT_EQ(buildDisplayPolylines(path.get(), 0, 0.0, 0, 1.0), -1);
    EXPECT_EQ(buildDisplayPolylines(path.get(), 0, 1.0, 0, std::nan("")), -1);
    EXPECT_EQ(lstCount(&path->segments), 0);
}

}  // namespace
