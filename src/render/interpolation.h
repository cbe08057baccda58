// How a layer looks at a frame between its timed keyframes.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

// A layer's look at one frame. A crop whose left edge is -1 is none (all four
// edges are then -1).
struct LayerLook {
    int16_t width;
    int16_t height;
    int16_t crop[4];   // left, top, right, bottom in source pixels
    uint32_t opacity;  // 0..255
    double rotation;   // degrees; only an angle of exactly 0.0 means none
    double x, y;       // the layer's centre, project pixels
};

// The look of `layer` at frame `frame`, its position taken from entry
// `positionIndex` of the motion path's per-field arrays (field - 2 x
// startFrame). The source size is used only for crops that start or end
// uncropped; pass 0, 0 while it is unknown.
LayerLook interpolateLayerLook(const Layer* layer, int32_t frame, int32_t positionIndex, int16_t sourceWidth,
                               int16_t sourceHeight);
// Size, crop, opacity and rotation num/den of the way from `prev` to `next`
// (den > 0, 0 <= num <= den); the position is prev's own.
LayerLook interpolateKeyframes(const Keyframe* prev, const Keyframe* next, int64_t num, int64_t den,
                               int16_t sourceWidth, int16_t sourceHeight);
