// What the builders of the editor panels share: layout units from the
// host's metrics, catalog texts and pictures, shortcuts and help texts, and
// popups built from catalog entries.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>
#include <initializer_list>

#include "host/res.h"
#include "host/vg.h"

// Layout units of one build, in pixels.
struct PanelUnits {
    int G;  // a standard button's width
    int W2, W4, W6, W8, W20;
    int H10;
    int R;  // a gadget row's height
};
PanelUnits panelUnits();

// Catalog string, picture of the module's catalog, picture of the host
// GUI's own set; null when the catalog lacks it (handed on as it comes).
const char16_t* catalogString(int number);
const CatalogPicture* catalogImage(int number);
const CatalogPicture* guiImage(int number);

// A shortcut: a character or one of the host's special key codes
// (GUI_KEY_*), with the host's modifier bits (GUI_MOD_*) above it.
constexpr uint32_t key(uint32_t code, uint32_t modifiers) { return code | modifiers; }
void setShortcut(GuiPanel* panel, uint32_t element, uint32_t key);
void setHelp(GuiPanel* panel, uint32_t element, int number);

// The gadget flag that creates a gadget disabled, when `disabled`.
constexpr uint32_t disabledIf(bool disabled) { return disabled ? GUI_GADGET_DISABLED : 0u; }
// Raised by one when odd.
constexpr int evenUp(int value) { return value + (value & 1); }
// The width of a label column: the widest of the catalog strings + 2*W4,
// raised by one when odd.
int labelColumnWidth(const PanelUnits& u, std::initializer_list<int> numbers);
// The room for a slider's time display: a sample time text + 2*W4 + W6.
int timeCaptionWidth(const PanelUnits& u);
// The time text of a number of frames (room for 32 characters).
void timeText(int32_t frames, char16_t* text);

// A popup of catalog texts (entry kind 0x201) or pictures (0x102 or 0x202:
// catalog pictures, or the host GUI's when `hostPictures`). The selected
// index is held inside the entries, so a damaged project value cannot
// select an entry that does not exist.
uint32_t addTextPopup(GuiPanel* panel, int x, int y, int width, int height, std::initializer_list<int> strings,
                      int32_t selected, const char16_t* label, uint32_t flags);
uint32_t addPicturePopup(GuiPanel* panel, int x, int y, int width, int height, uint32_t entryKind, bool hostPictures,
                         std::initializer_list<int> pictures, int32_t selected, const char16_t* label, uint32_t flags);
// The same with the entries' numbers as an array of `count`.
uint32_t addTextPopup(GuiPanel* panel, int x, int y, int width, int height, const int* strings, int count,
                      int32_t selected, const char16_t* label, uint32_t flags);
uint32_t addPicturePopup(GuiPanel* panel, int x, int y, int width, int height, uint32_t entryKind, bool hostPictures,
                         const int* pictures, int count, int32_t selected, const char16_t* label, uint32_t flags);
int32_t clampIndex(int64_t index, int count);

// The host's default monitor, for holding refresh off.
int panelMonitor();
