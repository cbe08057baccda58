// Help for a person at the desktop window: the help text of the gadget
// under the pointer and the shortcuts of the newest window.
#include <cstdio>

#include "host/res.h"
#include "hostsim/gui_model.h"
#include "hostsim/text16.h"

namespace {

bool contains(const HsRect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

std::string helpOf(const GuiElementRec& e) {
    if (!e.g.help || !e.helpStrings) return "";
    const char16_t* text = resGetString(e.helpStrings, e.g.help);
    return text ? utf16ToUtf8(text) : "";
}

// A shortcut as a person reads it: "Ctrl+Shift+B", "F1", "Return".
std::string keyName(uint32_t key) {
    std::string name;
    if (key & GUI_MOD_CTRL) name += "Ctrl+";
    if (key & (GUI_MOD_ALT | GUI_MOD_ALT2)) name += "Alt+";
    if (key & (GUI_MOD_SHIFT | GUI_MOD_SHIFT2)) name += "Shift+";
    uint32_t code = key & 0xFFFF;
    static const std::pair<uint32_t, const char*> names[] = {
        {GUI_KEY_TAB, "Tab"},        {GUI_KEY_BACKSPACE, "Backspace"}, {GUI_KEY_DELETE, "Delete"},
        {GUI_KEY_CONFIRM, "Return"}, {GUI_KEY_UP, "Up"},               {GUI_KEY_DOWN, "Down"},
        {GUI_KEY_LEFT, "Left"},      {GUI_KEY_RIGHT, "Right"},         {GUI_KEY_INSERT, "Insert"},
        {GUI_KEY_HOME, "Home"},      {GUI_KEY_END, "End"},             {GUI_KEY_PAGE_UP, "Page Up"},
        {GUI_KEY_PAGE_DOWN, "Page Down"}, {GUI_KEY_ESCAPE, "Escape"},  {' ', "Space"}};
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
    std::string text;
    // The last one drawn at the point is the one seen.
    for (auto& entry : s.elements) {
        const GuiElementRec& e = entry.second;
        if (windowOf(e.panel) == window && e.g.kind != HsGadgetKind::VirtualSlider && contains(e.g.rect, x, y))
            text = helpOf(e);
    }
    return text;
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
        std::string what = helpOf(e);
        if (what.empty()) what = e.g.text.empty() ? e.g.label : e.g.text;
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
