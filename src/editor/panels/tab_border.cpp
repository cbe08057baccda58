#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/session/clipboards.h"
#include "model/catalog_numbers.h"

void buildBorderTab(TabBuild& t) {
    BorderTabGadgets& p = editorPanels;
    const PanelUnits& u = t.u;
    const Layer* layer = t.layer;
    const bool locked = t.noLayer || t.outside;
    const bool borderOff = !layer || layer->style.border.on == 0;
    const bool shadowOff = !layer || layer->style.shadow.on == 0;
    const bool maskOff = !layer || layer->style.shapeMask.on == 0;
    const int slot0 = labelColumnWidth(u, {STRING_BORDER, STRING_SHADOW, STRING_SHAPE_MASK}) + u.W2;
    auto slot = [&](int k) { return slot0 + k * (u.G + u.W2); };
    const int right = t.panelWidth;

    // Row 1: the border.
    p.borderCheckBox = t.checkBox(slot(0), t.row(1), u.G, layer ? int32_t(layer->style.border.on != 0) : 0,
                                  disabledIf((layer && layer->style.screenBlend == 1) || locked), 'b', 0,
                                  t.caption(catalogString(STRING_BORDER)));
    t.caption(nullptr);
    p.borderFillPopup =
        addTextPopup(t.panel, slot(1), t.row(1), 3 * u.G + 2 * u.W2, u.R, {STRING_BORDER_TEXTURE, STRING_BORDER_COLOUR},
                     layer ? layer->style.border.fill - 1 : 0, nullptr, disabledIf(borderOff || locked));
    t.keyAndHelp(p.borderFillPopup, key('b', GUI_MOD_CTRL), 0);
    p.borderColourButton = t.imageButton(
        slot(4), t.row(1), u.G, catalogImage(PICTURE_CHOOSE), disabledIf(borderOff || locked), key('b', GUI_MOD_SHIFT),
        layer && layer->style.border.fill == BORDER_TEXTURE ? HELP_BORDER_TEXTURE : HELP_BORDER_COLOUR);
    p.borderWidthSlider =
        t.slider(slot(5), t.row(1), right - slot(5), 1, 20, layer ? int32_t(layer->style.border.width) : 10, nullptr,
                 u"%ld", borderOff || locked, 'm');

    // Row 2: the shadow.
    p.shadowCheckBox = t.checkBox(slot(0), t.row(2), u.G, layer ? int32_t(layer->style.shadow.on != 0) : 0,
                                  disabledIf(locked), 's', 0, t.caption(catalogString(STRING_SHADOW)));
    t.caption(nullptr);
    const bool shadowLocked = shadowOff || locked;
    p.shadowColourButton = t.imageButton(slot(1), t.row(2), u.G, catalogImage(PICTURE_CHOOSE), disabledIf(shadowLocked),
                                         key('s', GUI_MOD_SHIFT | GUI_MOD_SHIFT2), HELP_SHADOW_COLOUR);
    p.shadowOpacityCheckBox =
        t.checkBox(slot(2), t.row(2), u.G, layer ? int32_t(layer->style.shadow.usesOpacity != 0) : 0,
                   disabledIf(shadowLocked), key('a', GUI_MOD_ALT2 | GUI_MOD_SHIFT), HELP_SHADOW_OPACITY);
    p.shadowDirectionPopup =
        addPicturePopup(t.panel, slot(3), t.row(2), 2 * u.G + u.W2, u.R, GUI_POPUP_PICTURE_WIDE, true,
                        {HOST_PICTURE_UP, HOST_PICTURE_UP_RIGHT, HOST_PICTURE_RIGHT, HOST_PICTURE_DOWN_RIGHT,
                         HOST_PICTURE_DOWN, HOST_PICTURE_DOWN_LEFT, HOST_PICTURE_LEFT, HOST_PICTURE_UP_LEFT},
                        layer ? layer->style.shadow.direction - 1 : 0, nullptr, disabledIf(shadowLocked));
    t.keyAndHelp(p.shadowDirectionPopup, 'd', 0);
    const int room = right - slot(5), distanceWidth = evenUp(room / 2);
    p.shadowDistanceSlider =
        t.slider(slot(5), t.row(2), distanceWidth, 1, 100, layer ? int32_t(layer->style.shadow.distance) : 10, nullptr,
                 u"%ld", shadowLocked, 'n');
    const int softX = slot(5) + distanceWidth + u.W2;
    p.shadowSoftnessSlider =
        t.slider(softX, t.row(2), right - softX, 0, 20, layer ? int32_t(layer->style.softness.shadow) : 0, nullptr,
                 u"%ld", shadowLocked, 'o');

    // Row 3: the shape mask, the style clipboard and the soft edge.
    p.shapeMaskCheckBox = t.checkBox(slot(0), t.row(3), u.G, layer ? int32_t(layer->style.shapeMask.on != 0) : 0,
                                     disabledIf(locked), 'f', 0, t.caption(catalogString(STRING_SHAPE_MASK)));
    t.caption(nullptr);
    p.maskTextureButton = t.imageButton(slot(1), t.row(3), u.G, catalogImage(PICTURE_CHOOSE),
                                        disabledIf(maskOff || locked), key('f', GUI_MOD_SHIFT), HELP_MASK_TEXTURE);
    p.copyBorderButton = t.imageButton(slot(3), t.row(3), u.G, catalogImage(PICTURE_COPY), disabledIf(locked),
                                       key('c', GUI_MOD_CTRL | GUI_MOD_SHIFT2), HELP_COPY_STYLE);
    p.pasteBorderButton = t.imageButton(slot(4), t.row(3), u.G, catalogImage(PICTURE_PASTE),
                                        disabledIf(styleClipboard.valid == 0 || locked),
                                        key('v', GUI_MOD_CTRL | GUI_MOD_ALT2), HELP_PASTE_STYLE);
    const int edgeX = slot(5) + evenUp(vgTextLength(catalogString(STRING_SOFT_EDGE)) + 2 * u.W4) + u.W2;
    p.softEdgeSlider = t.slider(edgeX, t.row(3), right - edgeX, 0, 50, layer ? int32_t(layer->style.softness.edge) : 0,
                                catalogString(STRING_SOFT_EDGE), u"%ld", locked, 'p');
}
