// The keyframe editing helpers: walking between timed keyframes, path
// keyframes of a segment, pinning to the layer's range, moving the path,
// inserting a keyframe and choosing the saved keyframe again.
#include <cmath>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/project_round_trip.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "plugin/length_adapt.h"
#include "render/interpolation.h"
#include "render/keyframe_helpers.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

// Exercises the keyframe list operations on small layers and reads the outcome back as a list of
// frames, in which a path keyframe shows as -1. The helpers work on shared state: the global
// project holds the layers, and editorState holds the current and saved keyframe, the current
// frame and the undo list. Tests that loop over cases therefore empty both the undo history and
// the project after each case. The last tests split a rotation and compare the angle at each
// frame, as the renderer computes it, with that of the unsplit layer.
class KeyframeHelpers : public PalFrameTest {
protected:
    void TearDown() override {
        // Undo snapshots hold layer copies of their own, so they are released before the base
        // fixture is taken down.
        clearUndoHistory();
        HostTest::TearDown();
    }
    // Timed 0, path, timed 10, path, path, timed 20 on a layer of 0 .. 20.
    Layer* mixedLayer() {
        // Each insertion goes after the given position and shifts what follows. From 0, 10, 20 the
        // first gives 0, path, 10, 20; position 2 is then the timed 10, and position 3 the path
        // keyframe just added after it.
        Layer* layer = addProjectLayer(0, 20, {0, 10, 20});
        insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
        insertTestKeyframe(layer, keyframeAt(layer, 2), KEYFRAME_PATH, 0);
        insertTestKeyframe(layer, keyframeAt(layer, 3), KEYFRAME_PATH, 0);
        return layer;
    }
};

TEST_F(KeyframeHelpers, WalksBetweenTimedKeyframes) {
    Layer* layer = mixedLayer();
    ASSERT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, -1, 10, -1, -1, 20}));
    struct Case {
        int from;
        int next;
        int previous;
    };
    // Positions in the list, with -1 for no such keyframe. From the path keyframe at 3 the walk
    // skips the one at 4 and reaches 5 forwards, and 2 backwards.
    const Case cases[] = {{0, 2, -1}, {1, 2, 0}, {2, 5, 0}, {3, 5, 2}, {4, 5, 2}, {5, -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Keyframe* k = keyframeAt(layer, c.from);
        EXPECT_EQ(nextTimedKeyframe(k), c.next < 0 ? nullptr : keyframeAt(layer, c.next));
        EXPECT_EQ(previousTimedKeyframe(k), c.previous < 0 ? nullptr : keyframeAt(layer, c.previous));
    }
    EXPECT_EQ(nextTimedKeyframe(nullptr), nullptr);
    EXPECT_EQ(countTimedKeyframes(layer), 3);
    EXPECT_EQ(countTimedKeyframes(nullptr), 0);
    EXPECT_EQ(hasTimedKeyframeAt(layer, 10), 1);
    EXPECT_EQ(hasTimedKeyframeAt(layer, 0), 1);
    EXPECT_EQ(hasTimedKeyframeAt(layer, 5), 0);  // path keyframes carry frame 0, not looked at
    // Even with a matching frame number the path keyframe must not be found, as its frame field
    // does not place it in time.
    keyframeAt(layer, 1)->frame = 5;
    EXPECT_EQ(hasTimedKeyframeAt(layer, 5), 0);
}

TEST_F(KeyframeHelpers, PathKeyframesOfASegment) {
    Layer* layer = mixedLayer();
    Keyframe* t0 = keyframeAt(layer, 0);
    Keyframe* t10 = keyframeAt(layer, 2);
    Keyframe* t20 = keyframeAt(layer, 5);
    EXPECT_EQ(hasPathKeyframesBetween(t0, t10), 1);
    EXPECT_EQ(hasPathKeyframesBetween(t10, t20), 1);
    // The two ends are not part of the segment: position 3 is itself a path keyframe, but nothing
    // lies between it and the timed 10.
    EXPECT_EQ(hasPathKeyframesBetween(t10, keyframeAt(layer, 3)), 0);
    EXPECT_EQ(hasPathKeyframesBetween(t20, nullptr), 0);

    // Kept pointers to a freed keyframe are cleared.
    layer->markA = keyframeAt(layer, 3);
    layer->markB = t20;
    editorState.savedKeyframe = keyframeAt(layer, 4);
    deletePathKeyframesBetween(layer, t10, t20);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, -1, 10, 20}));
    EXPECT_EQ(layer->markA, nullptr);
    EXPECT_EQ(layer->markB, t20);
    EXPECT_EQ(editorState.savedKeyframe, nullptr);

    // To the end of the list, past timed keyframes, which stay.
    deletePathKeyframesBetween(layer, t0, nullptr);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 10, 20}));
}

TEST_F(KeyframeHelpers, ClampPinsTheEndsAndDropsTimedKeyframesOutside) {
    // The layer runs from 5 to 30. The first keyframe is moved from 0 to 5 and the last from 50 to
    // 30, while 3 and 40, which lie outside and are not ends, are removed. The path keyframe has
    // no time of its own and stays.
    Layer* layer = addProjectLayer(5, 30, {0, 3, 12, 40, 50});
    insertTestKeyframe(layer, keyframeAt(layer, 2), KEYFRAME_PATH, 0);  // after 12
    // 0, 3, 12, path, 40, 50
    editorState.currentLayer = layer;
    editorState.currentKeyframe = keyframeAt(layer, 4);  // frame 40, goes
    editorState.currentFrame = 40;
    Keyframe* path = keyframeAt(layer, 3);
    clampKeyframesToLayer(layer);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{5, 12, -1, 30}));
    EXPECT_EQ(editorState.currentKeyframe, path);  // the keyframe before the removed one
    EXPECT_EQ(editorState.currentFrame, 0);        // a path keyframe's own frame field

    // A lone keyframe is both first and last; it is pinned to the start of the layer, not to its
    // end.
    Layer* single = addProjectLayer(4, 9, {7});
    clampKeyframesToLayer(single);
    EXPECT_EQ(keyframeFrames(single), (std::vector<int32_t>{4}));
}

TEST_F(KeyframeHelpers, PathMoveRangeKeepsEveryKeyframeInside) {
    Layer* layer = addProjectLayer(0, 20, {0, 10, 20});
    keyframeAt(layer, 0)->x = 100;
    keyframeAt(layer, 1)->x = 200;
    keyframeAt(layer, 2)->x = 300;
    keyframeAt(layer, 0)->y = -50;
    keyframeAt(layer, 2)->y = 600;
    int16_t minX, minY, maxX, maxY;
    getKeyframeBounds(layer, &minX, &minY, &maxX, &maxY);
    EXPECT_EQ(minX, 100);
    EXPECT_EQ(maxX, 300);
    EXPECT_EQ(minY, -50);
    EXPECT_EQ(maxY, 600);
    int16_t lowX, lowY, highX, highY;
    // The range is for the point at (200, 288) that is being moved, and the whole path moves with
    // it. Keyframes may lie from -720 to 1439 across and from -576 to 1151 down. The leftmost is
    // at 100, so the point may go down to 200 - (720 + 100) = -620; the rightmost is at 300, so it
    // may go up to 200 + (1439 - 300) = 1339.
    getPathMoveRange(layer, 200, 288, &lowX, &lowY, &highX, &highY);
    EXPECT_EQ(lowX, -620);
    EXPECT_EQ(highX, 1339);
    EXPECT_EQ(lowY, 288 - 576 + 50);
    EXPECT_EQ(highY, 288 + 1151 - 600);

    // From 200 to the lowest allowed -620 is a move of -820.
    translateKeyframes(layer, -820, 10);  // the lowest x: keyframe 100 lands on -720 = -W
    EXPECT_EQ(keyframeAt(layer, 0)->x, -720);
    EXPECT_EQ(keyframeAt(layer, 2)->y, 610);
    // The move itself does not check limits: one step past the largest 16-bit value wraps to the
    // smallest. Callers have to keep within the range computed above.
    keyframeAt(layer, 0)->x = 32767;
    translateKeyframes(layer, 1, 0);
    EXPECT_EQ(keyframeAt(layer, 0)->x, -32768);  // 16-bit
}

// One insertion at a template keyframe. A nonzero `before` asks for the new keyframe on the
// template's earlier side.
struct InsertCase {
    const char* name;
    int32_t start, end;
    std::vector<int32_t> frames;
    int at;  // keyframe position
    int before;
    int result;
    std::vector<int32_t> after;  // frames afterwards
};

TEST_F(KeyframeHelpers, InsertionTable) {
    // Between two keyframes the new one takes the middle, rounded down: 10 and 13 give 11, while
    // 10 and 11 leave no room. Past an end, the new keyframe takes the end's frame and the old end
    // moves halfway towards its neighbour: after the last of 0, 50, 100 the new one sits at 100
    // and the old one moves to 75. With 99 before 100 there is no frame to move to, so the
    // insertion is refused. A lone keyframe gets a partner at the other end of the layer.
    const InsertCase cases[] = {
        {"every frame taken", 0, 1, {0, 1}, 0, 0, INSERT_REFUSED, {0, 1}},
        {"next at +1", 0, 30, {0, 10, 11, 30}, 1, 0, INSERT_REFUSED, {0, 10, 11, 30}},
        {"next at +3", 0, 30, {0, 10, 13, 30}, 1, 0, INSERT_DONE, {0, 10, 11, 13, 30}},
        {"before first", 0, 30, {0, 10, 30}, 0, 1, INSERT_DONE, {0, 5, 10, 30}},
        {"before first, second at 1", 0, 30, {0, 1, 30}, 0, 1, INSERT_REFUSED, {0, 1, 30}},
        {"after last, before it 99", 0, 100, {0, 99, 100}, 2, 0, INSERT_REFUSED, {0, 99, 100}},
        {"after last", 0, 100, {0, 50, 100}, 2, 0, INSERT_DONE, {0, 50, 75, 100}},
        {"single, after", 3, 40, {3}, 0, 0, INSERT_DONE, {3, 40}},
        {"single, before", 3, 40, {3}, 0, 1, INSERT_DONE, {3, 40}},
        {"two, after first", 0, 9, {0, 9}, 0, 0, INSERT_DONE, {0, 4, 9}},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* layer = addProjectLayer(c.start, c.end, c.frames);
        editorState.currentLayer = layer;
        // Cleared so that a refused insertion can be shown to leave the selection and the modified
        // flag as they were.
        editorState.currentKeyframe = nullptr;
        editorState.projectModified = 0;
        Keyframe* at = keyframeAt(layer, c.at);
        // An unusual width marks the template, so a copy of its look can be recognised in the new
        // keyframe.
        at->width = 130;
        EXPECT_EQ(insertKeyframe(layer, at, c.before), c.result);
        EXPECT_EQ(keyframeFrames(layer), c.after);
        if (c.result == INSERT_DONE) {
            EXPECT_EQ(lstCount(&editorState.undoList), 1);
            EXPECT_EQ(editorState.projectModified, 1u);
            ASSERT_NE(editorState.currentKeyframe, nullptr);
            EXPECT_NE(editorState.currentKeyframe, at);
            EXPECT_EQ(editorState.currentFrame, editorState.currentKeyframe->frame);
            EXPECT_EQ(editorState.currentKeyframe->width, 130);  // the template's look
            // The new keyframe is expected in the middle of the frame, 720 / 2 and 576 / 2.
            EXPECT_EQ(editorState.currentKeyframe->x, 360);
            EXPECT_EQ(editorState.currentKeyframe->y, 288);
            EXPECT_EQ(editorState.currentKeyframe->kind, KEYFRAME_TIMED);
            // The snapshot holds the layer as it was.
            const UndoSnapshot* snapshot = static_cast<const UndoSnapshot*>(lstGetLast(&editorState.undoList));
            // The project holds a single layer in each round, so the last layer of the snapshot is
            // the one under test.
            EXPECT_EQ(keyframeFrames(static_cast<const Layer*>(lstGetLast(&snapshot->project.layers))), c.frames);
        } else {
            EXPECT_EQ(lstCount(&editorState.undoList), 0);
            EXPECT_EQ(editorState.projectModified, 0u);
            EXPECT_EQ(editorState.currentKeyframe, nullptr);
        }
        // Without this the next case would find this one's snapshot and layer, and the counts
        // above would be off.
        clearUndoHistory();
        freeProjectLayers(&project);
    }
}

TEST_F(KeyframeHelpers, InsertionAfterAPathKeyframeCopiesTheTimedKeyframeBefore) {
    Layer* layer = addProjectLayer(0, 20, {0, 20});
    // The two opacities differ, so the value found in the new keyframe shows which of the two was
    // copied.
    keyframeAt(layer, 0)->opacity = 77;
    Keyframe* path = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
    path->opacity = 3;
    ASSERT_EQ(insertKeyframe(layer, path, 0), INSERT_DONE);
    // The middle is taken between the timed neighbours 0 and 20, with the path keyframe left
    // before it.
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, -1, 10, 20}));
    EXPECT_EQ(keyframeAt(layer, 2)->opacity, 77u);
}

TEST_F(KeyframeHelpers, InsertionOutOfMemoryChangesNothing) {
    Layer* layer = addProjectLayer(0, 20, {0, 20});
    // The first allocation made by the insertion fails, and nothing may be changed by then, the
    // undo list included. The call with 0 afterwards switches the failure off again.
    failNthRecordAllocation(1);
    EXPECT_EQ(insertKeyframe(layer, keyframeAt(layer, 0), 0), INSERT_NO_MEMORY);
    failNthRecordAllocation(0);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 20}));
    EXPECT_EQ(lstCount(&editorState.undoList), 0);
}

TEST_F(KeyframeHelpers, RefusedInsertionKeepsAFullUndoHistory) {
    Layer* layer = addProjectLayer(0, 100, {0, 99, 100});
    // Fills the history to its limit with numbered snapshots. One more push would drop the oldest,
    // so finding number 1 still first proves that the refusal cost no undo step.
    for (uint32_t i = 1; i <= UNDO_HISTORY_DEPTH; ++i) {
        project.uniqueId = i;
        pushUndoSnapshot();
    }
    EXPECT_EQ(insertKeyframe(layer, keyframeAt(layer, 2), 0), INSERT_REFUSED);
    ASSERT_EQ(lstCount(&editorState.undoList), UNDO_HISTORY_DEPTH);
    EXPECT_EQ(static_cast<UndoSnapshot*>(lstGetFirst(&editorState.undoList))->project.uniqueId, 1u);
}

TEST_F(KeyframeHelpers, InsertionCopiesTheTemplatesRotationAndChangesNoOtherKeyframe) {
    struct Case {
        const char* name;
        std::vector<int32_t> frames;
        bool pathAfterFirst;  // a path keyframe follows the first keyframe
        int at;               // the template
        int before;
        int added;  // where the new keyframe lands
    };
    const Case cases[] = {
        {"between two", {0, 20}, false, 0, 0, 1},
        {"after the last", {0, 20}, false, 1, 0, 2},
        {"before the first", {0, 10, 20}, false, 0, 1, 0},
        {"after a path keyframe", {0, 20}, true, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* layer = addProjectLayer(0, 20, c.frames);
        if (c.pathAfterFirst) insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
        int turns = 1;
        for (Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<Keyframe*>(lstGetNext(k))) {
            // Gives each keyframe its own angle, direction and turn count: 310 degrees with 1
            // turn, 270 with 2, 230 with 3 and so on. A value taken from the wrong neighbour is
            // then noticed.
            k->rotation = 350.0 - 40.0 * turns;
            k->rotationDirection = turns % 2 ? ROTATE_INCREASING : ROTATE_DECREASING;
            k->extraTurns = uint32_t(turns++);
        }
        Keyframe* templateKeyframe = keyframeAt(layer, c.at);
        // A path keyframe is no model for a timed one, so the expected look comes from the timed
        // keyframe before it.
        const Keyframe* model =
            templateKeyframe->kind == KEYFRAME_TIMED ? templateKeyframe : previousTimedKeyframe(templateKeyframe);
        // Copies by value, taken before the insertion, so that later changes to the list cannot
        // alter what is expected.
        const Keyframe want = *model;
        std::vector<Keyframe> before;
        for (Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<Keyframe*>(lstGetNext(k))) before.push_back(*k);

        ASSERT_EQ(insertKeyframe(layer, templateKeyframe, c.before), INSERT_DONE);
        Keyframe* added = keyframeAt(layer, c.added);
        ASSERT_EQ(added, editorState.currentKeyframe);
        EXPECT_EQ(added->rotation, want.rotation);
        EXPECT_EQ(added->rotationDirection, want.rotationDirection);
        EXPECT_EQ(added->extraTurns, want.extraTurns);
        EXPECT_EQ(added->opacity, want.opacity);
        EXPECT_EQ(added->x, frameWidth / 2);
        EXPECT_EQ(added->y, frameHeight / 2);
        // Every other keyframe keeps its look (only a neighbour's frame may move).
        size_t i = 0;
        for (Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<Keyframe*>(lstGetNext(k))) {
            // The new keyframe has no counterpart in the saved copies. Skipping it without
            // advancing i keeps the two sequences in step.
            if (k == added) continue;
            ASSERT_LT(i, before.size());
            EXPECT_EQ(k->rotation, before[i].rotation) << "keyframe " << i;
            EXPECT_EQ(k->rotationDirection, before[i].rotationDirection) << "keyframe " << i;
            EXPECT_EQ(k->extraTurns, before[i].extraTurns) << "keyframe " << i;
            EXPECT_EQ(k->x, before[i].x) << "keyframe " << i;
            ++i;
        }
        // Frames 0 to 20 make a length of 21, so the layer fits the effect when the project is
        // saved and read again.
        effectLength = 21;
        expectProjectReadsBackAsSaved(home + "/inserted.vo4");
        clearUndoHistory();
        freeProjectLayers(&project);
    }
}

TEST_F(KeyframeHelpers, ReselectionFindsTheSavedKeyframeOrTheFirst) {
    Layer* layer = addProjectLayer(0, 20, {0, 8, 20});
    editorState.currentLayer = layer;
    editorState.savedKeyframe = keyframeAt(layer, 1);
    // The anchor is stored in the layer itself and is not in its keyframe list, so the reselection
    // has to move away from it.
    editorState.currentKeyframe = &layer->trackingAnchor;
    reselectSavedKeyframe();
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 1));
    EXPECT_EQ(editorState.currentFrame, 8);

    freeLayerKeyframe(layer, keyframeAt(layer, 1));  // deleted meanwhile
    EXPECT_EQ(editorState.savedKeyframe, nullptr);
    Layer* other = addProjectLayer(0, 20, {0, 20});
    // A saved keyframe that is still alive but belongs to another layer must not be selected; the
    // first keyframe of the current layer is taken.
    editorState.savedKeyframe = keyframeAt(other, 1);  // not of the current layer
    reselectSavedKeyframe();
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    EXPECT_EQ(editorState.currentFrame, 0);
}

TEST_F(KeyframeHelpers, RotationSplitOfTheReportedCase) {
    Keyframe from = {}, to = {};
    from.rotation = 350.0;
    from.rotationDirection = ROTATE_INCREASING;
    from.extraTurns = 1;
    to.rotation = 10.0;
    // From 350 up to 10 is 20 degrees, plus one full turn makes 380. Half of that is 190, and 350
    // + 190 = 540 is 180 degrees. Each half then covers 190 degrees, less than a full turn, so the
    // extra turn is left in neither of them.
    const RotationSplit split = splitRotation(from, to, 25.0, 50.0);
    EXPECT_DOUBLE_EQ(split.angle, 180.0);
    EXPECT_EQ(split.turnsBefore, 0u);
    EXPECT_EQ(split.turnsAfter, 0u);
}

struct SplitCase {
    double from, to;
    int32_t direction;
    uint32_t turns;
    int32_t span;  // frames from the first keyframe to the second
    int32_t cut;   // frame of the keyframe made by a cut
};

// The angle of the layer at every frame, as the renderer interpolates it.
std::vector<double> anglesOf(const Layer* layer) {
    std::vector<double> angles;
    for (int32_t frame = layer->startFrame; frame <= layer->endFrame; ++frame)
        angles.push_back(interpolateLayerLook(layer, frame, 2 * (frame - layer->startFrame), 0, 0).rotation);
    return angles;
}

void expectSameMotion(const std::vector<double>& want, const Layer* layer) {
    const std::vector<double> got = anglesOf(layer);
    ASSERT_EQ(got.size(), want.size());
    for (size_t frame = 0; frame < want.size(); ++frame) {
        // Angles count as equal when they differ by whole turns. Folding the remainder into -180
        // to 180 keeps 359.9999999 against 0 from looking like a large error.
        double difference = std::fmod(got[frame] - want[frame], 360.0);
        if (difference > 180.0) difference -= 360.0;
        if (difference < -180.0) difference += 360.0;
        EXPECT_NEAR(difference, 0.0, 1e-6) << "frame " << frame << ": " << got[frame] << " for " << want[frame];
    }
    // The count is unsigned, so going below zero would give a huge number. Ten is the largest
    // count in the table, and a split can only share it out.
    for (const Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<const Keyframe*>(lstGetNext(k)))
        EXPECT_LE(k->extraTurns, 10u);  // never a count below zero wrapped around
}

TEST_F(KeyframeHelpers, SplittingARotationKeepsTheAngleAtEveryFrame) {
    // The pairs cover both directions, equal angles, many turns and cuts next to either end. For
    // 200 to 100 rising with 4 turns the way is 260 + 1440 = 1700 degrees. A cut at frame 2 of 3
    // lies 1133.3 degrees on, at 253.3: 3 extra turns before it and 1 after it.
    const SplitCase cases[] = {
        {350.0, 10.0, ROTATE_INCREASING, 1, 50, 25},  {350.0, 10.0, ROTATE_INCREASING, 0, 50, 25},
        {10.0, 350.0, ROTATE_INCREASING, 2, 40, 13},  {10.0, 350.0, ROTATE_DECREASING, 0, 40, 30},
        {350.0, 10.0, ROTATE_DECREASING, 1, 40, 1},   {90.0, 90.0, ROTATE_DECREASING, 2, 20, 5},
        {0.0, 0.0, ROTATE_INCREASING, 1, 20, 10},     {0.0, 0.0, ROTATE_INCREASING, 3, 9, 8},
        {180.0, 179.5, ROTATE_INCREASING, 0, 30, 29}, {45.25, 300.75, ROTATE_DECREASING, 10, 33, 17},
        {0.0, 359.9, ROTATE_DECREASING, 0, 7, 3},     {123.4, 123.4, ROTATE_INCREASING, 0, 10, 5},
        {200.0, 100.0, ROTATE_INCREASING, 4, 3, 2},   {100.0, 200.0, ROTATE_DECREASING, 4, 3, 1},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " direction " << c.direction << " turns "
                                          << c.turns << " cut " << c.cut << " of " << c.span);
        auto build = [&] {
            Layer* layer = addProjectLayer(0, c.span, {0, c.span});
            keyframeAt(layer, 0)->rotation = c.from;
            keyframeAt(layer, 0)->rotationDirection = RotationDirection(c.direction);
            keyframeAt(layer, 0)->extraTurns = c.turns;
            keyframeAt(layer, 1)->rotation = c.to;
            rebuildLayerPath(layer);
            return layer;
        };
        // The reference angles are taken from a separate, uncut layer, so the cut cannot influence
        // them.
        const std::vector<double> unsplit = anglesOf(build());

        Layer* cut = build();
        ASSERT_NE(interpolateKeyframeAt(cut, keyframeAt(cut, 0), keyframeAt(cut, 1), c.cut), nullptr);
        ASSERT_EQ(keyframeFrames(cut), (std::vector<int32_t>{0, c.cut, c.span}));
        // The list has gained a keyframe, so the path is built again before the angles are read.
        rebuildLayerPath(cut);
        expectSameMotion(unsplit, cut);

        clearUndoHistory();
        freeProjectLayers(&project);
    }
}

}  // namespace
