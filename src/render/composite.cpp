#include "render/composite.h"

#include <cstring>

#include "render/picture_access.h"
#include "vornimate4/log.h"

int compositeLayer(const OpImage* layer, OpImage* canvas, int16_t x, int16_t y) {
    if (!layer || !canvas || !layer->data || !canvas->data) {
        LOG_ERROR();
        return -1;
    }
    const bool colour = layer->kind == OP_KIND_COLOUR && canvas->kind == OP_KIND_COLOUR;
    const bool mask = layer->kind == OP_KIND_MASK && canvas->kind == OP_KIND_MASK;
    if (!colour && !mask) {
        LOG_ERROR();
        return -1;
    }
    // The layer's columns and rows that land inside the canvas.
    const int firstCol = x < 0 ? -x : 0, firstRow = y < 0 ? -y : 0;
    int endCol = layer->width, endRow = layer->height;
    if (x + endCol > canvas->width) endCol = canvas->width - x;
    if (y + endRow > canvas->height) endRow = canvas->height - y;
    if (firstCol >= endCol || firstRow >= endRow) return 0;

    for (int row = firstRow; row < endRow; ++row) {
        if (mask) {
            std::memcpy(maskRow(canvas, y + row) + x + firstCol, maskRow(layer, row) + firstCol,
                        size_t(endCol - firstCol));
            continue;
        }
        const uint32_t* in = colourRow(layer, row);
        uint32_t* out = colourRow(canvas, y + row) + x;
        // Branch-free, so that the loop vectorises: the blend is computed for
        // every pixel and then chosen by the alpha.
        for (int col = firstCol; col < endCol; ++col) {
            const uint32_t word = in[col], under = out[col];
            const uint32_t a = alphaOf(word);
            const uint32_t blended = mixColour(word, under, a, 0xFF);
            const uint32_t drawn = a >= COMPOSITE_REPLACE_FROM ? word : blended;
            out[col] = a > COMPOSITE_KEEP_UP_TO ? drawn : under;
        }
    }
    return 0;
}
