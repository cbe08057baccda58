// Placing a still or animation background: its centred offset under the
// cover fit, the limits of its zoom slider and the range its offset may be
// dragged over.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "editor/session/session_state.h"

// The size a cover-fitted picture of width x height and pixel aspect is
// drawn at on the project frame.
void coveringSize(int width, int height, int aspect, int16_t* coverWidth, int16_t* coverHeight);
// Sets the background's pan: centred on the covering picture under the cover fit,
// else (0, 0).
void centreBackgroundOffset();
// Sets the zoom limits from the background picture, holds the background's zoom
// inside them and gives all three to the zoom slider.
void updateBackgroundZoomLimits();
// The range of the background's pan for the background's fit.
void backgroundPanRanges(int16_t* minimumX, int16_t* minimumY, int16_t* maximumX, int16_t* maximumY);
