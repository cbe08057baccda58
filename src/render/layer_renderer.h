// The layer renderer: one layer at one moment drawn into a picture that a
// compositor is building.
#pragma once

#include <cstdint>

#include "host/op.h"
#include "vornimate4/project.h"

// Draws the layer at a field into the preview composer's picture; position
// is the layer's place in the list from the head (its animation slot).
void renderLayerForPreview(OpImage* target, const Layer* layer, uint32_t field, int position, double sx, double sy);
// Draws the layer at a field into the output frame.
void renderLayerForOutput(OpImage* target, const Layer* layer, uint32_t field, int position, double sx, double sy);
// Draws the layer at a frame into an editor picture whose frame starts at
// (x0, y0); zoom is 1, or 3 in the zoom-out view.
void renderLayerForEditor(OpImage* target, const Layer* layer, int zoom, int16_t x0, int16_t y0, int32_t frame,
                          double sx, double sy);
