// The ready-made requesters as modal panels of the host's own GUI, for a
// person at the desktop window: a dialog on top of the others, drawn like
// the plug-in's, with OK (Return) and Cancel (Escape) below its content.
// Each requester builds its panel from these pieces and turns what the
// person chose into the same answer a script step gives.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/gui_model.h"

struct HostPanel {
    GuiPanel* window = nullptr;
    MsgQ* queue = nullptr;
    uint32_t ok = 0, cancel = 0;
};

// The height of one row of the host's gadgets.
int panelRowHeight();

// Opens the panel with room for `width` x `height` of content.
HostPanel openHostPanel(int width, int height, const std::string& title);
void closeHostPanel(HostPanel& panel);

// Pieces of a panel; positions are relative to its content.
uint32_t panelButton(HostPanel& panel, int x, int y, int width, int height, const std::string& text, uint32_t key = 0);
uint32_t panelSlider(HostPanel& panel, int x, int y, int width, int height, const std::string& label, int32_t minimum,
                     int32_t maximum, int32_t value);
uint32_t panelLabel(HostPanel& panel, int x, int y, int width, int height, const std::string& text);
// A text field that typing edits (arrowsEdit: the arrow keys move its
// cursor, else they stay the panel's); `limit` characters at most, 0 none.
// `selected`: its text is selected as it takes the focus, so that what is
// typed first replaces it.
uint32_t panelField(HostPanel& panel, int x, int y, int width, int height, const std::string& text, int limit,
                    bool arrowsEdit, bool selected = false);
// A picture box (0xAARRGGBB, pw x ph) scaled to fit width x height at
// (x, y), replacing the picture shown there before.
void showPanelPicture(HostPanel& panel, int x, int y, int width, int height, const std::vector<uint32_t>& argb, int pw,
                      int ph);
// A picture of the host's (kind 1) shown so, or an empty box for null.
void showPanelOpImage(HostPanel& panel, int x, int y, int width, int height, const OpImage* picture);
// A colour (R<<24 | G<<16 | B<<8 | A) shown over a checkerboard.
void showPanelColour(HostPanel& panel, int x, int y, int width, int height, uint32_t rgba);

int32_t elementValue(uint32_t id);
void setElementValue(uint32_t id, int32_t value);
std::string elementText(uint32_t id);
void setElementEnabled(uint32_t id, bool enabled);
void setElementText(uint32_t id, const std::string& text);

// A list that scrolls: the list gadget shows `visible` of its rows at a
// time, and the wheel and its scroll bar scroll it.
struct PanelList {
    uint32_t id = 0;
    int visible = 1;
    int selected = 0;
    int clicked = -1;  // the row the last click picked, -1 after keys
    std::vector<std::pair<std::string, std::string>> rows;
};
PanelList panelList(HostPanel& panel, int x, int y, int width, int height);
// Shows the rows with the selection (-1: none), scrolled so that it is in view.
void showList(PanelList& list);
// What a message does to the list: 0 nothing, 1 the selection moved (a
// click or an arrow key), 2 the selected row was picked (clicked twice).
int listMessage(PanelList& list, const GuiMessage& message);

// What a panel's own handling of a message says.
enum class PanelStep { Continue, Accept, Cancel };
// Runs the panel until OK (true), Cancel, Escape or a close (false), or
// until `handle`, called with every other message, ends it.
bool runHostPanel(HostPanel& panel, const std::function<PanelStep(const GuiMessage&)>& handle);

// A key press of a key message, 0 for a release or any other message.
uint16_t pressedKey(const GuiMessage& message);
