// What the frame compositors and the editor composers share when they draw a
// background: the host's call values they pass, how the background step
// ended, and how a cover's pan is held inside the picture.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "render/picture_access.h"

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

// The pan along one axis held inside the covering picture's excess; a pan
// that no longer fits is corrected in the project.
inline int16_t heldPan(int16_t* pan, double scale, int16_t excess) {
    int16_t shift = truncToEvenInt16(*pan / scale);
    if (shift < 0) {
        *pan = 0;
        shift = 0;
    } else if (shift > excess) {
        *pan = truncToEvenInt16(excess * scale);
        shift = excess;
    }
    return shift;
}

}  // namespace background_steps
