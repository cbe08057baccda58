#include <cmath>
#include <cstdint>

#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/session/clipboards.h"
#include "model/catalog_numbers.h"
#include "model/layer_kinds.h"

int32_t wholeDegrees(double rotation) {
    if (!std::isfinite(rotation)) return 0;
    if (rotation <= -2147483648.0) return INT32_MIN;
    if (rotation >= 2147483647.0) return INT32_MAX;
    return int32_t(rotation);
}

void buildKeyframeTab(TabBuild& t) {
    KeyframeTabGadgets& p = editorPanels;
    const PanelUnits& u = t.u;
    const Layer* layer = t.layer;
    const Keyframe* k = t.keyframe;
    const bool locked = t.noLayer || t.timeMode || !k;
    const bool pathKey = k && k->kind == KEYFRAME_PATH;
    const bool notTimed = !k || k->kind != KEYFRAME_TIMED;
    const bool last = isLastKeyframe(k);
    const LayerKindFacts& facts = layerKindFacts(layer ? layer->sourceKind : 0);
    const bool noCrop = !facts.hasSourcePicture;
    const bool noAspect = !facts.hasOwnAspect;
    const bool lookLocked = locked || pathKey;

    const int x = evenUp(evenUp(vgTextLength(catalogString(STRING_OPACITY)) + 2 * u.W4) + u.W2) + u.W2;
    auto at = [&](int i) { return x + i * (u.G + u.W2); };
    p.positionButton =
        t.imageButton(at(0), t.row(1), u.G, catalogImage(PICTURE_POSITION), disabledIf(locked), 'p', HELP_POSITION);
    p.cropButton = t.imageButton(at(1), t.row(1), u.G, catalogImage(PICTURE_CROP), disabledIf(lookLocked || noCrop),
                                 'c', HELP_CROP);
    p.sourceSizeButton = t.imageButton(at(2), t.row(1), u.G, catalogImage(PICTURE_SOURCE_SIZE),
                                       disabledIf(lookLocked || noCrop), 'o', HELP_SOURCE_SIZE);
    p.resizeButton =
        t.imageButton(at(3), t.row(1), u.G, catalogImage(PICTURE_RESIZE), disabledIf(lookLocked), 's', HELP_RESIZE);
    const bool aspectLocked = lookLocked || noAspect;
    p.keepAspectCheckBox = t.checkBox(at(4), t.row(1), u.G, aspectLocked ? 0 : int32_t(k->keepAspect != 0),
                                      disabledIf(aspectLocked), 'k', HELP_KEEP_ASPECT);
    p.rotateButton =
        t.imageButton(at(5), t.row(1), u.G, catalogImage(PICTURE_ROTATE), disabledIf(lookLocked), 'r', STRING_ROTATION);
    p.fullFrameButton = t.imageButton(at(6), t.row(1), u.G, catalogImage(PICTURE_FULL_FRAME), disabledIf(lookLocked),
                                      'f', HELP_FULL_FRAME);

    const bool opacityLocked = lookLocked || facts.isFilter;
    p.opacitySlider =
        t.slider(x, t.row(2), 8 * u.G + 7 * u.W2, 0, 100, opacityLocked ? 100 : opacityPercent(k->opacity),
                 catalogString(STRING_OPACITY), u"%ld%%", opacityLocked, 'a');
    p.copyKeyframeButton = t.imageButton(x, t.row(3), u.G, catalogImage(PICTURE_COPY), disabledIf(locked || notTimed),
                                         key('c', GUI_MOD_CTRL | GUI_MOD_SHIFT2), HELP_COPY_LOOK);
    p.pasteKeyframeButton = t.imageButton(x + u.G + u.W2, t.row(3), u.G, catalogImage(PICTURE_PASTE),
                                          disabledIf(locked || notTimed || keyframeClipboard.valid == 0),
                                          key('v', GUI_MOD_CTRL | GUI_MOD_ALT2), HELP_PASTE_LOOK);

    const int c2 = t.line(x + 9 * u.G + 8 * u.W2 + u.W6);
    const int gx =
        c2 + evenUp(labelColumnWidth(u, {STRING_ROTATION, STRING_ROTATION_DIRECTION, STRING_TURNS}) + u.W2) + u.W2;
    const int width = t.panelWidth - gx;
    p.rotationSlider = t.slider(gx, t.row(1), width, 0, 359, lookLocked ? 0 : wholeDegrees(k->rotation),
                                catalogString(STRING_ROTATION), u"%ld", lookLocked, 'd');
    const bool turnLocked = lookLocked || last;
    p.rotationDirectionPopup =
        addPicturePopup(t.panel, gx, t.row(2), 2 * u.G + u.W2, u.R, GUI_POPUP_PICTURE, false,
                        {PICTURE_ROTATE, PICTURE_ROTATE_DECREASING}, turnLocked ? 0 : k->rotationDirection - 1,
                        catalogString(STRING_ROTATION_DIRECTION), disabledIf(turnLocked));
    t.keyAndHelp(p.rotationDirectionPopup, 'v', 0);
    p.turnsSlider =
        t.slider(gx, t.row(3), width, 0, 10, turnLocked ? 0 : int32_t(k->extraTurns > 10 ? 10 : k->extraTurns),
                 catalogString(STRING_TURNS), u"%ld", turnLocked, 'w');
}
