// Layers for render tests: a motion path made by hand, holding only the
// per-field positions (freeLayer frees it with the layer).
#pragma once

#include <functional>
#include <utility>

#include "model/memory.h"
#include "model/motion_path.h"
#include "model/project.h"

// Gives the layer a motion path of `fieldCount` positions, field i at
// position(i), without spline nodes or display polylines.
inline void attachFieldPath(Layer* layer, int32_t fieldCount,
                            const std::function<std::pair<double, double>(int)>& position) {
    MotionPath* path = createMotionPath();
    path->fieldCount = fieldCount;
    path->fieldX = static_cast<double*>(allocRecord(sizeof(double) * size_t(fieldCount)));
    path->fieldY = static_cast<double*>(allocRecord(sizeof(double) * size_t(fieldCount)));
    for (int i = 0; i < fieldCount; ++i) std::tie(path->fieldX[i], path->fieldY[i]) = position(i);
    layer->motionPath = path;
}
