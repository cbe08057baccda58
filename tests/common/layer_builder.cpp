#include "common/layer_builder.h"

#include "model/memory.h"
#include "model/state.h"

void PalFrameTest::SetUp() {
    HostTest::SetUp();
    frameWidth = 720;
    frameHeight = 576;
    frameAspect = 1067;
}

Keyframe* insertTestKeyframe(Layer* layer, Keyframe* after, KeyframeKind kind, int32_t frame) {
    Keyframe* keyframe = allocRecordOf<Keyframe>();
    initNewKeyframe(keyframe, 720, 576, frame);
    keyframe->kind = kind;
    lstInsert(&layer->keyframes, after, keyframe);
    return keyframe;
}

Layer* buildLayer(LayerSourceKind sourceKind, int32_t start, int32_t end, const std::vector<int32_t>& frames) {
    Layer* layer = newDefaultLayer(sourceKind, 720, 576, uint32_t(end + 1));
    layer->startFrame = start;
    layer->endFrame = end;
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    first->frame = frames.empty() ? start : frames[0];
    for (size_t i = 1; i < frames.size(); ++i)
        insertTestKeyframe(layer, static_cast<Keyframe*>(lstGetLast(&layer->keyframes)), KEYFRAME_TIMED, frames[i]);
    return layer;
}

Layer* addProjectLayer(int32_t start, int32_t end, const std::vector<int32_t>& frames, LayerSourceKind sourceKind) {
    Layer* layer = buildLayer(sourceKind, start, end, frames);
    lstAddTail(&project.layers, layer);
    return layer;
}

Keyframe* keyframeAt(const Layer* layer, int index) {
    return static_cast<Keyframe*>(lstGetNth(&layer->keyframes, index + 1));
}

Layer* projectLayerAt(int index) { return static_cast<Layer*>(lstGetNth(&project.layers, index + 1)); }

std::vector<int32_t> keyframeFrames(const Layer* layer) {
    std::vector<int32_t> frames;
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k)))
        frames.push_back(k->kind == KEYFRAME_TIMED ? k->frame : -1);
    return frames;
}
