#include "editor/panels/tab_rows.h"

#include "editor/panels/panel_building.h"

int entryCount(const TabGadgetRow& row) { return row.entriesOffered ? row.entriesOffered() : row.entries.count; }

int32_t withinRow(const TabGadgetRow& row, int64_t value) {
    switch (row.kind) {
    case GadgetKind::Slider:
        return int32_t(value < row.minimum ? row.minimum : value > row.maximum ? row.maximum : value);
    case GadgetKind::TextPopup:
    case GadgetKind::PicturePopup: return clampIndex(value, entryCount(row));
    case GadgetKind::CheckBox: return value != 0 ? 1 : 0;
    case GadgetKind::ImageButton:
    case GadgetKind::TextButton: break;
    }
    return 0;
}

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
    case GadgetKind::ImageButton:
    case GadgetKind::TextButton: return field == 1 ? 1 : 0;
    }
    return 0;
}

void placeRow(const TabGadgetRow& row, const PanelUnits& u, int slot0, int right, int previousEnd, int* x, int* width) {
    const TabPlace& at = row.place;
    *x = slot0 + at.slot * (u.G + u.W2);
    switch (at.span) {
    case Span::Slots: *width = at.slots * u.G + (at.slots - 1) * u.W2; return;
    case Span::ToEdge: break;
    case Span::HalfToEdge: *width = evenUp((right - *x) / 2); return;
    case Span::RestToEdge: *x = previousEnd + u.W2; break;
    case Span::AfterLabelToEdge: *x += evenUp(vgTextLength(catalogString(row.caption)) + 2 * u.W4) + u.W2; break;
    }
    *width = right - *x;
}

uint32_t buildRowGadget(TabBuild& t, const TabGadgetRow& row, int x, int y, int width, uint32_t locks) {
    const bool locked = (row.lockedBy & locks) != 0;
    uint32_t flags = disabledIf(locked);
    const int32_t value = locked && row.idleWhileLocked ? row.idle : shownValue(row, t.layer, t.keyframe);
    const int help = row.helpFrom ? row.helpFrom(t.layer) : row.help;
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
    case GadgetKind::Slider: {
        int32_t minimum = row.minimum, maximum = row.maximum;
        if (row.rangeFrom) row.rangeFrom(locked ? nullptr : t.layer, &minimum, &maximum);
        id = t.slider(x, y, width, minimum, maximum, value, caption, row.format, locked, row.key,
                      row.timeShown ? t.timeDisplay(true) : nullptr);
        if (row.timeShown) t.timeDisplay(false);
        t.keyAndHelp(id, 0, help);
        return id;
    }
    }
    t.keyAndHelp(id, row.key, help);
    return id;
}
