// The running-sum box blur of window 2r + 1 with edge pixels repeated, and
// the four blurs built on it. Each costs a fixed amount per pixel whatever the
// radius. A radius below 1 leaves the input untouched.
#pragma once

#define VOR_HEADER_LAYER 2
#include "layer_guard.h"

#include <cstdint>

#include "host/op.h"

// Blurs Y, Cb and Cr of a kind-1 picture in place; alpha is kept.
void boxBlurFilter(OpImage* picture, int radius);
// A new picture 4r larger each way holding the kind-1 picture at (2r, 2r) on
// the colour with alpha 0, alpha and chroma blurred, Y kept. Frees the input;
// on failure the input comes back unchanged.
OpImage* boxBlurColourAlpha(OpImage* picture, int radius, uint32_t colour);
// A new picture 4r larger each way: the backdrop's area from (x - 2r, y - 2r)
// with alpha 0 under the picture at (2r, 2r), every channel blurred, so the
// picture's edge fades into what lies beneath. Frees the input; on failure
// the input comes back unchanged.
OpImage* boxBlurWithBackdrop(OpImage* picture, int radius, const OpImage* backdrop, int x, int y);
// A new mask 2r larger each way holding the mask at (r, r), blurred. Frees
// the input; on failure the input comes back unchanged.
OpImage* featherMask(OpImage* mask, int radius);
