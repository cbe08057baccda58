// The toggles of the manipulation panel that a keyframe drag shows: snapping
// on or off, and the dragged layer as a picture or as an outline.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include "editor/editor_loop.h"

// 0 when the gadget was one of the manipulation panel's (and it acted), -1
// when not. No undo snapshot; projectModified is left alone.
int handleManipulationGadget(EditorLoop& loop, const GuiMessage& message);
