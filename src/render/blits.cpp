/*
 * Fills, scales and copies rectangles of pictures, either unconditionally or pixel by pixel under
 * an alpha or mask test. Each operation works out its rectangle first and then hands the rows out
 * in bands; a band writes only its own destination rows, so bands do not depend on each other. The
 * OpImage functions find rows through the picture's own row access, the raw-pointer ones through
 * row lengths counted in pixels. Only blitClearKey clips; elsewhere the caller must keep the
 * rectangle inside, since the assertions are gone in release builds.
 */
#include "render/blits.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "render/picture_access.h"
#include "render/row_bands.h"

namespace {

// Used in assertions alone, hence maybe_unused for builds without them. The far edge may touch the
// border: x 10 with width 5 fits a picture 15 wide, width 6 does not.
[[maybe_unused]] bool fitsInside(const OpImage* picture, int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= picture->width &&
           y + height <= picture->height;
}

}  // namespace

// The slot is replaced only after the host has scaled successfully. On a failure the new picture
// is released by its own holder and the slot keeps the old one.
bool scalePicture(Picture& slot, int width, int height) {
    if (!slot) return false;
    Picture scaled(opAllocImage(width, height, int(slot->kind), OP_ALLOC_PLAIN));
    if (!scaled || opScaleImage(slot.get(), scaled.get(), 0) != 0) return false;
    slot = std::move(scaled);
    return true;
}

void fillRect(OpImage* picture, int x, int y, int width, int height, uint32_t word) {
    if (!picture) return;
    assert(picture->kind == OP_KIND_COLOUR && fitsInside(picture, x, y, width, height));
    forEachRowBandBuilt(height, width, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int row = firstRow; row < endRow; ++row) {
            uint32_t* __restrict out = colourRow(picture, y + row) + x;
            for (int col = 0; col < width; ++col) out[col] = word;
        }
    });
}

// Works for colour pictures and masks alike, because rows are addressed as bytes and both offset
// and length are multiplied by pixelStep: x 10 in a colour picture of 4 bytes a pixel starts at
// byte 40. Source and destination must not overlap, as memcpy requires.
void blitImage(const OpImage* source, OpImage* destination, int16_t x, int16_t y) {
    if (!source || !destination) return;
    assert(source->kind == destination->kind && source->pixelStep == destination->pixelStep);
    assert(fitsInside(destination, x, y, source->width, source->height));
    const size_t bytes = size_t(source->width) * size_t(source->pixelStep);
    forEachRowBand(source->height, source->width, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row)
            std::memcpy(maskRow(destination, y + row) + size_t(x) * size_t(destination->pixelStep),
                        maskRow(source, row), bytes);
    });
}

// A test, not a blend: a pixel of alpha 1 replaces the destination word as completely as one of
// alpha 255, alpha included.
void blitKeyed(const OpImage* source, OpImage* destination, int16_t x, int16_t y) {
    if (!source || !destination) return;
    assert(source->kind == OP_KIND_COLOUR && destination->kind == OP_KIND_COLOUR);
    assert(fitsInside(destination, x, y, source->width, source->height));
    const int w = source->width;
    forEachRowBandBuilt(source->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int row = firstRow; row < endRow; ++row) {
            const uint32_t* __restrict in = colourRow(source, row);
            uint32_t* __restrict out = colourRow(destination, y + row) + x;
            // Where the source alpha is 0 the destination's own word is written back, so every
            // pixel of the rectangle is stored, changed or not.
            for (int col = 0; col < w; ++col) out[col] = alphaOf(in[col]) ? in[col] : out[col];
        }
    });
}

namespace {

// One axis of blitClearKey: the destination (of `length` pixels) shows the
// source (of sourceLength) from `position` on. Sets where the copy starts in
// both and how long it is (0 or less: nothing).
void clipReadAxis(int position, int length, int sourceLength, int* destinationStart, int* sourceStart, int* count) {
    *destinationStart = 0;
    *sourceStart = position;
    // The destination begins before the source: position -20, length 100 and source length 50 give
    // destination start 20, source start 0 and 80 pixels left, which the last line cuts to 50.
    if (position < 0) {
        *destinationStart = -position;
        *sourceStart = 0;
        // Position is negative here, so this shortens the length; at -120 with length 100 it
        // becomes -20, which the caller takes as nothing to copy.
        length += position;
    } else if (position + length > sourceLength) {
        // The destination reaches past the source's end: position 30 with source length 50 leaves
        // 20 pixels, and position 60 gives -10, nothing.
        length = sourceLength - position;
    }
    *count = length < sourceLength ? length : sourceLength;
}

}  // namespace

// Here x and y are places in the source, the reverse of blitImage and blitKeyed. Destination
// pixels that the source does not cover keep their words, so the caller fills them beforehand.
void blitClearKey(const OpImage* source, OpImage* destination, int16_t x, int16_t y) {
    if (!source || !destination) return;
    assert(source->kind == OP_KIND_COLOUR && destination->kind == OP_KIND_COLOUR);
    int dstX, dstY, srcX, srcY, w, h;
    clipReadAxis(x, destination->width, source->width, &dstX, &srcX, &w);
    clipReadAxis(y, destination->height, source->height, &dstY, &srcY, &h);
    if (w <= 0 || h <= 0) return;
    forEachRowBandBuilt(h, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int row = firstRow; row < endRow; ++row) {
            const uint32_t* __restrict in = colourRow(source, srcY + row) + srcX;
            uint32_t* __restrict out = colourRow(destination, dstY + row) + dstX;
            // The alpha is the low byte: 0x108080FF is stored as 0x10808000, with luma and chroma
            // unchanged.
            for (int col = 0; col < w; ++col) out[col] = in[col] & 0xFFFFFF00u;
        }
    });
}

// The two buffers may have different row lengths. With a source row length of 720, sourceX 10 and
// sourceY 2, the first word read is number 1450.
void copyPixelRect(const uint32_t* source, int sourceRowLength, uint32_t* destination, int destinationRowLength,
                   int sourceX, int sourceY, int destinationX, int destinationY, int width, int height) {
    // A negative width has to stop here, since its conversion to size_t would give memcpy an
    // enormous length.
    if (!source || !destination || width <= 0) return;
    forEachRowBand(height, width, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row)
            std::memcpy(destination + size_t(destinationY + row) * size_t(destinationRowLength) + destinationX,
                        source + size_t(sourceY + row) * size_t(sourceRowLength) + sourceX,
                        size_t(width) * sizeof(uint32_t));
    });
}

namespace {

// Copies a source word where the shape value at the same place (a key
// word's alpha or a mask byte) is 252 or more.
template <typename Shape>
void copyWhereInside(const Shape* shape, const uint32_t* source, int rowLength, uint32_t* destination,
                     int destinationRowLength, int sourceX, int sourceY, int destinationX, int destinationY, int width,
                     int height) {
    // The restrict pointers below promise that the destination overlaps neither the shape nor the
    // source, so a filtered region cannot be copied back over its own key.
    if (!shape || !source || !destination) return;
    forEachRowBandBuilt(height, width, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int row = firstRow; row < endRow; ++row) {
            // One offset serves both shape and source, which is why they must share a row length
            // and be laid out alike.
            size_t from = size_t(sourceY + row) * size_t(rowLength) + size_t(sourceX);
            const Shape* __restrict k = shape + from;
            const uint32_t* __restrict in = source + from;
            uint32_t* __restrict out =
                destination + size_t(destinationY + row) * size_t(destinationRowLength) + destinationX;
            // The low byte is a key word's alpha, and for a mask byte the masking changes nothing.
            // A value of 252 copies the source word whole, and 251 keeps the destination's;
            // nothing is mixed at the edge.
            for (int col = 0; col < width; ++col)
                out[col] = (uint32_t(k[col]) & 0xFF) >= KEY_INSIDE_FROM ? in[col] : out[col];
        }
    });
}

}  // namespace

// The key's luma and chroma play no part; only its alpha decides.
void maskedCopyByKey(const uint32_t* key, const uint32_t* source, int rowLength, uint32_t* destination,
                     int destinationRowLength, int sourceX, int sourceY, int destinationX, int destinationY, int width,
                     int height) {
    copyWhereInside(key, source, rowLength, destination, destinationRowLength, sourceX, sourceY, destinationX,
                    destinationY, width, height);
}

// The same copy with one byte a pixel as the shape, so rowLength counts bytes in the mask and
// words in the source.
void maskedCopyByMask(const uint8_t* mask, const uint32_t* source, int rowLength, uint32_t* destination,
                      int destinationRowLength, int sourceX, int sourceY, int destinationX, int destinationY, int width,
                      int height) {
    copyWhereInside(mask, source, rowLength, destination, destinationRowLength, sourceX, sourceY, destinationX,
                    destinationY, width, height);
}
