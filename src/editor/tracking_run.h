// The editor's side of a tracking run that the tracking task calls from
// its own thread: the progress bar, the tracked frames on the screen and
// the rebuild of the editor at the run's end. The editor loop draws
// nothing while the run lasts, so these own the panels and the screen.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "host/vreq.h"

// The progress bar of the open progress panel shows `count`.
void showTrackingProgress(uint32_t count);
// Shows the picture centred on the screen, leaving the progress panel out.
void showTrackingFrame(OpImage* picture);
// Closes the progress panel, builds the main panel again in the form it had
// (request record and placement as the run was given them), refreshes the
// tool bar and, unless the form is the compact one, the active tab, and
// redraws the screen.
void endTrackingRun(RequestRecord* request, uint32_t placement);

// Puts the three into the editor callbacks.
void installTrackingRunCallbacks();
