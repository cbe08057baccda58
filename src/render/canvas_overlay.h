// Marks drawn over the editor's canvas and the preview: dashed lines with a
// dash state that runs on from line to line, pen dots, icons, the selection
// frame, the tracking region, the motion path and keyframe markers, and the
// hit boxes their handles leave for the pointer handling.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "model/project.h"

struct MotionPath;

// Dash colours as RGB words for vgRGB2YUV.
constexpr uint32_t OVERLAY_WHITE_RGB = 0xFFFFFFFFu;
constexpr uint32_t OVERLAY_BLUE_RGB = 0x0000FFFFu;
constexpr uint32_t OVERLAY_BLACK_RGB = 0x000000FFu;

// Hit boxes of the handles, in canvas pixels relative to the frame origin:
// left, top, right, bottom. A box whose first pair is HANDLE_BOX_HIDDEN is
// hidden.
enum HandleBox { BOX_MOVE = 0, BOX_TRACKING_MOVE = 1, BOX_SIZE = 2, BOX_TRACKING_SIZE = 3, BOX_ROTATE = 4 };
constexpr int HANDLE_BOX_COUNT = 5;
constexpr int16_t HANDLE_BOX_HIDDEN = 0x7FFF;

// The overlay's module-wide state; reset by assigning a fresh record.
struct CanvasOverlayState {
    int16_t overlaySizeClass = 2;  // pen size of the overlay lines, scale of the icons
    uint32_t dashLength = 20;      // pixels of one dash
    uint32_t dashCounter = 0;      // pixels drawn in the current dash colour
    uint32_t dashColour = 0;
    uint32_t dashNextColour = 0;
    int16_t handleBoxes[HANDLE_BOX_COUNT][4] = {
        {HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN},
        {HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN},
        {HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN},
        {HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN},
        {HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN, HANDLE_BOX_HIDDEN},
    };
    // Where the keyframe markers were last drawn: the frame origin, the scale
    // and the size of the timed keyframe marker.
    int16_t markerOffset[2] = {0, 0};
    double markerScale[2] = {1.0, 1.0};
    int16_t markerIconSize[2] = {0, 0};
    // The frame origin x, y inside the last screen-fitted editor picture, and
    // that picture's width and height, as the editor composers record them.
    int16_t zoomOutOrigin[4] = {0, 0, 0, 0};
};
extern CanvasOverlayState canvasOverlay;

// Overlay icons of the module's image catalog, by number.
enum OverlayIcon {
    ICON_TIMED_KEYFRAME = 86,
    ICON_PATH_KEYFRAME = 87,
    ICON_ROTATE = 88,
    ICON_MOVE = 89,
    ICON_SIZE = 90,
    ICON_CURRENT_PATH_KEYFRAME = 97,
    ICON_PATH_ARROW = 98,
    ICON_CURRENT_TIMED_KEYFRAME = 105
};

// Starts a new dashed figure: counter 0, white first, then `otherColour`
// (a colour pixel word).
void startDashedFigure(uint32_t otherColour);
// The line from (x0, y0) to (x1, y1), both ends included, in pen dots of
// size p in the dash colours.
void drawDashedLine(OpImage* canvas, int x0, int y0, int x1, int y1, int p);
// The four sides corner 0 -> 1 -> 2 -> 3 -> 0 as dashed lines of pen p, the
// dashes running on around the corners.
void drawDashedQuad(OpImage* canvas, const int corners[4][2], int p);
// The square of side p around (x, y), clipped to the canvas.
void drawPenDot(OpImage* canvas, int x, int y, int p, uint32_t colour);
// Copies the icon's pixels whose alpha exceeds 230 with its top-left pixel
// at (x, y), clipped to the canvas.
void blitIcon(const OpImage* icon, OpImage* canvas, int x, int y);

// Hides one of the handle boxes.
void hideHandleBox(int box);

// A kind-1 overlay icon from the image catalog, scaled by the host to `size`,
// or null (logged). The caller frees it with opFreeImage.
OpImage* loadOverlayIcon(int number, int size);
// The size argument of the handle and marker icons, and of the path arrow.
int overlayIconSize();
int overlayArrowSize();

// The layer's selection frame (its `selectionFrame` moved by (x0, y0)) with
// its move, size and rotate handles; sets those three boxes.
void drawSelectionFrame(OpImage* canvas, const Layer* layer, int16_t x0, int16_t y0);
// The current layer's tracking region with cross-hair and its move and size
// handles; sets the two tracking-region boxes.
void drawTrackingRegion(OpImage* canvas, int16_t x0, int16_t y0, double sx, double sy);
// The path's display polylines in dashes, with a direction arrow on the
// middle line of each.
void drawMotionPath(const MotionPath* path, OpImage* canvas);
// The layer's keyframe markers; sets the move box for the current keyframe
// outside layer mode, and hides the size and rotate boxes in time mode.
void drawKeyframeMarkers(const Layer* layer, OpImage* canvas, int16_t x0, int16_t y0, double sx, double sy,
                         int drawCurrent);
// Copies a GUI text buffer of width x height pixels (2 bytes each, in the
// monitor's format: RGB565 or UYVY) into colour pixels whose canvas is
// canvasWidth x canvasHeight, with its top-left pixel at (x, y), clipped.
void blitGuiBuffer(const uint8_t* buffer, int bufferRowBytes, uint32_t* pixels, int rowBytes, int x, int y, int width,
                   int height, int canvasWidth, int canvasHeight);
