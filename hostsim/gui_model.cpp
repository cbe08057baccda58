// The GUI library's panels, gadgets, attributes and pictures: a retained
// model that the screenshots draw and the tests query.
#include <algorithm>
#include <cstring>

#include "host/res.h"
#include "hostsim/gui_input.h"
#include "hostsim/gui_model.h"
#include "hostsim/host_state.h"
#include "hostsim/text16.h"

namespace {
// Holds the GUI as a tree of panels and a table of elements found by id, all in one state behind
// this mutex. Calls from the program take the mutex, look their panel or element up among the live
// ones, change the records and raise the version that marks a change. The helpers with Locked in
// their names expect the mutex to be held already, and it cannot be taken twice by one thread.
// Misuse by the calling program is collected as text, and the call then returns null, 0 or -1
// where it has a result to give.
std::mutex mutex;
GuiState state;
// Kept apart from the GUI state, so resetGui has to clear it as well.
std::vector<std::string> misuse;

// Appends without locking: the caller holds the mutex.
void complain(const std::string& text) { misuse.push_back(text); }

std::u16string copyText(const char16_t* text, size_t limit = 4096) {
    std::u16string out;
    if (!text) return out;
    // The limit is tested before the character is read, so a text that fills its whole buffer
    // without a closing zero is not read past the limit.
    for (size_t i = 0; i < limit && text[i]; ++i) out.push_back(text[i]);
    return out;
}

// A catalog picture's words (R<<24 | G<<16 | B<<8 | A) as 0xAARRGGBB.
void copyCatalogPicture(const void* source, std::vector<uint32_t>* argb, int* width, int* height) {
    // The outputs are emptied first, so a missing or sizeless source leaves an empty 0 by 0
    // picture rather than an old one.
    argb->clear();
    *width = *height = 0;
    const CatalogPicture* picture = static_cast<const CatalogPicture*>(source);
    if (!picture || !picture->pixels || picture->width <= 0 || picture->height <= 0) return;
    *width = picture->width;
    *height = picture->height;
    size_t count = size_t(picture->width) * size_t(picture->height);
    argb->resize(count);
    for (size_t i = 0; i < count; ++i) {
        // A rotation by one byte: 0x11223344, with alpha 0x44 at the end, becomes 0x44112233.
        uint32_t p = picture->pixels[i];
        (*argb)[i] = (p << 24) | (p >> 8);
    }
}

// A new element on a live panel; its id, 0 for an unknown panel.
GuiElementRec* newElement(GuiPanel* panel, HsGadgetKind kind, int x, int y, int width, int height, uint32_t flags,
                          const GadgetExtension* extension, const char* call) {
    // Checked before an id is used up or a record made, so a failed call leaves nothing behind in
    // the tables.
    if (!livePanel(panel)) {
        complain(std::string(call) + ": unknown panel");
        return nullptr;
    }
    uint32_t id = state.nextElement++;
    GuiElementRec& e = state.elements[id];
    e.g.id = id;
    e.g.kind = kind;
    e.g.flags = flags;
    // The flag only sets the starting state; vgEnableElement and vgDisableElement change the field
    // later and leave the flags alone.
    e.g.enabled = (flags & GUI_GADGET_DISABLED) == 0;
    e.panel = panel;
    int px = 0, py = 0;
    panelScreenRect(panel, &px, &py);
    // The rectangle is stored in screen coordinates, worked out once here: a gadget at (5, 6) on a
    // panel at (10, 20) in a window at (100, 50) gets (115, 76).
    e.g.rect = HsRect{px + x, py + y, width, height};
    // Popups and sliders that are given a label of their own overwrite this afterwards.
    if (extension && extension->caption) e.g.label = utf16ToUtf8(extension->caption);
    // The panel lists its elements by id in creation order. Removing or clearing the panel erases
    // the records through this list, and vgActivateVirtualSlider reads it from the end to find the
    // newest.
    panel->elements.push_back(id);
    noteGuiChange();
    return &e;
}

bool isButton(const GuiElementRec& e) {
    return e.g.kind == HsGadgetKind::ImageButton || e.g.kind == HsGadgetKind::TextButton;
}

// A slider's value text wider than the room at its right end runs under
// the gadget beside it: the caller sizes the slider (or gives the room in
// its gadget extension) for the values it shows.
void checkSliderValueFits(const GuiElementRec& e, const char* call) {
    const std::u16string text = sliderValueText(e);
    // A text that is too wide is only reported; the slider keeps its value and the call goes on.
    const int width = guiTextWidth(text, GUI_FONT_HEIGHT), room = sliderValueWidth(e) - 2;
    if (width > room)
        complain(std::string(call) + ": the slider's value \"" + utf16ToUtf8(text.c_str()) + "\" is " +
                 std::to_string(width) + " pixels wide, the slider has room for " + std::to_string(room));
}

void clampSlider(GuiElementRec& e) {
    // A range whose maximum lies below its minimum has no value to clamp to, so the value stays as
    // given.
    if (e.g.maximum < e.g.minimum) return;
    e.g.value = std::min(std::max(e.g.value, e.g.minimum), e.g.maximum);
}

// The element named with `panel`, or null (a complaint) when it is not on it.
GuiElementRec* elementOn(GuiPanel* panel, uint32_t id, const char* call) {
    GuiElementRec* e = liveElement(id);
    if (!e) {
        complain(std::string(call) + ": unknown element " + std::to_string(id));
        return nullptr;
    }
    // The panel may be the element's own or one further up, so a gadget on a tab's user panel can
    // also be addressed through the window.
    if (!livePanel(panel) || !panelIsWithin(e->panel, panel)) {
        complain(std::string(call) + ": element " + std::to_string(id) + " is not on that panel");
        return nullptr;
    }
    return e;
}

// Keeps the UTF-16 text and its UTF-8 form in step, so both must be set here and not one alone.
void setText(GuiElementRec& e, const char16_t* text) {
    e.text16 = copyText(text);
    e.g.text = utf16ToUtf8(e.text16.c_str());
}

}  // namespace

std::mutex& guiMutex() { return mutex; }
// Hands out the state itself, not a copy: callers hold guiMutex for as long as they use the
// reference.
GuiState& guiState() { return state; }

// The pointer is only looked up, not followed, so one to a panel already removed can be passed in
// and gives null.
GuiPanel* livePanel(GuiPanel* panel) { return panel && state.panels.count(panel) ? panel : nullptr; }

// The result points into the table and ends with the element: do not keep it past a panel's
// removal or clearing.
GuiElementRec* liveElement(uint32_t id) {
    auto it = state.elements.find(id);
    return it == state.elements.end() ? nullptr : &it->second;
}

// Adds up the offsets from the panel to its window; the window's own position is included, as it
// has no parent.
void panelScreenRect(const GuiPanel* panel, int* x, int* y) {
    *x = 0;
    *y = 0;
    for (const GuiPanel* p = panel; p; p = p->parent) {
        *x += p->x;
        *y += p->y;
    }
}

// A panel counts as within itself.
bool panelIsWithin(const GuiPanel* panel, const GuiPanel* ancestor) {
    for (const GuiPanel* p = panel; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

// The window is the panel at the top of the parent chain; null stays null.
GuiPanel* windowOf(GuiPanel* panel) {
    while (panel && panel->parent) panel = panel->parent;
    return panel;
}

// The counter is part of the shared state, so the mutex must be held.
void noteGuiChange() { ++state.version; }

void removePanelLocked(GuiPanel* panel) {
    // A panel that is already gone is passed over, so a repeated removal does nothing.
    if (!livePanel(panel)) return;
    // The loop runs over a copy, because each child takes itself out of panel->children while it
    // is being removed.
    for (GuiPanel* child : std::vector<GuiPanel*>(panel->children)) removePanelLocked(child);
    for (uint32_t id : panel->elements) {
        // A removed element must not stay named as the active slider or the open popup, so these
        // go back to 0, which stands for none.
        if (state.activeVirtualSlider == id) state.activeVirtualSlider = 0;
        if (state.openPopup == id) state.openPopup = 0;
        state.elements.erase(id);
    }
    if (panel->parent) {
        auto& siblings = panel->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), panel), siblings.end());
        // The parent's direct pointers to its tab panels are cleared too, as they would otherwise
        // outlive the panel.
        if (panel->parent->userPanel == panel) panel->parent->userPanel = nullptr;
        if (panel->parent->extension == panel) panel->parent->extension = nullptr;
    }
    state.windows.erase(std::remove(state.windows.begin(), state.windows.end(), panel), state.windows.end());
    // This destroys the panel, since the table owns it. It has to come after everything that reads
    // the panel, and the caller's pointer is dead from here on.
    state.panels.erase(panel);
    noteGuiChange();
}

// Empties a panel of its gadgets, drawings and child panels (a tab change
// empties the tab's user panel).
void clearPanelLocked(GuiPanel* panel) {
    // As in removePanelLocked, a copy is needed because the children remove themselves from the
    // list.
    for (GuiPanel* child : std::vector<GuiPanel*>(panel->children)) removePanelLocked(child);
    for (uint32_t id : panel->elements) state.elements.erase(id);
    panel->elements.clear();
    panel->decorations.clear();
    // The next one-of-N check box on the emptied panel starts a new group instead of joining one
    // whose boxes are gone.
    panel->lastBoxInGroup = false;
    noteGuiChange();
}

void resetGui() {
    std::lock_guard<std::mutex> lock(mutex);
    // Replacing the state destroys all panels and elements, so pointers and ids handed out before
    // are no longer valid.
    state = GuiState();
    misuse.clear();
}

// Returns a copy made under the lock, so the caller can read it while other calls add complaints.
std::vector<std::string> hsGuiMisuse() {
    std::lock_guard<std::mutex> lock(mutex);
    return misuse;
}

// A panel record made by the host (windows, panels, tab user panels).
GuiPanel* newPanelLocked(GuiPanel* parent, int x, int y, int width, int height, HsPanelKind kind) {
    // The table takes ownership and the caller gets a plain pointer, which it must not delete.
    auto owned = std::make_unique<GuiPanel>();
    GuiPanel* panel = owned.get();
    panel->parent = parent;
    panel->x = x;
    panel->y = y;
    panel->width = width;
    panel->height = height;
    panel->kind = kind;
    // The pointer is also the key: from here on livePanel accepts it.
    state.panels[panel] = std::move(owned);
    // A panel without a parent is a window, and entering it in state.windows is left to the
    // caller.
    if (parent) parent->children.push_back(panel);
    noteGuiChange();
    return panel;
}

// Null when the panel is not live, with the complaint already made. Without flags or an extension
// the element has no caption.
GuiElementRec* newHostElementLocked(GuiPanel* panel, HsGadgetKind kind, int x, int y, int width, int height) {
    return newElement(panel, kind, x, y, width, height, 0, nullptr, "host element");
}

uint32_t addHostButtonLocked(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text, uint32_t key) {
    GuiElementRec* e = newElement(panel, HsGadgetKind::TextButton, x, y, width, height, 0, nullptr, "host button");
    if (!e) return 0;
    setText(*e, text);
    e->g.key = key;
    return e->g.id;
}

extern "C" {

GuiPanel* vgCreatePanel(GuiPanel* parent, int x, int y, int width, int height, uint32_t flags, uint32_t, uint32_t) {
    // A call told to fail returns here, before the panel tree is touched.
    if (hostCallFails("vgCreatePanel")) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(parent)) {
        complain("vgCreatePanel: unknown parent panel");
        return nullptr;
    }
    // An empty size is refused without a complaint, unlike an unknown parent.
    if (width <= 0 || height <= 0) return nullptr;
    bool tabs = (flags & GUI_PANEL_TABS) != 0;
    GuiPanel* panel = newPanelLocked(parent, x, y, width, height, tabs ? HsPanelKind::TabPanel : HsPanelKind::Plain);
    panel->flags = flags;
    if (tabs) {
        panel->tabHeight = GUI_FONT_HEIGHT + GUI_ADD_HEIGHT + 4;
        // The user panel gets what is left under the tabs, the reverse of
        // vgGetTabPanelHeightFromUserHeight: with tabs 30 high, a height of 200 leaves 166, and
        // 166 + 30 + 4 is 200 again. Very small panels still get one pixel.
        int userHeight = std::max(1, height - panel->tabHeight - 4);
        panel->userPanel =
            newPanelLocked(panel, 2, panel->tabHeight + 2, std::max(1, width - 4), userHeight, HsPanelKind::TabUser);
    }
    return panel;
}

void vgRemovePanel(GuiPanel* panel) {
    // There is no result to report a failure with, so the answer is dropped and the removal goes
    // on.
    hostCallFails("vgRemovePanel");
    std::lock_guard<std::mutex> lock(mutex);
    // Null is accepted quietly; only a pointer that is not a live panel is a complaint.
    if (!panel) return;
    if (!livePanel(panel)) {
        complain("vgRemovePanel: unknown panel");
        return;
    }
    removePanelLocked(panel);
}

int vgGetPanelRect(GuiPanel* panel, int16_t* rectangle) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(panel) || !rectangle) {
        complain("vgGetPanelRect: unknown panel");
        return -1;
    }
    // The position is relative to the parent, not the screen, and the last two numbers are a width
    // and a height, not a far corner.
    rectangle[0] = int16_t(panel->x);
    rectangle[1] = int16_t(panel->y);
    rectangle[2] = int16_t(panel->width);
    rectangle[3] = int16_t(panel->height);
    return 0;
}

int vgGetTabPanelHeightFromUserHeight(int userHeight, int tabHeight) { return userHeight + tabHeight + 4; }

GuiPanel* vgAddTabPanelExtension(GuiPanel* tabPanel, int width, int height) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(tabPanel) || tabPanel->kind != HsPanelKind::TabPanel) {
        complain("vgAddTabPanelExtension: not a tab panel");
        return nullptr;
    }
    // A tab panel has one extension at a time: asking again removes the old one with its gadgets,
    // so pointers to it end here.
    if (tabPanel->extension) removePanelLocked(tabPanel->extension);
    // Placed against the right edge with 2 pixels left over: on a panel 400 wide, an extension of
    // 100 starts at 298.
    tabPanel->extension =
        newPanelLocked(tabPanel, tabPanel->width - 2 - width, 0, width, height, HsPanelKind::TabExtension);
    return tabPanel->extension;
}

// The pointer stays good when another tab is picked, as selectTabLocked empties the user panel and
// does not replace it.
GuiPanel* vgGetTabUserPanel(GuiPanel* tabPanel) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(tabPanel) || tabPanel->kind != HsPanelKind::TabPanel) {
        complain("vgGetTabUserPanel: not a tab panel");
        return nullptr;
    }
    return tabPanel->userPanel;
}

uint32_t vgAddTextTab(GuiPanel* tabPanel, int x, int width, int height, const char16_t* caption, uint32_t selected,
                      uint32_t) {
    if (hostCallFails("vgAddTextTab")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    // An unknown panel is let through on purpose to newElement, which makes the complaint, so the
    // kind is read from live panels only.
    if (livePanel(tabPanel) && tabPanel->kind != HsPanelKind::TabPanel) {
        complain("vgAddTextTab: not a tab panel");
        return 0;
    }
    GuiElementRec* e = newElement(tabPanel, HsGadgetKind::TextTab, x, 0, width, height, 0, nullptr, "vgAddTextTab");
    if (!e) return 0;
    setText(*e, caption);
    // Only the lowest bit of the argument decides. Other tabs on the panel are not released here;
    // selectTabLocked does that.
    e->g.pressed = (selected & 1) != 0;
    e->g.value = e->g.pressed;
    return e->g.id;
}

uint32_t vgAddImageButton(GuiPanel* panel, int x, int y, int width, int height, const void* picture, uint32_t flags,
                          GadgetExtension* extension) {
    if (hostCallFails("vgAddImageButton")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e =
        newElement(panel, HsGadgetKind::ImageButton, x, y, width, height, flags, extension, "vgAddImageButton");
    if (!e) return 0;
    e->g.twoState = (flags & GUI_BUTTON_TWO_STATE) != 0;
    // The pressed flag counts only together with the two-state flag; a plain button starts
    // released whatever its flags say.
    e->g.pressed = e->g.twoState && (flags & GUI_BUTTON_PRESSED);
    // The value repeats the pressed state as 0 or 1, because vgGetElementInfo reads the value.
    e->g.value = e->g.pressed;
    // The pixels are copied, so the element does not depend on the catalog's picture afterwards.
    copyCatalogPicture(picture, &e->picture, &e->pictureWidth, &e->pictureHeight);
    e->pictureName = catalogPictureName(picture);
    if (extension && extension->secondPicture)
        copyCatalogPicture(extension->secondPicture, &e->secondPicture, &e->secondWidth, &e->secondHeight);
    return e->g.id;
}

uint32_t vgAddTextButton(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text, uint32_t flags,
                         GadgetExtension* extension) {
    if (hostCallFails("vgAddTextButton")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e =
        newElement(panel, HsGadgetKind::TextButton, x, y, width, height, flags, extension, "vgAddTextButton");
    if (!e) return 0;
    setText(*e, text);
    e->g.twoState = (flags & GUI_BUTTON_TWO_STATE) != 0;
    e->g.pressed = e->g.twoState && (flags & GUI_BUTTON_PRESSED);
    e->g.value = e->g.pressed;
    return e->g.id;
}

uint32_t vgAddCheckBox(GuiPanel* panel, int x, int y, int width, int height, int32_t checked, uint32_t flags,
                       GadgetExtension* extension) {
    if (hostCallFails("vgAddCheckBox")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e =
        newElement(panel, HsGadgetKind::CheckBox, x, y, width, height, flags, extension, "vgAddCheckBox");
    if (!e) return 0;
    e->g.value = checked ? 1 : 0;
    e->g.checked = checked != 0;
    // Check boxes added one after another with choice 1 form a group of which one is chosen. For
    // choices 1, 1, 0, 1 the first two share a group, the third has none and ends the run, and the
    // last opens a new one. Gadgets of other kinds in between do not end it.
    if (extension && extension->choice == 1) {
        if (!panel->lastBoxInGroup) panel->lastGroup = state.nextGroup++;
        e->g.group = panel->lastGroup;
        panel->lastBoxInGroup = true;
    } else {
        panel->lastBoxInGroup = false;
    }
    return e->g.id;
}

uint32_t vgAddPopup(GuiPanel* panel, int x, int y, int width, int height, ListHead* entries, int32_t selected,
                    const char16_t* label, uint32_t flags, uint32_t) {
    if (hostCallFails("vgAddPopup")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e = newElement(panel, HsGadgetKind::Popup, x, y, width, height, flags, nullptr, "vgAddPopup");
    if (!e) return 0;
    if (label) e->g.label = utf16ToUtf8(label);
    uint32_t count = 0;
    // The count bounds the walk, so a list linked into a circle still ends after 1000 entries.
    for (ListNode* node = entries ? entries->first : nullptr; node && count < 1000; node = node->next, ++count) {
        // The cast relies on the list node standing at the very start of an entry.
        const PopupEntry* entry = reinterpret_cast<const PopupEntry*>(node);
        GuiElementRec::Entry copy;
        if (entry->kind == GUI_POPUP_TEXT) {
            copy.text = copyText(static_cast<const char16_t*>(entry->content), 512);
        } else {
            copyCatalogPicture(entry->content, &copy.picture, &copy.width, &copy.height);
        }
        // A picture entry adds an empty text here, so that both entry lists keep the same indexes.
        e->g.entries.push_back(utf16ToUtf8(copy.text.c_str()));
        e->entries.push_back(std::move(copy));
    }
    e->g.minimum = 0;
    // The range holds entry indexes, so an empty popup ends up with a maximum of -1.
    e->g.maximum = int32_t(e->entries.size()) - 1;
    e->g.value = selected;
    scrollListToShow(*e, selected);
    return e->g.id;
}

uint32_t vgAddSlider(GuiPanel* panel, int x, int y, int width, int height, int32_t minimum, int32_t maximum,
                     int32_t value, const char16_t* label, const char16_t* valueFormat, uint32_t flags,
                     GadgetExtension* extension) {
    if (hostCallFails("vgAddSlider")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e = newElement(panel, HsGadgetKind::Slider, x, y, width, height, flags, extension, "vgAddSlider");
    if (!e) return 0;
    if (label) e->g.label = utf16ToUtf8(label);
    // The format and the extension's fields are stored before the fit check below, which measures
    // the value as it will be shown.
    e->format16 = copyText(valueFormat, 64);
    e->display = extension ? extension->display : nullptr;
    e->valueWidth = extension ? extension->captionWidth : 0;
    // Frame counts shown as time are recognised by the callback's address, so a wrapper around
    // that function would not count.
    e->g.valueShownAsTime = e->display == vgSliderCallbackFramesTime;
    e->g.minimum = minimum;
    e->g.maximum = maximum;
    e->g.value = value;
    // The range has to be set before the clamp, and the clamp comes before the fit check so that
    // the value measured is the one kept.
    clampSlider(*e);
    checkSliderValueFits(*e, "vgAddSlider");
    return e->g.id;
}

uint32_t vgAddStringGadget(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text, int maxLength,
                           uint32_t flags, GadgetExtension* extension) {
    if (hostCallFails("vgAddStringGadget")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e =
        newElement(panel, HsGadgetKind::StringGadget, x, y, width, height, flags, extension, "vgAddStringGadget");
    if (!e) return 0;
    // A string gadget has no range; its maximum holds the longest text allowed, which
    // vgChangeElement applies again to later texts.
    e->g.maximum = maxLength;
    e->text16 = copyText(text, maxLength > 0 ? size_t(maxLength) : 0);
    e->g.text = utf16ToUtf8(e->text16.c_str());
    return e->g.id;
}

uint32_t vgAddTextGadget(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text, uint32_t flags,
                         GadgetExtension* extension) {
    if (hostCallFails("vgAddTextGadget")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e =
        newElement(panel, HsGadgetKind::TextGadget, x, y, width, height, flags, extension, "vgAddTextGadget");
    if (!e) return 0;
    setText(*e, text);
    return e->g.id;
}

uint32_t vgAddBar(GuiPanel* panel, int x, int y, int width, int height, int32_t maximum, int32_t value, uint32_t flags,
                  uint32_t, uint32_t) {
    if (hostCallFails("vgAddBar")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e = newElement(panel, HsGadgetKind::Bar, x, y, width, height, flags, nullptr, "vgAddBar");
    if (!e) return 0;
    e->g.minimum = 0;
    e->g.maximum = maximum;
    e->g.value = value;
    return e->g.id;
}

uint32_t vgAddVirtualSlider(GuiPanel* panel, int32_t minimum, int32_t maximum, int32_t value, uint32_t flags) {
    if (hostCallFails("vgAddVirtualSlider")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    // The slider takes no room on the panel, hence the empty rectangle; it is driven after
    // vgActivateVirtualSlider has named it.
    GuiElementRec* e =
        newElement(panel, HsGadgetKind::VirtualSlider, 0, 0, 0, 0, flags & ~2u, nullptr, "vgAddVirtualSlider");
    if (!e) return 0;
    e->g.minimum = minimum;
    e->g.maximum = maximum;
    e->g.value = value;
    clampSlider(*e);
    return e->g.id;
}

void vgActivateVirtualSlider(GuiPanel* panel) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(panel)) {
        complain("vgActivateVirtualSlider: unknown panel");
        return;
    }
    // The newest virtual slider on the panel; none: nothing to drive.
    state.activeVirtualSlider = 0;
    // Searched from the newest back: if elements 4 and 7 of 4, 7 and 9 are virtual sliders, 7 is
    // taken. Child panels are not searched.
    for (auto it = panel->elements.rbegin(); it != panel->elements.rend(); ++it) {
        GuiElementRec* e = liveElement(*it);
        if (e && e->g.kind == HsGadgetKind::VirtualSlider) {
            state.activeVirtualSlider = e->g.id;
            break;
        }
    }
    noteGuiChange();
}

uint32_t vgAddListview(GuiPanel* panel, int x, int y, int width, int height, ListHead* rows, int32_t selected,
                       uint32_t flags, uint32_t) {
    if (hostCallFails("vgAddListview")) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e = newElement(panel, HsGadgetKind::ListView, x, y, width, height, flags, nullptr, "vgAddListview");
    if (!e) return 0;
    uint32_t count = 0;
    // Bounded like the popup's list, here at 100000 rows.
    for (ListNode* node = rows ? rows->first : nullptr; node && count < 100000; node = node->next, ++count) {
        const ListViewRow* row = reinterpret_cast<const ListViewRow*>(node);
        std::u16string first = copyText(row->firstText, 512), second = copyText(row->secondText, 512);
        e->g.rows.emplace_back(utf16ToUtf8(first.c_str()), utf16ToUtf8(second.c_str()));
        // Moved only after the UTF-8 forms were made from them, since a moved-from text can no
        // longer be relied on.
        e->rows.emplace_back(std::move(first), std::move(second));
    }
    e->g.minimum = 0;
    e->g.maximum = int32_t(e->rows.size()) - 1;
    e->g.value = selected;
    // Scrolling comes after the rows are in place, as its limit depends on their number. A
    // negative selection leaves the list at its top.
    scrollListToShow(*e, selected);
    return e->g.id;
}

void vgBoxText(GuiPanel* panel, const char16_t* text, int x, int y, int width, int height, uint32_t flags) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(panel)) {
        complain("vgBoxText: unknown panel");
        return;
    }
    GuiDecoration d;
    d.kind = GuiDecoration::Text;
    d.x0 = x;
    d.y0 = y;
    // The far corner is inclusive: x 10 with a width of 50 ends at 59.
    d.x1 = x + width - 1;
    d.y1 = y + height - 1;
    d.flags = flags;
    d.text = copyText(text);
    // A text wider than its box runs past it on the screen (as the drawing
    // places it: centred, or 4 pixels in): the plug-in sizes boxes to their
    // texts.
    const bool centred = (flags & 0x200) == 0 && (flags & 0x2) != 0;
    const int room = centred ? width : width - 4;
    // The small font applies only to texts that are not centred, so a centred one is measured in
    // the normal font even with that flag set.
    const int textWidth = guiTextWidth(d.text, !centred && (flags & 0x800) ? GUI_SMALL_FONT_HEIGHT : GUI_FONT_HEIGHT);
    if (textWidth > room)
        complain("vgBoxText: \"" + utf16ToUtf8(d.text.c_str()) + "\" is " + std::to_string(textWidth) +
                 " pixels wide, its box has room for " + std::to_string(room));
    // A text that does not fit was only reported; it is still added.
    panel->decorations.push_back(std::move(d));
    noteGuiChange();
}

void vgDrawBox(GuiPanel* panel, int x0, int y0, int x1, int y1, uint32_t flags) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(panel)) {
        complain("vgDrawBox: unknown panel");
        return;
    }
    GuiDecoration d;
    d.kind = GuiDecoration::Box;
    d.x0 = x0, d.y0 = y0, d.x1 = x1, d.y1 = y1;
    d.flags = flags;
    // Decorations keep the order of the calls that made them.
    panel->decorations.push_back(std::move(d));
    noteGuiChange();
}

void vgDrawBoxNew(GuiPanel* panel, int x0, int y0, int x1, int y1, uint32_t light, uint32_t, uint32_t, uint32_t) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(panel)) {
        complain("vgDrawBoxNew: unknown panel");
        return;
    }
    GuiDecoration d;
    d.kind = GuiDecoration::Frame;
    d.x0 = x0, d.y0 = y0, d.x1 = x1, d.y1 = y1;
    // A frame keeps its first colour argument in the flags field; the other three are not used.
    d.flags = light;
    panel->decorations.push_back(std::move(d));
    noteGuiChange();
}

void vgFillBackground(GuiPanel* panel, int x0, int y0, int x1, int y1, uint32_t colour, uint32_t) {
    hostCallFails("vgFillBackground");
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(panel)) {
        complain("vgFillBackground: unknown panel");
        return;
    }
    // A fill covers what was drawn below it: pictures inside it are dropped.
    auto& list = panel->decorations;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const GuiDecoration& d) {
                                  // Only a picture wholly inside the fill goes: a fill from 0 to
                                  // 50 drops one from 10 to 19 and keeps one from 40 to 60. A
                                  // program that repeatedly fills an area and writes a picture
                                  // into it therefore does not pile up pictures.
                                  return d.kind == GuiDecoration::Picture && d.x0 >= x0 && d.y0 >= y0 && d.x1 <= x1 &&
                                         d.y1 <= y1;
                              }),
               list.end());
    GuiDecoration d;
    d.kind = GuiDecoration::Fill;
    d.x0 = x0, d.y0 = y0, d.x1 = x1, d.y1 = y1;
    d.flags = colour;
    list.push_back(std::move(d));
    noteGuiChange();
}

int vgChangeElement(GuiPanel* panel, uint32_t element, uint32_t attribute, uintptr_t value, int) {
    if (hostCallFails("vgChangeElement")) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e = elementOn(panel, element, "vgChangeElement");
    if (!e) return -1;
    // Numbers arrive in a pointer-sized argument, and its low 32 bits are read as signed:
    // 0xFFFFFFFF is -1.
    int32_t number = int32_t(uint32_t(value));
    HsGadgetKind kind = e->g.kind;
    // The single equals signs in the cases below are meant: each stores whether the attribute
    // suits the element's kind and tests it at once. Nothing is written when it does not.
    bool done = true;
    switch (attribute) {
    case GUI_ATTR_BAR_VALUE:
        if ((done = kind == HsGadgetKind::Bar)) e->g.value = number;
        break;
    case GUI_ATTR_LIST_SELECTION:
        if ((done = kind == HsGadgetKind::ListView)) {
            e->g.value = number;
            // The selection is brought into view, so the first shown row may change along with it.
            scrollListToShow(*e, number);
        }
        break;
    case GUI_ATTR_POPUP_INDEX:
        if ((done = kind == HsGadgetKind::Popup)) e->g.value = number;
        break;
    case GUI_ATTR_SLIDER_MIN:
    case GUI_ATTR_SLIDER_MAX:
    case GUI_ATTR_SLIDER_VALUE:
        done = kind == HsGadgetKind::Slider || kind == HsGadgetKind::VirtualSlider;
        if (done) {
            if (attribute == GUI_ATTR_SLIDER_MIN) e->g.minimum = number;
            if (attribute == GUI_ATTR_SLIDER_MAX) e->g.maximum = number;
            if (attribute == GUI_ATTR_SLIDER_VALUE) e->g.value = number;
            // Each change clamps at once, so the order of calls matters: to show 80 on a slider of
            // 0 to 50, the maximum has to be raised first, or the value is cut to 50 and stays
            // there.
            clampSlider(*e);
            checkSliderValueFits(*e, "vgChangeElement");
        }
        break;
    case GUI_ATTR_STRING_TEXT:
        if ((done = kind == HsGadgetKind::StringGadget)) {
            size_t limit = e->g.maximum > 0 ? size_t(e->g.maximum) : 4096;
            // For text attributes the argument is a pointer, and the text is copied during the
            // call.
            e->text16 = copyText(reinterpret_cast<const char16_t*>(value), limit);
            e->g.text = utf16ToUtf8(e->text16.c_str());
        }
        break;
    case GUI_ATTR_TEXT:
        if ((done = kind == HsGadgetKind::TextGadget || kind == HsGadgetKind::TextButton))
            setText(*e, reinterpret_cast<const char16_t*>(value));
        break;
    case GUI_ATTR_KEY: e->g.key = uint32_t(value); break;
    case GUI_ATTR_CHECKED:
        if ((done = kind == HsGadgetKind::CheckBox)) {
            e->g.value = number ? 1 : 0;
            e->g.checked = number != 0;
        }
        break;
    case GUI_ATTR_HELP_CATALOG:
        e->g.hasHelpCatalog = value != 0;
        // Only the pointer is kept; the strings are neither copied nor owned by the element.
        e->helpStrings = reinterpret_cast<ResStrings*>(value);
        break;
    case GUI_ATTR_HELP_NUMBER: e->g.help = number; break;
    default: done = false;
    }
    // A mismatch is reported and returns before the version is raised, as nothing changed.
    if (!done) {
        complain("vgChangeElement: element " + std::to_string(element) + " has no attribute " +
                 std::to_string(attribute));
        return -1;
    }
    noteGuiChange();
    return 0;
}

int vgGetElementInfo(GuiPanel* panel, uint32_t element, uint32_t attribute, int32_t* value) {
    if (hostCallFails("vgGetElementInfo")) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    GuiElementRec* e = elementOn(panel, element, "vgGetElementInfo");
    // A missing output pointer fails without a complaint, while elementOn has already reported a
    // bad element.
    if (!e || !value) return -1;
    switch (attribute) {
    // These share one field, which the checked state, the list and popup index, the bar and the
    // slider all keep up to date.
    case GUI_ATTR_BAR_VALUE:
    case GUI_ATTR_LIST_SELECTION:
    case GUI_ATTR_POPUP_INDEX:
    case GUI_ATTR_SLIDER_VALUE:
    case GUI_ATTR_CHECKED: *value = e->g.value; return 0;
    case GUI_ATTR_SLIDER_MIN: *value = e->g.minimum; return 0;
    case GUI_ATTR_SLIDER_MAX: *value = e->g.maximum; return 0;
    case GUI_ATTR_KEY: *value = int32_t(e->g.key); return 0;
    default: complain("vgGetElementInfo: no attribute " + std::to_string(attribute)); return -1;
    }
}

void vgEnableElement(GuiPanel* panel, uint32_t element) {
    // As in vgRemovePanel, the answer is dropped because there is no result to carry it.
    hostCallFails("vgEnableElement");
    std::lock_guard<std::mutex> lock(mutex);
    if (GuiElementRec* e = elementOn(panel, element, "vgEnableElement")) {
        e->g.enabled = true;
        noteGuiChange();
    }
}

void vgDisableElement(GuiPanel* panel, uint32_t element) {
    hostCallFails("vgDisableElement");
    std::lock_guard<std::mutex> lock(mutex);
    if (GuiElementRec* e = elementOn(panel, element, "vgDisableElement")) {
        e->g.enabled = false;
        noteGuiChange();
    }
}

void vgActivateElement(GuiPanel* panel, uint32_t element) {
    hostCallFails("vgActivateElement");
    std::lock_guard<std::mutex> lock(mutex);
    if (GuiElementRec* e = elementOn(panel, element, "vgActivateElement")) {
        // Any other gadget draws a complaint but is still marked pressed. Only the shown state
        // changes here; no message is queued.
        if (!isButton(*e) || !e->g.twoState) complain("vgActivateElement: not a two-state button");
        e->g.pressed = true;
        e->g.value = 1;
        noteGuiChange();
    }
}

void vgInactivateElement(GuiPanel* panel, uint32_t element) {
    hostCallFails("vgInactivateElement");
    std::lock_guard<std::mutex> lock(mutex);
    if (GuiElementRec* e = elementOn(panel, element, "vgInactivateElement")) {
        if (!isButton(*e) || !e->g.twoState) complain("vgInactivateElement: not a two-state button");
        e->g.pressed = false;
        e->g.value = 0;
        noteGuiChange();
    }
}

GadgetExtension* vgAllocGadExt(void) {
    if (hostCallFails("vgAllocGadExt")) return nullptr;
    // Zeroed memory matters: the calls that add gadgets read a null caption, display or picture as
    // not given, so the caller fills in only what it needs.
    return static_cast<GadgetExtension*>(std::calloc(1, sizeof(GadgetExtension)));
}

// Can follow directly after the gadget is added: what the element needs from the extension, such
// as caption and pictures, has been copied by then.
void vgFreeGadExt(GadgetExtension* extension) { std::free(extension); }

GuiPicture* vgAllocImage(int kind, int width, int height) {
    if (hostCallFails("vgAllocImage")) return nullptr;
    // The bounds keep the sizes within the 16-bit fields below and the pixel memory at no more
    // than 8192 x 8192 x 4 bytes.
    if (kind != 2 || width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
    GuiPicture* picture = static_cast<GuiPicture*>(std::calloc(1, sizeof(GuiPicture)));
    if (!picture) return nullptr;
    // Four bytes for each pixel, all zero at first.
    picture->pixels = std::calloc(size_t(width) * size_t(height), 4);
    if (!picture->pixels) {
        // Without pixels the record is given back as well, so a failure leaks nothing.
        std::free(picture);
        return nullptr;
    }
    picture->hostValue = 2;
    picture->width = uint16_t(width);
    picture->height = uint16_t(height);
    // The default format: vgWriteImage converts such pixels with vgYUV2RGB unless the caller sets
    // one of the other formats it tests for.
    picture->formatFlags = GUI_PICTURE_COLOUR_WORDS;
    return picture;
}

void vgFreeImage(GuiPicture* picture) {
    if (!picture) return;
    // The pixels go first, as their address is held in the record.
    std::free(picture->pixels);
    std::free(picture);
}

int vgWriteImage(GuiPanel* panel, const GuiPicture* picture, int x, int y) {
    if (hostCallFails("vgWriteImage")) return -1;
    if (!picture || !picture->pixels || picture->width == 0 || picture->height == 0) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    if (!livePanel(panel)) {
        complain("vgWriteImage: unknown panel");
        return -1;
    }
    GuiDecoration d;
    d.kind = GuiDecoration::Picture;
    d.x0 = x;
    d.y0 = y;
    d.x1 = x + picture->width - 1;
    d.y1 = y + picture->height - 1;
    size_t count = size_t(picture->width) * picture->height;
    // The decoration gets pixels of its own, so the caller may free or reuse the picture after the
    // call.
    d.argb.resize(count);
    // Tested first, so this format wins if both flags are set; its words are already 0xAARRGGBB
    // and need no conversion.
    if (picture->formatFlags & GUI_PICTURE_ARGB) {
        std::memcpy(d.argb.data(), picture->pixels, count * 4);
    } else if (picture->formatFlags & GUI_PICTURE_RGB565) {
        const uint8_t* p = static_cast<const uint8_t*>(picture->pixels);
        for (size_t i = 0; i < count; ++i) {
            // Three bytes a pixel: alpha, then the colour's low and high byte. The bytes 0x80,
            // 0x00, 0xF8 give alpha 0x80 and colour 0xF800, which is full red, so the result is
            // 0x80FF0000.
            uint32_t a = p[3 * i], v = uint32_t(p[3 * i + 1]) | uint32_t(p[3 * i + 2]) << 8;
            uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            // Scaled so that the largest 5-bit or 6-bit value becomes exactly 255, which a plain
            // shift would miss.
            d.argb[i] = a << 24 | (r * 255 / 31) << 16 | (g * 255 / 63) << 8 | (b * 255 / 31);
        }
    } else {
        const uint32_t* words = static_cast<const uint32_t*>(picture->pixels);
        for (size_t i = 0; i < count; ++i) {
            uint32_t rgba = vgYUV2RGB(words[i]);
            // The converted word has its alpha in the lowest byte and is rotated as in
            // copyCatalogPicture.
            d.argb[i] = (rgba << 24) | (rgba >> 8);
        }
    }
    panel->decorations.push_back(std::move(d));
    noteGuiChange();
    return 0;
}

int vgGetVGAScreenFormat(void) {
    // The project belongs to the host's state, so its lock is taken here and not the GUI's.
    std::lock_guard<std::mutex> lock(hostMutex());
    return hostProject().vgaScreenFormat;
}
int vgGetVideoMode(void) { return 0; }
int vgGetDVIMode(void) { return 0; }

}  // extern "C"

// Used by gui_input.cpp when a tab is picked.
void selectTabLocked(GuiElementRec& tab) {
    GuiPanel* tabPanel = tab.panel;
    for (uint32_t id : tabPanel->elements) {
        GuiElementRec* other = liveElement(id);
        if (other && other->g.kind == HsGadgetKind::TextTab) {
            // Exactly the given tab ends up pressed and all others on the panel are released,
            // whatever was set before.
            other->g.pressed = other == &tab;
            other->g.value = other->g.pressed;
        }
    }
    // The old tab's gadgets are erased, so ids and element pointers from the user panel are dead
    // afterwards. The tab itself lies on the tab panel and survives.
    if (tabPanel->userPanel) clearPanelLocked(tabPanel->userPanel);
}
