// Tracking results become keyframes: the layer's keyframes are replaced by
// timed keyframes that follow the centre of the tracked box.
#pragma once

#define VOR_HEADER_LAYER 2
#include "layer_guard.h"

#include <cstdint>

#include "vornimate4/project.h"

// Replaces the layer's keyframes with one timed keyframe per interval-th
// result (and the last), offset from the tracking anchor by the box centre's
// movement and smoothed by a moving average when smoothing is not 0.
void makeKeyframesFromTracking(Layer* layer, uint32_t interval, uint32_t smoothing);
