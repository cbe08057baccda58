#include "render/layer_renderer.h"

#include <algorithm>
#include <utility>

#include "host/gx.h"
#include "host/tx.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/blits.h"
#include "render/box_blur.h"
#include "render/canvas_overlay.h"
#include "render/composite.h"
#include "render/kept_scales.h"
#include "render/layer_sources.h"
#include "render/masks.h"
#include "render/picture_access.h"
#include "render/region_filters.h"
#include "render/rotation.h"
#include "render/row_bands.h"
#include "render/text_picture.h"
#include "render/video_levels.h"

namespace {

constexpr int16_t NO_CROP = -1;
constexpr uint32_t FULL_OPACITY = 255;
constexpr uint64_t MAX_BORDER = 16384;

// The working pictures of one layer, freed together whichever step ends.
struct LayerPictures {
    Picture picture;              // P, the layer picture
    Picture mask;                 // M, its alpha mask
    Picture ring;                 // O, the border ring
    Picture shadowShape;          // the mask copy the shadow is made of
    Picture shape;                // F, a filter layer's shape before its border
    Picture borderOnly;           // G, a filter layer's border ring picture
    bool maskIsOwnAlpha = false;  // M holds exactly P's alpha
};

// The host's abort check of the preview and output renderers; its answer
// changes nothing, the layer is drawn to the end.
void abortCheck(const LayerDrawing& d) {
    if (d.renderer != LayerRenderer::Editor) opChkAbort();
}

// A drawn size: truncated to 16 bits, even, and 2 where it would be 0 or less.
int16_t drawnSize(double value) {
    const int16_t size = truncToEvenInt16(value);
    return size <= 0 ? int16_t(2) : size;
}

// The top-left at which a picture of that size is drawn centred on (cx, cy).
int16_t cornerFor(int centre, int size, int16_t origin) { return int16_t(centre - size / 2 + origin); }

const Keyframe* firstKeyframe(const Layer* layer) {
    return static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes));
}

// True when the look can be read at the position index: a layer that moves
// (more than one timed keyframe) needs a current motion path holding that
// index; one that stays takes its first keyframe's own position.
bool lookReadable(const Layer* layer, int64_t index) {
    const Keyframe* first = firstKeyframe(layer);
    if (!first) return false;
    bool moves = false;
    for (auto* k = static_cast<const Keyframe*>(lstGetNext(first)); k && !moves;
         k = static_cast<const Keyframe*>(lstGetNext(k)))
        moves = k->kind == KEYFRAME_TIMED;
    if (!moves) return true;
    const MotionPath* path = layer->motionPath;
    return path && path->fieldX && path->fieldY && index >= 0 && index < path->fieldCount;
}

// Every alpha becomes trunc(alpha x o / 255).
void scaleAlpha(OpImage* picture, uint32_t opacity) {
    if (opacity > FULL_OPACITY) opacity = FULL_OPACITY;
    const int w = picture->width;
    forEachRowBandBuilt(picture->height, w, [=](int first, int end) VOR_INLINE_BODY {
        for (int y = first; y < end; ++y) {
            uint32_t* __restrict row = colourRow(picture, y);
            for (int x = 0; x < w; ++x) row[x] = withAlpha(row[x], div255(alphaOf(row[x]) * opacity));
        }
    });
}

// A kind-1 picture of width x height in one colour; null (logged) on failure.
Picture colourSource(int width, int height, uint32_t colour) {
    Picture picture(opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN));
    if (!picture) {
        LOG_ERROR();
        return nullptr;
    }
    if (gxSetImage(picture.get(), colour, 0) != 0) {
        LOG_ERROR();
        return nullptr;
    }
    return picture;
}

// The source replaced by its part inside the crop; left as it is when there
// is no crop or the crop does not lie inside it (the layer is then drawn
// uncropped). False (logged; the source left as it was) when the cut picture
// cannot be made.
bool cropSource(Picture& slot, const int16_t crop[4]) {
    if (crop[0] == NO_CROP) return true;
    const OpImage* source = slot.get();
    const int sw = source->width, sh = source->height;
    int edges[4] = {crop[0], crop[1], crop[2], crop[3]};
    // A crop made on a larger source is scaled down to this one.
    if (edges[2] > sw - 1) {
        const double f = double(edges[2]) / sw;
        for (int& e : edges) e = int(e / f);
    }
    if (edges[3] > sh - 1) {
        const double f = double(edges[3]) / sh;
        for (int& e : edges) e = int(e / f);
    }
    const int l = edges[0], t = edges[1], r = std::min(edges[2], sw - 1), b = std::min(edges[3], sh - 1);
    if (l < 0 || l > r || t < 0 || t > b) return true;
    Picture cut(opAllocImage(r - l + 1, b - t + 1, OP_KIND_COLOUR, OP_ALLOC_PLAIN));
    if (!cut) {
        LOG_ERROR();
        return false;
    }
    copyPixelRect(static_cast<const uint32_t*>(source->data), source->rowStep / 4, static_cast<uint32_t*>(cut->data),
                  cut->rowStep / 4, l, t, 0, 0, cut->width, cut->height);
    slot = std::move(cut);
    return true;
}

// M: a new mask holding the picture's alpha; null (logged) on failure.
Picture maskOfAlpha(const OpImage* picture) {
    Picture mask(opAllocImage(picture->width, picture->height, OP_KIND_MASK, OP_ALLOC_PLAIN));
    if (!mask) {
        LOG_ERROR();
        return nullptr;
    }
    OpImage* alpha = mask.get();
    const int w = picture->width;
    forEachRowBandBuilt(picture->height, w, [=](int first, int end) VOR_INLINE_BODY {
        for (int y = first; y < end; ++y) {
            const uint32_t* __restrict in = colourRow(picture, y);
            uint8_t* __restrict out = maskRow(alpha, y);
            for (int x = 0; x < w; ++x) out[x] = uint8_t(alphaOf(in[x]));
        }
    });
    return mask;
}

// A shape mask's fully inside bytes take the picture's alpha (same size).
void takeAlphaWhereInside(OpImage* mask, const OpImage* picture) {
    const int w = mask->width;
    forEachRowBandBuilt(mask->height, w, [=](int first, int end) VOR_INLINE_BODY {
        for (int y = first; y < end; ++y) {
            const uint32_t* __restrict in = colourRow(picture, y);
            uint8_t* __restrict row = maskRow(mask, y);
            for (int x = 0; x < w; ++x) row[x] = row[x] == 255 ? uint8_t(alphaOf(in[x])) : row[x];
        }
    });
}

// R10: the border around the picture's shape. B is 0 when the border is too
// thin to draw. False (logged) when a picture of the border cannot be made.
bool addBorder(const LayerDrawing& d, LayerPictures& w, int* borderOut) {
    const Layer* layer = d.layer;
    const int dw = w.picture->width, dh = w.picture->height;
    uint64_t bx = uint64_t(dw) * layer->style.border.width / 100, by = uint64_t(dh) * layer->style.border.width / 100;
    if (bx & 1) --bx;
    if (by & 1) --by;
    // A damaged width gives a border too wide for any picture, which then
    // fails to be made, rather than one of a wrapped size.
    const int b = int(std::min<uint64_t>({bx, by, MAX_BORDER}));
    *borderOut = b;
    if (b == 0) return true;
    const int bw = dw + 2 * b, bh = dh + 2 * b;
    w.ring.reset(outlineMask(w.mask.get(), bw, bh, b));
    if (!w.ring) return false;
    abortCheck(d);
    cutMask(w.ring.get(), w.mask.get());
    Picture united(opCloneImage(w.ring.get(), 0));
    if (!united) {
        LOG_ERROR();
        return false;
    }
    uniteMask(united.get(), w.mask.get());
    abortCheck(d);
    Picture border;
    if (layer->style.border.fill == BORDER_COLOUR) {
        border = colourSource(bw, bh, layer->style.border.colour);
    } else {
        border.reset(txGetOpImage(&layer->style.border.texture, OP_KIND_COLOUR, 4));
        if (!border || !scalePicture(border, bw, bh)) {
            LOG_ERROR();
            return false;
        }
    }
    if (!border) return false;
    abortCheck(d);
    clearAlphaByMask(border.get(), w.ring.get());
    if (w.shape) {
        w.borderOnly.reset(opCloneImage(border.get(), 0));
        // Without the ring alone the filter layer is drawn as one without a border.
        if (!w.borderOnly) w.shape.reset();
    }
    copyCentredThroughMask(border.get(), w.picture.get(), w.mask.get());
    w.picture = std::move(border);
    w.mask = std::move(united);
    abortCheck(d);
    return true;
}

bool hasShadow(const Layer* layer) { return layer->style.shadow.on == 1 && layer->style.shadow.distance != 0; }

// R11: the soft edge. Returns the soft edge drawn (0 for none); false
// (logged) when a picture of it cannot be made.
bool softenEdge(const LayerDrawing& d, LayerPictures& w, int* softOut) {
    int s = int(std::min<uint32_t>(d.layer->style.softness.edge, 32767));
    *softOut = 0;
    if (s > 0) {
        // A signed limit: a picture too small for any soft edge gets none.
        const int limit = std::min(w.picture->width, w.picture->height) / 2 - 2;
        if (s > limit) s = limit;
        if (s < 0) s = 0;
    }
    if (s > 0) {
        if (!scalePicture(w.mask, w.picture->width - 2 * s, w.picture->height - 2 * s)) {
            LOG_ERROR();
            return false;
        }
        abortCheck(d);
    }
    if (hasShadow(d.layer)) {
        w.shadowShape.reset(opCloneImage(w.mask.get(), 0));
        if (!w.shadowShape) {
            LOG_ERROR();
            return false;
        }
    }
    if (s == 0 && w.maskIsOwnAlpha) return true;  // limiting P's alpha by itself changes nothing
    if (s > 0) {
        if (!featherMask(w.mask, s)) return false;  // logged by the blur
        abortCheck(d);
    }
    if (!limitAlphaByMask(w.picture, w.mask.get())) return false;  // logged by the mask operation
    *softOut = s;
    abortCheck(d);
    return true;
}

// The shadow's offset for its direction (1 up, then clockwise; any other
// value up and left).
void shadowOffset(int32_t direction, int dx, int dy, int* ox, int* oy) {
    static const int8_t signs[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    const int i = direction >= 1 && direction <= 7 ? direction - 1 : 7;
    *ox = signs[i][0] * dx;
    *oy = signs[i][1] * dy;
}

// R12: the shadow drawn under the layer. False when it cannot be made
// (logged, except for a failed rotation).
bool drawShadow(const LayerDrawing& d, LayerPictures& w, const LayerLook& look) {
    const Layer* layer = d.layer;
    if (!hasShadow(layer)) return true;
    const uint32_t level = layer->style.shadow.usesOpacity == 1 ? look.opacity : FULL_OPACITY;
    Picture shadow(layer->style.screenBlend == 1
                       ? lumaShadowMask(w.picture.get(), w.ring.get(), w.shadowShape.get(), level)
                       : scaleMask(w.shadowShape.get(), level));
    w.shadowShape.reset();
    if (!shadow) return false;  // logged by the mask operation
    abortCheck(d);
    const int dx = truncToEvenInt16(4.0 * layer->style.shadow.distance / d.sx);
    const int dy = truncToEvenInt16(4.0 * layer->style.shadow.distance / d.sy);
    int ox, oy;
    shadowOffset(layer->style.shadow.direction, dx, dy, &ox, &oy);

    if (!rotateImage(shadow, look.rotation, shadow->width * 0.5, shadow->height * 0.5)) return false;
    abortCheck(d);
    Picture coloured(colouriseMask(shadow.get(), layer->style.shadow.colour));
    shadow.reset();
    if (!coloured) return false;  // logged by the mask operation
    abortCheck(d);
    if (!boxBlurColourAlpha(coloured, int(std::min<uint32_t>(layer->style.softness.shadow, 32767)),
                            layer->style.shadow.colour))
        return false;  // logged by the blur
    abortCheck(d);
    const int cx = truncToInt16(look.x / d.sx), cy = truncToInt16(look.y / d.sy);
    compositeLayer(coloured.get(), d.target, int16_t(cornerFor(cx, coloured->width, d.x0) + ox),
                   int16_t(cornerFor(cy, coloured->height, d.y0) + oy));
    coloured.reset();
    abortCheck(d);
    return true;
}

// R13: the layer picture, and a filter layer's shape and ring with it,
// turned by the angle. False when a rotation yields no picture.
bool rotateAboutCentre(const LayerDrawing& d, Picture& slot, double angle) {
    if (!rotateImage(slot, angle, slot->width * 0.5, slot->height * 0.5)) return false;
    abortCheck(d);
    return true;
}

bool rotateLayer(const LayerDrawing& d, LayerPictures& w, double angle) {
    if (angle == 0.0) return true;
    if (!rotateAboutCentre(d, w.picture, angle)) return false;
    if (w.shape && w.borderOnly)
        return rotateAboutCentre(d, w.shape, angle) && rotateAboutCentre(d, w.borderOnly, angle);
    return true;
}

// R15, a filter layer: the canvas under (or outside) the layer's shape filtered.
void drawFilterLayer(const LayerDrawing& d, LayerPictures& w, int cx, int cy, int soft) {
    const Layer* layer = d.layer;
    const double strength = double(d.target->width) / 720.0 * double(uint32_t(layer->filterStrength));
    const uint32_t limit = uint32_t(std::min(w.picture->width / 2, w.picture->height / 2));
    const uint32_t n = strength > double(limit) ? limit : uint32_t(strength);
    if (!(w.shape && w.borderOnly)) {
        filterRegionByLayer(layer->filterKind, n, layer->tintColour, layer->filterOutside, w.picture.get(), d.target,
                            cornerFor(cx, w.picture->width, d.x0), cornerFor(cy, w.picture->height, d.y0));
        return;
    }
    filterRegionByMask(layer->filterKind, n, layer->tintColour, layer->filterOutside, w.shape.get(), d.target,
                       cornerFor(cx, w.shape->width, d.x0), cornerFor(cy, w.shape->height, d.y0));
    abortCheck(d);
    if (soft != 0) {
        // A ring that cannot be softened is drawn sharp (logged by the blur).
        boxBlurWithBackdrop(w.borderOnly, soft, d.target, cornerFor(cx, w.borderOnly->width, d.x0),
                            cornerFor(cy, w.borderOnly->height, d.y0));
        abortCheck(d);
    }
    compositeLayer(w.borderOnly.get(), d.target, cornerFor(cx, w.borderOnly->width, d.x0),
                   cornerFor(cy, w.borderOnly->height, d.y0));
}

// The width that text sizes refer to: the preview picture's, the project
// frame's, or the editor picture's as the editor composers last recorded it.
int textReferenceWidth(const LayerDrawing& d) {
    switch (d.renderer) {
    case LayerRenderer::Preview: return d.target->width;
    case LayerRenderer::Output: return frameWidth;
    default: return canvasOverlay.zoomOutOrigin[2];
    }
}

// R17: the caption beside or on the layer, in a box of boxW x boxH.
void drawCaption(const LayerDrawing& d, const LayerLook& look, int cx, int cy, int boxW, int boxH) {
    const uint32_t divisor = d.renderer == LayerRenderer::Editor ? std::max<uint32_t>(d.zoom, 1) : 1;
    const Picture text(
        renderLayerText(d.layer, nullptr, nullptr, nullptr, nullptr, divisor, boxW, textReferenceWidth(d)));
    if (!text) return;
    int16_t tx = int16_t(cx - text->width / 2), ty = int16_t(cy - text->height / 2);
    const int gx = frameWidth / 32 / int(divisor), gy = frameHeight / 32 / int(divisor);
    CaptionPosition position = d.layer->captionPosition;
    if (position > CAPTION_POSITION_RAISED) position = CaptionPosition(position - CAPTION_POSITION_RAISED);
    switch (position) {
    case CAPTION_ABOVE: ty = int16_t(ty - (gy + boxH / 2 + text->height / 2)); break;
    case CAPTION_BELOW: ty = int16_t(ty + boxH / 2 + gy + text->height / 2); break;
    case CAPTION_LEFT: tx = int16_t(tx - (gx + boxW / 2 + text->width / 2)); break;
    case CAPTION_RIGHT: tx = int16_t(tx + boxW / 2 + gx + text->width / 2); break;
    case CAPTION_CENTRE: break;  // and any other value
    }
    if (look.opacity != FULL_OPACITY) scaleAlpha(text.get(), look.opacity);
    compositeLayer(text.get(), d.target, int16_t(tx + d.x0), int16_t(ty + d.y0));
}

// R3: the layer's source picture at the moment; null when the layer is left
// out (logged, but for a clip that no longer exists and an empty text).
Picture fetchSource(const LayerDrawing& d, int64_t field, int position, const LayerLook& size) {
    const Layer* layer = d.layer;
    const bool editor = d.renderer == LayerRenderer::Editor;
    if (editor && d.dragSource) {
        Picture copy(opCloneImage(d.dragSource, 0));
        if (!copy) LOG_ERROR();
        return copy;
    }
    OpImage* source = nullptr;
    switch (layer->sourceKind) {
    case SOURCE_CLIP: return Picture(fetchLayerClipFrame(layer, field, editor ? 1 : 0));
    case SOURCE_STILL: source = txGetOpImage(&layer->still, OP_KIND_COLOUR, 0); break;
    case SOURCE_ANIMATION:
        if (editor) {
            bool opened;
            source = firstAnimationPicture(&layer->animation, &opened);
            if (!opened) return nullptr;  // logged
            break;
        }
        if (!renderTables.layerAnimationHandles || position < 0 || position >= renderTables.layerAnimationCount) break;
        if (!renderTables.layerAnimationHandles[position])
            renderTables.layerAnimationHandles[position] = txOpenAnim(&layer->animation, 0);
        if (renderTables.layerAnimationHandles[position])
            source = txGetAnimImage(renderTables.layerAnimationHandles[position], OP_KIND_COLOUR, 0, 0);
        break;
    case SOURCE_COLOUR:
    case SOURCE_FILTER: return colourSource(size.width, size.height, layer->colour);
    case SOURCE_TEXT:
        if (layerTextEmpty(layer)) return nullptr;
        if (d.renderer == LayerRenderer::Output && renderTables.layerTextPercents)
            source = renderLayerTextForOutput(layer, nullptr, nullptr, nullptr, nullptr, position);
        else source = renderLayerText(layer, nullptr, nullptr, nullptr, nullptr, 1, size.width, textReferenceWidth(d));
        break;
    }
    if (!source) LOG_ERROR();
    return Picture(source);
}

// R1 to R4, then the drawing: the look at frame f with its position at the
// index, the source fetched for the field.
void renderLayer(const LayerDrawing& d, int32_t frame, int64_t field, int64_t index, int position) {
    abortCheck(d);
    if (!d.target || !d.layer) {
        LOG_ERROR();
        return;
    }
    if (!lookReadable(d.layer, index)) {
        LOG_ERROR();
        return;
    }
    const int32_t positionIndex = int32_t(index);
    const LayerLook size = interpolateLayerLook(d.layer, frame, positionIndex, 0, 0);
    abortCheck(d);
    Picture source = fetchSource(d, field, position, size);
    if (!source) return;
    abortCheck(d);
    const LayerLook look = interpolateLayerLook(d.layer, frame, positionIndex, source->width, source->height);
    abortCheck(d);
    drawLayerLook(d, look, std::move(source));
}

}  // namespace

void drawLayerCaption(const LayerDrawing& d, const LayerLook& look, int cx, int cy, int boxWidth, int boxHeight) {
    if (!d.target || !d.layer || d.layer->captionOn != 1) return;
    drawCaption(d, look, cx, cy, boxWidth, boxHeight);
}

void drawLayerLook(const LayerDrawing& d, const LayerLook& look, Picture source, DrawnLayerSize* drawn) {
    if (drawn) *drawn = DrawnLayerSize{};
    if (!source) return;
    const Layer* layer = d.layer;
    LayerPictures w;
    // R5, R6, R7: cropped and scaled to the drawn size.
    const int16_t dw = drawnSize(look.width / d.sx), dh = drawnSize(look.height / d.sy);
    if (!cropSource(source, look.crop)) return;
    abortCheck(d);
    // A source of the drawn size already is the layer picture.
    // A still's scaling is kept: the same picture comes again for the next
    // field. (A clip frame comes for two fields at most: keeping it would
    // cost about what it saves.)
    w.picture = std::move(source);
    const bool keepScaling = layer->sourceKind == SOURCE_STILL;
    if ((w.picture->width != dw || w.picture->height != dh) &&
        !(keepScaling ? scalePictureKept(w.picture, dw, dh) : scalePicture(w.picture, dw, dh))) {
        LOG_ERROR();
        return;
    }
    dropFaintAlpha(w.picture.get());
    abortCheck(d);

    // R8: the alpha mask, from the shape mask or the picture's own alpha.
    if (layer->style.shapeMask.on == 1) {
        w.mask.reset(loadMaskTexture(&layer->style.shapeMask.texture, dw, dh));
        if (!w.mask) return;  // logged
        takeAlphaWhereInside(w.mask.get(), w.picture.get());
    } else {
        w.mask = maskOfAlpha(w.picture.get());
        if (!w.mask) return;
        w.maskIsOwnAlpha = true;
    }
    abortCheck(d);

    // R9, R10: a filter layer keeps its shape before the border is added.
    const bool filter = layer->sourceKind == SOURCE_FILTER;
    if (filter && layer->style.border.on == 1) w.shape.reset(opCloneImage(w.mask.get(), 0));
    int border = 0;
    if (layer->style.border.on == 1) {
        if (!addBorder(d, w, &border)) return;
        if (border == 0) w.shape.reset();
        if (border != 0) w.maskIsOwnAlpha = false;
    }
    abortCheck(d);

    // R11 to R14.
    int soft = 0;
    if (!softenEdge(d, w, &soft)) return;
    if (!drawShadow(d, w, look)) return;
    if (!rotateLayer(d, w, look.rotation)) return;
    if (look.opacity != FULL_OPACITY) scaleAlpha(w.picture.get(), look.opacity);
    abortCheck(d);

    // R15: drawn centred on the layer's position.
    const int cx = truncToInt16(look.x / d.sx), cy = truncToInt16(look.y / d.sy);
    const int16_t px = cornerFor(cx, w.picture->width, d.x0), py = cornerFor(cy, w.picture->height, d.y0);
    if (drawn) *drawn = DrawnLayerSize{w.picture->width, w.picture->height};
    if (layer->style.screenBlend == 1) composeScreen(w.picture.get(), d.target, px, py);
    else if (filter) drawFilterLayer(d, w, cx, cy, soft);
    else compositeLayer(w.picture.get(), d.target, px, py);
    abortCheck(d);

    // R16, R17: the working pictures go before the caption is drawn.
    w = LayerPictures();
    if (layer->captionOn == 1) {
        drawCaption(d, look, cx, cy, dw + border, dh + border);
        abortCheck(d);
    }
}

void renderLayerAtField(LayerRenderer renderer, OpImage* target, const Layer* layer, uint32_t field, int position,
                        double sx, double sy) {
    const LayerDrawing d{renderer, target, layer, sx, sy, 1, 0, 0};
    const int64_t index = layer ? int64_t(field) - 2 * int64_t(layer->startFrame) : 0;
    renderLayer(d, int32_t(field / 2), field, index, position);
}

void renderLayerForEditor(OpImage* target, const Layer* layer, int zoom, int16_t x0, int16_t y0, int32_t frame,
                          double sx, double sy, const OpImage* dragSource) {
    const LayerDrawing d{LayerRenderer::Editor,         target, layer, sx,        sy,
                         uint32_t(zoom < 1 ? 1 : zoom), x0,     y0,    dragSource};
    const int64_t index = layer ? 2 * (int64_t(frame) - layer->startFrame) : 0;
    renderLayer(d, frame, 2 * int64_t(frame), index, -1);
}
