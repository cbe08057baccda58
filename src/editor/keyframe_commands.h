// The commands of the keyframe buttons of the tool bar, the motion tab and
// the keyframe tab: selecting, adding and deleting keyframes, their look,
// and the layer's range and motion path.
#pragma once

#define VOR_HEADER_LAYER VOR_LAYER_EDITOR
#include "layer_guard.h"

#include <cstdint>

#include "editor/editor_loop.h"
#include "editor/mode_commands.h"
#include "model/project.h"

// The layer's first and last frame sliders, the path move, transforms and
// reset, and the copy of the keyframes to another layer: 0 when the gadget
// was one of them (and it acted), -1 when not.
int handlePathGadget(EditorLoop& loop, const GuiMessage& message);

// Writes the frames-and-time text of `frames` into a text gadget of the tab.
void showFramesText(uint32_t element, int32_t frames);
