/*
 * Handles the tracking tab's gadgets: handleTrackingTabGadget finds which gadget a message came
 * from and passes it to a helper or changes the current layer itself. Settings live in the layer,
 * and a change pushes an undo snapshot before it writes. Results depend on the tracker and the
 * frame range, so changing either clears them, while smoothing and interval are applied when
 * convertResults makes keyframes. startTrackingRun swaps the main panel for the progress panel and
 * spawns the task; each of its failure exits goes through restoreAfterFailedStart.
 */
#include "editor/tracking_commands.h"

#include "editor/canvas_points.h"
#include "editor/drag_state.h"
#include "editor/loop_handlers.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/main_panel.h"
#include "editor/panels/panel_building.h"
#include "editor/panels/refresh.h"
#include "editor/panels/small_panels.h"
#include "editor/panels/tab_rows.h"
#include "editor/screen.h"
#include "host/task.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "render/editor_composers.h"
#include "render/keyframe_helpers.h"
#include "render/path/path_build.h"
#include "render/picture.h"
#include "render/tracking_keyframes.h"
#include "render/tracking_task.h"
#include "render/undo_history.h"

namespace {

constexpr int DISPLAY_ASPECT = 4;
constexpr int CALC_DIMS_FIT = 4;
constexpr int SQUARE_PIXELS = 1000;
constexpr int TASK_PRIORITY = 256, TASK_OPTIONS = 8, TASK_STACK_SIZE = 100000;
constexpr int16_t DEFAULT_REGION_SIDE = 100;

// The value of a slider the user holds, kept apart at its press.
int32_t keptSliderValue = 0;

void refreshTrackingSettings() {
    refreshTrackingTab();
    refreshToolBar();
}

// Both ends belong to the range, so frames 0 to 99 count as 100.
int32_t rangeFrameCount(const Layer* layer) { return layer->trackingLastFrame - layer->trackingFirstFrame + 1; }

// The anchor takes a keyframe's fields; the list links stay the anchor's own
// (none), as it belongs to no list.
void copyKeyframeFields(Keyframe* anchor, const Keyframe& from) {
    const ListNode links = anchor->node;
    *anchor = from;
    anchor->node = links;
}

// What a layer gets on its first entry into tracking mode.
void giveTrackingDefaults(Layer* layer) {
    layer->trackerKind = TRACKER_MIL;
    // The default range is the whole effect. Frames count from 0, so an effectLength of 250 gives
    // 0 to 249.
    layer->trackingFirstFrame = 0;
    layer->trackingLastFrame = int32_t(effectLength) - 1;
    // Centres the square region in the frame: at 1920 x 1080 its top-left is (960 - 50, 540 - 50)
    // = (910, 490).
    layer->trackingRegion[0] = int16_t(frameWidth / 2 - DEFAULT_REGION_SIDE / 2);
    layer->trackingRegion[1] = int16_t(frameHeight / 2 - DEFAULT_REGION_SIDE / 2);
    layer->trackingRegion[2] = DEFAULT_REGION_SIDE;
    layer->trackingRegion[3] = DEFAULT_REGION_SIDE;
    // The links are cleared first because copyKeyframeFields keeps whatever links the anchor has.
    // A layer without keyframes gets no anchor fields here.
    layer->trackingAnchor.node = ListNode{};
    if (const auto* first = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)))
        copyKeyframeFields(&layer->trackingAnchor, *first);
}

// Refuses any background other than a clip or storyboard. Otherwise it remembers the current
// keyframe and mode, switches to tracking mode and makes the layer's anchor the current keyframe.
void enterTrackingMode(EditorLoop& loop, Layer* layer) {
    if (project.background.kind != BACKGROUND_CLIP && project.background.kind != BACKGROUND_STORYBOARD) {
        showCatalogMessage(STRING_TRACKING_NEEDS_VIDEO);
        // The press has already switched the button on, so it is switched off again when the mode
        // is refused.
        vgInactivateElement(editorPanels.tabUserPanel, editorPanels.trackingModeButton);
        return;
    }
    // An anchor at (-1, -1) marks a layer without tracking settings; with any other position the
    // layer keeps the settings it has.
    if (layer->trackingAnchor.x == -1 && layer->trackingAnchor.y == -1) {
        giveTrackingDefaults(layer);
        trackingFrameCount = rangeFrameCount(layer);
    }
    // Both saves must come before the assignments below, which overwrite the mode and the current
    // keyframe.
    editorState.savedKeyframe = editorState.currentKeyframe;
    savedEditorMode = editorState.editorMode;
    editorState.editorMode = MODE_TRACKING;
    rebuildMainPanel(loop);
    // The current keyframe now points into the layer itself and not at an element of its keyframe
    // list, so list steps from it lead nowhere.
    editorState.currentKeyframe = &layer->trackingAnchor;
    editorState.currentFrame = layer->trackingAnchor.frame;
    zoomOutToShow(&layer->trackingAnchor);
    refreshToolBar();
    refreshActiveTab();
    redrawEditorScreen();
}

// A range slider: the background video previews the frame while it is
// held; the release changes the range (dropping results made for another
// range) and the other slider's limit.
void rangeSlider(Layer* layer, const GuiMessage& message, bool start) {
    // One body serves both sliders: field refers to the end of the range that this slider sets.
    int32_t& field = start ? layer->trackingFirstFrame : layer->trackingLastFrame;
    const int32_t v = message.gadget.value;
    switch (message.gadget.subType) {
    case GUI_SLIDER_PRESS:
        dragState.sliderHeld = 1;
        pushUndoSnapshot();
        // The field itself stays untouched until the release, which can therefore compare the new
        // value with this one. The snapshot just pushed becomes the undo step, or is dropped on
        // cancel.
        keptSliderValue = field;
        refreshBackgroundPreview(field);
        break;
    case GUI_SLIDER_MOVE: refreshBackgroundPreview(v); break;
    case GUI_SLIDER_CANCEL:
        dragState.sliderHeld = 0;
        dropUndoSnapshot();
        field = keptSliderValue;
        refreshTrackingSettings();
        redrawEditorScreen();
        break;
    case GUI_SLIDER_RELEASE:
        dragState.sliderHeld = 0;
        editorState.projectModified = 1;
        field = v;
        // A slider let go where it was pressed keeps the results; only a real change of the range
        // drops them.
        if (field != keptSliderValue) clearTrackingResults(layer);
        trackingFrameCount = rangeFrameCount(layer);
        // Each slider's limit stays one frame away from the other's value, so the range holds at
        // least two frames. With a start of 10 the end slider's minimum becomes 11. The sum is
        // made in 64 bits so that it cannot overflow and a negative limit keeps its sign in the
        // wider attribute.
        if (start)
            vgChangeElement(editorPanels.tabUserPanel, editorPanels.trackingEndSlider, GUI_ATTR_SLIDER_MIN,
                            uintptr_t(int64_t(layer->trackingFirstFrame) + 1), 1);
        else
            vgChangeElement(editorPanels.tabUserPanel, editorPanels.trackingStartSlider, GUI_ATTR_SLIDER_MAX,
                            uintptr_t(int64_t(layer->trackingLastFrame) - 1), 1);
        refreshTrackingSettings();
        redrawEditorScreen();
        break;
    default: break;
    }
}

// Follows the press, cancel and release pattern of rangeSlider, sharing keptSliderValue with it,
// but shows no preview during a move. The results stay, because the interval is read when they are
// converted.
void intervalSlider(Layer* layer, const GuiMessage& message) {
    switch (message.gadget.subType) {
    case GUI_SLIDER_PRESS:
        dragState.sliderHeld = 1;
        pushUndoSnapshot();
        keptSliderValue = layer->trackingInterval;
        break;
    case GUI_SLIDER_CANCEL:
        dragState.sliderHeld = 0;
        dropUndoSnapshot();
        layer->trackingInterval = keptSliderValue;
        refreshTrackingSettings();
        break;
    case GUI_SLIDER_RELEASE:
        dragState.sliderHeld = 0;
        editorState.projectModified = 1;
        layer->trackingInterval = message.gadget.value;
        refreshTrackingSettings();
        break;
    default: break;
    }
}

// The results become the layer's keyframes; more than one keyframe is
// replaced only when the user agrees.
void convertResults(EditorLoop& loop, Layer* layer) {
    if (lstCount(&layer->trackingResults) == 0) return;
    // The question comes before the snapshot, so a refusal leaves neither an undo step nor a
    // changed project. With one keyframe or none the user is not asked.
    if (lstCount(&layer->keyframes) > 1 && !askCatalogQuestion(STRING_MAKE_KEYFRAMES, STRING_REPLACE_KEYFRAMES)) return;
    pushUndoSnapshot();
    editorState.projectModified = 1;
    // The path describes the old keyframes, so it is freed before they are replaced. Clearing the
    // pointer keeps the layer from holding a freed path.
    if (layer->motionPath) freeMotionPath(layer->motionPath);
    layer->motionPath = nullptr;
    if (!makeKeyframesFromTracking(layer, uint32_t(layer->trackingInterval), uint32_t(layer->trackingSmoothing))) {
        // Nothing changed: the path comes back, the snapshot goes.
        dropUndoSnapshot();
        rebuildLayerPath(layer);
        return;
    }
    // The current keyframe may be the tracking anchor or one that was just replaced, so it is set
    // to the head of the new list. A successful conversion must leave at least one keyframe, as
    // first is used without a test.
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    editorState.currentKeyframe = first;
    editorState.currentFrame = first->frame;
    // The mode becomes MODE_LAYERS whatever savedEditorMode holds, and must be set before the
    // panel is rebuilt.
    editorState.editorMode = MODE_LAYERS;
    rebuildMainPanel(loop);
    rebuildLayerPath(layer);
    redrawEditorScreen();
}

// The main panel back after a run that could not start; refresh is held
// off by the caller and turned on again here.
void restoreAfterFailedStart(EditorLoop& loop, int monitor) {
    // The progress panel exists only if the start got as far as opening it; earlier exits arrive
    // here with null.
    if (trackingProgressPanel) vgRemovePanel(trackingProgressPanel);
    trackingProgressPanel = nullptr;
    if (buildEditorPanel(&loop.window, loop.panelPlacement, loop.compactPanel, editorState.activeTab) != 0) LOG_ERROR();
    vgEnableRefresh(monitor);
}

}  // namespace

void startTrackingRun(EditorLoop& loop) {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    trackingFrameCount = rangeFrameCount(layer);
    const int monitor = vgGetDefaultMonitor();
    // Refresh stays off while the panels are exchanged. Every way out from here must turn it on
    // again, either through restoreAfterFailedStart or by the call after the progress panel has
    // opened.
    vgDisableRefresh(monitor);
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    editorPanels.mainPanel = nullptr;

    Picture background(composeBackgroundFrame(layer->trackingFirstFrame));
    if (!background) {
        // No first frame, nothing to track: said, and the run does not start.
        LOG_WARNING();
        restoreAfterFailedStart(loop, monitor);
        showCatalogMessage(STRING_TRACKING_FRAME_UNREADABLE);
        redrawEditorScreen();
        return;
    }
    // opCalcDims takes the frame size and overwrites it with the size that fits the screen, so
    // these are copies and the project's frame size stays as it is.
    int16_t width = frameWidth, height = frameHeight;
    opCalcDims(&width, &height, frameAspect, vgGetScreenWidth(), vgGetScreenHeight(), vgGetPixelAspect(DISPLAY_ASPECT),
               CALC_DIMS_FIT);
    Picture picture(width > 0 && height > 0 ? opAllocImage(width, height, OP_KIND_COLOUR, 0) : nullptr);
    if (!picture) {
        LOG_ERROR();
        restoreAfterFailedStart(loop, monitor);
        return;
    }
    picture->aspect = SQUARE_PIXELS;
    opScaleImage(background.get(), picture.get(), 0);
    // The full-size frame is no longer needed once scaled, so its memory is released before the
    // task starts.
    background.reset();
    showPictureOnScreen(picture.get(), nullptr);
    picture.reset();
    if (openTrackingProgressPanel(&loop.window) != 0) {
        LOG_ERROR();
        restoreAfterFailedStart(loop, monitor);
        // The still is already on the screen at this point, so the editor has to be drawn over it.
        redrawEditorScreen();
        return;
    }
    vgEnableRefresh(monitor);

    // Both flags are set before the spawn because the task may run before taskSpawn returns;
    // setting them afterwards would race with it.
    trackingRunning = 1;
    trackingStopRequested = 0;
    // The task receives the address of loop.window and not a copy, so the loop object must outlive
    // the run.
    if (taskSpawn(TRACKER_TASK_NAME, TASK_PRIORITY, TASK_OPTIONS, TASK_STACK_SIZE, trackerAnalyzeTaskEntry,
                  reinterpret_cast<uintptr_t>(&loop.window), loop.panelPlacement, 0, 0, 0, 0, 0, 0, 0, 0) < 0) {
        // No task will end the run: the editor ends it and stays usable.
        LOG_ERROR();
        trackingRunning = 0;
        // Refresh was turned on after the progress panel opened, and restoreAfterFailedStart
        // expects it off.
        vgDisableRefresh(monitor);
        restoreAfterFailedStart(loop, monitor);
        refreshToolBar();
        if (!loop.compactPanel) refreshActiveTab();
        redrawEditorScreen();
        showCatalogMessage(STRING_TRACKING_NOT_STARTED);
    }
}

// Answers 0 for a message it took and -1 when no layer is current or the element is not one of
// this tab's gadgets.
int handleTrackingTabGadget(EditorLoop& loop, const GuiMessage& message) {
    const uint32_t element = uint32_t(message.gadget.element);
    Layer* layer = editorState.currentLayer;
    const int index = gadgetIndex(editorPanels, trackingTabHandles, element);
    if (!layer || index < 0) return -1;
    // The index is a position in trackingTabHandles, so the enumerators of TrackingGadget must
    // keep the order of that table.
    switch (TrackingGadget(index)) {
    case TrackingGadget::trackingModeButton:
        if (message.gadget.value == 1) enterTrackingMode(loop, layer);
        else {
            leaveTrackingMode(loop);
            redrawEditorScreen();
        }
        break;
    case TrackingGadget::trackerPopup:
        pushUndoSnapshot();
        editorState.projectModified = 1;
        layer->trackerKind = TrackerKind(message.gadget.value);
        clearTrackingResults(layer);  // they were another tracker's
        refreshTrackingSettings();
        break;
    case TrackingGadget::smoothingPopup:
        pushUndoSnapshot();
        editorState.projectModified = 1;
        // The results are kept, since smoothing is handed to makeKeyframesFromTracking at
        // conversion and can still be changed after a run.
        layer->trackingSmoothing = message.gadget.value;
        refreshTrackingSettings();
        redrawEditorScreen();
        break;
    case TrackingGadget::trackingAnchorButton: {
        pushUndoSnapshot();
        editorState.projectModified = 1;
        const int16_t* r = layer->trackingRegion;
        // Puts the anchor at the region's centre: x 910 and width 100 give 960. An odd side loses
        // its half pixel, so x 10 and width 25 give 22.
        layer->trackingAnchor.x = int16_t(r[0] + r[2] / 2);
        layer->trackingAnchor.y = int16_t(r[1] + r[3] / 2);
        refreshTrackingSettings();
        redrawEditorScreen();
        break;
    }
    case TrackingGadget::trackingStartSlider: rangeSlider(layer, message, true); break;
    case TrackingGadget::trackingEndSlider: rangeSlider(layer, message, false); break;
    case TrackingGadget::intervalSlider: intervalSlider(layer, message); break;
    case TrackingGadget::convertTrackingButton: convertResults(loop, layer); break;
    case TrackingGadget::trackButton: startTrackingRun(loop); break;
    }
    return 0;
}
