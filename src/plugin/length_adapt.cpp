#include "plugin/length_adapt.h"

#include <cmath>

#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/interpolation.h"
#include "render/keyframe_helpers.h"
#include "render/keyframe_rules.h"
#include "render/layer_sources.h"
#include "render/path/path_build.h"

namespace {

Layer* firstLayer() { return static_cast<Layer*>(lstGetFirst(&project.layers)); }
Layer* nextLayer(const Layer* layer) { return static_cast<Layer*>(lstGetNext(layer)); }
Keyframe* firstKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }
Keyframe* lastKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetLast(&layer->keyframes)); }
Keyframe* following(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetNext(keyframe)); }

// A length below two frames comes only from a damaged file; it must never
// become a divisor.
bool lengthsUsable(uint32_t oldLength, uint32_t newLength) {
    if (oldLength >= 2 && newLength >= 2) return true;
    LOG_ERROR();
    return false;
}

void shiftTimedKeyframes(Layer* layer, int32_t by) {
    for (Keyframe* k = firstKeyframe(layer); k; k = following(k))
        if (k->kind == KEYFRAME_TIMED) k->frame += by;
}

void removeLayer(Layer* layer) {
    lstRemove(&project.layers, layer);
    freeLayer(layer);
}

void freeKeyframesBefore(Layer* layer, const Keyframe* keep) {
    while (Keyframe* k = firstKeyframe(layer)) {
        if (k == keep) return;
        freeLayerKeyframe(layer, k);
    }
}

void freeKeyframesAfter(Layer* layer, const Keyframe* keep) {
    while (Keyframe* k = lastKeyframe(layer)) {
        if (k == keep) return;
        freeLayerKeyframe(layer, k);
    }
}

void dropMotionPath(Layer* layer) {
    if (!layer->motionPath) return;
    freeMotionPath(layer->motionPath);
    layer->motionPath = nullptr;
}

// A layer always spans at least two frames (the file refuses a layer whose
// first frame is its last). A cut or a scaling that leaves it one frame
// extends its end when the effect has room, else moves its start back, and
// pins its keyframes to the new range. True when the range was changed.
bool keepTwoFrames(Layer* layer, uint32_t length) {
    if (layer->endFrame > layer->startFrame) return false;
    if (layer->startFrame + 1 <= int32_t(length) - 1) layer->endFrame = layer->startFrame + 1;
    else layer->startFrame = layer->endFrame - 1;
    normaliseKeyframes(layer);
    return true;
}

int32_t scaleFrame(int32_t frame, double factor) { return int32_t(std::trunc(double(frame) * factor)); }

// Scales the layer's frames by `factor` and restores its keyframe order.
void scaleLayer(Layer* layer, double factor, uint32_t oldLength, uint32_t newLength) {
    const bool endsLast = layer->endFrame == int32_t(oldLength) - 1;
    layer->startFrame = scaleFrame(layer->startFrame, factor);
    layer->endFrame = endsLast ? int32_t(newLength) - 1 : scaleFrame(layer->endFrame, factor);
    for (Keyframe* k = firstKeyframe(layer); k; k = following(k))
        if (k->kind == KEYFRAME_TIMED) k->frame = scaleFrame(k->frame, factor);
    if (!keepTwoFrames(layer, newLength)) normaliseKeyframes(layer);
}

void scaleProject(uint32_t oldLength, uint32_t newLength) {
    const double factor = double(newLength) / double(oldLength);
    for (Layer* layer = firstLayer(); layer; layer = nextLayer(layer)) scaleLayer(layer, factor, oldLength, newLength);
}

// The keyframe that lies on the cut once it is made: `nearest` when it lies
// there already, else a new keyframe between previous and next. Without
// memory for that one, `nearest` moves onto the cut, so the layer is kept.
Keyframe* keyframeOnCut(Layer* layer, Keyframe* previous, Keyframe* next, Keyframe* nearest, int32_t cut) {
    if (nearest->frame == cut) return nearest;
    if (previous && next)
        if (Keyframe* made = interpolateKeyframeAt(layer, previous, next, cut)) return made;
    nearest->frame = cut;
    return nearest;
}

// The timed keyframe that stands for the whole layer once every other one is
// gone: the last timed keyframe at or before `frame`, else the first.
Keyframe* timedAtOrBefore(Layer* layer, int32_t frame) {
    Keyframe* found = firstKeyframe(layer);
    for (Keyframe* k = found; k; k = following(k))
        if (k->kind == KEYFRAME_TIMED && k->frame <= frame) found = k;
    return found;
}

// Frees every keyframe but `keep`.
void keepOnlyKeyframe(Layer* layer, const Keyframe* keep) {
    freeKeyframesBefore(layer, keep);
    freeKeyframesAfter(layer, keep);
}

// Cuts the first `cut` frames away from a layer that runs across the cut.
// The start-ups repair every layer before they adapt it; a layer given as
// read (its ends path keyframes, its timed keyframes short of the range's
// ends) is cut all the same: its ends are made timed, and when no timed
// keyframe reaches the cut, the last one's look holds from the cut on.
void cutLayerStart(Layer* layer, int32_t cut) {
    trimPathKeyframesToTimed(layer);
    rebuildLayerPath(layer);
    Keyframe* next = firstKeyframe(layer);
    while (next && !(next->kind == KEYFRAME_TIMED && next->frame >= cut)) next = following(next);
    Keyframe* keep = nullptr;
    if (next) {
        keep = keyframeOnCut(layer, previousTimedKeyframe(next), next, next, cut);
        freeKeyframesBefore(layer, keep);
    } else {
        keep = timedAtOrBefore(layer, cut);
        keepOnlyKeyframe(layer, keep);
        keep->frame = cut;
    }
    shiftTimedKeyframes(layer, -cut);
    dropMotionPath(layer);
    layer->endFrame -= cut;
    layer->startFrame = firstKeyframe(layer)->frame;
}

// Cuts a layer that runs across the new last frame `last` at that frame.
// A layer given as read (see cutLayerStart) is cut too: without a timed
// keyframe after the one kept, that one stays where it is; without one at
// or before the cut, the first keyframe alone is kept, on startFrame.
void cutLayerEnd(Layer* layer, int32_t last) {
    trimPathKeyframesToTimed(layer);
    rebuildLayerPath(layer);
    Keyframe* kept = lastKeyframe(layer);
    while (kept && !(kept->kind == KEYFRAME_TIMED && kept->frame <= last))
        kept = static_cast<Keyframe*>(lstGetPrev(kept));
    Keyframe* keep = kept;
    if (!kept) {
        keep = firstKeyframe(layer);
        keep->frame = layer->startFrame;
    } else if (Keyframe* next = nextTimedKeyframe(kept)) {
        keep = keyframeOnCut(layer, kept, next, kept, last);
    }
    freeKeyframesAfter(layer, keep);
    dropMotionPath(layer);
    layer->endFrame = last;
    layer->startFrame = firstKeyframe(layer)->frame;
}

void shrinkAtStart(int32_t cut, uint32_t newLength) {
    Layer* layer = firstLayer();
    while (layer) {
        Layer* next = nextLayer(layer);
        if (layer->endFrame < cut) {
            removeLayer(layer);
        } else if (layer->startFrame >= cut) {
            layer->startFrame -= cut;
            layer->endFrame -= cut;
            shiftTimedKeyframes(layer, -cut);
        } else if (lstCount(&layer->keyframes) == 1) {
            layer->startFrame = 0;
            layer->endFrame -= cut;
            firstKeyframe(layer)->frame = 0;
            keepTwoFrames(layer, newLength);
        } else {
            cutLayerStart(layer, cut);
            keepTwoFrames(layer, newLength);
        }
        layer = next;
    }
}

void shrinkAtEnd(int32_t last, uint32_t newLength) {
    Layer* layer = firstLayer();
    while (layer) {
        Layer* next = nextLayer(layer);
        if (layer->startFrame >= last) {
            removeLayer(layer);
        } else if (layer->endFrame <= last) {
            // unchanged
        } else if (lstCount(&layer->keyframes) == 1) {
            layer->endFrame = last;
        } else {
            cutLayerEnd(layer, last);
            keepTwoFrames(layer, newLength);
        }
        layer = next;
    }
}

// The size of the layer's source for crops, or false when it has none that
// can be read. A clip is always fetched at the project frame size.
bool sourceSizeForCrop(const Layer* layer, int16_t* width, int16_t* height) {
    if (layer->sourceKind == SOURCE_CLIP) {
        *width = frameWidth;
        *height = frameHeight;
        return true;
    }
    return getLayerSourceSize(layer, width, height) == 0;
}

// The keyframe after which a new keyframe at frame f goes: after `previous`
// and after every path keyframe the path passes by frame f.
Keyframe* placeAfter(const Layer* layer, Keyframe* previous, const Keyframe* next, int32_t f) {
    Keyframe* after = previous;
    for (Keyframe* k = following(previous); k && k != next; k = following(k)) {
        if (k->kind != KEYFRAME_PATH || findNearestPathFrame(layer, k) > f) break;
        after = k;
    }
    return after;
}

// The adaptation may have freed the current layer or keyframe: a freed
// layer leaves no selection, a freed keyframe passes to the layer's first.
void keepSelectionValid() {
    bool layerLive = false;
    for (Layer* layer = firstLayer(); layer; layer = nextLayer(layer)) layerLive |= layer == editorState.currentLayer;
    if (!layerLive) {
        editorState.currentLayer = nullptr;
        editorState.currentKeyframe = nullptr;
        return;
    }
    if (editorState.currentKeyframe == &editorState.currentLayer->trackingAnchor) return;
    for (Keyframe* k = firstKeyframe(editorState.currentLayer); k; k = following(k))
        if (k == editorState.currentKeyframe) return;
    editorState.currentKeyframe = firstKeyframe(editorState.currentLayer);
}

}  // namespace

Keyframe* interpolateKeyframeAt(Layer* layer, Keyframe* previous, Keyframe* next, int32_t f) {
    editorState.projectModified = 1;
    const int64_t offset = int64_t(f) - previous->frame;
    const int64_t span = int64_t(next->frame) - previous->frame;
    if (offset <= 0 || offset >= span) {
        LOG_ERROR();
        return nullptr;
    }
    // The source size matters only when one side is uncropped and the other
    // cropped; a source that cannot be read leaves the new keyframe uncropped.
    const bool previousCropped = previous->crop[0] != -1;
    const bool nextCropped = next->crop[0] != -1;
    int16_t sourceWidth = 0, sourceHeight = 0;
    bool cropKnown = true;
    if (previousCropped != nextCropped) cropKnown = sourceSizeForCrop(layer, &sourceWidth, &sourceHeight);

    Keyframe* added = allocRecordOf<Keyframe>();
    if (!added) {
        LOG_ERROR();
        return nullptr;
    }
    const LayerLook look = interpolateKeyframes(previous, next, offset, span, sourceWidth, sourceHeight);
    added->kind = KEYFRAME_TIMED;
    added->frame = f;
    added->segmentShape = SEGMENT_CURVE;
    added->easeOut = EASE_NONE;
    added->easeIn = EASE_NONE;
    added->keepAspect = previous->keepAspect;
    added->rotationDirection = previous->rotationDirection;
    added->width = look.width;
    added->height = look.height;
    added->opacity = look.opacity;
    for (int i = 0; i < 4; ++i) added->crop[i] = cropKnown ? look.crop[i] : int16_t(-1);

    // The position is where the motion path has the layer at f's first field.
    const MotionPath* path = layer->motionPath;
    const int64_t field = 2 * (int64_t(f) - layer->startFrame);
    if (path && path->fieldX && path->fieldY && field >= 0 && field < path->fieldCount) {
        added->x = int16_t(std::trunc(path->fieldX[field]));
        added->y = int16_t(std::trunc(path->fieldY[field]));
    } else {
        LOG_WARNING();  // no usable path: a straight line between the two
        added->x = int16_t(previous->x + std::trunc(double(next->x - previous->x) / double(span) * double(offset)));
        added->y = int16_t(previous->y + std::trunc(double(next->y - previous->y) / double(span) * double(offset)));
    }

    const RotationSplit split = splitRotation(*previous, *next, double(offset), double(span));
    added->rotation = split.angle;
    added->extraTurns = split.turnsAfter;
    previous->extraTurns = split.turnsBefore;

    lstInsert(&layer->keyframes, placeAfter(layer, previous, next, f), added);
    return added;
}

namespace {

// The grown project of one mode: everything later by the added frames, or
// unchanged, or scaled (for any other mode as well).
void growBy(LengthAdaptMode mode, uint32_t oldLength, uint32_t newLength) {
    switch (mode) {
    case ADAPT_AT_START: {
        const int32_t by = int32_t(newLength - oldLength);
        for (Layer* layer = firstLayer(); layer; layer = nextLayer(layer)) {
            layer->startFrame += by;
            layer->endFrame += by;
            shiftTimedKeyframes(layer, by);
        }
        return;
    }
    case ADAPT_AT_END: return;
    case ADAPT_SCALE: break;
    }
    scaleProject(oldLength, newLength);
}

void shrinkBy(LengthAdaptMode mode, uint32_t oldLength, uint32_t newLength) {
    switch (mode) {
    case ADAPT_AT_START: shrinkAtStart(int32_t(oldLength - newLength), newLength); return;
    case ADAPT_AT_END: shrinkAtEnd(int32_t(newLength) - 1, newLength); return;
    case ADAPT_SCALE: break;
    }
    scaleProject(oldLength, newLength);
}

}  // namespace

void growProject(uint32_t oldLength, uint32_t newLength, LengthAdaptMode mode) {
    editorState.projectModified = 1;
    if (!lengthsUsable(oldLength, newLength)) return;
    growBy(mode, oldLength, newLength);
    keepSelectionValid();
    // Whatever the answer, every layer leaves inside the layer rules.
    normaliseProjectKeyframes();
}

void shrinkProject(uint32_t oldLength, uint32_t newLength, LengthAdaptMode mode) {
    editorState.projectModified = 1;
    if (!lengthsUsable(oldLength, newLength)) return;
    shrinkBy(mode, oldLength, newLength);
    keepSelectionValid();
    normaliseProjectKeyframes();
}
