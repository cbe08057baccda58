// Video levels: the four tables between studio range (Y 16..235, chroma
// 16..240) and full range 0..255, the module's own conversions between colour
// pixel words and RGB built on them, and the screen blend that works in RGB.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"

// The four tables, built when the module is loaded and never changed.
struct VideoLevelTables {
    int32_t lumaExpandTable[256];
    int32_t chromaExpandTable[256];
    int32_t lumaCompressTable[256];
    int32_t chromaCompressTable[256];
};
extern VideoLevelTables videoLevelTables;

// The tables under their own names (constants bound to the plain global).
inline constexpr int32_t (&lumaExpandTable)[256] = videoLevelTables.lumaExpandTable;
inline constexpr int32_t (&chromaExpandTable)[256] = videoLevelTables.chromaExpandTable;
inline constexpr int32_t (&lumaCompressTable)[256] = videoLevelTables.lumaCompressTable;
inline constexpr int32_t (&chromaCompressTable)[256] = videoLevelTables.chromaCompressTable;

// Builds the four tables. Runs once when the module is loaded.
void initColourTables();

// A colour pixel word to full-range R, G, B (0..255); alpha is ignored.
void yuvToRgb(uint32_t word, int* r, int* g, int* b);
// Full-range R, G, B (0..255) and an alpha byte to a studio-range word.
uint32_t rgbToYuv(int r, int g, int b, uint32_t alpha);

// Screen-blends a kind-1 source onto a kind-1 destination with the source's
// top-left at (x, y), clipped to the destination. The destination keeps its
// alpha. A null picture does nothing.
void composeScreen(const OpImage* source, OpImage* destination, int16_t x, int16_t y);
