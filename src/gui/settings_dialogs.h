// The settings dialogs: filter settings, snapping settings and the question
// of the operation between the two keyframe marks.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

#include <cstdint>

#include "vornimate4/project.h"

// 0 accepted (all four written back), 1 cancelled or closed (nothing
// written), 2 the dialog could not be shown.
int editFilterSettings(int32_t& kind, int32_t& strength, uint32_t& tintColour, uint32_t& outside);
// Changes the project's snapping settings directly (no undo snapshot).
void editSnapSettings();
// The operation bits, 32 for the delete button, or 0 (cancelled, closed or
// not shown); the direction index and extra turns chosen are written out.
uint32_t askBetweenMarks(Layer* layer, uint32_t& directionIndex, uint32_t& extraTurns);
