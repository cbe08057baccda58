// What the builders of the seven tabs share: the user panel, its size, the
// layout units, one gadget extension and the locks of the editor state.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "editor/panels/panel_building.h"
#include "host/vg.h"
#include "model/project.h"

struct TabBuild {
    GuiPanel* panel = nullptr;            // the tab user panel
    int panelWidth = 0, panelHeight = 0;  // of the user panel
    PanelUnits u{};
    GadgetExtension* extension = nullptr;  // may be null: the host could not allocate one
    Layer* layer = nullptr;
    Keyframe* keyframe = nullptr;
    bool noLayer = true;
    bool outside = false;  // time mode with the current frame outside the layer's range
    bool timeMode = false;

    // The y of row 1, 2 or 3.
    int row(int n) const { return (n - 1) * (u.R + u.W4); }
    // A column line at x; the next column starts W6 + 4 right of it.
    int line(int x) const;
    // Sets the extension's caption for the next gadget (null clears it).
    GadgetExtension* caption(const char16_t* text);
    // The extension showing slider values as time, or clearing that.
    GadgetExtension* timeDisplay(bool on);

    uint32_t imageButton(int x, int y, int width, const CatalogPicture* picture, uint32_t flags, uint32_t key, int help,
                         GadgetExtension* ext = nullptr);
    uint32_t textButton(int x, int y, int width, const char16_t* text, uint32_t flags, uint32_t key, int help);
    uint32_t checkBox(int x, int y, int width, int32_t state, uint32_t flags, uint32_t key, int help,
                      GadgetExtension* ext = nullptr);
    uint32_t slider(int x, int y, int width, int32_t minimum, int32_t maximum, int32_t value, const char16_t* label,
                    const char16_t* format, bool disabled, uint32_t key, GadgetExtension* ext = nullptr);
    void keyAndHelp(uint32_t id, uint32_t key, int help);
};

// Each builder fills the handles of its own tab's record only.
void buildBackgroundTab(TabBuild& t);
void buildLayerTab(TabBuild& t);
void buildBorderTab(TabBuild& t);
void buildMotionTab(TabBuild& t);
void buildKeyframeTab(TabBuild& t);
void buildTrackingTab(TabBuild& t);
void buildExtrasTab(TabBuild& t);

// Shared by the tabs and their refreshes.
bool isFirstKeyframe(const Keyframe* keyframe);
bool isLastKeyframe(const Keyframe* keyframe);
// A caption position as a popup index: positions from 1001 on are the same
// five positions.
int32_t captionPositionIndex(int32_t captionPosition);
// A rotation's whole degrees (0 for a value that is not a number).
int32_t wholeDegrees(double rotation);
// The opacity 0..255 in percent, rounded to the nearest.
int32_t opacityPercent(uint32_t opacity);
// The frame range a timed keyframe between others may be moved over.
void keyframeFrameRange(const Keyframe* keyframe, int32_t* minimum, int32_t* maximum);
// The frames from the keyframe to the next timed one, as the motion tab shows them.
int32_t segmentFrames(const Layer* layer, const Keyframe* keyframe);
// Whether the motion tab's add button is enabled when the tab is built, and
// when it is refreshed (the refresh also locks it in tracking mode).
bool motionTabAddEnabledAtBuild(const Layer* layer);
bool motionTabAddEnabledAtRefresh(const Layer* layer);
// The extras tab's version line: whether a catalog text may serve as its
// format (conversions exactly %ld, %ld, %s), and the line itself (room for
// 512 characters).
bool versionFormatUsable(const char16_t* format);
void versionText(char16_t* text);
