// The handlers the editor loop hands its messages to: the canvas drags and
// the gadget commands of the tool bars and tabs. A gadget message goes to
// the one handler of the group that holds its element; each gadget handler
// answers 0 when the gadget was its own (and it acted), -1 when not.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "editor/drag_state.h"
#include "editor/editor_loop.h"
#include "editor/panels/editor_panels.h"

// Canvas drags and the layer pick.
void confirmDrag(EditorLoop& loop);                           // button 1 or the confirm key
void cancelDrag(EditorLoop& loop);                            // close message or the cancel button
void nudgeDrag(EditorLoop& loop, uint16_t key);               // an arrow key during a drag
void redrawDrag(EditorLoop& loop);                            // after the path was hidden or shown
void moveDrag(EditorLoop& loop, int16_t x, int16_t y);        // pointer move during a drag
void clickCanvas(EditorLoop& loop, int16_t x, int16_t y);     // the canvas hit test
void clickLayerPick(EditorLoop& loop, int16_t x, int16_t y);  // a click while picking a layer
// Starts a drag of the current layer's current keyframe (or its path, its
// tracking region); startedByButton is 1 for a tool button, 0 for a handle.
void startDrag(EditorLoop& loop, DragKind kind, uint32_t startedByButton);
void startLayerPick(EditorLoop& loop);  // the keyframe-copy button

// Gadget commands.
// Whether a message's element is the gadget `id`; 0 is no gadget (one not
// built), so it never matches.
inline bool isGadget(uint32_t element, uint32_t id) { return id != 0 && element == id; }
// The handlers of the groups of the panels' gadgets (see gadgetHandler).
int handleToolBarGadget(EditorLoop& loop, const GuiMessage& message);    // tool bar, tabs, right-hand column
int handleLayerTabGadget(EditorLoop& loop, const GuiMessage& message);   // layer tab and layer buttons
int handleKeyframeGadget(EditorLoop& loop, const GuiMessage& message);   // keyframe buttons, motion and keyframe tabs
int handleBorderTabGadget(EditorLoop& loop, const GuiMessage& message);  // border tab
int handleTrackingTabGadget(EditorLoop& loop, const GuiMessage& message);
int handleExtrasTabGadget(EditorLoop& loop, const GuiMessage& message);
int handleBackgroundTabGadget(EditorLoop& loop, const GuiMessage& message);
// The frame-position panel's virtual slider, while that panel is open.
int handleFramePositionGadget(EditorLoop& loop, const GuiMessage& message);

using GadgetHandler = int (*)(EditorLoop& loop, const GuiMessage& message);
// The handler that takes the messages of a group's gadgets; null for None.
GadgetHandler gadgetHandler(GadgetGroup group);
