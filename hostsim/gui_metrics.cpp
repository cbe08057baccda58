// The GUI library's layout metrics, text widths, time texts and the pointer.
// One layout unit is one pixel on the stand-in's screen; a standard button
// (32 gadget units) is 32 pixels wide.
#include <cstdio>

#include "host/res.h"
#include "hostsim/gui_model.h"
#include "hostsim/host_state.h"

// Answers the layout and text measuring calls, formats frame counts as time, and keeps the
// pointer's position and visibility. Pointer values live in the shared GUI state under the GUI
// lock, project settings under the host's own lock. The functions that read or write the pointer
// take the GUI lock themselves, so they must not be called with it held.
ResImages* loadImageCatalog(const char* catalog);  // res_catalog.cpp

namespace {
// Null gives an empty text, and a text without an end is cut at 4096 units.
std::u16string bounded(const char16_t* text) {
    std::u16string out;
    for (size_t i = 0; text && text[i] && i < 4096; ++i) out.push_back(text[i]);
    return out;
}
}  // namespace

extern "C" {

int vgConvertWidth(int units) { return units; }
int vgConvertHeight(int units) { return units; }
int vgConvertGadgetWidth(int units) { return units; }
int vgGetFontHeight(void) { return GUI_FONT_HEIGHT; }
int vgGetFontHeightMonitor(int) { return GUI_FONT_HEIGHT; }
int vgGetFontHeightMonitorFromFont(int, int font) { return font == 3 ? GUI_SMALL_FONT_HEIGHT : GUI_FONT_HEIGHT; }
int vgGetAddHeight(void) { return GUI_ADD_HEIGHT; }

int vgTextLength(const char16_t* text) {
    countHostCall("vgTextLength");
    return guiTextWidth(bounded(text), GUI_FONT_HEIGHT);
}

int vgTextLengthFont(GuiPanel*, const char16_t* text, int font) {
    return guiTextWidth(bounded(text), font == 3 ? GUI_SMALL_FONT_HEIGHT : GUI_FONT_HEIGHT);
}

void vgGetVisibleArea(int16_t* x0, int16_t* y0, int16_t* x1, int16_t* y1) {
    int16_t width = vgGetScreenWidth(), height = vgGetScreenHeight();
    if (x0) *x0 = 0;
    if (y0) *y0 = 0;
    // The far edges are inclusive: a screen 720 wide gives 0 to 719.
    if (x1) *x1 = int16_t(width - 1);
    if (y1) *y1 = int16_t(height - 1);
}

int vgGetTimeCodeType(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return hostProject().timeCodeType;
}

void vgSliderCallbackFramesTime(int32_t frames, char16_t* text) {
    if (!text) return;
    int type = vgGetTimeCodeType();
    // The fields are worked out from the magnitude and the sign is printed in front, since a
    // remainder of a negative number would be negative too.
    long value = frames < 0 ? -long(frames) : long(frames);
    // At 25 frames a second, 1530 frames are 61 seconds and 5 frames: "001.01:05" for type 1,
    // otherwise "00:01:01:05".
    long frame = value % 25, seconds = value / 25;
    char buffer[40];
    if (type == 1)
        std::snprintf(buffer, sizeof buffer, "%s%03ld.%02ld:%02ld", frames < 0 ? "-" : "", seconds / 60 % 1000,
                      seconds % 60, frame);
    else
        std::snprintf(buffer, sizeof buffer, "%s%02ld:%02ld:%02ld:%02ld", frames < 0 ? "-" : "", seconds / 3600 % 100,
                      seconds / 60 % 60, seconds % 60, frame);
    size_t i = 0;
    // At most 31 characters and the closing zero are written, so the caller's buffer needs no more
    // than 32 units.
    for (; buffer[i] && i < 31; ++i) text[i] = char16_t(buffer[i]);
    text[i] = 0;
}

ResImages* vgGetGuiResource(void) {
    // The host GUI's own pictures, a catalog of the stand-in's, loaded once
    // and kept for the host's life.
    static ResImages* images = loadImageCatalog("hostgui");
    return images;
}

void vgGetPointerPos(int16_t* x, int16_t* y) {
    std::lock_guard<std::mutex> lock(guiMutex());
    if (x) *x = int16_t(guiState().pointerX);
    if (y) *y = int16_t(guiState().pointerY);
}

void vgVirtualPointerOn(int) {
    countHostCall("vgVirtualPointerOn");
    std::lock_guard<std::mutex> lock(guiMutex());
    guiState().virtualPointer = true;
    // The version belongs to the GUI state, so it is raised while the lock is still held.
    noteGuiChange();
}

void vgVirtualPointerOff(int) {
    countHostCall("vgVirtualPointerOff");
    std::lock_guard<std::mutex> lock(guiMutex());
    guiState().virtualPointer = false;
    noteGuiChange();
}

// Unlike switching the pointer on or off, a move leaves the model's version as it is.
void vgMoveVirtualPointer(int x, int y) {
    std::lock_guard<std::mutex> lock(guiMutex());
    guiState().pointerX = x;
    guiState().pointerY = y;
}

}  // extern "C"

// Gives the position in full ints, where vgGetPointerPos narrows it to 16 bits.
void hsPointer(int* x, int* y) {
    std::lock_guard<std::mutex> lock(guiMutex());
    if (x) *x = guiState().pointerX;
    if (y) *y = guiState().pointerY;
}

bool hsVirtualPointerOn() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return guiState().virtualPointer;
}
