// The keyframe tab: its rows (keyframe_tab_gadgets.def) laid out in two
// columns of slots, and the locks its rows name.
#include <cmath>
#include <cstdint>

#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "editor/session/clipboards.h"
#include "model/catalog_numbers.h"
#include "model/layer_kinds.h"

int32_t wholeDegrees(double rotation) {
    if (!std::isfinite(rotation)) return 0;
    if (rotation <= -2147483648.0) return INT32_MIN;
    if (rotation >= 2147483647.0) return INT32_MAX;
    return int32_t(rotation);
}

namespace {

enum KeyframeTabLock : uint32_t {
    LOCK_LAYER = 1u << 0,  // no layer or keyframe, or a mode that does not edit them
    LOCK_PATH = 1u << 1,
    LOCK_NOT_TIMED = 1u << 2,
    LOCK_LAST = 1u << 3,
    LOCK_NO_CROP = 1u << 4,    // the layer's kind has no source picture
    LOCK_NO_ASPECT = 1u << 5,  // the layer's kind has no aspect of its own
    LOCK_FILTER = 1u << 6,
    LOCK_NO_COPIED_LOOK = 1u << 7,  // the keyframe clipboard holds nothing
};

}  // namespace

const TabGadgetRow keyframeTabRows[std::size(keyframeTabHandles)] = {
#define VOR_TAB_GADGET(name, ...) (__VA_ARGS__).withId(&EditorPanels::name),
#include "editor/panels/keyframe_tab_gadgets.def"
#undef VOR_TAB_GADGET
};

uint32_t keyframeTabLocks(const Layer* layer, const Keyframe* keyframe, bool usable, bool refreshing) {
    // Without a usable layer and keyframe every gadget is locked.
    if (!usable || !layer || !keyframe) return LOCK_LAYER;
    const bool path = keyframe->kind == KEYFRAME_PATH;
    if (path && refreshing) return LOCK_PATH | LOCK_NOT_TIMED;  // a refresh reads nothing more of it
    uint32_t locks = keyframeClipboard.valid == 0 ? uint32_t(LOCK_NO_COPIED_LOOK) : 0u;
    if (path) locks |= LOCK_PATH;
    // A refresh takes any kind but a path keyframe as timed.
    if (!refreshing && keyframe->kind != KEYFRAME_TIMED) locks |= LOCK_NOT_TIMED;
    if (isLastKeyframe(keyframe)) locks |= LOCK_LAST;
    const LayerKindFacts& facts = layerKindFacts(layer->sourceKind);
    if (!facts.hasSourcePicture) locks |= LOCK_NO_CROP;
    if (!facts.hasOwnAspect) locks |= LOCK_NO_ASPECT;
    if (facts.isFilter) locks |= LOCK_FILTER;
    return locks;
}

void buildKeyframeTab(TabBuild& t) {
    // The line after the first column stands a free slot right of it.
    TabColumns columns;
    for (LabelGap& gap : columns.gap) gap = LabelGap::EvenW2;
    columns.spareSlots = 1;
    buildTabRows(t, keyframeTabRows,
                 keyframeTabLocks(t.layer, t.keyframe, !(t.noLayer || t.timeMode || !t.keyframe), false), columns);
}
