// Catalog pictures drawn into panels in the screen's pixel format, and the
// GUI picture conversions they need.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "host/res.h"
#include "host/vg.h"

// Draws the catalog picture scaled to width x height at (x, y) in the panel.
void drawResourceImage(GuiPanel* panel, const CatalogPicture* picture, int x, int y, int width, int height);
// A GUI picture of the catalog picture's size in colour words, or null.
GuiPicture* makeGuiPictureFromCatalog(const CatalogPicture* picture);
// Each destination word is vgRGB2YUV of the source word; destination rows
// are `width` words apart.
void convertCatalogPixels(const uint32_t* source, int sourceRowStep, int width, int rows, uint32_t* destination);
// Copies of a colour-word GUI picture in 32-bit ARGB and in three bytes a
// pixel (alpha, then RGB 565 low byte first); null (warning) on failure.
// They come from vgAllocImage and are freed with vgFreeImage.
GuiPicture* copyGuiPictureAsArgb(const GuiPicture* picture);
GuiPicture* copyGuiPictureAsRgb565(const GuiPicture* picture);
