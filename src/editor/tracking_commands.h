// The tracking tab's commands in the editor loop: entering and leaving
// tracking mode, the tracker, range, smoothing, interval and anchor
// settings, turning the results into keyframes and starting a tracking run
// on a host task.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

#include <cstdint>

#include "editor/editor_loop.h"
#include "editor/mode_commands.h"

// Texts of the catalog the tracking commands show.
enum TrackingStrings {
    STRING_TRACKING_NEEDS_VIDEO = 1518,
    STRING_REPLACE_KEYFRAMES = 1531,
    STRING_TRACKING_FRAME_UNREADABLE = 1532,
    STRING_TRACKING_NOT_STARTED = 1533
};

// The tracking run of the track button: the first frame shown, the
// progress panel in place of the main panel, the task started. A frame that
// cannot be composed, a screen picture or progress panel that cannot be made
// or a task that cannot be started leave the editor as it was (logged).
void startTrackingRun(EditorLoop& loop);
