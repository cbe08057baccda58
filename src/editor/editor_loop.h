// The editor session loop on the host's message queue.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

// 0 when the session ended normally, -1 when the editor window failed.
int runEditorLoop();
// Fills the table through which the model and the renderer reach the editor.
void installEditorCallbacks();
