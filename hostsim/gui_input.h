// Input of the GUI library: what the receive, the requesters and the model
// share about scripted input, gadget presses and request windows.
#pragma once

#include <vector>

#include "hostsim/gui_model.h"

// Opens a host window on top of the others (the caller does not hold the
// GUI lock).
GuiPanel* openWindow(int width, int height, uint32_t flags, const char16_t* title, MsgQ* queue);
// A panel record of the host's own (callers hold the GUI lock).
GuiPanel* newPanelLocked(GuiPanel* parent, int x, int y, int width, int height, HsPanelKind kind);
// An element of the host's own (callers hold the lock and fill it in).
GuiElementRec* newHostElementLocked(GuiPanel* panel, HsGadgetKind kind, int x, int y, int width, int height);
// A text button of the host's own, e.g. a dialog's OK (callers hold the lock).
uint32_t addHostButtonLocked(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text,
                             uint32_t key);
// Picks a tab: shows it selected and empties the tab's user panel.
void selectTabLocked(GuiElementRec& tab);

// The next answer for a message requester: a queued one, or a scripted
// answer step that comes next. False when there is none.
bool takeTextAnswer(HsTextAnswer* answer);
// The next answer for a ready-made requester of `kind` (named `requester`
// in errors): a scripted answer step of that kind that comes next. False
// when there is none; another step coming next fails the script.
bool takeRequesterAnswer(HsRequesterAnswer::Kind kind, const char* requester, HsRequesterAnswer* answer);
// Records a failed scripted answer (e.g. a picture that cannot be opened).
void noteScriptError(const std::string& error);
// True while a desktop window gives the input (a person is there to answer).
bool windowSessionOn();
// With a desktop window: shows the requester as a host window and waits for
// a button. False without a window.
bool askInteractively(const HsTextQuestion& question, HsTextAnswer* answer);

// Queues made and deleted by the host itself (not counted as calls).
MsgQ* newQueue(int maxMessages, int maxLength);
void deleteQueue(MsgQ* queue);
int takeMessage(MsgQ* queue, void* out, int room);

// The slider's track, in screen x: where the knob can stand.
void sliderTrack(const GuiElementRec& slider, int* x0, int* x1);
// Where an open popup's entries start (screen y): below the popup, or above
// it when they would not fit below the screen's bottom.
int popupEntriesTop(const GuiElementRec& popup);
// The text a slider shows for its value.
std::u16string sliderValueText(const GuiElementRec& slider);
