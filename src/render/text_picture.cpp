#include "render/text_picture.h"

// Text pictures are not built yet: no text has a size.
uint32_t computeTextFitPercent(const Layer*) { return 0; }
