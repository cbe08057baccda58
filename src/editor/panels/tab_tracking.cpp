#include "editor/panels/catalog_pictures.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "plugin/editor_startup.h"

namespace {
// How far the picture box stands below the second row's top.
int trackingPictureOffset() {
    bool tall = vgGetVideoMode() == 1 || vgGetDefaultMonitor() == 1 || vgGetDVIMode() == 1;
    return vgConvertHeight(tall ? 4 : 2);
}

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

namespace {

// While the layer can be tracked, the picture box stands in the slot right
// of the track button and tells whether the layer has results.
void placePictureBox(TabBuild& t, const TabGadgetRow& row, uint32_t locks) {
    if (row.id != &EditorPanels::trackButton || (locks & LOCK_NO_TRACKING) != 0) return;
    const PanelUnits& u = t.u;
    const int16_t w = int16_t(tabPictureSize[0]), h = int16_t(tabPictureSize[1]);
    int16_t* place = editorPanels.tabPicturePosition;
    place[0] = int16_t(4 * u.G + 4 * u.W2 + (u.G - w) / 2);
    place[1] = int16_t(u.R + u.W4 + trackingPictureOffset());
    const bool results = (locks & LOCK_NO_RESULTS) == 0;
    drawResourceImage(t.panel, catalogImage(results ? PICTURE_TRACKING_RESULTS : PICTURE_TRACKING_NO_RESULTS), place[0],
                      place[1], w, h);
}

}  // namespace

void buildTrackingTab(TabBuild& t) {
    TabColumns columns;
    for (LabelGap& gap : columns.gap) gap = LabelGap::EvenW2;
    columns.after = placePictureBox;
    buildTabRows(t, trackingTabRows, trackingTabLocks(t.layer), columns);
}
