// The fitted background kept across fields and redraws: a still (or an
// animation picture) is resampled to the canvas afresh only when its pixels
// or the size asked for changed. The same source resampled to the same size
// gives the same bytes, so a kept result is handed out as a new picture
// holding those bytes, without asking the host to scale again.
#pragma once

#define VOR_HEADER_LAYER 2
#include "layer_guard.h"

#include <cstdint>

#include "host/op.h"

// opScaleImage (source, destination) for a background picture: the host
// scales, or the bytes kept from an earlier scaling of the same source pixels
// to the same size are copied in (answer 0). Answers what opScaleImage
// answered; a failed scaling is not kept.
int scaleBackground(const OpImage* source, OpImage* destination);
// Forgets every kept result (render end, editor clean-up, tests).
void forgetKeptBackgrounds();
