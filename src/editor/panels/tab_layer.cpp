// The layer tab: its rows (layer_tab_gadgets.def) laid out in three
// columns, and the locks its rows name.
#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "model/catalog_numbers.h"
#include "model/layer_kinds.h"

namespace {

enum LayerTabLock : uint32_t {
    LOCK_LAYER = 1u << 0,     // no layer, or time mode outside its range
    LOCK_NO_LAYER = 1u << 1,  // no layer (a refresh: as LOCK_LAYER)
    LOCK_TEXT = 1u << 2,
    LOCK_FILTER = 1u << 3,
    LOCK_CAPTION_OFF = 1u << 4,
    LOCK_TEXT_OFF = 1u << 5,  // a layer other than a text layer, with its caption off
};

}  // namespace

const TabGadgetRow layerTabRows[std::size(layerTabHandles)] = {
#define VOR_TAB_GADGET(name, ...) (__VA_ARGS__).withId(&EditorPanels::name),
#include "editor/panels/layer_tab_gadgets.def"
#undef VOR_TAB_GADGET
};

uint32_t layerTabLocks(const Layer* layer, bool usable, bool refreshing) {
    uint32_t locks = usable ? 0u : uint32_t(LOCK_LAYER);
    if (!layer || (refreshing && !usable)) return locks | LOCK_LAYER | LOCK_NO_LAYER | LOCK_CAPTION_OFF | LOCK_TEXT_OFF;
    const bool text = layer->sourceKind == SOURCE_TEXT;
    const bool captionOff = refreshing ? layer->captionOn != 1 : layer->captionOn == 0;
    if (text) locks |= LOCK_TEXT;
    if (layerKindFacts(layer->sourceKind).isFilter) locks |= LOCK_FILTER;
    if (captionOff) locks |= LOCK_CAPTION_OFF;
    if (captionOff && !text) locks |= LOCK_TEXT_OFF;
    return locks;
}

void buildLayerTab(TabBuild& t) {
    TabColumns columns;
    columns.gap[1] = LabelGap::TwoW2;
    buildTabRows(t, layerTabRows, layerTabLocks(t.layer, !(t.noLayer || t.outside), false), columns);
}
