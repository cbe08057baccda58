#include "editor/screen.h"

#include <initializer_list>

#include "editor/drag_state.h"
#include "editor/panels/panel_calls.h"
#include "editor/panels/small_panels.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/motion_path.h"
#include "model/project.h"
#include "model/state.h"
#include "render/canvas_overlay.h"
#include "render/editor_composers.h"
#include "render/keyframe_drawing.h"
#include "render/layer_renderer.h"
#include "render/row_bands.h"

namespace {

const uint32_t* pictureRow(const OpImage* picture, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->data) +
                                             size_t(y) * size_t(picture->rowStep));
}

// The host's conversion of a colour word to a screen pixel, fetched once per
// picture and called for every pixel, so that whatever the host's screen does
// to colours (its boost) shows.
using ScreenConversion = uint32_t (*)(uint32_t);

// Pixels the screen does not show (beyond its edges, under the panel) go
// through the conversion all the same; their screen pixels are not written.
void convertUnshown(ScreenConversion convert, const uint32_t* from, int count) {
    for (int x = 0; x < count; ++x) (void)convert(from[x]);
}

// Converts `count` pixels straight into the screen's row.
void convertOnto(ScreenConversion convert, const uint32_t* from, uint32_t* to, int count) {
    for (int x = 0; x < count; ++x) to[x] = convert(from[x]);
}

// Shows the picture beside the open panel and frees it.
void showAndFree(OpImage* picture) {
    if (!picture) return;  // the composer logged why there is none
    PanelRect panel;
    showPictureOnScreen(picture, openPanelRect(&panel) ? &panel : nullptr);
    opFreeImage(picture);
}

// Screen refresh held off while a picture is composed and written.
class RefreshHeld {
public:
    RefreshHeld() : monitor_(vgGetDefaultMonitor()) { vgDisableRefresh(monitor_); }
    ~RefreshHeld() { vgEnableRefresh(monitor_); }
    RefreshHeld(const RefreshHeld&) = delete;
    RefreshHeld& operator=(const RefreshHeld&) = delete;

private:
    int monitor_;
};

}  // namespace

EditorView currentEditorView() {
    EditorView view;
    view.editorMode = editorState.editorMode;
    view.zoomOutView = editorState.zoomOutView;
    view.canvasBackgroundAtKeyframe = canvasBackgroundAtKeyframe;
    view.currentLayer = editorState.currentLayer;
    view.currentKeyframe = editorState.currentKeyframe;
    view.dragSourcePicture = dragState.dragSourcePicture;
    return view;
}

bool openPanelRect(PanelRect* rect) {
    // The editor's window covers the screen from (0, 0), so a panel's place
    // on the window is its place on the screen.
    for (GuiPanel* panel : {editorPanels.mainPanel, manipulationInfoPanel, framePositionPanel}) {
        int16_t r[4];
        if (!panel || vgGetPanelRect(panel, r) != 0) continue;
        *rect = PanelRect{r[0], r[1], r[2], r[3]};
        return true;
    }
    return false;
}

void showPictureOnScreen(OpImage* picture, const PanelRect* panel) {
    if (!picture || !picture->data || picture->kind != OP_KIND_COLOUR) return;
    const int screenWidth = vgGetScreenWidth(), screenHeight = vgGetScreenHeight();
    const int w = picture->width, h = picture->height;
    const int x0 = (screenWidth - w) / 2, y0 = (screenHeight - h) / 2;
    pictureScreenOrigin[0] = int16_t(x0);
    pictureScreenOrigin[1] = int16_t(y0);
    uint32_t* screen = vgGetVGAScreenAddress();
    // Only the part of the picture that lies on the screen is written, each
    // pixel converted straight into its screen pixel; the picture is only
    // read. The rows are split into bands over the pool: each band converts
    // its own rows and writes its own screen rows.
    const int left = x0 < 0 ? 0 : x0, top = y0 < 0 ? 0 : y0;
    const int right = x0 + w > screenWidth ? screenWidth : x0 + w;     // excluded
    const int bottom = y0 + h > screenHeight ? screenHeight : y0 + h;  // excluded
    const bool onScreen = screen && left < right && top < bottom;
    // The panel's columns and rows inside that part, as a half-open box.
    int panelLeft = right, panelRight = right, panelTop = bottom, panelBottom = bottom;
    if (onScreen && panel && panel->width > 0 && panel->height > 0) {
        panelLeft = panel->x < left ? left : panel->x;
        panelRight = panel->x + panel->width > right ? right : panel->x + panel->width;
        panelTop = panel->y;
        panelBottom = panel->y + panel->height;
        if (panelLeft >= panelRight) panelLeft = panelRight = right;
    }
    const ScreenConversion convert = &vgYUV2ARGB_ColorBoost;
    forEachRowBand(h, w, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row) {
            const uint32_t* from = pictureRow(picture, row);
            const int y = row + y0;
            if (!onScreen || y < top || y >= bottom) {
                convertUnshown(convert, from, w);
                continue;
            }
            uint32_t* to = screen + size_t(y) * size_t(screenWidth);
            // Screen columns a .. b (excluded) from the picture's columns a - x0 on.
            auto show = [&](int a, int b) { convertOnto(convert, from + (a - x0), to + a, b - a); };
            auto skip = [&](int a, int b) { convertUnshown(convert, from + (a - x0), b - a); };
            skip(x0, left);
            if (y < panelTop || y >= panelBottom) {
                show(left, right);
            } else {
                // The row's spans left and right of the panel.
                show(left, panelLeft);
                skip(panelLeft, panelRight);
                show(panelRight, right);
            }
            skip(right, x0 + w);
        }
    });
    if (!onScreen) return;
    vgRefresh(vgGetDefaultMonitor(), left, top, right - 1, bottom - 1);
}

void redrawEditorScreen() {
    vgBusyPointer();
    {
        const RefreshHeld held;
        const EditorView view = currentEditorView();
        OpImage* picture;
        if (editorState.editorMode == MODE_LAYERS || editorState.editorMode == MODE_TRACKING)
            picture = composeCanvasAtKeyframe(ALL_LAYERS, 0, view);
        else if (project.outlineWhileScrubbing == 1 && editorState.scrubbing == 1)
            picture = composeEditorOutlineFrame(editorState.currentFrame, view);
        else picture = composeEditorFrame(editorState.currentFrame, ALL_LAYERS, view);
        showAndFree(picture);
    }
    vgStandardPointer();
}

void refreshCanvas() {
    const RefreshHeld held;
    showAndFree(composeCanvasAtKeyframe(ALL_LAYERS, 1, currentEditorView()));
}

void refreshBackgroundPreview(int32_t frame) {
    const RefreshHeld held;
    showAndFree(composeScreenBackground(frame, currentEditorView()));
}

OpImage* composeCanvasWithoutCurrentLayer() {
    const EditorView view = currentEditorView();
    if (editorState.editorMode == MODE_LAYERS) return composeCanvasAtKeyframe(ALL_BUT_CURRENT, 0, view);
    if (editorState.editorMode == MODE_TRACKING) return composeCanvasAtKeyframe(ALL_LAYERS, 1, view);
    return composeEditorFrame(editorState.currentFrame, ALL_BUT_CURRENT, view);
}

void showWithHandles(OpImage* picture) {
    if (!picture) return;
    const RefreshHeld held;
    const EditorCanvasGeometry g = editorCanvasGeometry(editorState.zoomOutView);
    drawTrackingRegion(picture, g.x0, g.y0, g.sx, g.sy);
    showAndFree(picture);
}

void drawCurrentLayerCanvas(OpImage* picture, int rotating) {
    if (!picture) return;
    const RefreshHeld held;
    const EditorView view = currentEditorView();
    const EditorCanvasGeometry g = editorCanvasGeometry(editorState.zoomOutView);
    if (editorState.currentLayer) {
        if (editorState.editorMode == MODE_LAYERS || editorState.editorMode == MODE_TRACKING) {
            if (editorState.currentLayer->showPictureOnCanvas == 1)
                renderLayerAtKeyframe(picture, editorState.currentLayer, g.factor, g.x0, g.y0, 0, g.sx, g.sy, view);
            else
                drawLayerOutlineAtKeyframe(picture, editorState.currentLayer, g.x0, g.y0, 0, 1, rotating, g.sx, g.sy,
                                           view);
        } else {
            renderLayerForEditor(picture, editorState.currentLayer, g.factor, g.x0, g.y0, editorState.currentFrame,
                                 g.sx, g.sy, dragState.dragSourcePicture);
        }
        if (editorState.editorMode != MODE_TRACKING && pathHidden == 0) {
            drawMotionPath(editorState.currentLayer->motionPath, picture);
            drawKeyframeMarkers(editorState.currentLayer, picture, g.x0, g.y0, g.sx, g.sy, 1);
        }
    }
    showAndFree(picture);
}
