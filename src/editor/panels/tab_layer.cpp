#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "model/catalog_numbers.h"
#include "model/layer_kinds.h"

namespace {
int sourceHelp(const Layer* layer) {
    if (!layer) return HELP_LAYER_COLOUR;
    const int help = layerKindFacts(layer->sourceKind).sourceHelp;
    return help != 0 ? help : HELP_LAYER_FILTER;  // text and any other value: the filter's
}
}  // namespace

void buildLayerTab(TabBuild& t) {
    LayerTabGadgets& p = editorPanels;
    const PanelUnits& u = t.u;
    const Layer* layer = t.layer;
    const bool locked = t.noLayer || t.outside;
    const bool text = layer && layer->sourceKind == SOURCE_TEXT;
    const bool filter = layer && layerKindFacts(layer->sourceKind).isFilter;
    const bool captionOn = layer && layer->captionOn != 0;
    // A text layer always has its text; other kinds only with the caption on.
    const bool textOff = !text && !captionOn;

    // Column 1: new, delete, duplicate.
    p.newLayerButton = t.imageButton(0, t.row(1), u.G, catalogImage(PICTURE_ADD), 0, GUI_KEY_INSERT, HELP_NEW_LAYER);
    p.deleteLayerButton = t.imageButton(0, t.row(2), u.G, catalogImage(PICTURE_DELETE), disabledIf(locked),
                                        GUI_KEY_BACKSPACE, HELP_DELETE_LAYER);
    p.duplicateLayerButton =
        t.imageButton(0, t.row(3), u.G, catalogImage(PICTURE_DUPLICATE), disabledIf(locked), 'c', HELP_DUPLICATE_LAYER);
    int x = t.line(u.W6 + u.G);

    // Column 2: the kind, the source and the two display switches.
    x += labelColumnWidth(u, {STRING_LAYER_KIND}) + 2 * u.W2;
    const int popupWidth = 5 * u.G + 4 * u.W2;
    p.layerKindPopup =
        addTextPopup(t.panel, x, t.row(1), popupWidth, u.R,
                     {STRING_KIND_CLIP, STRING_KIND_STILL, STRING_KIND_ANIMATION, STRING_KIND_COLOUR, STRING_KIND_TEXT,
                      STRING_KIND_FILTER},
                     layer ? layer->sourceKind - 1 : 0, catalogString(STRING_LAYER_KIND), disabledIf(locked));
    t.keyAndHelp(p.layerKindPopup, 't', 0);
    const int sx = x + popupWidth + u.W2;
    p.sourceButton = t.imageButton(sx, t.row(1), u.G, catalogImage(PICTURE_CHOOSE), disabledIf(text || locked),
                                   key('t', GUI_MOD_SHIFT), sourceHelp(layer));
    p.screenBlendCheckBox =
        t.checkBox(sx, t.row(2), u.G, layer && !filter ? int32_t(layer->style.screenBlend != 0) : 0,
                   disabledIf(filter || t.noLayer), 'm', 0, t.caption(catalogString(STRING_SCREEN_BLEND)));
    p.outlineCheckBox = t.checkBox(sx, t.row(3), u.G, layer ? int32_t(layer->showPictureOnCanvas != 1) : 0,
                                   disabledIf(t.noLayer), 'b', 0, t.caption(catalogString(STRING_OUTLINE)));
    t.caption(nullptr);
    x = t.line(sx + u.G + u.W6);

    // Column 3: the text and its caption settings.
    const int gx = x + labelColumnWidth(u, {STRING_CAPTION_PLACE, STRING_TEXT_SIZE, STRING_LAYER_TEXT}) + u.W2;
    const int boxX = t.panelWidth - u.G;
    const int fieldWidth = boxX - u.W2 - gx;
    p.textField = vgAddStringGadget(t.panel, gx, t.row(1), fieldWidth, u.R, layer ? layer->text : u"", 200,
                                    disabledIf(textOff || locked), t.caption(catalogString(STRING_LAYER_TEXT)));
    t.caption(nullptr);
    t.keyAndHelp(p.textField, 'n', 0);
    p.captionCheckBox = t.checkBox(boxX, t.row(1), u.G, text ? 1 : int32_t(captionOn), disabledIf(text || locked),
                                   key('n', GUI_MOD_SHIFT), HELP_CAPTION);

    const bool sizeLocked = text || !captionOn || locked;
    p.captionPositionPopup = addPicturePopup(
        t.panel, gx, t.row(2), 2 * u.G + u.W2, u.R, GUI_POPUP_PICTURE, true,
        {HOST_PICTURE_CENTRE, HOST_PICTURE_UP, HOST_PICTURE_RIGHT, HOST_PICTURE_DOWN, HOST_PICTURE_LEFT},
        layer ? captionPositionIndex(layer->captionPosition) : 3, catalogString(STRING_CAPTION_PLACE),
        disabledIf(sizeLocked));
    t.keyAndHelp(p.captionPositionPopup, 'p', 0);
    const int fx = gx + 2 * u.G + u.W2 + u.W2, fontWidth = 5 * u.G + 4 * u.W2;
    p.fontButton =
        t.textButton(fx, t.row(2), fontWidth, catalogString(STRING_FONT), disabledIf(textOff || locked), 'f', 0);
    const int stx = fx + fontWidth + u.W2;
    p.textStyleButton = t.textButton(stx, t.row(2), boxX - u.W2 - stx, catalogString(STRING_TEXT_STYLE),
                                     disabledIf(textOff || locked), 's', 0);
    p.relativeTextSizeCheckBox = t.checkBox(boxX, t.row(2), u.G, layer ? int32_t(layer->textSizeRelative != 0) : 0,
                                            disabledIf(sizeLocked), 'd', HELP_RELATIVE_TEXT_SIZE);

    int32_t maximum = 500, value = 100;
    if (layer) {
        const bool relative = layer->textSizeRelative == 1;
        maximum = relative ? 200 : 500;
        value = int32_t(relative ? layer->textRelativeSize : layer->textAbsoluteSize);
    }
    p.textSizeSlider = t.slider(gx, t.row(3), fieldWidth, 10, maximum, value, catalogString(STRING_TEXT_SIZE), u"%ld",
                                sizeLocked, 'g');
}
