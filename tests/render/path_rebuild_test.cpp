// Rebuilding motion paths from keyframes at the editor canvas's scale, and
// the frame at which a layer passes a path keyframe.
#include "model/editor_state.h"
#include "model/project_file.h"
#include "path_builders.h"
#include "plugin/render_startup.h"
#include "render/path/path_build.h"

namespace {

// Follows a layer's keyframes into its motion path and back to a frame number.
// buildPathFromKeyframes makes the nodes alone; rebuildLayerPath replaces the old path and adds
// polylines at the canvas scale and then the positions, and rebuildAllPaths does this across the
// project. Positions hold two entries per frame, counted from the layer's start frame.
// findNearestPathFrame searches those entries, so it answers from the last rebuild and not from
// later keyframe edits.
TEST_F(MotionPathTest, NodesTakeTheKeyframesInOrderWithFramesToTheNextTimedOne) {
    LayerPtr layer = makeLayer(10, 30,
                               {{KEYFRAME_TIMED, 100, 100, 10, SEGMENT_STRAIGHT, 2, 3},
                                {KEYFRAME_PATH, 200, 50, 0, 2, 4, 3},
                                {KEYFRAME_TIMED, 300, 100, 30, 1, 1, 4}});
    ASSERT_EQ(buildPathFromKeyframes(layer.get()), 0);
    const MotionPath* path = layer->motionPath;
    ASSERT_EQ(lstCount(&path->nodes), 3);
    // The first node counts 30 - 10 = 20 frames to the next timed keyframe, passing over the path
    // keyframe between them. Path nodes and the last timed node hold 0.
    const int32_t framesToNext[] = {20, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const SplineNode* n = nodeAt(path, i);
        const Keyframe* k = keyAt(layer.get(), i);
        EXPECT_EQ(n->kind, k->kind);
        EXPECT_EQ(n->x, double(k->x));
        EXPECT_EQ(n->y, double(k->y));
        EXPECT_EQ(n->segmentShape, k->segmentShape);
        EXPECT_EQ(n->easeOut, k->easeOut);
        EXPECT_EQ(n->easeIn, k->easeIn);
        EXPECT_EQ(n->framesToNext, framesToNext[i]);
        EXPECT_EQ(n->knotExponent, 0.0);
    }
    // Positions belong to the full rebuild, so making the nodes alone leaves them null.
    EXPECT_EQ(path->fieldX, nullptr);
}

TEST_F(MotionPathTest, RebuildReplacesThePathWhole) {
    LayerPtr layer = makeLayer(0, 20, {{KEYFRAME_TIMED, 100, 100, 0}, {KEYFRAME_TIMED, 300, 100, 20}});
    ASSERT_EQ(rebuildLayerPath(layer.get()), 0);
    ASSERT_NE(layer->motionPath, nullptr);
    // Frames 0 to 20 are 21 frames, at two entries each.
    EXPECT_EQ(layer->motionPath->fieldCount, 42);
    EXPECT_EQ(lstCount(&layer->motionPath->segments), 1);
    keyAt(layer.get(), 1)->x = 700;
    ASSERT_EQ(rebuildLayerPath(layer.get()), 0);
    // The last entry lies exactly on the last keyframe, so the moved x shows that the positions
    // were computed afresh.
    EXPECT_EQ(layer->motionPath->fieldX[41], 700.0);
    // Two nodes, not four: the new nodes do not join the old ones.
    EXPECT_EQ(lstCount(&layer->motionPath->nodes), 2);
}

TEST_F(MotionPathTest, NoMemoryForThePathLeavesTheLayerWithout) {
    LayerPtr layer = makeLayer(0, 20, {{KEYFRAME_TIMED, 100, 100, 0}, {KEYFRAME_TIMED, 300, 100, 20}});
    for (int n = 1; n <= 3; ++n) {  // the path, then its two nodes
        // Each pass starts with a complete path, so the null checked below shows that a failed
        // rebuild drops the old path instead of leaving a stale one.
        ASSERT_EQ(rebuildLayerPath(layer.get()), 0);
        failNthRecordAllocation(n);
        EXPECT_EQ(rebuildLayerPath(layer.get()), -1);
        failNthRecordAllocation(0);
        EXPECT_EQ(layer->motionPath, nullptr) << n;
    }
}

TEST_F(MotionPathTest, AnInvalidPathGetsNoPolylinesAndNoPositions) {
    LayerPtr layer = makeLayer(0, 20,
                               {{KEYFRAME_TIMED, 100, 100, 0, SEGMENT_STRAIGHT},
                                {KEYFRAME_PATH, 200, 100, 0},
                                {KEYFRAME_TIMED, 300, 100, 20}});
    EXPECT_EQ(rebuildLayerPath(layer.get()), -1);
    // Validation runs after the nodes are made, so the path record exists even though it was
    // refused. Code that needs positions must test fieldX, not just motionPath.
    ASSERT_NE(layer->motionPath, nullptr);
    EXPECT_EQ(lstCount(&layer->motionPath->segments), 0);
    EXPECT_EQ(layer->motionPath->fieldX, nullptr);
}

TEST_F(MotionPathTest, RangesTooLongForPositionsAreRefused) {
    LayerPtr layer = makeLayer(0, 1, {{KEYFRAME_TIMED, 100, 100, 0}});
    // The single keyframe makes a valid path, so the refusal comes from the range alone. From
    // frame 0 to 0x7FFFFFFF, adding 1 for the frame count already overflows 32 bits.
    layer->endFrame = 0x7FFFFFFF;
    EXPECT_EQ(rebuildLayerPath(layer.get()), -1);
    // Here the subtraction itself overflows: the difference is 4294967294, which would wrap to -2
    // in 32 bits and look like a short range.
    layer->startFrame = -0x7FFFFFFF;
    layer->endFrame = 0x7FFFFFFF;
    EXPECT_EQ(rebuildLayerPath(layer.get()), -1);
    EXPECT_EQ(layer->motionPath->fieldX, nullptr);
}

// The canvas of the test host: a 720 x 576 frame of pixel aspect 1.067
// fitted to a 1920 x 1080 screen of square pixels is 1440 x 1080.
TEST_F(MotionPathTest, PolylinesAreDrawnAtTheEditorCanvasScale) {
    // The keyframes sit on opposite corners of the frame and must land on the corners of the
    // canvas. The axes scale differently, by 2 across and 1.875 down.
    LayerPtr layer = makeLayer(0, 20, {{KEYFRAME_TIMED, 0, 0, 0}, {KEYFRAME_TIMED, 720, 576, 20}});
    ASSERT_EQ(rebuildLayerPath(layer.get()), 0);
    const PathSegment* s = segmentAt(layer->motionPath, 0);
    EXPECT_DOUBLE_EQ(s->xs[0], 0);
    EXPECT_DOUBLE_EQ(s->ys[0], 0);
    EXPECT_DOUBLE_EQ(s->xs[s->count - 1], 1440);
    EXPECT_DOUBLE_EQ(s->ys[s->count - 1], 1080);
    // The diagonal is 1800 canvas pixels, giving 360 steps and 361 samples.
    EXPECT_EQ(s->count, int(std::hypot(1440, 1080)) / 5 + 1);
}

TEST_F(MotionPathTest, ZoomOutViewPutsTheFrameInTheMiddleThird) {
    // Set before the rebuild, because the polylines are computed for the view in force at that
    // moment.
    editorState.zoomOutView = 1;
    LayerPtr layer = makeLayer(0, 20, {{KEYFRAME_TIMED, 0, 0, 0}, {KEYFRAME_TIMED, -720, -576, 20}});
    ASSERT_EQ(rebuildLayerPath(layer.get()), 0);
    const PathSegment* s = segmentAt(layer->motionPath, 0);
    // The frame origin sits at ((1440 - 480) / 2, (1080 - 360) / 2).
    EXPECT_DOUBLE_EQ(s->xs[0], 480);
    EXPECT_DOUBLE_EQ(s->ys[0], 360);
    // The frame is 480 x 360 here, so -720 becomes -480 and the offset of 480 brings it to 0.
    // Likewise -576 becomes -360 and ends at 0, the canvas corner.
    EXPECT_NEAR(s->xs[s->count - 1], 0, 1e-9);
    EXPECT_NEAR(s->ys[s->count - 1], 0, 1e-9);
}

TEST_F(MotionPathTest, NearestFrameOfAPathKeyframeHalfwayAlongTheCurve) {
    LayerPtr layer = makeLayer(
        10, 30, {{KEYFRAME_TIMED, 100, 300, 10}, {KEYFRAME_PATH, 360, 100, 0}, {KEYFRAME_TIMED, 620, 300, 30}});
    ASSERT_EQ(rebuildLayerPath(layer.get()), 0);
    // The path keyframe lies midway between the ends, at x = 360 between 100 and 620, and the
    // curve is symmetric about it. Without easing it is therefore passed halfway through frames 10
    // to 30.
    EXPECT_EQ(findNearestPathFrame(layer.get(), keyAt(layer.get(), 1)), 20);
    // A timed keyframe answers its own frame.
    EXPECT_EQ(findNearestPathFrame(layer.get(), keyAt(layer.get(), 2)), 30);
}

TEST_F(MotionPathTest, NearestFrameIsSearchedBetweenTheSurroundingTimedKeyframes) {
    // The path comes back near its start after frame 60; the nearest point
    // of the whole path would lie before frame 60.
    LayerPtr layer = makeLayer(50, 80,
                               {{KEYFRAME_TIMED, 100, 100, 50},
                                {KEYFRAME_TIMED, 600, 100, 60},
                                {KEYFRAME_PATH, 300, 300, 0},
                                {KEYFRAME_TIMED, 120, 110, 80}});
    ASSERT_EQ(rebuildLayerPath(layer.get()), 0);
    // The probe is a copy on the stack, moved onto the very start of the path, where the layer is
    // at frame 50. Searching the whole path would answer that frame.
    Keyframe probe = *keyAt(layer.get(), 2);
    probe.x = 100;
    probe.y = 100;
    // Linked in after the rebuild, so it does not bend the path. Its place after the keyframe at
    // frame 60 sets the search range, whose end is the next timed keyframe at 80, beyond the other
    // path keyframe.
    lstInsert(&layer->keyframes, keyAt(layer.get(), 1), &probe);
    int32_t frame = findNearestPathFrame(layer.get(), &probe);
    // Taken out again before the probe goes out of scope, or the layer's list would keep a link to
    // a dead object.
    lstRemove(&layer->keyframes, &probe);
    EXPECT_GE(frame, 60);
    EXPECT_LE(frame, 80);
    // The path starts this range at (600, 100) and ends it at (120, 110), about 22 pixels from the
    // probe.
    EXPECT_GT(frame, 70) << "the end of the range passes nearest";
}

TEST_F(MotionPathTest, NearestFrameTiesGoToTheEarlierEntry) {
    LayerPtr layer =
        makeLayer(4, 14, {{KEYFRAME_TIMED, 0, 0, 4}, {KEYFRAME_PATH, 50, 50, 0}, {KEYFRAME_TIMED, 100, 0, 14}});
    ASSERT_EQ(rebuildLayerPath(layer.get()), 0);
    MotionPath* path = layer->motionPath;
    // Overwrites the computed positions with far-away ones, so that just the entries set below can
    // win.
    for (int i = 0; i < path->fieldCount; ++i) {
        path->fieldX[i] = 1000;
        path->fieldY[i] = 1000;
    }
    // Entries 7 and 12 lie one pixel from the keyframe, entry 15 as well.
    path->fieldX[7] = 51;
    path->fieldY[7] = 50;
    path->fieldX[12] = 50;
    path->fieldY[12] = 49;
    path->fieldX[15] = 49;
    path->fieldY[15] = 50;
    // Entry 7 is the second of its frame's pair, and integer division gives 4 + 3 = 7. Entries 12
    // and 15 are no nearer, and an equal distance must not replace the first match.
    EXPECT_EQ(findNearestPathFrame(layer.get(), keyAt(layer.get(), 1)), 4 + 7 / 2);
    // All equally far: the first entry of the range.
    for (int i = 0; i < path->fieldCount; ++i) path->fieldX[i] = path->fieldY[i] = 0;
    EXPECT_EQ(findNearestPathFrame(layer.get(), keyAt(layer.get(), 1)), 4);
}

TEST_F(MotionPathTest, NearestFrameWithoutPositionsIsTheStretchStart) {
    LayerPtr layer =
        makeLayer(4, 14, {{KEYFRAME_TIMED, 0, 0, 6}, {KEYFRAME_PATH, 50, 50, 0}, {KEYFRAME_TIMED, 100, 0, 14}});
    // The layer starts at frame 4 but its first timed keyframe is at 6. The fallback is that
    // keyframe's frame, not the layer's start.
    EXPECT_EQ(findNearestPathFrame(layer.get(), keyAt(layer.get(), 1)), 6);
    ASSERT_EQ(buildPathFromKeyframes(layer.get()), 0);
    // The same answer is needed when the path has nodes but its position arrays are still null.
    EXPECT_EQ(findNearestPathFrame(layer.get(), keyAt(layer.get(), 1)), 6);
}

TEST_F(MotionPathTest, RebuildAllPassesOverALayerThatFails) {
    effectLength = 25;
    Layer* good = makeLayer(0, 20, {{KEYFRAME_TIMED, 100, 100, 0}, {KEYFRAME_TIMED, 300, 100, 20}}).release();
    // A path may not begin with a path keyframe, so this layer fails validation. It stands between
    // two good ones to show that the loop goes on after a failure.
    Layer* bad = makeLayer(0, 20, {{KEYFRAME_PATH, 100, 100, 0}, {KEYFRAME_TIMED, 300, 100, 20}}).release();
    Layer* last = makeLayer(2, 12, {{KEYFRAME_TIMED, 100, 100, 2}, {KEYFRAME_TIMED, 300, 100, 12}}).release();
    lstAddTail(&project.layers, good);
    lstAddTail(&project.layers, bad);
    lstAddTail(&project.layers, last);
    // One layer's failure does not show in the result; it can be seen only in that layer's missing
    // positions.
    EXPECT_EQ(rebuildAllPaths(), 0);
    EXPECT_EQ(good->motionPath->fieldCount, 42);
    EXPECT_EQ(bad->motionPath->fieldX, nullptr);
    EXPECT_EQ(last->motionPath->fieldCount, 22);
    // The layers were released from their smart pointers into the project list, so they are freed
    // through the project.
    freeProjectLayers(&project);
}

TEST_F(MotionPathTest, RenderStartUpLoadsTheSavedProjectAndBuildsEveryPath) {
    makeFolders(homePath(PREFS_FOLDER));
    effectLength = 25;
    buildProjectFileName();
    lstAddTail(
        &project.layers,
        makeLayer(0, 24, {{KEYFRAME_TIMED, 100, 100, 0}, {KEYFRAME_PATH, 400, 500, 0}, {KEYFRAME_TIMED, 300, 100, 24}})
            .release());
    lstAddTail(&project.layers, makeLayer(3, 9, {{KEYFRAME_TIMED, 10, 10, 3}, {KEYFRAME_TIMED, 30, 10, 9}}).release());
    ASSERT_EQ(saveProjectFile(), 0);
    // Empties the project in memory, so the layers found after start-up can only have come from
    // the saved file.
    freeProjectLayers(&project);

    OperatorCall init = call(OP_ACTION_INIT);
    ASSERT_EQ(startRender(&init), 0);
    ASSERT_EQ(lstCount(&project.layers), 2);
    const Layer* first = static_cast<const Layer*>(lstGetFirst(&project.layers));
    const Layer* second = static_cast<const Layer*>(lstGetNext(first));
    ASSERT_NE(first->motionPath, nullptr);
    // Frames 0 to 24 give 25 pairs of entries, and the last one lies on the last keyframe at x =
    // 300.
    EXPECT_EQ(first->motionPath->fieldCount, 50);
    EXPECT_EQ(first->motionPath->fieldX[49], 300.0);
    EXPECT_EQ(lstCount(&first->motionPath->segments), 2);
    ASSERT_NE(second->motionPath, nullptr);
    // The second layer does not start at 0: frames 3 to 9 are 7 frames, so 14 entries.
    EXPECT_EQ(second->motionPath->fieldCount, 14);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
}

}  // namespace
