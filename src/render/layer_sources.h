// The pictures that layers and backgrounds show: clip frames read field by
// field from the host's video store, the clip of a layer, a layer's source
// picture and size, and two keyframe counts for drawing path keyframes.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/nsl.h"
#include "host/op.h"
#include "model/project.h"

// The frame made of video-store fields n and n + 1, de-interlaced when
// `deinterlace` is 1 (and noDeinterlace is clear), as a new kind-1 picture of
// width x height (the made frame itself at the project frame size); null on
// failure. The caller frees it.
OpImage* fetchClipFrame(int32_t firstField, int16_t width, int16_t height, int deinterlace);
// The same, de-interlaced unless noDeinterlace is set, always resampled into
// a new picture of width x height.
OpImage* fetchClipFrameScaled(int32_t firstField, int16_t width, int16_t height);
// The clip of the host's scene list with that unique id, or null.
AVRecord* findClipById(uint32_t uniqueId);
// The frame of a clip layer's clip shown at a field (the clip plays in a
// loop from the layer's first frame), at the project frame size; null when the
// clip is gone (not logged) or the fetch fails (logged).
OpImage* fetchLayerClipFrame(const Layer* layer, int64_t field, int deinterlace);
// Path keyframes between a timed keyframe and the next timed one; 0 for a
// path keyframe.
int countPathKeyframesAfter(const Keyframe* keyframe);
// Keyframes strictly between a timed keyframe and a later one of its list;
// 0 when the first is not timed.
int countKeyframesBetween(const Keyframe* keyframe, const Keyframe* later);
// The layer's source picture at full size for the editor, owned by the
// caller; null for layers drawn as outlines, colour, text and filter layers
// and on failure.
OpImage* fetchLayerSourcePicture(const Layer* layer);
// An animation's first picture, the animation closed again; null (logged
// when it does not open, which *opened tells) on failure.
OpImage* firstAnimationPicture(const TexturePrefs* animation, bool* opened);
// 0 with the size of the layer's source in *width and *height; -1 (outputs
// untouched) when it has none or it cannot be read.
int getLayerSourceSize(const Layer* layer, int16_t* width, int16_t* height);
