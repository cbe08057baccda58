// Drawing a catalog picture into a panel, scaled to a box.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

#include "host/res.h"
#include "host/vg.h"

// Draws the catalog picture scaled to width x height at (x, y) in the panel.
void drawResourceImage(GuiPanel* panel, const CatalogPicture* picture, int x, int y, int width, int height);
