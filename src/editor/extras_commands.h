// The extras tab's commands: snapping settings, layer numbers, every layer
// as a picture or an outline, the archives, the import of the previous
// version's archives, the two keyframe marks and the operation between them.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "editor/panels/settings_dialogs.h"
#include "model/project.h"

// Carries out the between-marks operation on the layer's keyframes from the
// earlier mark to the later one: BETWEEN_DELETE removes every keyframe
// strictly between them, other bits set the chosen values of the timed
// keyframes between by frame from the two marks. directionIndex 0 turns
// towards increasing angles, 1 towards decreasing ones, with extraTurns full
// turns. Nothing changes when the layer has no two distinct marks.
void applyBetweenMarks(Layer* layer, uint32_t bits, uint32_t directionIndex, uint32_t extraTurns);
