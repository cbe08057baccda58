// The canvas: what a press hits (handles, tracking region, keyframe
// markers, motion path, other layers) and the drags it starts, their pointer
// moves, nudges, snapping, limits, confirm and cancel, and the layer pick of
// the keyframe copy.
#include <cmath>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/canvas_drags.h"
#include "editor/command_fixture.h"
#include "editor/drag_state.h"
#include "editor/editor_loop.h"
#include "editor/loop_handlers.h"
#include "editor/panels/panel_calls.h"
#include "editor/panels/small_panels.h"
#include "editor/screen.h"
#include "host/lst.h"
#include "host/vg.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "render/canvas_overlay.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

constexpr uint16_t UP = 0xE005, DOWN = 0xE006, LEFT = 0xE007, RIGHT = 0xE008;
// Where the tests place the canvas picture on the screen, and the frame's
// origin inside the zoomed-out picture.
constexpr int16_t ORIGIN_X = 100, ORIGIN_Y = 40;
// Both pairs differ between x and y, so swapped axes, or an offset that is left out, make a press
// miss its target.
constexpr int16_t ZOOM_X = 240, ZOOM_Y = 192;

// Stores left, top, right and bottom. The corners belong to the box: with the rotate box ending at
// (100, 20), a press there hits, and one at x = 101 misses.
void setBox(int box, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    int16_t* b = canvasOverlay.handleBoxes[box];
    b[0] = x0, b[1] = y0, b[2] = x1, b[3] = y1;
}

// The frame is five points in ten values: the centre, then the corners clockwise from the top
// left. A box from (300, 300) to (550, 550) gets the centre (425, 425). The valid mark is set
// along with them, so the points count as a drawn frame.
void setSelectionBox(Layer* layer, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    const int16_t f[10] = {int16_t((x0 + x1) / 2), int16_t((y0 + y1) / 2), x0, y0, x1, y0, x1, y1, x0, y1};
    for (int i = 0; i < 10; ++i) layer->selectionFrame[i] = f[i];
    layer->selectionValid = 1;
}

// A display polyline of the given samples appended to the layer's path.
void addPolyline(Layer* layer, const std::vector<std::pair<double, double>>& samples) {
    // The segment joins the layer's path and is later released with it by freePathSegments, so the
    // record and both sample arrays come from the record allocator and not from new.
    PathSegment* s = allocRecordOf<PathSegment>();
    s->count = int32_t(samples.size());
    s->xs = static_cast<double*>(allocRecord(samples.size() * sizeof(double)));
    s->ys = static_cast<double*>(allocRecord(samples.size() * sizeof(double)));
    for (size_t i = 0; i < samples.size(); ++i) s->xs[i] = samples[i].first, s->ys[i] = samples[i].second;
    // Has to run after the samples are in place, because the box is taken from them.
    segmentBounds(s);
    lstAddTail(&layer->motionPath->segments, s);
}

// Samples lie 5 pixels apart and run in either direction. Both ends are included when the distance
// is a multiple of 5: from 100 to 300 gives 41 samples. Equal ends give a single sample.
std::vector<std::pair<double, double>> row(double y, double fromX, double toX) {
    std::vector<std::pair<double, double>> out;
    const double step = fromX < toX ? 5.0 : -5.0;
    for (double x = fromX; step > 0 ? x <= toX : x >= toX; x += step) out.push_back({x, y});
    return out;
}

// Base for the hit tests and the drags. The scene's geometry is written by hand after the paths
// are built, so that presses can be given in round numbers that do not depend on how the renderer
// lays things out.
class CanvasTest : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        ASSERT_EQ(openEditorSession(), 0);
        ASSERT_EQ(startEditorLoop(loop), 0);
    }
    void TearDown() override {
        // A drag left running by a test is cancelled while the window still exists, since ending a
        // drag brings the main panel back. The panel pointers are cleared only after the window is
        // gone, so that none is carried over into the next test.
        if (dragState.dragKind != DragKind::None) cancelDrag(loop);
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        editorPanels.mainPanel = nullptr;
        forgetSmallPanels();
        endEditorSession();
        PalFrameTest::TearDown();
    }

    // Three layers, the middle one current with timed keyframes at frames 0,
    // 12 and 24; the overlay geometry placed by hand: handle boxes, markers
    // at scale 1, selection boxes, and two display polylines of the current
    // layer.
    void buildScene(uint32_t mode = MODE_LAYERS, uint32_t zoom = 0) {
        // Tests call this several times in one body. Whatever the previous round left, such as a
        // running drag, a layer pick, layers or snapshots, is removed first, or the layer
        // positions and undo counts checked afterwards would be off.
        if (dragState.dragKind != DragKind::None) cancelDrag(loop);
        loop.layerPick = false;
        freeProjectLayers(&project);
        clearUndoHistory();
        editorState.projectModified = 0;
        editorState.editorMode = EditorMode(mode);
        editorState.zoomOutView = zoom;
        top = addProjectLayer(0, 24, {0});
        current = addProjectLayer(0, 24, {0, 12, 24});
        lower = addProjectLayer(0, 24, {0});
        // Keyframe 1 lies inside the 720 x 576 frame. Keyframe 2 lies to the left of it, which
        // lets a press on its marker show the switch to the zoom-out view.
        keyframeAt(current, 1)->x = 600, keyframeAt(current, 1)->y = 100;
        keyframeAt(current, 2)->x = -100, keyframeAt(current, 2)->y = 300;
        current->trackingRegion[0] = 100, current->trackingRegion[1] = 100;
        current->trackingRegion[2] = 80, current->trackingRegion[3] = 60;
        editorState.currentLayer = current;
        editorState.currentKeyframe = keyframeAt(current, 0);
        editorState.currentFrame = 0;
        // The order matters: the rebuild computes the real path of each layer, and placeGeometry
        // then replaces the current layer's segments with its own two polylines.
        rebuildAllPaths();
        placeGeometry();
    }
    void placeGeometry() {
        pictureScreenOrigin[0] = ORIGIN_X, pictureScreenOrigin[1] = ORIGIN_Y;
        canvasOverlay.zoomOutOrigin[0] = ZOOM_X, canvasOverlay.zoomOutOrigin[1] = ZOOM_Y;
        // The move box ends and the size box begins at (20, 20). That shared pixel is what the
        // priority test presses to show that the move handle wins.
        setBox(BOX_MOVE, 10, 10, 20, 20);
        setBox(BOX_SIZE, 20, 20, 30, 30);
        setBox(BOX_TRACKING_MOVE, 32, 10, 40, 20);
        setBox(BOX_TRACKING_SIZE, 70, 10, 80, 20);
        setBox(BOX_ROTATE, 90, 10, 100, 20);
        // With no offset and a scale of 1, a keyframe's position is also its marker's picture
        // pixel. The icon of 10 reaches 5 pixels to each side: (605, 95) still hits the marker at
        // (600, 100), while (606, 100) does not.
        canvasOverlay.markerOffset[0] = canvasOverlay.markerOffset[1] = 0;
        canvasOverlay.markerScale[0] = canvasOverlay.markerScale[1] = 1.0;
        canvasOverlay.markerIconSize[0] = canvasOverlay.markerIconSize[1] = 10;
        setSelectionBox(top, 400, 400, 500, 500);
        // The current layer's frame lies within the lower one's. (520, 520) is in both and stays
        // with the current layer, which is above; (650, 350) is in the lower layer alone.
        setSelectionBox(current, 300, 300, 550, 550);
        setSelectionBox(lower, 300, 300, 700, 560);
        // The computed segments go first. Otherwise a press could meet the real path as well as
        // the two polylines added below.
        freePathSegments(current->motionPath);
        // Polyline 1 runs along y = 200 and back along y = 300; polyline 2
        // lies inside its box, along y = 211, and along y = 400.
        std::vector<std::pair<double, double>> first = row(200, 100, 300), back = row(300, 300, 100);
        first.insert(first.end(), back.begin(), back.end());
        // Running out and back in one polyline gives it a box from (100, 200) to (300, 300) with
        // an empty middle. A press at (200, 211) is inside that box and exactly on polyline 2, yet
        // inserts nothing, being 11 pixels from polyline 1.
        addPolyline(current, first);
        std::vector<std::pair<double, double>> second = row(211, 150, 250), far = row(400, 250, 100);
        second.insert(second.end(), far.begin(), far.end());
        addPolyline(current, second);
    }
    // A press of button 1 at a picture pixel.
    void pressPicture(int x, int y) { clickCanvas(loop, int16_t(x + ORIGIN_X), int16_t(y + ORIGIN_Y)); }
    // A move of the virtual pointer by (dx, dy) from the centre it is held at.
    void movePointer(int dx, int dy) {
        // moveDrag puts the pointer back at its centre position after each move, so calls add up
        // as relative steps: (7, -3) takes a keyframe from (100, 100) to (107, 97), and the next
        // call starts again from the centre.
        moveDrag(loop, int16_t(dragState.pointer[0] + dx), int16_t(dragState.pointer[1] + dy));
    }
    // Gives the place in the project's list, or -1 for a layer that is not in it, so a stale
    // pointer fails a comparison without being read.
    int layerIndex(const Layer* layer) const {
        for (int i = 0; projectLayerAt(i); ++i)
            if (projectLayerAt(i) == layer) return i;
        return -1;
    }
    int keyframeIndex(const Layer* layer, const Keyframe* keyframe) const {
        for (int i = 0; keyframeAt(layer, i); ++i)
            if (keyframeAt(layer, i) == keyframe) return i;
        return -1;
    }

    EditorLoop loop;
    Layer* top = nullptr;
    Layer* current = nullptr;
    Layer* lower = nullptr;
};

// The first rule that matches acts: the move, size and rotate handles, the
// tracking region (tracking mode only, and nothing after it), the keyframe
// markers, the motion path, the other layers (layer mode only).
TEST_F(CanvasTest, HitTestPriority) {
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t zoom;
        int x, y;  // picture pixels
        DragKind drag;
        int layer;      // the current layer's place afterwards
        int keyframe;   // the current keyframe's place in it
        int keyframes;  // the current layer's keyframe count
        uint32_t zoomAfter;
    };
    const int Z = 0;  // no zoom
    // In the zoomed rows, handle boxes and selection frames are matched in frame coordinates, so
    // the frame origin has to be added to the press: frame pixel (10, 10) is picture pixel (250,
    // 202). Markers are matched in picture pixels in both views, which is why (600, 100) appears
    // there without the offset.
    const Case cases[] = {
        {"move box corner", MODE_LAYERS, Z, 10, 10, DragKind::KeyframeMove, 1, 0, 3, 0},
        {"move box over the size box", MODE_LAYERS, Z, 20, 20, DragKind::KeyframeMove, 1, 0, 3, 0},
        {"size box far corner", MODE_LAYERS, Z, 30, 30, DragKind::Resize, 1, 0, 3, 0},
        {"rotate box corner", MODE_LAYERS, Z, 100, 20, DragKind::Rotation, 1, 0, 3, 0},
        {"just outside the rotate box", MODE_LAYERS, Z, 101, 20, DragKind::None, 1, 0, 3, 0},
        {"region box outside tracking mode", MODE_LAYERS, Z, 35, 15, DragKind::None, 1, 0, 3, 0},
        {"marker centre", MODE_LAYERS, Z, 600, 100, DragKind::None, 1, 1, 3, 0},
        {"marker edge", MODE_LAYERS, Z, 605, 95, DragKind::None, 1, 1, 3, 0},
        {"beside the marker", MODE_LAYERS, Z, 606, 100, DragKind::None, 1, 0, 3, 0},
        {"marker outside the frame zooms out", MODE_LAYERS, Z, -100, 300, DragKind::None, 1, 2, 3, 1},
        {"own marker is left out", MODE_LAYERS, Z, 360, 288, DragKind::None, 1, 0, 3, 0},
        {"10 px from the path", MODE_LAYERS, Z, 200, 210, DragKind::None, 1, 1, 4, 0},
        {"11 px from the path, another polyline on it", MODE_LAYERS, Z, 200, 211, DragKind::None, 1, 0, 3, 0},
        {"top layer", MODE_LAYERS, Z, 450, 450, DragKind::None, 0, 0, 1, 0},
        {"top layer's corner", MODE_LAYERS, Z, 500, 500, DragKind::None, 0, 0, 1, 0},
        {"current layer over a lower one", MODE_LAYERS, Z, 520, 520, DragKind::None, 1, 0, 3, 0},
        {"lower layer alone", MODE_LAYERS, Z, 650, 350, DragKind::None, 2, 0, 1, 0},
        {"nothing", MODE_LAYERS, Z, 650, 650, DragKind::None, 1, 0, 3, 0},
        {"time mode: another layer", MODE_TIME, Z, 650, 350, DragKind::None, 1, 0, 3, 0},
        {"time mode: marker", MODE_TIME, Z, 600, 100, DragKind::None, 1, 1, 3, 0},
        {"time mode: path", MODE_TIME, Z, 200, 210, DragKind::None, 1, 1, 4, 0},
        {"tracking: move box first", MODE_TRACKING, Z, 10, 10, DragKind::KeyframeMove, 1, 0, 3, 0},
        {"tracking: region move", MODE_TRACKING, Z, 32, 10, DragKind::RegionMove, 1, 0, 3, 0},
        {"tracking: region size", MODE_TRACKING, Z, 80, 20, DragKind::RegionResize, 1, 0, 3, 0},
        {"tracking: marker not tried", MODE_TRACKING, Z, 600, 100, DragKind::None, 1, 0, 3, 0},
        {"tracking: path not tried", MODE_TRACKING, Z, 200, 210, DragKind::None, 1, 0, 3, 0},
        {"tracking: layer not tried", MODE_TRACKING, Z, 450, 450, DragKind::None, 1, 0, 3, 0},
        {"zoomed: move box in frame coordinates", MODE_LAYERS, 1, 10 + ZOOM_X, 10 + ZOOM_Y, DragKind::KeyframeMove, 1,
         0, 3, 1},
        {"zoomed: move box picture pixels miss", MODE_LAYERS, 1, 10, 10, DragKind::None, 1, 0, 3, 1},
        {"zoomed: markers in picture pixels", MODE_LAYERS, 1, 600, 100, DragKind::None, 1, 1, 3, 1},
        {"zoomed: top layer in frame coordinates", MODE_LAYERS, 1, 450 + ZOOM_X, 450 + ZOOM_Y, DragKind::None, 0, 0, 1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, because a press may start a drag, select another layer, add a
        // keyframe or switch the view.
        buildScene(c.mode, c.zoom);
        pressPicture(c.x, c.y);
        EXPECT_EQ(dragState.dragKind, c.drag);
        EXPECT_EQ(layerIndex(editorState.currentLayer), c.layer);
        EXPECT_EQ(keyframeIndex(editorState.currentLayer, editorState.currentKeyframe), c.keyframe);
        EXPECT_EQ(lstCount(&editorState.currentLayer->keyframes), c.keyframes);
        EXPECT_EQ(editorState.zoomOutView, c.zoomAfter);
        // The scene starts with three keyframes, so a row that expects four is one where the press
        // inserted a path keyframe. Such a press and a started drag are the two cases that change
        // the project.
        EXPECT_EQ(undoCount(), c.drag != DragKind::None || c.keyframes == 4 ? 1 : 0)
            << "drags and path insertions push one snapshot, selections none";
    }
}

// Selecting moves the editor to the keyframe's frame without marking the project as modified.
// Choosing another layer takes that layer's first keyframe along, so the frame shown belongs to
// the new layer.
TEST_F(CanvasTest, SelectingAKeyframeSetsTheFrame) {
    buildScene();
    pressPicture(600, 100);
    EXPECT_EQ(editorState.currentFrame, 12);
    EXPECT_EQ(editorState.projectModified, 0u);
    buildScene();
    pressPicture(450, 450);
    EXPECT_EQ(editorState.currentLayer, top);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(top, 0));
    EXPECT_EQ(editorState.currentFrame, 0);
}

// The new path keyframe sits at the nearest sample mapped back to project
// pixels and lowered to even values, after the polyline's first keyframe,
// which becomes a curve.
TEST_F(CanvasTest, PathInsertionMapsTheSampleBackAndEvensIt) {
    buildScene();
    // Set to straight beforehand, so that the change to a curve on insertion can be seen.
    keyframeAt(current, 1)->segmentShape = SEGMENT_STRAIGHT;
    // buildScene resets offset and scale, so these have to come after it. Insertion runs the
    // marker mapping backwards: subtract the offset, then multiply by the scale, which gives 193 x
    // 1.5 = 289.5 across and 397 x 1.5 = 595.5 down before truncation.
    canvasOverlay.markerOffset[0] = 7, canvasOverlay.markerOffset[1] = 3;
    canvasOverlay.markerScale[0] = canvasOverlay.markerScale[1] = 1.5;
    editorState.projectModified = 0;
    pressPicture(201, 398);  // polyline 2, nearest sample (200, 400)
    ASSERT_EQ(lstCount(&current->keyframes), 4);
    // Polyline 2 belongs to the stretch that begins at keyframe 1, so the new keyframe lands at
    // index 2.
    Keyframe* added = keyframeAt(current, 2);
    EXPECT_EQ(editorState.currentKeyframe, added);
    EXPECT_EQ(added->kind, KEYFRAME_PATH);
    EXPECT_EQ(added->x, 288) << "trunc((200 - 7) x 1.5) = 289, lowered";
    EXPECT_EQ(added->y, 594) << "trunc((400 - 3) x 1.5) = 595, lowered";
    EXPECT_EQ(added->segmentShape, SEGMENT_CURVE);
    EXPECT_EQ(added->easeOut, EASE_NONE);
    EXPECT_EQ(added->easeIn, EASE_NONE);
    // A path keyframe carries a position but no time, size or opacity of its own; those fields
    // stay zero. The frame shown after the insertion therefore has to be searched for along the
    // motion, as the last expectation does.
    EXPECT_EQ(added->frame, 0);
    EXPECT_EQ(added->width, 0);
    EXPECT_EQ(added->opacity, 0u);
    EXPECT_EQ(keyframeAt(current, 1)->segmentShape, SEGMENT_CURVE);
    EXPECT_EQ(editorState.projectModified, 1u);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(editorState.currentFrame, findNearestPathFrame(current, added));
}

TEST_F(CanvasTest, PathInsertionOutOfMemoryChangesNothing) {
    buildScene();
    // The press is 5 pixels from polyline 1 and would insert a keyframe if memory allowed. The
    // failure is switched off again straight after the press, so that the checks and the teardown
    // can allocate normally.
    failNthRecordAllocation(1);
    pressPicture(200, 205);
    failNthRecordAllocation(0);
    EXPECT_EQ(lstCount(&current->keyframes), 3);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(hsLogCount(4), 1);
}

// The dragged pair of values of each drag.
struct Pair {
    int16_t a, b;
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
};
// Lets a failed comparison print the two values and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Pair& p) { return out << "(" << p.a << ", " << p.b << ")"; }

// Names the two fields that each kind of drag writes. A rotation has a single value and no case
// here: it would fall through to the background pan, so the rotation tests read the keyframe's
// angle directly.
Pair draggedPair(DragKind kind) {
    Keyframe* k = editorState.currentKeyframe;
    Layer* l = editorState.currentLayer;
    switch (kind) {
    case DragKind::KeyframeMove:
    case DragKind::PathMove: return {k->x, k->y};
    case DragKind::Resize: return {k->width, k->height};
    case DragKind::RegionMove: return {l->trackingRegion[0], l->trackingRegion[1]};
    case DragKind::RegionResize: return {l->trackingRegion[2], l->trackingRegion[3]};
    default: return {project.background.pan[0], project.background.pan[1]};
    }
}

// The counterpart of draggedPair, and both switches must name the same fields for each kind. Tests
// call it before the drag starts, because the start saves the current values as those a cancel
// writes back.
void setDraggedPair(DragKind kind, Pair p) {
    Keyframe* k = editorState.currentKeyframe;
    Layer* l = editorState.currentLayer;
    switch (kind) {
    case DragKind::KeyframeMove:
    case DragKind::PathMove: k->x = p.a, k->y = p.b; return;
    case DragKind::Resize: k->width = p.a, k->height = p.b; return;
    case DragKind::RegionMove: l->trackingRegion[0] = p.a, l->trackingRegion[1] = p.b; return;
    case DragKind::RegionResize: l->trackingRegion[2] = p.a, l->trackingRegion[3] = p.b; return;
    default: project.background.pan[0] = p.a, project.background.pan[1] = p.b; return;
    }
}

class DragTest : public CanvasTest {
protected:
    // One layer with one keyframe, current, at its place; snapping off,
    // grids of 10.
    Layer* oneLayer(int32_t kind = SOURCE_COLOUR) {
        // Called once per table row, often after a drag that is still running, so that drag has to
        // end before its layer is freed. Snapshots and the modified flag are cleared too, which
        // lets each row count from zero.
        if (dragState.dragKind != DragKind::None) cancelDrag(loop);
        freeProjectLayers(&project);
        clearUndoHistory();
        editorState.projectModified = 0;
        editorState.editorMode = MODE_LAYERS;
        Layer* layer = addProjectLayer(0, 24, {0}, LayerSourceKind(kind));
        // Off, so that width and height can be dragged separately; the keep-aspect tests switch it
        // on themselves.
        keyframeAt(layer, 0)->keepAspect = 0;
        layer->trackingRegion[0] = 100, layer->trackingRegion[1] = 100;
        layer->trackingRegion[2] = 80, layer->trackingRegion[3] = 60;
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        editorState.zoomOutView = 1;  // no automatic zoom in the way
        project.snapPosition = project.snapSize = project.snapRotation = 0;
        project.positionGrid[0] = project.positionGrid[1] = 10;
        project.sizeGrid[0] = project.sizeGrid[1] = 10;
        project.rotationStep = 15;
        rebuildAllPaths();
        return layer;
    }
    // Starts a drag as its button (or, for the background pan, the
    // background tab) does.
    void start(DragKind kind) {
        if (kind != DragKind::BackgroundPan) {
            startDrag(loop, kind, 1);
            return;
        }
        // The snapshot is pushed before anything moves, and a cancel takes it away again. Saved
        // values and bounds are written by hand as well, because this kind of drag does not go
        // through startDrag here.
        pushUndoSnapshot();
        dragState.savedX = project.background.pan[0];
        dragState.savedY = project.background.pan[1];
        dragState.xmin = -300, dragState.xmax = 300, dragState.ymin = -200, dragState.ymax = 200;
        removeMainPanel(loop);
        dragState.dragKind = DragKind::BackgroundPan;
        vgVirtualPointerOn(0);
        // The old pointer position is read before the pointer is moved to the centre and the held
        // position after it. In any other order the drag would measure its moves, or put the
        // pointer back, from the wrong place.
        vgGetPointerPos(&dragState.savedPointer[0], &dragState.savedPointer[1]);
        vgMoveVirtualPointer(vgGetScreenWidth() / 2, vgGetScreenHeight() / 2);
        // Moves are summed up from here, so the accumulator has to start at the present pan and
        // not at zero.
        dragState.accumulator[0] = project.background.pan[0];
        dragState.accumulator[1] = project.background.pan[1];
        vgGetPointerPos(&dragState.pointer[0], &dragState.pointer[1]);
    }
};

// Arrow keys: the step of each drag, the grid with snapping (the value moved
// by the grid, then its remainder taken off), and the bounds.
TEST_F(DragTest, NudgeTable) {
    struct Case {
        const char* name;
        DragKind kind;
        uint16_t key;
        bool snap;
        Pair from, to;
    };
    // Snapped steps move by 10 and then drop the remainder: 13 left is 3, then 0; 13 right is 23,
    // then 20; -13 right is -3, then 0. The bounds are applied last, so -570 up becomes -580 and
    // then -576, a value off the grid. With a frame of 720 x 576, a region 80 wide stops at x =
    // 640.
    const Case cases[] = {
        {"move left", DragKind::KeyframeMove, LEFT, false, {13, 50}, {12, 50}},
        {"move down", DragKind::KeyframeMove, DOWN, false, {13, 50}, {13, 51}},
        {"snapped 13 left", DragKind::KeyframeMove, LEFT, true, {13, 50}, {0, 50}},
        {"snapped 13 right", DragKind::KeyframeMove, RIGHT, true, {13, 50}, {20, 50}},
        {"snapped -13 left", DragKind::KeyframeMove, LEFT, true, {-13, 50}, {-20, 50}},
        {"snapped -13 right", DragKind::KeyframeMove, RIGHT, true, {-13, 50}, {0, 50}},
        {"snapped up", DragKind::KeyframeMove, UP, true, {0, 57}, {0, 40}},
        {"up stops at -H", DragKind::KeyframeMove, UP, false, {0, -576}, {0, -576}},
        {"snapped up stops at -H", DragKind::KeyframeMove, UP, true, {0, -570}, {0, -576}},
        {"left stops at -W", DragKind::KeyframeMove, LEFT, false, {-720, 0}, {-720, 0}},
        {"right stops at 2W - 1", DragKind::KeyframeMove, RIGHT, false, {1439, 0}, {1439, 0}},
        {"down stops at 2H - 1", DragKind::KeyframeMove, DOWN, true, {0, 1150}, {0, 1151}},
        {"region left", DragKind::RegionMove, LEFT, false, {100, 100}, {99, 100}},
        {"region snapped right", DragKind::RegionMove, RIGHT, true, {103, 100}, {110, 100}},
        {"region stops at 0", DragKind::RegionMove, UP, false, {100, 0}, {100, 0}},
        {"region stops at W - width", DragKind::RegionMove, RIGHT, false, {640, 0}, {640, 0}},
        {"path left by 2", DragKind::PathMove, LEFT, false, {360, 288}, {358, 288}},
        {"path never snaps", DragKind::PathMove, DOWN, true, {360, 288}, {360, 290}},
        {"resize wider by 2", DragKind::Resize, RIGHT, false, {100, 80}, {102, 80}},
        {"resize lower by 2", DragKind::Resize, UP, false, {100, 80}, {100, 78}},
        {"resize snapped", DragKind::Resize, RIGHT, true, {104, 80}, {110, 80}},
        {"resize stops at 10", DragKind::Resize, LEFT, false, {10, 80}, {10, 80}},
        {"region resize by 2", DragKind::RegionResize, DOWN, false, {80, 60}, {80, 62}},
        {"region resize snapped", DragKind::RegionResize, LEFT, true, {83, 60}, {70, 60}},
        {"region resize stops at W - x", DragKind::RegionResize, RIGHT, false, {620, 60}, {620, 60}},
        {"pan by 2", DragKind::BackgroundPan, RIGHT, true, {5, 5}, {7, 5}},
        {"pan up", DragKind::BackgroundPan, UP, false, {5, 5}, {5, 3}},
        {"pan stops at its range", DragKind::BackgroundPan, DOWN, false, {5, 200}, {5, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oneLayer();
        setDraggedPair(c.kind, c.from);
        start(c.kind);
        // Set after the start on purpose: each step reads the flags anew, so snapping can be
        // switched during a drag. Both get the same value, and a move or a resize looks at the one
        // that concerns it.
        project.snapPosition = project.snapSize = c.snap ? 1 : 0;
        nudgeDrag(loop, c.key);
        EXPECT_EQ(draggedPair(c.kind), c.to);
        // The cancel has two things to undo, the dragged values and the snapshot pushed at the
        // start, and the expectations below check both.
        cancelDrag(loop);
        EXPECT_EQ(draggedPair(c.kind), c.from) << "cancel writes the saved values back";
        EXPECT_EQ(undoCount(), 0);
    }
}

TEST_F(DragTest, AKeepAspectResizeFollowsTheHeightKeysWithTheWidth) {
    oneLayer();
    Keyframe* k = editorState.currentKeyframe;
    k->width = 100, k->height = 50, k->keepAspect = 1;
    start(DragKind::Resize);
    // Overwrites the ratio worked out at the start, so the expected heights rest on exactly 2.0.
    dragState.dragAspect = 2.0;
    nudgeDrag(loop, DOWN);
    EXPECT_EQ(k->width, 102);
    EXPECT_EQ(k->height, 50) << "102 / 2 = 51, lowered to even";
    // The second step shows that the height is derived from the width each time: 104 / 2 = 52. Had
    // it continued from the lowered 50, any rounding would pile up from step to step.
    nudgeDrag(loop, DOWN);
    EXPECT_EQ(k->width, 104);
    EXPECT_EQ(k->height, 52);
}

TEST_F(DragTest, PointerMovesFollowThePointerAndSnap) {
    Layer* layer = oneLayer();
    Keyframe* k = editorState.currentKeyframe;
    k->x = 100, k->y = 100;
    start(DragKind::KeyframeMove);
    EXPECT_TRUE(hsVirtualPointerOn());
    // The pointer is held at the middle of the screen, so there is the same room for movement on
    // all sides however far the keyframe has already gone.
    int px = 0, py = 0;
    hsPointer(&px, &py);
    EXPECT_EQ(px, vgGetScreenWidth() / 2);
    EXPECT_EQ(py, vgGetScreenHeight() / 2);
    movePointer(7, -3);
    EXPECT_EQ(k->x, 107);
    EXPECT_EQ(k->y, 97);
    hsPointer(&px, &py);
    EXPECT_EQ(px, vgGetScreenWidth() / 2) << "the pointer is put back at the centre";
    // Both axes are snapped on each move, including one that did not move: x goes from 107 to 114
    // and then 110, while y drops from 97 to 90 although the pointer stayed level.
    project.snapPosition = 1;
    movePointer(7, 0);
    EXPECT_EQ(k->x, 110) << "114 less its remainder";
    EXPECT_EQ(k->y, 90) << "97 less its remainder";
    // The bounds are 2 x 720 - 1 and 2 x 576 - 1. Neither is a multiple of 10, which shows that
    // the limit is applied after the grid.
    movePointer(5000, 5000);
    EXPECT_EQ(k->x, 1439) << "snapped, then held at the bound";
    EXPECT_EQ(k->y, 1151);
    // Ending a drag has to take down all it set up: the virtual pointer, the info panel, the
    // cached pictures and the hold on refreshes. The main panel, removed for the drag, is built
    // again.
    confirmDrag(loop);
    EXPECT_EQ(dragState.dragKind, DragKind::None);
    EXPECT_FALSE(hsVirtualPointerOn());
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);
    EXPECT_NE(editorPanels.mainPanel, nullptr);
    EXPECT_EQ(manipulationInfoPanel, nullptr);
    EXPECT_NE(layer->motionPath, nullptr);
    EXPECT_EQ(cachedCanvasPicture, nullptr);
    EXPECT_EQ(dragState.dragSourcePicture, nullptr);
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
}

// The background's offset moves against the pointer, within its range; a
// confirm keeps it, a cancel writes the saved pan back and drops the
// snapshot the background tab pushed.
TEST_F(DragTest, BackgroundPanFollowsThePointerTheOtherWay) {
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        oneLayer();
        project.background.pan[0] = 10, project.background.pan[1] = 20;
        start(DragKind::BackgroundPan);
        // From (10, 20), a pointer move of (4, -6) is subtracted and gives (6, 26). The next move
        // would lead to (1006, -974) and is held at the range set in start().
        movePointer(4, -6);
        EXPECT_EQ(draggedPair(DragKind::BackgroundPan), (Pair{6, 26}));
        movePointer(-1000, 1000);
        EXPECT_EQ(draggedPair(DragKind::BackgroundPan), (Pair{300, -200}));
        if (confirm) confirmDrag(loop);
        else cancelDrag(loop);
        EXPECT_EQ(draggedPair(DragKind::BackgroundPan), (confirm ? Pair{300, -200} : Pair{10, 20}));
        EXPECT_EQ(undoCount(), confirm ? 1 : 0);
        EXPECT_EQ(editorState.projectModified, confirm ? 1u : 0u);
        EXPECT_FALSE(hsVirtualPointerOn());
        EXPECT_NE(editorPanels.mainPanel, nullptr);
    }
}

// In time mode a confirmed move of a path keyframe shows the frame where
// the motion passes nearest to it.
TEST_F(DragTest, ConfirmedPathKeyframeMoveInTimeModeSetsTheNearestFrame) {
    Layer* layer = oneLayer();
    // Both insertions go directly after keyframe 0, so the later one ends up in front of the
    // earlier: the list is timed, path, timed, and index 2 below is the keyframe at frame 24.
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_TIMED, 24);
    Keyframe* path = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
    keyframeAt(layer, 0)->x = 100, keyframeAt(layer, 2)->x = 600;
    path->x = 200;
    rebuildAllPaths();
    editorState.editorMode = MODE_TIME;
    editorState.currentKeyframe = path;
    editorState.currentFrame = 0;
    start(DragKind::KeyframeMove);
    // Moves the path keyframe from x = 200 to 500, four fifths of the way from 100 to 600, so the
    // motion passes it after the middle frame 12.
    movePointer(300, 0);
    confirmDrag(loop);
    EXPECT_EQ(path->x, 500);
    EXPECT_EQ(editorState.currentFrame, findNearestPathFrame(layer, path));
    EXPECT_GT(editorState.currentFrame, 12) << "the path keyframe now lies in the second half";
}

// Snapping with a grid or step of 0 snaps nothing and never divides by it:
// each drag follows the pointer, then one key step, as without snapping.
TEST_F(DragTest, ZeroGridsAndStepsSnapNothing) {
    struct Case {
        DragKind kind;
        int dx, dy;  // the pointer move
        uint16_t key;
        double from[2], moved[2], nudged[2];  // the dragged values; a rotation has one
    };
    // The pairs still follow the rules that have nothing to do with the grid: a width of 103 is
    // lowered to the even 102, and a resize key steps by 2. For the rotation, 10 pixels at a tenth
    // of a degree add 1, and the key adds another whole degree.
    const Case cases[] = {
        {DragKind::KeyframeMove, 3, 3, RIGHT, {13, 13}, {16, 16}, {17, 16}},
        {DragKind::Resize, 3, 0, UP, {100, 100}, {102, 100}, {102, 98}},
        {DragKind::Rotation, 10, 0, RIGHT, {10.0, 0}, {11.0, 0}, {12.0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        oneLayer();
        Keyframe* k = editorState.currentKeyframe;
        // oneLayer sets grids and step to usable values and switches snapping off, so the zeros
        // and the flags have to be written after it.
        project.positionGrid[0] = project.positionGrid[1] = 0;
        project.sizeGrid[0] = project.sizeGrid[1] = 0;
        project.rotationStep = 0;
        project.snapPosition = project.snapSize = project.snapRotation = 1;
        auto expectDragged = [&](const double(&values)[2]) {
            if (c.kind == DragKind::Rotation) {
                EXPECT_DOUBLE_EQ(k->rotation, values[0]);
                return;
            }
            EXPECT_EQ(draggedPair(c.kind), (Pair{int16_t(values[0]), int16_t(values[1])}));
        };
        if (c.kind == DragKind::Rotation) k->rotation = c.from[0];
        else setDraggedPair(c.kind, {int16_t(c.from[0]), int16_t(c.from[1])});
        start(c.kind);
        movePointer(c.dx, c.dy);
        expectDragged(c.moved);
        nudgeDrag(loop, c.key);
        expectDragged(c.nudged);
        confirmDrag(loop);
    }
}

// Sizes stay within 10 and the limit of the layer's kind, written even.
TEST_F(DragTest, ResizeLimitsByLayerKindAndEvenness) {
    struct Case {
        const char* name;
        int32_t kind;
        int dx, dy;
        Pair size;
    };
    // With a frame of 720 x 576 the limits come to 2880 x 2304 for text and 1080 x 864 for colours
    // and stills. A move of 9000 pixels lies far beyond each of them. In the last row 100 + 13 =
    // 113 becomes 112, and 80 + 7 = 87 becomes 86.
    const Case cases[] = {
        {"text: 4W x 4H", SOURCE_TEXT, 9000, 9000, {2880, 2304}},
        {"filter: W x H", SOURCE_FILTER, 9000, 9000, {720, 576}},
        {"colour: W + W/2 x H + H/2", SOURCE_COLOUR, 9000, 9000, {1080, 864}},
        {"still: W + W/2 x H + H/2", SOURCE_STILL, 9000, 9000, {1080, 864}},
        {"at least 10", SOURCE_COLOUR, -9000, -9000, {10, 10}},
        {"odd lowered to even", SOURCE_COLOUR, 13, 7, {112, 86}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oneLayer(c.kind);
        Keyframe* k = editorState.currentKeyframe;
        k->width = 100, k->height = 80;
        start(DragKind::Resize);
        movePointer(c.dx, c.dy);
        EXPECT_EQ(draggedPair(DragKind::Resize), c.size);
        confirmDrag(loop);
    }
}

// With keep-aspect the height comes from the width; it may fall below 10,
// and a height of 0 becomes 2.
TEST_F(DragTest, KeepAspectHeight) {
    struct Case {
        double aspect;
        int16_t width;
        int16_t height;
    };
    // The heights are the width divided by the ratio, truncated and lowered to even: 200 / 3 gives
    // 66, 200 / 40 = 5 gives 4. For 150 the quotient 1.33 is lowered to 0 and for 400 it is 0 from
    // the outset, and both end as 2.
    const Case cases[] = {{2.0, 200, 100}, {3.0, 200, 66}, {40.0, 200, 4}, {150.0, 200, 2}, {400.0, 200, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        oneLayer(SOURCE_COLOUR);
        Keyframe* k = editorState.currentKeyframe;
        k->width = 100, k->height = 100, k->keepAspect = 1;
        start(DragKind::Resize);
        EXPECT_EQ(dragState.dragKeepAspect, 1u);
        // Replaces the ratio of the square keyframe that the start took, so one starting size
        // serves all the rows.
        dragState.dragAspect = c.aspect;
        movePointer(c.width - 100, 0);
        EXPECT_EQ(k->width, c.width);
        EXPECT_EQ(k->height, c.height);
        confirmDrag(loop);
    }
}

TEST_F(DragTest, RotationByThePointer) {
    struct Case {
        const char* name;
        bool snap;
        double from;
        std::vector<int> moves;  // pointer moves across
        double to;
    };
    // With snapping, a move counts as a single step of 15 whatever its length, and the remainder
    // is then dropped: 10 + 15 = 25 becomes 15. Going left from 5 gives -10, which wraps to 350
    // and is lowered to 345. Without snapping, 100 pixels add 10 degrees, so 355 ends at 5.
    const Case cases[] = {
        {"a tenth of a degree per pixel", false, 10.0, {25}, 12.5},
        {"to the left", false, 10.0, {-25}, 7.5},
        {"vertical moves do not count", false, 10.0, {0}, 10.0},
        {"wraps above 360", false, 355.0, {100}, 5.0},
        {"wraps below 0", false, 2.0, {-50}, 357.0},
        {"snapped: one step per move", true, 10.0, {300}, 15.0},
        {"snapped: one pixel is a step", true, 15.0, {1, 1}, 45.0},
        {"snapped: back", true, 30.0, {-400}, 15.0},
        {"snapped: wraps and lowers", true, 5.0, {-3}, 345.0},
        {"snapped: no movement changes nothing", true, 30.0, {0}, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oneLayer();
        project.snapRotation = c.snap ? 1 : 0;
        Keyframe* k = editorState.currentKeyframe;
        k->rotation = c.from;
        start(DragKind::Rotation);
        // The constant 17 pixels downwards are there to be ignored; any vertical share in the
        // angle would break every row.
        for (int dx : c.moves) movePointer(dx, 17);
        EXPECT_NEAR(k->rotation, c.to, 1e-9);
        cancelDrag(loop);
        // Compared exactly, unlike the dragged value: a cancel writes the saved number back and
        // does not calculate its way to it.
        EXPECT_EQ(k->rotation, c.from);
    }
}

TEST_F(DragTest, RotationByKeys) {
    struct Case {
        const char* name;
        bool snap;
        double from;
        uint16_t key;
        double to;
    };
    // A key turns by one degree, or by one step of 15 with the remainder dropped: 31.7 becomes
    // 46.7 and then 45, and 7.9 to the left passes below 0 to 352.9 and then 345. A single
    // subtraction of 360 would not do for 1000: 1001 needs two turns taken off to reach 281.
    const Case cases[] = {
        {"right one degree", false, 10.5, RIGHT, 11.5},   {"left one degree", false, 10.5, LEFT, 9.5},
        {"up is ignored", false, 10.5, UP, 10.5},         {"wraps at 360", false, 359.5, RIGHT, 0.5},
        {"wraps below 0", false, 0.5, LEFT, 359.5},       {"wraps a damaged angle", false, 1000.0, RIGHT, 281.0},
        {"snapped right", true, 31.7, RIGHT, 45.0},       {"snapped right to 360 wraps", true, 352.7, RIGHT, 0.0},
        {"snapped left below 0", true, 7.9, LEFT, 345.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oneLayer();
        project.snapRotation = c.snap ? 1 : 0;
        Keyframe* k = editorState.currentKeyframe;
        k->rotation = c.from;
        start(DragKind::Rotation);
        nudgeDrag(loop, c.key);
        EXPECT_NEAR(k->rotation, c.to, 1e-9);
        cancelDrag(loop);
    }
}

// A path move moves every keyframe by the current one's displacement; a
// cancel puts every one back exactly, the zoom-out view it switched on off
// again, and leaves the undo list as it was.
TEST_F(DragTest, CancelledPathMoveRestoresPositionsViewAndUndoList) {
    Layer* layer = oneLayer();
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_TIMED, 12);
    insertTestKeyframe(layer, keyframeAt(layer, 1), KEYFRAME_TIMED, 24);
    // Odd and even values are mixed, so a restore that rounded to even numbers would be caught.
    const int16_t xs[] = {101, 333, 700}, ys[] = {7, 288, 560};
    for (int i = 0; i < 3; ++i) keyframeAt(layer, i)->x = xs[i], keyframeAt(layer, i)->y = ys[i];
    editorState.currentKeyframe = keyframeAt(layer, 1);
    editorState.zoomOutView = 0;
    // Stands for work done before the drag. The count of 1 at the end shows that the cancel
    // dropped the drag's own snapshot and no more.
    pushUndoSnapshot();  // an earlier edit
    rebuildAllPaths();
    start(DragKind::PathMove);
    ASSERT_EQ(dragState.dragKind, DragKind::PathMove);
    EXPECT_EQ(editorState.zoomOutView, 0u);
    // The last keyframe goes from 700 to 740, past the frame's width of 720, and this alone is
    // enough to switch the view although the current keyframe is still inside.
    movePointer(40, -20);
    EXPECT_EQ(keyframeAt(layer, 0)->x, 141);
    EXPECT_EQ(keyframeAt(layer, 2)->y, 540);
    EXPECT_EQ(editorState.zoomOutView, 1u) << "the third keyframe left the frame";
    nudgeDrag(loop, LEFT);
    EXPECT_EQ(keyframeAt(layer, 2)->x, 738);
    // Hides the path by hand, so that the check after the cancel shows it being switched on again.
    pathHidden = 1;
    cancelDrag(loop);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keyframeAt(layer, i)->x, xs[i]);
        EXPECT_EQ(keyframeAt(layer, i)->y, ys[i]);
    }
    EXPECT_EQ(editorState.zoomOutView, 0u);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(pathHidden, 0u);
    EXPECT_EQ(dragState.savedPathX, nullptr);
    EXPECT_FALSE(hsVirtualPointerOn());
}

// A full history keeps its oldest snapshot through a cancelled drag and
// loses it to a confirmed one; a drag whose snapshot could not be pushed
// drops no other snapshot when cancelled.
TEST_F(DragTest, CancelLeavesTheUndoListAsItWas) {
    oneLayer();
    for (int i = 0; i < UNDO_HISTORY_DEPTH; ++i) pushUndoSnapshot();
    // The addresses are kept to tell which snapshots are still in the list; nothing is read
    // through them.
    const void* oldest = lstGetFirst(&editorState.undoList);
    const void* second = lstGetNext(oldest);
    const void* newest = lstGetLast(&editorState.undoList);
    // The count does not pass the depth even with the drag's snapshot in the list, yet the cancel
    // has the oldest one back under the same address. The oldest snapshot must therefore not be
    // freed before the drag is confirmed.
    start(DragKind::KeyframeMove);
    EXPECT_EQ(undoCount(), UNDO_HISTORY_DEPTH);
    cancelDrag(loop);
    EXPECT_EQ(undoCount(), UNDO_HISTORY_DEPTH);
    EXPECT_EQ(lstGetFirst(&editorState.undoList), oldest);
    EXPECT_EQ(lstGetLast(&editorState.undoList), newest);

    start(DragKind::KeyframeMove);
    confirmDrag(loop);
    EXPECT_EQ(undoCount(), UNDO_HISTORY_DEPTH);
    EXPECT_EQ(lstGetFirst(&editorState.undoList), second) << "the oldest went, as with any edit";

    clearUndoHistory();
    pushUndoSnapshot();
    // The snapshot cannot be pushed, but the drag starts all the same. The cancel then has to know
    // that nothing was added, or it would remove the last entry, which belongs to the earlier
    // edit.
    failNthRecordAllocation(1);
    start(DragKind::Rotation);
    failNthRecordAllocation(0);
    EXPECT_EQ(undoCount(), 1);
    cancelDrag(loop);
    EXPECT_EQ(undoCount(), 1) << "the earlier edit's snapshot stays";
}

TEST_F(DragTest, PathMoveBoundsKeepEveryKeyframeInTheLegalArea) {
    Layer* layer = oneLayer();
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_TIMED, 24);
    keyframeAt(layer, 0)->x = 0, keyframeAt(layer, 1)->x = 600;
    start(DragKind::PathMove);
    // The whole path stops as soon as one keyframe reaches a bound. Going left, the keyframe at 0
    // sets the limit and the other follows to -120; going right, the one at 600 sets it. The
    // distance of 600 between them is kept both times.
    movePointer(-5000, 0);
    EXPECT_EQ(keyframeAt(layer, 0)->x, -720);
    EXPECT_EQ(keyframeAt(layer, 1)->x, -120);
    movePointer(9000, 0);
    EXPECT_EQ(keyframeAt(layer, 1)->x, 1439);
    EXPECT_EQ(keyframeAt(layer, 0)->x, 839);
    pathHidden = 1;
    confirmDrag(loop);
    EXPECT_EQ(pathHidden, 0u) << "a path move ends with the path shown";
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(DragTest, PathMoveThatCannotSaveThePathDoesNotStart) {
    oneLayer();
    // It is the second record allocation of the start that fails, when some of its work is already
    // done. Nothing of it may remain: no drag, no snapshot and no held pointer, and the main panel
    // has to be there.
    failNthRecordAllocation(2);
    start(DragKind::PathMove);
    failNthRecordAllocation(0);
    EXPECT_EQ(dragState.dragKind, DragKind::None);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_NE(editorPanels.mainPanel, nullptr);
    EXPECT_FALSE(hsVirtualPointerOn());
    EXPECT_EQ(hsLogCount(4), 1);
}

// The keyframe move switches the zoom-out view on when the keyframe leaves
// the frame and off when it comes back; confirm keeps the view, cancel
// returns to the view of the start.
TEST_F(DragTest, AutomaticZoomOut) {
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        oneLayer();
        // oneLayer leaves the view switched on, which would keep the automatic switch from acting.
        editorState.zoomOutView = 0;
        Keyframe* k = editorState.currentKeyframe;
        k->x = 20, k->y = 100;
        start(DragKind::KeyframeMove);
        // The keyframe goes from 20 to -10, back to 20 and then to -30. Leaving the frame twice
        // shows that the switch works again after it has gone back once.
        movePointer(-30, 0);
        EXPECT_EQ(editorState.zoomOutView, 1u);
        EXPECT_NE(cachedCanvasPicture, nullptr) << "composed again for the new view";
        movePointer(30, 0);
        EXPECT_EQ(editorState.zoomOutView, 0u) << "back inside";
        movePointer(-50, 0);
        EXPECT_EQ(editorState.zoomOutView, 1u);
        if (confirm) confirmDrag(loop);
        else cancelDrag(loop);
        EXPECT_EQ(editorState.zoomOutView, confirm ? 1u : 0u);
        EXPECT_EQ(k->x, confirm ? -30 : 20);
        EXPECT_EQ(undoCount(), confirm ? 1 : 0);
    }
}

TEST_F(DragTest, AZoomOutViewOnAtTheStartIsNeverSwitchedOff) {
    oneLayer();
    editorState.zoomOutView = 1;
    Keyframe* k = editorState.currentKeyframe;
    k->x = -20;
    start(DragKind::KeyframeMove);
    // The keyframe comes into the frame at x = 80. In the test above that switched the view off,
    // but there the drag itself had switched it on; here the view was the user's.
    movePointer(100, 0);
    EXPECT_EQ(editorState.zoomOutView, 1u);
    cancelDrag(loop);
    EXPECT_EQ(editorState.zoomOutView, 1u);
}

TEST_F(DragTest, RegionConfirmClearsTheTrackingResultsAndCancelKeepsThem) {
    for (DragKind kind : {DragKind::RegionMove, DragKind::RegionResize}) {
        for (bool confirm : {true, false}) {
            SCOPED_TRACE(confirm ? "confirm" : "cancel");
            Layer* layer = oneLayer();
            editorState.editorMode = MODE_TRACKING;
            // The drag tests work on a layer without results, so a few are added here; with an
            // empty list, confirm and cancel would look alike.
            for (int i = 0; i < 3; ++i) lstAddTail(&layer->trackingResults, allocRecordOf<TrackingResult>());
            const Pair before = draggedPair(kind);
            const Pair moved = {int16_t(before.a + 6), int16_t(before.b + 4)};
            start(kind);
            movePointer(6, 4);
            EXPECT_EQ(draggedPair(kind), moved);
            if (confirm) confirmDrag(loop);
            else cancelDrag(loop);
            EXPECT_EQ(lstCount(&layer->trackingResults), confirm ? 0 : 3);
            EXPECT_EQ(draggedPair(kind), confirm ? moved : before);
            EXPECT_EQ(editorState.projectModified, confirm ? 1u : 0u);
            editorState.projectModified = 0;
            editorState.editorMode = MODE_LAYERS;
        }
    }
}

// After a handle drag the pointer stands on the handle's new place; after a
// button's drag it goes back where it was.
TEST_F(DragTest, ConfirmPutsThePointerBack) {
    oneLayer();
    vgMoveVirtualPointer(33, 44);
    start(DragKind::Rotation);
    confirmDrag(loop);
    int x = 0, y = 0;
    hsPointer(&x, &y);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);

    vgMoveVirtualPointer(33, 44);
    // The last argument is 0 for a drag begun on a handle and 1 for one begun by a button, as in
    // start(). It decides where the pointer goes at the end.
    startDrag(loop, DragKind::Resize, 0);
    confirmDrag(loop);  // the redraw has placed the size box anew
    const int16_t* box = canvasOverlay.handleBoxes[BOX_SIZE];
    // A hidden box has no usable corners, so the centre worked out below would mean nothing.
    ASSERT_NE(box[0], HANDLE_BOX_HIDDEN);
    // The box is in frame coordinates. Its centre becomes a screen position by adding the
    // picture's origin, and in the zoomed-out view, which oneLayer switches on, the frame's origin
    // within the picture as well.
    int cx = box[0] + (box[2] - box[0]) / 2 + pictureScreenOrigin[0];
    int cy = box[1] + (box[3] - box[1]) / 2 + pictureScreenOrigin[1];
    if (editorState.zoomOutView) cx += canvasOverlay.zoomOutOrigin[0], cy += canvasOverlay.zoomOutOrigin[1];
    hsPointer(&x, &y);
    EXPECT_EQ(x, cx);
    EXPECT_EQ(y, cy);
}

TEST_F(DragTest, ManipulationPanelTogglesChangeNoSnapshotAndNoModifiedFlag) {
    Layer* layer = oneLayer();
    layer->showPictureOnCanvas = 1;
    editorState.projectModified = 0;
    start(DragKind::KeyframeMove);
    ASSERT_NE(manipulationInfoPanel, nullptr);
    auto gadget = [](uint32_t element) {
        GuiMessage m = {};
        m.type = GUI_MSG_GADGET;
        m.gadget.element = int32_t(element);
        return m;
    };
    // Sent through the loop first and to the handler directly further down, so that both the
    // routing during a drag and the handler's own result are checked.
    EXPECT_EQ(dispatchMessage(loop, gadget(positionSnapButton)), LoopStep::Continue);
    EXPECT_EQ(project.snapPosition, 1u);
    EXPECT_EQ(dispatchMessage(loop, gadget(positionPictureButton)), LoopStep::Continue);
    EXPECT_EQ(layer->showPictureOnCanvas, 0u);
    EXPECT_EQ(handleManipulationGadget(loop, gadget(positionSnapButton)), 0);
    EXPECT_EQ(project.snapPosition, 0u);
    // For an element that is not on the panel the handler answers -1 and not 0, which lets its
    // caller tell a message that was dealt with from one that was not.
    EXPECT_EQ(handleManipulationGadget(loop, gadget(0x5555)), -1);
    EXPECT_EQ(undoCount(), 1) << "the drag's own snapshot only";
    EXPECT_EQ(editorState.projectModified, 0u);
    EXPECT_EQ(dragState.dragKind, DragKind::KeyframeMove);
    cancelDrag(loop);
    EXPECT_EQ(manipulationInfoPanel, nullptr);
    // The element ids are cleared together with the panel, so that a later message cannot match a
    // button that no longer exists.
    EXPECT_EQ(positionSnapButton, 0u);
}

// The keyframe drags end with the path shown again, and space during a
// drag draws it anew.
TEST_F(DragTest, KeyframeDragsEndWithThePathShown) {
    for (DragKind kind : {DragKind::KeyframeMove, DragKind::Resize, DragKind::Rotation}) {
        for (bool confirm : {true, false}) {
            oneLayer();
            start(kind);
            // Space hides the path during the drag. Without it the path would be shown all along,
            // and the last check could not tell whether the end of the drag brought it back.
            GuiMessage space = {};
            space.type = GUI_MSG_KEY;
            space.key.code = 32;
            dispatchMessage(loop, space);
            EXPECT_EQ(pathHidden, 1u);
            if (confirm) confirmDrag(loop);
            else cancelDrag(loop);
            EXPECT_EQ(pathHidden, 0u);
        }
    }
}

class LayerPickTest : public CanvasTest {
protected:
    void pickScene() {
        buildScene();
        // Gives the current layer a range and keyframes unlike those of the target, so that each
        // copied value can be recognised. After the insertion below, its list is timed at 3, path,
        // timed at 12, timed at 20.
        current->startFrame = 3, current->endFrame = 20;
        // Written before the insertion, while the last keyframe is still at index 2; afterwards it
        // is at index 3.
        keyframeAt(current, 0)->frame = 3, keyframeAt(current, 2)->frame = 20;
        Keyframe* path = insertTestKeyframe(current, keyframeAt(current, 0), KEYFRAME_PATH, 0);
        path->x = 222, path->y = 111;
        keyframeAt(current, 3)->rotation = 33.0;
        keyframeAt(current, 3)->opacity = 99;
        insertTestKeyframe(lower, keyframeAt(lower, 0), KEYFRAME_TIMED, 20);
        // The target's marks point at keyframes that the copy will replace, so they have to be
        // cleared with them or they would refer to freed records.
        lower->markA = keyframeAt(lower, 0);
        lower->markB = keyframeAt(lower, 1);
        rebuildAllPaths();
        startLayerPick(loop);
        // Comes last, so that the presses meet the geometry placed by hand and not what the
        // rebuild or the start of the pick left behind.
        placeGeometry();
    }
};

TEST_F(LayerPickTest, APressOnTheCurrentLayerOrNoneKeepsThePick) {
    pickScene();
    EXPECT_TRUE(loop.layerPick);
    EXPECT_EQ(editorPanels.mainPanel, nullptr);
    EXPECT_FALSE(hsVirtualPointerOn());
    // (520, 520) lies in the current layer's frame as well as the lower one's, and the current
    // layer is above; (650, 650) lies in no frame at all. Neither names another layer as target,
    // so the pick waits for the next press.
    for (auto [x, y] : {std::pair{520, 520}, std::pair{650, 650}}) {
        clickLayerPick(loop, int16_t(x + ORIGIN_X), int16_t(y + ORIGIN_Y));
        EXPECT_TRUE(loop.layerPick);
    }
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(LayerPickTest, StartZoomsOutForAnotherLayersFirstKeyframeOutsideTheFrame) {
    buildScene();
    keyframeAt(top, 0)->x = -40;
    startLayerPick(loop);
    EXPECT_EQ(editorState.zoomOutView, 1u);
    buildScene();
    keyframeAt(current, 0)->x = -40;  // the current layer's own does not count
    startLayerPick(loop);
    EXPECT_EQ(editorState.zoomOutView, 0u);
}

// The target gets the current layer's range and a copy of its keyframes
// (a path keyframe only its kind and place); its old keyframes and marks
// are gone; it becomes current; one snapshot; a meter step per keyframe.
TEST_F(LayerPickTest, PickCopiesTheKeyframesToTheTarget) {
    pickScene();
    const size_t metersBefore = hsMeters().size();
    clickLayerPick(loop, int16_t(650 + ORIGIN_X), int16_t(350 + ORIGIN_Y));
    EXPECT_FALSE(loop.layerPick);
    ASSERT_EQ(lstCount(&lower->keyframes), 4);
    EXPECT_EQ(lower->startFrame, 3);
    EXPECT_EQ(lower->endFrame, 20);
    // The -1 stands for the path keyframe, which has no frame of its own. It keeps its place
    // between 3 and 12, so the copy preserves the order of the list.
    EXPECT_EQ(keyframeFrames(lower), (std::vector<int32_t>{3, -1, 12, 20}));
    const Keyframe* path = keyframeAt(lower, 1);
    EXPECT_EQ(path->x, 222);
    EXPECT_EQ(path->y, 111);
    EXPECT_EQ(path->width, 0);
    EXPECT_EQ(path->opacity, 0u);
    EXPECT_EQ(keyframeAt(lower, 3)->rotation, 33.0);
    EXPECT_EQ(keyframeAt(lower, 3)->opacity, 99u);
    // A timed keyframe is copied in full, position included, unlike the path keyframe checked
    // above.
    EXPECT_EQ(keyframeAt(lower, 2)->x, 600);
    EXPECT_EQ(lower->markA, nullptr);
    EXPECT_EQ(lower->markB, nullptr);
    EXPECT_EQ(editorState.currentLayer, lower);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(lower, 0));
    EXPECT_EQ(editorState.currentFrame, 3);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);
    EXPECT_NE(lower->motionPath, nullptr);
    EXPECT_NE(editorPanels.mainPanel, nullptr);
    EXPECT_EQ(lstCount(&current->keyframes), 4) << "the source keeps its keyframes";
    std::vector<HsMeter> meters = hsMeters();
    ASSERT_EQ(meters.size(), metersBefore + 1);
    const HsMeter& meter = meters.back();
    EXPECT_EQ(meter.title, "Copying keyframes");
    EXPECT_EQ(meter.steps, 4u);
    EXPECT_EQ(meter.shown, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(meter.flags, 6u);
    EXPECT_EQ(meter.width, 2 * vgConvertWidth(4));
    EXPECT_FALSE(meter.open);
}

// Running out of memory while copying leaves the target as it was, with
// its marks, and pushes no snapshot.
TEST_F(LayerPickTest, AFailedCopyLeavesTheTargetAsItWas) {
    pickScene();
    // Kept to compare addresses afterwards: the old keyframes themselves must survive, not equal
    // copies of them. That only works if the target's list is left alone until all the new
    // keyframes have been allocated.
    Keyframe* first = keyframeAt(lower, 0);
    Keyframe* second = keyframeAt(lower, 1);
    // Four keyframes are to be copied, and the third record allocation fails, so keyframes may
    // already have been made by then and must not reach the target.
    failNthRecordAllocation(3);
    clickLayerPick(loop, int16_t(650 + ORIGIN_X), int16_t(350 + ORIGIN_Y));
    failNthRecordAllocation(0);
    EXPECT_FALSE(loop.layerPick);
    ASSERT_EQ(lstCount(&lower->keyframes), 2);
    EXPECT_EQ(keyframeAt(lower, 0), first);
    EXPECT_EQ(keyframeAt(lower, 1), second);
    EXPECT_EQ(lower->startFrame, 0);
    EXPECT_EQ(lower->endFrame, 24);
    EXPECT_EQ(lower->markA, first);
    EXPECT_EQ(lower->markB, second);
    EXPECT_EQ(editorState.currentLayer, current);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(hsLogCount(4), 1);
    EXPECT_NE(editorPanels.mainPanel, nullptr);
    ASSERT_FALSE(hsMeters().empty());
    // The progress meter has to be closed on the failing path too.
    EXPECT_FALSE(hsMeters().back().open);
}

// Through the loop: a close message ends the pick.
TEST_F(LayerPickTest, ACloseEndsThePick) {
    pickScene();
    GuiMessage close = {};
    close.type = GUI_MSG_CLOSE;
    EXPECT_EQ(dispatchMessage(loop, close), LoopStep::Continue);
    EXPECT_FALSE(loop.layerPick);
    EXPECT_NE(editorPanels.mainPanel, nullptr);
    // The target still has its own two keyframes, so ending the pick copies nothing.
    EXPECT_EQ(lstCount(&lower->keyframes), 2);
}

}  // namespace
