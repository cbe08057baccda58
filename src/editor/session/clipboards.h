// The editor's two clipboards: the look of a keyframe, and the border,
// shadow and mask style of a layer. Emptied when the editor opens.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "host/tx.h"
#include "model/project.h"

struct KeyframeClipboard {
    uint32_t valid = 0;
    int16_t x = 0, y = 0;
    uint16_t crop[4] = {0, 0, 0, 0};
    int16_t width = 0, height = 0;
    uint32_t keepAspect = 0;
    uint32_t opacity = 0;
    double rotation = 0;
    RotationDirection rotationDirection = {};
    uint32_t extraTurns = 0;
};

struct StyleClipboard {
    uint32_t valid = 0;
    LayerStyle style{};
};

extern KeyframeClipboard keyframeClipboard;
extern StyleClipboard styleClipboard;
