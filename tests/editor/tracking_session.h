// An editor session with its loop started on a clip background that
// shows the tracked square, and a current layer whose tracking region
// holds the square on the first frame; a tracking run started as the
// track button starts it, and the loop read until it closes.
#pragma once

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/test_media.h"
#include "common/tracking_clip.h"
#include "editor/command_fixture.h"
#include "editor/editor_loop.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/small_panels.h"
#include "host/msgq.h"
#include "host/task.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "render/tracking_task.h"

constexpr int FRAMES = 12, CLIP = 0x71;

class TrackingSession : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        makeFolders(homePath("/track"));
        writeTrackedSquareClip(homePath("/track/f_"), FRAMES, 720, 576);
        hostJson["clips"] = nlohmann::json::array(
            {clipEntry(CLIP, FRAMES, 0, 0, {{"kind", "sequence"}, {"pattern", "track/f_%03d.png"}, {"first", 0}})});
        loadHost();
        ASSERT_EQ(openEditorSession(), 0);
        project.background.kind = BACKGROUND_CLIP;
        project.background.clipId = CLIP;
        project.background.fit = FIT_STRETCH;
        layer = addProjectLayer(0, 24, {0});
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        editorState.activeTab = TAB_TRACKING;
        aimAtTheSquare();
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
    // The layer tracks the clip's square from where it stands at the first
    // frame, over the whole clip, with tracker 2.
    void aimAtTheSquare() {
        const cv::Point at = trackedSquareAt(0, 720, 576);
        layer->trackingRegion[0] = int16_t(at.x);
        layer->trackingRegion[1] = int16_t(at.y);
        layer->trackingRegion[2] = TRACKED_SQUARE_SIDE;
        layer->trackingRegion[3] = TRACKED_SQUARE_SIDE;
        layer->trackingFirstFrame = 0;
        layer->trackingLastFrame = FRAMES - 1;
        layer->trackerKind = TrackerKind(2);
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
