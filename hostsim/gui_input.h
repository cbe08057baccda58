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
uint32_t addHostButtonLocked(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text, uint32_t key);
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

// The room at the slider's right end for its value text: the caption width
// its gadget extension gave, else a third of the slider (at most 96).
int sliderValueWidth(const GuiElementRec& slider);
// The slider's track, in screen x: where the knob can stand.
void sliderTrack(const GuiElementRec& slider, int* x0, int* x1);
// Where an open popup's entries start (screen y): below the popup, or above
// it when they would not fit below the screen's bottom.
int popupEntriesTop(const GuiElementRec& popup);
// The text a slider shows for its value.
std::u16string sliderValueText(const GuiElementRec& slider);

// List views (gui_list_view.cpp): the rows shown from listTop, a scroll bar
// at the right edge when they do not all fit. Callers hold the GUI lock.
constexpr int GUI_LIST_ROW_HEIGHT = GUI_FONT_HEIGHT + 6;
int listVisibleRows(const GuiElementRec& list);
// The first row shown set to `top`, kept where the rows fill the list.
void scrollListTo(GuiElementRec& list, int top);
// Scrolls as little as it takes to show `row`.
void scrollListToShow(GuiElementRec& list, int row);
struct ListScrollBar {
    int x0 = 0, x1 = 0;          // its column (screen x, inclusive)
    int y0 = 0, y1 = 0;          // its track (screen y, inclusive)
    int thumb0 = 0, thumb1 = 0;  // the thumb on the track
};
// False when every row fits (no bar).
bool listScrollBar(const GuiElementRec& list, ListScrollBar* bar);
// The first row shown for the thumb's top at screen y `thumbTop`.
int listTopForThumb(const GuiElementRec& list, int thumbTop);
// The row under screen y, -1 for none.
int listRowAt(const GuiElementRec& list, int y);
// Every list view takes the same keys: Up and Down move the choice a row,
// Page Up and Page Down by the rows shown, Home and End to the first and
// the last row. The row a key moves the choice to from `selected` (-1 for
// none) in a list of `count` rows of which `visible` show; -1 for a key
// that is none of these or a list without rows.
int listRowAfterKey(uint16_t code, int selected, int count, int visible);
// The sub-type of a list view's gadget message when a key moved its choice
// (a click sends 0).
constexpr uint16_t GUI_LIST_MOVED_BY_KEY = 1;
