#include "render/compositor.h"

#include <climits>
#include <cstdint>
#include <utility>

#include "host/fx.h"
#include "host/gx.h"
#include "host/main.h"
#include "host/nsl.h"
#include "host/tx.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/state.h"
#include "render/background_steps.h"
#include "render/blits.h"
#include "render/kept_scales.h"
#include "render/layer_outlines.h"
#include "render/layer_renderer.h"
#include "render/layer_sources.h"
#include "render/picture_access.h"

namespace {

using namespace background_steps;

constexpr int SQUARE_PIXELS = 1000;

struct Canvas {
    OpImage* picture;  // owned by the caller
    double sx, sy;     // project pixels per canvas pixel
};

void fillCanvas(OpImage* canvas, uint32_t colour) {
    if (gxSetImage(canvas, colour, 0) == 0) return;
    LOG_ERROR();
    fillRect(canvas, 0, 0, canvas->width, canvas->height, colour);
}

// A canvas whose background failed is still shown: cleared, never unfilled.
void clearCanvas(OpImage* canvas) { fillRect(canvas, 0, 0, canvas->width, canvas->height, OPAQUE_BLACK); }

// The clip or storyboard frame starting at the video-store field, copied
// over the whole canvas; Alone (logged, the canvas cleared) when it cannot
// be fetched.
Background drawVideoFrame(OpImage* canvas, int64_t firstField) {
    const Picture frame(firstField >= 0 && firstField < INT32_MAX
                            ? fetchClipFrame(int32_t(firstField), canvas->width, canvas->height, 0)
                            : nullptr);
    if (!frame) {
        LOG_ERROR();
        clearCanvas(canvas);
        return Background::Alone;
    }
    blitImage(frame.get(), canvas, 0, 0);
    return Background::Drawn;
}

Background drawClipBackground(OpImage* canvas, uint32_t field) {
    AVRecord* clip = mainGetAVRecordFromId(project.background.clipId, mainGetActiveProjectNumber(1));
    if (!clip) {
        // Not a failure: the layers are drawn over a cleared canvas.
        clearCanvas(canvas);
        return Background::Drawn;
    }
    // The clip plays in a loop of 2L fields; an empty clip is not wrapped.
    int64_t f = field;
    const int64_t length = nslGetTrimmedAVRecordLength(clip);
    if (length > 0 && f > 2 * length - 1) f %= 2 * length;
    const int32_t position = nslGetVideoFrameOffset(clip, int32_t(f / 2));
    if (position == -1) {
        LOG_ERROR();
        return Background::Failed;
    }
    return drawVideoFrame(canvas, 2 * int64_t(position));
}

Background drawStoryboardBackground(OpImage* canvas, uint32_t field) {
    const int32_t firstField = nslSBGetFinalFrame(field / 2 + longEffectPosition, 1);
    if (firstField == -1) {
        LOG_ERROR();
        clearCanvas(canvas);
        return Background::Alone;
    }
    return drawVideoFrame(canvas, firstField);
}

// The picture replaced by a kind-1 picture of width x height holding it
// resampled, with the given pixel aspect. False (logged; the picture left as
// it was) when the new one cannot be allocated.
bool resamplePicture(Picture& slot, int width, int height, uint16_t aspect) {
    Picture copy(width > 0 && height > 0 ? opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN) : nullptr);
    if (!copy) {
        LOG_ERROR();
        return false;
    }
    copy->aspect = aspect;
    // The scaling's answer is not acted on; a picture the host could not
    // scale into is made transparent, as new pictures are not cleared.
    if (scaleKept(slot.get(), copy.get()) != 0) fillRect(copy.get(), 0, 0, width, height, TRANSPARENT_BLACK);
    slot = std::move(copy);
    return true;
}

void compose(const Picture& picture, OpImage* canvas, double x, double y) {
    fxComposeSP(picture.get(), canvas, x, y, FULL_OPACITY, COMPOSE_BY_ALPHA);
}

// Cover and pan: the picture keeps its shape and covers the canvas.
bool coverFit(const Canvas& c, Picture& picture) {
    OpImage* canvas = c.picture;
    int16_t w = truncToEvenInt16(picture->width / c.sx), h = truncToEvenInt16(picture->height / c.sy);
    opCalcDims(&w, &h, picture->aspect, canvas->width, canvas->height, frameAspect, CALC_DIMS_FIT);
    double g = 1.0;
    if (w < canvas->width) g = double(canvas->width) / w;
    else if (h < canvas->height) g = double(canvas->height) / h;
    const int16_t coverW = truncToEvenInt16(w * g), coverH = truncToEvenInt16(h * g);
    if (!resamplePicture(picture, coverW, coverH, frameAspect)) return false;
    const int16_t px = heldPan(&project.background.pan[0], c.sx, int16_t(coverW - canvas->width));
    const int16_t py = heldPan(&project.background.pan[1], c.sy, int16_t(coverH - canvas->height));
    compose(picture, canvas, -px, -py);
    return true;
}

bool stretchFit(const Canvas& c, Picture& picture) {
    if (!resamplePicture(picture, c.picture->width, c.picture->height, picture->aspect)) return false;
    compose(picture, c.picture, 0.0, 0.0);
    return true;
}

// Zoom with tiles: the picture at its zoom repeated over the canvas (which
// already holds the background colour), centred and shifted by the pan.
bool zoomFit(const Canvas& c, Picture& picture) {
    OpImage* canvas = c.picture;
    const double zoom = double(project.background.zoom);
    if (project.background.zoom != UNZOOMED) {
        const int16_t zw = truncToEvenInt16(picture->width * zoom / 100);
        const int16_t zh = int16_t(truncToEvenInt16(picture->height * zoom / 100 * 2.0) / 2);
        if (zw <= 0 || zh <= 0) return true;  // smaller than a pixel: the colour alone
        if (!resamplePicture(picture, zw, zh, picture->aspect)) return false;
    }
    const int16_t tw = truncToEvenInt16(picture->width / c.sx), th = truncToEvenInt16(picture->height / c.sy);
    if (tw <= 0 || th <= 0) return true;  // a tile of no size is not tiled
    if (!resamplePicture(picture, tw, th, picture->aspect)) return false;
    const OpImage* tile = picture.get();
    int16_t x0 = int16_t((canvas->width - tw) / 2 - truncToInt16(project.background.pan[0] / c.sx));
    int16_t y0 = int16_t((canvas->height - th) / 2 - truncToInt16(project.background.pan[1] / c.sy));
    if (x0 & 1) ++x0;
    if (y0 & 1) ++y0;
    int x = x0, y = y0;
    while (x > 0) x -= tw;
    while (y > 0) y -= th;
    for (int ty = y; ty < canvas->height - 1; ty += th)
        for (int tx = x; tx < canvas->width - 1; tx += tw)
            fxComposeSP(tile, canvas, tx, ty, FULL_OPACITY, COMPOSE_BY_ALPHA);
    return true;
}

// The picture fitted by the background fit; false when it cannot be drawn.
bool fitPicture(const Canvas& c, Picture& picture) {
    switch (project.background.fit) {
    case FIT_COVER: return coverFit(c, picture);
    case FIT_STRETCH: return stretchFit(c, picture);
    case FIT_ZOOM: break;
    }
    return zoomFit(c, picture);  // as any other value
}

// A still or an animation picture over the background colour, fitted.
Background drawPictureBackground(const Canvas& c, Picture picture) {
    if (!picture) {
        LOG_ERROR();
        return Background::Failed;
    }
    return fitPicture(c, picture) ? Background::Drawn : Background::Failed;
}

Background drawBackground(const Canvas& c, uint32_t field) {
    switch (project.background.kind) {
    case BACKGROUND_CLIP: return drawClipBackground(c.picture, field);
    case BACKGROUND_COLOUR: fillCanvas(c.picture, project.background.colour); return Background::Drawn;
    case BACKGROUND_STILL:
        fillCanvas(c.picture, project.background.colour);
        return drawPictureBackground(c, Picture(txGetOpImage(&project.background.still, OP_KIND_COLOUR, 0)));
    case BACKGROUND_ANIMATION:
        fillCanvas(c.picture, project.background.colour);
        return drawPictureBackground(
            c, Picture(txGetAnimImage(renderTables.backgroundAnimationHandle, OP_KIND_COLOUR, 0, 4)));
    case BACKGROUND_STORYBOARD: break;
    }
    return drawStoryboardBackground(c.picture, field);  // as any other value
}

bool isActive(const Layer* layer, uint32_t field) {
    const int32_t frame = int32_t(field / 2);
    return layer->startFrame <= frame && frame <= layer->endFrame;
}

Layer* lastLayer() { return static_cast<Layer*>(lstGetLast(&project.layers)); }
Layer* layerBefore(const Layer* layer) { return static_cast<Layer*>(lstGetPrev(layer)); }

// The active layers as outlines, bottom of the stack first. With
// `currentInFull` the current layer is drawn in full and every outline is
// highlighted, else only the current layer's outline is.
void drawOutlinedLayers(const Canvas& c, uint32_t field, bool currentInFull) {
    int position = lstCount(&project.layers) - 1;
    for (Layer* layer = lastLayer(); layer; layer = layerBefore(layer), --position) {
        if (!isActive(layer, field)) continue;
        const bool current = layer == editorState.currentLayer;
        if (currentInFull && current)
            renderLayerAtField(LayerRenderer::Preview, c.picture, layer, field, position, c.sx, c.sy);
        else drawLayerOutline(c.picture, layer, field, currentInFull || current ? 1 : 0, c.sx, c.sy);
    }
}

// The preview's layers by the preview mode; any other mode draws none.
void drawPreviewLayers(const Canvas& c, uint32_t field) {
    switch (previewMode) {
    case PREVIEW_CURRENT_IN_FULL: drawOutlinedLayers(c, field, true); return;
    case PREVIEW_OUTLINES: drawOutlinedLayers(c, field, false); return;
    case PREVIEW_TRACKING_KEYFRAMES:
    case PREVIEW_EVERY_TRACKING_RESULT:
        if (editorState.currentLayer && isActive(editorState.currentLayer, field))
            renderLayerAtField(LayerRenderer::Preview, c.picture, editorState.currentLayer, field, 0, c.sx, c.sy);
        return;
    }
}

void drawOutputLayers(const Canvas& c, uint32_t field) {
    int position = lstCount(&project.layers) - 1;
    for (Layer* layer = lastLayer(); layer; layer = layerBefore(layer), --position)
        if (isActive(layer, field))
            renderLayerAtField(LayerRenderer::Output, c.picture, layer, field, position, c.sx, c.sy);
}

// A canvas of width x height with its background; null when there is no
// picture. *withLayers tells whether the layers are to be drawn.
Picture composeBackground(int16_t width, int16_t height, uint32_t field, Canvas* c, bool* withLayers) {
    Picture canvas(width > 0 && height > 0 ? opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN) : nullptr);
    if (!canvas) {
        LOG_ERROR();
        return nullptr;
    }
    c->picture = canvas.get();
    c->sx = double(frameWidth) / width;
    c->sy = double(frameHeight) / height;
    const Background result = drawBackground(*c, field);
    if (result == Background::Failed) return nullptr;
    *withLayers = result == Background::Drawn;
    return canvas;
}

}  // namespace

Picture composeOutputFrame(const OperatorCall* call) {
    if (!call) {
        LOG_ERROR();
        return nullptr;
    }
    // The frame shown with square pixels within the project frame size.
    int16_t width = frameWidth, height = frameHeight;
    opCalcDims(&width, &height, frameAspect, frameWidth, frameHeight, SQUARE_PIXELS, CALC_DIMS_FIT);
    Canvas c;
    bool withLayers = false;
    Picture canvas = composeBackground(width, height, call->fieldNumber, &c, &withLayers);
    if (!canvas) return nullptr;
    canvas->aspect = SQUARE_PIXELS;
    if (withLayers) drawOutputLayers(c, call->fieldNumber);
    return canvas;
}

Picture composePreviewField(const OperatorCall* call) {
    if (!call) {
        LOG_ERROR();
        return nullptr;
    }
    Canvas c;
    bool withLayers = false;
    Picture canvas = composeBackground(renderWidth, renderHeight, call->fieldNumber, &c, &withLayers);
    if (!canvas) return nullptr;
    if (withLayers) drawPreviewLayers(c, call->fieldNumber);
    return canvas;
}
