// The background tab: its rows (background_tab_gadgets.def) laid out in
// slots, and the locks its rows name.
#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "editor/session/background_placement.h"
#include "model/catalog_numbers.h"
#include "model/state.h"

namespace {

enum BackgroundTabLock : uint32_t {
    LOCK_NO_SOURCE = 1u << 0,   // the storyboard, or any value that is no kind
    LOCK_NO_PICTURE = 1u << 1,  // neither a still nor an animation
    LOCK_NO_ZOOM = 1u << 2,     // a fit that does not zoom: cover or stretch
    LOCK_STRETCH = 1u << 3,
};

int sourceHelp(BackgroundKind kind) {
    switch (kind) {
    case BACKGROUND_CLIP: return HELP_BACKGROUND_CLIP;
    case BACKGROUND_STILL: return HELP_BACKGROUND_STILL;
    case BACKGROUND_ANIMATION: return HELP_BACKGROUND_ANIMATION;
    case BACKGROUND_COLOUR: return HELP_BACKGROUND_COLOUR;
    case BACKGROUND_STORYBOARD: break;
    }
    return 0;  // no help, for the storyboard and any other value
}

}  // namespace

const TabGadgetRow backgroundTabRows[std::size(backgroundTabHandles)] = {
#define VOR_TAB_GADGET(name, ...) (__VA_ARGS__).withId(&EditorPanels::name),
#include "editor/panels/background_tab_gadgets.def"
#undef VOR_TAB_GADGET
};

uint32_t backgroundTabLocks() {
    const BackgroundKind kind = project.background.kind;
    const BackgroundFit fit = project.background.fit;
    uint32_t locks = 0;
    if (kind < BACKGROUND_CLIP || kind > BACKGROUND_COLOUR) locks |= LOCK_NO_SOURCE;
    if (kind != BACKGROUND_STILL && kind != BACKGROUND_ANIMATION) locks |= LOCK_NO_PICTURE;
    if (fit == FIT_COVER || fit == FIT_STRETCH) locks |= LOCK_NO_ZOOM;
    if (fit == FIT_STRETCH) locks |= LOCK_STRETCH;
    return locks;
}

void buildBackgroundTab(TabBuild& t) {
    TabColumns columns;
    for (LabelGap& gap : columns.gap) gap = LabelGap::TwoW2;
    buildTabRows(t, backgroundTabRows, backgroundTabLocks(), columns);
    updateBackgroundZoomLimits();
}
