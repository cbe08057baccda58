// Where a press on the canvas lies: in picture pixels (the picture written
// into the screen) and in frame coordinates (the picture pixels less the
// frame's origin inside the zoomed-out picture), and which layer's selection
// frame holds a point.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

struct CanvasPoint {
    int16_t x, y;
};

// A screen position in picture pixels.
CanvasPoint pictureFromScreen(int16_t x, int16_t y);
// A screen position in frame coordinates.
CanvasPoint frameFromScreen(int16_t x, int16_t y);
// 1 when the box left, top, right, bottom holds the point, edges included; a
// hidden handle box holds nothing.
bool boxHolds(const int16_t box[4], CanvasPoint p);
// The first layer from the head (the top of the stack) whose last drawn
// selection frame holds the point (frame coordinates), or null.
Layer* layerAtFramePoint(CanvasPoint p);
// 1 when the keyframe lies outside the project frame.
bool outsideFrame(int16_t x, int16_t y);
// A keyframe made current that lies outside the frame switches the canvas
// to the zoomed-out view (its button shown pressed, the paths rebuilt);
// nothing when the view is zoomed out already or there is no keyframe.
void zoomOutToShow(const Keyframe* keyframe);
