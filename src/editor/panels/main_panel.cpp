/*
 * Creates the main panel's gadgets and stores their ids in the shared `editorPanels`, through
 * which refresh.cpp later changes them in place. buildEditorPanel empties that record, holds
 * refresh off and builds either the compact or the full form. The full form works out its sizes
 * from one set of PanelUnits, then adds the frames, the tabs, the tool bar of the current editor
 * mode and the right column, and ends with buildTabContents. Tool bar gadgets go through a
 * ToolRow, whose x moves right with each one, so the order of the calls is the order on screen.
 * Disabled states are worked out during the build from the current layer, keyframe, undo lists and
 * project.
 */
#include "editor/panels/main_panel.h"

#include "editor/panels/editor_panels.h"
#include "editor/panels/panel_building.h"
#include "editor/panels/tab_contents.h"
#include "editor/session/session_state.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/path/path_build.h"

// Valid for the latest build alone: buildEditorPanel replaces the whole record before it creates
// anything.
EditorPanels editorPanels;

namespace {

// Places the tool bar's gadgets left to right, each R high.
struct ToolRow {
    GuiPanel* panel;
    // A reference, so the units must outlive the row.
    const PanelUnits& u;
    // x is the left edge of the next gadget and moves on in finish and label; y stays the same for
    // the whole row.
    int x, y;

    uint32_t imageButton(const CatalogPicture* picture, uint32_t flags, uint32_t key, int help) {
        uint32_t id = vgAddImageButton(panel, x, y, u.G, u.R, picture, flags, nullptr);
        finish(id, u.G, key, help);
        return id;
    }
    uint32_t textButton(const char16_t* text, int width, uint32_t flags, uint32_t key, int help) {
        uint32_t id = vgAddTextButton(panel, x, y, width, u.R, text, flags, nullptr);
        finish(id, width, key, help);
        return id;
    }
    uint32_t checkBox(int32_t state, uint32_t flags, uint32_t key, int help) {
        uint32_t id = vgAddCheckBox(panel, x, y, u.G, u.R, state, flags, nullptr);
        finish(id, u.G, key, help);
        return id;
    }
    // Draws text on the panel and creates no gadget, so there is no id to keep. No W2 gap follows,
    // as the width already holds W4 for each side: a text of 47 with W4 = 4 gives 55, raised to
    // 56.
    void label(int number) {
        const char16_t* text = catalogString(number);
        int width = evenUp(vgTextLength(text) + 2 * u.W4);
        vgBoxText(panel, text, x, y, width, u.R, 0x211);
        x += width;
    }
    // The last step for each gadget of the row. `width` must be the width the gadget was created
    // with, or the next one overlaps it or leaves a hole: with G = 32 and W2 = 2 the next button
    // starts 34 further right. Help number 0 means no help text.
    void finish(uint32_t id, int width, uint32_t key, int help) {
        setShortcut(panel, id, key);
        if (help) setHelp(panel, id, help);
        x += width + u.W2;
    }
};

// The element must not be null; callers test that first.
bool isFirst(const void* element) { return lstGetPrev(element) == nullptr; }
bool isLast(const void* element) { return lstGetNext(element) == nullptr; }

// Without a current keyframe both `first` and `last` are true, so the four buttons start disabled;
// a lone keyframe has the same effect. refreshToolBar applies the same rule later.
void keyframeNavigation(ToolRow& row) {
    const Keyframe* k = editorState.currentKeyframe;
    EditorPanels& p = editorPanels;
    bool first = !k || isFirst(k), last = !k || isLast(k);
    p.firstKeyframeButton = row.imageButton(guiImage(HOST_PICTURE_FIRST), disabledIf(first),
                                            key(GUI_KEY_HOME, GUI_MOD_ALT2), HELP_FIRST_KEYFRAME);
    p.previousKeyframeButton = row.imageButton(guiImage(HOST_PICTURE_PREVIOUS), disabledIf(first),
                                               key(GUI_KEY_LEFT, GUI_MOD_SHIFT2), HELP_PREVIOUS_KEYFRAME);
    p.nextKeyframeButton = row.imageButton(guiImage(HOST_PICTURE_NEXT), disabledIf(last),
                                           key(GUI_KEY_RIGHT, GUI_MOD_ALT2), HELP_NEXT_KEYFRAME);
    p.lastKeyframeButton = row.imageButton(guiImage(HOST_PICTURE_LAST), disabledIf(last),
                                           key(GUI_KEY_END, GUI_MOD_SHIFT2), HELP_LAST_KEYFRAME);
}

// The caller decides whether the previews can be used and which help they show, since that differs
// by mode. Undo and redo depend solely on whether their lists are empty.
void previewAndUndo(ToolRow& row, bool previewDisabled, int previewHelp, int outlineHelp) {
    EditorPanels& p = editorPanels;
    p.previewButton =
        row.imageButton(catalogImage(PICTURE_PREVIEW), disabledIf(previewDisabled), GUI_KEY_F11, previewHelp);
    p.outlinePreviewButton = row.imageButton(catalogImage(PICTURE_OUTLINE_PREVIEW), disabledIf(previewDisabled),
                                             key(GUI_KEY_F11, GUI_MOD_CTRL | GUI_MOD_SHIFT2), outlineHelp);
    p.undoButton =
        row.imageButton(catalogImage(PICTURE_UNDO), disabledIf(lstCount(&editorState.undoList) == 0), 'u', HELP_UNDO);
    p.redoButton = row.imageButton(catalogImage(PICTURE_REDO), disabledIf(lstCount(&editorState.redoList) == 0),
                                   key('u', GUI_MOD_CTRL | GUI_MOD_SHIFT2), HELP_REDO);
}

// The head of the layer list counts as the front: moving to the front or up is disabled for the
// first layer, moving down or to the back for the last. Without a layer both tests are true and
// the layer buttons are disabled.
void layersToolBar(ToolRow& row) {
    EditorPanels& p = editorPanels;
    const PanelUnits& u = row.u;
    const Layer* layer = editorState.currentLayer;
    bool first = !layer || isFirst(layer), last = !layer || isLast(layer);
    // Takes the room of two standard buttons and the gap between them: 2 * 32 + 2 = 66. The title
    // of the layer list window doubles as the help text.
    p.layerListButton =
        row.textButton(catalogString(STRING_LAYERS), 2 * u.G + u.W2, disabledIf(!layer), '0', STRING_LAYER_LIST_TITLE);
    p.firstLayerButton = row.imageButton(guiImage(HOST_PICTURE_FIRST), disabledIf(first), '1', HELP_FIRST_LAYER);
    p.previousLayerButton =
        row.imageButton(guiImage(HOST_PICTURE_PREVIOUS), disabledIf(first), '2', HELP_PREVIOUS_LAYER);
    p.nextLayerButton = row.imageButton(guiImage(HOST_PICTURE_NEXT), disabledIf(last), '3', HELP_NEXT_LAYER);
    p.lastLayerButton = row.imageButton(guiImage(HOST_PICTURE_LAST), disabledIf(last), '4', HELP_LAST_LAYER);
    row.label(STRING_ORDER);
    p.layerToFrontButton =
        row.imageButton(catalogImage(PICTURE_LAYER_TO_FRONT), disabledIf(first), '5', HELP_LAYER_TO_FRONT);
    p.layerUpButton = row.imageButton(catalogImage(PICTURE_LAYER_UP), disabledIf(first), '6', HELP_LAYER_UP);
    p.layerDownButton = row.imageButton(catalogImage(PICTURE_LAYER_DOWN), disabledIf(last), '7', HELP_LAYER_DOWN);
    p.layerToBackButton =
        row.imageButton(catalogImage(PICTURE_LAYER_TO_BACK), disabledIf(last), '8', HELP_LAYER_TO_BACK);
    row.label(STRING_KEYS);
    keyframeNavigation(row);
    // The canvas can show the video at the keyframe only for a clip or the
    // storyboard under the effect.
    bool videoBackground =
        project.background.kind == BACKGROUND_CLIP || project.background.kind == BACKGROUND_STORYBOARD;
    // The setting itself is cleared before the check box reads it; otherwise the disabled box
    // could still show a check mark.
    if (!videoBackground) canvasBackgroundAtKeyframe = 0;
    p.backgroundAtKeyframeCheckBox = row.checkBox(int32_t(canvasBackgroundAtKeyframe), disabledIf(!videoBackground),
                                                  key('s', GUI_MOD_CTRL | GUI_MOD_ALT2), HELP_BACKGROUND_AT_KEYFRAME);
    previewAndUndo(row, false, HELP_PREVIEW, HELP_OUTLINE_PREVIEW);
}

void timeToolBar(ToolRow& row) {
    EditorPanels& p = editorPanels;
    const PanelUnits& u = row.u;
    p.framePositionButton = row.imageButton(catalogImage(PICTURE_TRANSFORM), 0, '1', HELP_FRAME_POSITION);
    p.outlineWhileScrubbingCheckBox =
        row.checkBox(int32_t(project.outlineWhileScrubbing), 0, '2', HELP_OUTLINE_WHILE_SCRUBBING);
    p.previousFrameButton = row.imageButton(guiImage(HOST_PICTURE_PREVIOUS), 0, '3', HELP_PREVIOUS_FRAME);
    p.nextFrameButton = row.imageButton(guiImage(HOST_PICTURE_NEXT), 0, '4', HELP_NEXT_FRAME);

    int32_t value = 0;
    const Layer* layer = editorState.currentLayer;
    const Keyframe* k = editorState.currentKeyframe;
    // A timed keyframe carries its own frame; for other kinds the nearest frame on the layer's
    // path is looked up. Without a layer or keyframe the slider starts at 0.
    if (layer && k) value = k->kind == KEYFRAME_TIMED ? k->frame : findNearestPathFrame(layer, k);
    // Optional: when the allocation fails, the slider is still made, without the time display.
    GadgetExtension* timeDisplay = vgAllocGadExt();
    if (timeDisplay) {
        timeDisplay->display = vgSliderCallbackFramesTime;
        timeDisplay->captionWidth = int16_t(timeCaptionWidth(u));
    }
    // The slider covers eight button places and the seven gaps between them: 8 * 32 + 7 * 2 = 270.
    int width = 8 * u.G + 7 * u.W2;
    // Frames count from 0, so an effect of 100 frames gives a range of 0 to 99.
    p.frameSlider = vgAddSlider(row.panel, row.x, row.y, width, u.R, 0, int32_t(effectLength) - 1, value, nullptr,
                                u"%ld", GUI_SLIDER_STANDARD, timeDisplay);
    row.finish(p.frameSlider, width, '5', HELP_CURRENT_FRAME);
    if (timeDisplay) vgFreeGadExt(timeDisplay);

    keyframeNavigation(row);
    previewAndUndo(row, false, HELP_PREVIEW, HELP_OUTLINE_PREVIEW);
}

// The previews need a layer with tracking results; undo and redo do not.
void trackingToolBar(ToolRow& row) {
    const Layer* layer = editorState.currentLayer;
    bool noResults = !layer || lstCount(&layer->trackingResults) == 0;
    // Leaves 19 button places empty before the group: 19 * (32 + 2) = 646 with G = 32 and W2 = 2.
    row.x += 19 * (row.u.G + row.u.W2);
    previewAndUndo(row, noResults, HELP_PREVIEW_TRACKED_LAYER, HELP_PREVIEW_TRACKED_BOX);
}

// Places the button from the frame's right edge, not from the row's x, so labels of any length
// leave it where it is. It fills the last of the 26 button places that toolWidth is made of.
// `toolWidth` must be the width the frame was drawn with.
void placeTimeModeButton(GuiPanel* panel, const PanelUnits& u, int toolWidth, uint32_t flags) {
    int x = u.W20 + 2 + toolWidth - u.G - u.W6 - 2, y = u.H10 + 2 + u.W6 + 2;
    uint32_t id = vgAddImageButton(panel, x, y, u.G, u.R, catalogImage(PICTURE_TIME_MODE), flags, nullptr);
    setShortcut(panel, id, '9');
    setHelp(panel, id, HELP_TIME_MODE);
    editorPanels.timeModeButton = id;
}

// The host takes the corners as inclusive coordinates, hence the - 1: x = 10 with width 100 ends
// at 109.
void frame(GuiPanel* panel, int x, int y, int width, int height) {
    vgDrawBoxNew(panel, x, y, x + width - 1, y + height - 1, 4, 5, 0, 0);
}

// Gives the top edge for both placements: 0 puts the panel W20 below the top of the visible area,
// any other value W20 above its bottom. The lowest bit is cleared to keep the result even, so 875
// becomes 874.
int16_t lowerY(const PanelUnits& u, uint32_t placement, int height) {
    int16_t x0, y0, x1, y1;
    vgGetVisibleArea(&x0, &y0, &x1, &y1);
    int y = placement == 0 ? y0 + u.W20 : y1 - height - u.W20;
    return int16_t(y & ~1);
}

// Builds two buttons inside one frame, at the right edge of the visible area. The -1 comes before
// anything is drawn or stored apart from the null panel. Tab and tool bar handles keep their
// cleared values.
int buildCompactForm(RequestRecord* request, const PanelUnits& u, uint32_t placement) {
    EditorPanels& p = editorPanels;
    int boxWidth = u.G + 2 * (u.W6 + 2), boxHeight = 2 * u.R + u.W4 + 2 * (u.W6 + 2);
    int width = boxWidth + 2 * (u.W20 + 2), height = boxHeight + 2 * (u.H10 + 2);
    int16_t x0, y0, x1, y1;
    vgGetVisibleArea(&x0, &y0, &x1, &y1);
    // Right-aligned with a W20 gap and made even: with x1 = 1919, width 81 and W20 = 20, 1817
    // becomes 1816.
    int x = (x1 - width - u.W20 - 1) & ~1;
    int y = lowerY(u, placement, height);
    p.mainPanel = vgCreatePanel(request->panel, x, y, width, height, GUI_PANEL_FRAMED, 0x800, 0);
    if (!p.mainPanel) return -1;
    frame(p.mainPanel, u.W20 + 2, u.H10 + 2, boxWidth, boxHeight);
    int bx = u.W20 + 2 + u.W6 + 2, by = u.H10 + 2 + u.W6 + 2;
    p.compactButton = vgAddImageButton(p.mainPanel, bx, by, u.G, u.R, guiImage(HOST_PICTURE_COMPACT), 0, nullptr);
    setShortcut(p.mainPanel, p.compactButton, 'x');
    p.placementButton =
        vgAddImageButton(p.mainPanel, bx, by + u.R + u.W4, u.G, u.R, guiImage(HOST_PICTURE_PLACEMENT), 0, nullptr);
    setShortcut(p.mainPanel, p.placementButton, 'y');
    // Makes fullForm in refresh.cpp false, so the refresh functions leave this form alone.
    p.form = FORM_COMPACT;
    return 0;
}

// `handle` points to a member of EditorPanels, which lets one loop store each tab's id in its own
// field.
struct TabSpec {
    uint32_t EditorPanels::*handle;
    int caption;
    uint32_t key;
};

// The order of the table matters: the tab at index i is the active one when activeTab is i + 1, so
// 3 selects the border tab. Moving a row changes which number selects it.
void addTabs(const PanelUnits& u, uint32_t activeTab) {
    static const TabSpec tabs[7] = {{&EditorPanels::backgroundTab, STRING_TAB_BACKGROUND, key('1', GUI_MOD_ALT)},
                                    {&EditorPanels::layerTab, STRING_TAB_LAYER, key('2', GUI_MOD_ALT)},
                                    {&EditorPanels::borderTab, STRING_TAB_BORDER, key('3', GUI_MOD_ALT)},
                                    {&EditorPanels::motionTab, STRING_TAB_MOTION, key('4', GUI_MOD_ALT)},
                                    {&EditorPanels::keyframeTab, STRING_TAB_KEYFRAME, key('5', GUI_MOD_ALT)},
                                    {&EditorPanels::trackingTab, STRING_TAB_TRACKING, key('6', GUI_MOD_ALT)},
                                    {&EditorPanels::extrasTab, STRING_TAB_EXTRAS, key('7', GUI_MOD_ALT)}};
    EditorPanels& p = editorPanels;
    int x = 0;
    for (uint32_t i = 0; i < 7; ++i) {
        const char16_t* caption = catalogString(tabs[i].caption);
        // Each tab is as wide as its caption needs: a caption of 60 with W6 = 6 gives 60 + 24 + 4
        // = 88. The next tab starts W8 after it.
        int width = vgTextLength(caption) + 4 * u.W6 + 4;
        uint32_t selected = activeTab == i + 1 ? 1 : 0;
        // Index 6 is the last tab of the table; a tab added behind it would have to take this
        // over. The bit is added to the selected state, so the active last tab passes 0x10001.
        if (i == 6) selected += 0x10000;
        uint32_t id = vgAddTextTab(p.tabPanel, x, width, u.R, caption, selected, 0);
        setShortcut(p.tabPanel, id, tabs[i].key);
        p.*tabs[i].handle = id;
        x += width + u.W8;
    }
}

// refreshToolBar repeats this condition for the same button, so a change here belongs there too.
bool tabHasReset(uint32_t activeTab) {
    return (activeTab == TAB_BORDER || activeTab == TAB_MOTION || activeTab == TAB_KEYFRAME) &&
           editorState.currentLayer != nullptr;
}

// Only a missing main panel makes the build fail. The form is a tool bar above the tabs, with a
// column of two framed button groups to their right; the sums for width and height below follow
// that order, margins included.
int buildFullForm(RequestRecord* request, const PanelUnits& u, uint32_t placement, uint32_t activeTab) {
    EditorPanels& p = editorPanels;
    // Room for 26 standard buttons with 25 gaps, plus the frame's inner margins: with G = 32, W2 =
    // 2 and W6 = 6, 832 + 50 + 16 = 898. placeTimeModeButton relies on this sum.
    int toolWidth = 26 * u.G + 25 * u.W2 + 2 * (u.W6 + 2), toolHeight = u.R + 2 * (u.W6 + 2);
    int columnWidth = u.G + 2 * (u.W6 + 2);
    int tabHeight = vgGetTabPanelHeightFromUserHeight(3 * u.R + 2 * u.W4, u.R);
    int width = (u.W20 + 2) + toolWidth + u.W20 + columnWidth + (u.W20 + 2);
    int height = (u.H10 + 2) + toolHeight + u.H10 + tabHeight + (u.H10 + 2);
    int16_t x0, y0, x1, y1;
    vgGetVisibleArea(&x0, &y0, &x1, &y1);
    // Centred in the visible area, counting both edge pixels, then made even: for 0 to 1919 and
    // width 1000, x is 460.
    int x = ((x1 - x0 - width + 1) / 2 + x0) & ~1;
    int y = lowerY(u, placement, height);
    p.mainPanel = vgCreatePanel(request->panel, x, y, width, height, GUI_PANEL_FRAMED, 0x800, 0);
    if (!p.mainPanel) return -1;
    p.form = FORM_FULL;

    frame(p.mainPanel, u.W20 + 2, u.H10 + 2, toolWidth, toolHeight);
    // The y is the outer margin, the tool frame and one more H10, the same terms as in `height`;
    // the tab panel therefore ends at the bottom margin.
    p.tabPanel =
        vgCreatePanel(p.mainPanel, u.W20 + 2, 2 * u.H10 + 2 + toolHeight, toolWidth, tabHeight, GUI_PANEL_TABS, 0, 0);
    GuiPanel* extension = p.tabPanel ? vgAddTabPanelExtension(p.tabPanel, u.G, u.R) : nullptr;
    int columnX = width - columnWidth - u.W20 - 2;
    int upperHeight = 2 * u.R + u.W4 + 2 * (u.W6 + 2), lowerHeight = 3 * u.R + 2 * u.W4 + 2 * (u.W6 + 2);
    // Measured from the bottom edge, so the lower group ends level with the tab panel whatever
    // height the host gives the tabs.
    int lowerTop = height - (u.H10 + 2) - lowerHeight;
    frame(p.mainPanel, columnX, u.H10 + 2, columnWidth, upperHeight);
    frame(p.mainPanel, columnX, lowerTop, columnWidth, lowerHeight);

    // May be null; the zoom button is then created without its second picture.
    GadgetExtension* gadgetExtension = vgAllocGadExt();

    // Without a tab panel the tool bar and the column still work; no tabs.
    if (p.tabPanel) {
        addTabs(u, activeTab);
        p.tabResetButton = vgAddImageButton(extension, 0, 0, u.G, u.R - u.W6, catalogImage(PICTURE_TAB_RESET),
                                            disabledIf(!tabHasReset(activeTab)), nullptr);
        setHelp(extension, p.tabResetButton, HELP_TAB_RESET);
        setShortcut(extension, p.tabResetButton, key('0', GUI_MOD_CTRL));
    }

    // Starts inside the tool frame: W20 + 2 and H10 + 2 lead to the frame, W6 + 2 past its border.
    ToolRow row{p.mainPanel, u, u.W20 + 2 + u.W6 + 2, u.H10 + 2 + u.W6 + 2};
    // Each mode fills the same frame with its own gadgets. The time mode button appears in the
    // layers and time modes and starts pressed in the latter; tracking mode has none.
    switch (editorState.editorMode) {
    case MODE_LAYERS:
        layersToolBar(row);
        placeTimeModeButton(p.mainPanel, u, toolWidth, GUI_BUTTON_TWO_STATE);
        break;
    case MODE_TIME:
        timeToolBar(row);
        placeTimeModeButton(p.mainPanel, u, toolWidth, GUI_BUTTON_TWO_STATE | GUI_BUTTON_PRESSED);
        break;
    case MODE_TRACKING: trackingToolBar(row); break;
    }

    int bx = columnX + u.W6 + 2, by = u.H10 + 2 + u.W6 + 2;
    p.compactButton = vgAddImageButton(p.mainPanel, bx, by, u.G, u.R, guiImage(HOST_PICTURE_COMPACT), 0, nullptr);
    setShortcut(p.mainPanel, p.compactButton, 'x');
    p.placementButton =
        vgAddImageButton(p.mainPanel, bx, by + u.R + u.W4, u.G, u.R, guiImage(HOST_PICTURE_PLACEMENT), 0, nullptr);
    setShortcut(p.mainPanel, p.placementButton, 'y');
    by = lowerTop + u.W6 + 2;
    // The second picture is set just for the zoom button and taken out again after it.
    if (gadgetExtension) gadgetExtension->secondPicture = catalogImage(PICTURE_FULL_FRAME);
    p.zoomOutButton = vgAddImageButton(
        p.mainPanel, bx, by, u.G, u.R, catalogImage(PICTURE_ZOOM),
        editorState.zoomOutView == 1 ? GUI_BUTTON_TWO_STATE | GUI_BUTTON_PRESSED : GUI_BUTTON_TWO_STATE,
        gadgetExtension);
    if (gadgetExtension) gadgetExtension->secondPicture = nullptr;
    setHelp(p.mainPanel, p.zoomOutButton, HELP_ZOOM_OUT);
    setShortcut(p.mainPanel, p.zoomOutButton, key('v', GUI_MOD_CTRL));
    by += u.R + u.W4;
    p.saveButton = vgAddImageButton(p.mainPanel, bx, by, u.G, u.R, catalogImage(PICTURE_SAVE), 0, nullptr);
    setHelp(p.mainPanel, p.saveButton, HELP_SAVE);
    setShortcut(p.mainPanel, p.saveButton, key('s', GUI_MOD_CTRL));
    by += u.R + u.W4;
    p.cancelDragButton = vgAddImageButton(p.mainPanel, bx, by, u.G, u.R, catalogImage(PICTURE_CANCEL_DRAG), 0, nullptr);
    setShortcut(p.mainPanel, p.cancelDragButton, GUI_KEY_ESCAPE);

    if (gadgetExtension) vgFreeGadExt(gadgetExtension);
    // While this is null, the tab refresh functions do nothing. The contents come last, when the
    // panel, the tabs and the rest of the handles are in place.
    p.tabUserPanel = nullptr;
    buildTabContents();
    return 0;
}

}  // namespace

// Each path, a null request included, runs through to vgEnableRefresh; an early return would leave
// refresh held off. The compact form ignores `activeTab`.
int buildEditorPanel(RequestRecord* request, uint32_t placement, uint32_t compact, uint32_t activeTab) {
    // Read once, so that refresh is enabled again on the same monitor it was disabled on.
    const int monitor = panelMonitor();
    vgDisableRefresh(monitor);
    const PanelUnits u = panelUnits();
    // Ids of the panel built before mean nothing any more.
    editorPanels = EditorPanels{};
    int result = request ? (compact == 1 ? buildCompactForm(request, u, placement)
                                         : buildFullForm(request, u, placement, activeTab))
                         : -1;
    // A null main panel marks the form as not built, which the refresh functions test before they
    // touch a gadget.
    if (result != 0) {
        editorPanels.mainPanel = nullptr;
        LOG_ERROR();
    }
    vgEnableRefresh(monitor);
    return result;
}
