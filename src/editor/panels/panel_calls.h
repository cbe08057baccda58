// What the editor loop calls of the editor's main panel: building it and
// bringing it up to date, and the handles of the panel's gadgets that the
// loop itself answers (`editorPanels.mainPanel`, `editorPanels.cancelDragButton`).
#pragma once

#define VOR_HEADER_LAYER VOR_LAYER_PANELS
#include "layer_guard.h"

#include "editor/panels/editor_panel.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/refresh.h"
