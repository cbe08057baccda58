/*
 * Draws the editing aids straight into a colour canvas: dashed frames, lines and motion paths,
 * icon handles, keyframe markers and ready-made GUI pixel buffers. The figure functions start a
 * dash pattern, trace lines dot by dot, then copy icons over them, so the handles end up on top of
 * the frame lines. They share canvasOverlay, which carries the dash phase from line to line and
 * keeps the handle boxes and marker placement after drawing ends. Call startDashedFigure before
 * the first line of a figure, because each dashed pixel continues from the phase left by the one
 * before.
 */
#include "render/canvas_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/vg.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/picture_access.h"
#include "render/rotation.h"

CanvasOverlayState canvasOverlay;

namespace {

// Only icon pixels more opaque than this are copied.
constexpr uint32_t ICON_ALPHA_THRESHOLD = 230;
// Half the length of the tracking region's cross-hair lines, canvas pixels.
constexpr int CROSS_HAIR_REACH = 20;

// The drawing primitives check this themselves, so their callers can pass a canvas without testing
// its kind or size first.
bool isColourCanvas(const OpImage* canvas) {
    return canvas && canvas->data && canvas->kind == OP_KIND_COLOUR && canvas->width > 0 && canvas->height > 0;
}

// An icon loaded for one drawing operation and freed when it ends. When the
// icon cannot be loaded, its size is the size it was asked for, so that the
// hit boxes stay usable.
class ScopedIcon {
public:
    // picture_ owns the loaded icon and may be empty. Callers can still use width() and height()
    // then, and blitIcon draws nothing for a null icon.
    ScopedIcon(int number, int size) : picture_(loadOverlayIcon(number, size)) {
        width_ = picture_ ? picture_->width : int16_t(size);
        height_ = picture_ ? picture_->height : int16_t(size);
    }
    OpImage* picture() const { return picture_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    Picture picture_;
    int16_t width_, height_;
};

// Sets a handle box of w x h around the frame-relative point (cx, cy).
void setHandleBox(int box, int cx, int cy, int w, int h) {
    // The offset of the frame on the canvas is not included. Halves are cut to whole pixels, so a
    // width of 14 around cx = 100 gives 93 to 107, and 15 gives the same.
    canvasOverlay.handleBoxes[box][0] = int16_t(cx - w / 2);
    canvasOverlay.handleBoxes[box][1] = int16_t(cy - h / 2);
    canvasOverlay.handleBoxes[box][2] = int16_t(cx + w / 2);
    canvasOverlay.handleBoxes[box][3] = int16_t(cy + h / 2);
}

// The icon centred on the frame-relative point (cx, cy), and its hit box.
void drawHandle(OpImage* canvas, const ScopedIcon& icon, int box, int cx, int cy, int x0, int y0) {
    // Only the drawing adds x0 and y0; the box stays frame-relative. The box is set even if the
    // icon failed to load, so the handle can still be hit.
    blitIcon(icon.picture(), canvas, cx - icon.width() / 2 + x0, cy - icon.height() / 2 + y0);
    setHandleBox(box, cx, cy, icon.width(), icon.height());
}

// One pixel of a dashed figure: the dash colours swap after every dash.
inline void drawDashPixel(OpImage* canvas, int x, int y, int p) {
    // The pixel that swaps the colours is already drawn in the new one and leaves the counter at
    // 0. With dashLength 4 the first dash therefore has 4 pixels and each later one 5.
    if (canvasOverlay.dashCounter < canvasOverlay.dashLength) {
        ++canvasOverlay.dashCounter;
    } else {
        const uint32_t colour = canvasOverlay.dashColour;
        canvasOverlay.dashColour = canvasOverlay.dashNextColour;
        canvasOverlay.dashNextColour = colour;
        canvasOverlay.dashCounter = 0;
    }
    drawPenDot(canvas, x, y, p, canvasOverlay.dashColour);
}

// The arrow icon turned to point along the line from (ax, ay) to (bx, by),
// centred on the line's middle.
void drawPathArrow(OpImage* canvas, OpImage* arrow, int ax, int ay, int bx, int by) {
    // Rows grow downwards, so dy is negated to make upward angles positive. Coinciding points give
    // an angle that compares equal to 0, and the arrow is then used unturned.
    const int dx = bx - ax, dy = by - ay;
    // Degrees counter-clockwise on the screen: 0 to the right, 90 up.
    const double angle = std::atan2(-10.0 * dy, 10.0 * dx) * 180.0 / 3.141592653589793;
    Picture rotated;
    if (angle != 0.0) {
        rotated = rotatedPicture(arrow, -angle, arrow->width / 2.0, arrow->height / 2.0);
        if (!rotated) {
            LOG_ERROR();
            return;
        }
    }
    // rotated owns the turned picture and has to outlive the blit. Centring uses the size of the
    // picture actually drawn, since turning may change it.
    const OpImage* turned = rotated ? rotated.get() : arrow;
    blitIcon(turned, canvas, ax + dx / 2 - turned->width / 2, ay + dy / 2 - turned->height / 2);
}

}  // namespace

// Resets the phase so that a figure begins with a full white dash and then alternates with
// otherColour, which must already be a canvas colour word.
void startDashedFigure(uint32_t otherColour) {
    canvasOverlay.dashCounter = 0;
    canvasOverlay.dashColour = vgRGB2YUV(OVERLAY_WHITE_RGB);
    canvasOverlay.dashNextColour = otherColour;
}

void drawPenDot(OpImage* canvas, int x, int y, int p, uint32_t colour) {
    if (!isColourCanvas(canvas) || p <= 0) return;
    // An even pen has no middle pixel and reaches one less to the right and down: p = 4 covers x -
    // 2 to x + 1, p = 3 covers x - 1 to x + 1. After clipping, a dot wholly off the canvas leaves
    // an empty range and draws nothing.
    const int half = p / 2, shorter = p % 2 == 0 ? 1 : 0;
    int left = x - half, right = x + half - shorter, top = y - half, bottom = y + half - shorter;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right >= canvas->width) right = canvas->width - 1;
    if (bottom >= canvas->height) bottom = canvas->height - 1;
    for (int row = top; row <= bottom; ++row) {
        uint32_t* pixel = colourRow(canvas, row);
        for (int column = left; column <= right; ++column) pixel[column] = colour;
    }
}

void drawDashedLine(OpImage* canvas, int x0, int y0, int x1, int y1, int p) {
    // Distances are doubled so that the error term stays a whole number even when half the major
    // distance is subtracted.
    const int dx2 = 2 * std::abs(x1 - x0), dy2 = 2 * std::abs(y1 - y0);
    const int ux = x1 > x0 ? 1 : x1 < x0 ? -1 : 0;
    const int uy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    int x = x0, y = y0;
    // The start point is drawn before the loop, so a line of zero length still gives one dot.
    drawDashPixel(canvas, x, y, p);
    // Bresenham along the major axis; on a tie the minor axis steps only
    // when the major one runs forwards.
    const bool xMajor = dx2 >= dy2;
    // References let one loop serve both directions: stepping major or minor moves x or y itself.
    int& major = xMajor ? x : y;
    int& minor = xMajor ? y : x;
    const int majorEnd = xMajor ? x1 : y1, majorStep = xMajor ? ux : uy, minorStep = xMajor ? uy : ux;
    const int majorDelta = xMajor ? dx2 : dy2, minorDelta = xMajor ? dy2 : dx2;
    int e = minorDelta - majorDelta / 2;
    while (major != majorEnd) {
        // The tie rule makes a line cover the same pixels whichever end it starts from. From (0,0)
        // to (4,2) e starts at 0 and the line passes (1,1), (2,1) and (3,2); from (4,2) back to
        // (0,0) it passes the same three.
        if (e > 0 || (e == 0 && majorStep > 0)) {
            minor += minorStep;
            e -= majorDelta;
        }
        major += majorStep;
        e += minorDelta;
        // The dash advances even for dots that clipping drops, so the pattern on the visible part
        // does not depend on how much of the line lies outside.
        drawDashPixel(canvas, x, y, p);
    }
}

void drawDashedQuad(OpImage* canvas, const int corners[4][2], int p) {
    for (int i = 0; i < 4; ++i) {
        // The index wraps, so the fourth side returns to the first corner. The dash phase runs on
        // around the corners.
        const int* to = corners[(i + 1) % 4];
        drawDashedLine(canvas, corners[i][0], corners[i][1], to[0], to[1], p);
    }
}

void blitIcon(const OpImage* icon, OpImage* canvas, int x, int y) {
    if (!isColourCanvas(canvas) || !icon || !icon->data || icon->kind != OP_KIND_COLOUR) return;
    // These bounds are in icon pixels. An icon at x = -3 starts at its column 3, and one at x = 95
    // on a canvas 100 wide ends before column 5. No overlap leaves the loops empty.
    const int firstColumn = x < 0 ? -x : 0, firstRow = y < 0 ? -y : 0;
    const int endColumn = std::min(int(icon->width), canvas->width - x);
    const int endRow = std::min(int(icon->height), canvas->height - y);
    for (int row = firstRow; row < endRow; ++row) {
        const uint32_t* from = colourRow(icon, row);
        // Offset by x so that one column index serves both rows; with a negative x the first
        // column is -x, which lands on canvas column 0.
        uint32_t* to = colourRow(canvas, y + row) + x;
        for (int column = firstColumn; column < endColumn; ++column)
            if (alphaOf(from[column]) > ICON_ALPHA_THRESHOLD) to[column] = from[column];
    }
}

void hideHandleBox(int box) {
    if (box < 0 || box >= HANDLE_BOX_COUNT) return;
    // Only left and top carry the mark; right and bottom keep their old values and mean nothing
    // while the box is hidden. setHandleBox overwrites all four and so shows the box again.
    canvasOverlay.handleBoxes[box][0] = HANDLE_BOX_HIDDEN;
    canvasOverlay.handleBoxes[box][1] = HANDLE_BOX_HIDDEN;
}

// The size class also serves as the pen width of the dashed lines, so icons and lines grow
// together: class 2 gives icons of 20 and arrows of 12.
int overlayIconSize() { return canvasOverlay.overlaySizeClass * 6 + 8; }
int overlayArrowSize() { return canvasOverlay.overlaySizeClass * 6; }

OpImage* loadOverlayIcon(int number, int size) {
    GuiResPicture* resource = vgGetScaledResImage2(renderTables.catalogImages, number, size, 0, 4);
    if (!resource || !resource->pixels) {
        LOG_ERROR();
        return nullptr;
    }
    // A header over the catalog's pixels, converted into an icon of our own.
    OpImage* header = opAllocImage(resource->width, resource->height, OP_KIND_GUI, OP_ALLOC_GUI_HEADER);
    if (!header) {
        LOG_ERROR();
        return nullptr;
    }
    header->data = resource->pixels;
    OpImage* icon = opConvertImage(header, OP_KIND_COLOUR, 1);
    // The pixels belong to the catalog, so they are detached before the header is freed. The
    // converted icon passes to the caller, who must free it.
    header->data = nullptr;
    opFreeImage(header);
    if (!icon) LOG_ERROR();
    return icon;
}

void drawSelectionFrame(OpImage* canvas, const Layer* layer, int16_t x0, int16_t y0) {
    if (!layer || !canvas) return;
    const ScopedIcon move(ICON_MOVE, overlayIconSize()), size(ICON_SIZE, overlayIconSize()),
        rotate(ICON_ROTATE, overlayIconSize());
    startDashedFigure(vgRGB2YUV(OVERLAY_BLUE_RGB));
    // The frame holds the centre, then the corners top-left, top-right,
    // bottom-right and bottom-left.
    const int16_t* f = layer->selectionFrame;
    const int corners[4][2] = {
        {f[2] + x0, f[3] + y0}, {f[4] + x0, f[5] + y0}, {f[6] + x0, f[7] + y0}, {f[8] + x0, f[9] + y0}};
    drawDashedQuad(canvas, corners, canvasOverlay.overlaySizeClass);
    // The points go in without x0 and y0 because drawHandle adds them for drawing only. The size
    // handle sits on the bottom-right corner and the rotate handle on the top-right.
    drawHandle(canvas, move, BOX_MOVE, f[0], f[1], x0, y0);
    drawHandle(canvas, size, BOX_SIZE, f[6], f[7], x0, y0);
    drawHandle(canvas, rotate, BOX_ROTATE, f[4], f[5], x0, y0);
}

void drawTrackingRegion(OpImage* canvas, int16_t x0, int16_t y0, double sx, double sy) {
    if (!canvas || !editorState.currentLayer) {
        LOG_ERROR();
        return;
    }
    const ScopedIcon move(ICON_MOVE, overlayIconSize()), size(ICON_SIZE, overlayIconSize());
    startDashedFigure(vgRGB2YUV(OVERLAY_BLACK_RGB));
    const int16_t x = editorState.currentLayer->trackingRegion[0], y = editorState.currentLayer->trackingRegion[1];
    const int16_t w = editorState.currentLayer->trackingRegion[2], h = editorState.currentLayer->trackingRegion[3];
    // The region is divided by sx and sy to reach canvas pixels, so neither may be 0. Right and
    // bottom name the last pixel inside: x = 100, w = 201 and sx = 2 give 50 and 300 / 2 = 150.
    const int left = truncToInt16(x / sx), right = truncToInt16(int16_t(x - 1 + w) / sx);
    const int top = truncToInt16(y / sy), bottom = truncToInt16(int16_t(y - 1 + h) / sy);
    const int p = canvasOverlay.overlaySizeClass;
    const int box[4][2] = {
        {left + x0, top + y0}, {right + x0, top + y0}, {right + x0, bottom + y0}, {left + x0, bottom + y0}};
    drawDashedQuad(canvas, box, p);
    // Moved back by half the pen width. The arms keep their fixed length whatever the scale, and
    // their dashes continue from the box outline.
    const int cx = truncToInt16(int16_t(x - 1 + w / 2) / sx) - p / 2 + x0;
    const int cy = truncToInt16(int16_t(y - 1 + h / 2) / sy) - p / 2 + y0;
    drawDashedLine(canvas, cx - CROSS_HAIR_REACH, cy, cx + CROSS_HAIR_REACH, cy, p);
    drawDashedLine(canvas, cx, cy - CROSS_HAIR_REACH, cx, cy + CROSS_HAIR_REACH, p);
    drawHandle(canvas, move, BOX_TRACKING_MOVE, left, bottom, x0, y0);
    drawHandle(canvas, size, BOX_TRACKING_SIZE, right, bottom, x0, y0);
}

void drawMotionPath(const MotionPath* path, OpImage* canvas) {
    if (!path || !canvas) return;  // a layer without a path shows none
    startDashedFigure(vgRGB2YUV(OVERLAY_BLUE_RGB));
    const ScopedIcon arrow(ICON_PATH_ARROW, overlayArrowSize());
    for (auto* segment = static_cast<const PathSegment*>(lstGetFirst(&path->segments)); segment;
         segment = static_cast<const PathSegment*>(lstGetNext(segment))) {
        if (!segment->xs || !segment->ys) continue;
        // The arrow goes on the piece that starts at the middle point: with 5 points, the one from
        // point 2 to point 3. It is drawn right after that piece so that it covers it.
        const int n = segment->count, middle = n / 2;
        for (int i = 0; i < n - 1; ++i) {
            const int ax = truncToInt16(segment->xs[i]), ay = truncToInt16(segment->ys[i]);
            const int bx = truncToInt16(segment->xs[i + 1]), by = truncToInt16(segment->ys[i + 1]);
            drawDashedLine(canvas, ax, ay, bx, by, canvasOverlay.overlaySizeClass);
            if (i == middle && arrow.picture()) drawPathArrow(canvas, arrow.picture(), ax, ay, bx, by);
        }
    }
}

void drawKeyframeMarkers(const Layer* layer, OpImage* canvas, int16_t x0, int16_t y0, double sx, double sy,
                         int drawCurrent) {
    if (!canvas) return;
    // Placement, scale and icon size are stored before the layer is checked, so they are up to
    // date even when there is no layer to draw.
    canvasOverlay.markerOffset[0] = x0;
    canvasOverlay.markerOffset[1] = y0;
    canvasOverlay.markerScale[0] = sx;
    canvasOverlay.markerScale[1] = sy;
    const int iconSize = overlayIconSize();
    const ScopedIcon currentTimed(ICON_CURRENT_TIMED_KEYFRAME, iconSize), timed(ICON_TIMED_KEYFRAME, iconSize),
        pathMarker(ICON_PATH_KEYFRAME, iconSize), currentPath(ICON_CURRENT_PATH_KEYFRAME, iconSize);
    canvasOverlay.markerIconSize[0] = int16_t(timed.width());
    canvasOverlay.markerIconSize[1] = int16_t(timed.height());
    if (editorState.editorMode == MODE_TIME) {
        hideHandleBox(BOX_SIZE);
        hideHandleBox(BOX_ROTATE);
    }
    if (!layer) return;
    // Marker boxes have the size of the path keyframe marker.
    const int boxWidth = pathMarker.width(), boxHeight = pathMarker.height();
    for (auto* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k))) {
        const int fx = truncToInt16(k->x / sx), fy = truncToInt16(k->y / sy);  // frame-relative
        const int px = fx + x0, py = fy + y0;
        const bool current = k == editorState.currentKeyframe;
        if (k->kind == KEYFRAME_TIMED) {
            if (editorState.editorMode == MODE_LAYERS) {
                // In this mode the current timed keyframe is drawn only on request, and with the
                // ordinary timed icon. Both ways out skip the box update below, so a timed
                // keyframe leaves BOX_MOVE alone here.
                if (current && drawCurrent != 1) continue;
                blitIcon(timed.picture(), canvas, px - timed.width() / 2, py - timed.height() / 2);
                continue;
            }
            const ScopedIcon& icon = current ? currentTimed : timed;
            blitIcon(icon.picture(), canvas, px - icon.width() / 2, py - icon.height() / 2);
        } else {
            blitIcon((current ? currentPath : pathMarker).picture(), canvas, px - boxWidth / 2, py - boxHeight / 2);
        }
        // Only the current keyframe can be grabbed. If the loop reaches none, BOX_MOVE keeps its
        // earlier value.
        if (current) setHandleBox(BOX_MOVE, fx, fy, boxWidth, boxHeight);
    }
}

void blitGuiBuffer(const uint8_t* buffer, int bufferRowBytes, uint32_t* pixels, int rowBytes, int x, int y, int width,
                   int height, int canvasWidth, int canvasHeight) {
    if (!buffer || !pixels) return;
    // Only the part of the buffer that lies on the canvas.
    const int firstColumn = x < 0 ? -x : 0, firstRow = y < 0 ? -y : 0;
    const int endColumn = std::min(width, canvasWidth - x), endRow = std::min(height, canvasHeight - y);
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    const bool rgb565 = vgGetDefaultMonitor() == 1;
    // A label has few colours: a colour is converted again only when it changes.
    uint32_t lastValue = 0, lastWord = 0;
    // Needed because 0 is a valid pixel value: without the flag a first pixel of 0 would match the
    // initial lastValue and be written as the unconverted word 0.
    bool haveLast = false;
    for (int row = firstRow; row < endRow; ++row) {
        const uint8_t* from = buffer + size_t(row) * size_t(bufferRowBytes);
        uint32_t* to =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t(y + row) * size_t(rowBytes)) + x;
        for (int column = firstColumn; column < endColumn; ++column) {
            if (rgb565) {
                uint16_t v;
                // Copied bytewise, so the buffer needs no particular alignment.
                std::memcpy(&v, from + 2 * column, sizeof v);
                if (!haveLast || v != lastValue) {
                    // Moves the 5, 6 and 5 bits to the top of a byte each and leaves the low bits
                    // 0: 0xF800 gives r = 0xF8, g = 0 and b = 0.
                    const uint32_t r = (v >> 8) & 0xF8, g = (v >> 3) & 0xFC, b = (v << 3) & 0xF8;
                    lastWord = vgRGB2YUV(r << 24 | g << 16 | b << 8 | 0xFF);
                    lastValue = v;
                    haveLast = true;
                }
                to[column] = lastWord;
            } else {
                // Pairs of pixels as U, Y0, V, Y1.
                const uint8_t* pair = from + 4 * (column / 2);
                // Two neighbours share U and V, while each has its own luma. Column 5 uses the
                // pair at byte 8 and its luma at byte 11. Columns count from the buffer's edge, so
                // clipping on the left cannot split a pair wrongly.
                const uint32_t luma = from[2 * column + 1];
                to[column] = luma << 24 | uint32_t(pair[0]) << 16 | uint32_t(pair[2]) << 8 | 0xFF;
            }
        }
    }
}
