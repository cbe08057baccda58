// The canvas drags: a keyframe's position, size or rotation, the tracking
// region's position or size, the whole motion path and the background's
// pan. A drag starts with an undo snapshot and the values it changes saved,
// follows the virtual pointer (re-centred after every move) and the arrow
// keys, and ends confirmed (the change and the snapshot stay) or cancelled
// (both go). While it runs the picture without the dragged layer is
// composed once and every step draws only that layer over a copy of it.
#include <cmath>

#include "editor/canvas_drags.h"
#include "editor/canvas_points.h"
#include "editor/loop_handlers.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/panel_calls.h"
#include "editor/panels/small_panels.h"
#include "editor/screen.h"
#include "host/lst.h"
#include "host/op.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/canvas_overlay.h"
#include "render/keyframe_helpers.h"
#include "render/layer_sources.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

constexpr int16_t MINIMUM_SIZE = 10;

DragState& drag = dragState;

// The drag's place in the undo history: the snapshot its start pushed (none
// when the push failed, so that a cancel drops nobody else's), and the
// oldest snapshot of a full history, set aside before the push so that the
// push does not drop it and a cancel can put it back.
struct DragHistory {
    const void* pushed = nullptr;
    UndoSnapshot* setAside = nullptr;
};
DragHistory history;

void pushDragSnapshot() {
    history = DragHistory{};
    if (lstCount(&editorState.undoList) >= UNDO_HISTORY_DEPTH) {
        history.setAside = static_cast<UndoSnapshot*>(lstGetFirst(&editorState.undoList));
        lstRemove(&editorState.undoList, history.setAside);
    }
    const void* newest = lstGetLast(&editorState.undoList);
    pushUndoSnapshot();
    if (lstGetLast(&editorState.undoList) != newest) history.pushed = lstGetLast(&editorState.undoList);
    // A failed push leaves room for the one set aside.
    if (history.setAside && !history.pushed) {
        lstInsert(&editorState.undoList, nullptr, history.setAside);
        history.setAside = nullptr;
    }
}

// Confirmed: the snapshot set aside goes, as the push would have dropped it.
void keepDragSnapshot() {
    if (history.setAside) {
        freeProjectLayers(&history.setAside->project);
        freeRecord(history.setAside);
    }
    history = DragHistory{};
}

// Cancelled: the history as it was before the drag.
void dropDragSnapshot() {
    if (history.pushed && lstGetLast(&editorState.undoList) == history.pushed) dropUndoSnapshot();
    if (history.setAside) lstInsert(&editorState.undoList, nullptr, history.setAside);
    history = DragHistory{};
}

bool keyframeDrag(DragKind kind) {
    return kind == DragKind::KeyframeMove || kind == DragKind::Resize || kind == DragKind::Rotation;
}
bool regionDrag(DragKind kind) { return kind == DragKind::RegionMove || kind == DragKind::RegionResize; }

int16_t clampInt16(int value) { return int16_t(value < -32768 ? -32768 : value > 32767 ? 32767 : value); }

int16_t clampInto(int value, int16_t low, int16_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return int16_t(value);
}

// The value less its remainder by the grid (the remainder has the value's
// sign); a grid of 0 or below snaps nothing.
int withoutRemainder(int value, int grid) { return grid > 0 ? value - value % grid : value; }

int16_t lowerToEven(int16_t value) { return value % 2 != 0 ? int16_t(value - 1) : value; }

void freeDragSource() {
    if (drag.dragSourcePicture) opFreeImage(drag.dragSourcePicture);
    drag.dragSourcePicture = nullptr;
}

void freeSavedPath() {
    if (drag.savedPathX) freeRecord(drag.savedPathX);
    if (drag.savedPathY) freeRecord(drag.savedPathY);
    drag.savedPathX = drag.savedPathY = nullptr;
}

// A copy of the picture without the current layer, or null (nothing to
// draw on).
OpImage* cachedCanvasCopy() {
    if (!cachedCanvasPicture) return nullptr;
    OpImage* copy = opCloneImage(cachedCanvasPicture, 0);
    if (!copy) LOG_ERROR();
    return copy;
}

void drawLayerStep(int rotating) {
    if (OpImage* copy = cachedCanvasCopy()) drawCurrentLayerCanvas(copy, rotating);
}

void drawRegionStep() {
    if (OpImage* copy = cachedCanvasCopy()) showWithHandles(copy);
}

void centrePointer() { vgMoveVirtualPointer(vgGetScreenWidth() / 2, vgGetScreenHeight() / 2); }

Keyframe* firstKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }
Keyframe* nextKeyframe(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetNext(keyframe)); }

bool anyKeyframeOutside(const Layer* layer) {
    for (const Keyframe* k = firstKeyframe(layer); k; k = nextKeyframe(k))
        if (outsideFrame(k->x, k->y)) return true;
    return false;
}

// The zoom-out view follows a keyframe (or, in a path move, the whole path)
// leaving the frame and coming back; a view that was on at the start stays.
void followWithZoom(bool pathMove) {
    const Layer* layer = editorState.currentLayer;
    const Keyframe* keyframe = editorState.currentKeyframe;
    const bool outside = pathMove ? anyKeyframeOutside(layer) : outsideFrame(keyframe->x, keyframe->y);
    bool switched = false;
    if (editorState.zoomOutView == 0 && outside) {
        editorState.zoomOutView = 1;
        drag.dragAutoZoomed = 1;
        switched = true;
    } else if (editorState.zoomOutView == 1 && drag.dragAutoZoomed == 1 && !outside) {
        editorState.zoomOutView = 0;
        switched = true;
    }
    if (!switched) return;
    freeCachedCanvas();
    rebuildAllPaths();
    // The picture without the layer carries no drag source.
    OpImage* source = drag.dragSourcePicture;
    drag.dragSourcePicture = nullptr;
    cachedCanvasPicture = composeCanvasWithoutCurrentLayer();
    drag.dragSourcePicture = source;
}

// Largest drawn width and height of a layer of this kind.
void sizeLimits(const Layer* layer, int16_t* maxWidth, int16_t* maxHeight) {
    const int w = frameWidth, h = frameHeight;
    if (layer->sourceKind == SOURCE_TEXT) {
        *maxWidth = clampInt16(4 * w);
        *maxHeight = clampInt16(4 * h);
    } else if (layer->sourceKind == SOURCE_FILTER) {
        *maxWidth = clampInt16(w);
        *maxHeight = clampInt16(h);
    } else {
        *maxWidth = clampInt16(w + w / 2);
        *maxHeight = clampInt16(h + h / 2);
    }
}

// The height that keeps the aspect; the minimum size does not bind it.
void applyAspectRule(const Layer* layer, Keyframe* keyframe) {
    if (drag.dragKeepAspect != 1) return;
    if (layer->sourceKind == SOURCE_TEXT) {
        fitKeyframeToSourceAspect(layer, keyframe);
    } else if (drag.dragAspect > 0.0 && std::isfinite(drag.dragAspect)) {
        keyframe->height = clampInt16(int(std::trunc(double(keyframe->width) / drag.dragAspect)));
    }
    keyframe->height = lowerToEven(keyframe->height);
    if (keyframe->height == 0) keyframe->height = 2;
}

// Writes the accumulators after a move or a nudge and draws the step.
void applyAccumulators() {
    Layer* layer = editorState.currentLayer;
    Keyframe* keyframe = editorState.currentKeyframe;
    int16_t* acc = drag.accumulator;
    acc[0] = clampInto(acc[0], drag.xmin, drag.xmax);
    acc[1] = clampInto(acc[1], drag.ymin, drag.ymax);
    switch (drag.dragKind) {
    case DragKind::KeyframeMove:
        keyframe->x = acc[0];
        keyframe->y = acc[1];
        updateManipulationInfo(keyframe, MANIPULATE_POSITION);
        rebuildLayerPath(layer);
        followWithZoom(false);
        drawLayerStep(0);
        return;
    case DragKind::RegionMove:
        layer->trackingRegion[0] = acc[0];
        layer->trackingRegion[1] = acc[1];
        drawRegionStep();
        return;
    case DragKind::PathMove:
        translateKeyframes(layer, int16_t(acc[0] - keyframe->x), int16_t(acc[1] - keyframe->y));
        rebuildLayerPath(layer);
        followWithZoom(true);
        drawLayerStep(0);
        return;
    case DragKind::Resize:
        keyframe->width = lowerToEven(acc[0]);
        keyframe->height = lowerToEven(acc[1]);
        applyAspectRule(layer, keyframe);
        updateManipulationInfo(keyframe, MANIPULATE_SIZE);
        drawLayerStep(0);
        return;
    case DragKind::RegionResize:
        layer->trackingRegion[2] = acc[0];
        layer->trackingRegion[3] = acc[1];
        drawRegionStep();
        return;
    case DragKind::BackgroundPan:
        project.background.pan[0] = acc[0];
        project.background.pan[1] = acc[1];
        refreshCanvas();
        return;
    case DragKind::None:
    case DragKind::Rotation:  // turns the keyframe itself, without the accumulators
        return;
    }
}

// Into 0 <= r < 360, adding or taking off whole turns as often as needed.
double wrapRepeatedly(double r) {
    if (!std::isfinite(r)) return 0.0;
    r = std::fmod(r, 360.0);
    if (r < 0.0) r += 360.0;
    if (r >= 360.0) r -= 360.0;
    return r;
}

// A rotation step of 0 snaps nothing (and so moves as without snapping).
bool rotationSnaps() { return project.snapRotation == 1 && project.rotationStep > 0; }

// Lowers a whole angle to a multiple of the step; a step of 0 lowers nothing.
double lowerToStep(double r, uint32_t step) { return step > 0 ? r - std::fmod(r, double(step)) : r; }

void finishRotationStep(Keyframe* keyframe) {
    updateManipulationInfo(keyframe, MANIPULATE_ROTATION);
    drawLayerStep(1);
}

void nudgeRotation(uint16_t key) {
    if (key != GUI_KEY_LEFT && key != GUI_KEY_RIGHT) return;
    Keyframe* keyframe = editorState.currentKeyframe;
    double r = keyframe->rotation;
    if (rotationSnaps()) {
        const double step = double(project.rotationStep);
        double a = std::trunc(r) + (key == GUI_KEY_RIGHT ? step : -step);
        if (a < 0.0) a += 360.0;
        r = lowerToStep(a, project.rotationStep);
    } else {
        r += key == GUI_KEY_RIGHT ? 1.0 : -1.0;
    }
    keyframe->rotation = wrapRepeatedly(r);
    finishRotationStep(keyframe);
}

void pointerRotation(int16_t dx) {
    Keyframe* keyframe = editorState.currentKeyframe;
    double r = keyframe->rotation;
    if (rotationSnaps()) {
        if (dx < 0) r += double(project.rotationStep);
        else if (dx > 0) r -= double(project.rotationStep);
    } else {
        r -= double(dx) / 10.0;
    }
    if (r < 0.0) r += 360.0;
    else if (r >= 360.0) r -= 360.0;
    if (rotationSnaps()) r = lowerToStep(std::trunc(r), project.rotationStep);
    keyframe->rotation = r;
    finishRotationStep(keyframe);
}

// The box whose centre the pointer goes back to after a handle drag.
int handleBoxOf(DragKind kind) {
    switch (kind) {
    case DragKind::KeyframeMove: return BOX_MOVE;
    case DragKind::Resize: return BOX_SIZE;
    case DragKind::Rotation: return BOX_ROTATE;
    case DragKind::RegionMove: return BOX_TRACKING_MOVE;
    case DragKind::RegionResize:
    case DragKind::None:
    case DragKind::BackgroundPan:
    case DragKind::PathMove: break;
    }
    return BOX_TRACKING_SIZE;
}

// The pointer to the centre of a handle box on the screen, or back to where
// it was at the start when the box is hidden.
void pointerToBoxCentre(int box) {
    const int16_t* b = canvasOverlay.handleBoxes[box];
    if (b[0] == HANDLE_BOX_HIDDEN && b[1] == HANDLE_BOX_HIDDEN) {
        vgMoveVirtualPointer(drag.savedPointer[0], drag.savedPointer[1]);
        return;
    }
    int x = b[0] + (b[2] - b[0]) / 2 + pictureScreenOrigin[0];
    int y = b[1] + (b[3] - b[1]) / 2 + pictureScreenOrigin[1];
    if (editorState.zoomOutView == 1) {
        x += canvasOverlay.zoomOutOrigin[0];
        y += canvasOverlay.zoomOutOrigin[1];
    }
    vgMoveVirtualPointer(x, y);
}

void removeManipulationPanel() {
    if (!manipulationInfoPanel) return;
    vgRemovePanel(manipulationInfoPanel);
    manipulationInfoPanel = nullptr;
    positionPictureButton = positionSnapButton = positionText = 0;
    sizePictureButton = sizeSnapButton = sizeText = 0;
    rotationPictureButton = rotationSnapButton = rotationText = 0;
}

// Everything a drag holds for its length, let go.
void releaseDragHoldings() {
    freeCachedCanvas();
    freeDragSource();
    freeSavedPath();
}

// Saves what the drag changes and sets its bounds; false when the saved
// path cannot be kept (nothing started).
bool saveAndBound(DragKind kind, Layer* layer, Keyframe* keyframe) {
    const int16_t w = frameWidth, h = frameHeight;
    const int16_t* region = layer->trackingRegion;
    switch (kind) {
    case DragKind::KeyframeMove:
        drag.savedX = keyframe->x;
        drag.savedY = keyframe->y;
        drag.xmin = int16_t(-w);
        drag.xmax = clampInt16(2 * w - 1);
        drag.ymin = int16_t(-h);
        drag.ymax = clampInt16(2 * h - 1);
        return true;
    case DragKind::RegionMove:
        drag.savedX = region[0];
        drag.savedY = region[1];
        drag.xmin = 0;
        drag.xmax = clampInt16(w - region[2]);
        drag.ymin = 0;
        drag.ymax = clampInt16(h - region[3]);
        return true;
    case DragKind::Resize:
        drag.savedWidth = keyframe->width;
        drag.savedHeight = keyframe->height;
        drag.xmin = drag.ymin = MINIMUM_SIZE;
        sizeLimits(layer, &drag.xmax, &drag.ymax);
        drag.dragKeepAspect = keyframe->keepAspect;
        if (drag.dragKeepAspect == 1) drag.dragAspect = getSourceAspect(layer, keyframe);
        return true;
    case DragKind::RegionResize:
        drag.savedWidth = region[2];
        drag.savedHeight = region[3];
        drag.xmin = drag.ymin = MINIMUM_SIZE;
        drag.xmax = clampInt16(w - region[0]);
        drag.ymax = clampInt16(h - region[1]);
        return true;
    case DragKind::Rotation: drag.savedRotation = keyframe->rotation; return true;
    case DragKind::PathMove: {
        const int count = lstCount(&layer->keyframes);
        const size_t bytes = size_t(count > 0 ? count : 1) * sizeof(int16_t);
        drag.savedPathX = static_cast<int16_t*>(allocRecord(bytes));
        drag.savedPathY = static_cast<int16_t*>(allocRecord(bytes));
        if (!drag.savedPathX || !drag.savedPathY) {
            LOG_ERROR();
            freeSavedPath();
            return false;
        }
        int i = 0;
        for (const Keyframe* k = firstKeyframe(layer); k; k = nextKeyframe(k), ++i) {
            drag.savedPathX[i] = k->x;
            drag.savedPathY[i] = k->y;
        }
        getPathMoveRange(layer, keyframe->x, keyframe->y, &drag.xmin, &drag.ymin, &drag.xmax, &drag.ymax);
        return true;
    }
    case DragKind::None:
    case DragKind::BackgroundPan: return false;
    }
    return false;
}

void startAccumulators(DragKind kind, const Layer* layer, const Keyframe* keyframe) {
    int16_t* acc = drag.accumulator;
    switch (kind) {
    case DragKind::KeyframeMove:
    case DragKind::PathMove:
        acc[0] = keyframe->x;
        acc[1] = keyframe->y;
        return;
    case DragKind::RegionMove:
        acc[0] = layer->trackingRegion[0];
        acc[1] = layer->trackingRegion[1];
        return;
    case DragKind::Resize:
        acc[0] = keyframe->width;
        acc[1] = keyframe->height;
        return;
    case DragKind::RegionResize:
        acc[0] = layer->trackingRegion[2];
        acc[1] = layer->trackingRegion[3];
        return;
    case DragKind::None:
    case DragKind::BackgroundPan:
    case DragKind::Rotation: return;
    }
}

// The aspect of the dragged layer's source picture (or of its crop).
void aspectFromSource(const Keyframe* keyframe) {
    const OpImage* source = drag.dragSourcePicture;
    if (!source) return;
    const int16_t* c = keyframe->crop;
    const int cropWidth = c[2] - c[0] + 1, cropHeight = c[3] - c[1] + 1;
    if (c[0] >= 0 && c[1] >= 0 && cropWidth > 0 && cropHeight > 0)
        drag.dragAspect = double(cropWidth) / double(cropHeight);
    else if (source->height > 0) drag.dragAspect = double(source->width) / double(source->height);
}

}  // namespace

void startDrag(EditorLoop& loop, DragKind kind, uint32_t startedByButton) {
    Layer* layer = editorState.currentLayer;
    Keyframe* keyframe = editorState.currentKeyframe;
    if (drag.dragKind != DragKind::None || loop.layerPick || !layer || kind == DragKind::None ||
        kind == DragKind::BackgroundPan)
        return;
    if (!regionDrag(kind) && !keyframe) return;

    // The saved path is allocated before the snapshot is pushed, so a path
    // move that cannot start leaves the undo list as it was.
    if (!saveAndBound(kind, layer, keyframe)) return;
    pushDragSnapshot();

    vgDisableRefresh(loop.monitor);
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    editorPanels.mainPanel = nullptr;
    drag.dragKind = kind;
    drag.dragStartedByButton = startedByButton;
    drag.dragAutoZoomed = 0;
    drag.dragZoomAtStart = editorState.zoomOutView;
    if (kind == DragKind::PathMove && editorState.zoomOutView == 0 && anyKeyframeOutside(layer)) {
        editorState.zoomOutView = 1;
        drag.dragAutoZoomed = 1;
        rebuildAllPaths();
    }

    vgVirtualPointerOn(0);
    vgGetPointerPos(&drag.savedPointer[0], &drag.savedPointer[1]);
    centrePointer();
    startAccumulators(kind, layer, keyframe);
    vgGetPointerPos(&drag.pointer[0], &drag.pointer[1]);

    freeCachedCanvas();
    cachedCanvasPicture = composeCanvasWithoutCurrentLayer();
    if (OpImage* copy = cachedCanvasCopy()) {
        if (keyframeDrag(kind)) {
            freeDragSource();
            drag.dragSourcePicture = fetchLayerSourcePicture(layer);
        }
        if (kind == DragKind::Resize) aspectFromSource(keyframe);
        if (regionDrag(kind)) showWithHandles(copy);
        else drawCurrentLayerCanvas(copy, kind == DragKind::Rotation ? 1 : 0);
    }
    if (keyframeDrag(kind)) {
        const int panelKind = kind == DragKind::KeyframeMove ? MANIPULATE_POSITION
                              : kind == DragKind::Resize     ? MANIPULATE_SIZE
                                                             : MANIPULATE_ROTATION;
        openManipulationInfoPanel(&loop.window, loop.panelPlacement, panelKind, layer, keyframe);
    }
    vgEnableRefresh(loop.monitor);
}

void moveDrag(EditorLoop&, int16_t x, int16_t y) {
    if (drag.dragKind == DragKind::None) return;
    const int16_t dx = int16_t(drag.pointer[0] - x), dy = int16_t(drag.pointer[1] - y);
    centrePointer();
    int16_t* acc = drag.accumulator;
    switch (drag.dragKind) {
    case DragKind::Rotation:
        if (editorState.currentKeyframe) pointerRotation(dx);
        return;
    case DragKind::BackgroundPan:
        acc[0] = clampInt16(acc[0] + dx);
        acc[1] = clampInt16(acc[1] + dy);
        break;
    case DragKind::None:
    case DragKind::KeyframeMove:
    case DragKind::RegionMove:
    case DragKind::PathMove:
    case DragKind::Resize:
    case DragKind::RegionResize:
        acc[0] = clampInt16(acc[0] - dx);
        acc[1] = clampInt16(acc[1] - dy);
        break;
    }
    if (!editorState.currentLayer) return;
    if (drag.dragKind != DragKind::BackgroundPan && drag.dragKind != DragKind::RegionMove &&
        drag.dragKind != DragKind::RegionResize && !editorState.currentKeyframe)
        return;
    if (drag.dragKind == DragKind::KeyframeMove || drag.dragKind == DragKind::RegionMove) {
        if (project.snapPosition == 1) {
            acc[0] = int16_t(withoutRemainder(acc[0], project.positionGrid[0]));
            acc[1] = int16_t(withoutRemainder(acc[1], project.positionGrid[1]));
        }
    } else if (drag.dragKind == DragKind::Resize || drag.dragKind == DragKind::RegionResize) {
        if (project.snapSize == 1) {
            acc[0] = int16_t(withoutRemainder(acc[0], project.sizeGrid[0]));
            acc[1] = int16_t(withoutRemainder(acc[1], project.sizeGrid[1]));
        }
    }
    applyAccumulators();
}

void nudgeDrag(EditorLoop&, uint16_t key) {
    const DragKind kind = drag.dragKind;
    if (kind == DragKind::None) return;
    if (key != GUI_KEY_UP && key != GUI_KEY_DOWN && key != GUI_KEY_LEFT && key != GUI_KEY_RIGHT) return;
    if (kind != DragKind::BackgroundPan && !editorState.currentLayer) return;
    if ((keyframeDrag(kind) || kind == DragKind::PathMove) && !editorState.currentKeyframe) return;
    if (kind == DragKind::Rotation) return nudgeRotation(key);

    const bool vertical = key == GUI_KEY_UP || key == GUI_KEY_DOWN;
    const int sign = key == GUI_KEY_UP || key == GUI_KEY_LEFT ? -1 : 1;
    const int axis = vertical ? 1 : 0;
    int16_t* acc = drag.accumulator;
    // One step per drag kind, or the grid when snapping is on.
    int step = 2, grid = 0;
    switch (kind) {
    case DragKind::KeyframeMove:
    case DragKind::RegionMove:
        step = 1;
        if (project.snapPosition == 1) grid = project.positionGrid[axis];
        break;
    case DragKind::Resize:
    case DragKind::RegionResize:
        if (project.snapSize == 1) grid = project.sizeGrid[axis];
        break;
    case DragKind::None:
    case DragKind::BackgroundPan:
    case DragKind::PathMove:
    case DragKind::Rotation: break;
    }
    auto nudged = [&](int value) {
        if (grid > 0) return clampInt16(withoutRemainder(value + sign * grid, grid));
        return clampInt16(value + sign * step);
    };
    acc[axis] = nudged(acc[axis]);
    // A keep-aspect resize follows the height's keys with the width.
    if (kind == DragKind::Resize && vertical && drag.dragKeepAspect == 1) acc[0] = nudged(acc[0]);
    applyAccumulators();
}

void redrawDrag(EditorLoop&) {
    switch (drag.dragKind) {
    case DragKind::KeyframeMove:
    case DragKind::PathMove:
    case DragKind::Resize: drawLayerStep(0); return;
    case DragKind::Rotation: drawLayerStep(1); return;
    case DragKind::None:
    case DragKind::BackgroundPan:
    case DragKind::RegionMove:
    case DragKind::RegionResize: return;
    }
}

void confirmDrag(EditorLoop& loop) {
    const DragKind kind = drag.dragKind;
    if (kind == DragKind::None || trackingRunning) return;
    Layer* layer = editorState.currentLayer;
    Keyframe* keyframe = editorState.currentKeyframe;
    editorState.projectModified = 1;
    drag.dragKind = DragKind::None;
    pathHidden = 0;
    keepDragSnapshot();
    releaseDragHoldings();
    removeManipulationPanel();
    if (kind == DragKind::RegionMove || kind == DragKind::RegionResize) {
        // Results tracked for another region are worthless.
        if (layer) clearTrackingResults(layer);
    }
    if ((kind == DragKind::KeyframeMove || kind == DragKind::PathMove) && layer) rebuildLayerPath(layer);
    if (kind == DragKind::KeyframeMove && layer && keyframe && editorState.editorMode == MODE_TIME &&
        keyframe->kind == KEYFRAME_PATH)
        editorState.currentFrame = findNearestPathFrame(layer, keyframe);
    redrawEditorScreen();
    rebuildMainPanel(loop);
    // After a handle drag the pointer stands on the handle where the redraw
    // has just put it; after a button's drag it goes back where it was.
    if (regionDrag(kind) || (keyframeDrag(kind) && drag.dragStartedByButton != 1))
        pointerToBoxCentre(handleBoxOf(kind));
    else vgMoveVirtualPointer(drag.savedPointer[0], drag.savedPointer[1]);
    vgVirtualPointerOff(0);
}

void cancelDrag(EditorLoop& loop) {
    const DragKind kind = drag.dragKind;
    if (kind == DragKind::None) return;
    Layer* layer = editorState.currentLayer;
    Keyframe* keyframe = editorState.currentKeyframe;
    // The background tab's start pushes the pan's snapshot itself.
    if (kind == DragKind::BackgroundPan) dropUndoSnapshot();
    else dropDragSnapshot();
    switch (kind) {
    case DragKind::KeyframeMove:
        if (keyframe) keyframe->x = drag.savedX, keyframe->y = drag.savedY;
        break;
    case DragKind::Resize:
        if (keyframe) keyframe->width = drag.savedWidth, keyframe->height = drag.savedHeight;
        break;
    case DragKind::Rotation:
        if (keyframe) keyframe->rotation = drag.savedRotation;
        break;
    case DragKind::RegionMove:
        if (layer) layer->trackingRegion[0] = drag.savedX, layer->trackingRegion[1] = drag.savedY;
        break;
    case DragKind::RegionResize:
        if (layer) layer->trackingRegion[2] = drag.savedWidth, layer->trackingRegion[3] = drag.savedHeight;
        break;
    case DragKind::PathMove:
        if (layer && drag.savedPathX && drag.savedPathY) {
            int i = 0;
            for (Keyframe* k = firstKeyframe(layer); k; k = nextKeyframe(k), ++i) {
                k->x = drag.savedPathX[i];
                k->y = drag.savedPathY[i];
            }
        }
        break;
    case DragKind::BackgroundPan:
        project.background.pan[0] = drag.savedX;
        project.background.pan[1] = drag.savedY;
        break;
    case DragKind::None: break;
    }
    drag.dragKind = DragKind::None;
    pathHidden = 0;
    releaseDragHoldings();
    const bool followsPath = kind == DragKind::KeyframeMove || kind == DragKind::PathMove;
    if (followsPath && drag.dragAutoZoomed == 1 && editorState.zoomOutView != drag.dragZoomAtStart) {
        editorState.zoomOutView = drag.dragZoomAtStart;
        rebuildAllPaths();
    }
    removeManipulationPanel();
    if (followsPath && layer) rebuildLayerPath(layer);
    redrawEditorScreen();
    rebuildMainPanel(loop);
    vgMoveVirtualPointer(drag.savedPointer[0], drag.savedPointer[1]);
    vgVirtualPointerOff(0);
}

int handleManipulationGadget(EditorLoop&, const GuiMessage& message) {
    const uint32_t element = uint32_t(message.gadget.element);
    if (element == 0 || !manipulationInfoPanel) return -1;
    if (element == positionSnapButton) {
        project.snapPosition = project.snapPosition == 1 ? 0 : 1;
        return 0;
    }
    if (element == sizeSnapButton) {
        project.snapSize = project.snapSize == 1 ? 0 : 1;
        return 0;
    }
    if (element == rotationSnapButton) {
        project.snapRotation = project.snapRotation == 1 ? 0 : 1;
        return 0;
    }
    if (element != positionPictureButton && element != sizePictureButton && element != rotationPictureButton) return -1;
    if (Layer* layer = editorState.currentLayer) {
        layer->showPictureOnCanvas = layer->showPictureOnCanvas == 1 ? 0 : 1;
        drawLayerStep(element == rotationPictureButton ? 1 : 0);
    }
    return 0;
}
