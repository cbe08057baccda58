// List views: the rows shown from the list's first row, and the scroll bar
// beside them when they do not all fit. The drawing and the desktop
// window's events share this layout.
#include <algorithm>

#include "hostsim/gui_input.h"

namespace {

// Keeps a list's first shown row within range and turns rows into pixels and back. Only
// scrollListTo changes the list; the other functions compute from its rectangle, row count and
// listTop. These functions take no lock, so a caller working on the shared model must hold the GUI
// lock.
constexpr int BAR_WIDTH = 12;
constexpr int MIN_THUMB = 16;

int lastTop(const GuiElementRec& list) { return std::max(0, int(list.rows.size()) - listVisibleRows(list)); }

}  // namespace

// Two pixels at the top and two at the bottom hold no rows; at least one row counts as visible
// however low the list is.
int listVisibleRows(const GuiElementRec& list) { return std::max(1, (list.g.rect.height - 4) / GUI_LIST_ROW_HEIGHT); }

void scrollListTo(GuiElementRec& list, int top) {
    top = std::min(std::max(top, 0), lastTop(list));
    // An unchanged top returns here, so the model's version does not move for nothing.
    if (top == list.listTop) return;
    list.listTop = top;
    noteGuiChange();
}

// Scrolls as little as needed: with 8 visible rows from row 0, showing row 10 makes row 3 the
// first.
void scrollListToShow(GuiElementRec& list, int row) {
    if (row < 0) return;
    const int visible = listVisibleRows(list);
    if (row < list.listTop) scrollListTo(list, row);
    else if (row >= list.listTop + visible) scrollListTo(list, row - visible + 1);
    else scrollListTo(list, list.listTop);  // rows taken away may leave it past the end
}

bool listScrollBar(const GuiElementRec& list, ListScrollBar* bar) {
    const int count = int(list.rows.size()), visible = listVisibleRows(list);
    if (count <= visible) return false;
    const HsRect& r = list.g.rect;
    bar->x1 = r.x + r.width - 3;
    bar->x0 = bar->x1 - BAR_WIDTH + 1;
    bar->y0 = r.y + 2;
    bar->y1 = r.y + r.height - 3;
    const int track = bar->y1 - bar->y0 + 1;
    // With a track of 100 and 10 of 50 rows visible the thumb is 20; with 10 of 200 it would be 5
    // and is raised to 16.
    const int thumb = std::min(track, std::max(MIN_THUMB, track * visible / count));
    const int span = track - thumb, top = std::min(list.listTop, lastTop(list));
    bar->thumb0 = bar->y0 + span * top / lastTop(list);
    bar->thumb1 = bar->thumb0 + thumb - 1;
    return true;
}

int listTopForThumb(const GuiElementRec& list, int thumbTop) {
    ListScrollBar bar;
    if (!listScrollBar(list, &bar)) return 0;
    const int span = (bar.y1 - bar.y0) - (bar.thumb1 - bar.thumb0);
    if (span <= 0) return 0;
    const int moved = std::min(std::max(thumbTop - bar.y0, 0), span);
    // Adding half the span rounds to the nearest row.
    return (moved * lastTop(list) + span / 2) / span;
}

int listRowAt(const GuiElementRec& list, int y) {
    const int shown = (y - list.g.rect.y - 2) / GUI_LIST_ROW_HEIGHT;
    if (y < list.g.rect.y + 2 || shown >= listVisibleRows(list)) return -1;
    const int row = list.listTop + shown;
    return row < int(list.rows.size()) ? row : -1;
}

int listRowAfterKey(uint16_t code, int selected, int count, int visible) {
    if (count <= 0) return -1;
    int step = 0;
    switch (code) {
    case GUI_KEY_UP: step = -1; break;
    case GUI_KEY_DOWN: step = 1; break;
    case GUI_KEY_PAGE_UP: step = -visible; break;
    case GUI_KEY_PAGE_DOWN: step = visible; break;
    case GUI_KEY_HOME: step = -count; break;
    case GUI_KEY_END: step = count; break;
    default: return -1;
    }
    return std::min(std::max(selected + step, 0), count - 1);
}
