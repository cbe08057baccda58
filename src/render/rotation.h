// Rotating layer pictures and the box a rotated layer occupies. Angles are
// degrees, converted with the ten-digit value of pi that the rest of the
// system's geometry uses.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "render/picture.h"

constexpr double ROTATION_PI = 3.141592654;

// Corners of a width x height box rotated by `angle` about its centre, in the
// order (-A, -B), (-A, +B), (+A, -B), (+A, +B) as x, y pairs (corners may be
// null), and in width and height the size of a picture that holds it (a
// multiple of 4). An angle of exactly 0 changes nothing.
void rotatedBox(int16_t* width, int16_t* height, double angle, int16_t corners[8]);

// A new picture (the render field's format) holding the picture rotated by
// `angle` about (centreX, centreY) in source pixels, bilinear for colour
// pictures and nearest for kinds 3 and 8; transparent black outside. Null
// (not logged) when the picture is null or the output cannot be allocated.
Picture rotatedPicture(const OpImage* picture, double angle, double centreX, double centreY);
// The picture in the slot replaced by it rotated as above; an angle of
// exactly 0 leaves it as it is (true). False (not logged; the picture left
// as it was) when the slot is empty or the output cannot be allocated.
bool rotateImage(Picture& slot, double angle, double centreX, double centreY);
