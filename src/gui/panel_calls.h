// What the editor loop calls of the editor's main panel: building it and
// bringing it up to date, and the handles of the panel's gadgets that the
// loop itself answers.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

#include <cstdint>

#include "host/vreq.h"

// The main panel on the editor's request window, null while removed.
extern GuiPanel* mainPanel;
// The right-hand group's button that cancels a drag or the layer pick, or
// closes the editor when neither is active; 0 while the panel is removed.
extern uint32_t cancelDragButton;

// Builds mainPanel on the window: the tool bar of the editor mode, the tabs
// with the active tab's gadgets and the right-hand buttons; at the bottom
// of the screen for placement 1, at the top for 0; the compact form has no
// tabs. 0, or -1 when the panel cannot be made.
int buildEditorPanel(RequestRecord* window, uint32_t placement, uint32_t compact, uint32_t activeTab);
// Brings the active tab's gadgets in line with the project and selection.
void refreshActiveTab();
