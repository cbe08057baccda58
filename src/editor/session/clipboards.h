// The editor's two clipboards: the look of a keyframe, and the border,
// shadow and mask style of a layer. Emptied when the editor opens.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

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
    uint32_t borderOn = 0;
    BorderFill borderFill = {};
    uint32_t borderColour = 0;
    TexturePrefs borderTexture{};
    uint32_t borderTextureChosen = 0;
    uint32_t borderWidth = 0;
    uint32_t softEdge = 0;
    uint32_t shadowSoftness = 0;
    uint32_t shadowOn = 0;
    uint32_t shadowColour = 0;
    ShadowDirection shadowDirection = {};
    uint32_t shadowDistance = 0;
    uint32_t shadowUsesOpacity = 0;
    uint32_t shapeMaskOn = 0;
    TexturePrefs shapeMask{};
    uint32_t shapeMaskChosen = 0;
    uint32_t screenBlend = 0;
};

extern KeyframeClipboard keyframeClipboard;
extern StyleClipboard styleClipboard;
