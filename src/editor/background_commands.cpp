// The background tab's commands: the kind popup with its requesters, the
// source button, the fit popup, the zoom slider and the start of the
// background-pan drag.
#include <cstring>

#include "editor/loop_handlers.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/panel_building.h"
#include "editor/panels/refresh.h"
#include "editor/panels/tab_rows.h"
#include "editor/picture_requester.h"
#include "editor/screen.h"
#include "editor/session/background_placement.h"
#include "host/main.h"
#include "host/tx.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "render/undo_history.h"

namespace {

// Turns messages from the background tab's gadgets into edits of project.background.
// handleBackgroundTabGadget finds the gadget and calls its command. Commands that need a requester
// ask first, so a cancel leaves no undo snapshot and no modified flag. An edit then pushes its
// snapshot before the project changes, and refreshes the display afterwards. The zoom slider and
// the pan drag span several messages and keep their state in dragState.
enum KindEntry : int32_t { ENTRY_CLIP = 0, ENTRY_STILL = 1, ENTRY_ANIMATION = 2, ENTRY_COLOUR = 3 };

// The host's requesters the background is chosen with.
bool askPicture(int kind, const TexturePrefs& preset, TexturePrefs* choice);
uint32_t askClip(uint32_t preselected);

// The kind popup shows the kind the background has (held inside the popup's
// entries).
void restoreKindPopup() {
    const EditorPanels& p = editorPanels;
    if (!p.tabUserPanel || !p.backgroundKindPopup) return;
    // The popup counts from 0 and the kinds from 1. The last kind is offered only when
    // isLongEffect is 1, so otherwise the range is one entry shorter.
    const int32_t index = clampIndex(int64_t(project.background.kind) - 1,
                                     isLongEffect == 1 ? BACKGROUND_KIND_COUNT : BACKGROUND_KIND_COUNT - 1);
    vgChangeElement(p.tabUserPanel, p.backgroundKindPopup, GUI_ATTR_POPUP_INDEX, uintptr_t(uint32_t(index)), 1);
}

// Callers push the snapshot and change the kind first. They leave the modified flag to this
// function.
void kindChangeEnding() {
    editorState.projectModified = 1;
    refreshToolBar();
    refreshBackgroundTab();
    redrawEditorScreen();
}

void placeBackground() {
    updateBackgroundZoomLimits();
    centreBackgroundOffset();
}

// The still or animation entry of the kind popup.
void choosePictureKind(BackgroundKind kind) {
    const bool still = kind == BACKGROUND_STILL;
    // These are references, so the assignments below write into the project itself.
    TexturePrefs& reference = still ? project.background.still : project.background.animation;
    uint32_t& chosen = still ? project.background.stillChosen : project.background.animationChosen;
    // A picture chosen earlier is used again without asking; the source button is the way to
    // replace it.
    if (chosen) {
        pushUndoSnapshot();
        editorState.projectModified = 1;
        project.background.kind = kind;
        refreshToolBar();
        refreshBackgroundTab();
        placeBackground();
        redrawEditorScreen();
        return;
    }
    const TexturePrefs none = {};
    TexturePrefs choice = {};
    // The requester fills a local choice, so a cancel leaves the project untouched and only the
    // popup has to be set back.
    if (!askPicture(still ? PICTURE_REQUEST_STILL : PICTURE_REQUEST_ANIMATION, none, &choice)) {
        restoreKindPopup();
        return;
    }
    pushUndoSnapshot();
    editorState.projectModified = 1;
    reference = choice;
    // From now on picking this kind skips the requester.
    chosen = 1;
    project.background.kind = kind;
    placeBackground();
    refreshToolBar();
    refreshBackgroundTab();
    redrawEditorScreen();
}

void chooseKind(int32_t entry) {
    switch (entry) {
    case ENTRY_CLIP: {
        // Stays 0 when the project already has a clip. No requester is shown then, and the
        // existing clipId is kept below.
        uint32_t clip = 0;
        if (project.background.clipId == 0) {
            clip = askClip(0);
            if (clip == 0) {
                restoreKindPopup();
                return;
            }
        }
        pushUndoSnapshot();
        project.background.kind = BACKGROUND_CLIP;
        if (clip) project.background.clipId = clip;
        kindChangeEnding();
        return;
    }
    case ENTRY_STILL: choosePictureKind(BACKGROUND_STILL); return;
    case ENTRY_ANIMATION: choosePictureKind(BACKGROUND_ANIMATION); return;
    case ENTRY_COLOUR:
        pushUndoSnapshot();
        project.background.kind = BACKGROUND_COLOUR;
        kindChangeEnding();
        return;
    // Any entry past the colour, such as 4, selects the storyboard.
    default:
        pushUndoSnapshot();
        project.background.kind = BACKGROUND_STORYBOARD;
        kindChangeEnding();
        return;
    }
}

void chooseSource() {
    switch (project.background.kind) {
    case BACKGROUND_CLIP: {
        // The requester opens on the present clip, and 0 means that none was chosen.
        const uint32_t clip = askClip(project.background.clipId);
        if (clip == 0) {
            restoreKindPopup();
            return;
        }
        pushUndoSnapshot();
        editorState.projectModified = 1;
        project.background.kind = BACKGROUND_CLIP;
        project.background.clipId = clip;
        refreshBackgroundTab();
        redrawEditorScreen();
        return;
    }
    case BACKGROUND_STILL:
    case BACKGROUND_ANIMATION: {
        const bool still = project.background.kind == BACKGROUND_STILL;
        TexturePrefs& reference = still ? project.background.still : project.background.animation;
        TexturePrefs choice = {};
        if (!askPicture(still ? PICTURE_REQUEST_STILL : PICTURE_REQUEST_ANIMATION, reference, &choice)) return;
        pushUndoSnapshot();
        editorState.projectModified = 1;
        reference = choice;
        placeBackground();
        redrawEditorScreen();
        return;
    }
    case BACKGROUND_COLOUR: {
        // askColour works on a copy, so the project's colour changes only after the snapshot is
        // pushed.
        uint32_t colour = project.background.colour;
        if (!askColour(COLOUR_FOR_AREA, &colour)) return;
        pushUndoSnapshot();
        editorState.projectModified = 1;
        project.background.colour = colour;
        redrawEditorScreen();
        return;
    }
    case BACKGROUND_STORYBOARD: return;  // as any other value: the storyboard has no source to choose
    }
}

void chooseFit(int32_t entry) {
    pushUndoSnapshot();
    editorState.projectModified = 1;
    // The popup counts from 0 and BackgroundFit from 1, so entry 0 becomes fit 1.
    project.background.fit = BackgroundFit(entry + 1);
    refreshBackgroundTab();
    placeBackground();
    redrawEditorScreen();
}

// A zoom step that is an edit of its own (no press came before it).
void stepZoom(uint32_t zoom) {
    // An unchanged zoom returns early, which keeps empty steps out of the undo history.
    if (zoom == project.background.zoom) return;
    pushUndoSnapshot();
    editorState.projectModified = 1;
    project.background.zoom = zoom;
    redrawEditorScreen();
}

// Pressed, the slider pushes a snapshot and shows the background alone
// until it is released or cancelled. A release or cancel without a press
// has no snapshot to close or drop.
void slideZoom(uint16_t subType, int32_t value, DragState& drag) {
    const uint32_t zoom = uint32_t(value);
    switch (subType) {
    case GUI_SLIDER_PRESS:
        drag.sliderHeld = 1;
        // Pushed before the zoom changes, so the snapshot holds the zoom from before the press.
        // Moves while the slider is held push nothing, which makes the whole slide one undo step.
        pushUndoSnapshot();
        project.background.zoom = zoom;
        refreshCanvas();
        return;
    case GUI_SLIDER_MOVE:
        if (!drag.sliderHeld) {
            stepZoom(zoom);
            return;
        }
        project.background.zoom = zoom;
        refreshCanvas();
        return;
    case GUI_SLIDER_RELEASE:
        if (!drag.sliderHeld) {
            stepZoom(zoom);
            return;
        }
        drag.sliderHeld = 0;
        // The flag is set only on release, so a cancelled slide does not mark the project as
        // modified.
        editorState.projectModified = 1;
        project.background.zoom = zoom;
        redrawEditorScreen();
        return;
    case GUI_SLIDER_CANCEL:
        if (!drag.sliderHeld) return;
        drag.sliderHeld = 0;
        // The press pushed this snapshot, and with the slide cancelled there is no edit for it to
        // undo. The zoom itself is taken from the cancel message.
        dropUndoSnapshot();
        project.background.zoom = zoom;
        redrawEditorScreen();
        return;
    default: return;
    }
}

void startBackgroundPan(DragState& drag) {
    // A second start during a drag would push another snapshot and overwrite the saved pan and
    // pointer.
    if (drag.dragKind != DragKind::None) return;
    pushUndoSnapshot();
    editorState.projectModified = 1;
    const int monitor = vgGetDefaultMonitor();
    // Refresh stays off while the panel goes and the canvas is redrawn, so the intermediate state
    // is not shown.
    vgDisableRefresh(monitor);
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    // Cleared even if there was no panel, so that no stale pointer remains after the removal.
    editorPanels.mainPanel = nullptr;
    refreshCanvas();
    vgEnableRefresh(monitor);
    // The pan at the start is kept apart from the accumulator, which begins at the same values.
    drag.savedX = project.background.pan[0];
    drag.savedY = project.background.pan[1];
    backgroundPanRanges(&drag.xmin, &drag.ymin, &drag.xmax, &drag.ymax);
    drag.dragKind = DragKind::BackgroundPan;
    vgVirtualPointerOn(0);
    // The pointer's position has to be saved before the move to the screen centre below, or it
    // would be lost.
    vgGetPointerPos(&drag.savedPointer[0], &drag.savedPointer[1]);
    vgMoveVirtualPointer(vgGetScreenWidth() / 2, vgGetScreenHeight() / 2);
    drag.accumulator[0] = project.background.pan[0];
    drag.accumulator[1] = project.background.pan[1];
    // Read again after the move, so the jump to the centre is not taken for a movement by the
    // user.
    vgGetPointerPos(&drag.pointer[0], &drag.pointer[1]);
}

// The host's picture requester, shown with `preset`; the choice is copied
// into *choice only when the user accepted.
bool askPicture(int kind, const TexturePrefs& preset, TexturePrefs* choice) {
    PictureRequest request;
    request.kind = kind;
    // The request only points at the caller's preset, which outlives this call.
    request.preset = &preset;
    return askForPicture(request, choice);
}

uint32_t askClip(uint32_t preselected) { return mainSelectSceneRequesterExt(preselected, 1); }

}  // namespace

int handleBackgroundTabGadget(EditorLoop&, const GuiMessage& message) {
    const int index = gadgetIndex(editorPanels, backgroundTabHandles, uint32_t(message.gadget.element));
    // -1 tells the caller that the element is not one of this tab's gadgets; a handled message
    // returns 0.
    if (index < 0) return -1;
    const int32_t value = message.gadget.value;
    // The index is used directly as a BackgroundGadget, so backgroundTabHandles must list its
    // handles in the order of that enum.
    switch (BackgroundGadget(index)) {
    case BackgroundGadget::backgroundKindPopup: chooseKind(value); break;
    case BackgroundGadget::backgroundSourceButton: chooseSource(); break;
    case BackgroundGadget::backgroundFitPopup: chooseFit(value); break;
    case BackgroundGadget::backgroundZoomSlider: slideZoom(message.gadget.subType, value, dragState); break;
    case BackgroundGadget::backgroundPositionButton: startBackgroundPan(dragState); break;
    }
    return 0;
}
