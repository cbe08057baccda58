#include "render/layer_outlines.h"

// Outlines are drawn once the canvas overlay exists; until then nothing.
void drawLayerOutline(OpImage*, const Layer*, uint32_t, int, double, double) {}

void drawLayerOutlineForEditor(OpImage*, const Layer*, int16_t, int16_t, int32_t, int, double, double) {}
