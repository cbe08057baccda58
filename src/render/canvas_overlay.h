// Marks drawn over the editor's canvas and the preview: dashed lines with a
// dash state that runs on from line to line, pen dots, icons, the selection
// frame, the tracking region, the motion path and keyframe markers.
#pragma once

#include <cstdint>

#include "host/op.h"

extern int16_t overlaySizeClass;  // pen size of the overlay lines
extern uint32_t dashLength;       // pixels of one dash
extern uint32_t dashCounter;      // pixels drawn in the current dash colour
extern uint32_t dashColour;
extern uint32_t dashNextColour;

// Starts a new dashed figure: counter 0, white first, then `otherColour`.
void startDashedFigure(uint32_t otherColour);
// The line from (x0, y0) to (x1, y1), both ends included, in pen dots of
// size p in the dash colours.
void drawDashedLine(OpImage* canvas, int x0, int y0, int x1, int y1, int p);
