// The GUI library's retained model: request windows, panels and gadgets, the
// pointer, the meters. One lock (guiMutex) guards all of it; the tracking
// task calls the GUI library from its own thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/res.h"
#include "host/vg.h"
#include "hostsim/control.h"

struct GuiDecoration {
    enum Kind { Text, Box, Frame, Fill, Picture } kind = Text;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // relative to the panel; inclusive for boxes
    uint32_t flags = 0;
    std::u16string text;
    std::vector<uint32_t> argb;  // Picture: 0xAARRGGBB, (x1 - x0 + 1) x (y1 - y0 + 1)
};

struct GuiElementRec {
    HsGadget g;                 // what tests see (texts in UTF-8)
    GuiPanel* panel = nullptr;  // the panel it stands on
    std::u16string text16;      // the text as given, for drawing
    std::u16string format16;    // slider value format
    GuiValueDisplay display = nullptr;
    int valueWidth = 0;                 // sliders: the room the caller gave for the value text, 0 the host's own
    ResStrings* helpStrings = nullptr;  // the catalog of its help text
    std::vector<uint32_t> picture;      // image buttons: 0xAARRGGBB
    std::string pictureName;            // what the catalog says the picture shows, or ""
    int pictureWidth = 0, pictureHeight = 0;
    std::vector<uint32_t> secondPicture;
    int secondWidth = 0, secondHeight = 0;
    struct Entry {
        std::u16string text;
        std::vector<uint32_t> picture;
        int width = 0, height = 0;
    };
    std::vector<Entry> entries;                                   // popup entries
    std::vector<std::pair<std::u16string, std::u16string>> rows;  // list view rows
    int listTop = 0;                                              // list views: the first row shown
};

struct GuiPanel {
    GuiPanel* parent = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    uint32_t flags = 0;
    HsPanelKind kind = HsPanelKind::Plain;
    std::vector<GuiPanel*> children;
    std::vector<uint32_t> elements;
    std::vector<GuiDecoration> decorations;
    // Windows only.
    MsgQ* queue = nullptr;
    uint32_t windowFlags = 0;
    std::u16string title;
    uint32_t okElement = 0, cancelElement = 0;
    // Message requesters: the button that Return takes when no button has
    // Return for its key (0 none).
    uint32_t returnElement = 0;
    // Tab panels: the user panel and the extension area.
    GuiPanel* userPanel = nullptr;
    GuiPanel* extension = nullptr;
    int tabHeight = 0;
    int lastGroup = 0;  // the exclusive group the last check box joined, 0 none
    bool lastBoxInGroup = false;
};

struct GuiMeter {
    HsMeter info;
};

struct GuiState {
    std::map<GuiPanel*, std::unique_ptr<GuiPanel>> panels;  // every live panel
    std::vector<GuiPanel*> windows;                         // open windows, oldest first
    std::map<uint32_t, GuiElementRec> elements;
    uint32_t nextElement = 1001;
    int nextGroup = 1;
    int pointerX = 0, pointerY = 0;
    bool virtualPointer = false;
    uint32_t activeVirtualSlider = 0;  // element id while pointer movement drives one
    uint32_t openPopup = 0;            // a popup whose entries the window shows
    // A slider a script's "hold" left pressed, and its value before the
    // press: Escape cancels it, as it cancels a slider the pointer holds.
    uint32_t scriptHeldSlider = 0;
    int32_t scriptHeldStart = 0;
    // The host's own text field that typing edits (a requester's), its
    // cursor in 16-bit units, and whether the arrow keys move that cursor.
    uint32_t textField = 0;
    size_t textCursor = 0;
    bool textFieldArrows = true;
    // The field's whole text is selected: what is typed replaces it, and
    // Backspace or Delete clears it; the cursor keys end the selection.
    bool textSelected = false;
    bool fieldLimitShown = false;  // the status line says how many characters the field holds
    std::map<uint32_t, GuiMeter> meters;
    uint32_t nextMeter = 1;
    std::vector<HsMeter> closedMeters;
    std::vector<HsTextQuestion> textQuestions;
    uint64_t version = 0;  // changes with every change that shows
    // Drawn over everything (gui_overlay.cpp): a preview picture playing
    // (opaque 0xAARRGGBB at its own size, scaled to its fitted size when it
    // is drawn) with its caption, the status line, the shortcut list.
    std::vector<uint32_t> previewArgb;
    int previewPictureWidth = 0, previewPictureHeight = 0;
    int previewWidth = 0, previewHeight = 0;  // fitted; 0 when no picture shows
    std::u16string previewCaption;
    std::u16string statusLine;
    std::vector<std::pair<std::u16string, std::u16string>> shortcutRows;
};

std::mutex& guiMutex();
GuiState& guiState();  // callers hold guiMutex

// Helpers for callers that hold guiMutex.
GuiPanel* livePanel(GuiPanel* panel);
GuiElementRec* liveElement(uint32_t id);
// The panel's rectangle on the screen.
void panelScreenRect(const GuiPanel* panel, int* x, int* y);
bool panelIsWithin(const GuiPanel* panel, const GuiPanel* ancestor);
GuiPanel* windowOf(GuiPanel* panel);
void removePanelLocked(GuiPanel* panel);
void noteGuiChange();

// Message queues (msg_queue.cpp): posting from the host's side.
bool postMessage(MsgQ* queue, const void* message, int length);
bool queueIsLive(MsgQ* queue);
int queueCount(MsgQ* queue);

// What a picture handed out by a catalog shows, in words (res_catalog.cpp);
// "" for a picture that has no name or comes from no catalog.
std::string catalogPictureName(const void* picture);

// Text measuring and drawing (gui_text.cpp), DejaVu Sans through FreeType.
int guiTextWidth(const std::u16string& text, int pixelHeight);
void guiDrawText(uint32_t* argb, int width, int height, int stride, int x, int y, int pixelHeight,
                 const std::u16string& text, uint32_t colour, int clipX0, int clipY0, int clipX1, int clipY1);

// Metrics shared by the model and the drawing.
constexpr int GUI_FONT_HEIGHT = 16;
constexpr int GUI_SMALL_FONT_HEIGHT = 13;
constexpr int GUI_ADD_HEIGHT = 4;

void resetGui();

// Draws the preview picture, the status line and the shortcut list over
// the buffer (callers hold the GUI lock). While a preview plays it covers
// every pixel of the buffer, so what lies below need not be drawn.
void drawGuiOverlaysLocked(uint32_t* argb, int width, int height, int stride);
// Whether a preview covers the screen (callers hold the GUI lock).
inline bool previewShownLocked() { return !guiState().previewCaption.empty(); }

// The screen memory (vg_screen_memory.cpp) at the given size, black where
// it has no pixels: into a buffer of rows `stride` pixels apart, or a vector.
void copyScreenMemory(uint32_t* argb, int width, int height, int stride);
void copyScreenMemory(std::vector<uint32_t>* argb, int width, int height);
