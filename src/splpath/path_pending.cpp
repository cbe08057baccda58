#include "splpath/path_pending.h"

// Not built yet: no path, and the frame of the timed keyframe before.
int rebuildLayerPath(Layer*) { return -1; }

int32_t findNearestPathFrame(const Layer* layer, const Keyframe* keyframe) {
    for (const Keyframe* k = keyframe; k; k = static_cast<const Keyframe*>(lstGetPrev(k)))
        if (k->kind == KEYFRAME_TIMED) return k->frame;
    return layer ? layer->startFrame : 0;
}
