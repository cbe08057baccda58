// Bringing the editor's tool bar and tabs up to date in place after a
// change: which gadgets are enabled, which two-state buttons are pressed,
// and the values of popups, sliders, check boxes and texts. Each does
// nothing while the compact form is shown (or no panel could be built); a
// tab's refresh does nothing unless its gadgets are the ones built.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

// The tool bar of the current editor mode and the tab-reset button.
void refreshToolBar();
// The refresh of the active tab; nothing for a tab number outside 1 to 7.
void refreshActiveTab();
void refreshBackgroundTab();
void refreshLayerTab();
void refreshBorderTab();
void refreshMotionTab();
void refreshKeyframeTab();
void refreshTrackingTab();
void refreshExtrasTab();
