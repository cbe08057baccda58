// Least definition until the conversion is built: the keyframes stay.
#include "render/tracking_keyframes.h"

void makeKeyframesFromTracking(Layer*, uint32_t, uint32_t) {}
