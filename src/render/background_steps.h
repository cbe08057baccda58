// What the frame compositors and the editor composers share when they draw a
// background: the host's call values they pass and how the background step
// ended.
#pragma once

#define VOR_HEADER_LAYER 2
#include "layer_guard.h"

#include <cstdint>

namespace background_steps {

// What a canvas shows where its background could not be drawn.
constexpr uint32_t OPAQUE_BLACK = 0x108080FFu;
constexpr double FULL_OPACITY = 255.0;
constexpr int COMPOSE_BY_ALPHA = 1;
constexpr int CALC_DIMS_FIT = 4;
constexpr uint32_t UNZOOMED = 100;

// How the background step ended.
enum class Background {
    Drawn,  // the layers follow
    Alone,  // the canvas is returned at once, without layers
    Failed  // no picture: the canvas is freed
};

}  // namespace background_steps
