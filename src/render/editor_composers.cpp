#include "render/editor_composers.h"

#include <climits>

#include "host/fx.h"
#include "host/main.h"
#include "host/nsl.h"
#include "host/tx.h"
#include "host/vg.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/background_steps.h"
#include "render/blits.h"
#include "render/canvas_overlay.h"
#include "render/kept_scales.h"
#include "render/keyframe_drawing.h"
#include "render/layer_outlines.h"
#include "render/layer_renderer.h"
#include "render/layer_sources.h"
#include "render/path/path_build.h"
#include "render/picture_access.h"

namespace {

constexpr int GUI_CANVAS_COLOUR = 19;  // the GUI colour around the frame
constexpr int DISPLAY_ASPECT = 4;
constexpr uint16_t SQUARE_PIXELS = 1000;
constexpr int ZOOM_OUT_FACTOR = 3;

using namespace background_steps;

// Where the background goes and by whose rules.
struct Region {
    OpImage* canvas;
    double sx, sy;
    int16_t x0, y0, width, height;  // the frame's region in the canvas
    bool projectSize;               // the frame compositors' rules (the tracker's picture)
};

// Which clip or storyboard frame the background shows.
struct VideoFrame {
    bool reference;  // the clip's reference frame; the effect's first frame of the storyboard
    int32_t frame;   // otherwise this editor frame
    int deinterlace;
    bool positionFails;  // a clip position of -1 frees the canvas instead of ending the layers
};

// A canvas whose video could not be drawn at the project size is cleared;
// the screen-fitted ones keep the GUI colour.
Background videoMissing(const Region& r, Background result) {
    if (r.projectSize) fillRect(r.canvas, 0, 0, r.canvas->width, r.canvas->height, OPAQUE_BLACK);
    return result;
}

Background drawVideoAt(const Region& r, int64_t firstField, int deinterlace) {
    OpImage* picture = firstField >= 0 && firstField < INT32_MAX
                           ? fetchClipFrame(int32_t(firstField), r.width, r.height, deinterlace)
                           : nullptr;
    if (!picture) {
        LOG_ERROR();
        return videoMissing(r, Background::Alone);
    }
    blitImage(picture, r.canvas, r.x0, r.y0);
    opFreeImage(picture);
    return Background::Drawn;
}

Background drawClip(const Region& r, const VideoFrame& v) {
    AVRecord* clip = mainGetAVRecordFromId(project.background.clipId, mainGetActiveProjectNumber(1));
    if (!clip) return videoMissing(r, Background::Drawn);  // not a failure: the layers are drawn
    int32_t position;
    if (v.reference) {
        position = nslAVRecordGetReferenceFrame(clip);
        if (position == -1) {
            LOG_ERROR();
            return Background::Alone;
        }
    } else {
        // The clip plays in a loop of 2L fields; a clip of no length has
        // none, and its field is asked for unwrapped.
        int64_t field = 2 * int64_t(v.frame);
        const int64_t length = nslGetTrimmedAVRecordLength(clip);
        if (length > 0 && field > 2 * length - 1) field %= 2 * length;
        position = nslGetVideoFrameOffset(clip, int32_t(field / 2));
        if (position == -1) {
            LOG_ERROR();
            return v.positionFails ? Background::Failed : Background::Alone;
        }
    }
    return drawVideoAt(r, 2 * int64_t(position), v.deinterlace);
}

Background drawStoryboard(const Region& r, const VideoFrame& v) {
    const int64_t frame = v.reference ? int64_t(longEffectPosition) : int64_t(v.frame) + longEffectPosition;
    const int32_t firstField = frame >= 0 && frame <= UINT32_MAX ? nslSBGetFinalFrame(uint32_t(frame), 1) : -1;
    if (firstField == -1) {
        LOG_ERROR();
        return videoMissing(r, Background::Alone);
    }
    return drawVideoAt(r, firstField, v.deinterlace);
}

// What a failure of a fit's picture ends in.
Background fitFailed(const Region& r) { return r.projectSize ? Background::Failed : Background::Alone; }

// A new kind-1 picture of width x height holding the picture resampled, with
// the given pixel aspect; the picture is freed either way. Null (logged).
OpImage* resampled(OpImage* picture, int width, int height, uint16_t aspect) {
    // At its size already: resampling would copy it as it is.
    if (picture && picture->width == width && picture->height == height && picture->kind == OP_KIND_COLOUR) {
        picture->aspect = aspect;
        return picture;
    }
    OpImage* copy = width > 0 && height > 0 ? opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN) : nullptr;
    if (!copy) LOG_ERROR();
    if (copy) {
        copy->aspect = aspect;
        scaleKept(picture, copy);
    }
    opFreeImage(picture);
    return copy;
}

// Everything of the canvas outside the frame region in the GUI colour again.
void refillMargins(const Region& r) {
    OpImage* c = r.canvas;
    const uint32_t colour = vgGetNewGuiColorYUV(GUI_CANVAS_COLOUR);
    const int below = r.y0 + r.height, right = r.x0 + r.width;
    fillRect(c, 0, 0, c->width, r.y0, colour);
    fillRect(c, 0, below, c->width, c->height - below, colour);
    fillRect(c, 0, r.y0, r.x0, r.height, colour);
    fillRect(c, right, r.y0, c->width - right, r.height, colour);
}

bool regionIsWholeCanvas(const Region& r) {
    return r.x0 == 0 && r.y0 == 0 && r.width == r.canvas->width && r.height == r.canvas->height;
}

// Cover and pan: the picture keeps its shape and covers the region.
Background coverFit(const Region& r, OpImage* picture) {
    int16_t w = truncToEvenInt16(picture->width / r.sx), h = truncToEvenInt16(picture->height / r.sy);
    opCalcDims(&w, &h, picture->aspect, r.width, r.height, frameAspect, CALC_DIMS_FIT);
    if (w <= 0 || h <= 0) {
        opFreeImage(picture);  // nothing of it to show
        return Background::Drawn;
    }
    double g = 1.0;
    if (w < r.width) g = double(r.width) / w;
    else if (h < r.height) g = double(r.height) / h;
    const int16_t coverW = truncToEvenInt16(w * g), coverH = truncToEvenInt16(h * g);
    OpImage* cover = resampled(picture, coverW, coverH, frameAspect);
    if (!cover) return fitFailed(r);
    const int16_t px = heldPan(&project.background.pan[0], r.sx, int16_t(coverW - r.width));
    const int16_t py = heldPan(&project.background.pan[1], r.sy, int16_t(coverH - r.height));
    fxComposeSP(cover, r.canvas, r.x0 - px, r.y0 - py, FULL_OPACITY, COMPOSE_BY_ALPHA);
    opFreeImage(cover);
    if (!regionIsWholeCanvas(r)) refillMargins(r);
    return Background::Drawn;
}

Background stretchFit(const Region& r, OpImage* picture) {
    OpImage* stretched = resampled(picture, r.width, r.height, picture->aspect);
    if (!stretched) return fitFailed(r);
    fxComposeSP(stretched, r.canvas, r.x0, r.y0, FULL_OPACITY, COMPOSE_BY_ALPHA);
    opFreeImage(stretched);
    return Background::Drawn;
}

// Zoom with tiles over a backdrop of the background colour the size of the
// region, so that no tile reaches beyond it.
Background zoomFit(const Region& r, OpImage* picture) {
    if (project.background.zoom != UNZOOMED) {
        const double zoom = double(project.background.zoom);
        const int16_t zw = truncToEvenInt16(picture->width * zoom / 100);
        // The frame compositors round the height; the editor makes it even.
        const int16_t zh = r.projectSize ? int16_t(truncToEvenInt16(picture->height * zoom / 100 * 2.0) / 2)
                                         : truncToEvenInt16(picture->height * zoom / 100);
        if (zw <= 0 || zh <= 0) {
            opFreeImage(picture);  // smaller than a pixel: the colour alone
            return Background::Drawn;
        }
        picture = resampled(picture, zw, zh, picture->aspect);
        if (!picture) return fitFailed(r);
    }
    const int16_t tw = truncToEvenInt16(picture->width / r.sx), th = truncToEvenInt16(picture->height / r.sy);
    if (tw <= 0 || th <= 0) {
        opFreeImage(picture);  // a tile of no size is not tiled
        return Background::Drawn;
    }
    OpImage* tile = resampled(picture, tw, th, picture->aspect);
    if (!tile) return fitFailed(r);
    OpImage* backdrop = opAllocImage(r.width, r.height, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    if (!backdrop) {
        LOG_ERROR();
        opFreeImage(tile);
        return fitFailed(r);
    }
    fillRect(backdrop, 0, 0, r.width, r.height, project.background.colour);
    int16_t x0 = int16_t((r.width - tw) / 2 - truncToInt16(project.background.pan[0] / r.sx));
    int16_t y0 = int16_t((r.height - th) / 2 - truncToInt16(project.background.pan[1] / r.sy));
    if (x0 & 1) ++x0;
    if (y0 & 1) ++y0;
    int x = x0, y = y0;
    while (x > 0) x -= tw;
    while (y > 0) y -= th;
    for (int ty = y; ty < r.height - 1; ty += th)
        for (int tx = x; tx < r.width - 1; tx += tw)
            fxComposeSP(tile, backdrop, tx, ty, FULL_OPACITY, COMPOSE_BY_ALPHA);
    opFreeImage(tile);
    blitImage(backdrop, r.canvas, r.x0, r.y0);
    opFreeImage(backdrop);
    return Background::Drawn;
}

Background drawPicture(const Region& r, OpImage* picture) {
    if (!picture) {
        LOG_ERROR();
        return fitFailed(r);
    }
    switch (project.background.fit) {
    case FIT_COVER: return coverFit(r, picture);
    case FIT_STRETCH: return stretchFit(r, picture);
    case FIT_ZOOM: break;
    }
    return zoomFit(r, picture);  // as any other value
}

// An animation background's picture: the editor opens the animation for the
// call and shows its first picture; the tracker's picture is the open
// animation's next one.
Background drawAnimation(const Region& r) {
    if (r.projectSize)
        return drawPicture(r, txGetAnimImage(renderTables.backgroundAnimationHandle, OP_KIND_COLOUR, 0, 4));
    TxAnim* animation = txOpenAnim(&project.background.animation, 0);
    if (!animation) {
        LOG_ERROR();
        return Background::Alone;
    }
    OpImage* picture = txGetAnimImage(animation, OP_KIND_COLOUR, 1, 4);
    txCloseAnim(animation, 0);
    return drawPicture(r, picture);
}

Background drawBackground(const Region& r, const VideoFrame& v) {
    switch (project.background.kind) {
    case BACKGROUND_CLIP: return drawClip(r, v);
    case BACKGROUND_COLOUR:
        fillRect(r.canvas, r.x0, r.y0, r.width, r.height, project.background.colour);
        return Background::Drawn;
    case BACKGROUND_STILL:
        fillRect(r.canvas, r.x0, r.y0, r.width, r.height, project.background.colour);
        return drawPicture(r, txGetOpImage(&project.background.still, OP_KIND_COLOUR, 0));
    case BACKGROUND_ANIMATION:
        fillRect(r.canvas, r.x0, r.y0, r.width, r.height, project.background.colour);
        return drawAnimation(r);
    case BACKGROUND_STORYBOARD: break;
    }
    return drawStoryboard(r, v);  // as any other value
}

// Whether the background's first step fills the whole frame region with
// the background colour.
bool backgroundFillsRegion() {
    return project.background.kind == BACKGROUND_COLOUR || project.background.kind == BACKGROUND_STILL ||
           project.background.kind == BACKGROUND_ANIMATION;
}

// A new screen-fitted canvas in the GUI colour, and its region; null
// (logged) when it cannot be allocated. With `regionFilledNext` the frame
// region is left as it is, for the caller fills it at once.
OpImage* newEditorCanvas(const EditorCanvasGeometry& g, Region* r, bool regionFilledNext) {
    OpImage* canvas =
        g.width > 0 && g.height > 0 ? opAllocImage(g.width, g.height, OP_KIND_COLOUR, OP_ALLOC_PLAIN) : nullptr;
    if (!canvas) {
        LOG_ERROR();
        return nullptr;
    }
    canvas->aspect = SQUARE_PIXELS;
    *r = Region{canvas, g.sx, g.sy, g.x0, g.y0, g.frameWidth, g.frameHeight, false};
    if (regionFilledNext) refillMargins(*r);
    else fillRect(canvas, 0, 0, canvas->width, canvas->height, vgGetNewGuiColorYUV(GUI_CANVAS_COLOUR));
    return canvas;
}

void recordOrigin(const EditorCanvasGeometry& g, bool withSize) {
    canvasOverlay.zoomOutOrigin[0] = g.x0;
    canvasOverlay.zoomOutOrigin[1] = g.y0;
    if (withSize) {
        canvasOverlay.zoomOutOrigin[2] = g.width;
        canvasOverlay.zoomOutOrigin[3] = g.height;
    }
}

// The screen-fitted canvas with its background; null when there is none.
// *withLayers tells whether the layers are to be drawn.
OpImage* editorBackground(const EditorCanvasGeometry& g, const VideoFrame& v, bool* withLayers) {
    Region r;
    OpImage* canvas = newEditorCanvas(g, &r, backgroundFillsRegion());
    if (!canvas) return nullptr;
    const Background result = drawBackground(r, v);
    if (result == Background::Failed) {
        opFreeImage(canvas);
        return nullptr;
    }
    *withLayers = result == Background::Drawn;
    return canvas;
}

bool isActive(const Layer* layer, int32_t frame) { return layer->startFrame <= frame && frame <= layer->endFrame; }
Layer* lastLayer() { return static_cast<Layer*>(lstGetLast(&project.layers)); }
Layer* layerBefore(const Layer* layer) { return static_cast<Layer*>(lstGetPrev(layer)); }

// The current layer's motion path and keyframe markers.
void drawPathAndMarkers(OpImage* canvas, const EditorCanvasGeometry& g, const EditorView& view, int drawCurrent) {
    if (!view.currentLayer) return;
    drawMotionPath(view.currentLayer->motionPath, canvas);
    drawKeyframeMarkers(view.currentLayer, canvas, g.x0, g.y0, g.sx, g.sy, drawCurrent);
}

// The frame the keyframe canvas shows of a clip or storyboard background.
VideoFrame keyframeCanvasFrame(const EditorView& view) {
    VideoFrame v{true, 0, 1, false};
    if (view.editorMode == MODE_TRACKING) {
        if (view.currentLayer) v = VideoFrame{false, view.currentLayer->trackingFirstFrame, 1, false};
    } else if (view.currentLayer && view.currentKeyframe && view.canvasBackgroundAtKeyframe == 1) {
        const Keyframe* k = view.currentKeyframe;
        const int32_t frame = k->kind == KEYFRAME_TIMED ? k->frame : findNearestPathFrame(view.currentLayer, k);
        v = VideoFrame{false, frame, 1, false};
    }
    return v;
}

// One layer on the keyframe canvas, in full or as its outline.
void drawAtKeyframe(OpImage* canvas, Layer* layer, const EditorCanvasGeometry& g, int position,
                    const EditorView& view) {
    if (layer->showPictureOnCanvas == 1)
        renderLayerAtKeyframe(canvas, layer, g.factor, g.x0, g.y0, position, g.sx, g.sy, view);
    else drawLayerOutlineAtKeyframe(canvas, layer, g.x0, g.y0, position, 0, 0, g.sx, g.sy, view);
}

}  // namespace

EditorCanvasGeometry editorCanvasGeometry(uint32_t zoomOutView) {
    EditorCanvasGeometry g{};
    int16_t width = frameWidth, height = frameHeight;
    opCalcDims(&width, &height, frameAspect, vgGetScreenWidth(), vgGetScreenHeight(), vgGetPixelAspect(DISPLAY_ASPECT),
               CALC_DIMS_FIT);
    g.width = width;
    g.height = height;
    g.sx = double(frameWidth) / width;
    g.sy = double(frameHeight) / height;
    g.factor = 1;
    g.frameWidth = width;
    g.frameHeight = height;
    if (zoomOutView == 1) {
        g.factor = ZOOM_OUT_FACTOR;
        g.sx *= ZOOM_OUT_FACTOR;
        g.sy *= ZOOM_OUT_FACTOR;
        g.frameWidth = int16_t(width / ZOOM_OUT_FACTOR);
        g.frameHeight = int16_t(height / ZOOM_OUT_FACTOR);
        g.x0 = int16_t((width - g.frameWidth) / 2);
        g.y0 = int16_t((height - g.frameHeight) / 2);
    }
    return g;
}

OpImage* composeEditorFrame(int32_t frame, int which, const EditorView& view) {
    const EditorCanvasGeometry g = editorCanvasGeometry(view.zoomOutView);
    recordOrigin(g, false);
    bool withLayers = false;
    OpImage* canvas = editorBackground(g, VideoFrame{false, frame, 1, true}, &withLayers);
    if (!canvas || !withLayers || (which != ALL_LAYERS && which != ALL_BUT_CURRENT)) return canvas;
    for (Layer* layer = lastLayer(); layer; layer = layerBefore(layer))
        if ((which == ALL_LAYERS || layer != view.currentLayer) && isActive(layer, frame))
            renderLayerForEditor(canvas, layer, g.factor, g.x0, g.y0, frame, g.sx, g.sy, view.dragSourcePicture);
    if (which == ALL_LAYERS) drawPathAndMarkers(canvas, g, view, 1);
    return canvas;
}

OpImage* composeEditorOutlineFrame(int32_t frame, const EditorView& view) {
    const EditorCanvasGeometry g = editorCanvasGeometry(view.zoomOutView);
    recordOrigin(g, false);
    bool withLayers = false;
    OpImage* canvas = editorBackground(g, VideoFrame{false, frame, 1, true}, &withLayers);
    if (!canvas || !withLayers) return canvas;
    for (Layer* layer = lastLayer(); layer; layer = layerBefore(layer))
        if (isActive(layer, frame))
            drawLayerOutlineForEditor(canvas, layer, g.x0, g.y0, frame, layer == view.currentLayer ? 1 : 0, g.sx, g.sy);
    drawPathAndMarkers(canvas, g, view, 1);
    return canvas;
}

OpImage* composeCanvasAtKeyframe(int which, int backgroundOnly, const EditorView& view) {
    const EditorCanvasGeometry g = editorCanvasGeometry(view.zoomOutView);
    recordOrigin(g, true);
    bool withLayers = false;
    OpImage* canvas = editorBackground(g, keyframeCanvasFrame(view), &withLayers);
    if (!canvas || !withLayers || backgroundOnly == 1) return canvas;
    if (view.editorMode == MODE_TRACKING) {
        if (!view.currentLayer) {
            LOG_ERROR();  // tracking mode always has a current layer
            return canvas;
        }
        drawAtKeyframe(canvas, view.currentLayer, g, 0, view);
        drawSelectionFrame(canvas, view.currentLayer, g.x0, g.y0);
        drawTrackingRegion(canvas, g.x0, g.y0, g.sx, g.sy);
        return canvas;
    }
    if (which != ALL_LAYERS && which != ALL_BUT_CURRENT) return canvas;
    // Numbered from the layer count at the tail to 1 at the head.
    int position = lstCount(&project.layers);
    for (Layer* layer = lastLayer(); layer; layer = layerBefore(layer), --position)
        if (which == ALL_LAYERS || layer != view.currentLayer) drawAtKeyframe(canvas, layer, g, position, view);
    if (which != ALL_LAYERS) return canvas;
    drawPathAndMarkers(canvas, g, view, 0);
    if (view.currentLayer && view.currentKeyframe) {
        if (view.currentKeyframe->kind == KEYFRAME_TIMED) {
            drawSelectionFrame(canvas, view.currentLayer, g.x0, g.y0);
        } else {
            hideHandleBox(BOX_SIZE);
            hideHandleBox(BOX_ROTATE);
        }
    }
    return canvas;
}

OpImage* composeScreenBackground(int32_t frame, const EditorView& view) {
    const EditorCanvasGeometry g = editorCanvasGeometry(view.zoomOutView);
    recordOrigin(g, true);
    Region r;
    OpImage* canvas = newEditorCanvas(g, &r, false);
    if (!canvas) return nullptr;
    if (project.background.kind == BACKGROUND_CLIP) drawClip(r, VideoFrame{false, frame, 1, false});
    else if (project.background.kind == BACKGROUND_STORYBOARD) drawStoryboard(r, VideoFrame{false, frame, 0, false});
    return canvas;
}

OpImage* composeBackgroundFrame(int32_t frame) {
    OpImage* canvas = frameWidth > 0 && frameHeight > 0
                          ? opAllocImage(frameWidth, frameHeight, OP_KIND_COLOUR, OP_ALLOC_PLAIN)
                          : nullptr;
    if (!canvas) {
        LOG_ERROR();
        return nullptr;
    }
    const Region r{canvas, 1.0, 1.0, 0, 0, frameWidth, frameHeight, true};
    if (drawBackground(r, VideoFrame{false, frame, 1, true}) == Background::Failed) {
        opFreeImage(canvas);
        return nullptr;
    }
    return canvas;
}
