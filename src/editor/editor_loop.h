// The editor session loop on the host's message queue: opens the editor's
// full-screen request window, builds the panels and carries out one GUI
// message after the other until the user closes the editor. The loop is a
// thin receive-and-dispatch over handlers that take the loop's state and
// one message, so each handler runs without a screen in tests.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstdint>

#include "editor/session/session_state.h"
#include "host/op.h"
#include "host/vg.h"
#include "host/vreq.h"

// A live slider: how its value is read from and written into the project.
// The loop's slider protocol draws the canvas anew while it is held.
struct LiveSlider {
    int32_t (*stored)();           // the value the field holds now
    void (*write)(int32_t value);  // writes a slider value into the field
    int rotating;                  // 1 for the rotation slider
};

// The loop's state, from its start to its end; the command handlers read
// and write it.
struct EditorLoop {
    RequestRecord window = {};
    int monitor = 0;
    uint32_t panelPlacement = 1;  // 1: main panel at the bottom, 0: at the top
    uint32_t compactPanel = 0;
    // The copy-keyframes-to-a-layer command waits for a click on a layer.
    bool layerPick = false;
    // A message the key draining received that is not a key press: it is
    // carried out next, before anything is read from the queue.
    bool hasPending = false;
    GuiMessage pending = {};
    // The slider the user holds (from a press that set sliderHeld until a
    // report clears it), 0 when none, and the value it reported last: any
    // message but its own reports (and those that do nothing during a hold)
    // first finishes it as its release would.
    uint32_t heldSlider = 0;
    int32_t heldSliderValue = 0;
    // A slider whose hold another message finished before its release: the
    // pointer that still holds it reports moves and a release for a gesture
    // already carried out, which are dropped until it is let go or pressed
    // anew. 0 when none.
    uint32_t finishedSlider = 0;
};

// What dispatching one message left the loop to do.
enum class LoopStep { Continue, Closed };

// 0 when the user closed the editor, -1 when the editor window failed.
int runEditorLoop();

// The start of the loop: the window, the paths, the current frame, the
// main panel and the first picture. 0, or -1 (logged, refresh running
// again) when the window cannot be made.
int startEditorLoop(EditorLoop& loop);
// Carries out one message of 44 bytes.
LoopStep dispatchMessage(EditorLoop& loop, const GuiMessage& message);
// The handlers of the message types.
void handleKey(EditorLoop& loop, const GuiMessage& message);
void handlePointerMove(EditorLoop& loop, const GuiMessage& message);
void handleButton(EditorLoop& loop, const GuiMessage& message);
LoopStep handleGadget(EditorLoop& loop, const GuiMessage& message);
LoopStep handleClose(EditorLoop& loop);
// After a nudge: throws away the key presses that queued up behind it and
// keeps the first other message as the loop's pending one.
void drainQueuedKeys(EditorLoop& loop);
// The slider protocol of a live slider for one gadget message (sub-types
// 1 press, 2 move, 3 release, 4 cancel).
void runLiveSlider(EditorLoop& loop, const GuiMessage& message, const LiveSlider& slider);
// Removes the main panel (for a drag, the frame-position panel or a
// tracking run), and builds it anew; both with refresh held off.
void removeMainPanel(EditorLoop& loop);
void rebuildMainPanel(EditorLoop& loop);

// Puts the editor's own state to its start values (editor start-up).
void resetEditorSession();
// Fills the table through which the model and the renderer reach the editor.
void installEditorCallbacks();
