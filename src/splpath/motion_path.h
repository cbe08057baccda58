// A layer's motion path: spline nodes, display polylines and per-field
// positions, rebuilt from the keyframes and never stored.
#pragma once

#include "vornimate4/project.h"

struct MotionPath;

void freeMotionPath(MotionPath* path);
// Rebuilds the motion path of every layer of the project.
void rebuildAllPaths();
