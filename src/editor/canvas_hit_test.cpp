// What a press of button 1 on the canvas means when no drag runs: the
// first of the handles, the tracking region, a keyframe marker, the motion
// path and the other layers' frames that lies under it acts.
#include <cfloat>
#include <cmath>

#include "editor/canvas_points.h"
#include "editor/loop_handlers.h"
#include "editor/mode_commands.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/refresh.h"
#include "editor/screen.h"
#include "host/lst.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "render/canvas_overlay.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

// A press this near to the motion path (squared pixels) inserts a keyframe.
constexpr double PATH_HIT_DISTANCE_SQUARED = 100.0;

int16_t toInt16(double value) {
    if (!(value >= -32768.0)) return -32768;  // also NaN
    if (value > 32767.0) return 32767;
    return int16_t(value);
}

bool markerScaleUsable() {
    for (double s : canvasOverlay.markerScale)
        if (!std::isfinite(s) || s == 0.0) return false;
    return true;
}

// Rule of the keyframe markers: the first marker (the current keyframe's
// left out) under the press selects its keyframe.
bool selectMarkerAt(Layer* layer, CanvasPoint q) {
    if (!markerScaleUsable()) return false;
    const int halfW = canvasOverlay.markerIconSize[0] / 2, halfH = canvasOverlay.markerIconSize[1] / 2;
    for (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<Keyframe*>(lstGetNext(k))) {
        if (k == editorState.currentKeyframe) continue;
        const int cx = toInt16(std::trunc(double(k->x) / canvasOverlay.markerScale[0])) + canvasOverlay.markerOffset[0];
        const int cy = toInt16(std::trunc(double(k->y) / canvasOverlay.markerScale[1])) + canvasOverlay.markerOffset[1];
        if (q.x < cx - halfW || q.x > cx + halfW || q.y < cy - halfH || q.y > cy + halfH) continue;
        editorState.currentKeyframe = k;
        editorState.currentFrame = keyframeFrame(layer, k);
        zoomOutToShow(k);
        showCurrentFrameOnSlider();
        refreshToolBar();
        refreshActiveTab();
        redrawEditorScreen();
        return true;
    }
    return false;
}

// A picture pixel mapped back to project pixels, lowered to an even value.
int16_t evenProjectPixel(double picture, int16_t offset, double scale) {
    int16_t v = toInt16(std::trunc((picture - offset) * scale));
    if (v % 2 != 0) v = int16_t(v - 1);
    return v;
}

// Rule of the motion path: the first polyline whose box holds the press
// decides; a sample within 10 pixels inserts a path keyframe there.
bool insertOnPathAt(Layer* layer, CanvasPoint q) {
    if (!layer->motionPath || !markerScaleUsable()) return false;
    int number = 1;
    for (const PathSegment* s = static_cast<const PathSegment*>(lstGetFirst(&layer->motionPath->segments)); s;
         s = static_cast<const PathSegment*>(lstGetNext(s)), ++number) {
        int left = int(s->minX), right = int(s->maxX), top = int(s->minY), bottom = int(s->maxY);
        if (right - left < 10) left -= 5, right += 5;
        if (bottom - top < 10) top -= 5, bottom += 5;
        if (q.x < left || q.x > right || q.y < top || q.y > bottom) continue;

        if (s->count <= 0 || !s->xs || !s->ys) return false;
        double nearest = DBL_MAX;
        int at = 0;
        for (int i = 0; i < s->count; ++i) {
            const double dx = s->xs[i] - q.x, dy = s->ys[i] - q.y;
            const double d = dx * dx + dy * dy;
            if (d < nearest) nearest = d, at = i;
        }
        if (nearest > PATH_HIT_DISTANCE_SQUARED) return false;
        Keyframe* before = static_cast<Keyframe*>(lstGetNth(&layer->keyframes, number));
        if (!before) return false;
        // Allocated before the snapshot, so that running out of memory
        // leaves the undo list as it was.
        Keyframe* added = allocRecordOf<Keyframe>();
        if (!added) {
            LOG_ERROR();
            return true;
        }
        pushUndoSnapshot();
        editorState.projectModified = 1;
        before->segmentShape = SEGMENT_CURVE;
        added->kind = KEYFRAME_PATH;
        added->x = evenProjectPixel(s->xs[at], canvasOverlay.markerOffset[0], canvasOverlay.markerScale[0]);
        added->y = evenProjectPixel(s->ys[at], canvasOverlay.markerOffset[1], canvasOverlay.markerScale[1]);
        added->segmentShape = SEGMENT_CURVE;
        added->easeOut = EASE_NONE;
        added->easeIn = EASE_NONE;
        lstInsert(&layer->keyframes, before, added);
        rebuildLayerPath(layer);
        editorState.currentKeyframe = added;
        editorState.currentFrame = findNearestPathFrame(layer, added);
        refreshToolBar();
        refreshActiveTab();
        showCurrentFrameOnSlider();
        redrawEditorScreen();
        return true;
    }
    return false;
}

// Rule of the other layers (layer mode): the top layer under the press
// becomes current.
void selectLayerAt(CanvasPoint p) {
    Layer* layer = layerAtFramePoint(p);
    if (!layer || layer == editorState.currentLayer) return;
    editorState.currentLayer = layer;
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    editorState.currentKeyframe = first;
    if (first) editorState.currentFrame = first->frame;
    refreshActiveTab();
    refreshToolBar();
    redrawEditorScreen();
}

}  // namespace

void clickCanvas(EditorLoop& loop, int16_t x, int16_t y) {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    const CanvasPoint p = frameFromScreen(x, y), q = pictureFromScreen(x, y);
    const auto& boxes = canvasOverlay.handleBoxes;

    if (boxHolds(boxes[BOX_MOVE], p)) return startDrag(loop, DragKind::KeyframeMove, 0);
    if (boxHolds(boxes[BOX_SIZE], p)) return startDrag(loop, DragKind::Resize, 0);
    if (boxHolds(boxes[BOX_ROTATE], p)) return startDrag(loop, DragKind::Rotation, 0);
    if (editorState.editorMode == MODE_TRACKING) {
        if (boxHolds(boxes[BOX_TRACKING_MOVE], p)) return startDrag(loop, DragKind::RegionMove, 0);
        if (boxHolds(boxes[BOX_TRACKING_SIZE], p)) return startDrag(loop, DragKind::RegionResize, 0);
        return;
    }
    if (selectMarkerAt(layer, q)) return;
    if (insertOnPathAt(layer, q)) return;
    if (editorState.editorMode == MODE_LAYERS) selectLayerAt(p);
}
