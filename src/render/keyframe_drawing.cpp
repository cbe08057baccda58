/*
 * Draws one layer of the editor's canvas at a single keyframe, either as a full picture or as a
 * dashed box. Both entry points pick the keyframe, work out its look in project pixels and divide
 * by sx and sy to reach canvas pixels. The full drawing then obtains a source picture, which it
 * must free or hand on, while the box needs only the look. For a timed keyframe both store the
 * layer's selection frame before the number label is drawn, because the label takes its corner
 * from that frame.
 */
#include "render/keyframe_drawing.h"

#include <algorithm>

#include "host/gx.h"
#include "host/nsl.h"
#include "host/tx.h"
#include "host/vg.h"
#include "host/xcs.h"
#include "model/layer_kinds.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/canvas_overlay.h"
#include "render/interpolation.h"
#include "render/keyframe_helpers.h"
#include "render/layer_renderer.h"
#include "render/layer_sources.h"
#include "render/path/path_build.h"
#include "render/picture_access.h"
#include "render/rotation.h"
#include "render/selection_frame.h"
#include "render/text_picture.h"

namespace {

constexpr uint32_t LABEL_BOX_RGB = 0x69EA7FFFu;  // light green
constexpr uint32_t LABEL_TEXT_RGB = 0x000000FFu;
constexpr int LABEL_FILL = 3;
constexpr int LABEL_TEXT_FLAGS = 0x52;
constexpr int LABEL_GADGET_UNITS = 32;

// A drawn size: truncated to 16 bits and raised by one when odd; 0 stays 0.
int16_t evenSize(double size) { return truncToEvenInt16(size); }

// The look drawn for keyframe k of the layer: a timed keyframe's own
// values; a path keyframe's size, crop, opacity and rotation where the
// motion path passes nearest to it, with its own position.
LayerLook lookAtKeyframe(const Layer* layer, const Keyframe* k, int16_t sourceWidth, int16_t sourceHeight) {
    LayerLook look{k->width,     k->height,   {k->crop[0], k->crop[1], k->crop[2], k->crop[3]}, k->opacity, k->rotation,
                   double(k->x), double(k->y)};
    // A path keyframe without a timed neighbour on both sides cannot be interpolated, so it also
    // falls back to these own values.
    if (k->kind == KEYFRAME_TIMED) return look;
    const Keyframe* prev = previousTimedKeyframe(k);
    const Keyframe* next = nextTimedKeyframe(k);
    if (!prev || !next) return look;
    const int64_t t = findNearestPathFrame(layer, k);
    const int64_t den = int64_t(next->frame) - prev->frame;
    // The nearest path frame is clamped into the stretch, so the interpolation never runs past
    // either timed keyframe. With prev at frame 10, next at 30 and t at 35, the step is 20 of 20.
    // When both share a frame, den is 0 and 1 of 1 is passed instead, which avoids a zero
    // denominator.
    LayerLook between = den > 0 ? interpolateKeyframes(prev, next, std::clamp<int64_t>(t - prev->frame, 0, den), den,
                                                       sourceWidth, sourceHeight)
                                : interpolateKeyframes(prev, next, 1, 1, sourceWidth, sourceHeight);
    // Only the position is put back: the keyframe is drawn where it was placed, not at the
    // interpolated point.
    between.x = k->x;
    between.y = k->y;
    return between;
}

// A path keyframe's width and height by its place among the path keyframes
// between its timed neighbours (project pixels); a timed one's own.
void sizeByPlace(const Keyframe* k, int* width, int* height) {
    *width = k->width;
    *height = k->height;
    if (k->kind == KEYFRAME_TIMED) return;
    const Keyframe* prev = previousTimedKeyframe(k);
    const Keyframe* next = nextTimedKeyframe(k);
    if (!prev || !next) return;
    // Adding one to both counts spaces the path keyframes evenly and keeps them off the timed
    // ends. With one path keyframe before k and three in the stretch, the fraction is 2 / 4, so
    // widths of 100 and 200 give 150.
    const double fraction = double(countKeyframesBetween(prev, k) + 1) / double(countPathKeyframesAfter(prev) + 1);
    *width = int(prev->width + fraction * (next->width - prev->width));
    *height = int(prev->height + fraction * (next->height - prev->height));
}

// A kind-1 picture of width x height in the layer's colour; null (logged).
OpImage* colourPicture(int width, int height, uint32_t colour) {
    // A zero or negative size skips the allocation and takes the same logged failure path as a
    // failed one.
    OpImage* picture = width > 0 && height > 0 ? opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN) : nullptr;
    if (!picture || gxSetImage(picture, colour, 0) != 0) {
        LOG_ERROR();
        if (picture) opFreeImage(picture);
        return nullptr;
    }
    return picture;
}

// The layer's source for the keyframe canvas; null when the layer is left
// out (logged, but for a clip that no longer exists).
OpImage* keyframeSource(const Layer* layer, const Keyframe* k, double sx, double sy, const EditorView& view) {
    // The view keeps its own picture. The caller frees or hands on whatever it gets from here, so
    // it must receive a copy.
    if (view.dragSourcePicture) {
        OpImage* copy = opCloneImage(view.dragSourcePicture, 0);
        if (!copy) LOG_ERROR();
        return copy;
    }
    OpImage* source = nullptr;
    switch (layer->sourceKind) {
    case SOURCE_CLIP: {
        AVRecord* clip = findClipById(layer->clipId);
        if (!clip) return nullptr;
        const int32_t position = nslAVRecordGetReferenceFrame(clip);
        // The upper bound keeps the doubling below within 32 bits: 1073741823 doubled is
        // 2147483646, which still fits an int.
        if (position < 0 || position > INT32_MAX / 2) {
            LOG_ERROR();
            return nullptr;
        }
        source = fetchClipFrameScaled(2 * position, frameWidth, frameHeight);
        break;
    }
    case SOURCE_STILL: source = txGetOpImage(&layer->still, OP_KIND_COLOUR, 0); break;
    case SOURCE_ANIMATION: {
        bool opened;
        source = firstAnimationPicture(&layer->animation, &opened);
        if (!opened) return nullptr;  // logged
        break;
    }
    case SOURCE_COLOUR:
    case SOURCE_FILTER: {
        int width, height;
        sizeByPlace(k, &width, &height);
        // A colour picture is made at its final canvas size, so the scales are applied here. A
        // width of 102 at sx 2 gives 51, which evenSize raises to 52.
        return colourPicture(evenSize(width / sx), evenSize(height / sy), layer->colour);
    }
    case SOURCE_TEXT: {
        // Empty text is an ordinary state, so it returns null without reaching the log below.
        if (layerTextEmpty(layer)) return nullptr;
        int width, height;
        sizeByPlace(k, &width, &height);
        // Text gets its width in project pixels, not divided by sx as the colour pictures are.
        source = renderLayerText(layer, nullptr, nullptr, nullptr, nullptr, 1, width, canvasOverlay.zoomOutOrigin[2]);
        break;
    }
    }
    if (!source) LOG_ERROR();
    return source;
}

// The layer-number label with its top-left at the layer's selection-frame
// corner, when labels are on, the current keyframe is timed, the layer has
// a number and its drawn size holds the label.
void drawLayerLabel(OpImage* canvas, const Layer* layer, int16_t x0, int16_t y0, int position, int drawnWidth,
                    int drawnHeight, const EditorView& view) {
    if (project.showLayerNumbers != 1 || position == 0) return;
    // This tests the editor's current keyframe, not the one this layer is drawn at, so a current
    // path keyframe hides the labels of the other layers too.
    if (!view.currentKeyframe || view.currentKeyframe->kind != KEYFRAME_TIMED) return;
    const int width = vgConvertGadgetWidth(LABEL_GADGET_UNITS);
    const int height = vgGetFontHeightMonitor(vgGetDefaultMonitor()) + vgGetAddHeight() + 4;
    if (width <= 0 || height <= 0 || drawnWidth < width || drawnHeight < height) return;
    // Two bytes per pixel, matching the row length of width * 2 given to the blit. The product is
    // formed in size_t so that it cannot overflow int.
    auto* buffer = static_cast<uint8_t*>(allocRecord(size_t(width) * size_t(height) * 2));
    if (!buffer) {
        LOG_ERROR();  // the label is left out
        return;
    }
    vgSetColorRGB(LABEL_BOX_RGB);
    vgRectFillBuffer(0, 0, 0, buffer, width, 0, 0, 0, width - 1, height - 1, LABEL_FILL, 0);
    char16_t text[16];
    sxprintf(text, u"%ld", long(position));
    vgSetColorRGB(LABEL_TEXT_RGB);
    vgBoxTextBuffer(0, 0, 0, buffer, width, text, 0, 0, width, height, LABEL_TEXT_FLAGS);
    // The selection frame is relative to the project frame, so x0 and y0 are added to reach canvas
    // coordinates. Callers must have set that frame first, or the label lands at an old corner.
    blitGuiBuffer(buffer, width * 2, static_cast<uint32_t*>(canvas->data), canvas->rowStep,
                  layer->selectionFrame[2] + x0, layer->selectionFrame[3] + y0, width, height, canvas->width,
                  canvas->height);
    freeRecord(buffer);
}

bool usable(const OpImage* canvas, const Layer* layer) {
    if (canvas && canvas->data && layer) return true;
    LOG_ERROR();
    return false;
}

}  // namespace

const Keyframe* keyframeDrawnFor(const Layer* layer, const EditorView& view) {
    if (!layer) return nullptr;
    // A null current keyframe is passed on as it is, with no fallback to the first one; both
    // drawing functions then log and draw nothing.
    if (layer == view.currentLayer) return view.currentKeyframe;
    return static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes));
}

void renderLayerAtKeyframe(OpImage* canvas, Layer* layer, int factor, int16_t x0, int16_t y0, int position, double sx,
                           double sy, const EditorView& view) {
    if (!usable(canvas, layer)) return;
    const Keyframe* k = keyframeDrawnFor(layer, view);
    if (!k) {
        LOG_ERROR();
        return;
    }
    const LayerDrawing drawing{LayerRenderer::Editor, canvas, layer, sx, sy, uint32_t(factor < 1 ? 1 : factor), x0, y0};
    // No source exists yet, so its size is given as 0 x 0. This first look serves only the size
    // test and the caption position below.
    const LayerLook size = lookAtKeyframe(layer, k, 0, 0);
    const bool madeAtDrawnSize = !layerKindFacts(layer->sourceKind).hasOwnAspect;
    // A dragged picture replaces the made one, so this early exit does not apply to it. A width of
    // 3 at sx 4 is 0.75, which truncates to 0, and evenSize does not raise 0.
    if (madeAtDrawnSize && !view.dragSourcePicture &&
        (evenSize(size.width / sx) == 0 || evenSize(size.height / sy) == 0)) {
        // Under a canvas pixel a colour picture has no size at all: only the
        // selection frame and the caption.
        if (k->kind == KEYFRAME_TIMED) setSelectionFrame(layer, k, 0, 0, sx, sy);
        drawLayerCaption(drawing, size, truncToInt16(size.x / sx), truncToInt16(size.y / sy), 0, 0);
        return;
    }
    OpImage* source = keyframeSource(layer, k, sx, sy, view);
    if (!source) return;
    // Worked out again now that the source's real size is known, since the interpolation takes
    // that size into account.
    const LayerLook look = lookAtKeyframe(layer, k, source->width, source->height);
    const int16_t w = evenSize(look.width / sx), h = evenSize(look.height / sy);
    DrawnLayerSize drawn;
    if (w == 0 || h == 0) {
        // Under a canvas pixel: nothing of the picture, the caption by the
        // source's size.
        const int sourceWidth = source->width, sourceHeight = source->height;
        // The source's size is copied above because the picture is gone after this, yet the
        // caption still needs it.
        opFreeImage(source);
        if (k->kind == KEYFRAME_TIMED) setSelectionFrame(layer, k, w, h, sx, sy);
        drawLayerCaption(drawing, look, truncToInt16(look.x / sx), truncToInt16(look.y / sy), sourceWidth,
                         sourceHeight);
        return;
    }
    // Picture(source) takes the source over, so it must be neither used nor freed after this call.
    drawLayerLook(drawing, look, Picture(source), &drawn);
    // If nothing was drawn, the selection frame falls back to the computed w and h so the layer
    // keeps a frame, while the label sees a drawn size of 0 and is left out.
    const bool drewPicture = drawn.width > 0 && drawn.height > 0;
    if (k->kind == KEYFRAME_TIMED)
        setSelectionFrame(layer, k, drewPicture ? drawn.width : w, drewPicture ? drawn.height : h, sx, sy);
    drawLayerLabel(canvas, layer, x0, y0, position, drawn.width, drawn.height, view);
}

void drawLayerOutlineAtKeyframe(OpImage* canvas, Layer* layer, int16_t x0, int16_t y0, int position, int dragging,
                                int rotating, double sx, double sy, const EditorView& view) {
    if (!usable(canvas, layer)) return;
    const Keyframe* k = keyframeDrawnFor(layer, view);
    if (!k) {
        LOG_ERROR();
        return;
    }
    const LayerLook look = lookAtKeyframe(layer, k, 0, 0);
    int w = evenSize(look.width / sx), h = evenSize(look.height / sy);
    if (layer->style.border.on == 1 && layer->style.border.width != 0) {
        // The border width is a percentage of each side, rounded down to even, and the smaller
        // result is added on all four sides. A 200 x 150 box at 10 percent gives 20 and 15, the
        // latter cut to 14, so the box becomes 228 x 178. The 64-bit product cannot overflow.
        uint64_t bw = uint64_t(uint32_t(std::max(w, 0))) * layer->style.border.width / 100;
        uint64_t bh = uint64_t(uint32_t(std::max(h, 0))) * layer->style.border.width / 100;
        if (bw & 1) --bw;
        if (bh & 1) --bh;
        const int b = int(std::min<uint64_t>({bw, bh, 16384}));
        w += 2 * b;
        h += 2 * b;
    }
    const int px = truncToInt16(look.x / sx), py = truncToInt16(look.y / sy);
    const bool current = layer == view.currentLayer;
    // A current layer that is not being dragged skips only the outline; its selection frame and
    // label are still handled below.
    if (!current || dragging == 1) {
        // Corners top-left, bottom-left, bottom-right, top-right.
        int corners[4][2];
        if (current && rotating == 1 && look.rotation != 0.0) {
            // rotatedBox gives top-left, bottom-left, top-right, bottom-right.
            int16_t turned[8];
            // Copies, because rotatedBox takes pointers and the unturned w and h are needed again
            // for the selection frame and the label.
            int16_t tw = int16_t(w), th = int16_t(h);
            rotatedBox(&tw, &th, -look.rotation, turned);
            // Swaps the last two corners so that the quad runs round the box; in rotatedBox's own
            // order its sides would cross.
            const int order[4] = {0, 1, 3, 2};
            for (int i = 0; i < 4; ++i) {
                corners[i][0] = px + turned[2 * order[i]];
                corners[i][1] = py + turned[2 * order[i] + 1];
            }
        } else if (current && rotating == 1) {
            // At angle 0 the far edges are the last pixels inside the box: centred on 50 with a
            // width of 100, it runs from 0 to 99. The plain box below runs from 0 to 100.
            const int left = px - w / 2, top = py - h / 2;
            const int box[4][2] = {{left, top}, {left, top + h - 1}, {left + w - 1, top + h - 1}, {left + w - 1, top}};
            std::copy(&box[0][0], &box[0][0] + 8, &corners[0][0]);
        } else {
            const int box[4][2] = {
                {px - w / 2, py - h / 2}, {px - w / 2, py + h / 2}, {px + w / 2, py + h / 2}, {px + w / 2, py - h / 2}};
            std::copy(&box[0][0], &box[0][0] + 8, &corners[0][0]);
        }
        // The corners so far are relative to the project frame, so the frame's place on the canvas
        // is added last, for all three shapes alike.
        for (auto& corner : corners) {
            corner[0] += x0;
            corner[1] += y0;
        }
        startDashedFigure(vgRGB2YUV(current ? OVERLAY_BLUE_RGB : OVERLAY_BLACK_RGB));
        drawDashedQuad(canvas, corners, canvasOverlay.overlaySizeClass);
    }
    // Here w and h include the border, so the selection frame matches the dashed box.
    if (k->kind == KEYFRAME_TIMED) setSelectionFrame(layer, k, w, h, sx, sy);
    drawLayerLabel(canvas, layer, x0, y0, position, w, h, view);
}
