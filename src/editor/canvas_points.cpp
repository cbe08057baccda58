/*
 * Screen presses become picture pixels first and frame coordinates from those; layerAtFramePoint
 * then tests such a point with boxHolds, skipping layers without a valid frame. zoomOutToShow sets
 * the zoomOutView that frameFromScreen reads, so points converted before that switch must be
 * converted again.
 */
#include "editor/canvas_points.h"

#include "editor/panels/editor_panels.h"
#include "editor/screen.h"
#include "host/lst.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/canvas_overlay.h"
#include "render/path/path_build.h"

CanvasPoint pictureFromScreen(int16_t x, int16_t y) {
    return CanvasPoint{int16_t(x - pictureScreenOrigin[0]), int16_t(y - pictureScreenOrigin[1])};
}

CanvasPoint frameFromScreen(int16_t x, int16_t y) {
    CanvasPoint p = pictureFromScreen(x, y);
    // With a screen origin of 100 and a zoom-out origin of 40, screen x 150 gives picture x 50 and
    // frame x 10.
    if (editorState.zoomOutView == 1) {
        p.x = int16_t(p.x - canvasOverlay.zoomOutOrigin[0]);
        p.y = int16_t(p.y - canvasOverlay.zoomOutOrigin[1]);
    }
    return p;
}

bool boxHolds(const int16_t box[4], CanvasPoint p) {
    // Both left and top must hold the marker value; one alone still leaves a testable box.
    if (box[0] == HANDLE_BOX_HIDDEN && box[1] == HANDLE_BOX_HIDDEN) return false;
    return box[0] <= p.x && p.x <= box[2] && box[1] <= p.y && p.y <= box[3];
}

Layer* layerAtFramePoint(CanvasPoint p) {
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<Layer*>(lstGetNext(layer))) {
        // A layer that was never drawn has no frame to be found by.
        if (layer->selectionValid != 1) continue;
        const int16_t* f = layer->selectionFrame;
        const int16_t box[4] = {f[2], f[3], f[6], f[7]};  // top-left to bottom-right corner
        if (boxHolds(box, p)) return layer;
    }
    return nullptr;
}

// The far edges are exclusive: at frameWidth 720, x 719 is inside and 720 outside.
bool outsideFrame(int16_t x, int16_t y) { return x < 0 || x >= frameWidth || y < 0 || y >= frameHeight; }

void zoomOutToShow(const Keyframe* keyframe) {
    if (editorState.zoomOutView != 0 || !keyframe || !outsideFrame(keyframe->x, keyframe->y)) return;
    editorState.zoomOutView = 1;
    if (editorPanels.mainPanel && editorPanels.zoomOutButton)
        vgActivateElement(editorPanels.mainPanel, editorPanels.zoomOutButton);
    rebuildAllPaths();
}
