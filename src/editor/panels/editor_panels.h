// The editor's panels and the element ids of their gadgets: the main panel
// with its tool bar, right-hand column and tabs, and the gadgets of the
// active tab. One instance; every id stays valid until the next build of
// the panel or tab that holds it. Reset by assigning a fresh record.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstddef>
#include <cstdint>

#include "host/vg.h"

// Which form of the main panel was built last.
enum PanelForm : uint32_t { FORM_NONE = 0, FORM_COMPACT = 1, FORM_FULL = 2 };

// The gadgets of each tab, one record per tab. Every record holds only
// element ids, and the lists after EditorPanels name every one of them once.
// The background tab's gadgets are its rows (background_tab_gadgets.def):
// the record, the enum that the handler switches over and the list below
// are made from them. Likewise the other six tabs'.
struct BackgroundTabGadgets {
#define VOR_TAB_GADGET(name, ...) uint32_t name = 0;
#include "editor/panels/background_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
enum class BackgroundGadget : uint32_t {
#define VOR_TAB_GADGET(name, ...) name,
#include "editor/panels/background_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
struct LayerTabGadgets {
#define VOR_TAB_GADGET(name, ...) uint32_t name = 0;
#include "editor/panels/layer_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
enum class LayerGadget : uint32_t {
#define VOR_TAB_GADGET(name, ...) name,
#include "editor/panels/layer_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
struct BorderTabGadgets {
#define VOR_TAB_GADGET(name, ...) uint32_t name = 0;
#include "editor/panels/border_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
enum class BorderGadget : uint32_t {
#define VOR_TAB_GADGET(name, ...) name,
#include "editor/panels/border_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
struct MotionTabGadgets {
#define VOR_TAB_GADGET(name, ...) uint32_t name = 0;
#include "editor/panels/motion_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
enum class MotionGadget : uint32_t {
#define VOR_TAB_GADGET(name, ...) name,
#include "editor/panels/motion_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
struct KeyframeTabGadgets {
#define VOR_TAB_GADGET(name, ...) uint32_t name = 0;
#include "editor/panels/keyframe_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
enum class KeyframeGadget : uint32_t {
#define VOR_TAB_GADGET(name, ...) name,
#include "editor/panels/keyframe_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
struct TrackingTabGadgets {
#define VOR_TAB_GADGET(name, ...) uint32_t name = 0;
#include "editor/panels/tracking_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
enum class TrackingGadget : uint32_t {
#define VOR_TAB_GADGET(name, ...) name,
#include "editor/panels/tracking_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
struct ExtrasTabGadgets {
#define VOR_TAB_GADGET(name, ...) uint32_t name = 0;
#include "editor/panels/extras_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
enum class ExtrasGadget : uint32_t {
#define VOR_TAB_GADGET(name, ...) name,
#include "editor/panels/extras_tab_gadgets.def"
#undef VOR_TAB_GADGET
};

// The gadgets of the tab panel's user panel. They are forgotten (set to 0)
// whenever the user panel is built anew, by one assignment of a fresh
// record, so that a handler never takes the id of a gadget that no longer
// exists for one of its own.
struct TabGadgets : BackgroundTabGadgets,
                    LayerTabGadgets,
                    BorderTabGadgets,
                    MotionTabGadgets,
                    KeyframeTabGadgets,
                    TrackingTabGadgets,
                    ExtrasTabGadgets {};

// The gadgets of the main panel outside the tabs: the layer buttons and the
// keyframe buttons of the tool bar, and the rest of the tool bar with the
// tabs themselves and the right-hand column.
struct LayerButtonGadgets {
    uint32_t layerListButton = 0, firstLayerButton = 0, previousLayerButton = 0, nextLayerButton = 0,
             lastLayerButton = 0, layerToFrontButton = 0, layerUpButton = 0, layerDownButton = 0, layerToBackButton = 0;
};
struct KeyframeButtonGadgets {
    uint32_t firstKeyframeButton = 0, previousKeyframeButton = 0, nextKeyframeButton = 0, lastKeyframeButton = 0;
};
struct ToolBarGadgets {
    // Tabs and the tab panel's extension.
    uint32_t backgroundTab = 0, layerTab = 0, borderTab = 0, motionTab = 0, keyframeTab = 0, trackingTab = 0,
             extrasTab = 0;
    uint32_t tabResetButton = 0;
    // Tool bars.
    uint32_t backgroundAtKeyframeCheckBox = 0;
    uint32_t framePositionButton = 0, outlineWhileScrubbingCheckBox = 0, previousFrameButton = 0, nextFrameButton = 0,
             frameSlider = 0;
    uint32_t previewButton = 0, outlinePreviewButton = 0, undoButton = 0, redoButton = 0;
    uint32_t timeModeButton = 0;
    // Right-hand column.
    uint32_t compactButton = 0, placementButton = 0, zoomOutButton = 0, saveButton = 0, cancelDragButton = 0;
};

struct EditorPanels : TabGadgets, LayerButtonGadgets, KeyframeButtonGadgets, ToolBarGadgets {
    GuiPanel* mainPanel = nullptr;
    GuiPanel* tabPanel = nullptr;
    GuiPanel* tabUserPanel = nullptr;
    // What exists now: the form of the last build (none when it failed) and
    // the tab whose gadgets the user panel holds (0 none).
    uint32_t form = FORM_NONE;
    uint32_t builtTab = 0;
    // The place of the tracking tab's picture box (x -1: none placed); its
    // size is the editor session's `tabPictureSize`, set when the editor opens.
    int16_t tabPicturePosition[2] = {-1, 0};
};

// The groups of gadgets, one per record above: each group's messages go to
// the handler of that group.
enum class GadgetGroup : uint32_t {
    None,
    ToolBar,
    LayerButtons,
    KeyframeButtons,
    BackgroundTab,
    LayerTab,
    BorderTab,
    MotionTab,
    KeyframeTab,
    TrackingTab,
    ExtrasTab,
};

// One gadget of the panels: its handle's name and where its id is kept.
struct GadgetHandle {
    const char* name;
    uint32_t EditorPanels::*id;
};
// A gadget of `Record`: naming one of another record does not compile.
#define VOR_GADGET(Record, name) \
    GadgetHandle { #name, &Record::name }

// The one list of each record's gadgets; a tab's list that its rows make
// holds every row. The size checks make a gadget added to another record
// without its line here fail the build.
inline constexpr GadgetHandle backgroundTabHandles[] = {
#define VOR_TAB_GADGET(name, ...) VOR_GADGET(BackgroundTabGadgets, name),
#include "editor/panels/background_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
inline constexpr GadgetHandle layerTabHandles[] = {
#define VOR_TAB_GADGET(name, ...) VOR_GADGET(LayerTabGadgets, name),
#include "editor/panels/layer_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
inline constexpr GadgetHandle borderTabHandles[] = {
#define VOR_TAB_GADGET(name, ...) VOR_GADGET(BorderTabGadgets, name),
#include "editor/panels/border_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
inline constexpr GadgetHandle motionTabHandles[] = {
#define VOR_TAB_GADGET(name, ...) VOR_GADGET(MotionTabGadgets, name),
#include "editor/panels/motion_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
inline constexpr GadgetHandle keyframeTabHandles[] = {
#define VOR_TAB_GADGET(name, ...) VOR_GADGET(KeyframeTabGadgets, name),
#include "editor/panels/keyframe_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
inline constexpr GadgetHandle trackingTabHandles[] = {
#define VOR_TAB_GADGET(name, ...) VOR_GADGET(TrackingTabGadgets, name),
#include "editor/panels/tracking_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
inline constexpr GadgetHandle extrasTabHandles[] = {
#define VOR_TAB_GADGET(name, ...) VOR_GADGET(ExtrasTabGadgets, name),
#include "editor/panels/extras_tab_gadgets.def"
#undef VOR_TAB_GADGET
};
inline constexpr GadgetHandle layerButtonHandles[] = {
    VOR_GADGET(LayerButtonGadgets, layerListButton),     VOR_GADGET(LayerButtonGadgets, firstLayerButton),
    VOR_GADGET(LayerButtonGadgets, previousLayerButton), VOR_GADGET(LayerButtonGadgets, nextLayerButton),
    VOR_GADGET(LayerButtonGadgets, lastLayerButton),     VOR_GADGET(LayerButtonGadgets, layerToFrontButton),
    VOR_GADGET(LayerButtonGadgets, layerUpButton),       VOR_GADGET(LayerButtonGadgets, layerDownButton),
    VOR_GADGET(LayerButtonGadgets, layerToBackButton)};
inline constexpr GadgetHandle keyframeButtonHandles[] = {
    VOR_GADGET(KeyframeButtonGadgets, firstKeyframeButton), VOR_GADGET(KeyframeButtonGadgets, previousKeyframeButton),
    VOR_GADGET(KeyframeButtonGadgets, nextKeyframeButton), VOR_GADGET(KeyframeButtonGadgets, lastKeyframeButton)};
inline constexpr GadgetHandle toolBarHandles[] = {VOR_GADGET(ToolBarGadgets, backgroundTab),
                                                  VOR_GADGET(ToolBarGadgets, layerTab),
                                                  VOR_GADGET(ToolBarGadgets, borderTab),
                                                  VOR_GADGET(ToolBarGadgets, motionTab),
                                                  VOR_GADGET(ToolBarGadgets, keyframeTab),
                                                  VOR_GADGET(ToolBarGadgets, trackingTab),
                                                  VOR_GADGET(ToolBarGadgets, extrasTab),
                                                  VOR_GADGET(ToolBarGadgets, tabResetButton),
                                                  VOR_GADGET(ToolBarGadgets, backgroundAtKeyframeCheckBox),
                                                  VOR_GADGET(ToolBarGadgets, framePositionButton),
                                                  VOR_GADGET(ToolBarGadgets, outlineWhileScrubbingCheckBox),
                                                  VOR_GADGET(ToolBarGadgets, previousFrameButton),
                                                  VOR_GADGET(ToolBarGadgets, nextFrameButton),
                                                  VOR_GADGET(ToolBarGadgets, frameSlider),
                                                  VOR_GADGET(ToolBarGadgets, previewButton),
                                                  VOR_GADGET(ToolBarGadgets, outlinePreviewButton),
                                                  VOR_GADGET(ToolBarGadgets, undoButton),
                                                  VOR_GADGET(ToolBarGadgets, redoButton),
                                                  VOR_GADGET(ToolBarGadgets, timeModeButton),
                                                  VOR_GADGET(ToolBarGadgets, compactButton),
                                                  VOR_GADGET(ToolBarGadgets, placementButton),
                                                  VOR_GADGET(ToolBarGadgets, zoomOutButton),
                                                  VOR_GADGET(ToolBarGadgets, saveButton),
                                                  VOR_GADGET(ToolBarGadgets, cancelDragButton)};
#undef VOR_GADGET

// Every group with its list, in the order of GadgetGroup.
struct GadgetGroupList {
    GadgetGroup group;
    const GadgetHandle* handles;
    size_t count;
    const GadgetHandle* begin() const { return handles; }
    const GadgetHandle* end() const { return handles + count; }
};
template <size_t N>
constexpr GadgetGroupList groupList(GadgetGroup group, const GadgetHandle (&handles)[N]) {
    return {group, handles, N};
}
inline constexpr GadgetGroupList gadgetGroups[] = {
    groupList(GadgetGroup::ToolBar, toolBarHandles),
    groupList(GadgetGroup::LayerButtons, layerButtonHandles),
    groupList(GadgetGroup::KeyframeButtons, keyframeButtonHandles),
    groupList(GadgetGroup::BackgroundTab, backgroundTabHandles),
    groupList(GadgetGroup::LayerTab, layerTabHandles),
    groupList(GadgetGroup::BorderTab, borderTabHandles),
    groupList(GadgetGroup::MotionTab, motionTabHandles),
    groupList(GadgetGroup::KeyframeTab, keyframeTabHandles),
    groupList(GadgetGroup::TrackingTab, trackingTabHandles),
    groupList(GadgetGroup::ExtrasTab, extrasTabHandles),
};

// Each list names every gadget of its record (a record holds ids only), and
// every group stands once, in order.
template <typename Record, size_t N>
constexpr bool listsEveryGadget(const GadgetHandle (&)[N]) {
    return sizeof(Record) == N * sizeof(uint32_t);
}
constexpr bool gadgetGroupsInOrder() {
    for (size_t i = 0; i < sizeof gadgetGroups / sizeof gadgetGroups[0]; ++i)
        if (gadgetGroups[i].group != GadgetGroup(i + 1)) return false;
    return sizeof gadgetGroups / sizeof gadgetGroups[0] == size_t(GadgetGroup::ExtrasTab);
}
static_assert(listsEveryGadget<BackgroundTabGadgets>(backgroundTabHandles), "a background-tab gadget is not listed");
static_assert(listsEveryGadget<LayerTabGadgets>(layerTabHandles), "a layer-tab gadget is not listed");
static_assert(listsEveryGadget<BorderTabGadgets>(borderTabHandles), "a border-tab gadget is not listed");
static_assert(listsEveryGadget<MotionTabGadgets>(motionTabHandles), "a motion-tab gadget is not listed");
static_assert(listsEveryGadget<KeyframeTabGadgets>(keyframeTabHandles), "a keyframe-tab gadget is not listed");
static_assert(listsEveryGadget<TrackingTabGadgets>(trackingTabHandles), "a tracking-tab gadget is not listed");
static_assert(listsEveryGadget<ExtrasTabGadgets>(extrasTabHandles), "an extras-tab gadget is not listed");
static_assert(listsEveryGadget<LayerButtonGadgets>(layerButtonHandles), "a layer button is not listed");
static_assert(listsEveryGadget<KeyframeButtonGadgets>(keyframeButtonHandles), "a keyframe button is not listed");
static_assert(listsEveryGadget<ToolBarGadgets>(toolBarHandles), "a tool-bar gadget is not listed");
static_assert(gadgetGroupsInOrder(), "every group once, in order");

// The group whose built gadget `element` is (None for no gadget of the
// panels: one of another panel, or 0). An id of 0 is a gadget not built, so
// it never matches.
inline GadgetGroup gadgetGroupOf(const EditorPanels& panels, uint32_t element) {
    if (element == 0) return GadgetGroup::None;
    for (const GadgetGroupList& list : gadgetGroups)
        for (const GadgetHandle& handle : list)
            if (panels.*handle.id == element) return list.group;
    return GadgetGroup::None;
}

extern EditorPanels editorPanels;
