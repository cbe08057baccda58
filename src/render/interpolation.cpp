/*
 * Works out a layer's size, crop, opacity, rotation and position at a given frame. The layer's
 * keyframe list is walked to find the pair that brackets the frame, and the distance into that
 * pair becomes a fraction num/den. Everything but the position is blended by that fraction; the
 * position is then read from the motion path's arrays. Nothing is kept between calls, and the
 * layer is only read.
 */
#include "render/interpolation.h"

#include <cmath>

#include "model/log.h"
#include "model/motion_path.h"

namespace {

constexpr int16_t NO_CROP = -1;

// Searches strictly after the given keyframe, passing over other kinds; null means no timed
// keyframe follows.
const Keyframe* nextTimed(const Keyframe* keyframe) {
    for (auto* next = static_cast<const Keyframe*>(lstGetNext(keyframe)); next;
         next = static_cast<const Keyframe*>(lstGetNext(next)))
        if (next->kind == KEYFRAME_TIMED) return next;
    return nullptr;
}

// a + trunc((b - a) / den * num), the difference signed.
int64_t interpolate(int64_t a, int64_t b, int64_t num, int64_t den) {
    return a + int64_t(std::trunc(double(b - a) / double(den) * double(num)));
}

int16_t interpolate16(int16_t a, int16_t b, int64_t num, int64_t den) { return int16_t(interpolate(a, b, num, den)); }

LayerLook ownLook(const Keyframe* keyframe) {
    LayerLook look;
    look.width = keyframe->width;
    look.height = keyframe->height;
    for (int i = 0; i < 4; ++i) look.crop[i] = keyframe->crop[i];
    if (look.crop[0] == NO_CROP)
        for (int16_t& edge : look.crop) edge = NO_CROP;
    look.opacity = keyframe->opacity;
    look.rotation = keyframe->rotation;
    look.x = keyframe->x;
    look.y = keyframe->y;
    return look;
}

// Direction and extra turns come from the earlier keyframe. Increasing from 350 to 10 covers 20
// degrees; one extra turn makes it 380, so halfway is 350 + 190 = 540, returned as 180.
double interpolateRotation(const Keyframe* prev, const Keyframe* next, int64_t num, int64_t den) {
    double r0 = prev->rotation, r1 = next->rotation;
    double turns = 360.0 * double(prev->extraTurns);
    double total;
    if (prev->rotationDirection == ROTATE_INCREASING) {
        double d = r1 >= r0 ? r1 - r0 : (360.0 - r0) + r1;
        total = d + turns;
    } else {
        double d = r0 >= r1 ? r1 - r0 : -((360.0 - r1) + r0);
        total = d - turns;
    }
    double angle = total / double(den) * double(num) + r0;
    if (!std::isfinite(angle)) return 0.0;  // a damaged angle turns nothing
    // The remainder equals subtracting 360 until below it, without a loop
    // that a huge angle would keep running. A negative angle stays negative.
    if (angle >= 360.0) angle = std::fmod(angle, 360.0);
    return angle;
}

}  // namespace

LayerLook interpolateKeyframes(const Keyframe* prev, const Keyframe* next, int64_t num, int64_t den,
                               int16_t sourceWidth, int16_t sourceHeight) {
    LayerLook look = ownLook(prev);
    look.width = interpolate16(prev->width, next->width, num, den);
    look.height = interpolate16(prev->height, next->height, num, den);
    look.opacity = uint32_t(interpolate(prev->opacity, next->opacity, num, den));
    // With neither side cropped, the -1 edges copied by ownLook stay.
    bool prevCropped = prev->crop[0] != NO_CROP, nextCropped = next->crop[0] != NO_CROP;
    if (prevCropped || nextCropped) {
        // An uncropped side counts as the whole source.
        const int16_t whole[4] = {0, 0, int16_t(sourceWidth - 1), int16_t(sourceHeight - 1)};
        const int16_t* from = prevCropped ? prev->crop : whole;
        const int16_t* to = nextCropped ? next->crop : whole;
        for (int i = 0; i < 4; ++i) look.crop[i] = interpolate16(from[i], to[i], num, den);
    }
    look.rotation = interpolateRotation(prev, next, num, den);
    return look;
}

LayerLook interpolateLayerLook(const Layer* layer, int32_t frame, int32_t positionIndex, int16_t sourceWidth,
                               int16_t sourceHeight) {
    LayerLook look{};
    const Keyframe* prev = layer ? static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)) : nullptr;
    if (!prev) {
        LOG_ERROR();
        return look;
    }
    const Keyframe* next = nextTimed(prev);
    // A lone keyframe supplies its own position too; the motion path is not consulted.
    if (!next) return ownLook(prev);
    // The bracket never moves past the last timed keyframe.
    while (next->frame < frame) {
        const Keyframe* after = nextTimed(next);
        if (!after) break;
        prev = next;
        next = after;
    }
    int64_t den = int64_t(next->frame) - prev->frame;
    int64_t num = int64_t(frame) - prev->frame;
    if (den <= 0) {
        // Keyframes on one frame (or out of order): the later one's look.
        num = den = 1;
    }
    // Frames outside the bracket are held at its ends instead of being extrapolated.
    if (num < 0) num = 0;
    if (num > den) num = den;
    look = interpolateKeyframes(prev, next, num, den, sourceWidth, sourceHeight);

    const MotionPath* path = layer->motionPath;
    if (!path || !path->fieldX || !path->fieldY || path->fieldCount <= 0) {
        LOG_ERROR();  // no current motion path: the bracket's first position
        return look;
    }
    // The index is held within the arrays: with 10 entries, 12 reads entry 9.
    int32_t index = positionIndex < 0 ? 0 : positionIndex >= path->fieldCount ? path->fieldCount - 1 : positionIndex;
    look.x = path->fieldX[index];
    look.y = path->fieldY[index];
    return look;
}
