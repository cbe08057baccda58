// The layer renderer: one layer at one moment drawn into a picture that a
// compositor is building.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "model/project.h"
#include "render/interpolation.h"
#include "render/picture.h"

// Who draws a layer, and where.
enum class LayerRenderer { Preview, Output, Editor };

// Draws the layer at a field into the preview composer's picture (Preview)
// or the output frame (Output); position is the layer's place in the list
// from the head (its animation slot).
void renderLayerAtField(LayerRenderer renderer, OpImage* target, const Layer* layer, uint32_t field, int position,
                        double sx, double sy);
// Draws the layer at a frame into an editor picture whose frame starts at
// (x0, y0); zoom is 1, or 3 in the zoom-out view. While the editor drags
// the layer, `dragSource` is the picture drawn in place of its source.
void renderLayerForEditor(OpImage* target, const Layer* layer, int zoom, int16_t x0, int16_t y0, int32_t frame,
                          double sx, double sy, const OpImage* dragSource = nullptr);

struct LayerDrawing {
    LayerRenderer renderer;
    OpImage* target;
    const Layer* layer;
    double sx, sy;                        // project pixels per target pixel
    uint32_t zoom;                        // caption size divisor: 1, or 3 in the editor's zoom-out view
    int16_t x0, y0;                       // the frame's origin in the target (0, 0 but in the editor)
    const OpImage* dragSource = nullptr;  // the editor's dragged picture, or none
};
// The size of the layer picture as it was drawn (after its border and
// rotation: the upright box around the turned picture); 0 x 0 when nothing
// was drawn.
struct DrawnLayerSize {
    int width = 0;
    int height = 0;
};
// Draws a layer whose look and source picture are known: sizes, crop, mask,
// border, soft edge, shadow, rotation, opacity, drawing and caption. Takes
// over the source picture. The three renderers above end here, and so does
// the editor's drawing of a layer at a keyframe, which reads the drawn size.
void drawLayerLook(const LayerDrawing& drawing, const LayerLook& look, Picture source, DrawnLayerSize* drawn = nullptr);
// The layer's caption centred on canvas point (cx, cy) (frame-relative) or
// beside a box of boxWidth x boxHeight around it, by its caption position.
void drawLayerCaption(const LayerDrawing& drawing, const LayerLook& look, int cx, int cy, int boxWidth, int boxHeight);
