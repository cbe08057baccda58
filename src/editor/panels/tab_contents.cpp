/*
 * Rebuilds the active tab's gadgets inside the tab panel. buildTabContents clears the old handles,
 * gathers the user panel, its size, the layout units and the current layer and keyframe in one
 * TabBuild, and passes that to a single tab builder. The TabBuild methods add a gadget one row
 * unit high and attach its shortcut and help. The free functions turn model values into the
 * numbers and limits that the gadgets show.
 */
#include "editor/panels/tab_contents.h"

#include <cmath>

#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"

int TabBuild::line(int x) const {
    vgDrawBox(panel, x, 0, x, panelHeight - 1, 0x100);
    return x + u.W6 + 4;
}

// The one extension record is reused, so a caption stays set for later gadgets that are passed it
// until another call replaces or clears it.
GadgetExtension* TabBuild::caption(const char16_t* text) {
    if (!extension) return nullptr;
    extension->caption = text;
    return extension;
}

GadgetExtension* TabBuild::timeDisplay(bool on) {
    if (!extension) return nullptr;
    extension->display = on ? vgSliderCallbackFramesTime : nullptr;
    extension->captionWidth = on ? int16_t(timeCaptionWidth(u)) : int16_t(0);
    return extension;
}

// A key or help of 0 means none, and the gadget then gets no such call.
void TabBuild::keyAndHelp(uint32_t id, uint32_t key, int help) {
    if (key) setShortcut(panel, id, key);
    if (help) setHelp(panel, id, help);
}

uint32_t TabBuild::imageButton(int x, int y, int width, const CatalogPicture* picture, uint32_t flags, uint32_t key,
                               int help, GadgetExtension* ext) {
    uint32_t id = vgAddImageButton(panel, x, y, width, u.R, picture, flags, ext);
    keyAndHelp(id, key, help);
    return id;
}

uint32_t TabBuild::textButton(int x, int y, int width, const char16_t* text, uint32_t flags, uint32_t key, int help) {
    uint32_t id = vgAddTextButton(panel, x, y, width, u.R, text, flags, nullptr);
    keyAndHelp(id, key, help);
    return id;
}

uint32_t TabBuild::checkBox(int x, int y, int width, int32_t state, uint32_t flags, uint32_t key, int help,
                            GadgetExtension* ext) {
    uint32_t id = vgAddCheckBox(panel, x, y, width, u.R, state, flags, ext);
    keyAndHelp(id, key, help);
    return id;
}

uint32_t TabBuild::slider(int x, int y, int width, int32_t minimum, int32_t maximum, int32_t value,
                          const char16_t* label, const char16_t* format, bool disabled, uint32_t key,
                          GadgetExtension* ext) {
    uint32_t id = vgAddSlider(panel, x, y, width, u.R, minimum, maximum, value, label, format,
                              GUI_SLIDER_STANDARD | disabledIf(disabled), ext);
    keyAndHelp(id, key, 0);
    return id;
}

bool isFirstKeyframe(const Keyframe* keyframe) { return keyframe && lstGetPrev(keyframe) == nullptr; }
bool isLastKeyframe(const Keyframe* keyframe) { return keyframe && lstGetNext(keyframe) == nullptr; }

// Position 3 becomes index 2, and so does 1003: 1002 after the first step, then 2.
int32_t captionPositionIndex(int32_t captionPosition) {
    int32_t index = captionPosition - 1;
    if (index >= 1000) index -= 1000;
    return clampIndex(index, CAPTION_POSITION_COUNT);
}

// Clamping first keeps the multiplication by 100 from wrapping. 127 gives 49 in whole numbers and
// 49.8 exactly, so it is raised to 50; 128 gives 50.2 and stays 50.
int32_t opacityPercent(uint32_t opacity) {
    uint32_t clamped = opacity > 255 ? 255 : opacity;
    int32_t p = int32_t(clamped * 100 / 255);
    if (double(clamped) * 100.0 / 255.0 - p >= 0.5) ++p;
    return p > 100 ? 100 : p;
}

// The neighbours' own frames are excluded: timed neighbours at 10 and 20 leave 11 to 19. A missing
// neighbour opens that side to the effect's first or last frame.
void keyframeFrameRange(const Keyframe* keyframe, int32_t* minimum, int32_t* maximum) {
    const Keyframe* previous = previousTimedKeyframe(keyframe);
    const Keyframe* next = nextTimedKeyframe(keyframe);
    *minimum = previous ? previous->frame + 1 : 0;
    *maximum = next ? next->frame - 1 : int32_t(effectLength) - 1;
}

int32_t segmentFrames(const Layer* layer, const Keyframe* keyframe) {
    const Keyframe* next = nextTimedKeyframe(keyframe);
    if (!next) return 0;
    // Both ends count, so frames 10 to 20 make 11. If the next keyframe ends the list and the
    // layer has more than two timed ones, the result is 10.
    int32_t n = next->frame - keyframe->frame + 1;
    if (isLastKeyframe(next) && countTimedKeyframes(layer) > 2) --n;
    return n;
}

void buildTabContents() {
    EditorPanels& p = editorPanels;
    TabBuild t;
    p.builtTab = 0;
    // Assigns only the TabGadgets part of the record, before the early returns, so no old gadget
    // handle outlives a build that stops there.
    static_cast<TabGadgets&>(p) = TabGadgets{};
    if (!p.tabPanel) return;
    t.panel = p.tabUserPanel = vgGetTabUserPanel(p.tabPanel);
    // Without a user panel there is nowhere to put the gadgets.
    if (!t.panel) return;
    int16_t rect[4] = {0, 0, 0, 0};
    vgGetPanelRect(t.panel, rect);
    t.panelWidth = rect[2];
    t.panelHeight = rect[3];
    t.u = panelUnits();
    t.extension = vgAllocGadExt();
    const int monitor = panelMonitor();
    // Needs the matching enable below on the same monitor, so don't return in between.
    vgDisableRefresh(monitor);

    t.layer = editorState.currentLayer;
    t.keyframe = t.layer ? editorState.currentKeyframe : nullptr;
    t.noLayer = t.layer == nullptr;
    t.timeMode = editorState.editorMode == MODE_TIME;
    // The layer's start and end frames both count as inside.
    t.outside = t.timeMode && t.layer &&
                (editorState.currentFrame < t.layer->startFrame || editorState.currentFrame > t.layer->endFrame);

    // Any other value builds the tracking tab.
    const EditorTab tab = editorState.activeTab;
    const EditorTab built = (tab >= TAB_BACKGROUND && tab <= TAB_EXTRAS) ? tab : TAB_TRACKING;
    // Records the tab really built, which differs from activeTab when that is out of range.
    p.builtTab = built;
    switch (built) {
    case TAB_BACKGROUND: buildBackgroundTab(t); break;
    case TAB_LAYER: buildLayerTab(t); break;
    case TAB_BORDER: buildBorderTab(t); break;
    case TAB_MOTION: buildMotionTab(t); break;
    case TAB_KEYFRAME: buildKeyframeTab(t); break;
    case TAB_TRACKING: buildTrackingTab(t); break;
    case TAB_EXTRAS: buildExtrasTab(t); break;
    }

    vgEnableRefresh(monitor);
    if (t.extension) vgFreeGadExt(t.extension);
}
