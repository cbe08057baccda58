// The control interface's queries of the GUI model: the gadgets and panels
// of the open windows, a gadget by address or id, the model's version.
#include <algorithm>

#include "hostsim/gui_input_parts.h"
#include "hostsim/gui_model.h"
#include "hostsim/text16.h"

namespace {

// Answers questions about the GUI model by copying what it holds into plain records. Each public
// query holds guiMutex for its whole run, so a result is consistent in itself and stays usable
// after the model moves on. The two helpers in the unnamed namespace run under the lock that their
// caller already took.
int windowIndex(GuiPanel* window) {
    auto& w = guiState().windows;
    auto it = std::find(w.begin(), w.end(), window);
    return it == w.end() ? -1 : int(it - w.begin());
}

// Walks the tree depth first, a panel before its children, so the flat list with its depths is
// enough to rebuild the nesting.
void listPanels(GuiPanel* panel, int depth, std::vector<HsPanelInfo>* out) {
    HsPanelInfo info;
    info.kind = panel->kind;
    panelScreenRect(panel, &info.rect.x, &info.rect.y);
    info.rect.width = panel->width;
    info.rect.height = panel->height;
    // Windows keep the flags of their request in a field of their own.
    info.flags = panel->kind == HsPanelKind::Window ? panel->windowFlags : panel->flags;
    info.title = utf16ToUtf8(panel->title.c_str());
    info.depth = depth;
    out->push_back(info);
    for (GuiPanel* child : panel->children) listPanels(child, depth + 1, out);
}

}  // namespace

// Gadgets come out by window, oldest window first, and by id within a window. Elements 1001 and
// 1003 in window 1 and 1002 in window 0 give 1002, 1001, 1003.
std::vector<HsGadget> hsGadgets() {
    std::lock_guard<std::mutex> lock(guiMutex());
    std::vector<std::pair<int, HsGadget>> sorted;
    for (auto& entry : guiState().elements) {
        int index = windowIndex(windowOf(entry.second.panel));
        // An element whose window is not in the open list has index -1 and is left out.
        if (index >= 0) sorted.emplace_back(index, entry.second.g);
    }
    // The sort must be stable: it compares only window indexes and relies on the map's id order
    // for the rest.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HsGadget> out;
    for (auto& s : sorted) out.push_back(s.second);
    return out;
}

std::vector<HsPanelInfo> hsPanels() {
    std::lock_guard<std::mutex> lock(guiMutex());
    std::vector<HsPanelInfo> out;
    for (GuiPanel* window : guiState().windows) listPanels(window, 0, &out);
    return out;
}

int hsOpenWindows() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return int(guiState().windows.size());
}

bool hsFindGadget(const std::string& address, HsGadget* gadget, std::string* error) {
    // Takes the message when the caller passes no error string, so that findLocked gets a real one
    // to write to.
    std::string ignored;
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = gui_input::findLocked(address, error ? error : &ignored);
    if (!e) return false;
    if (gadget) *gadget = e->g;
    return true;
}

bool hsGadgetById(uint32_t id, HsGadget* gadget) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = liveElement(id);
    if (!e) return false;
    if (gadget) *gadget = e->g;
    return true;
}

uint64_t hsGuiVersion() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return guiState().version;
}
