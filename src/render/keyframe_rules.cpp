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

// Removes a keyframe that breaks the rules. A current keyframe removed
// hands the selection to the layer's first keyframe, as a length change
// does with every keyframe it frees.
void removeRuleBreaking(Layer* layer, Keyframe* victim) {
    const bool wasCurrent = editorState.currentKeyframe == victim;
    freeLayerKeyframe(layer, victim);
    if (!wasCurrent) return;
    editorState.currentKeyframe = firstKeyframe(layer);
    editorState.currentFrame = firstKeyframe(layer)->frame;
}

bool isTimed(const Keyframe* k) { return k->kind == KEYFRAME_TIMED; }

// Removes the timed keyframes between the first and the last that break the
// frame order: each at or before the timed keyframe kept before it (the
// later of two on one frame), or at or after the layer's last frame (of two
// on the last frame, the one before the last). The first is never removed.
// True when it removed any.
bool removeOutOfOrderKeyframes(Layer* layer, Keyframe* first, Keyframe* last) {
    bool removed = false;
    int32_t keptFrame = first->frame;
    for (Keyframe *k = nextKeyframe(first), *after = nullptr; k && k != last; k = after) {
        after = nextKeyframe(k);
        if (k->kind != KEYFRAME_TIMED) continue;
        if (k->frame > keptFrame && k->frame < last->frame) {
            keptFrame = k->frame;
            continue;
        }
        removeRuleBreaking(layer, k);
        removed = true;
    }
    return removed;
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

bool trimPathKeyframesToTimed(Layer* layer) {
    if (!layer || !firstKeyframe(layer)) return false;
    bool changed = false;
    Keyframe* k = firstKeyframe(layer);
    while (k && !isTimed(k)) k = nextKeyframe(k);
    if (!k) {
        // No timed keyframe: the first one becomes it, keeping its place and
        // look, so the layer stays where it was drawn.
        firstKeyframe(layer)->kind = KEYFRAME_TIMED;
        firstKeyframe(layer)->frame = layer->startFrame;
        changed = true;
    }
    while (!isTimed(firstKeyframe(layer))) {
        removeRuleBreaking(layer, firstKeyframe(layer));
        changed = true;
    }
    while (!isTimed(lastKeyframe(layer))) {
        removeRuleBreaking(layer, lastKeyframe(layer));
        changed = true;
    }
    return changed;
}

bool normaliseKeyframes(Layer* layer) {
    if (!layer) return false;
    bool changed = trimPathKeyframesToTimed(layer);
    Keyframe* first = firstKeyframe(layer);
    if (!first) return false;
    changed = changed || first->frame != layer->startFrame;
    first->frame = layer->startFrame;
    Keyframe* last = lastKeyframe(layer);
    if (last != first) {
        changed = changed || last->frame != layer->endFrame;
        last->frame = layer->endFrame;
        if (removeOutOfOrderKeyframes(layer, first, last)) changed = true;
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
