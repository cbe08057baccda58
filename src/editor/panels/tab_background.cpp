#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/session/background_placement.h"
#include "model/catalog_numbers.h"
#include "model/state.h"

namespace {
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

void buildBackgroundTab(TabBuild& t) {
    BackgroundTabGadgets& p = editorPanels;
    const PanelUnits& u = t.u;
    const BackgroundKind kind = project.background.kind;
    const BackgroundFit fit = project.background.fit;
    const bool picture = kind == BACKGROUND_STILL || kind == BACKGROUND_ANIMATION;
    const bool hasSource = kind >= BACKGROUND_CLIP && kind <= BACKGROUND_COLOUR;
    const bool zoomed = picture && fit != FIT_COVER && fit != FIT_STRETCH;
    const bool positioned = picture && fit != FIT_STRETCH;

    int x = labelColumnWidth(u, {STRING_BACKGROUND_KIND, STRING_BACKGROUND_FIT}) + 2 * u.W2;
    const int popupWidth = 4 * u.G + 3 * u.W2;
    if (isLongEffect == 1)
        p.backgroundKindPopup =
            addTextPopup(t.panel, x, t.row(1), popupWidth, u.R,
                         {STRING_BACKGROUND_CLIP, STRING_BACKGROUND_STILL, STRING_BACKGROUND_ANIMATION,
                          STRING_BACKGROUND_COLOUR, STRING_BACKGROUND_STORYBOARD},
                         int32_t(kind) - 1, catalogString(STRING_BACKGROUND_KIND), 0);
    else
        p.backgroundKindPopup = addTextPopup(
            t.panel, x, t.row(1), popupWidth, u.R,
            {STRING_BACKGROUND_CLIP, STRING_BACKGROUND_STILL, STRING_BACKGROUND_ANIMATION, STRING_BACKGROUND_COLOUR},
            int32_t(kind) - 1, catalogString(STRING_BACKGROUND_KIND), 0);
    t.keyAndHelp(p.backgroundKindPopup, 't', 0);
    p.backgroundSourceButton = t.imageButton(x + popupWidth + u.W2, t.row(1), u.G, catalogImage(PICTURE_CHOOSE),
                                             disabledIf(!hasSource), key('t', GUI_MOD_SHIFT), sourceHelp(kind));

    p.backgroundFitPopup =
        addTextPopup(t.panel, x, t.row(2), popupWidth, u.R, {STRING_FIT_COVER, STRING_FIT_STRETCH, STRING_FIT_ZOOM},
                     int32_t(fit) - 1, catalogString(STRING_BACKGROUND_FIT), disabledIf(!picture));
    t.keyAndHelp(p.backgroundFitPopup, 'z', 0);
    int zx = x + popupWidth + u.W2, zoomWidth = 8 * u.G + 7 * u.W2;
    p.backgroundZoomSlider =
        t.slider(zx, t.row(2), zoomWidth, 0, 1000, int32_t(project.background.zoom), nullptr, u"%ld%%", !zoomed, 's');
    p.backgroundPositionButton = t.imageButton(zx + zoomWidth + u.W2, t.row(2), u.G, catalogImage(PICTURE_POSITION),
                                               disabledIf(!positioned), 'p', HELP_BACKGROUND_POSITION);
    updateBackgroundZoomLimits();
}
