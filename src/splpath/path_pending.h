// Path rebuild and sampling of one layer, until the motion path module
// provides them.
#pragma once

#include "vornimate4/project.h"

// Rebuilds the layer's motion path: 0, or -1 when it cannot be built.
int rebuildLayerPath(Layer* layer);
// The frame at which the layer passes nearest to a path keyframe.
int32_t findNearestPathFrame(const Layer* layer, const Keyframe* keyframe);
