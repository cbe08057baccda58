#include "editor/preview_commands.h"

#include "editor/screen.h"
#include "host/op.h"
#include "host/tx.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/path/path_build.h"
#include "render/tracking_keyframes.h"

namespace {

// What a tracking preview takes from the current layer and gives back.
struct HeldLayer {
    Layer* layer = nullptr;
    int32_t startFrame = 0, endFrame = 0;
    ListHead keyframes = {nullptr, nullptr, 0};
    // The editor's pointers into the held keyframes: the conversion may
    // select one of the keyframes it makes, which are freed afterwards.
    Keyframe* currentKeyframe = nullptr;
    Keyframe* savedKeyframe = nullptr;
    Keyframe* markA = nullptr;
    Keyframe* markB = nullptr;
};

void dropMotionPath(Layer* layer) {
    if (layer->motionPath) freeMotionPath(layer->motionPath);
    layer->motionPath = nullptr;
}

void moveKeyframes(ListHead* from, ListHead* to) {
    while (Keyframe* keyframe = static_cast<Keyframe*>(lstGetFirst(from))) {
        lstRemove(from, keyframe);
        lstAddTail(to, keyframe);
    }
}

// Puts the layer's keyframes and range aside and gives it keyframes made
// from its tracking results, over the tracking range: one at every
// interval-th result (the picture preview) or at every result (the outline
// preview). False when no keyframes could be made.
bool holdLayerForTrackingPreview(HeldLayer& held, Layer* layer, bool outline) {
    held.layer = layer;
    held.startFrame = layer->startFrame;
    held.endFrame = layer->endFrame;
    held.currentKeyframe = editorState.currentKeyframe;
    held.savedKeyframe = editorState.savedKeyframe;
    held.markA = layer->markA;
    held.markB = layer->markB;
    lstInit(&held.keyframes);
    moveKeyframes(&layer->keyframes, &held.keyframes);
    dropMotionPath(layer);
    const bool made = outline ? makeKeyframesFromTracking(layer, 0, 0)
                              : makeKeyframesFromTracking(layer, uint32_t(layer->trackingInterval),
                                                          uint32_t(layer->trackingSmoothing));
    if (made) rebuildLayerPath(layer);
    return made;
}

void giveLayerBack(HeldLayer& held) {
    Layer* layer = held.layer;
    if (!layer) return;
    layer->startFrame = held.startFrame;
    layer->endFrame = held.endFrame;
    while (Keyframe* made = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes))) freeLayerKeyframe(layer, made);
    moveKeyframes(&held.keyframes, &layer->keyframes);
    editorState.currentKeyframe = held.currentKeyframe;
    editorState.savedKeyframe = held.savedKeyframe;
    layer->markA = held.markA;
    layer->markB = held.markB;
    dropMotionPath(layer);
    rebuildLayerPath(layer);
    held.layer = nullptr;
}

}  // namespace

int runPreview(bool outline) {
    Layer* layer = editorState.currentLayer;
    const bool tracking = editorState.editorMode == MODE_TRACKING && layer;
    previewMode = tracking ? (outline ? PREVIEW_EVERY_TRACKING_RESULT : PREVIEW_TRACKING_KEYFRAMES)
                           : (outline ? PREVIEW_OUTLINES : PREVIEW_CURRENT_IN_FULL);

    HeldLayer held;
    // A layer without keyframes is not played; the conversion has logged why.
    if (tracking && !holdLayerForTrackingPreview(held, layer, outline)) {
        giveLayerBack(held);
        return -1;
    }

    // The preview composer opens animations into the table by layer
    // position; a tracking preview draws the current layer alone, at 0.
    const int entries = tracking ? 1 : lstCount(&project.layers);
    TxAnim** handles = static_cast<TxAnim**>(allocRecord(sizeof(TxAnim*) * size_t(entries > 0 ? entries : 1)));
    if (!handles) {
        LOG_ERROR();
        giveLayerBack(held);
        return -1;
    }
    // The editor keeps no table of its own; one left over is put back after.
    TxAnim** previousHandles = renderTables.layerAnimationHandles;
    const int previousCount = renderTables.layerAnimationCount;
    renderTables.layerAnimationHandles = handles;
    renderTables.layerAnimationCount = entries;

    // The host plays the effect now, calling the operator for every field.
    if (opPreview(0) != 0) LOG_ERROR();

    for (int i = 0; i < renderTables.layerAnimationCount; ++i)
        if (renderTables.layerAnimationHandles[i]) txCloseAnim(renderTables.layerAnimationHandles[i], 0);
    freeRecord(renderTables.layerAnimationHandles);
    renderTables.layerAnimationHandles = previousHandles;
    renderTables.layerAnimationCount = previousCount;

    giveLayerBack(held);
    redrawEditorScreen();
    return 0;
}
