/*
 * Makes, combines and applies 8-bit masks, and uses them to change the alpha of 32-bit colour
 * pictures. Some functions edit the picture or mask they are given, limitAlphaByMask swaps the
 * picture in its slot, and the rest hand back a new image that the caller must free, or null on
 * failure. A mask can go from outlineMask through lumaShadowMask or scaleMask to colouriseMask,
 * which turns it into a colour picture. Pixel loops are split into bands of rows, and each band
 * writes only its own rows. Many kind and size rules are held by assertions alone, so callers must
 * meet them in builds without assertions.
 */
#include "render/masks.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "model/log.h"
#include "model/memory.h"
#include "model/state.h"
#include "render/blits.h"
#include "render/picture_access.h"
#include "render/row_bands.h"

namespace {

// Accepts null and pictures without data, answering false, so it can serve both in assertions and
// as a run-time check.
bool isKind(const OpImage* picture, uint32_t kind) { return picture && picture->data && picture->kind == kind; }

// Only assertions call this and holds(), so with NDEBUG defined both lose their callers; the
// attribute keeps the compiler from warning about that.
[[maybe_unused]] bool sameSize(const OpImage* a, const OpImage* b) {
    return a->width == b->width && a->height == b->height;
}

[[maybe_unused]] bool holds(const OpImage* larger, const OpImage* smaller) {
    return larger->width >= smaller->width && larger->height >= smaller->height;
}

// An odd difference is rounded towards zero, so the spare column or row falls on the right or
// bottom: 7 against 4 gives 1, with 2 left over. Steps that must line up on the same pair of sizes
// have to share this rounding.
int centredOffset(int large, int small) { return (large - small) / 2; }

// Sets no bytes itself: a caller must either clear the mask or write each byte of it before
// reading any.
OpImage* newMaskLike(int width, int height) {
    OpImage* mask = opAllocImage(width, height, OP_KIND_MASK, OP_ALLOC_PLAIN);
    if (!mask) LOG_ERROR();
    return mask;
}

// A new kind-1 picture filled with one word, or null (logged).
OpImage* newFilledColour(int width, int height, uint32_t word) {
    OpImage* picture = opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    if (!picture) {
        LOG_ERROR();
        return nullptr;
    }
    forEachRowBandBuilt(height, width, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            uint32_t* __restrict row = colourRow(picture, y);
            for (int x = 0; x < width; ++x) row[x] = word;
        }
    });
    return picture;
}

// Clears row by row over the width only, so it relies on no particular distance between rows.
void clearMask(OpImage* mask) {
    forEachRowBand(mask->height, mask->width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) std::memset(maskRow(mask, y), 0, size_t(mask->width));
    });
}

// Runs of 255 in each row of the scaled brush, so that stamping is a few
// memsets per row.
struct BrushRun {
    int16_t row, start, length;
};

}  // namespace

// Alpha is the low byte of a pixel, so masking it off keeps the colour: 0x112233FF becomes
// 0x11223300. Pixels whose mask byte is above MASK_INSIDE_ABOVE stay as they were. Null for either
// argument leaves the picture alone.
void clearAlphaByMask(OpImage* picture, const OpImage* mask) {
    if (!picture || !mask) return;
    assert(isKind(picture, OP_KIND_COLOUR) && isKind(mask, OP_KIND_MASK) && sameSize(picture, mask));
    const int w = picture->width;
    forEachRowBandBuilt(picture->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            uint32_t* __restrict row = colourRow(picture, y);
            const uint8_t* __restrict m = maskRow(mask, y);
            for (int x = 0; x < w; ++x) row[x] = m[x] <= MASK_INSIDE_ABOVE ? row[x] & 0xFFFFFF00u : row[x];
        }
    });
}

// The limit is exclusive: an alpha equal to FAINT_ALPHA_BELOW is kept. The colour bytes survive
// even where the alpha goes to 0.
void dropFaintAlpha(OpImage* picture) {
    if (!picture) return;
    assert(isKind(picture, OP_KIND_COLOUR));
    const int w = picture->width;
    forEachRowBandBuilt(picture->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            uint32_t* __restrict row = colourRow(picture, y);
            for (int x = 0; x < w; ++x) row[x] = alphaOf(row[x]) < FAINT_ALPHA_BELOW ? row[x] & 0xFFFFFF00u : row[x];
        }
    });
}

// The mask byte picks one of three results. Zero keeps the destination pixel, a nonzero byte up to
// MASK_INSIDE_ABOVE copies the colour with alpha 0, and a higher byte copies the whole pixel.
// Nothing is blended: a copied pixel replaces what was there, and its alpha comes from the source
// or is 0.
void copyCentredThroughMask(OpImage* destination, const OpImage* source, const OpImage* mask) {
    if (!destination || !source || !mask) return;
    assert(isKind(destination, OP_KIND_COLOUR) && isKind(source, OP_KIND_COLOUR) && isKind(mask, OP_KIND_MASK));
    assert(sameSize(source, mask) && holds(destination, source));
    int ox = centredOffset(destination->width, source->width);
    int oy = centredOffset(destination->height, source->height);
    const int w = source->width;
    forEachRowBandBuilt(source->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            const uint32_t* __restrict in = colourRow(source, y);
            const uint8_t* __restrict m = maskRow(mask, y);
            uint32_t* __restrict out = colourRow(destination, y + oy) + ox;
            for (int x = 0; x < w; ++x) {
                const uint32_t copied = m[x] > MASK_INSIDE_ABOVE ? in[x] : in[x] & 0xFFFFFF00u;
                out[x] = m[x] == 0 ? out[x] : copied;
            }
        }
    });
}

// Each alpha becomes the smaller of the picture's and the mask's: 200 under a mask byte of 128
// gives 128, while 100 stays 100. The result has the mask's size, with the picture centred in it
// and transparent black around it, so the slot's picture may grow. On failure the slot keeps its
// old picture.
bool limitAlphaByMask(Picture& slot, const OpImage* mask) {
    const OpImage* picture = slot.get();
    if (!picture || !mask) {
        LOG_ERROR();
        return false;
    }
    assert(isKind(picture, OP_KIND_COLOUR) && isKind(mask, OP_KIND_MASK) && holds(mask, picture));
    Picture out(newFilledColour(mask->width, mask->height, TRANSPARENT_BLACK));
    if (!out) return false;
    int ox = centredOffset(mask->width, picture->width);
    int oy = centredOffset(mask->height, picture->height);
    const int w = picture->width;
    OpImage* limited = out.get();
    forEachRowBandBuilt(picture->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            const uint32_t* __restrict in = colourRow(picture, y);
            const uint8_t* __restrict m = maskRow(mask, y + oy) + ox;
            uint32_t* __restrict row = colourRow(limited, y + oy) + ox;
            for (int x = 0; x < w; ++x) {
                uint32_t alpha = alphaOf(in[x]);
                row[x] = withAlpha(in[x], m[x] < alpha ? m[x] : alpha);
            }
        }
    });
    // The loop reads the old picture through a plain pointer taken from the slot, so the slot may
    // be replaced only after it.
    slot = std::move(out);
    return true;
}

OpImage* loadMaskTexture(const TexturePrefs* prefs, int width, int height) {
    OpImage* texture = txGetOpImage(prefs, OP_KIND_MASK, 0);
    if (!texture) {
        LOG_ERROR();
        return nullptr;
    }
    // Ownership passes to the holder at once, so the failure return below needs no explicit free.
    Picture scaled(texture);
    if (!scalePicture(scaled, width, height)) {
        LOG_ERROR();
        return nullptr;
    }
    OpImage* mask = scaled.release();
    // The cut to 0 or 255 comes after scaling because resampling can produce values in between.
    // outlineMask, for one, counts any nonzero byte as set, so faint edge bytes would widen the
    // shape.
    forEachRowBandBuilt(height, width, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            uint8_t* __restrict row = maskRow(mask, y);
            for (int x = 0; x < width; ++x) row[x] = row[x] >= TEXTURE_INSIDE_FROM ? 255 : 0;
        }
    });
    return mask;
}

// Points outside the mask read as 0, so a caller may probe past the edges. The kind is not checked
// here.
uint8_t getMaskPixel(const OpImage* mask, int x, int y) {
    if (!mask || !mask->data || x < 0 || y < 0 || x >= mask->width || y >= mask->height) return 0;
    return maskRow(mask, y)[x];
}

// Draws a band along the mask's edge by stamping the round of the brush table at each edge pixel.
// Mask pixel (x, y) belongs at (x + halfBrush, y + halfBrush) of the result, whatever the result's
// size, so the mask is centred only when the result is exactly 2 * halfBrush larger each way. With
// a mask 100 wide and a half brush of 3, the last column's stamp covers columns 99 to 104, inside
// the required 106.
OpImage* outlineMask(const OpImage* mask, int width, int height, int halfBrush) {
    if (!isKind(mask, OP_KIND_MASK) || !isKind(renderTables.brushMask, OP_KIND_MASK)) {
        LOG_ERROR();
        return nullptr;
    }
    const int b = halfBrush;
    assert(b >= 0 && width >= mask->width + 2 * b && height >= mask->height + 2 * b);
    OpImage* result = newMaskLike(width, height);
    if (!result) return nullptr;
    clearMask(result);
    if (b < 1) return result;  // a brush of no size stamps nothing

    OpImage* brush = newMaskLike(2 * b, 2 * b);
    if (!brush) {
        opFreeImage(result);
        return nullptr;
    }
    BrushRun* runs = nullptr;
    // Runs in a row are parted by at least one other pixel, so 2b pixels hold at most b runs and b
    // + 1 places a row are enough: for b = 3, 24 places for at most 18 runs. The scaling is tried
    // first, so on either failure runs is still null and needs no freeing.
    if (opScaleImage(renderTables.brushMask, brush, 0) != 0 ||
        !(runs = static_cast<BrushRun*>(allocRecord(sizeof(BrushRun) * size_t(2 * b) * size_t(b + 1))))) {
        LOG_ERROR();
        opFreeImage(brush);
        opFreeImage(result);
        return nullptr;
    }
    int runCount = 0;
    for (int y = 0; y < 2 * b; ++y) {
        const uint8_t* row = maskRow(brush, y);
        for (int x = 0; x < 2 * b;) {
            // Only full 255 counts as brush; in-between values left by the scaling are dropped, so
            // the outline holds just 0 and 255.
            if (row[x] != 255) {
                ++x;
                continue;
            }
            int start = x;
            while (x < 2 * b && row[x] == 255) ++x;
            runs[runCount++] = BrushRun{int16_t(y), int16_t(start), int16_t(x - start)};
        }
    }
    opFreeImage(brush);

    // An edge pixel is set and has a neighbour (of eight) that is 0 or lies
    // outside the mask. Its brush stamp, whose top-left is (x, y) in the
    // result, centres the brush on the pixel's place (x + b, y + b).
    // A stamp reaches 2b - 1 rows below its edge pixel, so the bands split
    // the result's rows: each band looks at the mask rows whose stamps reach
    // its rows and stamps only the runs that land in them.
    // Neighbouring edge pixels of a row stamp overlapping runs: a stretch of
    // edge pixels from x0 to x1 stamps each brush run once, from its place
    // for x0 to its end for x1 (the same bytes as one stamp a pixel).
    const int w = mask->width, h = mask->height;
    forEachRowBand(height, w, [&](int firstRow, int endRow) {
        // For b = 3 and a band starting at row 20 this gives 15, whose stamp ends at row 15 + 5 =
        // 20. Stamps never reach upwards, so mask rows from endRow on cannot matter to the band.
        const int fromY = firstRow - 2 * b + 1 > 0 ? firstRow - 2 * b + 1 : 0;
        const int toY = endRow < h ? endRow : h;
        auto isEdge = [&](const uint8_t* above, const uint8_t* row, const uint8_t* below, int x) {
            if (row[x] == 0) return false;
            // This test must come before the neighbour reads: it keeps them from using a null row
            // or a column outside the mask.
            if (!above || !below || x == 0 || x == w - 1) return true;
            return !above[x - 1] || !above[x] || !above[x + 1] || !row[x - 1] || !row[x + 1] || !below[x - 1] ||
                   !below[x] || !below[x + 1];
        };
        for (int y = fromY; y < toY; ++y) {
            const uint8_t* above = y > 0 ? maskRow(mask, y - 1) : nullptr;
            const uint8_t* row = maskRow(mask, y);
            const uint8_t* below = y + 1 < h ? maskRow(mask, y + 1) : nullptr;
            for (int x = 0; x < w; ++x) {
                if (!isEdge(above, row, below, x)) continue;
                const int first = x;
                while (x + 1 < w && isEdge(above, row, below, x + 1)) ++x;
                for (int i = 0; i < runCount; ++i) {
                    const int target = y + runs[i].row;
                    // Adjoining bands both visit the mask rows near their border; this test keeps
                    // each from writing into the other's rows.
                    if (target < firstRow || target >= endRow) continue;
                    // Here x is the last edge pixel of the stretch. With first = 10, x = 14 and a
                    // run starting at 1 of length 4, 8 bytes are set, columns 11 to 18, and 18 is
                    // where the run for pixel 14 ends.
                    std::memset(maskRow(result, target) + first + runs[i].start, 255,
                                size_t(x - first + runs[i].length));
                }
            }
        }
    });
    freeRecord(runs);
    return result;
}

// Multiplies each byte by level / 255 into a new mask: a byte of 255 at level 128 becomes 128.
// Capping the level at 255 keeps the product within a byte once divided.
OpImage* scaleMask(const OpImage* mask, uint32_t level) {
    if (!isKind(mask, OP_KIND_MASK)) {
        LOG_ERROR();
        return nullptr;
    }
    OpImage* out = newMaskLike(mask->width, mask->height);
    if (!out) return nullptr;
    if (level > 255) level = 255;
    const int w = mask->width;
    forEachRowBandBuilt(mask->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t* __restrict in = maskRow(mask, y);
            uint8_t* __restrict row = maskRow(out, y);
            for (int x = 0; x < w; ++x) row[x] = uint8_t(div255(level * in[x]));
        }
    });
    return out;
}

// With an outline, the result has its size and holds its bytes scaled by level, overwritten
// wherever the region is set. Without one, the result has the region's size and is 0 outside the
// set bytes. Luma replaces the outline's byte even when it is lower, so dark picture parts give a
// weak shadow. The region must fit in the picture, and the picture in the outline.
OpImage* lumaShadowMask(const OpImage* picture, const OpImage* outline, const OpImage* region, uint32_t level) {
    if (!isKind(picture, OP_KIND_COLOUR) || !isKind(region, OP_KIND_MASK) ||
        (outline && !isKind(outline, OP_KIND_MASK))) {
        LOG_ERROR();
        return nullptr;
    }
    assert(holds(picture, region) && (!outline || holds(outline, picture)));
    if (level > 255) level = 255;
    OpImage* out;
    int ox = 0, oy = 0;  // the picture's place in the result
    if (outline) {
        out = scaleMask(outline, level);
        if (!out) return nullptr;
        ox = centredOffset(out->width, picture->width);
        oy = centredOffset(out->height, picture->height);
    } else {
        out = newMaskLike(region->width, region->height);
        if (!out) return nullptr;
        clearMask(out);
        // The negative offset cancels rx and ry below, so the region lands at the result's corner:
        // a picture 720 wide and a region of 700 give rx = 10 and ox = -10. With an outline 730
        // wide, ox is 5 instead and the region starts at column 15.
        ox = -centredOffset(picture->width, region->width);
        oy = -centredOffset(picture->height, region->height);
    }
    // The region mask is centred on the picture; each of its set bytes takes
    // the luma of the picture pixel beneath it.
    int rx = centredOffset(picture->width, region->width);
    int ry = centredOffset(picture->height, region->height);
    const int w = region->width;
    forEachRowBandBuilt(region->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t* __restrict r = maskRow(region, y);
            const uint32_t* __restrict in = colourRow(picture, y + ry) + rx;
            uint8_t* __restrict row = maskRow(out, y + ry + oy) + rx + ox;
            for (int x = 0; x < w; ++x) row[x] = r[x] ? uint8_t(div255(level * lumaOf(in[x]))) : row[x];
        }
    });
    return out;
}

// The mask byte scales the colour's own alpha, so a colour with alpha 128 stays at 128 under a
// byte of 255 and goes lower under smaller bytes.
OpImage* colouriseMask(const OpImage* mask, uint32_t colour) {
    if (!isKind(mask, OP_KIND_MASK)) {
        LOG_ERROR();
        return nullptr;
    }
    // The fill is needed: the loop below keeps the existing pixel where the mask byte is not above
    // SHADOW_COLOURED_ABOVE.
    OpImage* out = newFilledColour(mask->width, mask->height, TRANSPARENT_BLACK);
    if (!out) return nullptr;
    const uint32_t colourAlpha = alphaOf(colour);
    const int w = mask->width;
    forEachRowBandBuilt(mask->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t* __restrict m = maskRow(mask, y);
            uint32_t* __restrict row = colourRow(out, y);
            for (int x = 0; x < w; ++x)
                row[x] = m[x] > SHADOW_COLOURED_ABOVE ? withAlpha(colour, div255(colourAlpha * m[x])) : row[x];
        }
    });
    return out;
}

namespace {

// Walks the smaller mask centred in the larger one; `change` gets the
// smaller mask's byte and the larger mask's byte beneath it and answers the
// larger mask's new byte.
template <typename Change>
void combineCentred(OpImage* larger, const OpImage* smaller, Change change) {
    // With either mask null the larger one is left unchanged. Bytes outside the smaller mask's
    // rectangle are not visited either.
    if (!larger || !smaller) return;
    assert(isKind(larger, OP_KIND_MASK) && isKind(smaller, OP_KIND_MASK) && holds(larger, smaller));
    const int ox = centredOffset(larger->width, smaller->width);
    const int oy = centredOffset(larger->height, smaller->height);
    const int w = smaller->width;
    forEachRowBandBuilt(smaller->height, w, [=](int firstRow, int endRow) VOR_INLINE_BODY {
        for (int y = firstRow; y < endRow; ++y) {
            const uint8_t* __restrict s = maskRow(smaller, y);
            uint8_t* __restrict row = maskRow(larger, y + oy) + ox;
            for (int x = 0; x < w; ++x) row[x] = change(s[x], row[x]);
        }
    });
}

}  // namespace

// Any nonzero byte of the smaller mask clears the byte beneath it completely, so a soft edge cuts
// as hard as a full one.
void cutMask(OpImage* larger, const OpImage* smaller) {
    combineCentred(larger, smaller, [](uint8_t s, uint8_t l) VOR_INLINE_BODY { return uint8_t(s ? 0 : l); });
}

// Beneath the smaller mask the result is 0 or 255: a byte of 40 in the larger one becomes 255 even
// where the smaller one is 0. Outside that rectangle the 40 would stay.
void uniteMask(OpImage* larger, const OpImage* smaller) {
    combineCentred(larger, smaller, [](uint8_t s, uint8_t l) VOR_INLINE_BODY { return uint8_t(s || l ? 255 : l); });
}
