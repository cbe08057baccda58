// Pictures of a layer's text: the text of a text layer sized to fill the
// layer's width, and the caption any layer may carry. The host's title
// library renders them; these decide the size it is asked for.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "model/project.h"

// The percent at which a text layer's text is as wide as its widest
// keyframe; 0 for a null layer, a layer that is not a text layer, or a text
// that renders no picture or one of no width.
uint32_t computeTextFitPercent(const Layer* layer);

// An empty text is a layer with nothing to show, not a failure: its
// renderings are null and nobody logs them.
inline bool layerTextEmpty(const Layer* layer) { return layer->text[0] == 0; }

// A text layer's text fitted to targetWidth, or a layer's caption at its own
// size (absolute: a percent at a reference width of 4096, divided by
// sizeDivisor; relative: a share of targetWidth). The title library's three
// values and text box are passed on (any out pointer may be null); the box
// is four -1 when nothing is rendered. Null when nothing can be rendered.
OpImage* renderLayerText(const Layer* layer, int32_t* value1, int32_t* value2, int32_t* value3, int16_t textBox[4],
                         uint32_t sizeDivisor, int targetWidth, int referenceWidth);

// A text layer's text at the percent render start-up stored in
// layerTextPercents for the layer's position; null without one.
OpImage* renderLayerTextForOutput(const Layer* layer, int32_t* value1, int32_t* value2, int32_t* value3,
                                  int16_t textBox[4], int position);
