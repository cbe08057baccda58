// The list requester behind the tool bar's layer list button.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

// The 1-based position of the chosen layer in the project's layers, or 0
// when nothing was chosen.
uint32_t pickLayerFromList();
