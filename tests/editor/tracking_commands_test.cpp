// The tracking tab's commands: entering tracking mode (refused without a
// video background, defaults on the first entry, kept afterwards), the
// tracker, range, interval and anchor settings, turning results into
// keyframes and starting a run, including the starts that fail.
#include "editor/tracking_commands.h"
#include "editor/panels/panel_building.h"
#include "editor/tracking_session.h"
#include "host/logger.h"
#include "host/res.h"
#include "model/memory.h"
#include "render/path/path_build.h"

namespace {

std::string catalogText(int number) {
    std::string out;
    for (const char16_t* c = resGetString(renderTables.stringCatalog, number); c && *c; ++c) out += char(*c);
    return out;
}

class TrackingCommands : public TrackingSession {
protected:
    void press(uint32_t element, int32_t value = 0, uint16_t subType = 0) {
        ASSERT_NE(element, 0u);
        dispatchMessage(loop, gadgetMessage(element, subType, value));
    }
    void enterTrackingMode() { press(editorPanels.trackingModeButton, 1); }
    void addResults(int count) {
        for (int i = 0; i < count; ++i) {
            auto* r = allocRecordOf<TrackingResult>();
            r->x = 100 + 2 * i;
            r->y = 50 + i;
            r->width = 40;
            r->height = 40;
            lstAddTail(&layer->trackingResults, r);
        }
    }
};

TEST_F(TrackingCommands, EntryNeedsAVideoBackground) {
    for (uint32_t kind : {uint32_t(BACKGROUND_COLOUR), uint32_t(BACKGROUND_STILL), uint32_t(BACKGROUND_ANIMATION)}) {
        SCOPED_TRACE(kind);
        project.background.kind = BackgroundKind(kind);
        vgActivateElement(editorPanels.tabUserPanel, editorPanels.trackingModeButton);
        const size_t asked = hsTextQuestions().size();
        enterTrackingMode();
        EXPECT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
        ASSERT_EQ(hsTextQuestions().size(), asked + 1);
        EXPECT_EQ(hsTextQuestions().back().text, catalogText(STRING_TRACKING_NEEDS_VIDEO));
        EXPECT_EQ(layer->trackingAnchor.x, -1) << "no defaults given";
        HsGadget button;
        ASSERT_TRUE(hsGadgetById(editorPanels.trackingModeButton, &button));
        EXPECT_FALSE(button.pressed);
    }
    project.background.kind = BACKGROUND_STORYBOARD;
    enterTrackingMode();
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TRACKING));
}

// The first entry gives the defaults without an undo snapshot or a
// modified project; leaving and entering again keeps what the layer has.
TEST_F(TrackingCommands, FirstEntryGivesTheDefaultsLaterEntriesKeepThem) {
    Keyframe* second = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_TIMED, 20);
    editorState.currentKeyframe = second;
    layer->trackerKind = TrackerKind(2);
    editorState.projectModified = 0;
    const int undo = undoCount();
    enterTrackingMode();
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TRACKING));
    EXPECT_EQ(layer->trackerKind, 0);
    EXPECT_EQ(layer->trackingFirstFrame, 0);
    EXPECT_EQ(layer->trackingLastFrame, int32_t(effectLength) - 1);
    EXPECT_EQ(trackingFrameCount, int32_t(effectLength));
    const int16_t region[4] = {int16_t(frameWidth / 2 - 50), int16_t(frameHeight / 2 - 50), 100, 100};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(layer->trackingRegion[i], region[i]);
    const Keyframe& anchor = layer->trackingAnchor;
    const Keyframe* first = keyframeAt(layer, 0);
    EXPECT_EQ(anchor.x, first->x);
    EXPECT_EQ(anchor.y, first->y);
    EXPECT_EQ(anchor.frame, first->frame);
    EXPECT_EQ(anchor.width, first->width);
    EXPECT_EQ(anchor.opacity, first->opacity);
    EXPECT_EQ(anchor.node.next, nullptr) << "the anchor takes no list links";
    EXPECT_EQ(anchor.node.prev, nullptr);
    EXPECT_EQ(editorState.currentKeyframe, &layer->trackingAnchor);
    EXPECT_EQ(editorState.savedKeyframe, second);
    EXPECT_EQ(undoCount(), undo);
    EXPECT_EQ(editorState.projectModified, 0u);

    layer->trackingRegion[0] = 30;
    layer->trackingAnchor.x = 55;
    press(editorPanels.trackingModeButton, 0);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
    EXPECT_EQ(editorState.currentKeyframe, second);
    enterTrackingMode();
    EXPECT_EQ(layer->trackingRegion[0], 30);
    EXPECT_EQ(layer->trackingAnchor.x, 55);
}

// An anchor outside the frame is shown in the zoom-out view.
TEST_F(TrackingCommands, AnAnchorOutsideTheFrameTurnsTheZoomOutViewOn) {
    struct Case {
        int16_t x, y;
        uint32_t zoomOut;
    };
    for (const Case& c : {Case{-40, 100, 1}, Case{100, int16_t(frameHeight), 1}, Case{int16_t(frameWidth - 1), 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        editorState.zoomOutView = 0;
        layer->trackingAnchor = *keyframeAt(layer, 0);
        layer->trackingAnchor.node = ListNode{};
        layer->trackingAnchor.x = c.x;
        layer->trackingAnchor.y = c.y;
        enterTrackingMode();
        EXPECT_EQ(editorState.zoomOutView, c.zoomOut);
        HsGadget zoom;
        ASSERT_TRUE(hsGadgetById(editorPanels.zoomOutButton, &zoom));
        EXPECT_EQ(zoom.pressed, c.zoomOut == 1);
        press(editorPanels.trackingModeButton, 0);
    }
}

TEST_F(TrackingCommands, SettingsAndWhatDropsTheResults) {
    enterTrackingMode();
    addResults(3);
    const int undo = undoCount();
    // Releasing a range slider at the frame it started from keeps them.
    press(editorPanels.trackingEndSlider, 0, 1);
    press(editorPanels.trackingEndSlider, 30, 2);
    EXPECT_EQ(layer->trackingLastFrame, int32_t(effectLength) - 1) << "a move only previews";
    press(editorPanels.trackingEndSlider, int32_t(effectLength) - 1, 3);
    EXPECT_EQ(lstCount(&layer->trackingResults), 3);
    // A cancel puts the range back.
    press(editorPanels.trackingStartSlider, 0, 1);
    press(editorPanels.trackingStartSlider, 5, 4);
    EXPECT_EQ(layer->trackingFirstFrame, 0);
    EXPECT_EQ(lstCount(&layer->trackingResults), 3);
    // Another frame drops them.
    press(editorPanels.trackingStartSlider, 0, 1);
    press(editorPanels.trackingStartSlider, 4, 3);
    EXPECT_EQ(layer->trackingFirstFrame, 4);
    EXPECT_EQ(trackingFrameCount, int32_t(effectLength) - 4);
    EXPECT_EQ(lstCount(&layer->trackingResults), 0);
    HsGadget end;
    ASSERT_TRUE(hsGadgetById(editorPanels.trackingEndSlider, &end));
    EXPECT_EQ(end.minimum, 5);
    EXPECT_EQ(undoCount(), undo + 2) << "the cancelled press dropped its snapshot";

    // Another tracker drops them too.
    addResults(2);
    press(editorPanels.trackerPopup, 1);
    EXPECT_EQ(layer->trackerKind, 1);
    EXPECT_EQ(lstCount(&layer->trackingResults), 0);

    layer->trackingRegion[0] = 100;
    layer->trackingRegion[1] = 60;
    layer->trackingRegion[2] = 41;
    layer->trackingRegion[3] = 30;
    press(editorPanels.trackingAnchorButton);
    EXPECT_EQ(layer->trackingAnchor.x, 120);
    EXPECT_EQ(layer->trackingAnchor.y, 75);
    EXPECT_EQ(editorState.projectModified, 1u);
}

// A close while a range slider is held writes the range as the release
// would (its moves only previewed it): the results made for the old range
// are dropped, the project is modified; the editor then closes in tracking
// mode with the saved keyframe selected again.
TEST_F(TrackingCommands, CloseWhileARangeSliderIsHeldWritesTheRange) {
    enterTrackingMode();
    addResults(3);
    editorState.projectModified = 0;
    press(editorPanels.trackingStartSlider, 0, 1);
    press(editorPanels.trackingStartSlider, 6, 2);
    EXPECT_EQ(layer->trackingFirstFrame, 0) << "a move only previews";
    GuiMessage close = {};
    close.type = GUI_MSG_CLOSE;
    ASSERT_EQ(dispatchMessage(loop, close), LoopStep::Closed);
    EXPECT_EQ(layer->trackingFirstFrame, 6);
    EXPECT_EQ(trackingFrameCount, int32_t(effectLength) - 6);
    EXPECT_EQ(lstCount(&layer->trackingResults), 0);
    EXPECT_EQ(editorState.projectModified, 1u);
    EXPECT_EQ(dragState.sliderHeld, 0u);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
}

// Another tracking setting pressed while a range slider is held comes after
// the range is written as the release would write it.
TEST_F(TrackingCommands, AnotherSettingWhileARangeSliderIsHeldComesAfterTheRangeIsWritten) {
    enterTrackingMode();
    addResults(3);
    press(editorPanels.trackingEndSlider, 20, 1);
    press(editorPanels.trackingEndSlider, 12, 2);
    EXPECT_EQ(lstCount(&layer->trackingResults), 3) << "a move only previews";
    press(editorPanels.intervalSlider, 4, 1);
    EXPECT_EQ(layer->trackingLastFrame, 12);
    EXPECT_EQ(lstCount(&layer->trackingResults), 0);
    press(editorPanels.intervalSlider, 4, 3);
    EXPECT_EQ(layer->trackingInterval, 4);
    EXPECT_EQ(layer->trackingLastFrame, 12);
    EXPECT_EQ(dragState.sliderHeld, 0u);
}

TEST_F(TrackingCommands, ConvertingReplacesTheKeyframesWhenTheUserAgrees) {
    Keyframe* second = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_TIMED, 20);
    layer->markA = second;
    layer->markB = keyframeAt(layer, 0);
    enterTrackingMode();
    addResults(5);
    layer->trackingLastFrame = 4;  // the range a run of five frames leaves
    layer->trackingInterval = 2;
    layer->trackingSmoothing = 0;
    rebuildMainPanel(loop);  // the convert button is enabled with results
    hsQueueTextAnswer(HsTextAnswer{0, 2});
    press(editorPanels.convertTrackingButton);
    EXPECT_EQ(lstCount(&layer->keyframes), 2) << "the user said no";
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TRACKING));

    const int undo = undoCount();
    hsQueueTextAnswer(HsTextAnswer{0, 1});
    press(editorPanels.convertTrackingButton);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_EQ(layer->startFrame, 0);
    EXPECT_EQ(layer->endFrame, 4) << "the layer takes the tracked range";
    EXPECT_EQ(layer->markA, nullptr);
    EXPECT_EQ(layer->markB, nullptr);
    EXPECT_EQ(editorState.savedKeyframe, nullptr);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    EXPECT_EQ(editorState.currentFrame, 0);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
    EXPECT_NE(layer->motionPath, nullptr);
    EXPECT_EQ(undoCount(), undo + 1);
    EXPECT_EQ(lstCount(&layer->trackingResults), 5);
}

// The conversion's snapshot is taken in tracking mode, where the current
// keyframe is the anchor; with a redo snapshot waiting it carries layer mode.
// Undoing the conversion still gives the layer a current keyframe: its
// first, with the frame it stands on, and the keyframe buttons work.
TEST_F(TrackingCommands, UndoingAConversionAfterAnUndoGivesTheLayerACurrentKeyframe) {
    layer->startFrame = 5;
    keyframeAt(layer, 0)->frame = 5;
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_TIMED, 20);
    editorState.currentKeyframe = keyframeAt(layer, 1);
    // An edit undone: the redo list holds a snapshot in layer mode.
    press(editorPanels.trackerPopup, 1);
    ASSERT_EQ(undoCount(), 1);
    press(editorPanels.undoButton);
    ASSERT_EQ(lstCount(&editorState.redoList), 1);
    ASSERT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
    layer = editorState.currentLayer;

    enterTrackingMode();
    ASSERT_EQ(editorState.editorMode, uint32_t(MODE_TRACKING));
    layer->trackingFirstFrame = 3;
    layer->trackingLastFrame = 7;
    addResults(5);
    rebuildMainPanel(loop);
    hsQueueTextAnswer(HsTextAnswer{0, 1});
    press(editorPanels.convertTrackingButton);
    ASSERT_EQ(keyframeFrames(layer), (std::vector<int32_t>{3, 4, 5, 6, 7}));
    EXPECT_EQ(layer->startFrame, 3);
    EXPECT_EQ(layer->endFrame, 7);

    press(editorPanels.undoButton);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS)) << "the view of the newest redo snapshot";
    layer = editorState.currentLayer;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->startFrame, 5);
    EXPECT_EQ(layer->endFrame, 24);
    ASSERT_EQ(keyframeFrames(layer), (std::vector<int32_t>{5, 20}));
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    EXPECT_EQ(editorState.currentFrame, 5);
    HsGadget first, last;
    ASSERT_TRUE(hsGadgetById(editorPanels.firstKeyframeButton, &first));
    ASSERT_TRUE(hsGadgetById(editorPanels.lastKeyframeButton, &last));
    EXPECT_FALSE(first.enabled) << "the first keyframe is current";
    EXPECT_TRUE(last.enabled);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
}

// After an undo back into tracking mode, a layer deleted in layer mode takes
// the tracking view along into its snapshot; undoing and redoing the
// deletion leaves a text layer current that was never set up for tracking.
// The redo shows it in layer mode at its first keyframe, and every redraw on
// the way logs nothing.
TEST_F(TrackingCommands, RedoingADeletionLeavesTrackingModeForALayerNeverTracked) {
    Layer* text = addProjectLayer(0, 24, {0, 12}, SOURCE_TEXT);
    const std::u16string words = u"never tracked";
    words.copy(text->text, words.size());
    rebuildAllPaths();
    enterTrackingMode();
    press(editorPanels.trackerPopup, 1);  // an edit in tracking mode
    press(editorPanels.undoButton);
    ASSERT_EQ(editorState.editorMode, uint32_t(MODE_TRACKING));

    press(editorPanels.layerTab);  // leaves tracking mode
    ASSERT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
    press(editorPanels.deleteLayerButton);
    ASSERT_EQ(lstCount(&project.layers), 1);
    press(editorPanels.undoButton);
    ASSERT_EQ(lstCount(&project.layers), 2);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TRACKING)) << "the tracked layer is current again";
    EXPECT_EQ(editorState.currentKeyframe, &projectLayerAt(0)->trackingAnchor);

    press(editorPanels.redoButton);
    ASSERT_EQ(lstCount(&project.layers), 1);
    text = projectLayerAt(0);
    EXPECT_EQ(text->sourceKind, SOURCE_TEXT);
    EXPECT_EQ(text->trackingAnchor.x, -1) << "the redo gives no tracking defaults";
    EXPECT_EQ(editorState.currentLayer, text);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(text, 0));
    EXPECT_EQ(editorState.currentFrame, 0);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
}

TEST_F(TrackingCommands, TheTrackButtonRunsTheRange) {
    enterTrackingMode();
    layer->trackerKind = TrackerKind(2);
    const cv::Point at = trackedSquareAt(0, 720, 576);
    layer->trackingRegion[0] = int16_t(at.x);
    layer->trackingRegion[1] = int16_t(at.y);
    layer->trackingRegion[2] = TRACKED_SQUARE_SIDE;
    layer->trackingRegion[3] = TRACKED_SQUARE_SIDE;
    layer->trackingLastFrame = FRAMES - 1;
    press(editorPanels.trackButton);
    ASSERT_EQ(hsTasks().size(), 1u);
    EXPECT_EQ(hsTasks()[0].name, "vor3TrackerAnalyzeTask");
    EXPECT_EQ(hsTasks()[0].priority, 256);
    EXPECT_EQ(hsTasks()[0].options, 8);
    EXPECT_EQ(hsTasks()[0].stackSize, 100000);
    EXPECT_EQ(hsTasks()[0].arguments[0], uintptr_t(&loop.window));
    EXPECT_EQ(hsTasks()[0].arguments[1], uintptr_t(loop.panelPlacement));
    EXPECT_EQ(trackingFrameCount, FRAMES);
    runLoopToItsEnd();
    EXPECT_EQ(lstCount(&layer->trackingResults), FRAMES);
    EXPECT_EQ(trackingRunning.load(), 0u);
}

// A run that cannot start leaves the editor usable: no task runs, the
// running flag is down, the progress panel gone, the main panel back.
TEST_F(TrackingCommands, RunsThatCannotStart) {
    struct Case {
        const char* name;
        const char* failing;
        int message;
        size_t tasks;
    };
    const Case cases[] = {
        {"the first frame cannot be composed", "opAllocImage", STRING_TRACKING_FRAME_UNREADABLE, 0},
        {"the task cannot be started", "taskSpawn", STRING_TRACKING_NOT_STARTED, 1},
    };
    enterTrackingMode();
    addResults(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t tasksBefore = hsTasks().size();
        hsFailCall(c.failing, 1);
        hsClearLog();
        press(editorPanels.trackButton);
        EXPECT_EQ(hsTasks().size(), tasksBefore + c.tasks);
        EXPECT_EQ(hsRunningTasks(), 0);
        EXPECT_EQ(trackingRunning.load(), 0u);
        EXPECT_EQ(trackingProgressPanel, nullptr);
        EXPECT_NE(editorPanels.mainPanel, nullptr);
        EXPECT_EQ(hsRefreshDisableDepth(), 0);
        EXPECT_GE(hsLogCount(LOG_LEVEL_WARNING) + hsLogCount(LOG_LEVEL_ERROR), 1);
        ASSERT_FALSE(hsTextQuestions().empty());
        EXPECT_EQ(hsTextQuestions().back().text, catalogText(c.message));
        EXPECT_EQ(lstCount(&layer->trackingResults), 2) << "nothing ran";
        // The editor still takes commands.
        press(editorPanels.trackerPopup, 2);
        EXPECT_EQ(layer->trackerKind, 2);
        addResults(2 - lstCount(&layer->trackingResults));
    }
}

}  // namespace

namespace {

// A scripted session: tracking mode, a run stopped at once, a run to the
// end, its results made into keyframes, then the close.
TEST_F(TrackingCommands, AScriptedSessionStopsOneRunCompletesTheNextAndConvertsIt) {
    std::string error;
    ASSERT_TRUE(hsQueueScriptText(R"([
        {"press": "key:0xE009"},
        {"press": "key:a"},
        {"press": "Stop"},
        "waitTasks",
        {"press": "key:a"},
        "waitTasks",
        {"press": "key:p"},
        "close"])",
                                  &error))
        << error;
    // The run the script starts follows the square from where it stands.
    layer->trackingAnchor = *keyframeAt(layer, 0);
    layer->trackingAnchor.node = ListNode{};
    aimAtTheSquare();
    runLoopToItsEnd();
    EXPECT_TRUE(hsScriptErrors().empty()) << hsScriptErrors().front();
    ASSERT_EQ(hsTasks().size(), 2u);
    EXPECT_TRUE(hsTasks()[0].finished);
    EXPECT_TRUE(hsTasks()[1].finished);
    EXPECT_EQ(lstCount(&layer->trackingResults), FRAMES);
    EXPECT_EQ(lstCount(&layer->keyframes), FRAMES);
    EXPECT_EQ(layer->startFrame, 0);
    EXPECT_EQ(layer->endFrame, FRAMES - 1) << "the layer takes the tracked range";
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
}

}  // namespace
