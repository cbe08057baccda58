#include "render/keyframe_rules.h"

#include "host/lst.h"
#include "model/editor_state.h"
#include "model/project.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"

namespace {

Keyframe* firstKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }
Keyframe* lastKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetLast(&layer->keyframes)); }
Keyframe* nextKeyframe(const Keyframe* k) { return static_cast<Keyframe*>(lstGetNext(k)); }

// Removes one of two timed keyframes on one frame. A current keyframe
// removed hands the selection to the layer's first keyframe, as a length
// change does with every keyframe it frees.
void removeDuplicate(Layer* layer, Keyframe* victim) {
    if (editorState.currentKeyframe == victim) {
        editorState.currentKeyframe = firstKeyframe(layer);
        editorState.currentFrame = firstKeyframe(layer)->frame;
    }
    freeLayerKeyframe(layer, victim);
}

// Removes one timed keyframe that shares its frame with the next timed one
// (never the first keyframe, never the last). True when it removed one.
bool removeOneDuplicate(Layer* layer, Keyframe* first, Keyframe* last) {
    for (Keyframe* k = first; k && k != last; k = nextKeyframe(k)) {
        if (k->kind != KEYFRAME_TIMED) continue;
        Keyframe* n = nextTimedKeyframe(k);
        if (!n || n->frame != k->frame) continue;
        Keyframe* victim = n == last ? k : n;
        if (victim == first) continue;
        removeDuplicate(layer, victim);
        return true;
    }
    return false;
}

// A straight stretch runs from one timed keyframe to the next; one that a
// removal or a reordering left running into path keyframes becomes a curve
// through them, so the path stays buildable and keeps the user's path points.
bool curveStraightsIntoPath(Layer* layer) {
    bool changed = false;
    for (Keyframe* k = firstKeyframe(layer); k; k = nextKeyframe(k)) {
        const Keyframe* n = nextKeyframe(k);
        if (k->kind == KEYFRAME_TIMED && k->segmentShape == SEGMENT_STRAIGHT && n && n->kind != KEYFRAME_TIMED) {
            k->segmentShape = SEGMENT_CURVE;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

bool normaliseKeyframes(Layer* layer) {
    if (!layer) return false;
    Keyframe* first = firstKeyframe(layer);
    if (!first) return false;
    bool changed = first->frame != layer->startFrame;
    first->frame = layer->startFrame;
    Keyframe* last = lastKeyframe(layer);
    if (last != first) {
        changed = changed || last->frame != layer->endFrame;
        last->frame = layer->endFrame;
        // After every removal the scan starts again from the first keyframe.
        while (removeOneDuplicate(layer, first, last)) changed = true;
    }
    return curveStraightsIntoPath(layer) || changed;
}

bool normaliseProjectKeyframes() {
    bool changed = false;
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<Layer*>(lstGetNext(layer)))
        changed = normaliseKeyframes(layer) || changed;
    return changed;
}
