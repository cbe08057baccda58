// What the parts of the GUI library's input share: the messages a gadget
// sends, the gadget a script step names, what a click, a choice, a slide or
// a key does to the newest window's gadgets, and the resets of each part.
// Used by the scripted steps (gui_steps.cpp), the desktop window's events
// (gui_window_events.cpp), the receive (gui_input.cpp) and the model queries
// (gui_queries.cpp). Callers hold the GUI lock. The names stay in their own namespace: the library exports its
// symbols, and a program linking it may have helpers of the same names.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/gui_model.h"

namespace gui_input {

GuiMessage closeMessage(uint16_t type = GUI_MSG_CLOSE);
GuiMessage gadgetMessage(uint32_t id, uint16_t subType, int32_t value);
GuiMessage keyMessage(uint16_t code, bool released);
GuiMessage moveMessage(int x, int y);
GuiMessage buttonMessage(int number, int x, int y);

GuiPanel* newestWindow();
// Elements of an open window, in creation order.
std::vector<GuiElementRec*> elementsOf(GuiPanel* window);
// The one gadget of the newest window that answers to the address (see
// hsFindGadget); null with the reason in `error`.
GuiElementRec* findLocked(const std::string& address, std::string* error);
// A gadget as errors name it: its text, else its label, in quotes.
std::string quotedName(const GuiElementRec& e);

// What a click on the gadget does: its shown state changes as the host
// shows it, and the messages it sends.
bool pressLocked(GuiElementRec& e, std::vector<GuiMessage>* out, std::string* error);
// A check box set, or a popup entry or list row chosen.
bool chooseLocked(GuiElementRec& e, int32_t index, std::vector<GuiMessage>* out, std::string* error);
// The value kept within the slider's range (when it has one).
int32_t clampToRange(const GuiElementRec& e, int32_t v);

enum class SlideEnd { Release, Cancel, Hold };

// The messages of a slider gesture: press, moves through `path`, then a
// release at the last value, a cancel with the value from before, or
// nothing (the slider stays held).
bool slideLocked(GuiElementRec& e, const std::vector<int32_t>& path, SlideEnd end, bool pressFirst,
                 std::vector<GuiMessage>* out, std::string* error);

// The enabled gadget of the newest window whose shortcut the key is.
GuiElementRec* shortcutLocked(uint32_t key);
// A key press (or release) waits in the queue as a message of the host's
// own and is resolved only when it is taken: it then presses the gadget
// whose shortcut it is at that moment (so a second press reaches the gadget
// that the first one's rebuild made), moves a dialog's one-of-N choice
// (Up, Down), asks the window to close (Escape), or else is a key message.
// `step` is the script step that pressed it, 0 for a person.
constexpr uint16_t HOST_KEY_PRESS = 0x7F01;
void keyLocked(uint32_t key, int repeat, bool release, std::vector<GuiMessage>* out, int step);

enum class KeyOutcome { Deliver, Nothing, Failed };
// Resolves a host key press just taken from the queue into the message
// delivered; other messages are delivered as they are. Nothing: the key
// needs no message (a tab shown already, the release of a shortcut).
// Failed: the gadget of its shortcut cannot be pressed (the reason in
// `error`).
KeyOutcome resolveKeyLocked(GuiMessage* message, std::string* error);
// Posts the messages to the newest window's queue; false when one did not
// fit (or no window is open).
bool postAll(const std::vector<GuiMessage>& messages);

// Carries out scripted steps until one gives messages; false when the
// steps ran out (or failed). The caller holds the GUI lock; it is released
// while a screenshot is written or running tasks are awaited.
bool runStepsLocked(std::unique_lock<std::mutex>& lock);
// Fails the script at the key step `stepNumber` (its key could not be
// resolved), ending the script.
void failKeyStepLocked(const std::string& error, int stepNumber);
// The desktop window's input source (empty without a window).
std::function<bool()> inputSourceLocked();

// Forget the scripted input, and the window interaction in progress.
void resetStepsLocked();
void resetWindowInteractionLocked();

}  // namespace gui_input
