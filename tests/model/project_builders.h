// Helpers that build projects for the project-file tests.
#pragma once

#include <string>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "host/logger.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/state.h"

// A host test with the module's frame size and effect length taken and the
// project file name built, its folder made.
class ProjectFileTest : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        effectLength = 25;
        buildProjectFileName();
        makeFolders(homePath(PREFS_FOLDER));
    }
    std::string projectPath() const { return homePath(projectFileName); }
    std::string damagedPath() const { return projectPath() + DAMAGED_FILE_SUFFIX; }
};

inline Keyframe* appendKeyframe(Layer* layer, int32_t kind, int16_t x, int16_t y, int32_t frame) {
    Keyframe* k = allocRecordOf<Keyframe>();
    initNewKeyframe(k, frameWidth, frameHeight, frame);
    k->kind = KeyframeKind(kind);
    k->x = x;
    k->y = y;
    if (kind == KEYFRAME_PATH) k->frame = 0;
    lstAddTail(&layer->keyframes, k);
    return k;
}

inline void appendResult(Layer* layer, double x, double y, double w, double h) {
    TrackingResult* r = allocRecordOf<TrackingResult>();
    r->x = x;
    r->y = y;
    r->width = w;
    r->height = h;
    lstAddTail(&layer->trackingResults, r);
}

// A layer of `kind` from `start` to `end` with a timed keyframe on each end
// (one keyframe when end is start), appended to the project.
inline Layer* appendLayer(int32_t kind, int32_t start, int32_t end) {
    Layer* layer = newDefaultLayer(LayerSourceKind(kind), frameWidth, frameHeight, effectLength);
    layer->startFrame = start;
    layer->endFrame = end;
    static_cast<Keyframe*>(lstGetFirst(&layer->keyframes))->frame = start;
    if (end != start) appendKeyframe(layer, KEYFRAME_TIMED, 500, 400, end);
    lstAddTail(&project.layers, layer);
    return layer;
}

template <typename T>
T* nthOf(const ListHead* list, int n) {
    return static_cast<T*>(lstGetNth(list, n + 1));
}
