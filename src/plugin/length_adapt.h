// Adapting the project to a changed effect length.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PLUGIN
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

enum LengthAdaptMode : int32_t { ADAPT_AT_START = 1, ADAPT_AT_END = 2, ADAPT_SCALE = 3 };

// A longer effect (newLength > oldLength, frames): mode 1 moves everything
// later, mode 2 changes nothing, any other mode scales.
void growProject(uint32_t oldLength, uint32_t newLength, LengthAdaptMode mode);
// A shorter effect: mode 1 cuts frames away at the start, mode 2 at the end,
// any other mode scales. A layer cut between two keyframes gets a keyframe
// exactly at the cut. A layer that a cut or a scaling would leave on one
// frame keeps two (its end one later, or its start one earlier at the
// effect's end).
void shrinkProject(uint32_t oldLength, uint32_t newLength, LengthAdaptMode mode);
// A new timed keyframe at frame f between the consecutive timed keyframes
// `previous` and `next` of the layer (previous->frame < f < next->frame),
// linked into the list, with the look the layer has at f; the layer's motion
// path is built. The turn from previous to next is split between the two
// halves. Marks the project modified. Null when out of memory.
Keyframe* interpolateKeyframeAt(Layer* layer, Keyframe* previous, Keyframe* next, int32_t f);
