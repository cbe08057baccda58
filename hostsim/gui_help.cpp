// Help for a person at the desktop window: what the gadget under the
// pointer does and the shortcuts of the newest window, each told by the
// gadget's help text, else its caption, its picture's name, or its row's
// caption with its kind.
#include <cstdio>

#include "host/res.h"
#include "hostsim/gui_input.h"
#include "hostsim/gui_model.h"
#include "hostsim/text16.h"

namespace {

bool contains(const HsRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height; }

std::string helpOf(const GuiElementRec& e) {
    if (!e.g.help || !e.helpStrings) return "";
    const char16_t* text = resGetString(e.helpStrings, e.g.help);
    return text ? utf16ToUtf8(text) : "";
}

// The words a gadget carries itself: a button's or tab's text, else the
// caption or label beside it.
std::string captionOf(const GuiElementRec& e) { return e.g.text.empty() ? e.g.label : e.g.text; }

// The caption of the gadget's row: the nearest caption to its left on the
// same panel and row, a gadget's or a boxed text's ("" when none).
std::string rowCaption(const GuiState& s, const GuiElementRec& e) {
    const int middle = e.g.rect.y + e.g.rect.height / 2;
    std::string caption;
    int nearest = -1;
    // A candidate ends at `right` (exclusive) and spans rows y0 to y1.
    auto consider = [&](int right, int y0, int y1, const std::string& text) {
        if (text.empty() || middle < y0 || middle > y1 || right > e.g.rect.x || right <= nearest) return;
        nearest = right;
        caption = text;
    };
    for (const auto& entry : s.elements) {
        const GuiElementRec& other = entry.second;
        // A slider's label names that slider only.
        if (&other == &e || other.panel != e.panel || other.g.kind == HsGadgetKind::Slider) continue;
        const HsRect& r = other.g.rect;
        consider(r.x + r.width, r.y, r.y + r.height - 1, captionOf(other));
    }
    int px = 0, py = 0;
    panelScreenRect(e.panel, &px, &py);
    for (const GuiDecoration& d : e.panel->decorations)
        if (d.kind == GuiDecoration::Text) consider(px + d.x1 + 1, py + d.y0, py + d.y1, utf16ToUtf8(d.text.c_str()));
    return caption;
}

// What kind of gadget it is, as a person would say it.
std::string kindPhrase(const GuiElementRec& e) {
    switch (e.g.kind) {
    case HsGadgetKind::CheckBox: return "check box";
    case HsGadgetKind::Slider: {
        // The ends as the slider shows its value (a time, say).
        GuiElementRec end = e;
        end.g.value = e.g.minimum;
        std::string from = utf16ToUtf8(sliderValueText(end).c_str());
        end.g.value = e.g.maximum;
        return "slider, " + from + " to " + utf16ToUtf8(sliderValueText(end).c_str());
    }
    case HsGadgetKind::Popup: {
        std::string texts;
        for (const auto& entry : e.entries) {
            if (entry.text.empty()) return "choice of " + std::to_string(e.entries.size()) + " pictures";
            texts += (texts.empty() ? "" : ", ") + utf16ToUtf8(entry.text.c_str());
        }
        return "choice: " + texts;
    }
    case HsGadgetKind::StringGadget: return "text field";
    case HsGadgetKind::ListView: return "list, a click chooses its row";
    default: return "button";
    }
}

// What a gadget does, in words: its name, which is its help text, else its
// own caption (a tab's as "the ... tab"), else its picture's name; a gadget
// without one is told by its row's caption with its kind, and a slider or a
// popup, which shows a value rather than words, by its name with its kind
// ("Border width: slider, 1 to 20").
std::string describe(const GuiState& s, const GuiElementRec& e) {
    std::string name = helpOf(e);
    if (name.empty()) {
        name = captionOf(e);
        if (!name.empty() && e.g.kind == HsGadgetKind::TextTab) return "the " + name + " tab";
    }
    if (name.empty()) name = e.pictureName;
    const bool showsAValue = e.g.kind == HsGadgetKind::Slider || e.g.kind == HsGadgetKind::Popup;
    if (!name.empty() && !showsAValue) return name;
    if (name.empty()) name = rowCaption(s, e);
    return name.empty() ? kindPhrase(e) : name + ": " + kindPhrase(e);
}

// Gadgets whose words are on them show no more on a rest of the pointer.
bool speaksForItself(const GuiElementRec& e) {
    return e.g.kind == HsGadgetKind::TextButton || e.g.kind == HsGadgetKind::TextGadget ||
           e.g.kind == HsGadgetKind::Bar;
}

// A shortcut as a person reads it: "Ctrl+Shift+B", "F1", "Return".
std::string keyName(uint32_t key) {
    std::string name;
    if (key & GUI_MOD_CTRL) name += "Ctrl+";
    if (key & (GUI_MOD_ALT | GUI_MOD_ALT2)) name += "Alt+";
    if (key & (GUI_MOD_SHIFT | GUI_MOD_SHIFT2)) name += "Shift+";
    uint32_t code = key & 0xFFFF;
    static const std::pair<uint32_t, const char*> names[] = {{GUI_KEY_TAB, "Tab"},
                                                             {GUI_KEY_BACKSPACE, "Backspace"},
                                                             {GUI_KEY_DELETE, "Delete"},
                                                             {GUI_KEY_CONFIRM, "Return"},
                                                             {GUI_KEY_UP, "Up"},
                                                             {GUI_KEY_DOWN, "Down"},
                                                             {GUI_KEY_LEFT, "Left"},
                                                             {GUI_KEY_RIGHT, "Right"},
                                                             {GUI_KEY_INSERT, "Insert"},
                                                             {GUI_KEY_HOME, "Home"},
                                                             {GUI_KEY_END, "End"},
                                                             {GUI_KEY_PAGE_UP, "Page Up"},
                                                             {GUI_KEY_PAGE_DOWN, "Page Down"},
                                                             {GUI_KEY_ESCAPE, "Escape"},
                                                             {' ', "Space"}};
    for (const auto& n : names)
        if (code == n.first) return name + n.second;
    if (code >= GUI_KEY_F1 && code < GUI_KEY_F1 + 12) return name + "F" + std::to_string(code - GUI_KEY_F1 + 1);
    if (code >= 33 && code < 127) return name + char(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(code));
    return name + hex;
}

}  // namespace

std::string hsHelpTextAt(int x, int y) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiState& s = guiState();
    if (s.windows.empty()) return "";
    GuiPanel* window = s.windows.back();
    const GuiElementRec* seen = nullptr;
    // The last one drawn at the point is the one seen.
    for (auto& entry : s.elements) {
        const GuiElementRec& e = entry.second;
        if (windowOf(e.panel) == window && e.g.kind != HsGadgetKind::VirtualSlider && contains(e.g.rect, x, y))
            seen = &e;
    }
    if (!seen) return "";
    return speaksForItself(*seen) ? helpOf(*seen) : describe(s, *seen);
}

std::vector<std::pair<std::string, std::string>> hsShortcuts() {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiState& s = guiState();
    std::vector<std::pair<std::string, std::string>> out;
    if (s.windows.empty()) return out;
    GuiPanel* window = s.windows.back();
    for (auto& entry : s.elements) {
        const GuiElementRec& e = entry.second;
        if (windowOf(e.panel) != window || !e.g.key || !e.g.enabled) continue;
        std::string what = describe(s, e);
        out.emplace_back(keyName(e.g.key), what.substr(0, what.find('\n')));
    }
    return out;
}

bool hsTypingIntoHostField() {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiState& s = guiState();
    GuiElementRec* field = liveElement(s.textField);
    return field && !s.windows.empty() && windowOf(field->panel) == s.windows.back();
}
