/*
 * Builds four lookup tables at load time and uses them to convert colour words to full-range RGB
 * and back. composeScreen clips the source rectangle to the destination, then expands both pixels
 * with toRgb, blends each channel with screenChannel and packs the result with toYuv. The private
 * converters take their tables as arguments, so the public wrappers can pass the globals while the
 * blend passes its own copy.
 */
#include "render/video_levels.h"

#include <algorithm>

#include "render/picture_access.h"
#include "render/row_bands.h"

VideoLevelTables videoLevelTables;

namespace {

constexpr double LUMA_EXPAND = 1.1689497716894977;    // 256 / 219
constexpr double CHROMA_EXPAND = 1.1428571428571428;  // 8 / 7
constexpr double LUMA_COMPRESS = 0.859375;            // 220 / 256
constexpr double CHROMA_COMPRESS = 0.87890625;        // 225 / 256

// Out-of-range input saturates: below 16 gives 0, above top gives 255. In between, luma 126 gives
// 110 * 1.1689, cut to 128. Luma 235 reaches 256, which the clamp brings back to 255.
int32_t expandEntry(int v, int top, double factor) {
    if (v < 16) return 0;
    if (v > top) return 255;
    return std::clamp(int32_t((v - 16) * factor), 0, 255);
}

// The tables are built when the module's code is loaded, before the host's
// first call.
struct ColourTablesAtLoad {
    ColourTablesAtLoad() { initColourTables(); }
} colourTablesAtLoad;

inline int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

inline void toRgb(const int32_t* lumaExpand, const int32_t* chromaExpand, uint32_t word, int* r, int* g, int* b) {
    int y = lumaExpand[lumaOf(word)];
    // Red and blue stay unclamped until green has been derived from them; clamping first would
    // shift green for saturated colours.
    int red = int16_t(y + chromaExpand[crOf(word)] - 128);
    int blue = int16_t(y + chromaExpand[cbOf(word)] - 128);
    int green = (6978 * y - 2086 * red - 795 * blue) / 4096;
    *r = clampByte(red);
    *g = clampByte(green);
    *b = clampByte(blue);
}

inline uint32_t toYuv(const int32_t* lumaCompress, const int32_t* chromaCompress, int r, int g, int b, uint32_t alpha) {
    // The weights of both colour differences sum to zero, so a grey has u and v at 128, which the
    // chroma table maps to 128 again.
    int y = (19595 * r + 38469 * g + 7471 * b) / 65536;
    int u = clampByte((58064 * b - 38469 * g - 19595 * r) / 65536 + 128);
    int v = clampByte((45940 * r - 38469 * g - 7471 * b) / 65536 + 128);
    uint32_t luma = uint32_t(std::clamp(lumaCompress[clampByte(y)], 16, 235));
    uint32_t cb = uint32_t(std::clamp(chromaCompress[u], 16, 240));
    uint32_t cr = uint32_t(std::clamp(chromaCompress[v], 16, 240));
    return luma << 24 | cb << 16 | cr << 8 | (alpha & 0xFF);
}

// Alpha counts twice: it mixes source with destination before the screen, and percent fades the
// result. With s 200, d 100, l 128 and percent 50, m is 149, screen 191 and the result 145. Full
// alpha takes s directly, as the shift by 8 would turn 200 into 199.
inline int screenChannel(int s, int d, int l, int percent) {
    int m = l == 255 ? s : (s * l + d * (255 - l)) >> 8;
    int screen = 255 - (((255 - m) * (255 - d)) >> 8);
    return (screen * percent + d * (100 - percent)) / 100;
}

}  // namespace

void initColourTables() {
    for (int v = 0; v < 256; ++v) {
        lumaExpandTable[v] = expandEntry(v, 235, LUMA_EXPAND);
        chromaExpandTable[v] = expandEntry(v, 240, CHROMA_EXPAND);
        lumaCompressTable[v] = 16 + int32_t(v * LUMA_COMPRESS);
        chromaCompressTable[v] = 16 + int32_t(v * CHROMA_COMPRESS);
    }
}

void yuvToRgb(uint32_t word, int* r, int* g, int* b) { toRgb(lumaExpandTable, chromaExpandTable, word, r, g, b); }

uint32_t rgbToYuv(int r, int g, int b, uint32_t alpha) {
    return toYuv(lumaCompressTable, chromaCompressTable, r, g, b, alpha);
}

void composeScreen(const OpImage* source, OpImage* destination, int16_t x, int16_t y) {
    if (!source || !destination) return;
    int w = source->width, h = source->height;
    int srcX = 0, srcY = 0, dstX = x, dstY = y;
    // With x = -5 and a width of 20, reading starts at source column 5 and 15 columns remain.
    if (dstX < 0) {
        srcX = -dstX;
        w += dstX;
        dstX = 0;
    }
    if (dstY < 0) {
        srcY = -dstY;
        h += dstY;
        dstY = 0;
    }
    if (dstX + w > destination->width) w = destination->width - dstX;
    if (dstY + h > destination->height) h = destination->height - dstY;
    if (w < 1 || h < 1) return;

    // A copy of the tables, taken on the calling thread, so that the workers
    // of a banded blend read only what they were handed.
    const VideoLevelTables tables = videoLevelTables;
    const VideoLevelTables* t = &tables;
    // Rows are independent: they run in bands on the workers.
    forEachRowBand(h, w, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row) {
            const uint32_t* in = colourRow(source, srcY + row) + srcX;
            uint32_t* out = colourRow(destination, dstY + row) + dstX;
            for (int col = 0; col < w; ++col) {
                uint32_t s = in[col];
                int l = int(alphaOf(s));
                // A transparent source pixel leaves the destination word untouched, avoiding the
                // rounding of a trip through RGB.
                if (l == 0) continue;
                uint32_t d = out[col];
                int sr, sg, sb, dr, dg, db;
                toRgb(t->lumaExpandTable, t->chromaExpandTable, s, &sr, &sg, &sb);
                toRgb(t->lumaExpandTable, t->chromaExpandTable, d, &dr, &dg, &db);
                int percent = l * 100 / 255;
                out[col] = toYuv(t->lumaCompressTable, t->chromaCompressTable, screenChannel(sr, dr, l, percent),
                                 screenChannel(sg, dg, l, percent), screenChannel(sb, db, l, percent), alphaOf(d));
            }
        }
    });
}
