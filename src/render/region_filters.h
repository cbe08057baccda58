// The filters of a filter layer (mosaic, blur, tint) and the region filters
// that apply one to the canvas under a layer's shape, or outside it.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "model/project.h"

// Cells of averaged Y, Cb, Cr (alpha 255), `size` wide and half as tall,
// anchored on the picture's centre; in place on a kind-1 picture.
void mosaicFilter(OpImage* picture, uint32_t size);
// Every pixel mixed with the colour by the colour's alpha byte, alpha 255;
// in place on a kind-1 picture.
void tintFilter(OpImage* picture, uint32_t colour);

// Filters the kind-1 canvas under the shape of a kind-1 layer picture (its
// alpha) placed with its top-left at (x, y); with `outside` set, everywhere
// but under the shape. Filter kind 1 mosaic of `size`, 2 blur of radius
// size / 2, any other tint with `tintColour`. 0; -1 (logged) when the work
// picture cannot be made or a picture has the wrong kind, the canvas then
// unchanged.
int filterRegionByLayer(FilterKind filterKind, uint32_t size, uint32_t tintColour, uint32_t outside,
                        const OpImage* layerPicture, OpImage* canvas, int16_t x, int16_t y);
// The same with a kind-3 mask as the shape.
int filterRegionByMask(FilterKind filterKind, uint32_t size, uint32_t tintColour, uint32_t outside, const OpImage* mask,
                       OpImage* canvas, int16_t x, int16_t y);
