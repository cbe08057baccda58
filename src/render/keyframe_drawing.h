// The editor's drawing of a layer at a keyframe (layer and tracking modes):
// the current layer at the current keyframe, every other layer at its first
// keyframe, in full or as a dashed box, with its selection frame set for the
// pointer's hit tests and an optional layer-number label.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "model/project.h"
#include "render/editor_view.h"

// The keyframe a layer is drawn at on the keyframe canvas, or null.
const Keyframe* keyframeDrawnFor(const Layer* layer, const EditorView& view);

// Draws the layer in full at its keyframe into the canvas, whose frame
// starts at (x0, y0); factor is 1, or 3 in the zoom-out view. position is
// the layer's number on the label (0: no label).
void renderLayerAtKeyframe(OpImage* canvas, Layer* layer, int factor, int16_t x0, int16_t y0, int position, double sx,
                           double sy, const EditorView& view);
// Draws the layer's dashed box at its keyframe. dragging 1: the current
// layer is being dragged and is outlined (turned when rotating is 1);
// otherwise the current layer gets no outline.
void drawLayerOutlineAtKeyframe(OpImage* canvas, Layer* layer, int16_t x0, int16_t y0, int position, int dragging,
                                int rotating, double sx, double sy, const EditorView& view);
