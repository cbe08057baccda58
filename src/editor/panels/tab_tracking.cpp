#include <algorithm>

#include "editor/panels/catalog_pictures.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "render/editor_session.h"

namespace {
// How far the picture box stands below the second row's top.
int trackingPictureOffset() {
    bool tall = vgGetVideoMode() == 1 || vgGetDefaultMonitor() == 1 || vgGetDVIMode() == 1;
    return vgConvertHeight(tall ? 4 : 2);
}
}  // namespace

namespace {

enum TrackingTabLock : uint32_t {
    LOCK_NO_LAYER = 1u << 0,
    LOCK_NO_TRACKING = 1u << 1,  // no layer, or outside tracking mode
    LOCK_NO_RESULTS = 1u << 2,   // no tracking, or a layer without results
};

}  // namespace

const TabGadgetRow trackingTabRows[std::size(trackingTabHandles)] = {
#define VOR_TAB_GADGET(name, ...) (__VA_ARGS__).withId(&EditorPanels::name),
#include "editor/panels/tracking_tab_gadgets.def"
#undef VOR_TAB_GADGET
};

uint32_t trackingTabLocks(const Layer* layer) {
    if (!layer) return LOCK_NO_LAYER | LOCK_NO_TRACKING | LOCK_NO_RESULTS;
    if (editorState.editorMode != MODE_TRACKING) return LOCK_NO_TRACKING | LOCK_NO_RESULTS;
    return lstCount(&layer->trackingResults) == 0 ? uint32_t(LOCK_NO_RESULTS) : 0u;
}

void buildTrackingTab(TabBuild& t) {
    EditorPanels& p = editorPanels;
    const PanelUnits& u = t.u;
    const uint32_t locks = trackingTabLocks(t.layer);
    // A column's slot 0 stands right of the label column of its gadgets'
    // captions (at the column's start without captions); the line after a
    // column stands W6 right of its furthest gadget.
    auto slot0Of = [&](int columnStart, int column) {
        int widest = -1;
        for (const TabGadgetRow& row : trackingTabRows)
            if (row.place.column == column && row.caption)
                widest = std::max(widest, vgTextLength(catalogString(row.caption)));
        return widest < 0 ? columnStart : columnStart + evenUp(evenUp(widest + 2 * u.W4) + u.W2) + u.W2;
    };
    int column = 0, slot0 = slot0Of(0, 0), previousEnd = 0, furthest = 0;
    for (const TabGadgetRow& row : trackingTabRows) {
        if (row.place.column != column) {
            column = row.place.column;
            slot0 = slot0Of(t.line(furthest + u.W6), column);
        }
        int x = 0, width = 0;
        placeRow(row, u, slot0, t.panelWidth, previousEnd, &x, &width);
        p.*row.id = buildRowGadget(t, row, x, t.row(row.place.row), width, locks);
        previousEnd = x + width;
        furthest = std::max(furthest, previousEnd);
        // While the layer can be tracked, the picture box stands in the
        // slot right of the track button and tells whether it has results.
        if (row.id == &EditorPanels::trackButton && (locks & LOCK_NO_TRACKING) == 0) {
            const int16_t w = int16_t(tabPictureSize[0]), h = int16_t(tabPictureSize[1]);
            int16_t* place = p.tabPicturePosition;
            place[0] = int16_t(4 * u.G + 4 * u.W2 + (u.G - w) / 2);
            place[1] = int16_t(u.R + u.W4 + trackingPictureOffset());
            const bool results = (locks & LOCK_NO_RESULTS) == 0;
            drawResourceImage(t.panel, catalogImage(results ? PICTURE_TRACKING_RESULTS : PICTURE_TRACKING_NO_RESULTS),
                              place[0], place[1], w, h);
        }
    }
}
