// Drawing of the GUI model over the screen memory: every open window with
// its panels and gadgets, each gadget with its text, state and value, and
// the open progress meters. Used by the screenshots and the desktop window.

#include "host/vreq.h"
#include "hostsim/gui_input.h"
#include "hostsim/gui_model.h"
#include "hostsim/gui_palette.h"
#include "hostsim/image_codec.h"
#include "hostsim/text16.h"

namespace {

// Renders the GUI state into a caller's array of 0xAARRGGBB pixels, painting from back to front.
// The screenshot functions first copy the screen memory, then hsDrawGui takes the GUI lock and
// walks the windows. For each panel drawPanel paints the background, decorations and gadgets and
// then recurses into the children; the open popup, the meters and the overlays follow so that they
// lie on top. Drawing is cut to the clip rectangle carried in a Canvas, which is copied whenever a
// narrower clip is needed. While a preview plays, panels and screen memory are left out and only
// the overlays are drawn.
constexpr uint32_t PANEL = 0xFF2B2F36;
constexpr uint32_t PANEL_EDGE = GUI_EDGE_COLOUR;
constexpr uint32_t LIGHT_EDGE = 0xFF7D8794;
constexpr uint32_t DARK_EDGE = 0xFF16181C;
constexpr uint32_t TEXT = GUI_TEXT_COLOUR;
constexpr uint32_t DIM_TEXT = 0xFF7A808A;
constexpr uint32_t BUTTON = 0xFF434A55;
constexpr uint32_t BUTTON_DISABLED = 0xFF32363D;
constexpr uint32_t PRESSED = 0xFF2F6DB5;
constexpr uint32_t FIELD = 0xFF1C1F24;
constexpr uint32_t ACCENT = 0xFF4FA3F7;
constexpr uint32_t TITLE = 0xFF3C5A82;

// A view of pixels it does not own; stride counts pixels, not bytes. The clip must stay inside
// width and height, because fill checks coordinates against the clip alone. A copy shares the
// pixels but has its own clip, so narrowing the copy leaves the caller's canvas unchanged.
struct Canvas {
    uint32_t* pixels;
    int width, height, stride;
    // The clip rectangle, inclusive.
    int cx0, cy0, cx1, cy1;
};

// Both corners are inclusive, so x0 == x1 paints one column. The colour replaces what was there
// without blending. A rectangle that is reversed or wholly outside the clip leaves the loops
// empty, which lets callers pass such sizes unchecked.
void fill(Canvas& c, int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, c.cx0), y0 = std::max(y0, c.cy0);
    x1 = std::min(x1, c.cx1), y1 = std::min(y1, c.cy1);
    for (int y = y0; y <= y1; ++y) {
        uint32_t* row = c.pixels + size_t(y) * c.stride;
        for (int x = x0; x <= x1; ++x) row[x] = colour;
    }
}

// The bottom and right lines are drawn last and so own the top right and bottom left corners.
// Callers pass light then dark for a raised look and swap them for a sunken one.
void outline(Canvas& c, int x0, int y0, int x1, int y1, uint32_t topLeft, uint32_t bottomRight) {
    fill(c, x0, y0, x1, y0, topLeft);
    fill(c, x0, y0, x0, y1, topLeft);
    fill(c, x0, y1, x1, y1, bottomRight);
    fill(c, x1, y0, x1, y1, bottomRight);
}

// Centres the line vertically in the given height; x is the left edge as it stands. Only the
// canvas clip cuts the text, so a caller that needs it kept within a box must narrow the clip
// first.
void text(Canvas& c, int x, int y, int height, const std::u16string& t, uint32_t colour, int size = GUI_FONT_HEIGHT) {
    int top = y + (height - size) / 2;
    guiDrawText(c.pixels, c.width, c.height, c.stride, x, top, size, t, colour, c.cx0, c.cy0, c.cx1, c.cy1);
}

// A text wider than the rectangle starts left of r.x and spills evenly over both sides, up to the
// clip.
void centredText(Canvas& c, const HsRect& r, const std::u16string& t, uint32_t colour) {
    int w = guiTextWidth(t, GUI_FONT_HEIGHT);
    text(c, r.x + (r.width - w) / 2, r.y, r.height, t, colour);
}

// A picture of 0xAARRGGBB words scaled (nearest) to fit the box, centred,
// blended by its alpha; dimmed when disabled.
void picture(Canvas& c, const std::vector<uint32_t>& argb, int pw, int ph, const HsRect& box, bool dim) {
    if (argb.empty() || pw <= 0 || ph <= 0) return;
    // Two pixels stay free on each side, and the 1.0 keeps small pictures from being enlarged. A
    // 100 x 50 picture in a 54 x 54 box gets min(50/100, 50/50) = 0.5 and is drawn 50 x 25. A box
    // of 4 pixels or less in either direction gives no positive scale and draws nothing.
    double scale = std::min(1.0, std::min(double(box.width - 4) / pw, double(box.height - 4) / ph));
    if (scale <= 0) return;
    // At least one pixel each way, so a very long thin picture does not vanish and the divisions
    // by w and h below stay valid.
    int w = std::max(1, int(pw * scale)), h = std::max(1, int(ph * scale));
    int x0 = box.x + (box.width - w) / 2, y0 = box.y + (box.height - h) / 2;
    for (int y = 0; y < h; ++y) {
        int sy = y0 + y;
        if (sy < c.cy0 || sy > c.cy1) continue;
        for (int x = 0; x < w; ++x) {
            int sx = x0 + x;
            if (sx < c.cx0 || sx > c.cx1) continue;
            // Since x < w and y < h, the sampled column and row stay below pw and ph: with pw 100
            // and w 50, x = 49 reads column 98.
            uint32_t p = argb[size_t(y * ph / h) * pw + size_t(x * pw / w)];
            uint32_t a = p >> 24;
            // Dimming cuts the alpha to a third, so an opaque pixel (255) is blended at 85.
            if (dim) a /= 3;
            if (!a) continue;
            uint32_t& d = c.pixels[size_t(sy) * c.stride + sx];
            auto mix = [&](int shift) {
                uint32_t s = (p >> shift) & 0xFF, t = (d >> shift) & 0xFF;
                return ((s * a + t * (255 - a) + 127) / 255) << shift;
            };
            d = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    }
}

// A picture written with vgWriteImage: its pixels as they are (alpha kept
// only as a blend of the panel below).
void writtenPicture(Canvas& c, const GuiDecoration& d, int px, int py) {
    // The decoration's corners are inclusive and relative to the panel, and argb is read as w
    // pixels to a row. Clipped pixels are skipped one by one, so the index still counts from the
    // picture's own corner.
    int w = d.x1 - d.x0 + 1, h = d.y1 - d.y0 + 1;
    for (int y = 0; y < h; ++y) {
        int sy = py + d.y0 + y;
        if (sy < c.cy0 || sy > c.cy1) continue;
        for (int x = 0; x < w; ++x) {
            int sx = px + d.x0 + x;
            if (sx < c.cx0 || sx > c.cx1) continue;
            // The pixel replaces the one below, with its top byte forced to opaque.
            c.pixels[size_t(sy) * c.stride + sx] = d.argb[size_t(y) * w + x] | 0xFF000000u;
        }
    }
}

// The canvas cut at the inner sides of a gadget's frame, for a text that
// may be wider than the gadget.
Canvas insideFrame(const Canvas& c, const HsRect& r) {
    // Only the left and right sides are narrowed; the vertical clip stays the caller's.
    Canvas inside = c;
    inside.cx0 = std::max(c.cx0, r.x + 1);
    inside.cx1 = std::min(c.cx1, r.x + r.width - 2);
    return inside;
}

// The label stands to the left of the gadget and ends 6 pixels before it, outside the gadget's own
// rectangle. It must therefore be drawn with the panel's canvas, not one cut to the gadget.
void caption(Canvas& c, const GuiElementRec& e) {
    if (e.g.label.empty()) return;
    std::u16string t = utf8ToUtf16(e.g.label);
    int w = guiTextWidth(t, GUI_FONT_HEIGHT);
    text(c, e.g.rect.x - w - 6, e.g.rect.y, e.g.rect.height, t, e.g.enabled ? TEXT : DIM_TEXT);
}

// Needs the GUI lock, since the string gadget also reads the edit state from guiState(). popupOpen
// matters only to popups: drawPanel passes false, and drawGuiLocked passes true for the one open
// popup to add its list of entries.
void drawElement(Canvas& c, const GuiElementRec& e, bool popupOpen) {
    const HsRect& r = e.g.rect;
    int x1 = r.x + r.width - 1, y1 = r.y + r.height - 1;
    uint32_t ink = e.g.enabled ? TEXT : DIM_TEXT;
    switch (e.g.kind) {
    case HsGadgetKind::ImageButton:
    case HsGadgetKind::TextButton: {
        fill(c, r.x, r.y, x1, y1, e.g.pressed ? PRESSED : e.g.enabled ? BUTTON : BUTTON_DISABLED);
        outline(c, r.x, r.y, x1, y1, e.g.pressed ? DARK_EDGE : LIGHT_EDGE, e.g.pressed ? LIGHT_EDGE : DARK_EDGE);
        if (e.g.kind == HsGadgetKind::TextButton) {
            centredText(c, r, e.text16, ink);
        } else if (e.g.pressed && !e.secondPicture.empty()) {
            // Without a second picture a pressed button falls through to its normal one; the fill
            // and the swapped edges still show the press.
            picture(c, e.secondPicture, e.secondWidth, e.secondHeight, r, !e.g.enabled);
        } else if (!e.picture.empty()) {
            picture(c, e.picture, e.pictureWidth, e.pictureHeight, r, !e.g.enabled);
        } else {
            centredText(c, r, u"?", ink);  // a button whose picture the host was not given
        }
        caption(c, e);
        break;
    }
    case HsGadgetKind::CheckBox: {
        // The box is a square 6 pixels smaller than the shorter side, centred: a 30 x 20 gadget
        // gets a 14 pixel box at offset 8, 3.
        int size = std::min(r.width, r.height) - 6;
        int bx = r.x + (r.width - size) / 2, by = r.y + (r.height - size) / 2;
        fill(c, bx, by, bx + size - 1, by + size - 1, e.g.enabled ? FIELD : BUTTON_DISABLED);
        outline(c, bx, by, bx + size - 1, by + size - 1, DARK_EDGE, LIGHT_EDGE);
        if (e.g.checked) {
            // Grouped boxes get a smaller mark: for a size of 12 the inset is 4 and the mark 4
            // pixels wide, against 3 and 6 for the others.
            int inset = e.g.group ? size / 3 : size / 4;
            fill(c, bx + inset, by + inset, bx + size - 1 - inset, by + size - 1 - inset,
                 e.g.enabled ? ACCENT : DIM_TEXT);
        }
        caption(c, e);
        break;
    }
    case HsGadgetKind::Slider: {
        int t0, t1;
        sliderTrack(e, &t0, &t1);
        int mid = r.y + r.height / 2;
        fill(c, t0, mid - 2, t1, mid + 1, FIELD);
        long span = long(e.g.maximum) - e.g.minimum;
        // Maps the value linearly onto the track: 25 in 0..100 on a track from 10 to 210 puts the
        // knob at 60. An empty range would divide by zero, so the knob then rests at the left end.
        int knob = span > 0 ? t0 + int((long(e.g.value) - e.g.minimum) * (t1 - t0) / span) : t0;
        fill(c, t0, mid - 2, knob, mid + 1, e.g.enabled ? ACCENT : DIM_TEXT);
        fill(c, knob - 4, r.y + 3, knob + 4, y1 - 3, e.g.enabled ? LIGHT_EDGE : BUTTON_DISABLED);
        Canvas valueBox = c;  // a value too wide is cut at the slider's end, not drawn under its neighbour
        valueBox.cx1 = std::min(c.cx1, x1);
        text(valueBox, t1 + 8, r.y, r.height, sliderValueText(e), ink);
        caption(c, e);
        break;
    }
    case HsGadgetKind::Popup: {
        fill(c, r.x, r.y, x1, y1, e.g.enabled ? BUTTON : BUTTON_DISABLED);
        outline(c, r.x, r.y, x1, y1, LIGHT_EDGE, DARK_EDGE);
        // A value outside the entries draws the popup with its arrow but no entry.
        if (e.g.value >= 0 && e.g.value < int(e.entries.size())) {
            const auto& entry = e.entries[size_t(e.g.value)];
            // The picture's box ends 18 pixels before the gadget's right side, which keeps it
            // clear of the arrow.
            HsRect inner{r.x + 2, r.y, r.width - 20, r.height};
            if (!entry.picture.empty()) picture(c, entry.picture, entry.width, entry.height, inner, !e.g.enabled);
            else text(c, r.x + 6, r.y, r.height, entry.text, ink);
        }
        // The arrow that opens the entries.
        for (int i = 0; i < 5; ++i)
            fill(c, x1 - 14 + i, r.y + r.height / 2 - 2 + i, x1 - 6 - i, r.y + r.height / 2 - 2 + i, ink);
        caption(c, e);
        if (popupOpen) {
            // The entries are stacked from here, each as high as the gadget itself, with the
            // current one in the pressed colour.
            const int top = popupEntriesTop(e);
            for (size_t i = 0; i < e.entries.size(); ++i) {
                HsRect row{r.x, top + r.height * int(i), r.width, r.height};
                fill(c, row.x, row.y, row.x + row.width - 1, row.y + row.height - 1,
                     int(i) == e.g.value ? PRESSED : BUTTON);
                if (!e.entries[i].picture.empty())
                    picture(c, e.entries[i].picture, e.entries[i].width, e.entries[i].height, row, false);
                else text(c, row.x + 6, row.y, row.height, e.entries[i].text, TEXT);
            }
        }
        break;
    }
    case HsGadgetKind::StringGadget: {
        fill(c, r.x, r.y, x1, y1, e.g.enabled ? FIELD : BUTTON_DISABLED);
        outline(c, r.x, r.y, x1, y1, DARK_EDGE, LIGHT_EDGE);
        // The text is cut at the field's frame; the field being edited
        // shifts it left as far as it takes to keep its cursor in view.
        Canvas inside = insideFrame(c, r);
        const bool edited = e.g.id == guiState().textField;
        // substr throws when its start lies past the end, and the limit also keeps the cursor
        // position within the text if that has become shorter.
        const size_t at = std::min(guiState().textCursor, e.text16.size());
        const int cursor = edited ? guiTextWidth(e.text16.substr(0, at), GUI_FONT_HEIGHT) : 0;
        // With a width of 100 and the cursor 130 pixels into the text, the shift is 40 and the
        // cursor stands at r.x + 95, just inside the frame. A field not being edited has cursor 0
        // and shows the start of its text.
        const int shift = std::max(0, cursor - (r.width - 10));
        // Selected text stands on the accent colour, as a desktop field shows it.
        if (edited && guiState().textSelected)
            fill(inside, r.x + 4, r.y + 3, r.x + 5 + guiTextWidth(e.text16, GUI_FONT_HEIGHT), y1 - 3, PRESSED);
        text(inside, r.x + 5 - shift, r.y, r.height, e.text16, ink);
        if (edited) fill(inside, r.x + 5 + cursor - shift, r.y + 3, r.x + 5 + cursor - shift, y1 - 3, ACCENT);
        caption(c, e);
        break;
    }
    case HsGadgetKind::TextGadget: {
        // Read-only texts have no frame but are cut at the same columns as framed ones.
        if (!(e.g.flags & GUI_TEXT_READ_ONLY)) outline(c, r.x, r.y, x1, y1, DARK_EDGE, LIGHT_EDGE);
        Canvas inside = insideFrame(c, r);
        text(inside, r.x + 5, r.y, r.height, e.text16, ink);
        caption(c, e);
        break;
    }
    case HsGadgetKind::Bar: {
        fill(c, r.x, r.y, x1, y1, FIELD);
        outline(c, r.x, r.y, x1, y1, DARK_EDGE, LIGHT_EDGE);
        if (e.g.maximum > 0) {
            // Only the bar's length is limited to the range; the label below shows the value as it
            // is. A value of 150 with a maximum of 100 fills the bar and reads "150 / 100".
            long done = std::min<long>(std::max<long>(e.g.value, 0), e.g.maximum);
            int w = int(done * (r.width - 4) / e.g.maximum);
            if (w > 0) fill(c, r.x + 2, r.y + 2, r.x + 1 + w, y1 - 2, ACCENT);
        }
        centredText(c, r, utf8ToUtf16(std::to_string(e.g.value) + " / " + std::to_string(e.g.maximum)), TEXT);
        break;
    }
    case HsGadgetKind::ListView: {
        fill(c, r.x, r.y, x1, y1, FIELD);
        outline(c, r.x, r.y, x1, y1, DARK_EDGE, LIGHT_EDGE);
        // The rows from the first one shown, beside the scroll bar when
        // they do not all fit.
        ListScrollBar bar;
        // bar is read only when this returns true.
        const bool scrolls = listScrollBar(e, &bar);
        Canvas rows = c;
        rows.cx1 = std::min(c.cx1, scrolls ? bar.x0 - 2 : x1 - 2);
        // Stops at the last row when fewer remain than fit: 13 rows from listTop 5 with room for
        // 10 show 8. A negative result skips the loop, so rows are not indexed past the end.
        const int shown = std::min(listVisibleRows(e), int(e.rows.size()) - e.listTop);
        for (int i = 0; i < shown; ++i) {
            const int row = e.listTop + i, y = r.y + 2 + i * GUI_LIST_ROW_HEIGHT;
            if (row == e.g.value) fill(rows, r.x + 2, y, x1 - 2, y + GUI_LIST_ROW_HEIGHT - 1, PRESSED);
            text(rows, r.x + 6, y, GUI_LIST_ROW_HEIGHT, e.rows[size_t(row)].first, TEXT);
            // The second column starts at 15 percent of the list's width plus the same margin: 36
            // pixels in for a width of 200.
            text(rows, r.x + 6 + r.width * 15 / 100, y, GUI_LIST_ROW_HEIGHT, e.rows[size_t(row)].second, TEXT);
        }
        if (scrolls) {
            fill(c, bar.x0, bar.y0, bar.x1, bar.y1, BUTTON_DISABLED);
            fill(c, bar.x0 + 1, bar.thumb0, bar.x1 - 1, bar.thumb1, LIGHT_EDGE);
        }
        break;
    }
    case HsGadgetKind::TextTab:
        // A pressed tab reaches two rows below its rectangle in the panel colour, which joins it
        // to a panel page directly beneath.
        fill(c, r.x, r.y, x1, y1 + (e.g.pressed ? 2 : 0), e.g.pressed ? PANEL : BUTTON_DISABLED);
        fill(c, r.x, r.y, x1, r.y, e.g.pressed ? ACCENT : LIGHT_EDGE);
        fill(c, r.x, r.y, r.x, y1, LIGHT_EDGE);
        fill(c, x1, r.y, x1, y1, DARK_EDGE);
        centredText(c, r, e.text16, e.g.pressed ? TEXT : DIM_TEXT);
        break;
    case HsGadgetKind::VirtualSlider: break;  // nothing of its own to see
    }
}

// Draws a panel and, recursively, its children. The canvas c is cut to this panel, while outer is
// handed on unchanged to the children, so a child is clipped by its own rectangle and not by its
// parent's.
void drawPanel(Canvas& outer, const GuiPanel* panel) {
    const GuiState& s = guiState();
    int px, py;
    panelScreenRect(panel, &px, &py);
    Canvas c = outer;
    // A plain window gets no background or title of its own; only its decorations, gadgets and
    // children are drawn.
    bool plainWindow = panel->kind == HsPanelKind::Window && panel->windowFlags == REQUEST_PLAIN;
    // Windows keep the outer clip because a dialog's title bar and frame lie outside the panel's
    // rectangle. Other panels are cut to their own, and one with nothing visible returns here,
    // which leaves out its children as well.
    if (panel->kind != HsPanelKind::Window) {
        c.cx0 = std::max(c.cx0, px), c.cy0 = std::max(c.cy0, py);
        c.cx1 = std::min(c.cx1, px + panel->width - 1), c.cy1 = std::min(c.cy1, py + panel->height - 1);
        if (c.cx0 > c.cx1 || c.cy0 > c.cy1) return;
    }
    int x1 = px + panel->width - 1, y1 = py + panel->height - 1;
    switch (panel->kind) {
    case HsPanelKind::Window:
        if (!plainWindow) {
            // A dialog: a title bar above the content and its buttons below.
            int row = GUI_FONT_HEIGHT + GUI_ADD_HEIGHT + 4;
            // The frame reaches 8 pixels past the content at the sides, a text row plus 8 above it
            // for the title, and a row plus 16 below for the buttons.
            int top = py - row - 8, bottom = y1 + row + 16;
            fill(c, px - 8, top, x1 + 8, bottom, PANEL);
            fill(c, px - 8, top, x1 + 8, py - 4, TITLE);
            outline(c, px - 8, top, x1 + 8, bottom, LIGHT_EDGE, DARK_EDGE);
            text(c, px, top, py - 4 - top, panel->title, TEXT);
        }
        break;
    case HsPanelKind::Plain:
        fill(c, px, py, x1, y1, PANEL);
        if (panel->flags & GUI_PANEL_FRAMED) outline(c, px, py, x1, y1, LIGHT_EDGE, DARK_EDGE);
        break;
    case HsPanelKind::TabPanel:
        // The page begins below the tab strip; the strip's height is left unpainted for the tabs.
        fill(c, px, py + panel->tabHeight, x1, y1, PANEL);
        outline(c, px, py + panel->tabHeight, x1, y1, LIGHT_EDGE, DARK_EDGE);
        break;
    case HsPanelKind::TabUser:
    case HsPanelKind::TabExtension: break;
    }
    // Painted in stored order, so later decorations cover earlier ones, and before the gadgets,
    // which must stay on top. Coordinates are relative to the panel's corner and inclusive.
    for (const GuiDecoration& d : panel->decorations) {
        switch (d.kind) {
        case GuiDecoration::Text: {
            // Centred only when 0x2 is set and 0x200 is clear; otherwise the text starts 4 pixels
            // in from the left.
            bool centred = (d.flags & 0x200) == 0 && (d.flags & 0x2) != 0;
            HsRect r{px + d.x0, py + d.y0, d.x1 - d.x0 + 1, d.y1 - d.y0 + 1};
            int size = (d.flags & 0x800) ? GUI_SMALL_FONT_HEIGHT : GUI_FONT_HEIGHT;
            if (centred) centredText(c, r, d.text, TEXT);
            else text(c, r.x + 4, r.y, r.height, d.text, TEXT, size);
            break;
        }
        case GuiDecoration::Box: outline(c, px + d.x0, py + d.y0, px + d.x1, py + d.y1, PANEL_EDGE, PANEL_EDGE); break;
        case GuiDecoration::Frame: outline(c, px + d.x0, py + d.y0, px + d.x1, py + d.y1, DARK_EDGE, LIGHT_EDGE); break;
        case GuiDecoration::Fill: fill(c, px + d.x0, py + d.y0, px + d.x1, py + d.y1, PANEL); break;
        case GuiDecoration::Picture: writtenPicture(c, d, px, py); break;
        }
    }
    for (uint32_t id : panel->elements) {
        auto it = s.elements.find(id);
        // An id without an element is passed over. The open popup is left out here because
        // drawGuiLocked draws it later with its entries; drawn now, it could be covered by panels
        // that follow.
        if (it != s.elements.end() && id != s.openPopup) drawElement(c, it->second, false);
    }
    for (const GuiPanel* child : panel->children) drawPanel(outer, child);
}

// Each open meter is a box of fixed width centred on the canvas, with the title in its upper row
// and the bar in the lower.
void drawMeters(Canvas& c) {
    int row = GUI_FONT_HEIGHT + GUI_ADD_HEIGHT + 4;
    for (const auto& entry : guiState().meters) {
        const HsMeter& m = entry.second.info;
        if (!m.open) continue;
        int w = 420, h = 2 * row + 24;
        int x = (c.width - w) / 2, y = (c.height - h) / 2;
        fill(c, x, y, x + w - 1, y + h - 1, PANEL);
        outline(c, x, y, x + w - 1, y + h - 1, LIGHT_EDGE, DARK_EDGE);
        text(c, x + 10, y + 6, row, utf8ToUtf16(m.title), TEXT);
        int bx = x + 10, by = y + row + 12, bw = w - 20;
        fill(c, bx, by, bx + bw - 1, by + row - 1, FIELD);
        if (m.steps > 0) {
            // The step is capped at the total and the product is formed in 64 bits. The bar is 400
            // wide with 396 usable, so step 1 of 4 fills 99 pixels. A total of zero skips this
            // division and leaves the field empty.
            int done = int(std::min<uint64_t>(m.step, m.steps) * uint64_t(bw - 4) / m.steps);
            if (done > 0) fill(c, bx + 2, by + 2, bx + 1 + done, by + row - 3, ACCENT);
        }
        centredText(c, HsRect{bx, by, bw, row}, utf8ToUtf16(std::to_string(m.step) + " / " + std::to_string(m.steps)),
                    TEXT);
    }
}

// The panels and the overlays over the buffer (callers hold the GUI lock). A
// preview playing covers them all.
void drawGuiLocked(uint32_t* argb, int width, int height, int stride) {
    if (!previewShownLocked()) {
        Canvas c{argb, width, height, stride, 0, 0, width - 1, height - 1};
        for (const GuiPanel* window : guiState().windows) drawPanel(c, window);
        // An open popup shows its entries over everything else.
        if (const GuiElementRec* popup = liveElement(guiState().openPopup)) drawElement(c, *popup, true);
        // Drawn after the popup, so an open meter covers its entries.
        drawMeters(c);
    }
    drawGuiOverlaysLocked(argb, width, height, stride);
}

// The whole screen while a preview plays, without the screen memory below
// it; false (nothing drawn) when none plays.
bool drawPreviewScreen(uint32_t* argb, int width, int height, int stride) {
    // One lock spans the test and the drawing, so the preview's state cannot change under the lock
    // in between.
    std::lock_guard<std::mutex> lock(guiMutex());
    if (!previewShownLocked()) return false;
    drawGuiOverlaysLocked(argb, width, height, stride);
    return true;
}

}  // namespace

// Draws over whatever the array already holds. It takes the GUI lock itself, so a thread that
// already holds it must not call this: a std::mutex cannot be locked twice.
void hsDrawGui(uint32_t* argb, int width, int height, int stride) {
    if (!argb || width <= 0 || height <= 0) return;
    std::lock_guard<std::mutex> lock(guiMutex());
    drawGuiLocked(argb, width, height, stride);
}

bool hsGuiScreenshotInto(uint32_t* argb, int width, int height, int stride) {
    if (!argb || width <= 0 || height <= 0 || stride < width) return false;
    // Nothing is scaled here, so the target must have exactly the screen's size; a wider stride is
    // allowed.
    if (width != vgGetScreenWidth() || height != vgGetScreenHeight()) return false;
    // The lock is released between this call and hsDrawGui, which tests for a preview again. One
    // that starts in between therefore still replaces the panels.
    if (drawPreviewScreen(argb, width, height, stride)) return true;
    copyScreenMemory(argb, width, height, stride);
    hsDrawGui(argb, width, height, stride);
    return true;
}

// Sizes the vector to the screen with no padding, so the stride equals the width. Width and height
// are written only on success.
bool hsGuiScreenshot(std::vector<uint32_t>* argb, int* width, int* height) {
    int w = vgGetScreenWidth(), h = vgGetScreenHeight();
    if (w <= 0 || h <= 0) return false;
    argb->resize(size_t(w) * size_t(h));
    if (!drawPreviewScreen(argb->data(), w, h, w)) {
        copyScreenMemory(argb, w, h);
        hsDrawGui(argb->data(), w, h, w);
    }
    *width = w;
    *height = h;
    return true;
}

bool hsSaveGuiScreenshot(const std::string& path) {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    if (!hsGuiScreenshot(&argb, &w, &h)) return false;
    // OpenCV's writers take three-channel images as blue, green, red, so the lowest byte goes
    // first and the alpha is dropped. Each output row is fetched through ptr, which follows the
    // matrix's own row step.
    cv::Mat image(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y) {
        uint8_t* out = image.ptr<uint8_t>(y);
        const uint32_t* row = argb.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x, out += 3) {
            out[0] = uint8_t(row[x]);
            out[1] = uint8_t(row[x] >> 8);
            out[2] = uint8_t(row[x] >> 16);
        }
    }
    return writeImage(path, image);
}
