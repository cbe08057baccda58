// The calls the model and the renderer make up into the editor go through
// the table of editor callbacks: in order, only when something changed, and
// not at all while the table is empty.
#include <string>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/editor_loop.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/undo_history.h"

namespace {

// Log of the callbacks made: one word and a space for each call, in call order, so a single string
// comparison checks which calls came, how often and in what order. The stubs that record()
// installs append to it, and SetUp empties it before each test.
std::string calls;

class EditorCallbackTest : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        calls.clear();
    }
    void TearDown() override {
        // The table is global and would outlive the test. It is emptied before the undo history is
        // cleared, so that the clearing cannot reach the stubs.
        editorCallbacks = EditorCallbacks{};
        clearUndoHistory();
        PalFrameTest::TearDown();
    }
    // The lambdas capture nothing, because the table holds plain function pointers; that is why
    // the log is a namespace variable and not a member.
    static void record() {
        editorCallbacks.refreshToolBar = [] { calls += "toolbar "; };
        editorCallbacks.refreshMotionTab = [] { calls += "motion "; };
        editorCallbacks.redrawEditorScreen = [] { calls += "redraw "; };
        editorCallbacks.rebuildEditorPanels = [] { calls += "panels "; };
        editorCallbacks.runEditorLoop = [] {
            calls += "loop ";
            return 0;
        };
    }
};

TEST_F(EditorCallbackTest, InsertionRefreshesToolBarAndMotionTabThenRedraws) {
    record();
    Layer* layer = addProjectLayer(0, 30, {0, 30});
    editorState.currentLayer = layer;
    ASSERT_EQ(insertKeyframe(layer, keyframeAt(layer, 0), 0), INSERT_DONE);
    // The undo snapshot taken first refreshes the tool bar too.
    EXPECT_EQ(calls, "toolbar toolbar motion redraw ");
}

TEST_F(EditorCallbackTest, RefusedInsertionCallsNothing) {
    record();
    // Frames 0 and 1 have no whole frame between them. The empty log also shows that no undo
    // snapshot was taken before the refusal, as that would have logged "toolbar ".
    Layer* layer = addProjectLayer(0, 1, {0, 1});
    EXPECT_EQ(insertKeyframe(layer, keyframeAt(layer, 0), 0), INSERT_REFUSED);
    EXPECT_EQ(calls, "");
}

TEST_F(EditorCallbackTest, UndoPushAndDropRefreshTheToolBar) {
    record();
    addProjectLayer(0, 30, {0, 30});
    pushUndoSnapshot();
    EXPECT_EQ(calls, "toolbar ");
    dropUndoSnapshot();
    EXPECT_EQ(calls, "toolbar toolbar ");
}

TEST_F(EditorCallbackTest, AnEmptyTableDoesNothingAndHasNoLoop) {
    Layer* layer = addProjectLayer(0, 30, {0, 30});
    EXPECT_EQ(insertKeyframe(layer, keyframeAt(layer, 0), 0), INSERT_DONE);
    // -1 can be told apart from the 0 that the recording stub returns.
    EXPECT_EQ(callRunEditorLoop(), -1);
    EXPECT_EQ(calls, "");
}

TEST_F(EditorCallbackTest, TheEditorFillsTheTable) {
    installEditorCallbacks();
    EXPECT_NE(editorCallbacks.refreshToolBar, nullptr);
    EXPECT_NE(editorCallbacks.refreshMotionTab, nullptr);
    EXPECT_NE(editorCallbacks.redrawEditorScreen, nullptr);
    EXPECT_EQ(editorCallbacks.runEditorLoop, &runEditorLoop);
}

}  // namespace
