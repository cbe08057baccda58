// Tracking results become keyframes: the layer's keyframes are replaced by
// timed keyframes that follow the centre of the tracked box.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

// Replaces the layer's keyframes with one timed keyframe per interval-th
// result (and the last), offset from the tracking anchor by the box centre's
// movement and smoothed by a moving average when smoothing is not 0, and
// gives the layer the tracking range as its own. False (logged), with the
// keyframes and the range as they were, when the layer holds no result, its
// results do not cover its tracking range one per frame, or the new
// keyframes cannot be made. The editor's current keyframe, kept
// keyframe and the layer's marks never point at a freed keyframe after it:
// a current keyframe of the layer becomes its first new one, the others
// are cleared. The motion path is the caller's to release and rebuild.
bool makeKeyframesFromTracking(Layer* layer, uint32_t interval, uint32_t smoothing);
