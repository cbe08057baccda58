// Small builders for layers and keyframes in tests.
#pragma once

#include <cstdint>
#include <vector>

#include "common/fixture.h"
#include "model/project.h"

// A host test with the module's frame set to PAL, 720 x 576 at aspect 1067,
// the size the layer builders use.
class PalFrameTest : public HostTest {
protected:
    void SetUp() override;
};

// A layer of `sourceKind` on frames start .. end of a 720 x 576 frame, with
// one timed keyframe (the new-keyframe defaults) at each of `frames`.
Layer* buildLayer(LayerSourceKind sourceKind, int32_t start, int32_t end, const std::vector<int32_t>& frames);
// buildLayer, appended to project.layers.
Layer* addProjectLayer(int32_t start, int32_t end, const std::vector<int32_t>& frames,
                       LayerSourceKind sourceKind = SOURCE_COLOUR);
// A keyframe of `kind` inserted after `after` (at the head when null).
Keyframe* insertTestKeyframe(Layer* layer, Keyframe* after, KeyframeKind kind, int32_t frame);
// The keyframe at a 0-based position of the layer's list, or null.
Keyframe* keyframeAt(const Layer* layer, int index);
// The layer at a 0-based position of the project, or null.
Layer* projectLayerAt(int index);
// The frames of the layer's keyframes in list order (-1 for path keyframes).
std::vector<int32_t> keyframeFrames(const Layer* layer);
