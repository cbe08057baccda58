// Video levels: the four tables between studio range (Y 16..235, chroma
// 16..240) and full range 0..255, the module's own conversions between colour
// pixel words and RGB built on them, and the screen blend that works in RGB.
#pragma once

#define VOR_HEADER_LAYER 2
#include "layer_guard.h"

#include <cstdint>

#include "host/op.h"

extern int32_t lumaExpandTable[256];
extern int32_t chromaExpandTable[256];
extern int32_t lumaCompressTable[256];
extern int32_t chromaCompressTable[256];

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
