#include "render/blits.h"

#include <cassert>
#include <cstring>

#include "render/picture_access.h"

namespace {

[[maybe_unused]] bool fitsInside(const OpImage* picture, int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= picture->width &&
           y + height <= picture->height;
}

}  // namespace

void fillRect(OpImage* picture, int x, int y, int width, int height, uint32_t word) {
    if (!picture) return;
    assert(picture->kind == OP_KIND_COLOUR && fitsInside(picture, x, y, width, height));
    for (int row = 0; row < height; ++row) {
        uint32_t* out = colourRow(picture, y + row) + x;
        for (int col = 0; col < width; ++col) out[col] = word;
    }
}

void blitImage(const OpImage* source, OpImage* destination, int16_t x, int16_t y) {
    if (!source || !destination) return;
    assert(source->kind == destination->kind && source->pixelStep == destination->pixelStep);
    assert(fitsInside(destination, x, y, source->width, source->height));
    const size_t bytes = size_t(source->width) * size_t(source->pixelStep);
    for (int row = 0; row < source->height; ++row)
        std::memcpy(maskRow(destination, y + row) + size_t(x) * size_t(destination->pixelStep), maskRow(source, row),
                    bytes);
}

void blitKeyed(const OpImage* source, OpImage* destination, int16_t x, int16_t y) {
    if (!source || !destination) return;
    assert(source->kind == OP_KIND_COLOUR && destination->kind == OP_KIND_COLOUR);
    assert(fitsInside(destination, x, y, source->width, source->height));
    for (int row = 0; row < source->height; ++row) {
        const uint32_t* in = colourRow(source, row);
        uint32_t* out = colourRow(destination, y + row) + x;
        for (int col = 0; col < source->width; ++col)
            if (alphaOf(in[col])) out[col] = in[col];
    }
}

void blitClearKey(const OpImage* source, OpImage* destination, int16_t x, int16_t y) {
    if (!source || !destination) return;
    assert(source->kind == OP_KIND_COLOUR && destination->kind == OP_KIND_COLOUR);
    int w = destination->width, h = destination->height;
    int srcX = x, srcY = y, dstX = 0, dstY = 0;
    if (x < 0) {
        dstX = -x;
        srcX = 0;
        w += x;
    } else if (x + w > source->width) {
        w = source->width - x;
    }
    if (y < 0) {
        dstY = -y;
        srcY = 0;
        h += y;
    } else if (y + h > source->height) {
        h = source->height - y;
    }
    if (w > source->width) w = source->width;
    if (h > source->height) h = source->height;
    if (w <= 0 || h <= 0) return;
    for (int row = 0; row < h; ++row) {
        const uint32_t* in = colourRow(source, srcY + row) + srcX;
        uint32_t* out = colourRow(destination, dstY + row) + dstX;
        for (int col = 0; col < w; ++col) out[col] = in[col] & 0xFFFFFF00u;
    }
}

void copyPixelRect(const uint32_t* source, int sourceRowLength, uint32_t* destination, int destinationRowLength,
                   int sourceX, int sourceY, int destinationX, int destinationY, int width, int height) {
    if (!source || !destination || width <= 0) return;
    for (int row = 0; row < height; ++row)
        std::memcpy(destination + size_t(destinationY + row) * size_t(destinationRowLength) + destinationX,
                    source + size_t(sourceY + row) * size_t(sourceRowLength) + sourceX,
                    size_t(width) * sizeof(uint32_t));
}

void maskedCopyByKey(const uint32_t* key, const uint32_t* source, int rowLength, uint32_t* destination,
                     int destinationRowLength, int sourceX, int sourceY, int destinationX, int destinationY,
                     int width, int height) {
    if (!key || !source || !destination) return;
    for (int row = 0; row < height; ++row) {
        size_t from = size_t(sourceY + row) * size_t(rowLength) + size_t(sourceX);
        const uint32_t* k = key + from;
        const uint32_t* in = source + from;
        uint32_t* out = destination + size_t(destinationY + row) * size_t(destinationRowLength) + destinationX;
        for (int col = 0; col < width; ++col)
            if (alphaOf(k[col]) >= KEY_INSIDE_FROM) out[col] = in[col];
    }
}

void maskedCopyByMask(const uint8_t* mask, const uint32_t* source, int rowLength, uint32_t* destination,
                      int destinationRowLength, int sourceX, int sourceY, int destinationX, int destinationY,
                      int width, int height) {
    if (!mask || !source || !destination) return;
    for (int row = 0; row < height; ++row) {
        size_t from = size_t(sourceY + row) * size_t(rowLength) + size_t(sourceX);
        const uint8_t* m = mask + from;
        const uint32_t* in = source + from;
        uint32_t* out = destination + size_t(destinationY + row) * size_t(destinationRowLength) + destinationX;
        for (int col = 0; col < width; ++col)
            if (m[col] >= KEY_INSIDE_FROM) out[col] = in[col];
    }
}
