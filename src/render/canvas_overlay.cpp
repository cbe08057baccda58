#include "render/canvas_overlay.h"

int16_t overlaySizeClass = 2;
uint32_t dashLength = 20;
uint32_t dashCounter = 0;
uint32_t dashColour = 0;
uint32_t dashNextColour = 0;

// The overlay is not built yet: figures draw nothing.
void startDashedFigure(uint32_t otherColour) {
    dashCounter = 0;
    dashNextColour = otherColour;
}

void drawDashedLine(OpImage*, int, int, int, int, int) {}
