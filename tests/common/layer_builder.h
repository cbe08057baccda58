// Small builders for layers and keyframes in tests.
#pragma once

#include <cstdint>
#include <string>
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

// Keyframe lists written as words, "T5 P T40s T69": T a timed keyframe and
// its frame, P a path keyframe, a trailing "s" for a timed keyframe that
// starts a straight stretch.
// A project layer of `sourceKind` on start .. end with the keyframes
// `described` (the first word is the first keyframe).
Layer* addDescribedLayer(int32_t start, int32_t end, const std::string& described,
                         LayerSourceKind sourceKind = SOURCE_COLOUR);
// The layer's keyframes in those words.
std::string describeKeyframes(const Layer* layer);
// The first of the layer's keyframe rules that the layer breaks, empty when
// it keeps them all: at least one keyframe; the first timed on startFrame;
// with two or more the last timed on endFrame; timed frames strictly
// increasing; a straight stretch followed by a timed keyframe or nothing;
// 0 <= startFrame < endFrame < effectFrames.
std::string brokenKeyframeRule(const Layer* layer, int32_t effectFrames);
