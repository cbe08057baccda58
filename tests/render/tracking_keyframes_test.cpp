// Tracking results to keyframes: which results become keyframes, their
// places relative to the anchor, the moving average, the keyframes' fields,
// the layer's new range, and what the conversion refuses or leaves behind.
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "host/logger.h"
#include "render/render_fixture.h"
#include "render/tracking_keyframes.h"

namespace {

class TrackingKeyframes : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        layer = addColourLayer(RED, 90, 72, 40, 30);
        layer->trackingFirstFrame = 100;
        Keyframe& anchor = layer->trackingAnchor;
        anchor = *firstKey(layer);
        anchor.node = ListNode{};
    }
    // A result for the frame after the last one tracked: the tracking range
    // grows with the results, as a run leaves it.
    void addResult(double x, double y, double width = 0, double height = 0) {
        auto* r = allocRecordOf<TrackingResult>();
        r->x = x;
        r->y = y;
        r->width = width;
        r->height = height;
        lstAddTail(&layer->trackingResults, r);
        layer->trackingLastFrame = layer->trackingFirstFrame + lstCount(&layer->trackingResults) - 1;
    }
    // The layer covers the tracking range, and its first and last keyframes
    // stand on the range's first and last frames.
    void expectLayerOnTheTrackedRange(int32_t first, int32_t last) const {
        EXPECT_EQ(layer->startFrame, first);
        EXPECT_EQ(layer->endFrame, last);
        const std::vector<int32_t> f = frames();
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(f.front(), layer->startFrame);
        EXPECT_EQ(f.back(), layer->endFrame);
    }
    std::vector<Keyframe> keyframes() const {
        std::vector<Keyframe> out;
        for (auto* k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); k;
             k = static_cast<Keyframe*>(lstGetNext(k)))
            out.push_back(*k);
        return out;
    }
    std::vector<int32_t> frames() const {
        std::vector<int32_t> out;
        for (const Keyframe& k : keyframes()) out.push_back(k.frame);
        return out;
    }
    Layer* layer = nullptr;
};

TEST_F(TrackingKeyframes, EveryIntervalthResultAndTheLast) {
    struct Case {
        int results;
        uint32_t interval;
        std::vector<int32_t> frames;
    };
    const Case cases[] = {
        {12, 5, {100, 105, 110, 111}},
        {11, 5, {100, 105, 110}},
        {4, 10, {100, 103}},
        {4, 4, {100, 103}},
        {1, 5, {100}},
        {3, 0, {100, 101, 102}},
        {3, 1, {100, 101, 102}},
        {6, 2, {100, 102, 104, 105}},
        {5, 2, {100, 102, 104}},
        {2, 50, {100, 101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.results) + " results, interval " + std::to_string(c.interval));
        clearTrackingResults(layer);
        layer->trackingAnchor.x = 0;
        layer->trackingAnchor.y = 0;
        for (int i = 0; i < c.results; ++i) addResult(10.0 * i, -3.0 * i);
        layer->startFrame = 3;
        layer->endFrame = 24;
        ASSERT_TRUE(makeKeyframesFromTracking(layer, c.interval, 0));
        EXPECT_EQ(frames(), c.frames);
        expectLayerOnTheTrackedRange(100, 100 + c.results - 1);
        // Each keyframe stands where its own result's box does.
        for (const Keyframe& k : keyframes()) {
            EXPECT_EQ(k.x, 10 * (k.frame - 100));
            EXPECT_EQ(k.y, -3 * (k.frame - 100));
        }
        EXPECT_EQ(lstCount(&layer->trackingResults), c.results) << "the results stay";
    }
}

TEST_F(TrackingKeyframes, PlacesFollowTheBoxCentreFromTheAnchor) {
    layer->trackingAnchor.x = 320;
    layer->trackingAnchor.y = 240;
    addResult(100.6, 50.2, 40, 30);     // centre 120, 65
    addResult(110.9, 60, 41, 30);       // centre 131, 75
    addResult(80.2, 20.7, -200, -100);  // centre -19.8, -29.3: truncated toward zero to -19, -29
    ASSERT_TRUE(makeKeyframesFromTracking(layer, 1, 0));
    const std::vector<Keyframe> k = keyframes();
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[0].x, 320);
    EXPECT_EQ(k[0].y, 240);
    EXPECT_EQ(k[1].x, 331);
    EXPECT_EQ(k[1].y, 250);
    EXPECT_EQ(k[2].x, 320 - 19 - 120);
    EXPECT_EQ(k[2].y, 240 - 29 - 65);
}

// The moving average over windows of 3, 5, 11 and 21 values, the ends
// padded with copies of the first and last values, quotients truncated
// toward zero; x and y each on their own.
TEST_F(TrackingKeyframes, SmoothingTable) {
    struct Case {
        uint32_t smoothing;
        std::vector<int> positions, smoothed;
    };
    const Case cases[] = {
        {0, {10, 20, 60}, {10, 20, 60}},
        {1, {10, 20, 60}, {13, 30, 46}},
        {1, {-10, -20, -60}, {-13, -30, -46}},
        {2, {0, 30}, {12, 18}},
        {3, {0, 110}, {50, 60}},
        {4, {0, 110}, {52, 57}},
        {9, {0, 110}, {52, 57}},
        {1, {5}, {5}},
        {2, {0, 10, 20, 30, 40, 50}, {6, 12, 20, 30, 38, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothing);
        clearTrackingResults(layer);
        // x follows the positions, y the same positions turned around.
        layer->trackingAnchor.x = int16_t(c.positions[0]);
        layer->trackingAnchor.y = int16_t(-c.positions[0]);
        for (int p : c.positions) addResult(p - c.positions[0], c.positions[0] - p);
        ASSERT_TRUE(makeKeyframesFromTracking(layer, 1, c.smoothing));
        const std::vector<Keyframe> k = keyframes();
        ASSERT_EQ(k.size(), c.smoothed.size());
        for (size_t i = 0; i < k.size(); ++i) {
            EXPECT_EQ(k[i].x, c.smoothed[i]) << i;
            EXPECT_EQ(k[i].y, -c.smoothed[i]) << i;
        }
    }
}

TEST_F(TrackingKeyframes, EveryKeyframeIsTimedAndStraightWithTheAnchorsLook) {
    addKey(layer, 40, 60, 50);
    Keyframe* path = allocRecordOf<Keyframe>();
    *path = *firstKey(layer);
    path->node = ListNode{};
    path->kind = KEYFRAME_PATH;
    lstInsert(&layer->keyframes, firstKey(layer), path);
    Keyframe& anchor = layer->trackingAnchor;
    anchor.crop[0] = 3;
    anchor.crop[1] = 4;
    anchor.crop[2] = 50;
    anchor.crop[3] = 60;
    anchor.width = 44;
    anchor.height = 22;
    anchor.keepAspect = 0;
    anchor.opacity = 77;
    anchor.rotation = 12.5;
    anchor.rotationDirection = ROTATE_DECREASING;
    anchor.extraTurns = 3;
    anchor.easeIn = EaseKind(3);
    anchor.easeOut = EaseKind(2);
    anchor.segmentShape = SEGMENT_CURVE;
    for (int i = 0; i < 5; ++i) addResult(i, i, 10, 10);
    ASSERT_TRUE(makeKeyframesFromTracking(layer, 2, 1));
    const std::vector<Keyframe> k = keyframes();
    ASSERT_EQ(k.size(), 3u);
    for (const Keyframe& key : k) {
        EXPECT_EQ(key.kind, KEYFRAME_TIMED);
        EXPECT_EQ(key.segmentShape, SEGMENT_STRAIGHT);
        EXPECT_EQ(key.easeOut, 1);
        EXPECT_EQ(key.easeIn, 1);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(key.crop[c], anchor.crop[c]);
        EXPECT_EQ(key.width, 44);
        EXPECT_EQ(key.height, 22);
        EXPECT_EQ(key.keepAspect, 0u);
        EXPECT_EQ(key.opacity, 77u);
        EXPECT_EQ(key.rotation, 12.5);
        EXPECT_EQ(key.rotationDirection, ROTATE_INCREASING);
        EXPECT_EQ(key.extraTurns, 0u);
    }
    EXPECT_EQ(frames(), (std::vector<int32_t>{100, 102, 104}));
    expectLayerOnTheTrackedRange(100, 104);
}

// The editor's pointers never name a freed keyframe: the current keyframe
// of the layer becomes its first new one, the kept keyframe and the marks
// are cleared; a current keyframe outside the list (the anchor) stays.
TEST_F(TrackingKeyframes, NoEditorPointerIsLeftOnAFreedKeyframe) {
    Keyframe* second = addKey(layer, 40, 60, 50);
    for (int i = 0; i < 3; ++i) addResult(i, i, 10, 10);
    editorState.currentLayer = layer;
    editorState.currentKeyframe = second;
    editorState.savedKeyframe = firstKey(layer);
    layer->markA = firstKey(layer);
    layer->markB = second;
    ASSERT_TRUE(makeKeyframesFromTracking(layer, 1, 0));
    EXPECT_EQ(editorState.currentKeyframe, firstKey(layer));
    EXPECT_EQ(editorState.savedKeyframe, nullptr);
    EXPECT_EQ(layer->markA, nullptr);
    EXPECT_EQ(layer->markB, nullptr);

    editorState.currentKeyframe = &layer->trackingAnchor;
    editorState.savedKeyframe = firstKey(layer);
    ASSERT_TRUE(makeKeyframesFromTracking(layer, 1, 0));
    EXPECT_EQ(editorState.currentKeyframe, &layer->trackingAnchor);
    EXPECT_EQ(editorState.savedKeyframe, nullptr);
}

// Refused, with the keyframes and the range untouched: no results, results
// that are not one per frame of the tracking range (a damaged file), or the
// new keyframes or the working arrays cannot be allocated.
TEST_F(TrackingKeyframes, RefusalsLoseNothing) {
    Keyframe* second = addKey(layer, 24, 60, 50);
    Keyframe* first = firstKey(layer);
    editorState.currentKeyframe = second;
    const auto expectUntouched = [&] {
        ASSERT_EQ(lstCount(&layer->keyframes), 2);
        EXPECT_EQ(firstKey(layer), first);
        EXPECT_EQ(lstGetLast(&layer->keyframes), second);
        EXPECT_EQ(editorState.currentKeyframe, second);
        EXPECT_EQ(layer->startFrame, 0);
        EXPECT_EQ(layer->endFrame, 24);
    };
    EXPECT_FALSE(makeKeyframesFromTracking(layer, 1, 0));
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    expectUntouched();
    for (int i = 0; i < 4; ++i) addResult(i, i, 10, 10);
    for (int32_t last : {102, 104, 99}) {
        SCOPED_TRACE("tracking range 100 .. " + std::to_string(last) + " with 4 results");
        layer->trackingLastFrame = last;
        EXPECT_FALSE(makeKeyframesFromTracking(layer, 1, 0));
        expectUntouched();
    }
    layer->trackingLastFrame = 103;
    for (int nth : {1, 4, 5, 7}) {
        SCOPED_TRACE(nth);
        failNthRecordAllocation(nth);
        EXPECT_FALSE(makeKeyframesFromTracking(layer, 1, 0));
        failNthRecordAllocation(0);
        expectUntouched();
    }
    EXPECT_TRUE(makeKeyframesFromTracking(layer, 1, 0));
    EXPECT_EQ(lstCount(&layer->keyframes), 4);
    expectLayerOnTheTrackedRange(100, 103);
}

}  // namespace
