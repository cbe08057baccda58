// Bringing the editor's tool bar and tabs up to date after a change.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

// Updates the tool bar of the current editor mode in place.
void refreshToolBar();
// Updates the motion tab's gadgets in place.
void refreshMotionTab();
