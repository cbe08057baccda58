// Operations on one layer's keyframe list shared by the editor, the archive
// loaders, the length adaptation and the editor's keyframe drawing.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

// The first timed keyframe after `keyframe`, or null; the nearest timed
// keyframe before it, or null. The given keyframe's own kind is not looked at.
Keyframe* nextTimedKeyframe(const Keyframe* keyframe);
Keyframe* previousTimedKeyframe(const Keyframe* keyframe);
// 1 when a timed keyframe of the layer lies on `frame`, else 0.
int hasTimedKeyframeAt(const Layer* layer, int32_t frame);
int countTimedKeyframes(const Layer* layer);
// 1 when a path keyframe lies after `keyframe` and before `later` (or before
// the end of the list when `later` is null), else 0.
int hasPathKeyframesBetween(const Keyframe* keyframe, const Keyframe* later);
// Frees every path keyframe of the layer after `keyframe` and before `later`
// (or the end); timed keyframes on the way are kept.
void deletePathKeyframesBetween(Layer* layer, Keyframe* keyframe, const Keyframe* later);
// Unlinks one keyframe from its layer and frees it, clearing the marks and
// the editor's kept keyframe when they point at it.
void freeLayerKeyframe(Layer* layer, Keyframe* keyframe);

// Pins the first keyframe to startFrame and the last to endFrame, and frees
// the timed keyframes outside the range (the current keyframe passes to the
// keyframe before it), then restores the keyframe rules (normaliseKeyframes).
void clampKeyframesToLayer(Layer* layer);
// Adds dx, dy to the position of every keyframe (16-bit).
void translateKeyframes(Layer* layer, int16_t dx, int16_t dy);
// Smallest and largest x and y over all keyframes.
void getKeyframeBounds(const Layer* layer, int16_t* minX, int16_t* minY, int16_t* maxX, int16_t* maxY);
// The range over which the reference point (px, py) may be dragged when the
// whole path moves with it, so that every keyframe stays inside -W .. 2W - 1
// and -H .. 2H - 1.
void getPathMoveRange(const Layer* layer, int16_t px, int16_t py, int16_t* lowX, int16_t* lowY, int16_t* highX,
                      int16_t* highY);

enum InsertKeyframeResult { INSERT_DONE = 0, INSERT_NO_MEMORY = 1, INSERT_REFUSED = 2 };
// Inserts a new timed keyframe before `keyframe` (before = 1, only for the
// layer's first keyframe) or after it, half way to its timed neighbour, and
// makes it current. The new keyframe is a copy of the template (the keyframe,
// or the timed one before a path keyframe) centred in the frame; no other
// keyframe's look changes. Pushes an undo snapshot only when it inserts.
int insertKeyframe(Layer* layer, Keyframe* keyframe, int before);
// Makes the saved keyframe current again when it is still one of the current
// layer's keyframes, else the layer's first keyframe (leaving tracking mode).
void reselectSavedKeyframe();

// 1 when the user chose another crop for the keyframe in the host's crop
// requester on the layer's source picture, else 0.
int editKeyframeCrop(const Layer* layer, Keyframe* keyframe);
// Gives the keyframe the shape of the layer's source (or of its crop) within
// its present size.
void fitKeyframeToSourceAspect(const Layer* layer, Keyframe* keyframe);
// Width over height of the source's shape fitted into the keyframe's size;
// 1.0 when there is none.
double getSourceAspect(const Layer* layer, Keyframe* keyframe);
// Drops a crop that does not lie inside the layer's source picture.
void validateKeyframeCrop(const Layer* layer, Keyframe* keyframe);

// Splitting the rotation from `from` to `to` (consecutive timed keyframes,
// `span` frames apart) at `offset` frames after `from`: the angle of the new
// keyframe and the extra turns of the two halves, so that the angle at every
// frame stays what it was.
struct RotationSplit {
    double angle;
    uint32_t turnsBefore;  // becomes from's extraTurns
    uint32_t turnsAfter;   // the new keyframe's extraTurns
};
RotationSplit splitRotation(const Keyframe& from, const Keyframe& to, double offset, double span);
