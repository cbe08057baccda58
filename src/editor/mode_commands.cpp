/*
 * Carries out the tool bar's gadget messages by changing the editor state or the loop's settings
 * and then bringing the panels and the canvas in line with them. handleToolBarGadget finds the
 * command for an element, while the slider of the frame-position panel has its own entry in
 * handleFramePositionGadget. Slider moves and single steps both end in followKeyframe, so the
 * current keyframe goes along with the current frame. State is changed before a panel is rebuilt
 * or the canvas redrawn. The frame-position panel and the main panel take each other's place on
 * the screen, and scrubbing stays set while the former is open.
 */
#include "editor/mode_commands.h"

#include "editor/loop_handlers.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/main_panel.h"
#include "editor/panels/refresh.h"
#include "editor/panels/small_panels.h"
#include "editor/panels/tab_contents.h"
#include "editor/preview_commands.h"
#include "editor/screen.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "render/keyframe_helpers.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

// Does nothing outside time mode or while the main panel is down, so callers need not check first.
void showCurrentFrameOnSlider() {
    if (editorState.editorMode == MODE_TIME && editorPanels.mainPanel && editorPanels.frameSlider)
        vgChangeElement(editorPanels.mainPanel, editorPanels.frameSlider, GUI_ATTR_SLIDER_VALUE,
                        uintptr_t(uint32_t(editorState.currentFrame)), 1);
}

// The mode must be set before the main panel is built anew. A saved mode that is neither layer nor
// time mode falls back to layer mode, so the editor cannot stay in tracking mode after this call.
void leaveTrackingMode(EditorLoop& loop) {
    reselectSavedKeyframe();
    editorState.editorMode =
        savedEditorMode == MODE_LAYERS || savedEditorMode == MODE_TIME ? savedEditorMode : MODE_LAYERS;
    rebuildMainPanel(loop);
}

namespace {

// Counted in char16_t units, not bytes.
constexpr int TIME_TEXT_SIZE = 64;

// The current frame kept apart while the frame-position panel is open.
int32_t frameBeforePositionPanel = 0;

// Both are needed: keyframeFrame takes the keyframe together with the layer that holds it.
bool hasCurrentKeyframe() { return editorState.currentLayer && editorState.currentKeyframe; }

// Unlike showCurrentFrameOnSlider this does not ask for the mode; a slider that was not built has
// the id 0 and is skipped.
void setFrameSlider() {
    if (editorPanels.mainPanel && editorPanels.frameSlider)
        vgChangeElement(editorPanels.mainPanel, editorPanels.frameSlider, GUI_ATTR_SLIDER_VALUE,
                        uintptr_t(editorState.currentFrame), 1);
}

// The tool bar shows the current keyframe's buttons: it is refreshed when
// the rule chose one.
void followKeyframeWithToolBar(int32_t frame) {
    // followKeyframe also answers true when it chose the keyframe that was current already, so the
    // tool bar is then refreshed too.
    if (followKeyframe(frame)) refreshToolBar();
}

// Any mode other than layer mode switches to layer mode. On the way into time mode the current
// frame jumps to the current keyframe; without one the frame stays where it was.
void toggleTimeMode(EditorLoop& loop) {
    if (editorState.editorMode == MODE_LAYERS) {
        editorState.editorMode = MODE_TIME;
        if (hasCurrentKeyframe())
            editorState.currentFrame = keyframeFrame(editorState.currentLayer, editorState.currentKeyframe);
    } else {
        editorState.editorMode = MODE_LAYERS;
    }
    rebuildMainPanel(loop);
    redrawEditorScreen();
}

// The tab number of a tab selector, 0 for any other gadget.
EditorTab tabOfSelector(uint32_t element) {
    const EditorPanels& p = editorPanels;
    // The order must match the numbers of EditorTab, which start at 1: motionTab at index 3 gives
    // tab 4. A new tab needs its place here and a higher bound in the loop below.
    const uint32_t selectors[] = {p.backgroundTab, p.layerTab,    p.borderTab, p.motionTab,
                                  p.keyframeTab,   p.trackingTab, p.extrasTab};
    // The test for 0 keeps a selector that was not built from matching.
    for (uint32_t i = 0; i < 7; ++i)
        if (selectors[i] && selectors[i] == element) return EditorTab(i + 1);
    return EditorTab(0);
}

// buildTabContents gets no tab passed in, so activeTab is set before anything is built. Leaving
// tracking mode rebuilds the whole main panel, which is why that path returns before the tab alone
// is built.
void selectTab(EditorLoop& loop, EditorTab tab) {
    if (tab == editorState.activeTab) return;
    editorState.activeTab = tab;
    if (editorState.editorMode == MODE_TRACKING && tab != TAB_TRACKING) {
        // The canvas keeps its picture until the next redraw.
        leaveTrackingMode(loop);
        return;
    }
    buildTabContents();
    refreshToolBar();
}

// A press only starts the scrubbing and leaves the frame alone. Moves, the release and a cancel
// take the reported frame, and the last two end the scrubbing before the redraw, so that the final
// picture is drawn without it.
void frameSliderMessage(int32_t value, uint16_t subType) {
    switch (subType) {
    case GUI_SLIDER_PRESS:
        refreshActiveTab();
        editorState.scrubbing = 1;
        redrawEditorScreen();
        return;
    case GUI_SLIDER_MOVE:
    case GUI_SLIDER_RELEASE:
    case GUI_SLIDER_CANCEL:
        // A cancel keeps the frame it reports.
        editorState.currentFrame = value;
        followKeyframeWithToolBar(value);
        refreshActiveTab();
        if (subType != GUI_SLIDER_MOVE) editorState.scrubbing = 0;
        redrawEditorScreen();
        return;
    default: return;
    }
}

void stepFrame(int step) {
    // With an effect length of 100 the last frame is 99, and a step forward from 99 is refused. A
    // length of 0 gives -1, so no step forward is possible from frame 0.
    const int32_t last = int32_t(effectLength) - 1;
    if (step < 0 && editorState.currentFrame <= 0) return;
    if (step > 0 && editorState.currentFrame >= last) return;
    editorState.currentFrame += step;
    // The slider is not the source of this change, so it has to be told the new frame.
    setFrameSlider();
    followKeyframeWithToolBar(editorState.currentFrame);
    refreshActiveTab();
    redrawEditorScreen();
}

void openFramePosition(EditorLoop& loop) {
    // Kept for a cancel, since each move of the slider overwrites the current frame.
    frameBeforePositionPanel = editorState.currentFrame;
    vgDisableRefresh(loop.monitor);
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    // With mainPanel null, setFrameSlider and showCurrentFrameOnSlider do nothing while the
    // frame-position panel is open.
    editorPanels.mainPanel = nullptr;
    editorState.scrubbing = 1;
    redrawEditorScreen();
    if (openFramePositionPanel(&loop.window, loop.panelPlacement) != 0) {
        // Without the panel nothing could end the scrubbing: the main panel
        // comes back at once.
        LOG_ERROR();
        editorState.scrubbing = 0;
        redrawEditorScreen();
        if (buildEditorPanel(&loop.window, loop.panelPlacement, loop.compactPanel, editorState.activeTab) != 0)
            LOG_ERROR();
    }
    vgEnableRefresh(loop.monitor);
}

// A move shows the new frame and its time and leaves the panel open. The end of the slider's use
// closes the panel and brings the main panel back; a release keeps the frame of the last move.
void framePositionMessage(EditorLoop& loop, int32_t value, uint16_t subType) {
    if (subType == GUI_SLIDER_MOVE) {
        editorState.currentFrame = value;
        char16_t text[TIME_TEXT_SIZE] = {};
        vgSliderCallbackFramesTime(value, text);
        if (framePositionPanel && frameTimeText)
            vgChangeElement(framePositionPanel, frameTimeText, GUI_ATTR_TEXT, reinterpret_cast<uintptr_t>(text), 1);
        // The tool bar went away with the main panel, so followKeyframe is called without the
        // refresh.
        followKeyframe(value);
        redrawEditorScreen();
        return;
    }
    if (subType == GUI_SLIDER_CANCEL) editorState.currentFrame = frameBeforePositionPanel;
    vgDisableRefresh(loop.monitor);
    if (framePositionPanel) vgRemovePanel(framePositionPanel);
    // The pointer and both ids are cleared together; a late message of the closed slider then gets
    // -1 from handleFramePositionGadget.
    framePositionPanel = nullptr;
    frameTimeText = 0;
    frameVirtualSlider = 0;
    editorState.scrubbing = 0;
    redrawEditorScreen();
    if (buildEditorPanel(&loop.window, loop.panelPlacement, loop.compactPanel, editorState.activeTab) != 0) LOG_ERROR();
    // Must follow the build, since the slider belongs to the new main panel.
    setFrameSlider();
    vgEnableRefresh(loop.monitor);
}

void undoOrRedo(EditorLoop& loop, bool undo) {
    // The buttons are offered only while their list holds a snapshot; a
    // message that comes anyway must not push a snapshot nothing restores.
    if (lstCount(undo ? &editorState.undoList : &editorState.redoList) == 0) return;
    editorState.projectModified = 1;
    // The present state goes on the opposite list before the restore replaces it; otherwise the
    // step could not be taken back.
    if (undo) {
        pushRedoSnapshot();
        restoreUndoSnapshot();
    } else {
        pushUndoSnapshot();
        restoreRedoSnapshot();
    }
    rebuildMainPanel(loop);
    redrawEditorScreen();
}

// The compact and placement buttons: the panel is built anew in its new form.
void rebuildPanelForm(EditorLoop& loop) {
    vgDisableRefresh(loop.monitor);
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    editorPanels.mainPanel = nullptr;
    if (buildEditorPanel(&loop.window, loop.panelPlacement, loop.compactPanel, editorState.activeTab) != 0) LOG_ERROR();
    redrawEditorScreen();
    vgEnableRefresh(loop.monitor);
}

// Resets only what the active tab stands for, on the current layer. Each case pushes its snapshot
// before the first write, so that undo brings back the old values.
void resetActiveTab() {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    switch (editorState.activeTab) {
    case TAB_BORDER:
        pushUndoSnapshot();
        editorState.projectModified = 1;
        // Only the on switches of border, shadow and mask are cleared; their other settings stay.
        // The two softness values are set to 0.
        layer->style.border.on = 0;
        layer->style.shadow.on = 0;
        layer->style.shapeMask.on = 0;
        layer->style.softness.edge = 0;
        layer->style.softness.shadow = 0;
        refreshBorderTab();
        redrawEditorScreen();
        return;
    case TAB_MOTION: {
        pushUndoSnapshot();
        editorState.projectModified = 1;
        // The layer is stretched over the whole effect: a length of 100 gives the frames 0 to 99,
        // and the duration text below counts both ends, 99 - 0 + 1 = 100.
        layer->startFrame = 0;
        layer->endFrame = int32_t(effectLength) - 1;
        // The text element can be changed only while the motion tab is the one built.
        if (editorPanels.builtTab == TAB_MOTION && editorPanels.tabUserPanel && editorPanels.layerDurationText) {
            char16_t text[TIME_TEXT_SIZE] = {};
            vgSliderCallbackFramesTime(layer->endFrame - layer->startFrame + 1, text);
            vgChangeElement(editorPanels.tabUserPanel, editorPanels.layerDurationText, GUI_ATTR_TEXT,
                            reinterpret_cast<uintptr_t>(text), 1);
        }
        // Runs after the new range is set, because the keyframes are fitted to that range.
        clampKeyframesToLayer(layer);
        refreshToolBar();
        refreshMotionTab();
        rebuildLayerPath(layer);
        // Comes after the clamping and the new path, as either can change the frame at which the
        // current keyframe stands.
        if (editorState.currentKeyframe) editorState.currentFrame = keyframeFrame(layer, editorState.currentKeyframe);
        redrawEditorScreen();
        return;
    }
    case TAB_KEYFRAME:
        // Returns before the snapshot, so that a reset without a keyframe leaves no empty undo
        // step.
        if (!editorState.currentKeyframe) return;
        pushUndoSnapshot();
        editorState.projectModified = 1;
        editorState.currentKeyframe->rotation = 0.0;
        editorState.currentKeyframe->extraTurns = 0;
        refreshKeyframeTab();
        redrawEditorScreen();
        return;
    case TAB_BACKGROUND:
    case TAB_LAYER:
    case TAB_TRACKING:
    case TAB_EXTRAS: return;  // tabs without a reset
    }
}

}  // namespace

int32_t keyframeFrame(const Layer* layer, const Keyframe* keyframe) {
    // The frame field counts only for a timed keyframe; for a path keyframe it is not read.
    return keyframe->kind == KEYFRAME_TIMED ? keyframe->frame : findNearestPathFrame(layer, keyframe);
}

bool followKeyframe(int32_t frame) {
    Layer* layer = editorState.currentLayer;
    // Without a current keyframe the rule selects none, so scrubbing does not create a selection.
    if (!layer || !editorState.currentKeyframe) return false;
    Keyframe* chosen = nullptr;
    if (frame <= layer->startFrame) {
        chosen = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    } else if (frame >= layer->endFrame) {
        chosen = static_cast<Keyframe*>(lstGetLast(&layer->keyframes));
    } else {
        for (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); k;
             k = static_cast<Keyframe*>(lstGetNext(k))) {
            const Keyframe* next = static_cast<const Keyframe*>(lstGetNext(k));
            if (!next) break;
            // With keyframes at 0, 30 and 60 in a layer from 0 to 90, frame 30 or 45 selects the
            // one at 30. Frame 75 lies behind the last keyframe but before the layer's end, so
            // none qualifies and the selection stays. Of two keyframes at the same frame the
            // earlier spans no frames and is passed over.
            if (keyframeFrame(layer, k) <= frame && frame < keyframeFrame(layer, next)) {
                chosen = k;
                break;
            }
        }
    }
    if (!chosen) return false;
    editorState.currentKeyframe = chosen;
    return true;
}

int handleFramePositionGadget(EditorLoop& loop, const GuiMessage& message) {
    const uint32_t element = uint32_t(message.gadget.element);
    // The frame-position panel's virtual slider lives while that panel is open.
    if (!framePositionPanel || !isGadget(element, frameVirtualSlider)) return -1;
    framePositionMessage(loop, message.gadget.value, message.gadget.subType);
    return 0;
}

int handleToolBarGadget(EditorLoop& loop, const GuiMessage& message) {
    const uint32_t element = uint32_t(message.gadget.element);
    const int32_t value = message.gadget.value;
    const uint16_t subType = message.gadget.subType;
    const EditorPanels& p = editorPanels;
    // Gadgets that were not built have the id 0, so an element of 0 would match the first of them
    // in the plain comparisons below.
    if (element == 0) return -1;
    if (const EditorTab tab = tabOfSelector(element)) {
        selectTab(loop, tab);
        return 0;
    }
    if (element == p.timeModeButton) {
        toggleTimeMode(loop);
    } else if (element == p.frameSlider) {
        frameSliderMessage(value, subType);
    } else if (element == p.previousFrameButton) {
        stepFrame(-1);
    } else if (element == p.nextFrameButton) {
        stepFrame(1);
    } else if (element == p.framePositionButton) {
        openFramePosition(loop);
    } else if (element == p.outlineWhileScrubbingCheckBox) {
        project.outlineWhileScrubbing = value ? 1 : 0;
    } else if (element == p.backgroundAtKeyframeCheckBox) {
        canvasBackgroundAtKeyframe = value ? 1 : 0;
        redrawEditorScreen();
    } else if (element == p.undoButton) {
        undoOrRedo(loop, true);
    } else if (element == p.redoButton) {
        undoOrRedo(loop, false);
    } else if (element == p.zoomOutButton) {
        editorState.zoomOutView = editorState.zoomOutView ? 0 : 1;
        rebuildAllPaths();  // the display polylines follow the view
        redrawEditorScreen();
    } else if (element == p.saveButton) {
        // A failed save keeps the last good file; the user is told at once,
        // not only at the close.
        saveProjectFileOrSaySo(STRING_SAVE_PRESS_FAILED);
    } else if (element == p.compactButton) {
        // The setting is flipped first, since rebuildPanelForm reads it from the loop.
        loop.compactPanel = loop.compactPanel ? 0 : 1;
        rebuildPanelForm(loop);
    } else if (element == p.placementButton) {
        loop.panelPlacement = loop.panelPlacement ? 0 : 1;
        rebuildPanelForm(loop);
    } else if (element == p.tabResetButton) {
        resetActiveTab();
    } else if (element == p.previewButton) {
        runPreview(false);
    } else if (element == p.outlinePreviewButton) {
        runPreview(true);
    } else {
        return -1;
    }
    return 0;
}
