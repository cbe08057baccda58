// The border tab's commands: a layer's border, shadow, shape mask and soft
// edge, and the copy and paste of these settings between layers.
#include "editor/loop_handlers.h"

#include "editor/drag_state.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/panel_building.h"
#include "editor/panels/refresh.h"
#include "editor/panels/tab_rows.h"
#include "editor/picture_requester.h"
#include "editor/screen.h"
#include "editor/session/clipboards.h"
#include "host/tx.h"
#include "model/editor_state.h"
#include "render/undo_history.h"

namespace {

// Turns the border tab's gadget messages into changes of the current layer's style.
// handleBorderTabGadget finds the gadget; check boxes and popups then write through changeLayer,
// sliders through runLiveSlider with a SliderField, and colours and textures ask a requester first
// and write only an accepted answer. A refused request therefore leaves the layer and the undo
// history alone. The functions fetch the layer through layer() without testing it, relying on the
// null check the handler makes before it dispatches. Copy and paste meet in styleClipboard.
constexpr uint32_t BORDER_TEXTURE_OPTIONS = 1, MASK_OPTIONS = 0x80;
constexpr int MASK_TYPES = 4;

Layer* layer() { return editorState.currentLayer; }

// The change of one setting: a snapshot before, the modified flag after,
// the tab's refresh when asked, and the canvas.
template <typename Change>
void changeLayer(bool refreshTab, Change change) {
    // Pushed before the change runs, so that the snapshot holds the old values; a change made
    // ahead of this call could not be undone.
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

// Entry 0 is the texture, any other entry the colour. The requester opens only while the layer has
// no chosen texture; after that, switching between colour and texture reuses the stored one
// without asking.
void chooseBorderFill(int32_t index) {
    Layer& l = *layer();
    if (index == 0 && l.style.border.textureChosen == 0) {
        TexturePrefs chosen{};
        if (chooseTexture(TexturePrefs{}, false, &chosen)) {
            // Fill, texture and the chosen mark go into one change, so a single undo takes back
            // all three.
            changeLayer(true, [&](Layer& changed) {
                changed.style.border.fill = BORDER_TEXTURE;
                changed.style.border.texture = chosen;
                changed.style.border.textureChosen = 1;
            });
        } else {
            refreshBorderTab();  // the popup shows the layer's fill again
        }
        return;
    }
    changeLayer(true, [&](Layer& changed) { changed.style.border.fill = index == 0 ? BORDER_TEXTURE : BORDER_COLOUR; });
}

// The one button edits whatever the fill currently is: the colour or the texture. With any other
// fill it does nothing.
void chooseBorderColour() {
    Layer& l = *layer();
    if (l.style.border.fill == BORDER_COLOUR) {
        // The requester works on a copy, so refusing it leaves the layer's colour as it was.
        uint32_t colour = l.style.border.colour;
        if (askColour(COLOUR_FOR_STYLE, &colour))
            changeLayer(false, [&](Layer& changed) { changed.style.border.colour = colour; });
    } else if (l.style.border.fill == BORDER_TEXTURE) {
        TexturePrefs chosen{};
        if (chooseTexture(l.style.border.texture, false, &chosen))
            changeLayer(false, [&](Layer& changed) {
                changed.style.border.texture = chosen;
                changed.style.border.textureChosen = 1;
            });
    }
}

void chooseShadowColour() {
    uint32_t colour = layer()->style.shadow.colour;
    if (askColour(COLOUR_FOR_STYLE, &colour))
        changeLayer(false, [&](Layer& changed) { changed.style.shadow.colour = colour; });
}

// Unticking clears only the on flag and keeps the texture and its chosen mark, so a later tick
// turns the same mask back on without a requester. Only a tick with no texture chosen yet has to
// ask.
void tickShapeMask(int32_t value) {
    Layer& l = *layer();
    if (value == 0 || l.style.shapeMask.chosen == 1) {
        changeLayer(true, [&](Layer& changed) { changed.style.shapeMask.on = value == 0 ? 0 : 1; });
        return;
    }
    TexturePrefs chosen{};
    if (chooseTexture(TexturePrefs{}, true, &chosen)) {
        changeLayer(true, [&](Layer& changed) {
            changed.style.shapeMask.texture = chosen;
            changed.style.shapeMask.chosen = 1;
            changed.style.shapeMask.on = 1;
        });
    } else {
        refreshBorderTab();  // the box shows off again
    }
}

// Replaces the texture but leaves the on flag alone: a mask that is off stays off.
void chooseMaskTexture() {
    TexturePrefs chosen{};
    if (chooseTexture(layer()->style.shapeMask.texture, true, &chosen))
        changeLayer(false, [&](Layer& changed) {
            changed.style.shapeMask.texture = chosen;
            changed.style.shapeMask.chosen = 1;
        });
}

// The live sliders of the tab, each writing one field of a part of the
// current layer's style, kept within its row's range.
template <typename Part, Part LayerStyle::*Group, uint32_t Part::*Field, BorderGadget Gadget>
struct SliderField {
    static int32_t stored() { return int32_t(layer()->style.*Group.*Field); }
    // The range is applied while the value is still signed; cast first, -1 would become
    // 4294967295.
    static void write(int32_t value) { layer()->style.*Group.*Field = uint32_t(withinRow(rowOf(Gadget), value)); }
    static LiveSlider slider() { return LiveSlider{stored, write, 0}; }
};

// Copies the whole style, whatever is switched on; which parts are used is decided at paste time.
// The layer itself does not change, so no snapshot is pushed.
void copyStyle() {
    styleClipboard.valid = 1;
    styleClipboard.style = layer()->style;
    if (editorPanels.tabUserPanel && editorPanels.pasteBorderButton)
        vgEnableElement(editorPanels.tabUserPanel, editorPanels.pasteBorderButton);
}

void pasteStyle() {
    const StyleClipboard& c = styleClipboard;
    if (!c.valid) return;
    // Asked before the snapshot and the modified flag, so that an answer of no parts leaves both
    // untouched.
    const int parts = askPasteStyleParts();
    if (parts == 0) return;
    editorState.projectModified = 1;
    pushUndoSnapshot();
    LayerStyle& style = layer()->style;
    // A screen-blended layer draws no border: it keeps its own settings.
    if ((parts & PASTE_BORDER) && style.screenBlend == 0) style.border = c.style.border;
    // The parts are bits and combine freely. Each replaces its whole group, on flag included, so
    // pasting a shadow that was off switches the target's shadow off.
    if (parts & PASTE_SHADOW) style.shadow = c.style.shadow;
    if (parts & PASTE_SHAPE_MASK) style.shapeMask = c.style.shapeMask;
    // The shadow's softness is stored here beside the soft edge, so pasting the shadow alone keeps
    // the target's own shadow softness.
    if (parts & PASTE_SOFTNESS) style.softness = c.style.softness;
    refreshBorderTab();
    redrawEditorScreen();
}

}  // namespace

// Returns -1 when the message does not belong to this tab, and 0 when it does, even if nothing
// came of it.
int handleBorderTabGadget(EditorLoop& loop, const GuiMessage& message) {
    const EditorPanels& p = editorPanels;
    if (p.builtTab != TAB_BORDER || !p.tabUserPanel) return -1;
    const uint32_t element = uint32_t(message.gadget.element);
    if (gadgetGroupOf(p, element) != GadgetGroup::BorderTab) return -1;
    const int index = gadgetIndex(p, borderTabHandles, element);
    // Must stay ahead of the switch, whose branches dereference the layer. The message still
    // counts as handled.
    if (!layer()) return 0;
    const int32_t value = message.gadget.value;
    using G = BorderGadget;
    // The index is cast as it is, so the order of borderTabHandles has to match that of
    // BorderGadget. An index without a case changes nothing and returns 0.
    const G gadget = G(index);
    switch (gadget) {
    case G::borderCheckBox: changeLayer(true, [&](Layer& l) { l.style.border.on = value != 0 ? 1 : 0; }); break;
    case G::shadowCheckBox: changeLayer(true, [&](Layer& l) { l.style.shadow.on = value != 0 ? 1 : 0; }); break;
    case G::shadowOpacityCheckBox:
        changeLayer(true, [&](Layer& l) { l.style.shadow.usesOpacity = value == 0 ? 0 : 1; });
        break;
    case G::shadowDirectionPopup:
        // Popup entries are one lower than the stored directions: entry 2, if within the row, is
        // stored as 3. The range is applied before the 1 is added.
        changeLayer(false,
                    [&](Layer& l) { l.style.shadow.direction = ShadowDirection(withinRow(rowOf(gadget), value) + 1); });
        break;
    case G::borderFillPopup: chooseBorderFill(value); break;
    case G::borderColourButton: chooseBorderColour(); break;
    case G::shadowColourButton: chooseShadowColour(); break;
    case G::shapeMaskCheckBox: tickShapeMask(value); break;
    case G::maskTextureButton: chooseMaskTexture(); break;
    case G::borderWidthSlider:
        runLiveSlider(
            loop, message,
            SliderField<BorderStyle, &LayerStyle::border, &BorderStyle::width, G::borderWidthSlider>::slider());
        break;
    case G::shadowDistanceSlider:
        runLiveSlider(
            loop, message,
            SliderField<ShadowStyle, &LayerStyle::shadow, &ShadowStyle::distance, G::shadowDistanceSlider>::slider());
        break;
    case G::softEdgeSlider:
        runLiveSlider(
            loop, message,
            SliderField<EdgeSoftness, &LayerStyle::softness, &EdgeSoftness::edge, G::softEdgeSlider>::slider());
        break;
    case G::shadowSoftnessSlider: {
        using S = SliderField<EdgeSoftness, &LayerStyle::softness, &EdgeSoftness::shadow, G::shadowSoftnessSlider>;
        // An unheld step of the softness redraws even when the value stays
        // (without a snapshot: nothing changed).
        if (message.gadget.subType == GUI_SLIDER_MOVE && !dragState.sliderHeld && value == S::stored())
            redrawEditorScreen();
        else runLiveSlider(loop, message, S::slider());
        break;
    }
    case G::copyBorderButton: copyStyle(); break;
    case G::pasteBorderButton: pasteStyle(); break;
    }
    return 0;
}
