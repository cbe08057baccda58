// The background tab's zoom slider as the background placement sets it.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

// Gives the zoom slider its minimum, maximum and value (in that order).
void setBackgroundZoomSlider(uint32_t minimum, uint32_t maximum, uint32_t value);
