#include "editor/panels/tab_rows.h"

#include "editor/panels/panel_building.h"

int32_t withinRow(const TabGadgetRow& row, int64_t value) {
    switch (row.kind) {
    case GadgetKind::Slider:
        return int32_t(value < row.minimum ? row.minimum : value > row.maximum ? row.maximum : value);
    case GadgetKind::TextPopup:
    case GadgetKind::PicturePopup: return clampIndex(value, row.entries.count);
    case GadgetKind::CheckBox: return value != 0 ? 1 : 0;
    case GadgetKind::ImageButton: break;
    }
    return 0;
}

int32_t shownValue(const TabGadgetRow& row, const Layer* layer) {
    if (!layer || !row.shown) return row.withoutLayer;
    const int64_t field = row.shown(*layer);
    switch (row.kind) {
    case GadgetKind::CheckBox: return field != 0 ? 1 : 0;
    case GadgetKind::TextPopup:
    case GadgetKind::PicturePopup: return clampIndex(field - 1, row.entries.count);  // the field counts from 1
    case GadgetKind::Slider: return int32_t(field);
    case GadgetKind::ImageButton: break;
    }
    return 0;
}

uint32_t buildRowGadget(TabBuild& t, const TabGadgetRow& row, int x, int y, int width, uint32_t locks) {
    const uint32_t flags = disabledIf((row.lockedBy & locks) != 0);
    const int32_t value = shownValue(row, t.layer);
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
    case GadgetKind::ImageButton: return t.imageButton(x, y, width, catalogImage(row.picture), flags, row.key, help);
    case GadgetKind::TextPopup:
        id = addTextPopup(t.panel, x, y, width, t.u.R, e.numbers, e.count, value, caption, flags);
        break;
    case GadgetKind::PicturePopup:
        id = addPicturePopup(t.panel, x, y, width, t.u.R, e.kind, e.hostPictures, e.numbers, e.count, value, caption,
                             flags);
        break;
    case GadgetKind::Slider:
        id = t.slider(x, y, width, row.minimum, row.maximum, value, caption, row.format, flags != 0, row.key);
        t.keyAndHelp(id, 0, help);
        return id;
    }
    t.keyAndHelp(id, row.key, help);
    return id;
}
