// Filling and copying rectangles of pictures. Positions are destination
// pixels and may be negative only where an operation clips; the others keep
// the rectangle inside both pictures (checked by assertions in debug
// builds). Row lengths are in pixels.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "render/picture.h"

// A key or mask value of this or more counts as fully inside when a filtered
// region is copied back.
constexpr uint32_t KEY_INSIDE_FROM = 252;

// The picture replaced by one of its kind and width x height holding it
// resampled by the host. False (not logged; the picture left as it was) when
// the slot is empty or the new picture cannot be made.
bool scalePicture(Picture& slot, int width, int height);
// Every word of the rectangle of a kind-1 picture set to `word`.
void fillRect(OpImage* picture, int x, int y, int width, int height, uint32_t word);
// Every source row copied whole into the destination (same kind) at (x, y).
void blitImage(const OpImage* source, OpImage* destination, int16_t x, int16_t y);
// Every source pixel whose alpha is not 0 copied to the destination at (x, y).
void blitKeyed(const OpImage* source, OpImage* destination, int16_t x, int16_t y);
// The destination, from its own top-left, receives the source's pixels from
// (x, y) on with alpha 0, clipped to the source.
void blitClearKey(const OpImage* source, OpImage* destination, int16_t x, int16_t y);
// A rectangle of 32-bit words copied row by row.
void copyPixelRect(const uint32_t* source, int sourceRowLength, uint32_t* destination, int destinationRowLength,
                   int sourceX, int sourceY, int destinationX, int destinationY, int width, int height);
// A source word copied where the key word at the same place has alpha 252 or
// more; key and source share one row length.
void maskedCopyByKey(const uint32_t* key, const uint32_t* source, int rowLength, uint32_t* destination,
                     int destinationRowLength, int sourceX, int sourceY, int destinationX, int destinationY, int width,
                     int height);
// A source word copied where the mask byte at the same place is 252 or more;
// mask and source share one row length.
void maskedCopyByMask(const uint8_t* mask, const uint32_t* source, int rowLength, uint32_t* destination,
                      int destinationRowLength, int sourceX, int sourceY, int destinationX, int destinationY, int width,
                      int height);
