// The pieces the requesters' panels are built of, and their modal loop.
#include "hostsim/requesters/requester_panel.h"

#include <algorithm>
#include <opencv2/core.hpp>

#include "host/vreq.h"
#include "hostsim/gui_input.h"
#include "hostsim/text16.h"

namespace {

// Builds the requesters' modal windows and runs their message loop. A panel is opened with its own
// queue and an OK and a Cancel button, filled with elements that callers know by id, run, and
// closed by the caller. The helpers that touch elements or decorations take the GUI lock
// themselves, so they must not be called with it held. An id whose element is gone is tolerated:
// getters give an empty value and setters do nothing. A list lives twice, as the caller's
// PanelList and as the element's rows, and showList brings the second in line with the first.
constexpr int BUTTON_WIDTH = 96;
constexpr int MARGIN = 8;

// A colour swatch's checkerboard: squares of this many pixels, light ones
// from its top left corner.
constexpr int SWATCH_SQUARE = 8;
constexpr uint32_t SWATCH_LIGHT = 0xCC, SWATCH_DARK = 0x66;

// The opaque pixel (0xAARRGGBB) of the colour at alpha `a` over a grey.
uint32_t blendOverGrey(uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t grey) {
    // Adding 127 rounds to the nearest: 200 at alpha 128 over 204 is 51508 / 255 = 201.99, which
    // becomes 202 where plain division gives 201.
    auto mix = [&](uint32_t c) { return (c * a + grey * (255 - a) + 127) / 255; };
    return 0xFF000000u | mix(r) << 16 | mix(g) << 8 | mix(b);
}

}  // namespace

int panelRowHeight() { return GUI_FONT_HEIGHT + GUI_ADD_HEIGHT + 4; }

HostPanel openHostPanel(int width, int height, const std::string& title) {
    HostPanel panel;
    panel.queue = newQueue(100, 44);
    std::u16string title16 = utf8ToUtf16(title);
    panel.window = openWindow(width, height, REQUEST_OK_CANCEL, title16.c_str(), panel.queue);
    std::lock_guard<std::mutex> lock(guiMutex());
    // Centres the pair of buttons: at a width of 560 OK starts at 180 and Cancel at 284, leaving
    // 180 on the right. They sit below `height`, so the caller has the whole of width by height
    // for its own elements.
    int x = (width - 2 * BUTTON_WIDTH - MARGIN) / 2, y = height + MARGIN;
    panel.ok = addHostButtonLocked(panel.window, x, y, BUTTON_WIDTH, panelRowHeight(), u"OK", GUI_KEY_CONFIRM);
    panel.cancel = addHostButtonLocked(panel.window, x + BUTTON_WIDTH + MARGIN, y, BUTTON_WIDTH, panelRowHeight(),
                                       u"Cancel", GUI_KEY_ESCAPE);
    panel.window->okElement = panel.ok;
    panel.window->cancelElement = panel.cancel;
    return panel;
}

void closeHostPanel(HostPanel& panel) {
    {
        std::lock_guard<std::mutex> lock(guiMutex());
        GuiState& s = guiState();
        // The field being edited is forgotten only when it is in this window. This needs its
        // element alive, so it comes before the panel is removed.
        if (GuiElementRec* field = liveElement(s.textField))
            if (windowOf(field->panel) == panel.window) s.textField = 0;
        if (s.fieldLimitShown) s.statusLine.clear(), s.fieldLimitShown = false;  // the field's word goes with it
        removePanelLocked(panel.window);
    }
    // The window was opened on this queue, so it goes first. Clearing the panel afterwards leaves
    // no old ids or pointers in the caller's hands.
    deleteQueue(panel.queue);
    panel = HostPanel();
}

uint32_t panelButton(HostPanel& panel, int x, int y, int width, int height, const std::string& text, uint32_t key) {
    std::lock_guard<std::mutex> lock(guiMutex());
    return addHostButtonLocked(panel.window, x, y, width, height, utf8ToUtf16(text).c_str(), key);
}

uint32_t panelSlider(HostPanel& panel, int x, int y, int width, int height, const std::string& label, int32_t minimum,
                     int32_t maximum, int32_t value) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = newHostElementLocked(panel.window, HsGadgetKind::Slider, x, y, width, height);
    e->g.label = label;
    e->g.minimum = minimum;
    e->g.maximum = maximum;
    // A start value outside the range is moved to its nearer end: 300 in 0 to 255 starts at 255.
    e->g.value = std::min(std::max(value, minimum), maximum);
    return e->g.id;
}

uint32_t panelLabel(HostPanel& panel, int x, int y, int width, int height, const std::string& text) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = newHostElementLocked(panel.window, HsGadgetKind::TextGadget, x, y, width, height);
    e->g.flags = GUI_TEXT_READ_ONLY;  // no frame
    // An element holds its text as UTF-8 and as 16-bit text; whoever changes one must change the
    // other.
    e->g.text = text;
    e->text16 = utf8ToUtf16(text);
    return e->g.id;
}

// The new field becomes the one being edited, so of several fields the last one made has the
// cursor.
uint32_t panelField(HostPanel& panel, int x, int y, int width, int height, const std::string& text, int limit,
                    bool arrowsEdit, bool selected) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = newHostElementLocked(panel.window, HsGadgetKind::StringGadget, x, y, width, height);
    e->g.maximum = limit;
    e->text16 = utf8ToUtf16(text);
    // The limit counts 16-bit units, and 0 or less means none. The UTF-8 text is then made from
    // the cut text, so that the two agree.
    if (limit > 0 && e->text16.size() > size_t(limit)) e->text16.resize(size_t(limit));
    e->g.text = utf16ToUtf8(e->text16.c_str());
    GuiState& s = guiState();
    s.textField = e->g.id;
    s.textCursor = e->text16.size();
    s.textFieldArrows = arrowsEdit;
    // An empty field has nothing to select, so the flag stays off there.
    s.textSelected = selected && !e->text16.empty();
    return e->g.id;
}

// Replaces the picture at this corner of the panel, scaling it up or down to fit the box. A zero
// size or too few pixels leaves just the dark field.
void showPanelPicture(HostPanel& panel, int x, int y, int width, int height, const std::vector<uint32_t>& argb, int pw,
                      int ph) {
    GuiDecoration d;
    d.kind = GuiDecoration::Picture;
    d.x0 = x, d.y0 = y, d.x1 = x + width - 1, d.y1 = y + height - 1;
    d.argb.assign(size_t(width) * height, 0xFF1C1F24);
    if (pw > 0 && ph > 0 && argb.size() >= size_t(pw) * ph) {
        // Nearest pixels, fitted into the box and centred.
        double scale = std::min(double(width) / pw, double(height) / ph);
        // An 88 by 44 picture in a box of 176 by 132 has scale 2, so it is drawn 176 by 88 at
        // offset 0, 22. At least one pixel is kept each way for very thin pictures.
        int w = std::max(1, int(pw * scale)), h = std::max(1, int(ph * scale));
        int ox = (width - w) / 2, oy = (height - h) / 2;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                d.argb[size_t(oy + row) * width + ox + col] = argb[size_t(row * ph / h) * pw + size_t(col * pw / w)];
    }
    // The pixels are ready by now, so the lock is held only for the swap.
    std::lock_guard<std::mutex> lock(guiMutex());
    auto& decorations = panel.window->decorations;
    decorations.erase(std::remove_if(decorations.begin(), decorations.end(),
                                     [&](const GuiDecoration& old) {
                                         // Pictures are told apart by their top left corner alone;
                                         // without this removal each new preview would pile up on
                                         // the old ones.
                                         return old.kind == GuiDecoration::Picture && old.x0 == x && old.y0 == y;
                                     }),
                      decorations.end());
    decorations.push_back(std::move(d));
    noteGuiChange();
}

void showPanelOpImage(HostPanel& panel, int x, int y, int width, int height, const OpImage* picture) {
    // The picture at the box's left, over the panel's dark field by its
    // alpha; a larger one is cut, not shrunk, so that its letters stay readable.
    std::vector<uint32_t> box(size_t(width) * height, 0xFF1C1F24);
    cv::Mat bgra;
    // A missing picture, or one that does not convert to four 8-bit channels, shows the empty
    // field.
    if (picture && hsPictureToBgra(picture, &bgra) && bgra.type() == CV_8UC4) {
        // Four pixels stay free on the left. A picture lower than the box is centred in height, a
        // higher one loses its bottom rows.
        int w = std::min(width - 4, bgra.cols), h = std::min(height, bgra.rows), top = (height - h) / 2;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                cv::Vec4b p = bgra.at<cv::Vec4b>(row, col);
                // Blends each channel with the same channel of the field: alpha 0 gives (28 * 255
                // + 127) / 255 = 28 for red, which is the field's 0x1C.
                auto mix = [&](int c, uint32_t under) { return (p[c] * p[3] + under * (255 - p[3]) + 127) / 255; };
                box[size_t(top + row) * width + 4 + col] =
                    0xFF000000u | mix(2, 0x1C) << 16 | mix(1, 0x1F) << 8 | mix(0, 0x24);
            }
    }
    // The box already has the target size, so this copies it pixel for pixel.
    showPanelPicture(panel, x, y, width, height, box, width, height);
}

void showPanelColour(HostPanel& panel, int x, int y, int width, int height, uint32_t rgba) {
    // Over a checkerboard, so that a colour that lets some through shows as such.
    std::vector<uint32_t> swatch(size_t(width) * height);
    // Red is in the top byte and alpha in the lowest, unlike the 0xAARRGGBB pixels made from them.
    const uint32_t r = rgba >> 24, g = rgba >> 16 & 0xFF, b = rgba >> 8 & 0xFF, a = rgba & 0xFF;
    const uint32_t light = blendOverGrey(r, g, b, a, SWATCH_LIGHT), dark = blendOverGrey(r, g, b, a, SWATCH_DARK);
    // The square numbers of row and column are added, and an odd sum is dark: column 8 of row 0
    // gives 1, column 8 of row 8 gives 2 and is light again.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            swatch[size_t(row) * width + col] = (row / SWATCH_SQUARE + col / SWATCH_SQUARE) % 2 ? dark : light;
    showPanelPicture(panel, x, y, width, height, swatch, width, height);
}

int32_t elementValue(uint32_t id) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = liveElement(id);
    // 0 may also be a real value, so it does not prove that the element is gone.
    return e ? e->g.value : 0;
}

void setElementValue(uint32_t id, int32_t value) {
    std::lock_guard<std::mutex> lock(guiMutex());
    if (GuiElementRec* e = liveElement(id)) {
        // The clamp applies only to a range that is not reversed. An empty list has 0 to -1, and
        // there the value is stored as it is.
        e->g.value = e->g.maximum >= e->g.minimum ? std::min(std::max(value, e->g.minimum), e->g.maximum) : value;
        noteGuiChange();
    }
}

std::string elementText(uint32_t id) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = liveElement(id);
    return e ? e->g.text : std::string();
}

void setElementEnabled(uint32_t id, bool enabled) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = liveElement(id);
    // Setting the state it already has notes no change.
    if (!e || e->g.enabled == enabled) return;
    e->g.enabled = enabled;
    noteGuiChange();
}

void setElementText(uint32_t id, const std::string& text) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = liveElement(id);
    if (!e) return;
    e->text16 = utf8ToUtf16(text);
    e->g.text = text;
    // The cursor of a field being edited moves to the new end; its old place could lie past a
    // shorter text.
    if (guiState().textField == id) guiState().textCursor = e->text16.size();
    noteGuiChange();
}

// The list starts without rows: the caller fills `rows` and calls showList.
PanelList panelList(HostPanel& panel, int x, int y, int width, int height) {
    PanelList list;
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = newHostElementLocked(panel.window, HsGadgetKind::ListView, x, y, width, height);
    list.id = e->g.id;
    list.visible = listVisibleRows(*e);
    return list;
}

void showList(PanelList& list) {
    int count = int(list.rows.size());
    // Keeps the selection inside the rows, where -1 is allowed and means none: with 10 rows 99
    // becomes 9 and -5 becomes 0. An empty list gives 0, so callers must check for rows before
    // they index with it.
    list.selected = count == 0 ? 0 : std::min(std::max(list.selected, list.selected == -1 ? -1 : 0), count - 1);
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = liveElement(list.id);
    if (!e) return;
    e->g.rows = list.rows;
    e->rows.clear();
    for (const auto& row : list.rows) e->rows.emplace_back(utf8ToUtf16(row.first), utf8ToUtf16(row.second));
    e->g.minimum = 0;
    e->g.maximum = count - 1;
    // The element itself shows no selection as -1, also for an empty list whose `selected` is 0.
    e->g.value = count == 0 || list.selected < 0 ? -1 : list.selected;
    scrollListToShow(*e, e->g.value);
    scrollListTo(*e, e->listTop);  // fewer rows than before may leave it past the end
    noteGuiChange();
}

// Returns 0 when the message is not for this list or it has no rows, 1 when a row was picked, and
// 2 when a click repeats the last one, which the panels take as a choice.
int listMessage(PanelList& list, const GuiMessage& message) {
    int count = int(list.rows.size());
    if (count == 0 || message.type != GUI_MSG_GADGET || uint32_t(message.gadget.element) != list.id) return 0;
    // The list's keys move its choice in the GUI library, which says so in
    // the message's sub-type; a click on the row picked before picks it.
    const int row = message.gadget.value;
    const bool byKey = message.gadget.subType == GUI_LIST_MOVED_BY_KEY;
    // A click on row 3 returns 1 and another one there returns 2. A key in between sets `clicked`
    // to -1, so the click after it counts as a first one.
    const bool again = !byKey && row == list.clicked;
    list.selected = row;
    list.clicked = byKey ? -1 : row;
    showList(list);
    return again ? 2 : 1;
}

uint16_t pressedKey(const GuiMessage& message) {
    // Releases and other messages give 0, so one press is not acted on twice.
    if (message.type != GUI_MSG_KEY || (message.key.qualifier & GUI_KEY_RELEASED)) return 0;
    return message.key.code;
}

// Returns true for OK or an Accept from `handle`, false for Cancel, a close or another final step.
// The panel stays open either way, so the caller may run it again and must close it at the end.
bool runHostPanel(HostPanel& panel, const std::function<PanelStep(const GuiMessage&)>& handle) {
    for (;;) {
        GuiMessage m;
        // A read that does not bring one whole message is dropped and tried again.
        if (vgMsgQReceive(&m, -1) != int(sizeof m)) continue;
        // Closing and the panel's own two buttons are settled before `handle` is called, so it
        // does not see them.
        if (m.type == GUI_MSG_CLOSE || m.type == GUI_MSG_CLOSE_OTHER) return false;
        if (m.type == GUI_MSG_GADGET && uint32_t(m.gadget.element) == panel.ok) return true;
        if (m.type == GUI_MSG_GADGET && uint32_t(m.gadget.element) == panel.cancel) return false;
        PanelStep step = handle(m);
        if (step != PanelStep::Continue) return step == PanelStep::Accept;
    }
}
