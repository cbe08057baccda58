// The editor loop: its start, the dispatch of every message type in every
// state (idle, dragging, picking a layer, tracking), the draining of queued
// key presses after a nudge, the slider protocol, failed receives and the
// close that ends a session with the project saved.
#include "editor/editor_loop.h"
#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/command_fixture.h"
#include "editor/drag_state.h"
#include "editor/panels/panel_calls.h"
#include "editor/panels/small_panels.h"
#include "editor/screen.h"
#include "host/msgq.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "plugin/entry.h"

namespace {

// Exercises the editor's message loop mostly one message at a time: a test opens the loop, puts
// the shared drag, pick or tracking state in place, hands a message to dispatchMessage and checks
// what is left. That state lives partly in the EditorLoop object and partly in globals such as
// dragState, trackingRunning and editorPanels, so it is set after the loop has started and put
// back between cases. Queued messages go through the real output queue, which shows what a
// dispatch read ahead. Two tests run whole loops or sessions instead, to check failure and
// shutdown.
constexpr uint32_t CANCEL_BUTTON = 0x7777;
// Made-up gadget ids. The dispatch table writes them into the panel and tracking globals, so a
// message can be aimed at those buttons without looking up the real ones.
constexpr uint32_t STOP_BUTTON = 0x7778;

// The bit 0x800 in the qualifier marks a release; with the qualifier at 0 the message is a press.
GuiMessage keyMessage(uint16_t code, bool released = false) {
    GuiMessage m = {};
    m.type = GUI_MSG_KEY;
    m.key.code = code;
    m.key.qualifier = released ? 0x800 : 0;
    return m;
}
// The position is the same fixed point for all buttons, since the tests that use it look at the
// button number.
GuiMessage buttonMessage(uint16_t number) {
    GuiMessage m = {};
    m.type = GUI_MSG_BUTTON;
    m.button.number = number;
    m.button.x = 100;
    m.button.y = 100;
    return m;
}
// For messages where the type alone matters. Types 6 and 7 are both treated as a close by the
// loop, and 6 is GUI_MSG_CLOSE.
GuiMessage typeMessage(uint16_t type) {
    GuiMessage m = {};
    m.type = type;
    return m;
}

// Opens the session but leaves starting the loop to the test, so a test can prepare the state that
// the start is meant to read or reset.
class EditorLoopTest : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        ASSERT_EQ(openEditorSession(), 0);
    }
    void TearDown() override {
        // A test may finish with the window open or already closed by a dispatched close, so the
        // window is deleted only if one exists, and before the session ends.
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        editorPanels.cancelDragButton = 0;
        // These globals outlive the fixture, so a value left here would change how the next test's
        // messages are dispatched.
        trackingStopButton = 0;
        trackingRunning = 0;
        trackingStopRequested = 0;
        endEditorSession();
        PalFrameTest::TearDown();
    }
    // Must come before a test sets trackingRunning or pathHidden, because starting the loop clears
    // both.
    void openLoop() { ASSERT_EQ(startEditorLoop(loop), 0); }
    // A layer with a keyframe, current.
    Layer* selectNewLayer() {
        Layer* layer = addProjectLayer(0, 24, {0});
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        return layer;
    }
    // Asks the queue for its message count without taking a message out, so a test can check what
    // a dispatch left unread.
    uint32_t waitingMessages() {
        MsgQInfo info = {};
        EXPECT_EQ(msgQInfoGet(vgGetOutputMsgQ(), &info), 0);
        return info.messageCount;
    }
    EditorLoop loop;
};

TEST_F(EditorLoopTest, StartOpensTheWindowAndShowsThePicture) {
    Layer* layer = selectNewLayer();
    // Moved from frame 0 to 7 so that the current frame checked below can only have come from the
    // current keyframe.
    keyframeAt(layer, 0)->frame = 7;
    editorState.activeTab = TAB_MOTION;
    // Left-over values from an earlier run are imitated here; the start has to clear both this and
    // pathHidden.
    trackingRunning = 1;
    pathHidden = 1;
    // Fills the screen with one known colour, so a different pixel in the middle proves that a
    // picture was drawn.
    hsFillScreen(0xFF00FF00u);
    openLoop();
    EXPECT_EQ(hsOpenWindows(), 1);
    EXPECT_EQ(editorRequestPanel, loop.window.panel);
    EXPECT_EQ(editorState.currentFrame, 7);
    EXPECT_EQ(loop.panelPlacement, 1u);
    EXPECT_EQ(trackingRunning.load(), 0u);
    EXPECT_EQ(pathHidden, 0u);
    // Refreshing is switched off and on in pairs; any other depth would leave the host's display
    // frozen after the start.
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
    EXPECT_NE(layer->motionPath, nullptr) << "paths are built when the loop starts";
    EXPECT_NE(hsScreenPixel(960, 540), 0xFF00FF00u) << "the first picture is shown";
}

// The loop must give up before it waits for a message, since without a window no close could
// arrive to end it. The failure is logged once and refreshing is left running.
TEST_F(EditorLoopTest, WindowThatCannotBeMadeAnswersMinusOneWithRefreshRunning) {
    hsFailCall("vreqCreateRequest", 1);
    EXPECT_EQ(runEditorLoop(), -1);
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
    EXPECT_EQ(hsLogCount(4), 1);
    EXPECT_EQ(hsCallCount("vgMsgQReceive"), 0);
}

// One message in one state, and what is left afterwards.
TEST_F(EditorLoopTest, DispatchTable) {
    // PathDragging stands for a background pan, where the space key has no path to hide.
    // TrackingDragging sets a drag and tracking together, to show that tracking takes precedence
    // over the drag.
    enum class State { Idle, Dragging, PathDragging, Picking, Tracking, TrackingDragging };
    struct Case {
        const char* name;
        State state;
        GuiMessage message;
        // Closed ends the loop and is expected only for a close or the cancel button when nothing
        // is going on. With a drag or a layer pick, the same message just ends that.
        LoopStep step;
        bool dragAfter;
        bool pickAfter;
        uint32_t pathHiddenAfter;
        // 1 where the message must ask the tracking to stop. A close does so instead of closing,
        // and it leaves a drag that is in progress alone.
        uint32_t stopRequested;
    };
    const Case cases[] = {
        {"confirm key without a drag", State::Idle, keyMessage(0xE004), LoopStep::Continue, false, false, 0, 0},
        {"space without a drag", State::Idle, keyMessage(32), LoopStep::Continue, false, false, 0, 0},
        {"space in the layer pick", State::Picking, keyMessage(32), LoopStep::Continue, false, true, 0, 0},
        {"confirm key confirms a drag", State::Dragging, keyMessage(0xE004), LoopStep::Continue, false, false, 0, 0},
        {"confirm key released", State::Dragging, keyMessage(0xE004, true), LoopStep::Continue, true, false, 0, 0},
        {"space hides the path", State::Dragging, keyMessage(32), LoopStep::Continue, true, false, 1, 0},
        {"space released", State::Dragging, keyMessage(32, true), LoopStep::Continue, true, false, 0, 0},
        {"space in a background pan", State::PathDragging, keyMessage(32), LoopStep::Continue, true, false, 0, 0},
        {"other key", State::Dragging, keyMessage('a'), LoopStep::Continue, true, false, 0, 0},
        {"key while tracking", State::TrackingDragging, keyMessage(0xE004), LoopStep::Continue, true, false, 0, 0},
        {"button 1 confirms a drag", State::Dragging, buttonMessage(1), LoopStep::Continue, false, false, 0, 0},
        {"button 2 during a drag", State::Dragging, buttonMessage(2), LoopStep::Continue, true, false, 0, 0},
        {"button 3 idle", State::Idle, buttonMessage(3), LoopStep::Continue, false, false, 0, 0},
        {"button 1 while tracking", State::TrackingDragging, buttonMessage(1), LoopStep::Continue, true, false, 0, 0},
        {"type 5", State::Dragging, typeMessage(5), LoopStep::Continue, true, false, 0, 0},
        {"type 8", State::Idle, typeMessage(8), LoopStep::Continue, false, false, 0, 0},
        {"type 0", State::Idle, typeMessage(0), LoopStep::Continue, false, false, 0, 0},
        {"close while tracking", State::Tracking, typeMessage(6), LoopStep::Continue, false, false, 0, 1},
        {"close 7 while tracking", State::TrackingDragging, typeMessage(7), LoopStep::Continue, true, false, 0, 1},
        {"close during a drag", State::Dragging, typeMessage(6), LoopStep::Continue, false, false, 0, 0},
        {"close in the layer pick", State::Picking, typeMessage(7), LoopStep::Continue, false, false, 0, 0},
        {"close idle", State::Idle, typeMessage(6), LoopStep::Closed, false, false, 0, 0},
        {"close 7 idle", State::Idle, typeMessage(7), LoopStep::Closed, false, false, 0, 0},
        {"cancel button during a drag", State::Dragging, gadgetMessage(CANCEL_BUTTON), LoopStep::Continue, false, false,
         0, 0},
        {"cancel button in the layer pick", State::Picking, gadgetMessage(CANCEL_BUTTON), LoopStep::Continue, false,
         false, 0, 0},
        {"cancel button idle", State::Idle, gadgetMessage(CANCEL_BUTTON), LoopStep::Closed, false, false, 0, 0},
        {"cancel button while tracking", State::Tracking, gadgetMessage(CANCEL_BUTTON), LoopStep::Continue, false,
         false, 0, 0},
        {"stop button while tracking", State::Tracking, gadgetMessage(STOP_BUTTON), LoopStep::Continue, false, false, 0,
         1},
        {"a stale stop button id idle", State::Idle, gadgetMessage(STOP_BUTTON), LoopStep::Continue, false, false, 0,
         0},
        {"unknown gadget", State::Idle, gadgetMessage(0x5555), LoopStep::Continue, false, false, 0, 0},
    };
    selectNewLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own window, since a case that ends in Closed has deleted the one it
        // was given.
        openLoop();
        // Written after the loop has started and opened its panels, so the ids the dispatch
        // compares with are the ones used in the table.
        editorPanels.cancelDragButton = CANCEL_BUTTON;
        trackingStopButton = STOP_BUTTON;
        trackingStopRequested = 0;
        if (c.state == State::Dragging || c.state == State::TrackingDragging)
            dragState.dragKind = DragKind::KeyframeMove;
        if (c.state == State::PathDragging) dragState.dragKind = DragKind::BackgroundPan;
        if (c.state == State::Picking) loop.layerPick = true;
        // Has to follow openLoop, which sets trackingRunning back to 0.
        if (c.state == State::Tracking || c.state == State::TrackingDragging) trackingRunning = 1;
        EXPECT_EQ(dispatchMessage(loop, c.message), c.step);
        EXPECT_EQ(dragState.dragKind != DragKind::None, c.dragAfter);
        EXPECT_EQ(loop.layerPick, c.pickAfter);
        EXPECT_EQ(pathHidden, c.pathHiddenAfter);
        EXPECT_EQ(trackingStopRequested.load(), c.stopRequested);
        // A step that answers Closed has already deleted the window itself; the others must leave
        // it open.
        EXPECT_EQ(hsOpenWindows(), c.step == LoopStep::Closed ? 0 : 1);
        // A message kept for later would be carried out by the next pass of a loop, and no message
        // in this table should cause one.
        EXPECT_FALSE(loop.hasPending);
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        trackingRunning = 0;
        // Puts back what the case may have left, such as the drag that survives "other key" or the
        // path hidden by the space key.
        dragState = DragState{};
        pathHidden = 0;
    }
}

// The same message twice: the first finds a drag and ends it, the second finds nothing to cancel
// and closes the window.
TEST_F(EditorLoopTest, CloseDuringADragCancelsItAndASecondCloseEnds) {
    openLoop();
    dragState.dragKind = DragKind::Rotation;
    EXPECT_EQ(dispatchMessage(loop, typeMessage(6)), LoopStep::Continue);
    EXPECT_EQ(dragState.dragKind, DragKind::None);
    EXPECT_EQ(dispatchMessage(loop, typeMessage(6)), LoopStep::Closed);
}

// The close saves the project: the file stores the keyframe selected again,
// not the one tracking mode showed.
TEST_F(EditorLoopTest, ClosingInTrackingModeSelectsTheSavedKeyframeAgain) {
    // The close writes the project file, so its folder has to exist beforehand.
    makeFolders(home + "/programs/vornimate4/prefs");
    std::snprintf(projectFileName, sizeof projectFileName, "/programs/vornimate4/prefs/tracking.vo4");
    Layer* layer = addProjectLayer(0, 24, {0, 24});
    editorState.currentLayer = layer;
    // The current and the saved keyframe are deliberately different, frame 24 and frame 0, so the
    // result tells which of them the close kept.
    editorState.currentKeyframe = keyframeAt(layer, 1);
    editorState.savedKeyframe = keyframeAt(layer, 0);
    openLoop();
    editorState.editorMode = MODE_TRACKING;
    EXPECT_EQ(dispatchMessage(loop, typeMessage(6)), LoopStep::Closed);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    ASSERT_EQ(readProjectFile((home + "/programs/vornimate4/prefs/tracking.vo4").c_str()), PROJECT_FILE_READ);
    // Compared through projectLayerAt(0) and not through layer, because the project has just been
    // read in from the file.
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(projectLayerAt(0), 0));
}

// After a nudge the key presses that piled up are dropped; the first other
// message (a release, a gadget) is kept and carried out next.
TEST_F(EditorLoopTest, NudgeDrainsQueuedKeyPresses) {
    struct Case {
        const char* name;
        std::vector<GuiMessage> queued;
        bool pending;
        uint16_t pendingType;
        bool pendingReleased;
        // Messages still in the queue afterwards. The one held in loop.pending has been taken out
        // and is not counted here.
        uint32_t left;
    };
    const Case cases[] = {
        {"presses, then the release",
         {keyMessage(0xE008), keyMessage(0xE008), keyMessage(0xE008), keyMessage(0xE008, true), gadgetMessage(0x5555)},
         true,
         GUI_MSG_KEY,
         true,
         1},
        {"presses, then a gadget",
         {keyMessage(0xE005), keyMessage(0xE005), gadgetMessage(0x5555)},
         true,
         GUI_MSG_GADGET,
         false,
         0},
        {"a close behind a press", {keyMessage(0xE005), typeMessage(6)}, true, GUI_MSG_CLOSE, false, 0},
        {"only presses", {keyMessage(0xE007), keyMessage(0xE007)}, false, 0, false, 0},
        {"nothing queued", {}, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openLoop();
        dragState.dragKind = DragKind::KeyframeMove;
        // Posted before the dispatch, so that they are already waiting when the nudge is carried
        // out.
        for (const GuiMessage& m : c.queued) ASSERT_TRUE(hsPostGuiMessage(m));
        dispatchMessage(loop, keyMessage(0xE008));
        // An assertion, since the fields of loop.pending are worth reading only if a message was
        // kept.
        ASSERT_EQ(loop.hasPending, c.pending);
        if (c.pending) {
            EXPECT_EQ(loop.pending.type, c.pendingType);
            EXPECT_EQ((loop.pending.key.qualifier & 0x800) != 0, c.pendingReleased);
        }
        EXPECT_EQ(waitingMessages(), c.left);
        // Reading ahead must not end the drag, even when the message kept is a release or a close;
        // that one takes effect when it is dispatched.
        EXPECT_EQ(dragState.dragKind, DragKind::KeyframeMove);
        vreqDeleteRequest(&loop.window);
        // The queue is replaced between cases so that a message left by one, like the gadget in
        // the first case, is not read by the next.
        msgQDelete(editorMessageQueue);
        editorMessageQueue = msgQCreate(100, 44, 0);
        dragState = DragState{};
    }
}

// Without a message count the loop cannot tell whether reading would wait, so the nudge goes ahead
// and the queued press stays where it is.
TEST_F(EditorLoopTest, FailedQueueInformationOnlySkipsTheDraining) {
    openLoop();
    dragState.dragKind = DragKind::KeyframeMove;
    ASSERT_TRUE(hsPostGuiMessage(keyMessage(0xE008)));
    // Meant for the query made during the dispatch; waitingMessages asks again further down and
    // needs a real answer.
    hsFailCall("msgQInfoGet", 1);
    dispatchMessage(loop, keyMessage(0xE008));
    EXPECT_FALSE(loop.hasPending);
    EXPECT_EQ(waitingMessages(), 1u);
}

// The press pushes the one snapshot of the gesture; an unheld step is an
// edit of its own unless it keeps the value; a cancel drops the snapshot
// and writes back the value from before the press.
TEST_F(EditorLoopTest, LiveSliderProtocol) {
    Layer* layer = selectNewLayer();
    layer->style.border.width = 2;
    openLoop();
    editorState.projectModified = 0;
    // The two slider callbacks capture nothing, so they reach the layer through a static pointer,
    // which is set again on each run of the test.
    static Layer* slidLayer = nullptr;
    slidLayer = layer;
    const LiveSlider slider = {[] { return int32_t(slidLayer->style.border.width); },
                               [](int32_t v) { slidLayer->style.border.width = uint32_t(v); }, 0};
    auto snapshots = [] { return lstCount(&editorState.undoList); };
    // What one gadget message carries and the state expected after it. The steps build on one
    // another, so their order matters.
    struct Step {
        const char* name;
        uint16_t subType;
        int32_t value;
        // The border width afterwards. It follows the slider at once, while the button is still
        // held, and not just on release.
        uint32_t field;
        int snapshots;
        // 1 from the press until the release or the cancel. An equal move message is part of the
        // gesture while this is set and an edit of its own when it is not.
        uint32_t held;
        bool cached;
        uint32_t modified;
    };
    // Sub-types are 1 press, 2 move, 3 release and 4 cancel. From width 11 the second press raises
    // the snapshots from 2 to 3 and moves to 14; the cancel returns the width to 11 and the
    // snapshots to 2.
    const Step steps[] = {
        {"press", 1, 5, 5, 1, 1, true, 0},
        {"move", 2, 7, 7, 1, 1, true, 0},
        {"move", 2, 8, 8, 1, 1, true, 0},
        {"release", 3, 9, 9, 1, 0, false, 1},
        {"unheld move to the same value", 2, 9, 9, 1, 0, false, 1},
        {"unheld move", 2, 11, 11, 2, 0, false, 1},
        {"press again", 1, 14, 14, 3, 1, true, 1},
        {"move", 2, 15, 15, 3, 1, true, 1},
        {"cancel", 4, 11, 11, 2, 0, false, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        runLiveSlider(loop, gadgetMessage(1, s.subType, s.value), slider);
        EXPECT_EQ(layer->style.border.width, s.field);
        EXPECT_EQ(snapshots(), s.snapshots);
        EXPECT_EQ(dragState.sliderHeld, s.held);
        // The cached picture exists for the length of the hold and must be gone after both ways of
        // ending it.
        EXPECT_EQ(cachedCanvasPicture != nullptr, s.cached);
        // The first press and its moves leave this at 0; the release sets it. It stays 1 after the
        // cancel because earlier edits still count.
        EXPECT_EQ(editorState.projectModified, s.modified);
    }
    // A whole run of presses, moves, a release and a cancel must leave the refresh calls balanced.
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
}

// A receive that delivers no message is read again; the loop goes on to
// the close and the session ends with the project saved.
TEST_F(EditorLoopTest, FailedReceivesAreReadAgainAndACloseSavesTheProject) {
    // runEditorSession opens and ends a session of its own, so the one from SetUp is ended first.
    endEditorSession();
    hsFailCall("vgMsgQReceive", 1);
    // The first two receives fail and the third delivers the close, which gives the count of 3
    // checked below. A loop that took a failure for a close would stop at 1.
    hsFailCall("vgMsgQReceive", 2);
    hsQueueInput(inputStep(HsInputStep::Close));
    OperatorCall c = call(OP_ACTION_EDIT);
    EXPECT_EQ(runEditorSession(&c), 0);
    EXPECT_EQ(hsCallCount("vgMsgQReceive"), 3);
    EXPECT_EQ(hsOpenWindows(), 0);
    EXPECT_TRUE(fileExists(homePath(projectFileName)));
    // The session must also clear its open mark.
    EXPECT_EQ(editorOpen, 0u);
}

}  // namespace
