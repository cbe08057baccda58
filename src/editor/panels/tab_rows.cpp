/*
 * Turns a tab's table of rows into gadgets, and holds the value rules that go with a row. The
 * build walks the table once in order: it finds where the column's slot 0 stands, places the row,
 * creates the gadget with its value and lock state, and stores the id in editorPanels. Positions
 * carry over from row to row, so the table's order is part of the layout. The value functions take
 * only a row and the data to read.
 */
#include "editor/panels/tab_rows.h"

#include <algorithm>

#include "editor/panels/panel_building.h"
#include "model/state.h"

int entryCount(const TabGadgetRow& row) { return row.entriesOffered ? row.entriesOffered() : row.entries.count; }

// The value stays 64 bits wide until it is clamped, so a huge input ends at a bound instead of
// wrapping. A slider is held to the row's own `minimum` and `maximum`; `rangeFrom`, `sliderFrom`
// and `rangeToLastFrame` play no part here.
int32_t withinRow(const TabGadgetRow& row, int64_t value) {
    switch (row.kind) {
    case GadgetKind::Slider:
        return int32_t(value < row.minimum ? row.minimum : value > row.maximum ? row.maximum : value);
    case GadgetKind::TextPopup:
    case GadgetKind::PicturePopup: return clampIndex(value, entryCount(row));
    case GadgetKind::CheckBox: return value != 0 ? 1 : 0;
    case GadgetKind::ImageButton:
    case GadgetKind::TextButton:
    case GadgetKind::TextField:
    case GadgetKind::TextLine: break;
    }
    return 0;
}

void lineText(const TabGadgetRow& row, const Layer* layer, const Keyframe* keyframe, bool locked, char16_t* text) {
    // The blank is written first, so a locked row, a missing layer or a row without `framesShown`
    // still leaves a terminated string.
    text[0] = u' ';
    text[1] = 0;
    if (!locked && layer && row.framesShown) timeText(row.framesShown(*layer, keyframe), text);
}

// A row with `shown` but no layer falls through to its keyframe or setting source. `idle` is
// returned unconverted, so a popup's `idle` is already an index from 0, while a field of 3 becomes
// index 2 if three entries are offered.
int32_t shownValue(const TabGadgetRow& row, const Layer* layer, const Keyframe* keyframe) {
    int64_t field = 0;
    if (row.shown && layer) field = row.shown(*layer);
    else if (row.keyframeShown && keyframe) field = row.keyframeShown(*keyframe);
    else if (row.settingShown) field = row.settingShown();
    else return row.idle;
    switch (row.kind) {
    case GadgetKind::CheckBox: return field != 0 ? 1 : 0;
    case GadgetKind::TextPopup:
    case GadgetKind::PicturePopup: return clampIndex(field - 1, entryCount(row));  // the field counts from 1
    case GadgetKind::Slider: return row.heldInRange ? withinRow(row, field) : int32_t(field);
    // Stricter than a check box: a field of 2 ticks a check box but leaves a button unpressed.
    case GadgetKind::ImageButton:
    case GadgetKind::TextButton: return field == 1 ? 1 : 0;
    case GadgetKind::TextField:
    case GadgetKind::TextLine: break;
    }
    return 0;
}

void placeRow(const TabGadgetRow& row, const PanelUnits& u, int slot0, int right, int previousEnd, int* x, int* width) {
    const TabPlace& at = row.place;
    *x = slot0 + at.slot * (u.G + u.W2);
    // With G 20 and W2 2, three slots are 3 * 20 + 2 * 2 = 64 wide. Cases that break take all the
    // room from the final x to the right edge, so they must settle x first.
    switch (at.span) {
    case Span::Slots: *width = at.slots * u.G + (at.slots - 1) * u.W2; return;
    case Span::ToEdge: break;
    case Span::HalfToEdge: *width = evenUp((right - *x) / 2); return;
    // With 102 of room and W2 2: 51 - 2 = 49, lowered to 48.
    case Span::HalfLessGap:
        *width = (right - *x) / 2 - u.W2;
        *width -= *width & 1;
        return;
    // The slot is ignored here; x depends on the row built just before.
    case Span::RestToEdge: *x = previousEnd + u.W2; break;
    case Span::AfterLabelToEdge: *x += evenUp(vgTextLength(catalogString(row.caption)) + 2 * u.W4) + u.W2; break;
    case Span::ToBoxColumn: *width = right - u.G - u.W2 - *x; return;
    case Span::BoxColumn:
        *x = right - u.G;
        *width = u.G;
        return;
    }
    *width = right - *x;
}

uint32_t buildRowGadget(TabBuild& t, const TabGadgetRow& row, int x, int y, int width, uint32_t locks) {
    const bool locked = (row.lockedBy & locks) != 0;
    uint32_t flags = disabledIf(locked);
    int32_t value = locked && row.idleWhileLocked ? row.idle : shownValue(row, t.layer, t.keyframe);
    const int followed = row.helpFrom ? row.helpFrom(t.layer) : 0;
    const int help = followed != 0 ? followed : row.help;
    const char16_t* caption = row.caption ? catalogString(row.caption) : nullptr;
    const PopupEntries& e = row.entries;
    uint32_t id = 0;
    switch (row.kind) {
    case GadgetKind::CheckBox:
        // The caption goes through the extension, set for this gadget only.
        id = t.checkBox(x, y, width, value, flags, row.key, help, caption ? t.caption(caption) : nullptr);
        if (caption) t.caption(nullptr);
        return id;
    case GadgetKind::ImageButton:
    case GadgetKind::TextButton:
        if (row.twoState) flags |= GUI_BUTTON_TWO_STATE | (value ? GUI_BUTTON_PRESSED : 0u);
        if (row.kind == GadgetKind::TextButton)
            return t.textButton(x, y, width, catalogString(row.text), flags, row.key, help);
        id = t.imageButton(x, y, width, row.hostPicture ? guiImage(row.picture) : catalogImage(row.picture), flags,
                           row.key, help, caption ? t.caption(caption) : nullptr);
        if (caption) t.caption(nullptr);
        return id;
    case GadgetKind::TextPopup:
        id = addTextPopup(t.panel, x, y, width, t.u.R, e.numbers, entryCount(row), value, caption, flags);
        break;
    case GadgetKind::PicturePopup:
        id = addPicturePopup(t.panel, x, y, width, t.u.R, e.kind, e.hostPictures, e.numbers, entryCount(row), value,
                             caption, flags);
        break;
    case GadgetKind::TextField:
        // Without a layer the field is created empty.
        id = vgAddStringGadget(t.panel, x, y, width, t.u.R, t.layer && row.textShown ? row.textShown(*t.layer) : u"",
                               row.textLength, flags, t.caption(caption));
        t.caption(nullptr);
        break;
    case GadgetKind::TextLine: {
        char16_t text[32];
        lineText(row, t.layer, t.keyframe, locked, text);
        id = vgAddTextGadget(t.panel, x, y, width, t.u.R, text, (row.readOnly ? GUI_TEXT_READ_ONLY : 0u) | flags,
                             t.caption(caption));
        t.caption(nullptr);
        break;
    }
    case GadgetKind::Slider: {
        int32_t minimum = row.minimum, maximum = row.maximum;
        // With an effect of 100 frames and a `maximum` of 1, the last frame is 99 and the range
        // ends at 98.
        if (row.rangeToLastFrame) maximum = int32_t(effectLength) - 1 - row.maximum;
        if (row.rangeFrom) row.rangeFrom(t.layer, locked, &minimum, &maximum);
        // Runs last, so it can override both the range from `rangeFrom` and the value read above.
        // It gets the whole lock mask, not just whether this row is locked.
        if (row.sliderFrom) row.sliderFrom(t.layer, t.keyframe, locks, false, &minimum, &maximum, &value);
        id = t.slider(x, y, width, minimum, maximum, value, caption, row.format, locked, row.key,
                      row.timeShown ? t.timeDisplay(true) : nullptr);
        if (row.timeShown) t.timeDisplay(false);
        // The slider was given its key when created, so only the help is set here.
        t.keyAndHelp(id, 0, help);
        return id;
    }
    }
    // Reached by popups and text gadgets, whose creating calls take neither key nor help.
    t.keyAndHelp(id, row.key, help);
    return id;
}

int buildTabRows(TabBuild& t, const TabGadgetRow* rows, size_t count, uint32_t locks, const TabColumns& columns) {
    const PanelUnits& u = t.u;
    // Finds a column's slot 0 from its start. Rows made by restToEdge and inBoxColumn also have
    // slot 0, so a caption on one of them widens the label column too.
    auto slot0Of = [&](int columnStart, int column) {
        int widest = -1;
        for (size_t i = 0; i < count; ++i)
            if (rows[i].place.column == column && rows[i].place.slot == 0 && rows[i].caption)
                widest = std::max(widest, vgTextLength(catalogString(rows[i].caption)));
        if (widest < 0) return columnStart;
        const int labels = evenUp(widest + 2 * u.W4);
        switch (columns.gap[column < TabColumns::MOST ? column : TabColumns::MOST - 1]) {
        case LabelGap::W2: break;
        case LabelGap::TwoW2: return columnStart + labels + 2 * u.W2;
        // With labels 60 and W2 3: 63 is raised to 64, then 3 more gives 67, where TwoW2 gives 66.
        case LabelGap::EvenW2: return columnStart + evenUp(labels + u.W2) + u.W2;
        }
        return columnStart + labels + u.W2;
    };
    int column = 0, slot0 = slot0Of(0, 0), previousEnd = 0, furthest = 0;
    for (size_t i = 0; i < count; ++i) {
        const TabGadgetRow& row = rows[i];
        // A column change is seen only against the row before, so a column's rows must stand
        // together in the table; coming back to an earlier column would lay it out anew.
        if (row.place.column != column) {
            column = row.place.column;
            const int inside = column < TabColumns::MOST ? columns.insideSlots[column] : 0;
            // With 3 inside slots, G 20 and W2 2, the slots ask for 66; labels of 80 with a W2 gap
            // ask for 82 and win.
            if (inside > 0) slot0 = std::max(slot0 + inside * (u.G + u.W2), slot0Of(slot0, column));
            else slot0 = slot0Of(t.line(furthest + columns.spareSlots * (u.G + u.W2) + u.W6), column);
        }
        int x = 0, width = 0;
        placeRow(row, u, slot0, t.panelWidth, previousEnd, &x, &width);
        // The row must have its `id` member set, as the result is written through it.
        editorPanels.*row.id = buildRowGadget(t, row, x, t.row(row.place.row), width, locks);
        previousEnd = x + width;
        // Never reset between columns, so a new line clears the widest gadget of all the columns
        // before it.
        furthest = std::max(furthest, previousEnd);
        // Runs once the id is stored, so the callback can find the gadget through `row.id`.
        if (columns.after) columns.after(t, row, locks);
    }
    return furthest;
}
