// The editor session's own module-wide state: what the editor loop, the
// screen and the canvas commands keep between messages. One instance, no
// lock; editor start-up resets it by assigning a fresh record.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "host/vreq.h"
#include "model/editor_state.h"

struct EditorSessionState {
    // The mode tracking mode was entered from, given back when it is left.
    EditorMode savedEditorMode = MODE_LAYERS;
    // The picture without the current layer, composed once while a live
    // slider is held or a drag runs; null otherwise.
    OpImage* cachedCanvasPicture = nullptr;
    // The panel of the editor's request window while the loop runs.
    GuiPanel* editorRequestPanel = nullptr;
    // The tracking range's frame count, for the progress panel.
    int32_t trackingFrameCount = 0;
    // The screen position of the top-left pixel of the last picture shown.
    int16_t pictureScreenOrigin[2] = {0, 0};
    // 1: the canvas shows the video background at the current keyframe.
    uint32_t canvasBackgroundAtKeyframe = 1;
    // 1 while the space key has hidden the current layer's motion path and
    // markers during a drag.
    uint32_t pathHidden = 0;
    // The limits of the background zoom slider as last computed (percent).
    uint32_t backgroundZoomMin = 25;
    uint32_t backgroundZoomMax = 400;
};
extern EditorSessionState editorSession;

// The fields under their own names. Each is bound to a field of a plain
// global, so it is a constant and a use compiles to a direct access.
inline constexpr EditorMode& savedEditorMode = editorSession.savedEditorMode;
inline constexpr OpImage*& cachedCanvasPicture = editorSession.cachedCanvasPicture;
inline constexpr GuiPanel*& editorRequestPanel = editorSession.editorRequestPanel;
inline constexpr int32_t& trackingFrameCount = editorSession.trackingFrameCount;
inline constexpr int16_t (&pictureScreenOrigin)[2] = editorSession.pictureScreenOrigin;
inline constexpr uint32_t& canvasBackgroundAtKeyframe = editorSession.canvasBackgroundAtKeyframe;
inline constexpr uint32_t& pathHidden = editorSession.pathHidden;
inline constexpr uint32_t& backgroundZoomMin = editorSession.backgroundZoomMin;
inline constexpr uint32_t& backgroundZoomMax = editorSession.backgroundZoomMax;

// Frees the cached canvas picture, if any, and forgets it.
void freeCachedCanvas();
