// What a click, a choice, a slide or a key does to the newest window's
// gadgets, the same for a script's steps and the desktop window's events:
// the shown state changes as the host shows it, and the messages it sends.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hostsim/gui_input.h"
#include "hostsim/gui_input_parts.h"
#include "hostsim/gui_model.h"

namespace gui_input {

namespace {

// Base 0 lets strtoull read "12", "0x0C" and "014" all as 12. The whole text has to be used up,
// and *value is left untouched on failure.
bool parseNumber(const std::string& text, uint32_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoull sets errno only on overflow and never clears it, so an ERANGE left by an earlier
    // call would otherwise reject a good number.
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // A number that does not fit is no gadget's, rather than another's cut.
    if (!end || *end || errno == ERANGE || v > UINT32_MAX || text[0] == '-') return false;
    *value = uint32_t(v);
    return true;
}

// Does the gadget answer to the address (see hsFindGadget)?
bool matches(const GuiElementRec& e, const GuiPanel* window, const std::string& address) {
    // An id of 0 stands for a window without such a gadget, so "ok" then matches nothing.
    if (address == "ok") return window->okElement && e.g.id == window->okElement;
    if (address == "cancel") return window->cancelElement && e.g.id == window->cancelElement;
    if (address.rfind("key:", 0) == 0) {
        std::string k = address.substr(4);
        uint32_t key = 0;
        // A single character is taken as its character code, so "key:5" means 53 and not 5. The
        // cast keeps a byte above 127 from turning into a huge key through sign extension.
        if (k.size() == 1) key = uint8_t(k[0]);
        else if (!parseNumber(k, &key)) return false;
        // The whole key is compared, modifier bits included, which is stricter than the matching
        // in shortcutLocked.
        return e.g.key == key;
    }
    if (address.rfind("help:", 0) == 0) {
        uint32_t help = 0;
        return parseNumber(address.substr(5), &help) && e.g.help == int(help);
    }
    if (address.rfind("kind:", 0) == 0) {
        // The kind's number indexes this table, so its order has to follow HsGadgetKind, and a new
        // kind needs its name added here.
        static const char* names[] = {"checkBox",      "imageButton",  "textButton", "slider",
                                      "popup",         "stringGadget", "textGadget", "bar",
                                      "virtualSlider", "listView",     "textTab"};
        return address.substr(5) == names[int(e.g.kind)];
    }
    // Without the test for an empty address, "" would match every gadget that lacks a text or a
    // label.
    return !address.empty() && (e.g.text == address || e.g.label == address);
}

// Shortcut modifiers as sets: bit 0 Shift, 1 Ctrl, 2 Alt.
int modifierSet(uint32_t key) {
    // The two Shift bits fold into one, and so do the two Alt bits, so a shortcut set with either
    // answers to both. GUI_MOD_CTRL with GUI_MOD_SHIFT2 gives 2 | 1 = 3, the same as with
    // GUI_MOD_SHIFT.
    int set = 0;
    if (key & (GUI_MOD_SHIFT | GUI_MOD_SHIFT2)) set |= 1;
    if (key & GUI_MOD_CTRL) set |= 2;
    if (key & (GUI_MOD_ALT | GUI_MOD_ALT2)) set |= 4;
    return set;
}

}  // namespace

GuiMessage closeMessage(uint16_t type) {
    GuiMessage m;
    // Messages are queued as raw bytes of the full size, so the fields a type does not use are
    // zeroed rather than left with stack contents. The other builders here start from this one for
    // that reason.
    std::memset(&m, 0, sizeof m);
    m.type = type;
    return m;
}

GuiMessage gadgetMessage(uint32_t id, uint16_t subType, int32_t value) {
    GuiMessage m = closeMessage(GUI_MSG_GADGET);
    m.gadget.element = int32_t(id);
    m.gadget.subType = subType;
    m.gadget.value = value;
    return m;
}

GuiMessage keyMessage(uint16_t code, bool released) {
    GuiMessage m = closeMessage(GUI_MSG_KEY);
    m.key.code = code;
    m.key.qualifier = released ? GUI_KEY_RELEASED : 0;
    return m;
}

GuiMessage moveMessage(int x, int y) {
    GuiMessage m = closeMessage(GUI_MSG_POINTER_MOVE);
    m.move.x = uint16_t(x);
    m.move.y = uint16_t(y);
    return m;
}

GuiMessage buttonMessage(int number, int x, int y) {
    GuiMessage m = closeMessage(GUI_MSG_BUTTON);
    m.button.number = uint16_t(number);
    m.button.x = uint16_t(x);
    m.button.y = uint16_t(y);
    return m;
}

GuiPanel* newestWindow() {
    // The window list is shared state, so callers hold the GUI lock. The last entry is the newest
    // window.
    auto& windows = guiState().windows;
    return windows.empty() ? nullptr : windows.back();
}

// Gadgets on panels nested in the window count too, since windowOf is what gets compared. The
// order is that of the element container, and the shortcut, list and check box searches below
// depend on it. The pointers refer to the records themselves, so they must not be kept past a
// gadget's removal.
std::vector<GuiElementRec*> elementsOf(GuiPanel* window) {
    std::vector<GuiElementRec*> out;
    for (auto& entry : guiState().elements)
        if (windowOf(entry.second.panel) == window) out.push_back(&entry.second);
    return out;
}

GuiElementRec* findLocked(const std::string& address, std::string* error) {
    GuiPanel* window = newestWindow();
    if (!window) {
        *error = "no window is open for \"" + address + "\"";
        return nullptr;
    }
    std::vector<GuiElementRec*> found, enabled;
    for (GuiElementRec* e : elementsOf(window))
        if (matches(*e, window, address)) {
            found.push_back(e);
            if (e->g.enabled) enabled.push_back(e);
        }
    if (found.empty()) {
        *error = "no gadget \"" + address + "\" in the newest window";
        return nullptr;
    }
    // Of several matches, a sole enabled one wins: with one "Apply" enabled and another disabled,
    // the enabled one is taken, while two enabled ones are an error. A single match is returned
    // even when disabled, so that the press or choice can report that as the reason.
    if (found.size() > 1 && enabled.size() == 1) return enabled[0];
    if (found.size() > 1) {
        *error = std::to_string(found.size()) + " gadgets answer to \"" + address + "\"";
        return nullptr;
    }
    return found[0];
}

std::string quotedName(const GuiElementRec& e) { return "\"" + (e.g.text.empty() ? e.g.label : e.g.text) + "\""; }

// Changes the gadget first and then appends the message that tells of it. True does not promise a
// message: a tab already shown gives none, so callers check whether out is empty. On failure the
// state and out are unchanged.
bool pressLocked(GuiElementRec& e, std::vector<GuiMessage>* out, std::string* error) {
    if (!e.g.enabled) {
        *error = "gadget " + quotedName(e) + " is disabled";
        return false;
    }
    switch (e.g.kind) {
    case HsGadgetKind::CheckBox:
        // Group 0 is a box on its own, which toggles. In a group the pressed box ends up ticked
        // and the others cleared, so pressing the ticked one again leaves it ticked and still
        // sends 1.
        if (e.g.group) {
            for (GuiElementRec* other : elementsOf(windowOf(e.panel)))
                if (other->g.kind == HsGadgetKind::CheckBox && other->g.group == e.g.group) {
                    other->g.checked = other == &e;
                    other->g.value = other->g.checked;
                }
        } else {
            e.g.checked = !e.g.checked;
            e.g.value = e.g.checked;
        }
        out->push_back(gadgetMessage(e.g.id, 0, e.g.value));
        break;
    case HsGadgetKind::ImageButton:
    case HsGadgetKind::TextButton:
        if (e.g.twoState) {
            e.g.pressed = !e.g.pressed;
            e.g.value = e.g.pressed;
        }
        // A plain button reports 0 whatever its stored value is; only a two-state button reports
        // the state it has just taken.
        out->push_back(gadgetMessage(e.g.id, 0, e.g.twoState ? e.g.value : 0));
        break;
    case HsGadgetKind::TextTab:
        if (e.g.pressed) return true;  // the tab shown already: nothing changes
        selectTabLocked(e);
        out->push_back(gadgetMessage(e.g.id, 0, 1));
        break;
    // A press does not alter the value of these kinds; the message only reports the current one.
    // Picking another entry is the work of chooseLocked.
    case HsGadgetKind::StringGadget:
    case HsGadgetKind::Popup:
    case HsGadgetKind::ListView: out->push_back(gadgetMessage(e.g.id, 0, e.g.value)); break;
    default: *error = "gadget " + quotedName(e) + " cannot be pressed"; return false;
    }
    noteGuiChange();
    return true;
}

bool chooseLocked(GuiElementRec& e, int32_t index, std::vector<GuiMessage>* out, std::string* error) {
    if (!e.g.enabled) {
        *error = "gadget \"" + e.g.label + "\" is disabled";
        return false;
    }
    if (e.g.kind == HsGadgetKind::CheckBox) {
        // Any index other than 0 ticks the box. Unlike a press, index 0 can clear the ticked box
        // of a group, which leaves the group with no tick.
        e.g.checked = index != 0;
        e.g.value = e.g.checked;
        if (e.g.group && e.g.checked)
            for (GuiElementRec* other : elementsOf(windowOf(e.panel)))
                if (other != &e && other->g.kind == HsGadgetKind::CheckBox && other->g.group == e.g.group)
                    other->g.checked = false, other->g.value = 0;
        out->push_back(gadgetMessage(e.g.id, 0, e.g.value));
    } else if (e.g.kind == HsGadgetKind::Popup || e.g.kind == HsGadgetKind::ListView) {
        // The maximum is itself a valid index: with a maximum of 2, entries 0, 1 and 2 are
        // accepted and 3 is refused before anything changes.
        if (index < 0 || index > e.g.maximum) {
            *error = "gadget \"" + e.g.label + "\" has no entry " + std::to_string(index);
            return false;
        }
        e.g.value = index;
        out->push_back(gadgetMessage(e.g.id, 0, index));
    } else {
        *error = "gadget " + quotedName(e) + " has no entries to choose from";
        return false;
    }
    noteGuiChange();
    return true;
}

int32_t clampToRange(const GuiElementRec& e, int32_t v) {
    // With a range of 1 to 20, 25 becomes 20 and -3 becomes 1. A maximum below the minimum means
    // there is no usable range, and the value passes through as it is.
    return e.g.maximum >= e.g.minimum ? std::min(std::max(v, e.g.minimum), e.g.maximum) : v;
}

// Plays a slide as the messages a drag would give. From 5 in a range of 1 to 20, a pressed path of
// 8 and 30 that ends in a release sends press 5, move 8, move 20 and release 20; ending in a
// cancel, it sends cancel 5 last and the value is 5 again.
bool slideLocked(GuiElementRec& e, const std::vector<int32_t>& path, SlideEnd end, bool pressFirst,
                 std::vector<GuiMessage>* out, std::string* error) {
    if (e.g.kind != HsGadgetKind::Slider && e.g.kind != HsGadgetKind::VirtualSlider) {
        *error = "gadget \"" + e.g.text + e.g.label + "\" is not a slider";
        return false;
    }
    if (!e.g.enabled) {
        *error = "slider \"" + e.g.label + "\" is disabled";
        return false;
    }
    // Read before the path is walked, because the moves overwrite the value that a cancel has to
    // bring back.
    int32_t start = e.g.value;
    if (pressFirst) out->push_back(gadgetMessage(e.g.id, GUI_SLIDER_PRESS, start));
    GuiState& s = guiState();
    // A hold outlasts this call, so the slider and its starting value go into the shared state,
    // where resolveKeyLocked finds them when Escape comes. Releasing or cancelling that slider
    // drops the record, so a later Escape has its usual meaning again.
    if (end == SlideEnd::Hold && pressFirst) {
        s.scriptHeldSlider = e.g.id;
        s.scriptHeldStart = start;
    } else if (s.scriptHeldSlider == e.g.id) {
        s.scriptHeldSlider = 0;
    }
    for (int32_t v : path) {
        e.g.value = clampToRange(e, v);
        out->push_back(gadgetMessage(e.g.id, GUI_SLIDER_MOVE, e.g.value));
    }
    if (end == SlideEnd::Cancel) {
        e.g.value = start;
        out->push_back(gadgetMessage(e.g.id, GUI_SLIDER_CANCEL, start));
    } else if (end == SlideEnd::Release) {
        out->push_back(gadgetMessage(e.g.id, GUI_SLIDER_RELEASE, e.g.value));
    }
    noteGuiChange();
    return true;
}

GuiElementRec* shortcutLocked(uint32_t key) {
    GuiPanel* window = newestWindow();
    if (!window) return nullptr;
    // Disabled gadgets are passed over, so their key stays free for whatever comes next. If two
    // enabled gadgets share a key, the first in element order gets it.
    for (GuiElementRec* e : elementsOf(window))
        if (e->g.key && e->g.enabled && (e->g.key & 0xFFFF) == (key & 0xFFFF) &&
            modifierSet(e->g.key) == modifierSet(key))
            return e;
    // The window's Return gadget is a fallback after the gadgets' own keys. The comparison takes
    // the whole key, so Return with a modifier does not reach it.
    if (key == GUI_KEY_CONFIRM && window->returnElement) {
        GuiElementRec* answer = liveElement(window->returnElement);
        if (answer && answer->g.enabled) return answer;
    }
    return nullptr;
}

// Borrows the gadget fields to carry a key not yet interpreted: the full key with its modifiers,
// the release flag and the script step. resolveKeyLocked unpacks them when the message is taken
// from the queue, so the key acts on the window and gadgets as they are then, after the messages
// ahead of it.
GuiMessage keyPressMessage(uint32_t key, bool released, int step) {
    GuiMessage m = closeMessage(HOST_KEY_PRESS);
    m.gadget.element = int32_t(key);
    m.gadget.subType = released ? 1 : 0;
    m.gadget.value = step;
    return m;
}

void keyLocked(uint32_t key, int repeat, bool release, std::vector<GuiMessage>* out, int step) {
    // A repeat of 3 with a release gives three presses and one release, as a key held down does.
    for (int i = 0; i < repeat; ++i) out->push_back(keyPressMessage(key, false, step));
    if (release) out->push_back(keyPressMessage(key, true, step));
}

namespace {

// Up and Down in a dialog with a one-of-N choice tick the next enabled box
// of the group that way; false when the window has no such choice or the
// tick is at its end.
bool moveChoiceLocked(uint32_t code, GuiMessage* message) {
    GuiPanel* window = newestWindow();
    // An OK gadget is what marks a window as a dialog here; in other windows the arrow keys go on
    // as plain keys.
    if (!window || !window->okElement || (code != GUI_KEY_UP && code != GUI_KEY_DOWN)) return false;
    std::vector<GuiElementRec*> boxes;
    for (GuiElementRec* e : elementsOf(window))
        if (e->g.kind == HsGadgetKind::CheckBox && e->g.group && (boxes.empty() || e->g.group == boxes[0]->g.group))
            boxes.push_back(e);
    // With no tick, Down starts at box 0, while Up starts at -2 and finds nothing. With the first
    // of three boxes ticked and the second disabled, Down skips index 1 and presses index 2.
    int ticked = -1;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->g.checked) ticked = int(i);
    const int step = code == GUI_KEY_DOWN ? 1 : -1;
    for (int i = ticked + step; i >= 0 && i < int(boxes.size()); i += step) {
        if (!boxes[i]->g.enabled) continue;
        std::vector<GuiMessage> out;
        std::string ignored;
        // Going through pressLocked clears the rest of the group and yields the same message as a
        // click.
        if (!pressLocked(*boxes[i], &out, &ignored) || out.empty()) return false;
        *message = out[0];
        return true;
    }
    return false;
}

// A list key (listRowAfterKey) in a dialog moves the choice of its first
// list view with rows, as a click on the row would, and says so in the
// message; false when the window has no such list or the key is no list key.
bool moveListChoiceLocked(uint32_t code, GuiMessage* message) {
    GuiPanel* window = newestWindow();
    if (!window || !window->okElement) return false;
    for (GuiElementRec* e : elementsOf(window)) {
        if (e->g.kind != HsGadgetKind::ListView || !e->g.enabled || e->rows.empty()) continue;
        const int row = listRowAfterKey(uint16_t(code), e->g.value, int(e->rows.size()), listVisibleRows(*e));
        // Only the first usable list is asked. A key it does not know returns false, which leaves
        // the key to moveChoiceLocked.
        if (row < 0) return false;
        e->g.value = row;
        scrollListToShow(*e, row);
        noteGuiChange();
        *message = gadgetMessage(e->g.id, GUI_LIST_MOVED_BY_KEY, row);
        return true;
    }
    return false;
}

}  // namespace

// Turns a queued key press into what the key means now, rewriting *message in place; other
// messages pass unchanged. The order sets the priority: a held slider's Escape, a gadget's
// shortcut, a list, a group of check boxes, and last the plain key or the close. Only Deliver
// leaves a message for the receiver.
KeyOutcome resolveKeyLocked(GuiMessage* message, std::string* error) {
    if (message->type != HOST_KEY_PRESS) return KeyOutcome::Deliver;
    const uint32_t key = uint32_t(message->gadget.element);
    const bool released = message->gadget.subType != 0;
    const uint16_t code = uint16_t(key & 0xFFFF);
    // Escape cancels a slider a script holds, as the window's Escape cancels
    // the slider the pointer holds, before anything else it could do.
    GuiElementRec* held = liveElement(guiState().scriptHeldSlider);
    if (held && !released && code == GUI_KEY_ESCAPE) {
        guiState().scriptHeldSlider = 0;
        held->g.value = guiState().scriptHeldStart;
        *message = gadgetMessage(held->g.id, GUI_SLIDER_CANCEL, held->g.value);
        noteGuiChange();
        return KeyOutcome::Deliver;
    }
    // Looked up for releases as well, because the release of a key that belongs to a gadget must
    // be swallowed.
    GuiElementRec* e = shortcutLocked(key);
    if (released) {
        // A gadget's shortcut and Escape give no release.
        if (e || code == GUI_KEY_ESCAPE) return KeyOutcome::Nothing;
        *message = keyMessage(code, true);
        return KeyOutcome::Deliver;
    }
    if (e) {
        std::vector<GuiMessage> out;
        // The gadget found is enabled, so this fails for a kind that cannot be pressed, such as a
        // slider with a shortcut.
        if (!pressLocked(*e, &out, error)) {
            *error = "the key reaches neither a gadget nor the plug-in: " + *error;
            return KeyOutcome::Failed;
        }
        if (out.empty()) return KeyOutcome::Nothing;  // a tab shown already
        *message = out[0];
        return KeyOutcome::Deliver;
    }
    // The short circuit matters: once the list has moved and filled *message, the check boxes must
    // not move too.
    if (moveListChoiceLocked(code, message) || moveChoiceLocked(code, message)) return KeyOutcome::Deliver;
    // Escape with no gadget of its own asks the window to close.
    *message = code == GUI_KEY_ESCAPE ? closeMessage(GUI_MSG_CLOSE_OTHER) : keyMessage(code, false);
    return KeyOutcome::Deliver;
}

bool postAll(const std::vector<GuiMessage>& messages) {
    GuiPanel* window = newestWindow();
    if (!window) return false;
    bool all = true;
    // postMessage stands before "&& all" so that the remaining messages are still posted after one
    // has failed.
    for (const GuiMessage& m : messages) all = postMessage(window->queue, &m, sizeof m) && all;
    return all;
}

}  // namespace gui_input
