// The composers of the editor's canvas: the editor picture at a frame, the
// same with every layer outlined, the canvas at the keyframes, the video
// background alone fitted to the screen, and the background alone at the
// project frame size. Each returns a new picture (the caller frees it) or
// null.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "render/editor_view.h"

// Where the project frame lies in a screen-fitted editor picture.
struct EditorCanvasGeometry {
    int16_t width, height;            // the editor picture
    double sx, sy;                    // project pixels per editor picture pixel
    int factor;                       // 1, or 3 in the zoom-out view
    int16_t x0, y0;                   // the frame's origin in the picture
    int16_t frameWidth, frameHeight;  // the frame's region
};
// The geometry of the editor picture for the view: the project frame fitted
// to the screen, and in the zoom-out view shown in its middle third.
EditorCanvasGeometry editorCanvasGeometry(uint32_t zoomOutView);

enum EditorLayers { ALL_LAYERS = 0, ALL_BUT_CURRENT = 1 };  // any other value: no layers

// The editor picture at an editor frame. which ALL_LAYERS: every layer
// active at the frame, then the current layer's motion path and keyframe
// markers; ALL_BUT_CURRENT: every active layer but the current one and
// nothing more; any other value: the background alone.
OpImage* composeEditorFrame(int32_t frame, int which, const EditorView& view);
// Every layer active at the frame as a dashed outline, then the current
// layer's motion path and keyframe markers.
OpImage* composeEditorOutlineFrame(int32_t frame, const EditorView& view);
// The canvas of layer and tracking modes: every layer at its keyframe with
// the overlay (which as above, without the overlay for ALL_BUT_CURRENT);
// backgroundOnly 1 gives the background alone. In tracking mode only the
// current layer is drawn, with its selection frame and tracking region.
OpImage* composeCanvasAtKeyframe(int which, int backgroundOnly, const EditorView& view);
// The clip or storyboard background alone at a frame, screen-fitted; any
// other background kind gives the GUI colour alone.
OpImage* composeScreenBackground(int32_t frame, const EditorView& view);
// The background alone at the project frame size, the tracker's input.
OpImage* composeBackgroundFrame(int32_t frame);
