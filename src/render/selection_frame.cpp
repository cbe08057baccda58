/*
 * Writes a layer's selection frame as its centre, then four corners in order round the box; only
 * the position is divided by the scales.
 */
#include "render/selection_frame.h"

#include "model/log.h"
#include "render/picture_access.h"

void setSelectionFrame(Layer* layer, const Keyframe* keyframe, int width, int height, double xScale, double yScale) {
    if (!layer || !keyframe) {
        LOG_ERROR();
        return;
    }
    layer->selectionValid = 1;
    const int cx = truncToInt16(keyframe->x / xScale), cy = truncToInt16(keyframe->y / yScale);
    // Integer halves: a width of 5 gives hx 2, so the frame spans 4.
    const int hx = width / 2, hy = height / 2;
    const int frame[10] = {cx, cy, cx - hx, cy - hy, cx + hx, cy - hy, cx + hx, cy + hy, cx - hx, cy + hy};
    for (int i = 0; i < 10; ++i) layer->selectionFrame[i] = int16_t(frame[i]);
}
