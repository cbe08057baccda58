// What the editor loop calls of the editor's main panel: building it and
// bringing it up to date, and the handles of the panel's gadgets that the
// loop itself answers (`editorPanels.mainPanel`, `editorPanels.cancelDragButton`).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include "editor/panels/editor_panels.h"
#include "editor/panels/main_panel.h"
#include "editor/panels/refresh.h"
