// Showing the editor's composed pictures on the host's screen.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

// Composes the editor picture of the current state and shows it.
void redrawEditorScreen();
