// The desktop window's events as the host turns them into messages: the
// pointer on gadgets, a slider held by the pointer and its release or
// cancel, an active virtual slider, open popups, typing into the host's
// text field, and keys. Also the slider and popup layout the drawing
// shares.
#include <algorithm>

#include "host/vreq.h"
#include "hostsim/gui_input.h"
#include "hostsim/gui_input_parts.h"
#include "hostsim/gui_model.h"
#include "hostsim/text16.h"

using namespace gui_input;

namespace {

// The window interaction in progress (desktop window).
uint32_t draggedSlider = 0;
int32_t draggedSliderStart = 0;
uint32_t draggedListBar = 0;  // a list whose scroll bar's thumb the pointer holds
int listBarGrab = 0;          // where on the thumb it holds it (pixels from its top)
// The value the active virtual slider had when an event first found it active; a cancel puts it
// back.
int32_t virtualSliderStart = 0;
bool virtualSliderStarted = false;

}  // namespace

namespace gui_input {

// Forgets what is held without sending a release or cancel message. The caller holds guiMutex(),
// under which hsTranslateWindowEvent uses these variables.
void resetWindowInteractionLocked() {
    draggedSlider = 0;
    draggedListBar = 0;
    virtualSliderStarted = false;
}

}  // namespace gui_input

// ---- Slider layout, shared with the drawing ----

int sliderValueWidth(const GuiElementRec& slider) {
    // Without a width of its own the value takes a third of the slider, at most 96 pixels: 80 of
    // 240, 96 of 600.
    return slider.valueWidth > 0 ? slider.valueWidth : std::min(slider.g.rect.width / 3, 96);
}

// A slider at x 10, 240 wide with 80 for its value, has its track from 16 to 164. On one too
// narrow both ends meet, which sliderValueAt answers with the minimum.
void sliderTrack(const GuiElementRec& slider, int* x0, int* x1) {
    const HsRect& r = slider.g.rect;
    *x0 = r.x + 6;
    *x1 = std::max(*x0, r.x + r.width - sliderValueWidth(slider) - 6);
}

int popupEntriesTop(const GuiElementRec& popup) {
    const HsRect& r = popup.g.rect;
    const int rows = int(popup.entries.size());
    // rows + 1 counts the popup itself. On a screen 1080 high, five entries of 20 under a popup at
    // y 1000 would end at 1120, so they go above it, from 900. When neither side has room they go
    // below.
    const bool roomBelow = r.y + r.height * (rows + 1) <= vgGetScreenHeight();
    return roomBelow || r.y - r.height * rows < 0 ? r.y + r.height : r.y - r.height * rows;
}

std::u16string sliderValueText(const GuiElementRec& slider) {
    if (slider.display) {
        char16_t text[64] = {0};
        slider.display(slider.g.value, text);
        text[63] = 0;
        return std::u16string(text);
    }
    // The format is read by hand and knows only %ld and %%: "%ld %%" with 40 gives "40 %". Other
    // text, a different % sequence included, is copied as it stands.
    std::u16string format = slider.format16.empty() ? u"%ld" : slider.format16;
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && format.compare(i, 3, u"%ld") == 0) {
            out += utf8ToUtf16(std::to_string(slider.g.value));
            i += 2;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// ---- The desktop window's events ----

namespace {

bool contains(const HsRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height; }

// A plain window's own area does not count, only the areas of its child panels, so a press on its
// bare part is sent on as a button message.
bool insidePanelOf(GuiPanel* panel, int x, int y) {
    int px, py;
    panelScreenRect(panel, &px, &py);
    if (panel->kind != HsPanelKind::Window || panel->windowFlags != REQUEST_PLAIN) {
        if (x >= px && y >= py && x < px + panel->width && y < py + panel->height) return true;
    }
    for (GuiPanel* child : panel->children)
        if (insidePanelOf(child, x, y)) return true;
    return false;
}

int32_t sliderValueAt(const GuiElementRec& e, int x) {
    int x0, x1;
    sliderTrack(e, &x0, &x1);
    if (x1 <= x0 || e.g.maximum <= e.g.minimum) return e.g.minimum;
    long span = long(e.g.maximum) - e.g.minimum;
    // x is held to the track, and half its length is added to round. On a track from 16 to 164
    // with values 0 to 100, x 53 gives (37 * 100 + 74) / 148 = 25.
    long v = e.g.minimum + (long(std::min(std::max(x, x0), x1) - x0) * span + (x1 - x0) / 2) / (x1 - x0);
    return int32_t(v);
}

// The popup entry under the pointer while a popup shows its entries; -1.
int popupEntryAt(const GuiElementRec& e, int x, int y) {
    const HsRect& r = e.g.rect;
    const int top = popupEntriesTop(e);
    // A y above the entries must leave here: the division below rounds towards zero, so 5 pixels
    // above the top would count as entry 0.
    if (x < r.x || x >= r.x + r.width || y < top) return -1;
    int index = (y - top) / std::max(1, r.height);
    return index < int(e.entries.size()) ? index : -1;
}

// A press on a list: on its scroll bar it takes the thumb or pages, on a
// row it chooses the row.
void pressList(GuiElementRec& list, int x, int y, std::vector<GuiMessage>* out) {
    ListScrollBar bar;
    if (listScrollBar(list, &bar) && x >= bar.x0) {
        const int page = listVisibleRows(list);
        // Pressing above or below the thumb moves by one page of visible rows; on the thumb it
        // starts a hold that Motion follows and ButtonUp ends.
        if (y < bar.thumb0) scrollListTo(list, list.listTop - page);
        else if (y > bar.thumb1) scrollListTo(list, list.listTop + page);
        else draggedListBar = list.g.id, listBarGrab = y - bar.thumb0;
        return;
    }
    std::string ignored;
    int row = listRowAt(list, y);
    if (row >= 0) chooseLocked(list, row, out, &ignored);
}

// The list under the pointer in the window, null for none.
GuiElementRec* listAt(GuiPanel* window, int x, int y) {
    GuiElementRec* hit = nullptr;
    for (GuiElementRec* e : elementsOf(window))
        if (e->g.kind == HsGadgetKind::ListView && contains(e->g.rect, x, y)) hit = e;
    return hit;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The status line's word that the field holds no more, shown while typing
// goes past its length and taken away by the next edit.
void showFieldLimit(const GuiElementRec& field, bool show) {
    GuiState& s = guiState();
    if (show) {
        s.statusLine = utf8ToUtf16("This text holds at most " + std::to_string(field.g.maximum) + " characters");
    } else if (s.fieldLimitShown) {
        s.statusLine.clear();
    }
    s.fieldLimitShown = show;
    noteGuiChange();
}

// Typing into the host's text field being edited: inserts at the cursor up
// to the field's length limit (never half a surrogate pair); what goes past
// it is refused with a word in the status line.
void typeIntoField(GuiElementRec& field, const std::u16string& typed, std::vector<GuiMessage>* out) {
    GuiState& s = guiState();
    // A selection covers the whole text, so typing replaces everything, and the room below is
    // counted from an empty field.
    if (s.textSelected && !typed.empty()) {
        s.textSelected = false;
        field.text16.clear();
        s.textCursor = 0;
    }
    size_t at = std::min(s.textCursor, field.text16.size());
    // Counted in UTF-16 units. With a maximum of 10 and 8 in the field, only 2 of five typed units
    // go in; a maximum of 0 or less means no limit.
    size_t room = field.g.maximum > 0 && size_t(field.g.maximum) > field.text16.size()
                      ? size_t(field.g.maximum) - field.text16.size()
                  : field.g.maximum > 0 ? 0
                                        : typed.size();
    size_t count = std::min(room, typed.size());
    // A cut after a high surrogate would leave half a character, so that half is dropped too.
    if (count > 0 && count < typed.size() && isHighSurrogate(typed[count - 1])) --count;
    showFieldLimit(field, count < typed.size());
    if (count == 0) return;
    field.text16.insert(at, typed, 0, count);
    s.textCursor = at + count;
    field.g.text = utf16ToUtf8(field.text16.c_str());
    out->push_back(gadgetMessage(field.g.id, 0, 0));
    noteGuiChange();
}

// The editing keys of the host's text field; false for keys it leaves to
// the panel.
bool editFieldKey(GuiElementRec& field, uint32_t key, std::vector<GuiMessage>* out) {
    GuiState& s = guiState();
    std::u16string& t = field.text16;
    // A reference: changing it moves the cursor in the shared state.
    size_t& at = s.textCursor;
    at = std::min(at, t.size());
    uint32_t code = key & 0xFFFF;
    bool plain = (key & (GUI_MOD_CTRL | GUI_MOD_ALT | GUI_MOD_ALT2)) == 0;
    // One unit back, or two over a surrogate pair: with the cursor at 3 and a pair in units 1 and
    // 2, before is 1. The line below does the same forwards.
    size_t before = at > 0 ? at - 1 - (at > 1 && isLowSurrogate(t[at - 1]) && isHighSurrogate(t[at - 2])) : 0;
    size_t after = at < t.size() ? at + 1 + (at + 1 < t.size() && isHighSurrogate(t[at])) : at;
    bool changed = false;
    if (s.textSelected && (code == GUI_KEY_BACKSPACE || code == GUI_KEY_DELETE)) {
        s.textSelected = false;
        t.clear();
        at = 0;
        code = 0;
        changed = true;
    }
    // When textFieldArrows is off the cursor keys go on to the panel, so the selection stays.
    if (code == GUI_KEY_LEFT || code == GUI_KEY_RIGHT || code == GUI_KEY_HOME || code == GUI_KEY_END)
        s.textSelected = s.textSelected && !s.textFieldArrows;
    switch (code) {
    case 0: break;
    case GUI_KEY_BACKSPACE:
        if (at > 0) t.erase(before, at - before), at = before, changed = true;
        break;
    case GUI_KEY_DELETE:
        if (at < t.size()) t.erase(at, after - at), changed = true;
        break;
    case GUI_KEY_LEFT:
    case GUI_KEY_RIGHT:
    case GUI_KEY_HOME:
    case GUI_KEY_END:
        if (!s.textFieldArrows) return false;
        at = code == GUI_KEY_LEFT ? before : code == GUI_KEY_RIGHT ? after : code == GUI_KEY_HOME ? 0 : t.size();
        break;
    // Unmodified printable keys count as handled, so that a typed letter does not also act as a
    // panel key; with Ctrl or Alt, and for other keys, the panel gets them.
    default:
        // Characters come as typed text; their key presses do nothing more.
        return plain && code >= 32 && code < 127;
    }
    if (changed) {
        field.g.text = utf16ToUtf8(t.c_str());
        out->push_back(gadgetMessage(field.g.id, 0, 0));
        showFieldLimit(field, false);
    }
    noteGuiChange();
    return true;
}

}  // namespace

// Turns one event into zero or more messages, all under guiMutex(). The held and active gadgets
// are looked up again by id for each event, since one may have gone since the last; a null then
// ends that interaction.
std::vector<GuiMessage> hsTranslateWindowEvent(const HsWindowEvent& event) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiState& s = guiState();
    std::vector<GuiMessage> out;
    std::string ignored;
    GuiPanel* window = newestWindow();
    GuiElementRec* virtualSlider = liveElement(s.activeVirtualSlider);
    if (virtualSlider && !virtualSliderStarted) {
        virtualSliderStarted = true;
        virtualSliderStart = virtualSlider->g.value;
    }
    if (!virtualSlider) virtualSliderStarted = false;
    GuiElementRec* dragged = liveElement(draggedSlider);
    if (!dragged) draggedSlider = 0;
    GuiElementRec* field = liveElement(s.textField);
    if (field && windowOf(field->panel) != window) field = nullptr;  // only the newest window types

    switch (event.kind) {
    case HsWindowEvent::CloseWindow: out.push_back(closeMessage(GUI_MSG_CLOSE)); break;
    case HsWindowEvent::Text:
        if (field) typeIntoField(*field, utf8ToUtf16(event.text), &out);
        break;
    case HsWindowEvent::Motion:
        // With the virtual pointer on, the position is the sum of the movements, not held to the
        // screen here, and the motion moves no gadget.
        if (s.virtualPointer) {
            s.pointerX += event.dx;
            s.pointerY += event.dy;
            out.push_back(moveMessage(s.pointerX, s.pointerY));
            break;
        }
        s.pointerX = event.x;
        s.pointerY = event.y;
        if (virtualSlider && event.dx != 0) {
            // One pixel of sideways movement is one step of value. At the end of the range the
            // value stays and no message is sent.
            int32_t v = clampToRange(*virtualSlider, virtualSlider->g.value + event.dx);
            if (v != virtualSlider->g.value) {
                virtualSlider->g.value = v;
                out.push_back(gadgetMessage(virtualSlider->g.id, GUI_SLIDER_MOVE, v));
                noteGuiChange();
            }
        } else if (GuiElementRec* list = liveElement(draggedListBar)) {
            // Subtracting the grab keeps the thumb where it was taken: held 5 pixels below its
            // top, a pointer at y 105 asks for a top at 100.
            scrollListTo(*list, listTopForThumb(*list, event.y - listBarGrab));
        } else if (dragged) {
            int32_t v = sliderValueAt(*dragged, event.x);
            if (v != dragged->g.value) {
                dragged->g.value = v;
                out.push_back(gadgetMessage(dragged->g.id, GUI_SLIDER_MOVE, v));
                noteGuiChange();
            }
        }
        break;
    case HsWindowEvent::ButtonDown: {
        if (virtualSlider) {
            // Button 1 accepts the value, any other button cancels; either way the press ends the
            // slider and reaches no gadget under the pointer.
            bool cancel = event.button != 1;
            if (cancel) virtualSlider->g.value = virtualSliderStart;
            out.push_back(gadgetMessage(virtualSlider->g.id, cancel ? GUI_SLIDER_CANCEL : GUI_SLIDER_RELEASE,
                                        virtualSlider->g.value));
            s.activeVirtualSlider = 0;
            virtualSliderStarted = false;
            noteGuiChange();
            break;
        }
        if (s.virtualPointer) {
            out.push_back(buttonMessage(event.button, s.pointerX, s.pointerY));
            break;
        }
        s.pointerX = event.x;
        s.pointerY = event.y;
        if (GuiElementRec* popup = liveElement(s.openPopup)) {
            int index = popupEntryAt(*popup, event.x, event.y);
            // Any press closes the popup, also one beside its entries, and goes no further.
            s.openPopup = 0;
            noteGuiChange();
            if (index >= 0) chooseLocked(*popup, index, &out, &ignored);
            break;
        }
        if (!window) break;
        GuiElementRec* hit = nullptr;
        // The last match in elementsOf order wins. Virtual sliders are passed over, so one never
        // takes the press from a gadget at the same place.
        for (GuiElementRec* e : elementsOf(window))
            if (contains(e->g.rect, event.x, event.y) && e->g.kind != HsGadgetKind::VirtualSlider) hit = e;
        if (hit && event.button == 1) {
            // Disabled gadgets, bars and text gadgets swallow the press: it does nothing, but is
            // not sent on as a button message either.
            if (!hit->g.enabled || hit->g.kind == HsGadgetKind::Bar || hit->g.kind == HsGadgetKind::TextGadget) break;
            if (hit->g.kind == HsGadgetKind::Slider) {
                draggedSlider = hit->g.id;
                // Saved before the value jumps to the pointer, for Escape to restore. The press
                // message reports this old value, and a move message follows when the pointer
                // stands for another.
                draggedSliderStart = hit->g.value;
                out.push_back(gadgetMessage(hit->g.id, GUI_SLIDER_PRESS, hit->g.value));
                int32_t v = sliderValueAt(*hit, event.x);
                if (v != hit->g.value) {
                    hit->g.value = v;
                    out.push_back(gadgetMessage(hit->g.id, GUI_SLIDER_MOVE, v));
                }
                noteGuiChange();
            } else if (hit->g.kind == HsGadgetKind::Popup) {
                s.openPopup = hit->g.id;
                noteGuiChange();
            } else if (hit->g.kind == HsGadgetKind::ListView) {
                pressList(*hit, event.x, event.y, &out);
            } else {
                pressLocked(*hit, &out, &ignored);
            }
            break;
        }
        // Only a press that meets neither a gadget nor a panel's area is sent on.
        if (!hit && !insidePanelOf(window, event.x, event.y))
            out.push_back(buttonMessage(event.button, event.x, event.y));
        break;
    }
    case HsWindowEvent::Wheel:
        // Three rows a notch, for the list under the pointer.
        if (GuiElementRec* list = window && !s.virtualPointer ? listAt(window, event.x, event.y) : nullptr)
            scrollListTo(*list, list->listTop + 3 * event.dy);
        break;
    case HsWindowEvent::ButtonUp:
        // The release of any button ends a hold. A list sends no message for it; a slider reports
        // its final value.
        draggedListBar = 0;
        if (dragged) {
            out.push_back(gadgetMessage(dragged->g.id, GUI_SLIDER_RELEASE, dragged->g.value));
            draggedSlider = 0;
        }
        break;
    case HsWindowEvent::KeyDown:
        if (field && !s.openPopup && editFieldKey(*field, event.key, &out)) break;
        if ((event.key & 0xFFFF) == GUI_KEY_ESCAPE && dragged) {
            dragged->g.value = draggedSliderStart;
            out.push_back(gadgetMessage(dragged->g.id, GUI_SLIDER_CANCEL, draggedSliderStart));
            draggedSlider = 0;
            noteGuiChange();
            break;
        }
        if ((event.key & 0xFFFF) == GUI_KEY_ESCAPE && s.openPopup) {
            s.openPopup = 0;
            noteGuiChange();
            break;
        }
        keyLocked(event.key, 1, false, &out, 0);
        break;
    case HsWindowEvent::KeyUp:
        if (field) break;  // the panel being typed into takes no key releases
        keyLocked(event.key, 0, true, &out, 0);
        break;
    }
    return out;
}
