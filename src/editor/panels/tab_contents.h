// The gadgets of the active tab in the tab panel's user panel.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

// Fills the tab user panel with the active tab's gadgets, each with its
// value and enabled or disabled by the editor state.
void buildTabContents();
