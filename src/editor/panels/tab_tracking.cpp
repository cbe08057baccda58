#include "editor/panels/catalog_pictures.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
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
}  // namespace

void buildTrackingTab(TabBuild& t) {
    TrackingTabGadgets& p = editorPanels;
    const PanelUnits& u = t.u;
    const Layer* layer = t.layer;
    const bool tracking = editorState.editorMode == MODE_TRACKING;
    const bool available = layer && tracking;
    const bool results = available && lstCount(&layer->trackingResults) != 0;
    const int32_t lastFrame = int32_t(effectLength) - 1;

    // Column 1: the mode switch, the run with its picture box, the conversion.
    const int wide = 5 * u.G + 4 * u.W2;
    p.trackingModeButton =
        t.textButton(0, t.row(1), wide, catalogString(STRING_TRACKING_MODE),
                     layer ? (tracking ? GUI_BUTTON_TWO_STATE | GUI_BUTTON_PRESSED : GUI_BUTTON_TWO_STATE)
                           : GUI_BUTTON_TWO_STATE | GUI_GADGET_DISABLED,
                     GUI_KEY_INSERT, 0);
    p.trackButton =
        t.textButton(0, t.row(2), 4 * u.G + 3 * u.W2, catalogString(STRING_TRACK), disabledIf(!available), 'a', 0);
    if (available) {
        const int16_t w = int16_t(tabPictureSize[0]), h = int16_t(tabPictureSize[1]);
        int16_t* place = editorPanels.tabPicturePosition;
        place[0] = int16_t(4 * u.G + 4 * u.W2 + (u.G - w) / 2);
        place[1] = int16_t(u.R + u.W4 + trackingPictureOffset());
        drawResourceImage(t.panel, catalogImage(results ? PICTURE_TRACKING_RESULTS : PICTURE_TRACKING_NO_RESULTS),
                          place[0], place[1], w, h);
    }
    p.convertTrackingButton =
        t.textButton(0, t.row(3), wide, catalogString(STRING_MAKE_KEYFRAMES), disabledIf(!results), 'p', 0);
    int x = t.line(wide + u.W6);

    // Column 2: the tracker and the frame range.
    const int gx =
        x + evenUp(labelColumnWidth(u, {STRING_TRACKING_FROM, STRING_TRACKING_TO, STRING_TRACKER}) + u.W2) + u.W2;
    const int rangeWidth = 8 * u.G + 7 * u.W2;
    p.trackerPopup = addTextPopup(
        t.panel, gx, t.row(1), rangeWidth, u.R, {STRING_TRACKER_MIL, STRING_TRACKER_KCF, STRING_TRACKER_MEDIAN_FLOW},
        layer ? layer->trackerKind : 0, catalogString(STRING_TRACKER), disabledIf(!available));
    t.keyAndHelp(p.trackerPopup, 't', 0);
    t.timeDisplay(true);
    if (available) {
        p.trackingStartSlider =
            t.slider(gx, t.row(2), rangeWidth, 0, layer->trackingLastFrame - 1, layer->trackingFirstFrame,
                     catalogString(STRING_TRACKING_FROM), u"%ld", false, 's', t.extension);
        p.trackingEndSlider =
            t.slider(gx, t.row(3), rangeWidth, layer->trackingFirstFrame + 1, lastFrame, layer->trackingLastFrame,
                     catalogString(STRING_TRACKING_TO), u"%ld", false, 'e', t.extension);
    } else {
        p.trackingStartSlider = t.slider(gx, t.row(2), rangeWidth, 0, lastFrame, 0, catalogString(STRING_TRACKING_FROM),
                                         u"%ld", true, 's', t.extension);
        p.trackingEndSlider = t.slider(gx, t.row(3), rangeWidth, 0, lastFrame, 0, catalogString(STRING_TRACKING_TO),
                                       u"%ld", true, 'e', t.extension);
    }
    t.timeDisplay(false);
    x = t.line(gx + rangeWidth + u.W6);

    // Column 3: what the conversion into keyframes uses.
    const int cx = x + evenUp(labelColumnWidth(u, {STRING_SMOOTHING, STRING_KEY_EVERY}) + u.W2) + u.W2;
    const int convertWidth = 6 * u.G + 5 * u.W2;
    p.smoothingPopup =
        addTextPopup(t.panel, cx, t.row(1), convertWidth, u.R,
                     {STRING_SMOOTHING_NONE, STRING_SMOOTHING_LIGHT, STRING_SMOOTHING_MEDIUM, STRING_SMOOTHING_STRONG,
                      STRING_SMOOTHING_STRONGEST},
                     results ? layer->trackingSmoothing : 0, catalogString(STRING_SMOOTHING), disabledIf(!results));
    t.keyAndHelp(p.smoothingPopup, 'b', 0);
    p.intervalSlider = t.slider(cx, t.row(2), convertWidth, 1, 50, results ? layer->trackingInterval : 0,
                                catalogString(STRING_KEY_EVERY), u"%ld", !results, 'o');
    p.trackingAnchorButton =
        t.imageButton(cx, t.row(3), u.G, catalogImage(PICTURE_ZOOM), disabledIf(!available), 'c', HELP_TRACKING_ANCHOR);
}
