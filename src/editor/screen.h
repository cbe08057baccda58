// Showing the editor's composed pictures on the host's screen: written into
// the screen memory centred on the screen, around the open panel, and the
// redraws the editor calls after every change and during drags.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "editor/session/session_state.h"
#include "host/op.h"
#include "render/editor_view.h"

// A panel's screen rectangle: x, y, width, height.
struct PanelRect {
    int16_t x, y, width, height;
};

// The editor's state as the canvas drawing takes it.
EditorView currentEditorView();

// Converts every colour word of the picture into a screen pixel and writes
// it centred into the screen memory, leaving the pixels under the panel
// rectangle (when given) as they are; what lies outside the screen is not
// written. Refreshes the picture's rectangle on the screen. The picture is
// only read and stays the caller's.
void showPictureOnScreen(OpImage* picture, const PanelRect* panel);

// Composes the editor picture for the editor mode and shows it.
void redrawEditorScreen();
// Shows the canvas background alone (no layers, no overlay).
void refreshCanvas();
// Shows the video background alone at a frame.
void refreshBackgroundPreview(int32_t frame);
// The picture a drag redraws over: the editor picture without the current
// layer and without overlay; null on failure.
OpImage* composeCanvasWithoutCurrentLayer();
// Draws the current layer's tracking region with its handles onto the
// picture, shows it and frees it.
void showWithHandles(OpImage* picture);
// Draws the current layer (and, but in tracking mode, its motion path and
// markers) onto the picture, shows it and frees it; rotating is 1 while a
// rotation is dragged.
void drawCurrentLayerCanvas(OpImage* picture, int rotating);

// The rectangle of the first open panel of the main panel, the manipulation
// information panel and the frame position panel; false when none is open.
bool openPanelRect(PanelRect* rect);
