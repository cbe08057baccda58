// Pixel memory of the stand-in's pictures. A host keeps the memory of the
// pictures it frees for the next ones of the same size: a picture the size
// of a frame is made and freed many times a field, and memory fresh from the
// system costs a page fault per page, more than writing the picture itself.
#pragma once

#include <cstddef>

// A block of `bytes` bytes: a kept block of exactly that size when there is
// one, else fresh memory; null when there is none.
void* takePixelMemory(size_t bytes);
// Keeps a block made by takePixelMemory for a later picture of its size, or
// hands it back to the system when the blocks kept are at their bound.
void givePixelMemory(void* block, size_t bytes);
// Hands every kept block back to the system.
void dropKeptPixelMemory();
// The blocks and bytes kept now (tests).
size_t keptPixelBlocks();
size_t keptPixelBytes();
