#include "render/layer_outlines.h"

#include <algorithm>

#include "host/vg.h"
#include "model/log.h"
#include "render/canvas_overlay.h"
#include "render/interpolation.h"
#include "render/picture_access.h"
#include "render/rotation.h"

namespace {

// A drawn size: truncated to 16 bits and raised by one when odd; 0 stays 0.
int16_t evenSize(double size) {
    int16_t s = truncToInt16(size);
    if (s & 1) s = int16_t(s + 1);
    return s;
}

// The border's width on each side, as the layer renderer adds it: the
// smaller of the two percentages of the sides, each lowered when odd.
int borderGrowth(const Layer* layer, int16_t width, int16_t height) {
    if (layer->style.border.on != 1 || layer->style.border.width == 0) return 0;
    const uint32_t w = uint32_t(std::max<int16_t>(width, 0)), h = uint32_t(std::max<int16_t>(height, 0));
    uint32_t bx = w * layer->style.border.width / 100, by = h * layer->style.border.width / 100;
    if (bx & 1) --bx;
    if (by & 1) --by;
    return int(std::min(bx, by));
}

// The outline of the layer at `frame` (position entry `positionIndex`),
// with every corner moved by (x0, y0).
void drawOutline(OpImage* target, const Layer* layer, int32_t frame, int32_t positionIndex, int x0, int y0,
                 int highlight, double sx, double sy) {
    if (!target || !layer) {
        LOG_ERROR();
        return;
    }
    if (!lstGetFirst(&layer->keyframes)) {
        LOG_ERROR();  // a layer without keyframes has no look to outline
        return;
    }
    const LayerLook look = interpolateLayerLook(layer, frame, positionIndex, 0, 0);
    int16_t dw = evenSize(look.width / sx), dh = evenSize(look.height / sy);
    const int border = borderGrowth(layer, dw, dh);
    dw = int16_t(dw + 2 * border);
    dh = int16_t(dh + 2 * border);
    const int cx = truncToInt16(look.x / sx), cy = truncToInt16(look.y / sy);

    // Corners top-left, bottom-left, bottom-right, top-right.
    int corners[4][2];
    if (look.rotation == 0.0) {
        const int left = cx - dw / 2, top = cy - dh / 2;
        const int right = left + dw - 1, bottom = top + dh - 1;
        const int upright[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
        std::copy(&upright[0][0], &upright[0][0] + 8, &corners[0][0]);
    } else {
        // rotatedBox gives top-left, bottom-left, top-right, bottom-right.
        int16_t turned[8];
        int16_t w = dw, h = dh;
        rotatedBox(&w, &h, -look.rotation, turned);
        const int order[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = cx + turned[2 * order[i]];
            corners[i][1] = cy + turned[2 * order[i] + 1];
        }
    }
    for (int i = 0; i < 4; ++i) {
        corners[i][0] += x0;
        corners[i][1] += y0;
    }

    startDashedFigure(vgRGB2YUV(highlight == 1 ? OVERLAY_BLUE_RGB : OVERLAY_BLACK_RGB));
    drawDashedQuad(target, corners, canvasOverlay.overlaySizeClass);
}

}  // namespace

void drawLayerOutline(OpImage* target, const Layer* layer, uint32_t field, int highlight, double sx, double sy) {
    const int32_t frame = int32_t(field / 2);
    const int32_t index = layer ? int32_t(int64_t(field) - 2 * int64_t(layer->startFrame)) : 0;
    drawOutline(target, layer, frame, index, 0, 0, highlight, sx, sy);
}

void drawLayerOutlineForEditor(OpImage* target, const Layer* layer, int16_t x0, int16_t y0, int32_t frame,
                               int highlight, double sx, double sy) {
    const int32_t index = layer ? int32_t(2 * (int64_t(frame) - layer->startFrame)) : 0;
    drawOutline(target, layer, frame, index, x0, y0, highlight, sx, sy);
}
