// Masks and alpha operations of the layer pipeline. Masks are kind-3
// pictures (one byte a pixel, 0 outside, 255 inside); colour pictures are
// kind 1. A smaller picture applied centred to a larger one goes to
// ((W - w) / 2, (H - h) / 2). None of these clip: the caller hands in the
// sizes each one names (checked by assertions in debug builds).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "host/tx.h"
#include "render/picture.h"

// A mask byte above this is inside when a mask decides alpha.
constexpr uint32_t MASK_INSIDE_ABOVE = 10;
// Alpha below this is dropped to 0.
constexpr uint32_t FAINT_ALPHA_BELOW = 10;
// A scaled mask texture byte of this or more is inside.
constexpr uint32_t TEXTURE_INSIDE_FROM = 240;
// A shadow mask byte above this is coloured.
constexpr uint32_t SHADOW_COLOURED_ABOVE = 40;

// Alpha 0 wherever the mask (same size) is 10 or below.
void clearAlphaByMask(OpImage* picture, const OpImage* mask);
// Every alpha below 10 becomes 0.
void dropFaintAlpha(OpImage* picture);
// Copies the source centred into the destination through a mask of the
// source's size: mask 0 keeps the destination, above 10 copies, 1..10 copies
// with alpha 0.
void copyCentredThroughMask(OpImage* destination, const OpImage* source, const OpImage* mask);
// The picture replaced by one of the mask's size holding it centred, each
// alpha limited by the mask byte. False (logged; the picture left as it was)
// when the slot is empty, no mask is given or the new picture cannot be made.
bool limitAlphaByMask(Picture& slot, const OpImage* mask);
// The mask texture scaled to width x height, holding only 0 and 255; null on
// failure.
OpImage* loadMaskTexture(const TexturePrefs* prefs, int width, int height);
// The byte at (x, y), 0 outside the mask.
uint8_t getMaskPixel(const OpImage* mask, int x, int y);
// The outline of the mask's shape in a new width x height mask: the brush,
// scaled to 2b x 2b, stamped on every edge pixel of the shape placed at
// (b, b). Null on failure.
OpImage* outlineMask(const OpImage* mask, int width, int height, int halfBrush);
// A new mask with every byte x level / 255; null on failure.
OpImage* scaleMask(const OpImage* mask, uint32_t level);
// A shadow mask from the picture's luma (level x Y / 255) where the region
// mask is not 0, over the outline x level / 255 when an outline is given.
// Null on failure.
OpImage* lumaShadowMask(const OpImage* picture, const OpImage* outline, const OpImage* region, uint32_t level);
// A new colour picture of the mask's size: the colour where the mask is above
// 40, its alpha scaled by the mask byte; transparent black elsewhere. Null on
// failure.
OpImage* colouriseMask(const OpImage* mask, uint32_t colour);
// The larger mask cleared wherever the smaller one (centred) is not 0.
void cutMask(OpImage* larger, const OpImage* smaller);
// The larger mask set to 255 inside the smaller one's area wherever either is
// not 0.
void uniteMask(OpImage* larger, const OpImage* smaller);
