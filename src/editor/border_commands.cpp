// The border tab's commands: a layer's border, shadow, shape mask and soft
// edge, and the copy and paste of these settings between layers.
#include "editor/loop_handlers.h"

#include "editor/drag_state.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/panel_building.h"
#include "editor/panels/refresh.h"
#include "editor/picture_requester.h"
#include "editor/screen.h"
#include "editor/session/clipboards.h"
#include "host/tx.h"
#include "model/editor_state.h"
#include "render/undo_history.h"

namespace {

constexpr uint32_t BORDER_TEXTURE_OPTIONS = 1, MASK_OPTIONS = 0x80;
constexpr int MASK_TYPES = 4;

Layer* layer() { return editorState.currentLayer; }

// The change of one setting: a snapshot before, the modified flag after,
// the tab's refresh when asked, and the canvas.
template <typename Change>
void changeLayer(bool refreshTab, Change change) {
    pushUndoSnapshot();
    change(*layer());
    editorState.projectModified = 1;
    if (refreshTab) refreshBorderTab();
    redrawEditorScreen();
}

// The picture requester for a border texture or a shape mask, preset with
// `preset`: true with the choice in *chosen when the user accepted one;
// false when refused or when no request could be made.
bool chooseTexture(const TexturePrefs& preset, bool mask, TexturePrefs* chosen) {
    PictureRequest request;
    request.preset = &preset;
    request.types = mask ? MASK_TYPES : 0;
    request.options = mask ? MASK_OPTIONS : BORDER_TEXTURE_OPTIONS;
    return askForPicture(request, chosen);
}

void chooseBorderFill(int32_t index) {
    Layer& l = *layer();
    if (index == 0 && l.borderTextureChosen == 0) {
        TexturePrefs chosen{};
        if (chooseTexture(TexturePrefs{}, false, &chosen)) {
            changeLayer(true, [&](Layer& changed) {
                changed.borderFill = BORDER_TEXTURE;
                changed.borderTexture = chosen;
                changed.borderTextureChosen = 1;
            });
        } else {
            refreshBorderTab();  // the popup shows the layer's fill again
        }
        return;
    }
    changeLayer(true, [&](Layer& changed) { changed.borderFill = index == 0 ? BORDER_TEXTURE : BORDER_COLOUR; });
}

void chooseBorderColour() {
    Layer& l = *layer();
    if (l.borderFill == BORDER_COLOUR) {
        uint32_t colour = l.borderColour;
        if (askColour(COLOUR_FOR_STYLE, &colour)) changeLayer(false, [&](Layer& changed) { changed.borderColour = colour; });
    } else if (l.borderFill == BORDER_TEXTURE) {
        TexturePrefs chosen{};
        if (chooseTexture(l.borderTexture, false, &chosen))
            changeLayer(false, [&](Layer& changed) {
                changed.borderTexture = chosen;
                changed.borderTextureChosen = 1;
            });
    }
}

void chooseShadowColour() {
    uint32_t colour = layer()->shadowColour;
    if (askColour(COLOUR_FOR_STYLE, &colour)) changeLayer(false, [&](Layer& changed) { changed.shadowColour = colour; });
}

void tickShapeMask(int32_t value) {
    Layer& l = *layer();
    if (value == 0 || l.shapeMaskChosen == 1) {
        changeLayer(true, [&](Layer& changed) { changed.shapeMaskOn = value == 0 ? 0 : 1; });
        return;
    }
    TexturePrefs chosen{};
    if (chooseTexture(TexturePrefs{}, true, &chosen)) {
        changeLayer(true, [&](Layer& changed) {
            changed.shapeMask = chosen;
            changed.shapeMaskChosen = 1;
            changed.shapeMaskOn = 1;
        });
    } else {
        refreshBorderTab();  // the box shows off again
    }
}

void chooseMaskTexture() {
    TexturePrefs chosen{};
    if (chooseTexture(layer()->shapeMask, true, &chosen))
        changeLayer(false, [&](Layer& changed) {
            changed.shapeMask = chosen;
            changed.shapeMaskChosen = 1;
        });
}

// The live sliders of the tab, each writing one field of the current layer.
template <uint32_t Layer::*Field, uint32_t Maximum>
struct SliderField {
    static int32_t stored() { return int32_t(layer()->*Field); }
    static void write(int32_t value) {
        layer()->*Field = value < 0 ? 0 : uint32_t(value) > Maximum ? Maximum : uint32_t(value);
    }
};

void copyStyle() {
    const Layer& l = *layer();
    StyleClipboard& c = styleClipboard;
    c.valid = 1;
    c.borderOn = l.borderOn;
    c.borderFill = l.borderFill;
    c.borderColour = l.borderColour;
    c.borderTexture = l.borderTexture;
    c.borderTextureChosen = l.borderTextureChosen;
    c.borderWidth = l.borderWidth;
    c.softEdge = l.softEdge;
    c.shadowSoftness = l.shadowSoftness;
    c.shadowOn = l.shadowOn;
    c.shadowColour = l.shadowColour;
    c.shadowDirection = l.shadowDirection;
    c.shadowDistance = l.shadowDistance;
    c.shadowUsesOpacity = l.shadowUsesOpacity;
    c.shapeMaskOn = l.shapeMaskOn;
    c.shapeMask = l.shapeMask;
    c.shapeMaskChosen = l.shapeMaskChosen;
    c.screenBlend = l.screenBlend;
    if (editorPanels.tabUserPanel && editorPanels.pasteBorderButton)
        vgEnableElement(editorPanels.tabUserPanel, editorPanels.pasteBorderButton);
}

void pasteStyle() {
    const StyleClipboard& c = styleClipboard;
    if (!c.valid) return;
    const int parts = askPasteStyleParts();
    if (parts == 0) return;
    editorState.projectModified = 1;
    pushUndoSnapshot();
    Layer& l = *layer();
    // A screen-blended layer draws no border: it keeps its own settings.
    if ((parts & PASTE_BORDER) && l.screenBlend == 0) {
        l.borderOn = c.borderOn;
        l.borderFill = c.borderFill;
        l.borderColour = c.borderColour;
        l.borderTexture = c.borderTexture;
        l.borderTextureChosen = c.borderTextureChosen;
        l.borderWidth = c.borderWidth;
    }
    if (parts & PASTE_SHADOW) {
        l.shadowOn = c.shadowOn;
        l.shadowColour = c.shadowColour;
        l.shadowDirection = c.shadowDirection;
        l.shadowDistance = c.shadowDistance;
        l.shadowUsesOpacity = c.shadowUsesOpacity;
    }
    if (parts & PASTE_SHAPE_MASK) {
        l.shapeMaskOn = c.shapeMaskOn;
        l.shapeMask = c.shapeMask;
        l.shapeMaskChosen = c.shapeMaskChosen;
    }
    if (parts & PASTE_SOFTNESS) {
        l.softEdge = c.softEdge;
        l.shadowSoftness = c.shadowSoftness;
    }
    refreshBorderTab();
    redrawEditorScreen();
}

}  // namespace

int handleBorderTabGadget(EditorLoop& loop, const GuiMessage& message) {
    const EditorPanels& p = editorPanels;
    if (p.builtTab != TAB_BORDER || !p.tabUserPanel) return -1;
    const uint32_t element = uint32_t(message.gadget.element);
    if (gadgetGroupOf(p, element) != GadgetGroup::BorderTab) return -1;
    if (!layer()) return 0;
    const int32_t value = message.gadget.value;
    if (isGadget(element, p.borderCheckBox)) {
        changeLayer(true, [&](Layer& l) { l.borderOn = value != 0 ? 1 : 0; });
    } else if (isGadget(element, p.shadowCheckBox)) {
        changeLayer(true, [&](Layer& l) { l.shadowOn = value != 0 ? 1 : 0; });
    } else if (isGadget(element, p.shadowOpacityCheckBox)) {
        changeLayer(true, [&](Layer& l) { l.shadowUsesOpacity = value == 0 ? 0 : 1; });
    } else if (isGadget(element, p.shadowDirectionPopup)) {
        changeLayer(false, [&](Layer& l) {
            l.shadowDirection = ShadowDirection(clampIndex(value, SHADOW_DIRECTION_COUNT) + 1);
        });
    } else if (isGadget(element, p.borderFillPopup)) {
        chooseBorderFill(value);
    } else if (isGadget(element, p.borderColourButton)) {
        chooseBorderColour();
    } else if (isGadget(element, p.shadowColourButton)) {
        chooseShadowColour();
    } else if (isGadget(element, p.shapeMaskCheckBox)) {
        tickShapeMask(value);
    } else if (isGadget(element, p.maskTextureButton)) {
        chooseMaskTexture();
    } else if (isGadget(element, p.borderWidthSlider)) {
        using S = SliderField<&Layer::borderWidth, 20>;
        runLiveSlider(loop, message, LiveSlider{S::stored, S::write, 0});
    } else if (isGadget(element, p.shadowDistanceSlider)) {
        using S = SliderField<&Layer::shadowDistance, 100>;
        runLiveSlider(loop, message, LiveSlider{S::stored, S::write, 0});
    } else if (isGadget(element, p.softEdgeSlider)) {
        using S = SliderField<&Layer::softEdge, 50>;
        runLiveSlider(loop, message, LiveSlider{S::stored, S::write, 0});
    } else if (isGadget(element, p.shadowSoftnessSlider)) {
        using S = SliderField<&Layer::shadowSoftness, 20>;
        // An unheld step of the softness redraws even when the value stays
        // (without a snapshot: nothing changed).
        if (message.gadget.subType == GUI_SLIDER_MOVE && !dragState.sliderHeld && value == S::stored())
            redrawEditorScreen();
        else
            runLiveSlider(loop, message, LiveSlider{S::stored, S::write, 0});
    } else if (isGadget(element, p.copyBorderButton)) {
        copyStyle();
    } else if (isGadget(element, p.pasteBorderButton)) {
        pasteStyle();
    }
    return 0;
}
