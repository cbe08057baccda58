// The tracking tab's commands in the editor loop: entering and leaving
// tracking mode, the tracker, range, smoothing, interval and anchor
// settings, turning the results into keyframes and starting a tracking run
// on a host task.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "editor/editor_loop.h"
#include "editor/mode_commands.h"
#include "model/catalog_numbers.h"

// The tracking run of the track button: the first frame shown, the
// progress panel in place of the main panel, the task started. A frame that
// cannot be composed, a screen picture or progress panel that cannot be made
// or a task that cannot be started leave the editor as it was (logged).
void startTrackingRun(EditorLoop& loop);
