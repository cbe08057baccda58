// The gadgets of the active tab in the tab panel's user panel.
#pragma once

#define VOR_HEADER_LAYER VOR_LAYER_PANELS
#include "layer_guard.h"

// Fills the tab user panel with the active tab's gadgets, each with its
// value and enabled or disabled by the editor state.
void buildTabContents();
