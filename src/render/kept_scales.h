// Scalings kept across fields and redraws: a fitted background still (or
// animation picture) and a still layer's source are scaled afresh
// only when the source's pixels or the size asked for changed. The same
// source scaled to the same size gives the same bytes, so a kept result is
// copied into the new picture instead of asking the host to scale again.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include "host/op.h"
#include "render/picture.h"

// opScaleImage (source, destination) for colour pictures: the host scales,
// or the bytes kept from an earlier scaling of the same source pixels to the
// same size are copied in (answer 0). Answers what opScaleImage answered; a
// failed scaling is not kept.
int scaleKept(const OpImage* source, OpImage* destination);
// scalePicture (blits.h) through scaleKept: the slot replaced by a picture of
// its kind and width x height holding it scaled. False (not logged; the slot
// left as it was) when the slot is empty or a picture cannot be made or scaled.
bool scalePictureKept(Picture& slot, int width, int height);
// Forgets every kept result (render end, tests).
void forgetKeptScales();
