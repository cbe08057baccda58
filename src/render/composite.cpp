#include "render/composite.h"

#include <cstring>

#include "model/log.h"
#include "render/cpu_features.h"
#include "render/picture_access.h"
#include "render/row_bands.h"

namespace {

// One row of the layer over the canvas. Branch-free, so that the loop
// vectorises: the blend is computed for every pixel and then chosen by the
// alpha. Built for AVX2 as well, taken when the processor has it.
VOR_ALWAYS_INLINE void compositeRowBody(const uint32_t* __restrict in, uint32_t* __restrict out, int count) {
    for (int col = 0; col < count; ++col) {
        const uint32_t word = in[col], under = out[col];
        const uint32_t a = alphaOf(word);
        const uint32_t blended = mixColour(word, under, a, 0xFF);
        const uint32_t drawn = a >= COMPOSITE_REPLACE_FROM ? word : blended;
        out[col] = a > COMPOSITE_KEEP_UP_TO ? drawn : under;
    }
}

VOR_TARGET_AVX2 void compositeRowAvx2(const uint32_t* in, uint32_t* out, int count) {
    compositeRowBody(in, out, count);
}
void compositeRowPlain(const uint32_t* in, uint32_t* out, int count) { compositeRowBody(in, out, count); }

void compositeRow(const uint32_t* in, uint32_t* out, int count, bool avx2) {
    if (avx2) compositeRowAvx2(in, out, count);
    else compositeRowPlain(in, out, count);
}

}  // namespace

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

    const bool avx2 = processorHasAvx2();
    // Rows are independent: they run in bands on the workers.
    forEachRowBand(endRow - firstRow, endCol - firstCol, [&](int bandStart, int bandEnd) {
        for (int row = firstRow + bandStart; row < firstRow + bandEnd; ++row) {
            if (mask) {
                std::memcpy(maskRow(canvas, y + row) + x + firstCol, maskRow(layer, row) + firstCol,
                            size_t(endCol - firstCol));
                continue;
            }
            compositeRow(colourRow(layer, row) + firstCol, colourRow(canvas, y + row) + x + firstCol, endCol - firstCol,
                         avx2);
        }
    });
    return 0;
}
