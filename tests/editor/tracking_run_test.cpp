// A tracking run beside a running editor loop: the task on its host task
// advances the progress bar, shows its frames and at its end closes the
// progress panel, builds the main panel again in the form it had and
// redraws, while the loop reads messages; a stop from the loop discards
// the results.
#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/test_media.h"
#include "common/tracking_clip.h"
#include "editor/editor_loop.h"
#include "gui/editor_panels.h"
#include "gui/small_panels.h"
#include "host/msgq.h"
#include "host/task.h"
#include "render/tracking_task.h"
#include "vornimate4/editor_session.h"
#include "vornimate4/editor_state.h"
#include "vornimate4/state.h"

namespace {

constexpr int FRAMES = 12, CLIP = 0x71;

class TrackingRun : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        makeFolders(homePath("/track"));
        writeTrackedSquareClip(homePath("/track/f_"), FRAMES, 720, 576);
        hostJson["clips"] = nlohmann::json::array(
            {clipEntry(CLIP, FRAMES, 0, 0, {{"kind", "sequence"}, {"pattern", "track/f_%03d.png"}, {"first", 0}})});
        loadHost();
        installEditorCallbacks();
        OperatorCall c = call(4);
        ASSERT_EQ(startEditorSession(&c), 0);
        project.backgroundKind = BACKGROUND_CLIP;
        project.backgroundClipId = CLIP;
        project.backgroundFit = FIT_STRETCH;
        layer = addProjectLayer(0, 24, {0});
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        editorState.activeTab = TAB_TRACKING;
        const cv::Point at = trackedSquareAt(0, 720, 576);
        layer->trackingRegion[0] = int16_t(at.x);
        layer->trackingRegion[1] = int16_t(at.y);
        layer->trackingRegion[2] = TRACKED_SQUARE_SIDE;
        layer->trackingRegion[3] = TRACKED_SQUARE_SIDE;
        layer->trackingFirstFrame = 0;
        layer->trackingLastFrame = FRAMES - 1;
        layer->trackerKind = 2;
        ASSERT_EQ(startEditorLoop(loop), 0);
    }
    void TearDown() override {
        hsWaitForTasks();
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        trackingRunning = 0;
        trackingStopRequested = 0;
        endEditorSession();
        EXPECT_TRUE(hsGuiMisuse().empty()) << hsGuiMisuse().front();
        PalFrameTest::TearDown();
    }
    // What the tracking button does before the task starts: the main panel
    // gives way to the progress panel, the flags are set.
    void startRun() {
        removeMainPanel(loop);
        ASSERT_EQ(openTrackingProgressPanel(&loop.window), 0);
        trackingRunning = 1;
        trackingStopRequested = 0;
        ASSERT_GT(taskSpawn(TRACKER_TASK_NAME, 256, 8, 100000, trackerAnalyzeTaskEntry, uintptr_t(&loop.window),
                            loop.panelPlacement, 0, 0, 0, 0, 0, 0, 0, 0),
                  0);
    }
    // The loop's reading until its close ends it: the receive waits for the
    // run once no input is left.
    void runLoopToItsEnd() {
        for (int i = 0; i < 100; ++i) {
            GuiMessage m = {};
            if (vgMsgQReceive(&m, -1) != 44) continue;
            if (dispatchMessage(loop, m) == LoopStep::Closed) return;
        }
        ADD_FAILURE() << "the loop did not end";
    }
    Layer* layer = nullptr;
    EditorLoop loop;
};

TEST_F(TrackingRun, AtItsEndTheMainPanelIsBackAndTheResultsStay) {
    startRun();
    runLoopToItsEnd();
    EXPECT_EQ(trackingRunning.load(), 0u);
    EXPECT_EQ(lstCount(&layer->trackingResults), FRAMES);
    EXPECT_EQ(trackingProgressPanel, nullptr);
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
    ASSERT_EQ(hsTasks().size(), 1u);
    EXPECT_FALSE(hsTasks()[0].exceptionEscaped);
    EXPECT_EQ(hsTasks()[0].name, "vor3TrackerAnalyzeTask");
}

TEST_F(TrackingRun, PanelFormAndTabAreRebuiltAsTheyWere) {
    for (uint32_t compact : {0u, 1u}) {
        SCOPED_TRACE(compact);
        loop.compactPanel = compact;
        rebuildMainPanel(loop);
        ASSERT_EQ(editorPanels.form, compact ? FORM_COMPACT : FORM_FULL);
        startRun();
        ASSERT_TRUE(hsWaitForTasks(120000));
        EXPECT_NE(editorPanels.mainPanel, nullptr);
        EXPECT_EQ(editorPanels.form, compact ? FORM_COMPACT : FORM_FULL);
        EXPECT_EQ(editorPanels.builtTab, compact ? 0u : uint32_t(TAB_TRACKING));
        EXPECT_EQ(trackingProgressPanel, nullptr);
        EXPECT_EQ(lstCount(&layer->trackingResults), FRAMES);
    }
}

TEST_F(TrackingRun, AStopFromTheLoopDiscardsTheResults) {
    startRun();
    GuiMessage stop = {};
    stop.type = GUI_MSG_GADGET;
    stop.gadget.element = int32_t(trackingStopButton);
    ASSERT_TRUE(hsPostGuiMessage(stop));
    runLoopToItsEnd();
    EXPECT_EQ(trackingStopRequested.load(), 1u);
    EXPECT_EQ(lstCount(&layer->trackingResults), 0);
    EXPECT_EQ(trackingRunning.load(), 0u);
}

}  // namespace
