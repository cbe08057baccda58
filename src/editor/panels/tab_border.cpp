// The border tab: its rows (border_tab_gadgets.def) laid out in slots, and
// the locks its rows name.
#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "editor/session/clipboards.h"
#include "model/catalog_numbers.h"

namespace {

enum BorderTabLock : uint32_t {
    LOCK_LAYER = 1u << 0,  // no layer, or time mode outside its range
    LOCK_BORDER_OFF = 1u << 1,
    LOCK_SHADOW_OFF = 1u << 2,
    LOCK_MASK_OFF = 1u << 3,
    LOCK_SCREEN_BLEND = 1u << 4,
    LOCK_NO_COPIED_STYLE = 1u << 5,  // the style clipboard holds nothing
};

}  // namespace

const TabGadgetRow borderTabRows[std::size(borderTabHandles)] = {
#define VOR_TAB_GADGET(name, ...) (__VA_ARGS__).withId(&EditorPanels::name),
#include "editor/panels/border_tab_gadgets.def"
#undef VOR_TAB_GADGET
};

uint32_t borderTabLocks(const Layer* layer, bool usable, bool refreshing) {
    // Without a usable layer every gadget is locked, and no flag is read.
    if (!usable || !layer) return LOCK_LAYER;
    uint32_t locks = styleClipboard.valid == 0 ? uint32_t(LOCK_NO_COPIED_STYLE) : 0u;
    auto off = [refreshing](uint32_t flag) { return refreshing ? flag != 1 : flag == 0; };
    if (off(layer->style.border.on)) locks |= LOCK_BORDER_OFF;
    if (off(layer->style.shadow.on)) locks |= LOCK_SHADOW_OFF;
    if (off(layer->style.shapeMask.on)) locks |= LOCK_MASK_OFF;
    if (layer->style.screenBlend == 1) locks |= LOCK_SCREEN_BLEND;
    return locks;
}

void buildBorderTab(TabBuild& t) {
    buildTabRows(t, borderTabRows, borderTabLocks(t.layer, !(t.noLayer || t.outside), false), TabColumns{});
}
