/*
 * Supplies the measurements, catalog look-ups and popup construction that the panel builders
 * share. Sizes come from the host's own conversions, so layouts follow its font and scaling. The
 * popup functions turn catalog numbers into a vector of entries and pass it to addPopup, which
 * links the entries into a temporary list for the host call and unlinks them again before the
 * vector goes away.
 */
#include "editor/panels/panel_building.h"

#include <algorithm>
#include <vector>

#include "host/lst.h"
#include "model/state.h"

PanelUnits panelUnits() {
    PanelUnits u;
    u.G = vgConvertGadgetWidth(32);
    u.W2 = vgConvertWidth(2);
    u.W4 = vgConvertWidth(4);
    u.W6 = vgConvertWidth(6);
    u.W8 = vgConvertWidth(8);
    u.W20 = vgConvertWidth(20);
    u.H10 = vgConvertHeight(10);
    // The row height follows the font of the default monitor: a font height of 20 and an added
    // height of 6 give 30.
    u.R = vgGetFontHeightMonitor(vgGetDefaultMonitor()) + vgGetAddHeight() + 4;
    return u;
}

const char16_t* catalogString(int number) { return resGetString(renderTables.stringCatalog, number); }
const CatalogPicture* catalogImage(int number) { return resGetImage(renderTables.catalogImages, number); }
const CatalogPicture* guiImage(int number) { return resGetImage(vgGetGuiResource(), number); }

void setShortcut(GuiPanel* panel, uint32_t element, uint32_t key) {
    vgChangeElement(panel, element, GUI_ATTR_KEY, key, 0);
}

// Help takes two attributes, the catalog and the number in it. Changer::help in refresh.cpp later
// changes the number alone and relies on the catalog set here.
void setHelp(GuiPanel* panel, uint32_t element, int number) {
    vgChangeElement(panel, element, GUI_ATTR_HELP_CATALOG, reinterpret_cast<uintptr_t>(renderTables.stringCatalog), 0);
    vgChangeElement(panel, element, GUI_ATTR_HELP_NUMBER, uintptr_t(uint32_t(number)), 0);
}

// With a widest text of 61 and W4 = 4 the width is 69, raised to 70. An empty list leaves just the
// margins.
int labelColumnWidth(const PanelUnits& u, std::initializer_list<int> numbers) {
    int widest = 0;
    for (int n : numbers) widest = std::max(widest, vgTextLength(catalogString(n)));
    return evenUp(widest + 2 * u.W4);
}

// Measured on a sample in the current time code format, so the room does not depend on the frame
// shown.
int timeCaptionWidth(const PanelUnits& u) {
    const char16_t* sample = vgGetTimeCodeType() == 1 ? u"000.00:00" : u"00:00:00:00";
    return vgTextLength(sample) + 2 * u.W4 + u.W6;
}

void timeText(int32_t frames, char16_t* text) {
    // Leaves an empty string should the callback write nothing.
    text[0] = 0;
    vgSliderCallbackFramesTime(frames, text);
}

// With 4 entries, -1 becomes 0 and 9 becomes 3. An empty popup gives 0.
int32_t clampIndex(int64_t index, int count) {
    if (count <= 0 || index < 0) return 0;
    return int32_t(std::min<int64_t>(index, count - 1));
}

namespace {
// Links the caller's entries in place, so the vector must not grow or move until they are unlinked
// below.
uint32_t addPopup(GuiPanel* panel, int x, int y, int width, int height, std::vector<PopupEntry>& entries,
                  int32_t selected, const char16_t* label, uint32_t flags) {
    ListHead list;
    lstInit(&list);
    for (PopupEntry& entry : entries) lstAddTail(&list, &entry);
    uint32_t id =
        vgAddPopup(panel, x, y, width, height, &list, clampIndex(selected, int(entries.size())), label, flags, 0);
    while (lstCount(&list) != 0) lstRemove(&list, lstGetFirst(&list));
    return id;
}
}  // namespace

uint32_t addTextPopup(GuiPanel* panel, int x, int y, int width, int height, const int* strings, int count,
                      int32_t selected, const char16_t* label, uint32_t flags) {
    // `count` must not be negative: as a size_t it would ask for an enormous vector.
    std::vector<PopupEntry> entries(size_t(count), PopupEntry{});
    for (int i = 0; i < count; ++i) {
        entries[size_t(i)].kind = GUI_POPUP_TEXT;
        entries[size_t(i)].content = catalogString(strings[i]);
    }
    return addPopup(panel, x, y, width, height, entries, selected, label, flags);
}

uint32_t addTextPopup(GuiPanel* panel, int x, int y, int width, int height, std::initializer_list<int> strings,
                      int32_t selected, const char16_t* label, uint32_t flags) {
    return addTextPopup(panel, x, y, width, height, strings.begin(), int(strings.size()), selected, label, flags);
}

// `hostPictures` holds for the whole popup; one popup cannot mix both picture sets.
uint32_t addPicturePopup(GuiPanel* panel, int x, int y, int width, int height, uint32_t entryKind, bool hostPictures,
                         const int* pictures, int count, int32_t selected, const char16_t* label, uint32_t flags) {
    std::vector<PopupEntry> entries(size_t(count), PopupEntry{});
    for (int i = 0; i < count; ++i) {
        entries[size_t(i)].kind = entryKind;
        entries[size_t(i)].content = hostPictures ? guiImage(pictures[i]) : catalogImage(pictures[i]);
    }
    return addPopup(panel, x, y, width, height, entries, selected, label, flags);
}

uint32_t addPicturePopup(GuiPanel* panel, int x, int y, int width, int height, uint32_t entryKind, bool hostPictures,
                         std::initializer_list<int> pictures, int32_t selected, const char16_t* label, uint32_t flags) {
    return addPicturePopup(panel, x, y, width, height, entryKind, hostPictures, pictures.begin(), int(pictures.size()),
                           selected, label, flags);
}

int panelMonitor() { return vgGetDefaultMonitor(); }
