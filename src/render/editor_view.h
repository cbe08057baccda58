// What the editor's canvas drawing needs of the editor: the mode, the view,
// the selection and the drag picture, handed in by the editor's caller; and
// where the last screen-fitted editor picture put the frame.
#pragma once

#include <cstdint>

#include "host/op.h"
#include "vornimate4/project.h"

enum EditorViewMode : uint32_t { VIEW_LAYERS = 1, VIEW_TIME = 2, VIEW_TRACKING = 3 };

struct EditorView {
    uint32_t editorMode = VIEW_LAYERS;
    uint32_t zoomOutView = 0;                 // 1: the frame in the middle third of a larger canvas
    uint32_t canvasBackgroundAtKeyframe = 1;  // 1: the canvas shows the video at the current keyframe
    Layer* currentLayer = nullptr;
    Keyframe* currentKeyframe = nullptr;
    const OpImage* dragSourcePicture = nullptr;  // the dragged layer's source, during a drag
};

// The frame origin x, y inside the last screen-fitted editor picture, and
// that picture's width and height (written by the canvas and screen
// background composers); pointer positions and text sizes refer to it.
extern int16_t zoomOutOrigin[4];
