// The layer pick of the copy-keyframes-to-a-layer command: the canvas shows
// every layer but the current one, and a click on another layer's frame
// gives that layer the current layer's range and a copy of its keyframes.
#include "editor/canvas_points.h"
#include "editor/loop_handlers.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/panel_building.h"
#include "editor/screen.h"
#include "host/lst.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/keyframe_rules.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

Keyframe* firstKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }
Keyframe* nextKeyframe(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetNext(keyframe)); }

void freeKeyframeList(ListHead* list) {
    while (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(list))) {
        lstRemove(list, k);
        freeRecord(k);
    }
}

// The copy of one keyframe for the target layer; null when out of memory.
// A path keyframe gives only its kind and position.
Keyframe* copyForLayer(const Layer* target, const Keyframe& from) {
    Keyframe* k = allocRecordOf<Keyframe>();
    if (!k) return nullptr;
    k->kind = from.kind;
    k->x = from.x;
    k->y = from.y;
    if (from.kind != KEYFRAME_TIMED) return k;
    k->frame = from.frame;
    k->segmentShape = from.segmentShape;
    k->easeOut = from.easeOut;
    k->easeIn = from.easeIn;
    for (int i = 0; i < 4; ++i) k->crop[i] = from.crop[i];
    validateKeyframeCrop(target, k);
    k->width = from.width;
    k->height = from.height;
    k->keepAspect = from.keepAspect;
    if (k->keepAspect == 1) fitKeyframeToSourceAspect(target, k);
    k->opacity = from.opacity;
    k->rotation = from.rotation;
    k->rotationDirection = from.rotationDirection;
    k->extraTurns = from.extraTurns;
    return k;
}

// The current layer's keyframes copied for the target into `copies`, with a
// progress meter; false (the list left empty) when memory runs out.
bool copyKeyframes(const Layer* source, const Layer* target, ListHead* copies) {
    MeterRecord meter = {};
    meter.title = catalogString(STRING_COPY_METER);
    meter.text = nullptr;
    meter.width = uint16_t(2 * vgConvertWidth(4));  // the second text is none, of length 0
    meter.steps = uint32_t(lstCount(&source->keyframes));
    meter.flags = 6;
    const bool meterOpen = vreqOpenMeter(&meter) == 0;
    bool complete = true;
    uint32_t number = 0;
    for (const Keyframe* k = firstKeyframe(source); k; k = nextKeyframe(k)) {
        if (meterOpen) vreqUpdateMeter(&meter, 3, ++number);
        Keyframe* copy = copyForLayer(target, *k);
        if (!copy) {
            LOG_ERROR();
            complete = false;
            break;
        }
        lstAddTail(copies, copy);
    }
    if (meterOpen) vreqCloseMeter(&meter);
    if (!complete) freeKeyframeList(copies);
    return complete;
}

// Replaces the target's keyframes by the copies; the marks and kept
// keyframe that pointed at the old ones are cleared as they go.
void replaceKeyframes(Layer* target, ListHead* copies) {
    while (Keyframe* k = firstKeyframe(target)) freeLayerKeyframe(target, k);
    target->markA = target->markB = nullptr;
    while (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(copies))) {
        lstRemove(copies, k);
        lstAddTail(&target->keyframes, k);
    }
}

}  // namespace

void startLayerPick(EditorLoop& loop) {
    if (loop.layerPick || dragState.dragKind != DragKind::None || !editorState.currentLayer) return;
    if (editorState.zoomOutView == 0) {
        for (const Layer* l = static_cast<const Layer*>(lstGetFirst(&project.layers)); l;
             l = static_cast<const Layer*>(lstGetNext(l))) {
            const Keyframe* first = l == editorState.currentLayer ? nullptr : firstKeyframe(l);
            if (first && outsideFrame(first->x, first->y)) {
                editorState.zoomOutView = 1;
                rebuildAllPaths();
                break;
            }
        }
    }
    vgDisableRefresh(loop.monitor);
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    editorPanels.mainPanel = nullptr;
    loop.layerPick = true;
    if (OpImage* picture = composeCanvasWithoutCurrentLayer()) {
        showPictureOnScreen(picture, nullptr);
        opFreeImage(picture);
    }
    vgEnableRefresh(loop.monitor);
}

void clickLayerPick(EditorLoop& loop, int16_t x, int16_t y) {
    if (!loop.layerPick) return;
    Layer* source = editorState.currentLayer;
    Layer* target = layerAtFramePoint(frameFromScreen(x, y));
    if (!source || !target || target == source) return;  // the pick goes on
    loop.layerPick = false;

    // The copies are made first: the target changes only when all of them
    // exist, and then no snapshot is pushed for nothing.
    ListHead copies;
    lstInit(&copies);
    if (copyKeyframes(source, target, &copies) && lstCount(&copies) > 0) {
        pushUndoSnapshot();
        editorState.projectModified = 1;
        target->startFrame = source->startFrame;
        target->endFrame = source->endFrame;
        replaceKeyframes(target, &copies);
        normaliseKeyframes(target);
        rebuildLayerPath(target);
        editorState.currentLayer = target;
        Keyframe* first = firstKeyframe(target);
        editorState.currentKeyframe = first;
        editorState.currentFrame = first->frame;
    }
    redrawEditorScreen();
    rebuildMainPanel(loop);
}
