// The rules every layer's keyframes keep, restored after a command moved,
// removed or reordered them: the path is then buildable and the file reads
// back. Commands, loads and start-ups all end with them.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include "model/project.h"

// Leaves the layer's first and last keyframes timed: removes the path
// keyframes before the first timed keyframe and after the last, and makes
// the first keyframe of a layer without a timed one a timed keyframe on
// startFrame (keeping its place and look). True when it changed anything.
bool trimPathKeyframesToTimed(Layer* layer);
// Restores the layer's keyframe rules (model/layer_rules.h) after its
// keyframes were moved, removed or reordered, or were read from a file that
// breaks them: trims the path keyframes as above, pins the first keyframe to
// startFrame and the last to endFrame, removes the timed keyframes between
// them that are not strictly after the timed keyframe kept before them or
// not before endFrame (so timed frames strictly increase inside the range),
// and turns a straight stretch that runs into path keyframes into a curve.
// Every timed keyframe that can be kept is kept. A removed keyframe that was
// current hands the selection to the first keyframe. True when it changed
// anything.
bool normaliseKeyframes(Layer* layer);
// The same for every layer of the project (the start-ups repair files saved
// before these rules were kept); true when it changed anything.
bool normaliseProjectKeyframes();
