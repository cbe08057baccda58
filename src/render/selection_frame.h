// The selection frame of a layer on the editor canvas: its centre and
// corners, which the editor hit-tests.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include "model/project.h"

// Stores the layer's frame for the keyframe's position (project pixels,
// divided by the scales) and a canvas size of width x height. A null
// keyframe (or layer) is logged and changes nothing.
void setSelectionFrame(Layer* layer, const Keyframe* keyframe, int width, int height, double xScale, double yScale);
