// A tracking run beside a running editor loop: the task on its host task
// advances the progress bar, shows its frames and at its end closes the
// progress panel, builds the main panel again in the form it had and
// redraws, while the loop reads messages; a stop from the loop discards
// the results.
#include "editor/tracking_session.h"

namespace {

using TrackingRun = TrackingSession;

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
