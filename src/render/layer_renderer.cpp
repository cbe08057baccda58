#include "render/layer_renderer.h"

// The layer pipeline is not built yet: layers are left out.
void renderLayerForPreview(OpImage*, const Layer*, uint32_t, int, double, double) {}
void renderLayerForOutput(OpImage*, const Layer*, uint32_t, int, double, double) {}
void renderLayerForEditor(OpImage*, const Layer*, int, int16_t, int16_t, int32_t, double, double) {}
