#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/path/path_build.h"

// The motion tab: its rows (motion_tab_gadgets.def) laid out in a column of
// the layer's path and one of the current keyframe with a second inside it,
// and the locks its rows name.
namespace {

enum MotionTabLock : uint32_t {
    LOCK_LAYER = 1u << 0,  // no layer, or a mode that does not edit it
    LOCK_ONE_LAYER = 1u << 1,
    LOCK_NO_ADD = 1u << 2,  // no keyframe may be added here
    LOCK_NO_KEYFRAME = 1u << 3,
    LOCK_PATH = 1u << 4,
    LOCK_FIRST = 1u << 5,
    LOCK_LAST = 1u << 6,
    LOCK_LONE_TIMED = 1u << 7,  // the layer's only timed keyframe
};

// The keyframe's frame: a timed keyframe between others moves over the
// frames its neighbours leave; the first and last keyframe show their frame
// within the layer's range, a path keyframe the frame nearest to it on the
// path (within the effect's frames, for a refresh); without a keyframe, 0
// of the effect's frames.
void keyframeFrameSliderFrom(const Layer* layer, const Keyframe* k, uint32_t locks, bool refreshing, int32_t* minimum,
                             int32_t* maximum, int32_t* value) {
    *minimum = 0, *maximum = int32_t(effectLength) - 1, *value = 0;
    if (locks & (LOCK_LAYER | LOCK_NO_KEYFRAME)) return;
    if (locks & LOCK_PATH) {
        if (!refreshing) *minimum = layer->startFrame, *maximum = layer->endFrame;
        *value = findNearestPathFrame(layer, k);
    } else if (locks & (LOCK_FIRST | LOCK_LAST)) {
        *minimum = layer->startFrame, *maximum = layer->endFrame, *value = k->frame;
    } else {
        keyframeFrameRange(k, minimum, maximum);
        *value = k->frame;
    }
}

// The add button in time mode: only strictly inside the layer's range, away
// from a timed keyframe, on a layer with more than one keyframe.
bool canAddAtFrame(const Layer* layer) {
    const int32_t f = editorState.currentFrame;
    return layer && lstCount(&layer->keyframes) != 1 && hasTimedKeyframeAt(layer, f) != 1 && layer->startFrame < f &&
           f < layer->endFrame;
}
}  // namespace

bool motionTabAddEnabledAtBuild(const Layer* layer) {
    if (editorState.editorMode == MODE_TIME) return canAddAtFrame(layer);
    if (editorState.editorMode == MODE_LAYERS) return layer != nullptr;
    return true;
}

bool motionTabAddEnabledAtRefresh(const Layer* layer) {
    if (editorState.editorMode == MODE_LAYERS) return layer != nullptr;
    return editorState.editorMode == MODE_TIME && canAddAtFrame(layer);
}

// The ease popups' entries, one for each EaseKind in its order from
// EASE_NONE: the handler takes entry i as EaseKind(i + 1), so an entry
// without its kind (or a kind without its entry) fails the build here.
constexpr PopupEntries EASE_ENTRIES =
    strings(STRING_EASE_LINEAR, STRING_EASE_GENTLE, STRING_EASE_MEDIUM, STRING_EASE_STRONG);
static_assert(EASE_ENTRIES.count == EASE_KIND_COUNT, "one ease popup entry for each EaseKind");

const TabGadgetRow motionTabRows[std::size(motionTabHandles)] = {
#define VOR_TAB_GADGET(name, ...) (__VA_ARGS__).withId(&EditorPanels::name),
#include "editor/panels/motion_tab_gadgets.def"
#undef VOR_TAB_GADGET
};

uint32_t motionTabLocks(const Layer* layer, const Keyframe* keyframe, bool usable, bool refreshing) {
    const bool add = refreshing ? motionTabAddEnabledAtRefresh(layer) : motionTabAddEnabledAtBuild(layer);
    uint32_t locks = add ? 0u : uint32_t(LOCK_NO_ADD);
    if (!usable || !layer) return locks | LOCK_LAYER;
    if (lstCount(&project.layers) == 1) locks |= LOCK_ONE_LAYER;
    if (!keyframe) return locks | LOCK_NO_KEYFRAME;
    const bool path = keyframe->kind == KEYFRAME_PATH;
    if (path) locks |= LOCK_PATH;
    if (isFirstKeyframe(keyframe)) locks |= LOCK_FIRST;
    if (isLastKeyframe(keyframe)) locks |= LOCK_LAST;
    // A build counts a keyframe neither timed nor on the path as one of
    // several, a refresh as the only one.
    const bool several = countTimedKeyframes(layer) > 1;
    if (refreshing ? !path && !several : keyframe->kind == KEYFRAME_TIMED && !several) locks |= LOCK_LONE_TIMED;
    return locks;
}

void buildMotionTab(TabBuild& t) {
    // The keyframe's frame, segment and eases stand inside its column, four
    // slots or their labels right of its buttons.
    TabColumns columns;
    columns.gap[0] = LabelGap::EvenW2;
    columns.gap[2] = LabelGap::TwoW2;
    columns.insideSlots[2] = 4;
    buildTabRows(t, motionTabRows, motionTabLocks(t.layer, t.keyframe, !(t.noLayer || t.timeMode), false), columns);
}
