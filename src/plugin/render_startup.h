// Render start-up and clean-up, and the start-up steps the editor shares.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PLUGIN
#include "level_guard.h"

#include "host/op.h"

// Action 1 with the editor closed: 0 or -1.
int startRender(const OperatorCall* call);
// Action 2 with the editor closed: always 0.
int endRender();

// Finds the long effect of operatorId on the storyboard and sets
// longEffectPosition: 0, or -1 with an error record.
int findLongEffectPosition();
// Takes frameWidth, frameHeight, frameAspect, effectLength and noDeinterlace
// from the host: Taken; Failed with an error record when no project picture
// comes; TooShort (no record) when the effect is shorter than 2 frames.
enum class FrameSizeResult { Taken, Failed, TooShort };
FrameSizeResult takeFrameSize(const OperatorCall* call);
// Builds brushMask from catalog picture 109: 0, or -1 with an error record.
int buildBrushMask();
// Takes renderWidth and renderHeight from a render-size field picture: 0 or -1.
int takeRenderSize();
// Opens the background animation when the background is one: 0 or -1.
int openBackgroundAnimation();
void closeBackgroundAnimation();
