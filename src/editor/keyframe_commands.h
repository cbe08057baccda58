// The commands of the keyframe buttons of the tool bar, the motion tab and
// the keyframe tab: selecting, adding and deleting keyframes, their look,
// and the layer's range and motion path.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "editor/editor_loop.h"
#include "editor/mode_commands.h"
#include "model/project.h"

// The motion tab's commands on the layer's range and path: a slide of the
// layer's first (`start`) or last frame slider, the path's transforms and
// its reset.
void slideRangeEnd(const GuiMessage& message, bool start);
void transformPath();
void resetPath();

// Writes the frames-and-time text of `frames` into a text gadget of the tab.
void showFramesText(uint32_t element, int32_t frames);
