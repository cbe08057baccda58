// The layer list: a modal request window with one list row per layer (its
// number and its text), opened on the current layer.
#include "editor/panels/layer_list.h"

#include "editor/panels/panel_building.h"
#include "host/lst.h"
#include "host/msgq.h"
#include "host/res.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "host/xcs.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/state.h"

namespace {

// The queue is created for records of this size, and the message loop skips a receive that returns
// another length.
constexpr int GUI_MESSAGE_SIZE = 44;
constexpr uint16_t COLUMN_FLAGS = 0x4101;
constexpr uint16_t NUMBER_COLUMN_WIDTH = 15, TEXT_COLUMN_WIDTH = 85;
constexpr uint32_t LIST_KEY = key('l', GUI_MOD_CTRL);
constexpr int VISIBLE_ROWS = 11;

// The rows handed to the list view, which copies them.
struct ListRows {
    ListHead list = {nullptr, nullptr, 0};
    ListViewRow* block = nullptr;
    // The number of rows linked so far, not the size of the block, so a partly filled block can be
    // released too.
    int count = 0;
};

// Copies at most `limit` characters and adds the terminator itself, so the block takes 2 * length
// + 2 bytes: with limit 3, "abcd" becomes "abc" in 8 bytes. Null when the allocation fails; the
// caller releases the copy with freeRecord.
char16_t* copyText16(const char16_t* text, size_t limit) {
    size_t length = 0;
    while (length < limit && text[length]) ++length;
    auto* copy = static_cast<char16_t*>(allocRecord(2 * length + 2));
    if (!copy) return nullptr;
    for (size_t i = 0; i < length; ++i) copy[i] = text[i];
    copy[length] = 0;
    return copy;
}

// The rows are unlinked from their list before anything is freed, so no
// list ever holds a freed row.
void freeRows(ListRows& rows) {
    for (int i = 0; i < rows.count; ++i) lstRemove(&rows.list, &rows.block[i]);
    for (int i = 0; i < rows.count; ++i) {
        freeRecord(const_cast<char16_t*>(rows.block[i].firstText));
        freeRecord(const_cast<char16_t*>(rows.block[i].secondText));
    }
    freeRecord(rows.block);
    rows = ListRows{};
}

// Without layers the list stays empty and the result is still true. False means that nothing is
// left allocated.
bool makeRows(ListRows& rows) {
    lstInit(&rows.list);
    const int count = lstCount(&project.layers);
    if (count <= 0) return true;
    rows.block = static_cast<ListViewRow*>(allocRecord(size_t(count) * sizeof(ListViewRow)));
    if (!rows.block) return false;
    int position = 0;
    // The position test keeps the writes inside the block, which has room for `count` rows.
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer && position < count;
         layer = static_cast<Layer*>(lstGetNext(layer)), ++position) {
        ListViewRow& row = rows.block[position];
        row.columnFlags[0] = row.columnFlags[1] = COLUMN_FLAGS;
        char16_t number[24];
        sxprintf(number, u"%ld", long(position + 1));
        row.firstText = copyText16(number, 23);
        row.firstWidth = NUMBER_COLUMN_WIDTH;
        row.secondText = copyText16(layer->text, LAYER_TEXT_LENGTH - 1);
        row.secondWidth = TEXT_COLUMN_WIDTH;
        lstAddTail(&rows.list, &row);
        // Counted before the texts are checked, so that freeRows also unlinks and releases the row
        // whose copy failed.
        rows.count = position + 1;
        if (!row.firstText || !row.secondText) {
            freeRows(rows);
            return false;
        }
    }
    return true;
}

// Counts from 0, unlike the result of pickLayerFromList. A current layer that is null or not in
// the list also gives 0, which selects the first row.
int currentLayerPosition() {
    int position = 0;
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<Layer*>(lstGetNext(layer)), ++position)
        if (layer == editorState.currentLayer) return position;
    return 0;
}

}  // namespace

uint32_t pickLayerFromList() {
    MsgQ* queue = msgQCreate(100, GUI_MESSAGE_SIZE, 0);
    if (!queue) {
        LOG_ERROR();
        return 0;
    }
    const int cw6 = vgConvertWidth(6);
    const int listWidth = vgConvertWidth(350);
    const int unit = vgGetVideoMode() == 1 || vgGetDefaultMonitor() == 1 || vgGetDVIMode() == 1 ? 4 : 2;
    // Each row takes the font height plus a margin above and below: with font height 20 and a
    // converted margin of 2, 11 * (20 + 4) + 4 = 268.
    const int listHeight = VISIBLE_ROWS * (vgGetFontHeight() + 2 * vgConvertHeight(unit)) + 4;

    RequestRecord window = {};
    window.width = uint16_t(listWidth + 2 * cw6);
    window.height = uint16_t(listHeight + 2 * cw6);
    window.queue = queue;
    window.flags = REQUEST_OK_CANCEL;
    const char16_t* title = resGetString(renderTables.stringCatalog, STRING_LAYER_LIST_TITLE);
    window.title = title ? title : u"";
    if (vreqCreateRequest(&window) != 0) {
        LOG_ERROR();
        msgQDelete(queue);
        return 0;
    }
    // From here on the request exists, so each way out has to delete it and then the queue.
    ListRows rows;
    if (!makeRows(rows)) {
        LOG_ERROR();
        vreqDeleteRequest(&window);
        msgQDelete(queue);
        return 0;
    }
    const uint32_t list =
        vgAddListview(window.panel, cw6, cw6, listWidth, listHeight, &rows.list, currentLayerPosition(), 0, 0);
    // The list view has copied the rows.
    freeRows(rows);
    if (!list) {
        LOG_ERROR();
        vreqDeleteRequest(&window);
        msgQDelete(queue);
        return 0;
    }
    vgChangeElement(window.panel, list, GUI_ATTR_KEY, LIST_KEY, 0);
    setHelp(window.panel, list, HELP_LAYER_LIST_ROWS);

    // Stays 0 on close, on cancel and when the selection cannot be used.
    uint32_t chosen = 0;
    for (;;) {
        GuiMessage message = {};
        if (vgMsgQReceive(&message, -1) != GUI_MESSAGE_SIZE) continue;
        if (message.type == GUI_MSG_CLOSE || message.type == GUI_MSG_CLOSE_OTHER) break;
        if (message.type != GUI_MSG_GADGET) continue;
        const uint32_t element = uint32_t(message.gadget.element);
        if (element == window.cancelElement) break;
        if (element != window.okElement) continue;
        // Checked against the layer count of this moment before it becomes 1-based: with 3 layers,
        // selection 2 returns 3, while -1 or 3 returns 0.
        int32_t selection = -1;
        const int count = lstCount(&project.layers);
        if (vgGetElementInfo(window.panel, list, GUI_ATTR_LIST_SELECTION, &selection) == 0 && selection >= 0 &&
            selection < count)
            chosen = uint32_t(selection) + 1;
        break;
    }
    // The request goes before the queue, because it was created with a pointer to that queue.
    vreqDeleteRequest(&window);
    msgQDelete(queue);
    return chosen;
}
