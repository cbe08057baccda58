// Per-field positions of a motion path: ease profiles, straight and curved
// stretches, and the resumed arc-length walk against the literal one.
#include <iterator>

#include "path_builders.h"
#include "render/path/path_build.h"

namespace {

// Ease profile of n fields over length d, as a vector.
std::vector<double> profile(int n, double d, int easeOut, int easeIn) {
    // Entries start at -1, so one that easeProfile leaves unwritten breaks the strict increase
    // from 0 that the ramp test checks.
    std::vector<double> s(size_t(n), -1.0);
    easeProfile(s.data(), n, d, EaseKind(easeOut), EaseKind(easeIn));
    return s;
}

// The acceleration of each profile, worked out by hand: a i^2 / 2 with
// a = factor * d / n^2, indexed by EaseKind (EASE_NONE has none). A new
// ease fails the build here until its factor is added.
constexpr double EASE_FACTORS[] = {0, 0, 5, 10, 20};
// Index 0 holds no ease, hence the extra entry. The check also keeps the range test in
// acceleration() honest: an ease up to EASE_KIND_COUNT has an entry to read.
static_assert(std::size(EASE_FACTORS) == size_t(EASE_KIND_COUNT) + 1, "one factor per EaseKind, from index 1");

// Codes outside the table give 0 instead of reading past its end. Ease 2 over d = 250 with n = 100
// gives 5 * 250 / 10000 = 0.125 per field squared. One factor n is widened to double so the square
// isn't computed in int.
double acceleration(int ease, double d, int n) {
    return ease > EASE_NONE && ease <= EASE_KIND_COUNT ? EASE_FACTORS[ease] * d / (double(n) * n) : 0.0;
}

// The number of leading entries on the ramp a i^2 / 2, less the first entry
// of the constant run, which starts at the ramp's end value.
int rampOut(const std::vector<double>& s, double a) {
    size_t i = 0;
    while (i < s.size() && std::fabs(s[i] - a * double(i) * double(i) / 2) < 1e-9) ++i;
    // The constant run begins on the ramp's end value, so that entry matches the formula too. With
    // kOut = 27, entries 0 to 27 match, i stops at 28 and the result is 27. A profile whose first
    // entry is off the ramp gives -1.
    return int(i) - 1;
}

// Mirror of rampOut, measured back from the end: j = 0 is the last entry and must equal d. Nothing
// is taken off here, because the last entry of the constant run lies a full step before the ramp
// and doesn't match.
int rampIn(const std::vector<double>& s, double a, double d) {
    size_t j = 0;
    while (j < s.size() && std::fabs(s[s.size() - 1 - j] - (d - a * double(j) * double(j) / 2)) < 1e-9) ++j;
    return int(j);
}

// The ease members are plain ints so that a case can hold codes which are no EaseKind, such as 7
// and 0. kOut and kIn are the expected ramp lengths in fields, where 0 means the profile has no
// ramp at that end.
struct RampCase {
    int n, easeOut, easeIn, kOut, kIn;
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter of a
// failing case, so it has to stay in the namespace of RampCase.
void PrintTo(const RampCase& c, std::ostream* os) { *os << "N" << c.n << "_out" << c.easeOut << "_in" << c.easeIn; }

class EaseRamps : public MotionPathTest, public ::testing::WithParamInterface<RampCase> {};

// Splits the profile into kOut ramp entries, a constant run of m entries and kIn ramp entries, and
// checks each part by its own formula. The ramps are compared only where a length is expected, as
// acceleration() has nothing useful to say about an ease that is absent or too short to show.
TEST_P(EaseRamps, HaveTheDocumentedLengths) {
    const RampCase& c = GetParam();
    const double d = 250.0;
    std::vector<double> s = profile(c.n, d, c.easeOut, c.easeIn);
    EXPECT_EQ(s[0], 0.0);
    if (c.kOut > 0) {
        EXPECT_EQ(rampOut(s, acceleration(c.easeOut, d, c.n)), c.kOut);
    }
    if (c.kIn > 0) {
        EXPECT_EQ(rampIn(s, acceleration(c.easeIn, d, c.n), d), c.kIn);
        // Only an arriving ramp puts the last entry on d. Without one the profile stops a step
        // short, since the next stretch supplies the end point.
        EXPECT_EQ(s.back(), d);
    }
    // Between the ramps the profile runs at constant speed.
    const int m = c.n - c.kOut - c.kIn;
    // The step is read from the first two entries of the constant run, so a case needs at least
    // two fields left between its ramps.
    ASSERT_GE(m, 2);
    const double step = s[size_t(c.kOut) + 1] - s[size_t(c.kOut)];
    for (int i = c.kOut + 1; i < c.kOut + m; ++i) EXPECT_NEAR(s[size_t(i)] - s[size_t(i) - 1], step, 1e-9);
    // Without ramps the n entries are d / n apart, so the last is at d - d / n. For n = 2 and d =
    // 250 they are 0 and 125.
    if (c.kOut == 0 && c.kIn == 0) {
        EXPECT_NEAR(step, d / c.n, 1e-12);
    }
    for (size_t i = 1; i < s.size(); ++i) EXPECT_GT(s[i], s[i - 1]);
}

// Short profiles probe where a ramp loses its last entry: ease 3 has one entry at 10 fields and
// none at 8, ease 4 one at 20 and none at 18. Codes 7 and 0 must behave like no ease. The case of
// 1000 fields shows the ramp growing with n, from 27 of 100 to 276 of 1000.
INSTANTIATE_TEST_SUITE_P(MotionPath, EaseRamps,
                         ::testing::Values(RampCase{100, 2, 1, 27, 0}, RampCase{100, 3, 1, 11, 0},
                                           RampCase{100, 4, 1, 5, 0}, RampCase{100, 1, 2, 0, 27},
                                           RampCase{100, 3, 4, 11, 5}, RampCase{100, 7, 0, 0, 0},
                                           RampCase{4, 2, 1, 1, 0}, RampCase{2, 2, 2, 0, 0}, RampCase{10, 3, 1, 1, 0},
                                           RampCase{8, 3, 3, 0, 0}, RampCase{20, 4, 1, 1, 0}, RampCase{18, 4, 4, 0, 0},
                                           RampCase{1000, 2, 2, 276, 276}));

// One frame is two fields, too few for a ramp of any ease, so all four kinds give the distances 0
// and d / 2. Halfway from (100, 50) to (140, 70) is (120, 60).
TEST_F(MotionPathTest, OneFrameStraightStretchGivesTheStartAndTheMidpoint) {
    for (int ease = 1; ease <= 4; ++ease) {
        double xs[2], ys[2];
        easedLineSamples(xs, ys, 2, EaseKind(ease), EaseKind(ease), 100, 50, 140, 70);
        EXPECT_DOUBLE_EQ(xs[0], 100);
        EXPECT_DOUBLE_EQ(ys[0], 50);
        EXPECT_DOUBLE_EQ(xs[1], 120);
        EXPECT_DOUBLE_EQ(ys[1], 60);
    }
}

// x may drift by up to 0.01 because the line is treated as steep instead of truly vertical, which
// avoids an infinite slope. y must still advance by 400 / 20 = 20 per field.
TEST_F(MotionPathTest, VerticalMoveIsAVerySteepLine) {
    double xs[20], ys[20];
    easedLineSamples(xs, ys, 20, EaseKind(1), EaseKind(1), 300, 100, 300, 500);
    for (int i = 0; i < 20; ++i) {
        EXPECT_GE(xs[i], 300.0);
        EXPECT_LE(xs[i], 300.01);
        EXPECT_NEAR(ys[i], 100 + 20.0 * i, 1e-6);
    }
}

TEST_F(MotionPathTest, StraightStretchesMoveByEqualStepsAndMeetAtTheKeyframes) {
    // 10 frames (N = 20) then 5 frames with easeIn 3 (N = 10), then the end.
    PathPtr path = makePath({timed(0, 0, 10, SEGMENT_STRAIGHT), timed(200, 100, 5, SEGMENT_STRAIGHT, 1, 1),
                             timed(300, 100, 0, SEGMENT_CURVE, 1, 3)});
    // The stretches take 10 + 5 = 15 frames, or 30 fields. The 16th frame belongs to the last
    // keyframe and fills entries 30 and 31, which makes 32.
    ASSERT_EQ(computeFieldPositions(path.get(), 16), 0);
    ASSERT_EQ(path->fieldCount, 32);
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(path->fieldX[i], 10.0 * i, 1e-9);
        EXPECT_NEAR(path->fieldY[i], 5.0 * i, 1e-9);
    }
    // The last entry of the first stretch is one step short of the keyframe,
    // which starts the next stretch.
    EXPECT_DOUBLE_EQ(path->fieldX[20], 200);
    // Entry 20 comes from the second stretch, whose profile starts at 0 and so lands exactly on
    // the keyframe at (200, 100).
    EXPECT_DOUBLE_EQ(path->fieldY[20], 100);
    // With an ease arriving the stretch ends on the keyframe itself.
    EXPECT_DOUBLE_EQ(path->fieldX[29], 300);
    // The arriving ease has one ramp entry at 10 fields, so entry 29 already holds the end point.
    // Entries 30 and 31 repeat it for the last frame.
    EXPECT_DOUBLE_EQ(path->fieldX[30], 300);
    EXPECT_DOUBLE_EQ(path->fieldX[31], 300);
    EXPECT_DOUBLE_EQ(path->fieldY[31], 100);
}

// The first node asks for a curve, but two nodes give nothing to bend towards. The eases change
// only the spacing along the line, so y = 300 / 400 * x holds at each entry whatever the speed.
TEST_F(MotionPathTest, TwoNodesAlwaysMoveInAStraightLine) {
    PathPtr path = makePath({timed(0, 0, 20, SEGMENT_CURVE, 2, 2), timed(400, 300)});
    ASSERT_EQ(computeFieldPositions(path.get(), 21), 0);
    for (int i = 0; i < path->fieldCount; ++i) EXPECT_NEAR(path->fieldY[i], 0.75 * path->fieldX[i], 1e-9) << i;
}

TEST_F(MotionPathTest, CurvedStretchesMoveAtEvenSpeedAlongTheCurve) {
    PathPtr path = makePath({timed(100, 300, 50), pathNode(360, 150), timed(620, 300)});
    ASSERT_EQ(computeFieldPositions(path.get(), 51), 0);
    const double length = curvedStretchLength(nodeAt(path.get(), 0), 1);
    // The ends are 520 apart in a straight line, so a curve that really passes through the path
    // node has to be longer.
    EXPECT_GT(length, 520.0);
    // The loop stops before entry 100, which is the keyframe itself and not a sample of the walk.
    // A field may differ from length / 100 by 2%, since the walk stops at discrete samples of the
    // curve.
    for (int i = 1; i < 100; ++i) {
        double step = distanceBetween(path->fieldX[i - 1], path->fieldY[i - 1], path->fieldX[i], path->fieldY[i]);
        EXPECT_NEAR(step, length / 100, 0.02 * length / 100) << i;
    }
    // The middle entry is the path node (the curve is symmetric about it).
    EXPECT_NEAR(path->fieldX[50], 360, 0.2);
    EXPECT_NEAR(path->fieldY[50], 150, 0.2);
    EXPECT_EQ(path->fieldX[100], 620.0);
    EXPECT_EQ(path->fieldX[101], 620.0);
}

TEST_F(MotionPathTest, CurvedStretchWithAnEaseArrivingEndsVeryCloseToItsKeyframe) {
    PathPtr path = makePath({timed(100, 300, 30), pathNode(300, 100), timed(500, 350, 0, 1, 1, 2)});
    ASSERT_EQ(computeFieldPositions(path.get(), 31), 0);
    // 30 frames give 60 fields, so entry 59 is the last of the stretch. The ease puts its distance
    // at the full length, but the point comes from the sampled walk and needs a tolerance, unlike
    // the straight stretch that ends exactly on its keyframe.
    EXPECT_LT(distanceBetween(path->fieldX[59], path->fieldY[59], 500, 350), 0.5);
}

// A length of zero is the risky case for code that shares distance out over fields, so the
// positions are compared exactly: a NaN would fail here.
TEST_F(MotionPathTest, CurveWhoseControlPointsCoincideStaysInPlace) {
    PathPtr path = makePath({timed(250, 250, 10), timed(250, 250, 10), timed(250, 250)});
    EXPECT_EQ(curvedStretchLength(nodeAt(path.get(), 0), 0), 0.0);
    ASSERT_EQ(computeFieldPositions(path.get(), 21), 0);
    for (int i = 0; i < path->fieldCount; ++i) {
        EXPECT_EQ(path->fieldX[i], 250.0);
        EXPECT_EQ(path->fieldY[i], 250.0);
    }
    // Two nodes in one place followed by a curve elsewhere make a small loop.
    PathPtr loop = makePath({timed(250, 250, 10), timed(250, 250, 10), timed(400, 250)});
    // The third node gives the curve a direction at the second one, so the stretch leaves the
    // point and returns to it. Equal end points therefore don't imply zero length.
    EXPECT_GT(curvedStretchLength(nodeAt(loop.get(), 0), 0), 0.0);
}

// Sums the chords between samples 0.0001 apart and stops at the first sample whose sum reaches s.
// This is the reference for pointAtArcLength, written out separately so that the two can disagree.
TEST_F(MotionPathTest, ArcWalkFromTheStartMatchesAnIndependentWalk) {
    PathPtr path = makePath({timed(100, 300, 30), pathNode(300, 100), timed(500, 350)});
    const SplineNode* start = nodeAt(path.get(), 0);
    // Each piece runs between its two middle points. At the ends of the path there is no
    // neighbour, so the end point stands twice.
    const PathPoint first[4] = {{100, 300}, {100, 300}, {300, 100}, {500, 350}};
    const PathPoint second[4] = {{100, 300}, {300, 100}, {500, 350}, {500, 350}};
    auto naive = [&](double s) {
        PathPoint previous = catmullRom(first, 0.0);
        double sum = 0;
        for (int piece = 0; piece < 2; ++piece) {
            // The first piece starts at sample 1 because `previous` already holds sample 0. The
            // second starts at sample 0, the join, so that the chord from the last sample of the
            // first piece is counted.
            for (int i = piece == 0 ? 1 : 0; i < 10000; ++i) {
                PathPoint p = catmullRom(piece == 0 ? first : second, i * 0.0001);
                sum += distanceBetween(previous.x, previous.y, p.x, p.y);
                previous = p;
                if (sum >= s) return p;
            }
        }
        return PathPoint{500, 350};
    };
    const double length = curvedStretchLength(start, 1);
    // Covers the start, both pieces, a point just before the end, the end, and a distance past it,
    // where the walk has to settle on the last keyframe.
    for (double s : {0.0, 1.0, 123.456, length / 2, length - 0.3, length, length + 50}) {
        double x, y;
        pointAtArcLength(start, &x, &y, 1, s);
        PathPoint expected = naive(s);
        EXPECT_NEAR(x, expected.x, 1e-6) << s;
        EXPECT_NEAR(y, expected.y, 1e-6) << s;
    }
    double x, y;
    // Distance 0 gives the first sample after the start, not the start itself, because the sum is
    // tested only after a step has been added.
    pointAtArcLength(start, &x, &y, 1, 0.0);
    PathPoint firstSample = catmullRom(first, 0.0001);
    EXPECT_NEAR(x, firstSample.x, 1e-9);
    EXPECT_NEAR(y, firstSample.y, 1e-9);
    pointAtArcLength(start, &x, &y, 1, 1e9);
    EXPECT_EQ(x, 500.0);
    EXPECT_EQ(y, 350.0);
}

// The positions of every curved stretch, found by one walk that resumes
// from field to field, equal a fresh walk from the stretch's start for
// every field.
struct WalkCase {
    const char* name;
    std::vector<NodeSpec> nodes;
    int32_t frames;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class ResumedWalk : public MotionPathTest, public ::testing::WithParamInterface<WalkCase> {};

// Goes through the nodes as computeFieldPositions lays them out, keeping `entry` at the start of
// each stretch. Only curves are recomputed, each field by a walk of its own. The comparison is
// exact, so the resumed walk has to add the same chords in the same order.
TEST_P(ResumedWalk, EqualsTheLiteralWalk) {
    const WalkCase& c = GetParam();
    PathPtr path = makePath(c.nodes);
    ASSERT_EQ(computeFieldPositions(path.get(), c.frames), 0);
    int entry = 0, stretches = 0;
    const bool twoNodes = lstCount(&path->nodes) == 2;
    for (const SplineNode* n = nodeAt(path.get(), 0); lstGetNext(n);) {
        const SplineNode* next = static_cast<const SplineNode*>(lstGetNext(n));
        // Path nodes, and timed nodes with no frames to the next one, own no entries and are
        // passed over without moving `entry`.
        if (n->kind != KEYFRAME_TIMED || n->framesToNext <= 0) {
            n = next;
            continue;
        }
        const int fields = 2 * n->framesToNext;
        // A path of two nodes runs straight whatever its shape says. Such entries aren't compared
        // here, but they have to be counted or later stretches would be read at the wrong offset.
        if (n->segmentShape == SEGMENT_STRAIGHT || twoNodes) {
            entry += fields;
            n = next;
            continue;
        }
        int pathNodes = 0;
        // This ends without a null test because a path has to finish on a timed node. One ending
        // in a path node is refused, and the assertion above would have stopped the test.
        while (next->kind != KEYFRAME_TIMED) {
            ++pathNodes;
            next = static_cast<const SplineNode*>(lstGetNext(next));
        }
        std::vector<double> s(static_cast<size_t>(fields));
        easeProfile(s.data(), fields, curvedStretchLength(n, pathNodes), n->easeOut, next->easeIn);
        for (int i = 0; i < fields; ++i) {
            double x, y;
            pointAtArcLength(n, &x, &y, pathNodes, s[size_t(i)]);
            ASSERT_EQ(path->fieldX[entry + i], x) << "entry " << entry + i;
            ASSERT_EQ(path->fieldY[entry + i], y) << "entry " << entry + i;
        }
        entry += fields;
        ++stretches;
        n = next;
    }
    // A case without any curve would compare nothing and still pass. The second check accounts for
    // the whole array: the stretches plus two entries for the last frame.
    EXPECT_GT(stretches, 0);
    EXPECT_EQ(entry, path->fieldCount - 2);
}

// The frame count in each case is the sum of its stretches plus one, for example 40 + 30 + 1 = 71.
// Any other number would fail the final count of entries.
INSTANTIATE_TEST_SUITE_P(
    MotionPath, ResumedWalk,
    ::testing::Values(
        WalkCase{"SimpleCurve", {timed(0, 0, 20), timed(300, 200, 20), timed(600, 0)}, 41},
        WalkCase{
            "EasedBothWays", {timed(0, 0, 40, 1, 2, 1), timed(300, 200, 30, 1, 4, 3), timed(600, 0, 0, 1, 1, 4)}, 71},
        WalkCase{"ThroughPathNodes",
                 {timed(-700, -500, 45, 1, 3, 1), pathNode(1400, 0), pathNode(0, 1100), pathNode(700, 300),
                  timed(360, 288, 0, 1, 1, 2)},
                 46},
        WalkCase{"BesideStraightStretches",
                 {timed(0, 0, 15), timed(200, 100, 10, SEGMENT_STRAIGHT, 2, 2), timed(400, 100, 15, 1, 3, 3),
                  pathNode(500, 300), timed(300, 500)},
                 41},
        WalkCase{
            "LoopOutAndBack", {timed(250, 250, 10), timed(250, 250, 10, 1, 4, 4), timed(400, 250, 0, 1, 1, 4)}, 21},
        WalkCase{"StandingStill", {timed(50, 50, 10, 1, 2, 2), timed(50, 50, 10), timed(50, 50)}, 21},
        WalkCase{
            "OneFrameStretches", {timed(0, 0, 1), timed(100, 0, 1, 1, 4, 4), timed(100, 100, 1), timed(0, 100)}, 4},
        WalkCase{"OddShapeCountsAsCurve", {timed(0, 0, 20, 7), timed(300, 200, 20, 0), timed(600, 0)}, 41}));

TEST_F(MotionPathTest, ShapesOtherThanStraightCountAsCurves) {
    PathPtr odd = makePath({timed(0, 0, 20, 7), timed(300, 200, 20, -1), timed(600, 0)});
    PathPtr curve = makePath({timed(0, 0, 20, 1), timed(300, 200, 20, 1), timed(600, 0)});
    ASSERT_EQ(computeFieldPositions(odd.get(), 41), 0);
    ASSERT_EQ(computeFieldPositions(curve.get(), 41), 0);
    for (int i = 0; i < 82; ++i) {
        EXPECT_EQ(odd->fieldX[i], curve->fieldX[i]);
        EXPECT_EQ(odd->fieldY[i], curve->fieldY[i]);
    }
}

TEST_F(MotionPathTest, ArraysStayWithinTheirLengthWhenFramesDisagree) {
    // Stretches longer than the layer are not written; the last node fills
    // the end of the arrays.
    PathPtr tooLong = makePath({timed(0, 0, 5, SEGMENT_STRAIGHT), timed(100, 0, 50), timed(200, 50)});
    // 10 frames are 20 entries. The first stretch takes 10, in steps of 100 / 10, so entry 9 is at
    // 90. The second would need 100 but only 10 remain, so it is left out whole and not cut short.
    ASSERT_EQ(computeFieldPositions(tooLong.get(), 10), 0);
    EXPECT_DOUBLE_EQ(tooLong->fieldX[9], 90);
    for (int i = 10; i < 20; ++i) EXPECT_EQ(tooLong->fieldX[i], 200.0) << i;
    // Stretches shorter than the layer leave no entry unwritten.
    PathPtr tooShort = makePath({timed(0, 0, 2, SEGMENT_STRAIGHT), timed(100, 0)});
    ASSERT_EQ(computeFieldPositions(tooShort.get(), 10), 0);
    for (int i = 4; i < 20; ++i) EXPECT_EQ(tooShort->fieldX[i], 100.0) << i;
    // A single node holds its place over the whole range.
    PathPtr single = makePath({timed(7, 8)});
    ASSERT_EQ(computeFieldPositions(single.get(), 6), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(single->fieldY[i], 8.0);
}

TEST_F(MotionPathTest, PositionsNeedFramesAndAValidPath) {
    PathPtr path = makePath({timed(0, 0, 5), timed(10, 10)});
    EXPECT_EQ(computeFieldPositions(path.get(), 0), -1);
    EXPECT_EQ(computeFieldPositions(path.get(), -3), -1);
    EXPECT_EQ(computeFieldPositions(path.get(), MAX_PATH_FRAMES + 1), -1);
    EXPECT_EQ(path->fieldX, nullptr);
    PathPtr invalid = makePath({timed(0, 0, 5), pathNode(10, 10)});
    EXPECT_EQ(computeFieldPositions(invalid.get(), 6), -1);
    EXPECT_EQ(invalid->fieldX, nullptr);
    EXPECT_EQ(computeFieldPositions(nullptr, 6), -1);
    // Bad input is turned away before the busy pointer is shown, so no path through these failures
    // has a pointer to restore.
    EXPECT_EQ(hsCallCount("vgBusyPointer"), 0);
}

TEST_F(MotionPathTest, BusyPointerIsShownWhileWorkingAndRestored) {
    PathPtr path = makePath({timed(0, 0, 5), timed(10, 10)});
    ASSERT_EQ(computeFieldPositions(path.get(), 6), 0);
    ASSERT_EQ(computeFieldPositions(path.get(), 6), 0);  // replaces the arrays
    EXPECT_EQ(hsCallCount("vgBusyPointer"), 2);
    EXPECT_EQ(hsCallCount("vgStandardPointer"), 2);
    EXPECT_FALSE(hsBusyPointerShown());
}

// The first call succeeds so that there are old arrays to lose. The two rounds then fail the x and
// the y allocation in turn. In the second, one array has already been obtained and must not stay
// behind: both pointers and the count go back to empty together, and the pointer shape is
// restored.
TEST_F(MotionPathTest, NoMemoryForTheArraysLeavesNone) {
    PathPtr path = makePath({timed(0, 0, 5), timed(10, 10)});
    ASSERT_EQ(computeFieldPositions(path.get(), 6), 0);
    for (int n = 1; n <= 2; ++n) {
        failNthRecordAllocation(n);
        EXPECT_EQ(computeFieldPositions(path.get(), 6), -1);
        failNthRecordAllocation(0);
        EXPECT_EQ(path->fieldX, nullptr);
        EXPECT_EQ(path->fieldY, nullptr);
        EXPECT_EQ(path->fieldCount, 0);
        EXPECT_FALSE(hsBusyPointerShown());
    }
}

}  // namespace
