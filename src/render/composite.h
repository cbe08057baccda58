// Drawing a layer picture onto the canvas by its alpha.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"

// Alpha from which a layer pixel replaces the canvas pixel, and up to which
// it leaves the canvas alone; between the two it blends.
constexpr uint32_t COMPOSITE_REPLACE_FROM = 252;
constexpr uint32_t COMPOSITE_KEEP_UP_TO = 3;

// Draws the layer picture onto the canvas with its top-left at (x, y),
// clipped to the canvas. Both kind 1: by alpha (252 and more replaces, 4..251
// blends to alpha 255, 3 and less keeps the canvas). Both kind 3: bytes
// copied. 0; -1 (logged) for any other pair of kinds.
int compositeLayer(const OpImage* layer, OpImage* canvas, int16_t x, int16_t y);
