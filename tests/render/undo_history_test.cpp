// The undo and redo history: snapshot depth, independence from later edits,
// the current layer and keyframe, the view carried between the lists and
// allocation failures in the middle of a push or a restore.
#include <cstring>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/project_round_trip.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

class UndoHistory : public PalFrameTest {
protected:
    void TearDown() override {
        clearUndoHistory();
        HostTest::TearDown();
    }

    UndoSnapshot* newestUndo() { return static_cast<UndoSnapshot*>(lstGetLast(&editorState.undoList)); }

    // Two layers of three and two keyframes, with tracking results on the
    // second; the second layer's middle keyframe is current.
    void buildProject() {
        project.version = 41;
        project.uniqueId = 0xABCD;
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = 0x11223344;
        project.background.pan[0] = 7;
        addProjectLayer(0, 20, {0, 20});
        Layer* second = addProjectLayer(2, 24, {2, 10, 24});
        for (int i = 0; i < 3; ++i) {
            TrackingResult* result = allocRecordOf<TrackingResult>();
            result->x = 10.0 * i;
            result->width = 5.0 + i;
            lstAddTail(&second->trackingResults, result);
        }
        editorState.currentLayer = second;
        editorState.currentKeyframe = keyframeAt(second, 1);
        editorState.currentFrame = 10;
    }

    // What entering tracking mode leaves: a video background and the layer's
    // anchor placed.
    static void setUpForTracking(Layer* layer) {
        project.background.kind = BACKGROUND_CLIP;
        layer->trackingAnchor.x = 300;
        layer->trackingAnchor.y = 200;
    }
};

TEST_F(UndoHistory, FiftyOnePushesKeepTheNewestFifty) {
    addProjectLayer(0, 24, {0, 24});
    for (uint32_t i = 1; i <= 51; ++i) {
        project.uniqueId = i;
        pushUndoSnapshot();
        project.uniqueId = 100 + i;
        pushRedoSnapshot();
    }
    ASSERT_EQ(lstCount(&editorState.undoList), 50);
    EXPECT_EQ(static_cast<UndoSnapshot*>(lstGetFirst(&editorState.undoList))->project.uniqueId, 2u);
    EXPECT_EQ(newestUndo()->project.uniqueId, 51u);
    ASSERT_EQ(lstCount(&editorState.redoList), 50);
    EXPECT_EQ(static_cast<UndoSnapshot*>(lstGetFirst(&editorState.redoList))->project.uniqueId, 102u);
}

TEST_F(UndoHistory, SnapshotKeepsTheProjectAsItWasBeforeLaterEdits) {
    buildProject();
    Layer* first = projectLayerAt(0);
    first->text[0] = u'A';
    first->markA = keyframeAt(first, 0);
    rebuildAllPaths();
    pushUndoSnapshot();
    const Layer* copy = static_cast<const Layer*>(lstGetFirst(&newestUndo()->project.layers));
    EXPECT_EQ(copy->motionPath, nullptr);
    EXPECT_EQ(copy->markA, nullptr);

    // Edits after the push must not reach the snapshot.
    first->text[0] = u'B';
    keyframeAt(first, 1)->width = 12;
    insertTestKeyframe(first, keyframeAt(first, 0), KEYFRAME_PATH, 0);
    Layer* second = projectLayerAt(1);
    TrackingResult* result = static_cast<TrackingResult*>(lstGetFirst(&second->trackingResults));
    lstRemove(&second->trackingResults, result);
    freeRecord(result);
    project.background.colour = 0;
    project.uniqueId = 1;
    project.snapPosition = 1;  // not carried by a snapshot

    restoreUndoSnapshot();
    EXPECT_EQ(lstCount(&editorState.undoList), 0);
    EXPECT_EQ(project.uniqueId, 0xABCDu);
    EXPECT_EQ(project.background.colour, 0x11223344u);
    EXPECT_EQ(project.background.pan[0], 7);
    EXPECT_EQ(project.snapPosition, 1u);
    ASSERT_EQ(lstCount(&project.layers), 2);
    first = projectLayerAt(0);
    EXPECT_EQ(first->text[0], u'A');
    EXPECT_EQ(keyframeFrames(first), (std::vector<int32_t>{0, 20}));
    EXPECT_EQ(keyframeAt(first, 1)->width, 240);
    EXPECT_EQ(first->markA, nullptr);
    EXPECT_NE(first->motionPath, nullptr);  // rebuilt by the restore
    second = projectLayerAt(1);
    EXPECT_EQ(keyframeFrames(second), (std::vector<int32_t>{2, 10, 24}));
    ASSERT_EQ(lstCount(&second->trackingResults), 3);
    const TrackingResult* last = static_cast<const TrackingResult*>(lstGetLast(&second->trackingResults));
    EXPECT_EQ(last->x, 20.0);
    EXPECT_EQ(last->width, 7.0);
    // The restored project saves and reads back whole (with the grid steps
    // start-up would have given the header).
    project.positionGrid[0] = project.positionGrid[1] = 10;
    project.sizeGrid[0] = project.sizeGrid[1] = 10;
    project.rotationStep = 10;
    effectLength = 25;
    expectProjectReadsBackAsSaved(home + "/restored.vo4");
}

TEST_F(UndoHistory, CurrentLayerAndKeyframeAreRestoredByPosition) {
    buildProject();
    pushUndoSnapshot();
    editorState.currentLayer = projectLayerAt(0);
    editorState.currentKeyframe = nullptr;
    editorState.currentFrame = 3;

    restoreUndoSnapshot();
    EXPECT_EQ(editorState.currentLayer, projectLayerAt(1));
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(projectLayerAt(1), 1));
    EXPECT_EQ(editorState.currentFrame, 10);
}

TEST_F(UndoHistory, CurrentPathKeyframeTakesItsFrameFromThePath) {
    Layer* layer = addProjectLayer(10, 30, {10, 30});
    keyframeAt(layer, 0)->x = 100;
    keyframeAt(layer, 1)->x = 500;
    Keyframe* path = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
    path->x = 300;  // half way along a straight stretch
    editorState.currentLayer = layer;
    editorState.currentKeyframe = path;
    editorState.editorMode = MODE_TIME;
    pushUndoSnapshot();
    restoreUndoSnapshot();
    ASSERT_EQ(editorState.currentKeyframe, keyframeAt(projectLayerAt(0), 1));
    EXPECT_NE(editorState.currentLayer->motionPath, nullptr);
    EXPECT_EQ(editorState.currentFrame, findNearestPathFrame(editorState.currentLayer, editorState.currentKeyframe));
    EXPECT_NEAR(editorState.currentFrame, 20, 1);
}

// A snapshot whose current keyframe was the anchor holds none: restored in
// tracking mode the anchor is current again at frame 0; in any other mode
// the current layer's first keyframe is, at its frame.
TEST_F(UndoHistory, TrackingAnchorIsCurrentAgainOnlyInTrackingMode) {
    for (uint32_t mode : {MODE_TRACKING, MODE_LAYERS, MODE_TIME}) {
        SCOPED_TRACE(mode);
        buildProject();
        setUpForTracking(editorState.currentLayer);
        editorState.editorMode = EditorMode(mode);
        editorState.currentKeyframe = &editorState.currentLayer->trackingAnchor;
        editorState.currentFrame = 9;
        pushUndoSnapshot();
        EXPECT_EQ(newestUndo()->currentKeyframeCopy, nullptr);
        EXPECT_NE(newestUndo()->currentLayerCopy, nullptr);

        restoreUndoSnapshot();
        ASSERT_EQ(editorState.currentLayer, projectLayerAt(1));
        EXPECT_EQ(editorState.currentKeyframe, mode == MODE_TRACKING ? &editorState.currentLayer->trackingAnchor
                                                                     : keyframeAt(editorState.currentLayer, 0));
        EXPECT_EQ(editorState.currentFrame, mode == MODE_TRACKING ? 0 : 2);
        freeProjectLayers(&project);
    }
}

// A restore shows tracking mode only where entering it from the tracking tab
// could have: a current layer set up for tracking over a video background.
// Otherwise it shows layer mode, with the layer's first keyframe current.
TEST_F(UndoHistory, TrackingModeIsRestoredOnlyWhereItCanShowTheCurrentLayer) {
    struct Case {
        const char* name;
        uint32_t background;
        bool anchorPlaced;
        bool currentLayer;
        bool tracking;  // the mode the restore shows
    };
    const Case cases[] = {
        {"a clip, the anchor placed", BACKGROUND_CLIP, true, true, true},
        {"the storyboard, the anchor placed", BACKGROUND_STORYBOARD, true, true, true},
        {"a clip, the anchor never placed", BACKGROUND_CLIP, false, true, false},
        {"a colour, the anchor placed", BACKGROUND_COLOUR, true, true, false},
        {"a still, the anchor placed", BACKGROUND_STILL, true, true, false},
        {"a clip, no current layer", BACKGROUND_CLIP, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildProject();
        Layer* layer = editorState.currentLayer;
        setUpForTracking(layer);
        project.background.kind = BackgroundKind(c.background);
        if (!c.anchorPlaced) layer->trackingAnchor.x = layer->trackingAnchor.y = -1;
        editorState.editorMode = MODE_TRACKING;
        editorState.activeTab = TAB_TRACKING;
        editorState.currentLayer = c.currentLayer ? layer : nullptr;
        editorState.currentKeyframe = &layer->trackingAnchor;
        pushUndoSnapshot();
        editorState.editorMode = MODE_LAYERS;
        editorState.activeTab = TAB_BORDER;

        restoreUndoSnapshot();
        EXPECT_EQ(editorState.editorMode, uint32_t(c.tracking ? MODE_TRACKING : MODE_LAYERS));
        EXPECT_EQ(editorState.activeTab, uint32_t(TAB_TRACKING)) << "the tab is the snapshot's";
        if (c.currentLayer) {
            ASSERT_EQ(editorState.currentLayer, projectLayerAt(1));
            EXPECT_EQ(editorState.currentKeyframe,
                      c.tracking ? &editorState.currentLayer->trackingAnchor : keyframeAt(editorState.currentLayer, 0));
            EXPECT_EQ(editorState.currentFrame, c.tracking ? 0 : 2);
            EXPECT_EQ(editorState.currentLayer->trackingAnchor.x, c.anchorPlaced ? 300 : -1) << "the layer as it was";
        } else {
            EXPECT_EQ(editorState.currentLayer, nullptr);
            EXPECT_EQ(editorState.currentKeyframe, nullptr);
            EXPECT_EQ(editorState.currentFrame, 0);
        }
        EXPECT_EQ(project.background.kind, c.background);
        freeProjectLayers(&project);
    }
}

// Outside tracking mode a restored current layer always has a current
// keyframe of its own: its first timed one when the snapshot held none, or
// held a keyframe of another layer. A path keyframe before it is passed by.
TEST_F(UndoHistory, ARestoredCurrentLayerAlwaysHasAKeyframeOfItsOwnCurrent) {
    struct Case {
        const char* name;
        int keyframeLayer;  // the layer the snapshot's current keyframe belongs to, -1 none
        bool pathFirst;
    };
    const Case cases[] = {
        {"no current keyframe", -1, false},
        {"a keyframe of another layer", 0, false},
        {"no current keyframe, a path keyframe first", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildProject();
        Layer* current = editorState.currentLayer;
        if (c.pathFirst) insertTestKeyframe(current, nullptr, KEYFRAME_PATH, 0);
        editorState.editorMode = MODE_TIME;
        editorState.currentKeyframe = c.keyframeLayer < 0 ? nullptr : keyframeAt(projectLayerAt(c.keyframeLayer), 1);
        editorState.currentFrame = 9;
        pushUndoSnapshot();
        restoreUndoSnapshot();
        ASSERT_EQ(editorState.currentLayer, projectLayerAt(1));
        ASSERT_EQ(editorState.currentKeyframe, keyframeAt(editorState.currentLayer, c.pathFirst ? 1 : 0));
        EXPECT_EQ(editorState.currentKeyframe->kind, KEYFRAME_TIMED);
        EXPECT_EQ(editorState.currentFrame, 2);
        freeProjectLayers(&project);
    }
}

TEST_F(UndoHistory, ViewIsCarriedFromTheOtherList) {
    buildProject();
    editorState.editorMode = MODE_TIME;
    editorState.activeTab = TAB_MOTION;
    editorState.zoomOutView = 1;
    pushUndoSnapshot();  // no redo snapshot: the editor's own view
    EXPECT_EQ(newestUndo()->editorMode, uint32_t(MODE_TIME));
    EXPECT_EQ(newestUndo()->activeTab, uint32_t(TAB_MOTION));
    EXPECT_EQ(newestUndo()->zoomOutView, 1u);

    // The undo command in another view: the redo snapshot shows the view of
    // the undo snapshot it is paired with.
    editorState.editorMode = MODE_LAYERS;
    editorState.activeTab = TAB_BORDER;
    editorState.zoomOutView = 0;
    pushRedoSnapshot();
    restoreUndoSnapshot();
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TIME));
    EXPECT_EQ(editorState.activeTab, uint32_t(TAB_MOTION));
    EXPECT_EQ(editorState.zoomOutView, 1u);
    const UndoSnapshot* redo = static_cast<const UndoSnapshot*>(lstGetLast(&editorState.redoList));
    EXPECT_EQ(redo->editorMode, uint32_t(MODE_TIME));
    EXPECT_EQ(redo->activeTab, uint32_t(TAB_MOTION));

    // A new edit after the undo carries the newest redo snapshot's view, and
    // undoing it shows that view.
    editorState.editorMode = MODE_LAYERS;
    editorState.activeTab = TAB_EXTRAS;
    editorState.zoomOutView = 0;
    pushUndoSnapshot();
    EXPECT_EQ(newestUndo()->activeTab, uint32_t(TAB_MOTION));
    restoreUndoSnapshot();
    EXPECT_EQ(editorState.activeTab, uint32_t(TAB_MOTION));
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TIME));
}

TEST_F(UndoHistory, UndoWithAnEmptyListOnlyPushesARedoSnapshot) {
    buildProject();
    Layer* layer = editorState.currentLayer;
    Keyframe* keyframe = editorState.currentKeyframe;
    pushRedoSnapshot();
    restoreUndoSnapshot();
    EXPECT_EQ(lstCount(&editorState.redoList), 1);
    EXPECT_EQ(editorState.currentLayer, layer);
    EXPECT_EQ(editorState.currentKeyframe, keyframe);
    EXPECT_EQ(projectLayerAt(1), layer);
    EXPECT_EQ(editorState.currentFrame, 10);

    dropUndoSnapshot();  // empty: nothing happens
    EXPECT_EQ(lstCount(&editorState.undoList), 0);
}

TEST_F(UndoHistory, DropRemovesOnlyTheNewestUndoSnapshot) {
    buildProject();
    project.uniqueId = 1;
    pushUndoSnapshot();
    project.uniqueId = 2;
    pushUndoSnapshot();
    pushRedoSnapshot();
    dropUndoSnapshot();
    ASSERT_EQ(lstCount(&editorState.undoList), 1);
    EXPECT_EQ(newestUndo()->project.uniqueId, 1u);
    EXPECT_EQ(lstCount(&editorState.redoList), 1);
    EXPECT_EQ(projectLayerAt(1), editorState.currentLayer);  // the project is untouched
}

TEST_F(UndoHistory, TextsAreCopiedAsWholeBuffers) {
    Layer* layer = addProjectLayer(0, 24, {0, 24});
    // A text without a terminator, and a font name with characters after it.
    for (char16_t& c : layer->text) c = u'x';
    std::memset(layer->fontName, 0, sizeof layer->fontName);
    layer->fontName[0] = u'F';
    layer->fontName[5] = u'z';
    layer->captionPosition = CaptionPosition(3);
    const Layer original = *layer;
    pushUndoSnapshot();
    restoreUndoSnapshot();
    layer = projectLayerAt(0);
    EXPECT_EQ(std::memcmp(layer->text, original.text, sizeof original.text), 0);
    EXPECT_EQ(std::memcmp(layer->fontName, original.fontName, sizeof original.fontName), 0);
    EXPECT_EQ(layer->captionPosition, 3);
    EXPECT_EQ(std::memcmp(&layer->titleStyle, &original.titleStyle, sizeof original.titleStyle), 0);
}

TEST_F(UndoHistory, SavedKeyframeIsForgottenWhenItsLayerIsReplaced) {
    buildProject();
    editorState.savedKeyframe = editorState.currentKeyframe;
    pushUndoSnapshot();
    restoreUndoSnapshot();
    // The old keyframe is freed; a new one at its address must not match.
    EXPECT_EQ(editorState.savedKeyframe, nullptr);
}

TEST_F(UndoHistory, FailedPushLeavesBothListsAsTheyWere) {
    buildProject();
    // One snapshot is the snapshot record, two layers, five keyframes and
    // three tracking results: every one of the eleven allocations may fail.
    for (int nth = 1; nth <= 11; ++nth) {
        SCOPED_TRACE(nth);
        project.uniqueId = 1;
        pushUndoSnapshot();
        pushRedoSnapshot();
        hsClearLog();
        project.uniqueId = 2;
        failNthRecordAllocation(nth);
        pushUndoSnapshot();
        failNthRecordAllocation(0);
        EXPECT_EQ(lstCount(&editorState.undoList), 1);
        EXPECT_EQ(newestUndo()->project.uniqueId, 1u);
        EXPECT_EQ(lstCount(&editorState.redoList), 1);
        EXPECT_EQ(hsLogCount(4), 1);
        EXPECT_EQ(lstCount(&project.layers), 2);
        clearUndoHistory();
    }
    failNthRecordAllocation(12);
    pushUndoSnapshot();
    failNthRecordAllocation(0);
    EXPECT_EQ(lstCount(&editorState.undoList), 1);
}

TEST_F(UndoHistory, FailedPushAtTheLimitKeepsTheOldestSnapshot) {
    addProjectLayer(0, 24, {0, 24});
    for (uint32_t i = 1; i <= 50; ++i) {
        project.uniqueId = i;
        pushUndoSnapshot();
    }
    failNthRecordAllocation(2);
    pushUndoSnapshot();
    failNthRecordAllocation(0);
    ASSERT_EQ(lstCount(&editorState.undoList), 50);
    EXPECT_EQ(static_cast<UndoSnapshot*>(lstGetFirst(&editorState.undoList))->project.uniqueId, 1u);
}

TEST_F(UndoHistory, FailedRestoreLeavesTheProjectAndTheSnapshot) {
    buildProject();
    pushUndoSnapshot();
    Layer* first = projectLayerAt(0);
    Layer* second = projectLayerAt(1);
    Keyframe* keyframe = editorState.currentKeyframe;
    second->startFrame = 4;
    project.background.colour = 5;
    editorState.editorMode = MODE_TIME;
    // Ten allocations: two layers, five keyframes, three results.
    for (int nth = 1; nth <= 10; ++nth) {
        SCOPED_TRACE(nth);
        hsClearLog();
        failNthRecordAllocation(nth);
        restoreUndoSnapshot();
        failNthRecordAllocation(0);
        EXPECT_EQ(hsLogCount(4), 1);
        ASSERT_EQ(lstCount(&editorState.undoList), 1);
        ASSERT_EQ(lstCount(&project.layers), 2);
        EXPECT_EQ(projectLayerAt(0), first);
        EXPECT_EQ(projectLayerAt(1), second);
        EXPECT_EQ(editorState.currentLayer, second);
        EXPECT_EQ(editorState.currentKeyframe, keyframe);
        EXPECT_EQ(project.background.colour, 5u);
        EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TIME));
    }
    restoreUndoSnapshot();
    EXPECT_EQ(lstCount(&editorState.undoList), 0);
    EXPECT_EQ(projectLayerAt(1)->startFrame, 2);
    EXPECT_EQ(project.background.colour, 0x11223344u);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
}

}  // namespace
