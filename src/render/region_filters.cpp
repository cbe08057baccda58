#include "render/region_filters.h"

#include <cassert>
#include <cstring>

#include "model/log.h"
#include "model/memory.h"
#include "model/project.h"
#include "render/blits.h"
#include "render/box_blur.h"
#include "render/picture_access.h"
#include "render/row_bands.h"

namespace {

struct CellSums {
    uint32_t y, cb, cr, count;
    uint32_t word;  // the cell's averaged colour
};

// Y, Cb, Cr averaged over the visible part of one band of cells, written
// back with alpha 255.
void mosaicBand(OpImage* picture, int top, int bottom, int x0, int cw, CellSums* cells, int cellCount) {
    const int w = picture->width;
    for (int i = 0; i < cellCount; ++i) cells[i] = CellSums{0, 0, 0, 0, 0};
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = colourRow(picture, y);
        int cell = 0, cellEnd = x0 + cw;
        for (int x = 0; x < w; ++x) {
            if (x >= cellEnd) {
                ++cell;
                cellEnd += cw;
            }
            CellSums& s = cells[cell];
            s.y += lumaOf(row[x]);
            s.cb += cbOf(row[x]);
            s.cr += crOf(row[x]);
            ++s.count;
        }
    }
    for (int i = 0; i < cellCount; ++i) {
        CellSums& s = cells[i];
        if (s.count) s.word = (s.y / s.count) << 24 | (s.cb / s.count) << 16 | (s.cr / s.count) << 8 | 0xFF;
    }
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = colourRow(picture, y);
        int cell = 0, cellEnd = x0 + cw;
        for (int x = 0; x < w; ++x) {
            if (x >= cellEnd) {
                ++cell;
                cellEnd += cw;
            }
            row[x] = cells[cell].word;
        }
    }
}

void applyFilter(FilterKind filterKind, uint32_t size, uint32_t tintColour, OpImage* picture) {
    switch (filterKind) {
    case FILTER_MOSAIC: mosaicFilter(picture, size); return;
    case FILTER_BLUR: boxBlurFilter(picture, int(size >> 1)); return;
    case FILTER_TINT: break;
    }
    tintFilter(picture, tintColour);  // as any other value
}

// The part of a w x h shape at (x, y) that lies on the canvas.
struct VisiblePart {
    int shapeX, shapeY;    // its top-left in the shape
    int canvasX, canvasY;  // its top-left on the canvas
    int width, height;
};

bool visiblePart(int w, int h, const OpImage* canvas, int x, int y, VisiblePart* part) {
    part->shapeX = x < 0 ? -x : 0;
    part->shapeY = y < 0 ? -y : 0;
    part->canvasX = x > 0 ? x : 0;
    part->canvasY = y > 0 ? y : 0;
    part->width = w - part->shapeX;
    part->height = h - part->shapeY;
    if (part->canvasX + part->width > canvas->width) part->width = canvas->width - part->canvasX;
    if (part->canvasY + part->height > canvas->height) part->height = canvas->height - part->canvasY;
    return part->width > 0 && part->height > 0;
}

// Fills the region's parts that lie off the canvas by repeating the copied
// part's edge pixels, then its first and last rows.
void repeatEdges(OpImage* region, const VisiblePart& part) {
    const int w = region->width;
    const int left = part.shapeX, right = part.shapeX + part.width;  // copied columns [left, right)
    const int top = part.shapeY, bottom = part.shapeY + part.height;
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = colourRow(region, y);
        for (int x = 0; x < left; ++x) row[x] = row[left];
        for (int x = right; x < w; ++x) row[x] = row[right - 1];
    }
    const size_t rowBytes = size_t(w) * sizeof(uint32_t);
    for (int y = 0; y < top; ++y) std::memcpy(colourRow(region, y), colourRow(region, top), rowBytes);
    for (int y = bottom; y < region->height; ++y)
        std::memcpy(colourRow(region, y), colourRow(region, bottom - 1), rowBytes);
}

// maskedCopyByKey and maskedCopyByMask read the shape and the filtered region
// with one row length (in pixels): the one place where two pictures' rows
// must agree. The region's rows are the host's; a shape whose rows have
// another length (a mask has a row step in bytes, padded rows differ) is
// copied here into rows of the region's length, held in `copy` for the
// caller to free. Null when that copy cannot be allocated.
const void* shapeAtRowLength(const OpImage* shape, int rowLength, void** copy) {
    *copy = nullptr;
    const size_t pixelSize = shape->kind == OP_KIND_COLOUR ? sizeof(uint32_t) : 1;
    const size_t rowBytes = size_t(rowLength) * pixelSize;
    if (size_t(shape->rowStep) == rowBytes) return shape->data;
    uint8_t* rows = static_cast<uint8_t*>(allocRecord(rowBytes * size_t(shape->height)));
    if (!rows) return nullptr;
    for (int y = 0; y < shape->height; ++y)
        std::memcpy(rows + size_t(y) * rowBytes, maskRow(shape, y), size_t(shape->width) * pixelSize);
    *copy = rows;
    return rows;
}

// The shared road of both region filters; the shape is the layer picture's
// alpha (kind 1) or a mask (kind 3).
int filterRegion(FilterKind filterKind, uint32_t size, uint32_t tintColour, uint32_t outside, const OpImage* shape,
                 OpImage* canvas, int x, int y) {
    const int w = shape->width, h = shape->height;
    VisiblePart part;
    if (!visiblePart(w, h, canvas, x, y, &part)) return 0;
    OpImage* region = opAllocImage(w, h, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    if (!region) {
        LOG_ERROR();
        return -1;
    }
    const int rowLength = region->rowStep / int(sizeof(uint32_t));
    void* shapeCopy = nullptr;
    const void* shapeRows = shapeAtRowLength(shape, rowLength, &shapeCopy);
    if (!shapeRows) {
        LOG_ERROR();
        opFreeImage(region);
        return -1;
    }
    uint32_t* regionPixels = static_cast<uint32_t*>(region->data);
    uint32_t* canvasPixels = static_cast<uint32_t*>(canvas->data);
    const int canvasRowLength = canvas->rowStep / int(sizeof(uint32_t));
    copyPixelRect(canvasPixels, canvasRowLength, regionPixels, rowLength, part.canvasX, part.canvasY, part.shapeX,
                  part.shapeY, part.width, part.height);
    repeatEdges(region, part);
    applyFilter(filterKind, size, tintColour, outside ? canvas : region);
    if (shape->kind == OP_KIND_COLOUR)
        maskedCopyByKey(static_cast<const uint32_t*>(shapeRows), regionPixels, rowLength, canvasPixels, canvasRowLength,
                        part.shapeX, part.shapeY, part.canvasX, part.canvasY, part.width, part.height);
    else
        maskedCopyByMask(static_cast<const uint8_t*>(shapeRows), regionPixels, rowLength, canvasPixels, canvasRowLength,
                         part.shapeX, part.shapeY, part.canvasX, part.canvasY, part.width, part.height);
    freeRecord(shapeCopy);
    opFreeImage(region);
    return 0;
}

// A picture of the kind whose rows hold whole pixels.
bool usablePicture(const OpImage* picture, uint32_t kind) {
    if (!picture || !picture->data || picture->kind != kind) return false;
    const int pixelSize = kind == OP_KIND_COLOUR ? 4 : 1;
    return picture->rowStep >= pixelSize * picture->width && picture->rowStep % pixelSize == 0;
}

}  // namespace

void mosaicFilter(OpImage* picture, uint32_t size) {
    if (!picture || !picture->data) return;
    assert(picture->kind == OP_KIND_COLOUR);
    const int w = picture->width, h = picture->height;
    if (w < 1 || h < 1) return;
    const int cw = size < 1 ? 1 : size > 32767 ? 32767 : int(size);
    int ch = int(double(cw) * 0.5);
    if (ch < 1) ch = 1;
    int x0 = (w / 2 - cw / 2) % cw;
    int y0 = (h / 2 - ch / 2) % ch;
    if (x0 > 0) x0 -= cw;
    if (y0 > 0) y0 -= ch;
    const int cellCount = (w - x0 + cw - 1) / cw;
    const int cellRows = (h - y0 + ch - 1) / ch;
    // The rows of cells are independent, so they are split over the pool:
    // each band of cell rows sums into cells of its own, allocated here on
    // the calling thread.
    const int bands = rowBandCount(cellRows, w * ch);
    CellSums* cells = static_cast<CellSums*>(allocRecord(sizeof(CellSums) * size_t(cellCount) * size_t(bands)));
    if (!cells) {
        LOG_ERROR();
        return;
    }
    forEachRowBand(bands, [&](int firstBand, int endBand) {
        for (int band = firstBand; band < endBand; ++band) {
            CellSums* own = cells + size_t(band) * size_t(cellCount);
            const int firstCellRow = int(int64_t(cellRows) * band / bands);
            const int endCellRow = int(int64_t(cellRows) * (band + 1) / bands);
            for (int cellRow = firstCellRow; cellRow < endCellRow; ++cellRow) {
                const int top = y0 + cellRow * ch;
                const int bandTop = top > 0 ? top : 0;
                const int bandBottom = top + ch < h ? top + ch : h;
                mosaicBand(picture, bandTop, bandBottom, x0, cw, own, cellCount);
            }
        }
    });
    freeRecord(cells);
}

void tintFilter(OpImage* picture, uint32_t colour) {
    if (!picture || !picture->data) return;
    assert(picture->kind == OP_KIND_COLOUR);
    const uint32_t t = alphaOf(colour);
    forEachRowBand(picture->height, picture->width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            uint32_t* row = colourRow(picture, y);
            for (int x = 0; x < picture->width; ++x) row[x] = mixColour(colour, row[x], t, 0xFF);
        }
    });
}

int filterRegionByLayer(FilterKind filterKind, uint32_t size, uint32_t tintColour, uint32_t outside,
                        const OpImage* layerPicture, OpImage* canvas, int16_t x, int16_t y) {
    if (!usablePicture(layerPicture, OP_KIND_COLOUR) || !usablePicture(canvas, OP_KIND_COLOUR)) {
        LOG_ERROR();
        return -1;
    }
    return filterRegion(filterKind, size, tintColour, outside, layerPicture, canvas, x, y);
}

int filterRegionByMask(FilterKind filterKind, uint32_t size, uint32_t tintColour, uint32_t outside, const OpImage* mask,
                       OpImage* canvas, int16_t x, int16_t y) {
    if (!usablePicture(mask, OP_KIND_MASK) || !usablePicture(canvas, OP_KIND_COLOUR)) {
        LOG_ERROR();
        return -1;
    }
    return filterRegion(filterKind, size, tintColour, outside, mask, canvas, x, y);
}
