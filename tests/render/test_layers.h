// Layers for render tests: a motion path made by hand, holding only the
// per-field positions, and freeing such a layer.
#pragma once

#include <functional>
#include <utility>

#include "splpath/motion_path.h"
#include "vornimate4/memory.h"
#include "vornimate4/project.h"

// Gives the layer a motion path of `fieldCount` positions, field i at
// position(i), without spline nodes or display polylines.
inline void attachFieldPath(Layer* layer, int32_t fieldCount,
                            const std::function<std::pair<double, double>(int)>& position) {
    MotionPath* path = allocRecordOf<MotionPath>();
    lstInit(&path->nodes);
    lstInit(&path->segments);
    path->fieldCount = fieldCount;
    path->fieldX = static_cast<double*>(allocRecord(sizeof(double) * size_t(fieldCount)));
    path->fieldY = static_cast<double*>(allocRecord(sizeof(double) * size_t(fieldCount)));
    for (int i = 0; i < fieldCount; ++i) std::tie(path->fieldX[i], path->fieldY[i]) = position(i);
    layer->motionPath = path;
}

// Frees a layer whose motion path attachFieldPath made.
inline void freeLayerWithFieldPath(Layer* layer) {
    if (MotionPath* path = layer->motionPath) {
        freeRecord(path->fieldX);
        freeRecord(path->fieldY);
        freeRecord(path);
        layer->motionPath = nullptr;
    }
    freeLayer(layer);
}
