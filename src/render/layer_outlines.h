// Dashed outlines of layers: where a layer is, without drawing it.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "model/project.h"

// The layer's outline at a field into the preview composer's picture;
// highlight 1 draws white and blue dashes, 0 white and black.
void drawLayerOutline(OpImage* target, const Layer* layer, uint32_t field, int highlight, double sx, double sy);
// The same at a frame into an editor picture whose frame starts at (x0, y0).
void drawLayerOutlineForEditor(OpImage* target, const Layer* layer, int16_t x0, int16_t y0, int32_t frame,
                               int highlight, double sx, double sy);
