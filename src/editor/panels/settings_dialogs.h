// The settings dialogs: filter settings, snapping settings and the question
// of the operation between the two keyframe marks.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

// 0 accepted (all four written back), 1 cancelled or closed (nothing
// written), 2 the dialog could not be shown.
int editFilterSettings(FilterKind& kind, int32_t& strength, uint32_t& tintColour, uint32_t& outside);
// Changes the project's snapping settings directly (no undo snapshot).
void editSnapSettings();
// The operation bits, 32 for the delete button, or 0 (cancelled, closed or
// not shown); the direction index and extra turns chosen are written out.
uint32_t askBetweenMarks(Layer* layer, uint32_t& directionIndex, uint32_t& extraTurns);

// Bits of the between-marks answer.
enum BetweenMarksBits : uint32_t {
    BETWEEN_SIZE = 1,
    BETWEEN_OPACITY = 2,
    BETWEEN_CROP = 4,
    BETWEEN_ROTATION = 8,
    BETWEEN_POSITION = 0x10,
    BETWEEN_DELETE = 0x20,
    BETWEEN_KEEP_ASPECT = 0x40
};
// The between-marks dialog's remembered choices (1 ticked), stored by OK
// and by its delete button.
struct BetweenMarksMemory {
    int32_t size = 1, opacity = 0, crop = 0, rotation = 0, position = 0, keepAspect = 0;
    uint32_t directionIndex = 0;  // 0 or 1
    uint32_t extraTurns = 0;      // 0..10
};
// Reset at every editor start-up by assigning a fresh record.
extern BetweenMarksMemory betweenMarksMemory;

// Shows a slider value twice (the size-grid sliders hold half the grid).
void doubleSliderValue(int32_t value, char16_t* text);
