// Previewing the effect through the host: the preview mode and the table of
// open animations are set up, the host plays the effect while the editor
// waits, and everything is put back afterwards. In tracking mode the
// current layer is previewed with keyframes made from its tracking results,
// which leaves its own keyframes, frame range and motion path untouched.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

// outline: the outline preview button (modes 2 and 4), else the picture
// preview (modes 1 and 3). 0, or -1 (logged) when the preview could not start.
int runPreview(bool outline);
