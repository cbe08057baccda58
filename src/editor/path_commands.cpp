// The motion tab's commands on the layer's whole path: its first and last
// frame, the mirror and time-reversal transforms and the reset, called by
// the tab's handler (keyframe_commands.cpp).
#include <utility>

#include "editor/drag_state.h"
#include "editor/keyframe_commands.h"
#include "editor/loop_handlers.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/refresh.h"
#include "editor/screen.h"
#include "model/editor_state.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/keyframe_rules.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

enum PathTransform { MIRROR_X = 1, MIRROR_Y = 2, MIRROR_BOTH = 3, REVERSE = 4, REVERSE_AND_MIRROR_RANGE = 5 };

Keyframe* firstKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }
Keyframe* following(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetNext(keyframe)); }

// The layer's other end while its first or last frame slider is held, for
// a cancel.
int32_t keptOtherEnd = 0;

// ---- the layer's range ------------------------------------------------------------

void showLayerDuration(const Layer* layer) {
    showFramesText(editorPanels.layerDurationText, layer->endFrame - layer->startFrame + 1);
}

void setSliderValue(uint32_t element, int32_t value) {
    if (editorPanels.tabUserPanel && element)
        vgChangeElement(editorPanels.tabUserPanel, element, GUI_ATTR_SLIDER_VALUE, uintptr_t(uint32_t(value)), 1);
}

// Writes one end and pushes the other ahead of it when they would meet.
void writeRangeEnd(Layer* layer, bool start, int32_t value) {
    if (start) {
        layer->startFrame = value;
        if (layer->endFrame <= layer->startFrame) {
            layer->endFrame = layer->startFrame + 1;
            setSliderValue(editorPanels.layerEndSlider, layer->endFrame);
        }
    } else {
        layer->endFrame = value;
        if (layer->endFrame <= layer->startFrame) {
            layer->startFrame = layer->endFrame - 1;
            setSliderValue(editorPanels.layerStartSlider, layer->startFrame);
        }
    }
    showLayerDuration(layer);
}

// The keyframes follow the new range: the first and last onto its ends,
// timed keyframes outside it freed (marks on them cleared).
void commitRange(Layer* layer) {
    clampKeyframesToLayer(layer);
    // The path first, so that the tab shows a path keyframe's frame on it.
    rebuildLayerPath(layer);
    refreshToolBar();
    refreshMotionTab();
    if (editorState.currentKeyframe) editorState.currentFrame = keyframeFrame(layer, editorState.currentKeyframe);
    redrawEditorScreen();
}

}  // namespace

void slideRangeEnd(const GuiMessage& message, bool start) {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    const int32_t lastFrame = int32_t(effectLength) - 1;
    int32_t value = message.gadget.value;
    // The ends stay inside the effect with room for the other one.
    if (start) value = value < 0 ? 0 : value > lastFrame - 1 ? lastFrame - 1 : value;
    else value = value < 1 ? 1 : value > lastFrame ? lastFrame : value;
    int32_t& field = start ? layer->startFrame : layer->endFrame;
    int32_t& otherEnd = start ? layer->endFrame : layer->startFrame;
    switch (message.gadget.subType) {
    case GUI_SLIDER_PRESS:
        dragState.sliderHeld = 1;
        pushUndoSnapshot();
        field = value;
        keptOtherEnd = otherEnd;
        showLayerDuration(layer);
        return;
    case GUI_SLIDER_MOVE:
        if (dragState.sliderHeld) {
            writeRangeEnd(layer, start, value);
            return;
        }
        if (value == field) return;
        pushUndoSnapshot();
        editorState.projectModified = 1;
        writeRangeEnd(layer, start, value);
        commitRange(layer);
        return;
    case GUI_SLIDER_RELEASE:
        editorState.projectModified = 1;
        dragState.sliderHeld = 0;
        writeRangeEnd(layer, start, value);
        commitRange(layer);
        return;
    case GUI_SLIDER_CANCEL:
        dragState.sliderHeld = 0;
        dropUndoSnapshot();
        field = value;
        otherEnd = keptOtherEnd;
        setSliderValue(start ? editorPanels.layerEndSlider : editorPanels.layerStartSlider, otherEnd);
        showLayerDuration(layer);
        return;
    default: return;
    }
}

// ---- transforms -------------------------------------------------------------------

namespace {

// The mirror image of a coordinate about the middle of a side of `size`:
// even, and within -size .. 2 size - 1.
int16_t mirrored(int16_t value, int16_t size) {
    int32_t v = 2 * (size / 2) - value;
    if (v & 1) --v;
    if (v < -size) v = -size;
    if (v > 2 * size - 1) v = 2 * size - 1;
    return int16_t(v);
}

// A stretch's shape sits on the timed keyframe that starts it, its ease out
// on that keyframe and its ease in on the one that ends it. Reversed, each
// stretch starts at its former end. Called before the list is reversed: each
// timed keyframe takes the shape of the stretch that ends at it (the first,
// which ends none, takes the last one's unused shape), and each keyframe's
// ease in and ease out trade places.
void carryStretchesForReversal(Layer* layer) {
    Keyframe* first = firstKeyframe(layer);
    SegmentShape carried = first ? first->segmentShape : SEGMENT_CURVE;
    for (Keyframe* k = first; k; k = following(k)) {
        std::swap(k->easeIn, k->easeOut);
        if (k->kind == KEYFRAME_TIMED) std::swap(k->segmentShape, carried);
    }
    if (first) first->segmentShape = carried;
}

void reverseKeyframeList(Layer* layer) {
    ListHead reversed;
    lstInit(&reversed);
    while (Keyframe* k = firstKeyframe(layer)) {
        lstRemove(&layer->keyframes, k);
        lstInsert(&reversed, nullptr, k);
    }
    while (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&reversed))) {
        lstRemove(&reversed, k);
        lstAddTail(&layer->keyframes, k);
    }
}

}  // namespace

void transformPath() {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    const int choice = askPathTransform();
    switch (choice) {
    case MIRROR_X:
    case MIRROR_Y:
    case MIRROR_BOTH:
        pushUndoSnapshot();
        editorState.projectModified = 1;
        for (Keyframe* k = firstKeyframe(layer); k; k = following(k)) {
            if (choice != MIRROR_Y) k->x = mirrored(k->x, frameWidth);
            if (choice != MIRROR_X) k->y = mirrored(k->y, frameHeight);
        }
        break;
    case REVERSE:
    case REVERSE_AND_MIRROR_RANGE: {
        if (lstCount(&layer->keyframes) <= 1) return;
        pushUndoSnapshot();
        const int32_t oldEnd = layer->endFrame;
        int32_t newStart = layer->startFrame;
        if (choice == REVERSE_AND_MIRROR_RANGE) {
            layer->markA = nullptr;
            layer->markB = nullptr;
            const int32_t length = int32_t(effectLength);
            newStart = length - 1 - oldEnd;
            layer->endFrame = length - 1 - layer->startFrame;
            layer->startFrame = newStart;
        }
        editorState.projectModified = 1;
        carryStretchesForReversal(layer);
        reverseKeyframeList(layer);
        for (Keyframe* k = firstKeyframe(layer); k; k = following(k))
            if (k->kind == KEYFRAME_TIMED) k->frame = newStart + oldEnd - k->frame;
        normaliseKeyframes(layer);
        refreshToolBar();
        refreshMotionTab();
        break;
    }
    default: return;
    }
    rebuildLayerPath(layer);
    redrawEditorScreen();
}

void resetPath() {
    Layer* layer = editorState.currentLayer;
    if (!layer || !firstKeyframe(layer)) return;
    pushUndoSnapshot();
    layer->markA = nullptr;
    layer->markB = nullptr;
    editorState.projectModified = 1;
    Keyframe* first = firstKeyframe(layer);
    while (lstCount(&layer->keyframes) > 1)
        freeLayerKeyframe(layer, static_cast<Keyframe*>(lstGetLast(&layer->keyframes)));
    first->x = int16_t(frameWidth / 2);
    first->y = int16_t(frameHeight / 2);
    editorState.currentKeyframe = first;
    editorState.currentFrame = first->frame;
    refreshToolBar();
    refreshActiveTab();
    rebuildLayerPath(layer);
    redrawEditorScreen();
}
