// Bringing the editor's tool bar and tabs up to date after a change.
#pragma once

// Updates the tool bar of the current editor mode in place.
void refreshToolBar();
// Updates the motion tab's gadgets in place.
void refreshMotionTab();
