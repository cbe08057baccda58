#include "render/keyframe_helpers.h"

#include <cmath>
#include <initializer_list>

#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/keyframe_rules.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

Keyframe* firstKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }
Keyframe* lastKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetLast(&layer->keyframes)); }
Keyframe* following(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetNext(keyframe)); }
Keyframe* preceding(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetPrev(keyframe)); }

// The angle swept from one angle to another in a direction without extra
// turns, as the interpolation counts it: 0 .. below 360 when increasing,
// above -360 .. 0 when decreasing (for angles within 0 .. below 360).
double directSweep(double fromAngle, double toAngle, bool increasing) {
    if (increasing) return toAngle >= fromAngle ? toAngle - fromAngle : (360.0 - fromAngle) + toAngle;
    return fromAngle >= toAngle ? toAngle - fromAngle : -((360.0 - toAngle) + fromAngle);
}

// The extra turns that make the stretch from one angle to another sweep
// `amount` degrees; -1 when no whole number of turns does.
long turnsForSweep(double fromAngle, double toAngle, bool increasing, double amount) {
    const double rest =
        increasing ? amount - directSweep(fromAngle, toAngle, true) : directSweep(fromAngle, toAngle, false) - amount;
    const double turns = std::round(rest / 360.0);
    if (turns < 0.0 || std::fabs(rest - turns * 360.0) > 1e-6) return -1;
    return long(turns);
}

double normaliseAngle(double angle) {
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0) angle += 360.0;
    return angle >= 360.0 ? angle - 360.0 : angle;
}

}  // namespace

Keyframe* nextTimedKeyframe(const Keyframe* keyframe) {
    if (!keyframe) return nullptr;
    for (Keyframe* k = following(keyframe); k; k = following(k))
        if (k->kind == KEYFRAME_TIMED) return k;
    return nullptr;
}

Keyframe* previousTimedKeyframe(const Keyframe* keyframe) {
    if (!keyframe) return nullptr;
    for (Keyframe* k = preceding(keyframe); k; k = preceding(k))
        if (k->kind == KEYFRAME_TIMED) return k;
    return nullptr;
}

int hasTimedKeyframeAt(const Layer* layer, int32_t frame) {
    if (!layer) return 0;
    for (const Keyframe* k = firstKeyframe(layer); k; k = following(k))
        if (k->kind == KEYFRAME_TIMED && k->frame == frame) return 1;
    return 0;
}

int countTimedKeyframes(const Layer* layer) {
    if (!layer) return 0;
    int count = 0;
    for (const Keyframe* k = firstKeyframe(layer); k; k = following(k)) count += k->kind == KEYFRAME_TIMED;
    return count;
}

int hasPathKeyframesBetween(const Keyframe* keyframe, const Keyframe* later) {
    if (!keyframe) return 0;
    for (const Keyframe* k = following(keyframe); k && k != later; k = following(k))
        if (k->kind == KEYFRAME_PATH) return 1;
    return 0;
}

void freeLayerKeyframe(Layer* layer, Keyframe* keyframe) {
    if (layer->markA == keyframe) layer->markA = nullptr;
    if (layer->markB == keyframe) layer->markB = nullptr;
    forgetKeyframe(keyframe);
    lstRemove(&layer->keyframes, keyframe);
    freeRecord(keyframe);
}

void deletePathKeyframesBetween(Layer* layer, Keyframe* keyframe, const Keyframe* later) {
    if (!layer || !keyframe) return;
    Keyframe* k = following(keyframe);
    while (k && k != later) {
        Keyframe* next = following(k);
        if (k->kind == KEYFRAME_PATH) freeLayerKeyframe(layer, k);
        k = next;
    }
}

void clampKeyframesToLayer(Layer* layer) {
    if (!layer || !firstKeyframe(layer)) return;
    firstKeyframe(layer)->frame = layer->startFrame;
    if (lstCount(&layer->keyframes) > 1) lastKeyframe(layer)->frame = layer->endFrame;
    Keyframe* k = firstKeyframe(layer);
    while (k) {
        Keyframe* next = following(k);
        if (k->kind == KEYFRAME_TIMED && (k->frame < layer->startFrame || k->frame > layer->endFrame)) {
            if (k == editorState.currentKeyframe) {
                editorState.currentKeyframe = preceding(k);
                if (editorState.currentKeyframe) editorState.currentFrame = editorState.currentKeyframe->frame;
            }
            freeLayerKeyframe(layer, k);
        }
        k = next;
    }
    // The pinned ends may now share a frame with a keyframe kept inside the
    // range, and a removal may leave a straight stretch running into path
    // keyframes: both would make the layer unreadable or unbuildable.
    normaliseKeyframes(layer);
}

void translateKeyframes(Layer* layer, int16_t dx, int16_t dy) {
    if (!layer) return;
    for (Keyframe* k = firstKeyframe(layer); k; k = following(k)) {
        k->x = int16_t(k->x + dx);
        k->y = int16_t(k->y + dy);
    }
}

void getKeyframeBounds(const Layer* layer, int16_t* minX, int16_t* minY, int16_t* maxX, int16_t* maxY) {
    const Keyframe* k = layer ? firstKeyframe(layer) : nullptr;
    if (!k) return;
    *minX = *maxX = k->x;
    *minY = *maxY = k->y;
    for (; k; k = following(k)) {
        if (k->x < *minX) *minX = k->x;
        if (k->x > *maxX) *maxX = k->x;
        if (k->y < *minY) *minY = k->y;
        if (k->y > *maxY) *maxY = k->y;
    }
}

void getPathMoveRange(const Layer* layer, int16_t px, int16_t py, int16_t* lowX, int16_t* lowY, int16_t* highX,
                      int16_t* highY) {
    int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    getKeyframeBounds(layer, &minX, &minY, &maxX, &maxY);
    *lowX = int16_t(px - frameWidth - minX);
    *lowY = int16_t(py - frameHeight - minY);
    *highX = int16_t(px + 2 * frameWidth - 1 - maxX);
    *highY = int16_t(py + 2 * frameHeight - 1 - maxY);
}

RotationSplit splitRotation(const Keyframe& from, const Keyframe& to, double offset, double span) {
    const bool increasing = from.rotationDirection == ROTATE_INCREASING;
    const double turns = 360.0 * double(from.extraTurns);
    const double sweep = directSweep(from.rotation, to.rotation, increasing) + (increasing ? turns : -turns);
    // The same arithmetic as the interpolation, so that the new keyframe
    // holds exactly the angle the layer had at that frame.
    const double sweptBefore = sweep / span * offset;
    const double angle = normaliseAngle(sweptBefore + from.rotation);

    // The angle is kept within 0 .. below 360; only when a keyframe's own
    // angle lies outside that range may one turn more or less fit better.
    for (double candidate : {angle, angle - 360.0, angle + 360.0}) {
        const long before = turnsForSweep(from.rotation, candidate, increasing, sweptBefore);
        const long after = turnsForSweep(candidate, to.rotation, increasing, sweep - sweptBefore);
        if (before >= 0 && after >= 0) return {candidate, uint32_t(before), uint32_t(after)};
    }
    return {angle, 0, 0};
}

int insertKeyframe(Layer* layer, Keyframe* keyframe, int before) {
    if (!layer || !keyframe) return INSERT_REFUSED;
    const int32_t start = layer->startFrame;
    const int32_t end = layer->endFrame;
    if (uint32_t(countTimedKeyframes(layer)) >= uint32_t(end - start + 1)) return INSERT_REFUSED;

    const bool keyframeTimed = keyframe->kind == KEYFRAME_TIMED;
    Keyframe* previous;
    Keyframe* next;
    if (before == 1) {
        previous = previousTimedKeyframe(keyframe);
        next = keyframeTimed ? keyframe : nextTimedKeyframe(keyframe);
    } else {
        previous = keyframeTimed ? keyframe : previousTimedKeyframe(keyframe);
        next = nextTimedKeyframe(keyframe);
    }

    // Where the new keyframe goes, and what the neighbour moved aside gets.
    // Every refusal is found before anything changes, so a refusal leaves
    // the list, the frames and the undo history untouched.
    int32_t frame;
    Keyframe* moved = nullptr;
    int32_t movedFrame = 0;
    if (!previous) {
        frame = start;
        Keyframe* formerFirst = next;
        if (formerFirst && formerFirst == lastKeyframe(layer)) {
            moved = formerFirst;
            movedFrame = end;
        } else if (Keyframe* second = nextTimedKeyframe(formerFirst)) {
            moved = formerFirst;
            movedFrame = formerFirst->frame + (second->frame - formerFirst->frame) / 2;
            if (movedFrame == frame) return INSERT_REFUSED;
        }
    } else if (!next) {
        frame = end;
        Keyframe* formerLast = previous;
        if (formerLast == firstKeyframe(layer)) {
            moved = formerLast;
            movedFrame = start;
        } else if (Keyframe* beforeLast = previousTimedKeyframe(formerLast)) {
            moved = formerLast;
            movedFrame = beforeLast->frame + (end - beforeLast->frame) / 2;
            if (movedFrame == beforeLast->frame) return INSERT_REFUSED;
        }
    } else {
        if (previous->frame == next->frame - 1) return INSERT_REFUSED;
        frame = previous->frame + (next->frame - previous->frame) / 2;
    }

    Keyframe* added = allocRecordOf<Keyframe>();
    if (!added) return INSERT_NO_MEMORY;
    const Keyframe* model = keyframeTimed ? keyframe : previousTimedKeyframe(keyframe);
    *added = model ? *model : *keyframe;
    added->node = ListNode{nullptr, nullptr};
    added->kind = KEYFRAME_TIMED;
    added->x = int16_t(frameWidth / 2);
    added->y = int16_t(frameHeight / 2);
    added->frame = frame;

    // A fresh keyframe made from the template: its rotation, direction and
    // extra turns are the template's, and no other keyframe changes.
    pushUndoSnapshot();
    lstInsert(&layer->keyframes, before == 1 ? preceding(keyframe) : keyframe, added);
    if (moved) moved->frame = movedFrame;

    editorState.projectModified = 1;
    editorState.currentKeyframe = added;
    editorState.currentFrame = added->frame;
    rebuildLayerPath(layer);
    callRefreshToolBar();
    callRefreshMotionTab();
    callRedrawEditorScreen();
    return INSERT_DONE;
}

void reselectSavedKeyframe() {
    if (!editorState.currentLayer) return;
    Keyframe* chosen = firstKeyframe(editorState.currentLayer);
    for (Keyframe* k = chosen; k; k = following(k))
        if (k == editorState.savedKeyframe) chosen = k;
    editorState.currentKeyframe = chosen;
    if (chosen) editorState.currentFrame = chosen->frame;
}
