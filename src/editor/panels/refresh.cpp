/*
 * Brings the gadgets of a built full form up to date in place, without building the panel again.
 * refreshToolBar sets the buttons on the main panel; refreshActiveTab picks the function of the
 * active tab, which works out that tab's locks and hands them with its row table to refreshRows.
 * The ids come from `editorPanels`, so each entry point first checks that the form, and for a tab
 * its contents, are the ones it is about to change. Locks are bit masks: a row names the bits that
 * disable it, clear it or still let its value show.
 */
#include "editor/panels/refresh.h"
#include "plugin/editor_startup.h"

#include "editor/panels/catalog_pictures.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/panel_building.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "editor/session/clipboards.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/layer_kinds.h"
#include "model/state.h"

namespace {

// One panel's gadgets changed in place.
struct Changer {
    // Must be the panel the ids were created on: the main panel for the tool bar, the tab's user
    // panel for tab rows.
    GuiPanel* panel;
    void enable(uint32_t id, bool on) const {
        if (on) vgEnableElement(panel, id);
        else vgDisableElement(panel, id);
    }
    void press(uint32_t id, bool on) const {
        if (on) vgActivateElement(panel, id);
        else vgInactivateElement(panel, id);
    }
    // Goes through uint32_t so that a negative value is not sign-extended: -1 is passed as
    // 0xFFFFFFFF where pointers have 64 bits.
    void value(uint32_t id, uint32_t attribute, int32_t v) const {
        vgChangeElement(panel, id, attribute, uintptr_t(uint32_t(v)), 1);
    }
    void text(uint32_t id, uint32_t attribute, const char16_t* t) const {
        vgChangeElement(panel, id, attribute, reinterpret_cast<uintptr_t>(t), 1);
    }
    // Sets the limits and leaves the value alone; callers that have a new value set it afterwards.
    void range(uint32_t id, int32_t minimum, int32_t maximum) const {
        vgChangeElement(panel, id, GUI_ATTR_SLIDER_MIN, uintptr_t(uint32_t(minimum)), 0);
        vgChangeElement(panel, id, GUI_ATTR_SLIDER_MAX, uintptr_t(uint32_t(maximum)), 0);
    }
    void help(uint32_t id, int number) const {
        vgChangeElement(panel, id, GUI_ATTR_HELP_NUMBER, uintptr_t(uint32_t(number)), 0);
    }
    void check(uint32_t id, bool on) const { value(id, GUI_ATTR_CHECKED, on ? 1 : 0); }
};

// The panel is tested as well as the form, because a failed build leaves it null.
bool fullForm() { return editorPanels.form == FORM_FULL && editorPanels.mainPanel; }
// Compares with the tab whose gadgets exist, which can differ from the active tab until the
// contents are rebuilt.
bool tabBuilt(uint32_t tab) { return fullForm() && editorPanels.builtTab == tab && editorPanels.tabUserPanel; }
Changer tabChanger() { return Changer{editorPanels.tabUserPanel}; }

// A layer whose gadgets may be used: there is one, and in time mode the
// current frame lies within its range.
bool layerAvailable(const Layer* layer) {
    if (!layer) return false;
    if (editorState.editorMode != MODE_TIME) return true;
    // Both ends belong to the range: for a layer from 10 to 20, frame 20 is available and 21 is
    // not.
    return editorState.currentFrame >= layer->startFrame && editorState.currentFrame <= layer->endFrame;
}

// The gadgets of a tab's rows: each enabled or disabled by its locks, and
// while enabled (or locked only by locks it is shown through) showing the
// value and help of the layer and keyframe; under one of its clearing
// locks a gadget shows its idle value. A text line shows its frames while
// enabled and a blank while locked.
template <size_t N>
void refreshRows(const Changer& c, const TabGadgetRow (&rows)[N], const Layer* layer, const Keyframe* keyframe,
                 uint32_t locks) {
    for (const TabGadgetRow& row : rows) {
        if (!row.refreshed) continue;
        const uint32_t id = editorPanels.*row.id;
        // A gadget that no lock disables stays as it was built.
        if (row.lockedBy != 0) c.enable(id, (row.lockedBy & locks) == 0);
        // Stays 0 for the two button kinds, which have no value attribute; `show` then presses
        // them if they have two states.
        uint32_t attribute = 0;
        switch (row.kind) {
        case GadgetKind::CheckBox: attribute = GUI_ATTR_CHECKED; break;
        case GadgetKind::TextPopup:
        case GadgetKind::PicturePopup: attribute = GUI_ATTR_POPUP_INDEX; break;
        case GadgetKind::Slider: attribute = GUI_ATTR_SLIDER_VALUE; break;
        case GadgetKind::ImageButton:
        case GadgetKind::TextButton: break;
        case GadgetKind::TextField: attribute = GUI_ATTR_STRING_TEXT; break;
        case GadgetKind::TextLine: attribute = GUI_ATTR_TEXT; break;
        }
        auto show = [&](int32_t value) {
            // A text field takes a string, which is set through textShown, so a number is ignored
            // here.
            if (row.kind == GadgetKind::TextField) return;
            if (attribute) c.value(id, attribute, value);
            else if (row.twoState) c.press(id, value != 0);
        };
        if (!row.valueRefreshed) continue;
        // Handled before the lock tests below, since a locked line still has to be rewritten as a
        // blank.
        if (row.kind == GadgetKind::TextLine) {
            char16_t text[32];
            lineText(row, layer, keyframe, (row.lockedBy & locks) != 0, text);
            c.text(id, attribute, text);
            continue;
        }
        // Comes before the test for locks: a gadget that is both locked and cleared would
        // otherwise keep its old value instead of the idle one.
        if (row.clearedBy & locks) {
            show(row.idle);
            continue;
        }
        // A lock in shownThrough disables the gadget but does not stop the update. With lockedBy 6
        // and shownThrough 2, lock 2 goes on to show the value, while lock 4 leaves it as it was.
        if ((row.lockedBy & locks & ~row.shownThrough) != 0) continue;
        // A result of 0 keeps the help text the gadget has.
        if (const int help = row.helpFrom ? row.helpFrom(layer) : 0) c.help(id, help);
        if (row.textShown && layer) c.text(id, attribute, row.textShown(*layer));
        if (row.rangeFrom && layer) {
            // The row's fixed limits are the starting values, which rangeFrom may replace.
            int32_t minimum = row.minimum, maximum = row.maximum;
            row.rangeFrom(layer, (row.lockedBy & locks) != 0, &minimum, &maximum);
            c.range(id, minimum, maximum);
        }
        if (row.sliderFrom && layer) {
            int32_t minimum = 0, maximum = 0, value = 0;
            row.sliderFrom(layer, keyframe, locks, true, &minimum, &maximum, &value);
            // The limits go first, so that the value is set against the new range and not the
            // previous one.
            c.range(id, minimum, maximum);
            show(value);
        }
        if (row.shown || row.keyframeShown || row.settingShown) show(shownValue(row, layer, keyframe));
    }
}

}  // namespace

// The editor mode must still be the one the panel was built for, because the buttons touched below
// are chosen by the current mode. After a change of mode the panel has to be built again first.
void refreshToolBar() {
    if (!fullForm()) return;
    EditorPanels& p = editorPanels;
    const Changer c{p.mainPanel};
    const uint32_t mode = editorState.editorMode;
    const Layer* layer = editorState.currentLayer;
    if (mode == MODE_LAYERS || mode == MODE_TIME || mode == MODE_TRACKING) {
        // In tracking mode the previews need a layer with results, as in trackingToolBar.
        bool preview = mode != MODE_TRACKING || (layer && lstCount(&layer->trackingResults) != 0);
        c.enable(p.previewButton, preview);
        c.enable(p.outlinePreviewButton, preview);
        c.enable(p.undoButton, lstCount(&editorState.undoList) != 0);
        c.enable(p.redoButton, lstCount(&editorState.redoList) != 0);
    }
    if (mode == MODE_LAYERS) {
        uint32_t kind = project.background.kind;
        if (kind == BACKGROUND_CLIP || kind == BACKGROUND_STORYBOARD) {
            c.enable(p.backgroundAtKeyframeCheckBox, true);
        } else {
            // Disabling does not remove the check mark, so it is cleared separately.
            c.check(p.backgroundAtKeyframeCheckBox, false);
            c.enable(p.backgroundAtKeyframeCheckBox, false);
        }
        // A lone layer has neither neighbour, so the eight buttons below are disabled, as they are
        // without a layer.
        bool before = layer && lstGetPrev(layer), after = layer && lstGetNext(layer);
        c.enable(p.layerListButton, layer != nullptr);
        for (uint32_t id : {p.firstLayerButton, p.previousLayerButton, p.layerToFrontButton, p.layerUpButton})
            c.enable(id, before);
        for (uint32_t id : {p.nextLayerButton, p.lastLayerButton, p.layerDownButton, p.layerToBackButton})
            c.enable(id, after);
    }
    if (mode == MODE_LAYERS || mode == MODE_TIME) {
        // The neighbours are read only when there is a current keyframe.
        const Keyframe* k = layer ? editorState.currentKeyframe : nullptr;
        bool before = k && lstGetPrev(k), after = k && lstGetNext(k);
        c.enable(p.firstKeyframeButton, before);
        c.enable(p.previousKeyframeButton, before);
        c.enable(p.nextKeyframeButton, after);
        c.enable(p.lastKeyframeButton, after);
    }
    const uint32_t tab = editorState.activeTab;
    // The reset button is made only along with the tab panel. The condition matches tabHasReset in
    // main_panel.cpp.
    if (p.tabPanel)
        c.enable(p.tabResetButton, (tab == TAB_BORDER || tab == TAB_MOTION || tab == TAB_KEYFRAME) && layer);
}

// A tab number outside the list does nothing. Each function checks for itself that its tab is
// built, so a call before the contents are rebuilt has no effect.
void refreshActiveTab() {
    switch (editorState.activeTab) {
    case TAB_BACKGROUND: refreshBackgroundTab(); break;
    case TAB_LAYER: refreshLayerTab(); break;
    case TAB_BORDER: refreshBorderTab(); break;
    case TAB_MOTION: refreshMotionTab(); break;
    case TAB_KEYFRAME: refreshKeyframeTab(); break;
    case TAB_TRACKING: refreshTrackingTab(); break;
    case TAB_EXTRAS: refreshExtrasTab(); break;
    }
}

void refreshBackgroundTab() {
    if (!tabBuilt(TAB_BACKGROUND)) return;
    // These rows are refreshed without a layer or keyframe, so the steps of refreshRows that need
    // a layer are skipped.
    refreshRows(tabChanger(), backgroundTabRows, nullptr, nullptr, backgroundTabLocks());
}

void refreshLayerTab() {
    if (!tabBuilt(TAB_LAYER)) return;
    const Layer* layer = editorState.currentLayer;
    refreshRows(tabChanger(), layerTabRows, layer, nullptr, layerTabLocks(layer, layerAvailable(layer), true));
}

void refreshBorderTab() {
    if (!tabBuilt(TAB_BORDER)) return;
    const Layer* layer = editorState.currentLayer;
    refreshRows(tabChanger(), borderTabRows, layer, nullptr, borderTabLocks(layer, layerAvailable(layer), true));
}

void refreshMotionTab() {
    if (!tabBuilt(TAB_MOTION)) return;
    const Layer* layer = editorState.currentLayer;
    const Keyframe* k = layer ? editorState.currentKeyframe : nullptr;
    // Unlike the keyframe tab, this one needs no current keyframe to be usable; motionTabLocks
    // receives the possibly null keyframe.
    const bool usable = layer && editorState.editorMode == MODE_LAYERS;
    refreshRows(tabChanger(), motionTabRows, layer, k, motionTabLocks(layer, k, usable, true));
}

void refreshKeyframeTab() {
    if (!tabBuilt(TAB_KEYFRAME)) return;
    const Layer* layer = editorState.currentLayer;
    const Keyframe* k = layer ? editorState.currentKeyframe : nullptr;
    // The result is false in time mode too, even when a keyframe is current.
    const bool usable = layer && k && editorState.editorMode == MODE_LAYERS;
    refreshRows(tabChanger(), keyframeTabRows, layer, k, keyframeTabLocks(layer, k, usable, true));
}

void refreshTrackingTab() {
    if (!tabBuilt(TAB_TRACKING)) return;
    EditorPanels& p = editorPanels;
    const Layer* layer = editorState.currentLayer;
    // The picture box tells whether the layer has results, while it can track.
    const int16_t x = p.tabPicturePosition[0], y = p.tabPicturePosition[1];
    const int w = tabPictureSize[0], h = tabPictureSize[1];
    // -1 means that the tab has no picture box to draw in.
    if (x != -1) {
        // Filled even when no picture follows, so that an earlier one disappears once the layer is
        // gone or the mode has changed. The corners are inclusive, hence the - 1.
        vgFillBackground(p.tabUserPanel, x, y, x + w - 1, y + h - 1, 2, 0);
        if (layer && editorState.editorMode == MODE_TRACKING) {
            const bool results = lstCount(&layer->trackingResults) != 0;
            drawResourceImage(p.tabUserPanel,
                              catalogImage(results ? PICTURE_TRACKING_RESULTS : PICTURE_TRACKING_NO_RESULTS), x, y, w,
                              h);
        }
    }
    refreshRows(tabChanger(), trackingTabRows, layer, nullptr, trackingTabLocks(layer));
}

void refreshExtrasTab() {
    if (!tabBuilt(TAB_EXTRAS)) return;
    const Layer* layer = editorState.currentLayer;
    const Keyframe* k = layer ? editorState.currentKeyframe : nullptr;
    // Needs the layers mode, a layer and a keyframe together; extrasTabLocks turns the answer into
    // locks for the rows.
    const bool marks = editorState.editorMode == MODE_LAYERS && layer && k;
    refreshRows(tabChanger(), extrasTabRows, layer, k, extrasTabLocks(layer, k, marks));
}
