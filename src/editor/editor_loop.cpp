#include "editor/editor_loop.h"

#include "editor/canvas_drags.h"
#include "editor/drag_state.h"
#include "editor/loop_handlers.h"
#include "editor/mode_commands.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/panel_calls.h"
#include "editor/panels/refresh.h"
#include "editor/panels/settings_dialogs.h"
#include "editor/panels/small_panels.h"
#include "editor/screen.h"
#include "editor/tracking_run.h"
#include "host/msgq.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/project_file.h"
#include "plugin/editor_startup.h"
#include "render/keyframe_helpers.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

constexpr int GUI_MESSAGE_SIZE = 44;

bool dragActive() { return dragState.dragKind != DragKind::None; }

// The drags during which space hides or shows the motion path.
bool dragShowsPath() {
    switch (dragState.dragKind) {
    case DragKind::KeyframeMove:
    case DragKind::PathMove:
    case DragKind::Resize:
    case DragKind::Rotation: return true;
    case DragKind::None:
    case DragKind::BackgroundPan:
    case DragKind::RegionMove:
    case DragKind::RegionResize: return false;
    }
    return false;
}

void drawOverCachedCanvas(int rotating) {
    if (!cachedCanvasPicture) return;
    OpImage* copy = opCloneImage(cachedCanvasPicture, 0);
    if (!copy) {
        LOG_ERROR();
        return;
    }
    drawCurrentLayerCanvas(copy, rotating);
}

// Follows the held slider through the reports the loop carried out: a
// press that left sliderHeld set starts the hold, its moves keep their
// value, and whatever cleared sliderHeld (a release, a cancel) ends it.
void followHeldSlider(EditorLoop& loop, const GuiMessage& message) {
    if (!dragState.sliderHeld) {
        loop.heldSlider = 0;
        return;
    }
    const uint32_t element = uint32_t(message.gadget.element);
    const uint16_t report = message.gadget.subType;
    if (report == GUI_SLIDER_PRESS) loop.heldSlider = element;
    if (element == loop.heldSlider && (report == GUI_SLIDER_PRESS || report == GUI_SLIDER_MOVE))
        loop.heldSliderValue = message.gadget.value;
}

// A hold that another message or the session's end interrupts keeps what
// its release would: the value committed, the project marked modified, the
// release's own steps (a layer's keyframes kept inside its range) and the
// cached canvas freed. The release carries the value the slider reported last.
void finishHeldSlider(EditorLoop& loop) {
    if (loop.heldSlider) {
        GuiMessage release = {};
        release.type = GUI_MSG_GADGET;
        release.gadget.element = int32_t(loop.heldSlider);
        release.gadget.subType = GUI_SLIDER_RELEASE;
        release.gadget.value = loop.heldSliderValue;
        handleGadget(loop, release);
    }
    loop.heldSlider = 0;
    dragState.sliderHeld = 0;
    freeCachedCanvas();
}

// Whether a message leaves a held slider held: the slider's own moves,
// release and cancel, and what does nothing outside a drag (the key
// presses and releases and pointer moves a window sends while a person
// drags a slider). Anything else acts on the project or on what is current,
// so the hold is finished first, on the layer and keyframe it was pressed for.
bool leavesHoldAlone(const EditorLoop& loop, const GuiMessage& message) {
    switch (message.type) {
    case GUI_MSG_GADGET: {
        const uint16_t report = message.gadget.subType;
        return uint32_t(message.gadget.element) == loop.heldSlider &&
               (report == GUI_SLIDER_MOVE || report == GUI_SLIDER_RELEASE || report == GUI_SLIDER_CANCEL);
    }
    case GUI_MSG_KEY: return (message.key.qualifier & GUI_KEY_RELEASED) || !dragActive();
    case GUI_MSG_POINTER_MOVE: return !dragActive();
    default: return false;
    }
}

// Whether the message is a later report of the slider whose hold was
// finished early (its moves, release or cancel), which changes nothing; its
// release, cancel or a new press ends the gesture. The host has moved the
// knob (or put it back, for a cancel) before it reported, so a dropped
// report puts the gadgets back to what the project holds.
bool reportsAFinishedHold(EditorLoop& loop, const GuiMessage& message) {
    if (!loop.finishedSlider || message.type != GUI_MSG_GADGET ||
        uint32_t(message.gadget.element) != loop.finishedSlider)
        return false;
    const uint16_t report = message.gadget.subType;
    if (report == GUI_SLIDER_PRESS) {
        loop.finishedSlider = 0;
        return false;
    }
    if (report == GUI_SLIDER_RELEASE || report == GUI_SLIDER_CANCEL) loop.finishedSlider = 0;
    return report == GUI_SLIDER_MOVE || report == GUI_SLIDER_RELEASE || report == GUI_SLIDER_CANCEL;
}

// The close saves the project while the editor still stands: when the save
// fails, the user may go back to the editor with the changes still open
// (the first answer), say to free some space and save again, or close
// without saving. A question left unanswered closes the editor, and the
// session's end tries the save once more and says that the changes are
// lost. False: the editor stays open.
bool saveBeforeClosing() {
    if (saveProjectFile() == 0) {
        editorState.closingSaveSettled = 1;
        return true;
    }
    switch (askAfterAFailedClosingSave()) {
    case 1: return false;
    case 2: editorState.closingSaveSettled = 1; return true;
    default: return true;
    }
}

void endLayerPick(EditorLoop& loop) {
    loop.layerPick = false;
    redrawEditorScreen();
    rebuildMainPanel(loop);
}

}  // namespace

void removeMainPanel(EditorLoop& loop) {
    if (!editorPanels.mainPanel) return;
    vgDisableRefresh(loop.monitor);
    vgRemovePanel(editorPanels.mainPanel);
    editorPanels.mainPanel = nullptr;
    vgEnableRefresh(loop.monitor);
}

void rebuildMainPanel(EditorLoop& loop) {
    vgDisableRefresh(loop.monitor);
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    editorPanels.mainPanel = nullptr;
    if (buildEditorPanel(&loop.window, loop.panelPlacement, loop.compactPanel, editorState.activeTab) != 0) LOG_ERROR();
    vgEnableRefresh(loop.monitor);
}

int startEditorLoop(EditorLoop& loop) {
    trackingRunning = 0;
    trackingStopButton = 0;
    dragState = DragState{};
    pathHidden = 0;
    canvasBackgroundAtKeyframe = 1;
    loop = EditorLoop{};

    loop.monitor = vgGetDefaultMonitor();
    vgDisableRefresh(loop.monitor);
    loop.window.flags = REQUEST_PLAIN;
    loop.window.width = uint16_t(vgGetScreenWidth());
    loop.window.height = uint16_t(vgGetScreenHeight());
    loop.window.queue = editorMessageQueue;
    if (vreqCreateRequest(&loop.window) != 0) {
        LOG_ERROR();
        vgEnableRefresh(loop.monitor);
        return -1;
    }
    editorRequestPanel = loop.window.panel;
    rebuildAllPaths();
    Layer* layer = editorState.currentLayer;
    Keyframe* keyframe = editorState.currentKeyframe;
    if (layer && keyframe) editorState.currentFrame = keyframeFrame(layer, keyframe);
    loop.panelPlacement = 1;
    loop.compactPanel = 0;
    editorPanels.mainPanel = nullptr;
    if (buildEditorPanel(&loop.window, 1, 0, editorState.activeTab) != 0) LOG_ERROR();
    redrawEditorScreen();
    vgEnableRefresh(loop.monitor);
    return 0;
}

void handleKey(EditorLoop& loop, const GuiMessage& message) {
    if (trackingRunning || !dragActive() || (message.key.qualifier & GUI_KEY_RELEASED)) return;
    switch (message.key.code) {
    case GUI_KEY_CONFIRM: confirmDrag(loop); return;
    case GUI_KEY_UP:
    case GUI_KEY_DOWN:
    case GUI_KEY_LEFT:
    case GUI_KEY_RIGHT:
        nudgeDrag(loop, message.key.code);
        drainQueuedKeys(loop);
        return;
    case ' ':
        if (!dragShowsPath()) return;
        pathHidden = pathHidden ? 0 : 1;
        redrawDrag(loop);
        drainQueuedKeys(loop);
        return;
    default: return;
    }
}

void drainQueuedKeys(EditorLoop& loop) {
    // The count is read anew before every receive.
    for (;;) {
        const void* oldest = nullptr;
        int32_t oldestLength = 0;
        MsgQInfo info = {};
        info.taskListMax = 0;
        info.messageListMax = 1;
        info.messageList = &oldest;
        info.lengthList = &oldestLength;
        if (msgQInfoGet(vgGetOutputMsgQ(), &info) != 0 || info.messageCount == 0) return;
        GuiMessage message = {};
        // A receive that delivered no whole message leaves nothing to keep.
        if (vgMsgQReceive(&message, -1) != GUI_MESSAGE_SIZE) continue;
        if (message.type == GUI_MSG_KEY && !(message.key.qualifier & GUI_KEY_RELEASED)) continue;
        loop.pending = message;
        loop.hasPending = true;
        return;
    }
}

void handlePointerMove(EditorLoop& loop, const GuiMessage& message) {
    if (trackingRunning || !dragActive() || loop.layerPick) return;
    moveDrag(loop, int16_t(message.move.x), int16_t(message.move.y));
}

void handleButton(EditorLoop& loop, const GuiMessage& message) {
    if (message.button.number != 1 || trackingRunning) return;
    int16_t x = int16_t(message.button.x), y = int16_t(message.button.y);
    if (dragActive()) {
        confirmDrag(loop);
        return;
    }
    if (loop.layerPick) {
        clickLayerPick(loop, x, y);
        return;
    }
    if (!editorState.currentLayer) return;
    clickCanvas(loop, x, y);
}

LoopStep handleClose(EditorLoop& loop) {
    if (trackingRunning) {
        trackingStopRequested = 1;
        return LoopStep::Continue;
    }
    if (dragActive()) {
        cancelDrag(loop);
        return LoopStep::Continue;
    }
    if (loop.layerPick) {
        endLayerPick(loop);
        return LoopStep::Continue;
    }
    finishHeldSlider(loop);
    // In tracking mode the current keyframe is the layer's anchor: the close
    // selects the keyframe kept aside before it saves, so the file stores
    // that one, and gives the anchor back when the editor stays open.
    Keyframe* const current = editorState.currentKeyframe;
    const int32_t currentFrame = editorState.currentFrame;
    if (editorState.editorMode == MODE_TRACKING) reselectSavedKeyframe();
    if (!saveBeforeClosing()) {
        editorState.currentKeyframe = current;
        editorState.currentFrame = currentFrame;
        return LoopStep::Continue;
    }
    vreqDeleteRequest(&loop.window);
    // The window took its panels with it.
    editorPanels = EditorPanels{};
    forgetSmallPanels();
    editorRequestPanel = nullptr;
    return LoopStep::Closed;
}

namespace {

LoopStep carryOutGadget(EditorLoop& loop, const GuiMessage& message) {
    uint32_t element = uint32_t(message.gadget.element);
    if (element == 0) return LoopStep::Continue;
    // While the tracking task runs it owns the project and the panels:
    // nothing but its stop button is carried out. The stop button's id is
    // looked at only then, so a gadget built later with the same id is not
    // taken for it.
    if (trackingRunning) {
        if (trackingStopButton && element == trackingStopButton) trackingStopRequested = 1;
        return LoopStep::Continue;
    }
    // The cancel button cancels a drag or ends the layer pick, else it may
    // end the session, as a close does: the loop takes it itself.
    if (isGadget(element, editorPanels.cancelDragButton)) return handleClose(loop);
    // The small panels' gadgets, then the one handler of the element's group.
    if (handleManipulationGadget(loop, message) == 0) return LoopStep::Continue;
    if (handleFramePositionGadget(loop, message) == 0) return LoopStep::Continue;
    if (const GadgetHandler handler = gadgetHandler(gadgetGroupOf(editorPanels, element))) handler(loop, message);
    return LoopStep::Continue;
}

}  // namespace

GadgetHandler gadgetHandler(GadgetGroup group) {
    switch (group) {
    case GadgetGroup::None: return nullptr;
    case GadgetGroup::ToolBar: return handleToolBarGadget;
    case GadgetGroup::LayerButtons: return handleLayerTabGadget;
    case GadgetGroup::KeyframeButtons: return handleKeyframeGadget;
    case GadgetGroup::BackgroundTab: return handleBackgroundTabGadget;
    case GadgetGroup::LayerTab: return handleLayerTabGadget;
    case GadgetGroup::BorderTab: return handleBorderTabGadget;
    case GadgetGroup::MotionTab: return handleKeyframeGadget;
    case GadgetGroup::KeyframeTab: return handleKeyframeGadget;
    case GadgetGroup::TrackingTab: return handleTrackingTabGadget;
    case GadgetGroup::ExtrasTab: return handleExtrasTabGadget;
    }
    return nullptr;
}

LoopStep handleGadget(EditorLoop& loop, const GuiMessage& message) {
    const LoopStep step = carryOutGadget(loop, message);
    if (step == LoopStep::Continue) followHeldSlider(loop, message);
    return step;
}

LoopStep dispatchMessage(EditorLoop& loop, const GuiMessage& message) {
    if (loop.heldSlider && !leavesHoldAlone(loop, message)) {
        loop.finishedSlider = loop.heldSlider;
        finishHeldSlider(loop);
    }
    if (reportsAFinishedHold(loop, message)) {
        refreshActiveTab();
        return LoopStep::Continue;
    }
    switch (message.type) {
    case GUI_MSG_KEY: handleKey(loop, message); return LoopStep::Continue;
    case GUI_MSG_POINTER_MOVE: handlePointerMove(loop, message); return LoopStep::Continue;
    case GUI_MSG_BUTTON: handleButton(loop, message); return LoopStep::Continue;
    case GUI_MSG_GADGET: return handleGadget(loop, message);
    case GUI_MSG_CLOSE:
    case GUI_MSG_CLOSE_OTHER: return handleClose(loop);
    default: return LoopStep::Continue;
    }
}

void runLiveSlider(EditorLoop&, const GuiMessage& message, const LiveSlider& slider) {
    const int32_t value = message.gadget.value;
    switch (message.gadget.subType) {
    case GUI_SLIDER_PRESS:
        dragState.sliderHeld = 1;
        pushUndoSnapshot();
        slider.write(value);
        freeCachedCanvas();
        cachedCanvasPicture = composeCanvasWithoutCurrentLayer();
        drawOverCachedCanvas(slider.rotating);
        return;
    case GUI_SLIDER_MOVE:
        if (dragState.sliderHeld) {
            slider.write(value);
            drawOverCachedCanvas(slider.rotating);
            return;
        }
        // A step of the slider without a held pointer: an edit of its own.
        if (value == slider.stored()) return;
        pushUndoSnapshot();
        slider.write(value);
        editorState.projectModified = 1;
        redrawEditorScreen();
        return;
    case GUI_SLIDER_RELEASE:
        editorState.projectModified = 1;
        dragState.sliderHeld = 0;
        slider.write(value);
        freeCachedCanvas();
        redrawEditorScreen();
        return;
    case GUI_SLIDER_CANCEL:
        dragState.sliderHeld = 0;
        dropUndoSnapshot();
        slider.write(value);
        freeCachedCanvas();
        redrawEditorScreen();
        return;
    default: return;
    }
}

int runEditorLoop() {
    EditorLoop loop;
    if (startEditorLoop(loop) != 0) return -1;
    for (;;) {
        GuiMessage message = {};
        if (loop.hasPending) {
            message = loop.pending;
            loop.hasPending = false;
        } else if (vgMsgQReceive(&message, -1) != GUI_MESSAGE_SIZE) {
            // A short or failed receive carries no message: read again.
            continue;
        }
        if (dispatchMessage(loop, message) == LoopStep::Closed) return 0;
    }
}

void resetEditorSession() {
    requesterMemory = RequesterMemory{};
    betweenMarksMemory = BetweenMarksMemory{};
    dragState = DragState{};
    freeCachedCanvas();
    editorSession = EditorSessionState{};
    editorPanels = EditorPanels{};
    forgetSmallPanels();
}

void installEditorCallbacks() {
    editorCallbacks.refreshToolBar = refreshToolBar;
    editorCallbacks.refreshMotionTab = refreshMotionTab;
    editorCallbacks.redrawEditorScreen = redrawEditorScreen;
    editorCallbacks.runEditorLoop = runEditorLoop;
    editorCallbacks.resetEditorSession = resetEditorSession;
    editorCallbacks.askShorterEffectMode = askShorterEffectMode;
    editorCallbacks.askLongerEffectMode = askLongerEffectMode;
    installTrackingRunCallbacks();
}
