// The tool bar's commands that change how the editor shows the project:
// layer and time mode, the tabs, the frame controls of time mode with the
// frame-position panel, undo and redo, the right-hand column, the tab reset
// and the two preview buttons (see preview_commands.h).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "editor/session/session_state.h"
#include "model/editor_state.h"
#include "model/project.h"

struct EditorLoop;

// Leaves tracking mode: back to the keyframe and the mode (layer or time
// mode) it was entered from, with the main panel built anew. The canvas
// keeps its picture until the caller redraws it.
void leaveTrackingMode(EditorLoop& loop);

// In time mode the frame slider shows the current frame.
void showCurrentFrameOnSlider();

// The frame a keyframe stands at: its own, or for a path keyframe the frame
// where the layer's motion passes nearest to it.
int32_t keyframeFrame(const Layer* layer, const Keyframe* keyframe);

// Time mode's keyframe-follow rule for the current frame: the current
// layer's first keyframe at or before its start, its last at or after its
// end, else the first keyframe k with frame(k) <= frame < frame(next of k).
// True when one of the three cases selected a keyframe (then it is
// current); false, changing nothing, when none qualifies or there is no
// current layer and keyframe.
bool followKeyframe(int32_t frame);
