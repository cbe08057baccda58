// Object tracking: the task that follows the current layer's tracking
// region through the background video with an OpenCV tracker, one box per
// frame of the layer's tracking range, showing each frame with its box on
// the screen. It runs on a host task of its own beside the editor loop.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>
#include <opencv2/core.hpp>

#include "host/op.h"
#include "host/vreq.h"

// The task's host name.
constexpr const char* TRACKER_TASK_NAME = "vor3TrackerAnalyzeTask";

// Tracks the current layer's region over its tracking range and records the
// boxes in its tracking results, which survive only when the range's end is
// reached (a stop request, a missing background frame, a failed tracker
// start, a screen picture that cannot be made or an error inside OpenCV
// discard them). At its end the editor's panels are rebuilt with the
// editor's request record and panel placement and the screen is redrawn;
// clearing trackingRunning is its very last step. Answers 0.
int trackerAnalyzeTask(RequestRecord* request, uint32_t placement);
// The same as a host task body: a1 the request record's address, a2 the
// placement; the other arguments are not read.
int trackerAnalyzeTaskEntry(uintptr_t request, uintptr_t placement, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                            uintptr_t, uintptr_t, uintptr_t, uintptr_t);

// The box's four edges in dashes alternating white and black, starting with
// white, with the overlay's pen; a null picture draws nothing.
void drawTrackingRect(OpImage* picture, int16_t x, int16_t y, int16_t width, int16_t height);

// A colour picture as an 8-bit BGR matrix of its size (bytes 0, 1, 2 of a
// pixel blue, green, red), each colour word converted as the host's
// vgYUV2RGB converts it.
void colourPictureToBgr(const OpImage* picture, cv::Mat* out);
// One colour word's R << 24 | G << 16 | B << 8 (alpha left 0) as the
// conversion above makes it.
uint32_t colourWordToRgb(uint32_t word);
