#include "gui/background_zoom_slider.h"

// The background tab is not built yet: while it has no slider there is
// nothing to set.
void setBackgroundZoomSlider(uint32_t, uint32_t, uint32_t) {}
