// What the editor's canvas drawing needs of the editor: the mode, the view,
// the selection and the drag picture, handed in by the editor's caller.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "model/editor_state.h"
#include "model/project.h"

struct EditorView {
    EditorMode editorMode = MODE_LAYERS;
    uint32_t zoomOutView = 0;                 // 1: the frame in the middle third of a larger canvas
    uint32_t canvasBackgroundAtKeyframe = 1;  // 1: the canvas shows the video at the current keyframe
    Layer* currentLayer = nullptr;
    Keyframe* currentKeyframe = nullptr;
    const OpImage* dragSourcePicture = nullptr;  // the dragged layer's source, during a drag
};
