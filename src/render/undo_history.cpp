#include "render/undo_history.h"

#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/path/path_build.h"

namespace {

void freeSnapshot(UndoSnapshot* snapshot) {
    freeProjectLayers(&snapshot->project);
    freeRecord(snapshot);
}

template <typename T>
T* copyElement(const T& from) {
    T* copy = allocRecordOf<T>();
    if (!copy) return nullptr;
    *copy = from;
    copy->node = ListNode{nullptr, nullptr};
    return copy;
}

// The project fields a snapshot carries besides its layers.
void copyProjectIdentity(ProjectState* to, const ProjectState& from) {
    to->version = from.version;
    to->uniqueId = from.uniqueId;
    to->background = from.background;
}

// Copies every layer of `from` onto the empty layer list of `to`, in order.
// The copies of `layerToFind` and of `keyframeToFind` are reported. On
// failure `to` is left without layers and false is answered.
bool copyLayers(ProjectState* to, const ListHead& from, const Layer* layerToFind, const Keyframe* keyframeToFind,
                Layer** layerFound, Keyframe** keyframeFound) {
    *layerFound = nullptr;
    *keyframeFound = nullptr;
    for (const Layer* layer = static_cast<const Layer*>(lstGetFirst(&from)); layer;
         layer = static_cast<const Layer*>(lstGetNext(layer))) {
        Keyframe* keyframeCopy = nullptr;
        Layer* copy = copyLayerDeep(layer, keyframeToFind, &keyframeCopy);
        if (!copy) {
            LOG_ERROR();
            freeProjectLayers(to);
            *layerFound = nullptr;
            *keyframeFound = nullptr;
            return false;
        }
        if (layer == layerToFind) *layerFound = copy;
        if (keyframeCopy) *keyframeFound = keyframeCopy;
        lstAddTail(&to->layers, copy);
    }
    return true;
}

// A snapshot of the present project onto `target`; the view it carries comes
// from the newest snapshot of `other` when there is one. False when out of
// memory (nothing pushed).
bool pushSnapshot(ListHead* target, const ListHead* other) {
    UndoSnapshot* snapshot = allocRecordOf<UndoSnapshot>();
    if (!snapshot) {
        LOG_ERROR();
        return false;
    }
    // The newest snapshot of the other list is the one an undo or redo is
    // about to restore, so both snapshots of one step show the same view.
    if (const UndoSnapshot* newest = static_cast<const UndoSnapshot*>(lstGetLast(other))) {
        snapshot->editorMode = newest->editorMode;
        snapshot->activeTab = newest->activeTab;
        snapshot->zoomOutView = newest->zoomOutView;
    } else {
        snapshot->editorMode = editorState.editorMode;
        snapshot->activeTab = editorState.activeTab;
        snapshot->zoomOutView = editorState.zoomOutView;
    }
    copyProjectIdentity(&snapshot->project, project);
    lstInit(&snapshot->project.layers);
    if (!copyLayers(&snapshot->project, project.layers, editorState.currentLayer, editorState.currentKeyframe,
                    &snapshot->currentLayerCopy, &snapshot->currentKeyframeCopy)) {
        freeSnapshot(snapshot);
        return false;
    }
    lstAddTail(target, snapshot);
    if (lstCount(target) > UNDO_HISTORY_DEPTH) {
        UndoSnapshot* oldest = static_cast<UndoSnapshot*>(lstGetFirst(target));
        lstRemove(target, oldest);
        freeSnapshot(oldest);
    }
    return true;
}

bool keyframeOfLayer(const Layer* layer, const Keyframe* keyframe) {
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k)))
        if (k == keyframe) return true;
    return false;
}

// The layer's first timed keyframe; its first keyframe when none is timed,
// null when it has none.
Keyframe* firstTimedKeyframe(const Layer* layer) {
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    for (Keyframe* k = first; k; k = static_cast<Keyframe*>(lstGetNext(k)))
        if (k->kind == KEYFRAME_TIMED) return k;
    return first;
}

// Whether tracking mode can show `layer` over the restored project: as on
// entry from the tracking tab, the layer has been set up for tracking (its
// anchor placed) and the background is a video. A view carried over from the
// other list can pair tracking mode with a project where this does not hold,
// for instance the layer made current after the tracked one was deleted.
bool trackingModeCanShow(const Layer* layer) {
    if (!layer || (layer->trackingAnchor.x == -1 && layer->trackingAnchor.y == -1)) return false;
    return project.background.kind == BACKGROUND_CLIP || project.background.kind == BACKGROUND_STORYBOARD;
}

void restoreSnapshot(ListHead* list) {
    UndoSnapshot* snapshot = static_cast<UndoSnapshot*>(lstGetLast(list));
    if (!snapshot) return;

    // The copies are made before anything is given up, so that a failure
    // leaves the present project and the snapshot as they are.
    ProjectState restored{};
    lstInit(&restored.layers);
    Layer* restoredLayer = nullptr;
    Keyframe* restoredKeyframe = nullptr;
    if (!copyLayers(&restored, snapshot->project.layers, snapshot->currentLayerCopy, snapshot->currentKeyframeCopy,
                    &restoredLayer, &restoredKeyframe))
        return;

    freeProjectLayers(&project);
    while (Layer* layer = static_cast<Layer*>(lstGetFirst(&restored.layers))) {
        lstRemove(&restored.layers, layer);
        lstAddTail(&project.layers, layer);
    }
    copyProjectIdentity(&project, snapshot->project);
    editorState.editorMode = snapshot->editorMode;
    editorState.activeTab = snapshot->activeTab;
    editorState.zoomOutView = snapshot->zoomOutView;
    editorState.currentLayer = restoredLayer;
    editorState.currentKeyframe = restoredKeyframe;
    editorState.currentFrame = restoredKeyframe ? restoredKeyframe->frame : 0;
    // Tracking mode that cannot show the restored current layer gives way to
    // layers mode, as leaving tracking mode does.
    if (editorState.editorMode == MODE_TRACKING && !trackingModeCanShow(restoredLayer))
        editorState.editorMode = MODE_LAYERS;

    lstRemove(list, snapshot);
    freeSnapshot(snapshot);
    rebuildAllPaths();

    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    if (editorState.editorMode == MODE_TRACKING) {
        editorState.currentKeyframe = &layer->trackingAnchor;
        return;
    }
    // Outside tracking mode the editor needs a keyframe of the current layer:
    // a snapshot taken in tracking mode holds none (the anchor is not in the
    // list), though its view may come from the redo list.
    if (!keyframeOfLayer(layer, editorState.currentKeyframe)) editorState.currentKeyframe = firstTimedKeyframe(layer);
    if (editorState.currentKeyframe) {
        editorState.currentFrame = editorState.currentKeyframe->kind == KEYFRAME_TIMED
                                       ? editorState.currentKeyframe->frame
                                       : findNearestPathFrame(editorState.currentLayer, editorState.currentKeyframe);
    }
}

void clearList(ListHead* list) {
    while (UndoSnapshot* snapshot = static_cast<UndoSnapshot*>(lstGetFirst(list))) {
        lstRemove(list, snapshot);
        freeSnapshot(snapshot);
    }
}

}  // namespace

Layer* copyLayerDeep(const Layer* layer, const Keyframe* find, Keyframe** found) {
    // The whole record is copied, texts and host records as whole buffers;
    // then the lists and the pointers that belong to the original are reset.
    Layer* copy = copyElement(*layer);
    if (!copy) return nullptr;
    lstInit(&copy->keyframes);
    lstInit(&copy->trackingResults);
    copy->trackingAnchor.node = ListNode{nullptr, nullptr};
    copy->motionPath = nullptr;
    copy->markA = nullptr;
    copy->markB = nullptr;

    for (const Keyframe* keyframe = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); keyframe;
         keyframe = static_cast<const Keyframe*>(lstGetNext(keyframe))) {
        Keyframe* keyframeCopy = copyElement(*keyframe);
        if (!keyframeCopy) {
            freeLayer(copy);
            return nullptr;
        }
        lstAddTail(&copy->keyframes, keyframeCopy);
        if (keyframe == find && found) *found = keyframeCopy;
    }
    for (const TrackingResult* result = static_cast<const TrackingResult*>(lstGetFirst(&layer->trackingResults));
         result; result = static_cast<const TrackingResult*>(lstGetNext(result))) {
        TrackingResult* resultCopy = copyElement(*result);
        if (!resultCopy) {
            freeLayer(copy);
            return nullptr;
        }
        lstAddTail(&copy->trackingResults, resultCopy);
    }
    return copy;
}

void pushUndoSnapshot() {
    if (pushSnapshot(&editorState.undoList, &editorState.redoList)) callRefreshToolBar();
}

void pushRedoSnapshot() { pushSnapshot(&editorState.redoList, &editorState.undoList); }

void restoreUndoSnapshot() { restoreSnapshot(&editorState.undoList); }

void restoreRedoSnapshot() { restoreSnapshot(&editorState.redoList); }

void dropUndoSnapshot() {
    if (UndoSnapshot* snapshot = static_cast<UndoSnapshot*>(lstGetLast(&editorState.undoList))) {
        lstRemove(&editorState.undoList, snapshot);
        freeSnapshot(snapshot);
    }
    callRefreshToolBar();
}

void clearUndoHistory() {
    clearList(&editorState.undoList);
    clearList(&editorState.redoList);
}
