// The running-sum box blur of window 2r + 1 with edge pixels repeated, and
// the four blurs built on it. Each costs a fixed amount per pixel whatever the
// radius. A radius below 1 leaves the input untouched.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "render/picture.h"

// Blurs Y, Cb and Cr of a kind-1 picture in place; alpha is kept.
void boxBlurFilter(OpImage* picture, int radius);

// The three enlarging blurs replace the picture in the slot by the blurred
// one and answer true; a radius below 1 leaves it untouched (true). False
// (logged) when the slot is empty or the blurred picture or its working
// arrays cannot be made: the picture is then left as it was.

// The kind-1 picture replaced by one 4r larger each way holding it at
// (2r, 2r) on the colour with alpha 0, alpha and chroma blurred, Y kept.
bool boxBlurColourAlpha(Picture& slot, int radius, uint32_t colour);
// The kind-1 picture replaced by one 4r larger each way: the backdrop's area
// from (x - 2r, y - 2r) with alpha 0 under the picture at (2r, 2r), every
// channel blurred, so the picture's edge fades into what lies beneath.
bool boxBlurWithBackdrop(Picture& slot, int radius, const OpImage* backdrop, int x, int y);
// The mask replaced by one 2r larger each way holding it at (r, r), blurred.
bool featherMask(Picture& slot, int radius);
