// The editor's main panel: the tool bar of the editor mode, seven tabs with
// the active tab's gadgets and a column of buttons on the right, or a
// compact form of two buttons.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "host/vreq.h"

// Builds the main panel on the request window from scratch: placement 1 at
// the bottom of the visible area, 0 at the top; compact 1 the compact form.
// 0, or -1 when the panel cannot be made (nothing is built then).
int buildEditorPanel(RequestRecord* request, uint32_t placement, uint32_t compact, uint32_t activeTab);
