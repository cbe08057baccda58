// A layer's look between its timed keyframes.
#include "render/interpolation.h"

#include <cmath>

#include "common/fixture.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "render/test_layers.h"

namespace {

// The defaults let a test spell out only the leading members it cares about. kind and direction
// are plain integers so that a test can pass a value outside the enumeration, such as direction 7.
struct KeyframeSpec {
    int32_t kind;
    int32_t frame;
    int16_t width = 100;
    uint32_t opacity = 255;
    double rotation = 0.0;
    int32_t direction = ROTATE_INCREASING;
    uint32_t turns = 0;
};

class InterpolationTest : public HostTest {
protected:
    // Tests add their layers to `layers` instead of freeing them, so a failed assertion doesn't
    // skip the release. The layers go before the base class tears down the host they were
    // allocated from.
    void TearDown() override {
        for (Layer* layer : layers) freeLayer(layer);
        HostTest::TearDown();
    }

    // A layer over frames start..end with the given keyframes and a motion path
    // whose field i is at (1000 + i, 2000 - i).
    Layer* makeLayer(int32_t start, int32_t end, std::initializer_list<KeyframeSpec> specs) {
        Layer* layer = allocRecordOf<Layer>();
        lstInit(&layer->keyframes);
        lstInit(&layer->trackingResults);
        layer->startFrame = start;
        layer->endFrame = end;
        // Keyframe n gets the position (10n, 10n + 1), far from the path's values around 1000 and
        // 2000, so a result shows whether it came from a keyframe or from the path.
        int16_t x = 10;
        for (const KeyframeSpec& spec : specs) {
            Keyframe* k = allocRecordOf<Keyframe>();
            initNewKeyframe(k, 720, 576, spec.frame);
            k->kind = KeyframeKind(spec.kind);
            k->width = spec.width;
            k->height = int16_t(spec.width / 2);
            k->opacity = spec.opacity;
            k->rotation = spec.rotation;
            k->rotationDirection = RotationDirection(spec.direction);
            k->extraTurns = spec.turns;
            k->x = x;
            k->y = int16_t(x + 1);
            x = int16_t(x + 10);
            lstAddTail(&layer->keyframes, k);
        }
        attachFieldPath(layer, 2 * (end - start + 1), [](int i) { return std::make_pair(1000.0 + i, 2000.0 - i); });
        layers.push_back(layer);
        return layer;
    }
    // n counts from 1, so keyframe(layer, 1) is the first in the list.
    Keyframe* keyframe(Layer* layer, int n) { return static_cast<Keyframe*>(lstGetNth(&layer->keyframes, n)); }
    // The look at field `field`, as the field renderers ask for it.
    LayerLook atField(const Layer* layer, int32_t field, int16_t sw = 0, int16_t sh = 0) {
        // The frame is absolute, while the path index counts fields from the layer's start. With a
        // start at frame 4, field 15 is frame 7 and path entry 7.
        return interpolateLayerLook(layer, field / 2, field - 2 * layer->startFrame, sw, sh);
    }

    std::vector<Layer*> layers;
};

// The change is truncated, not the sum. From 200 to 103 at frame 5 it is -48.5, cut to -48, which
// gives 152 where rounding down would give 151. The last case has a difference of -60000, which
// doesn't fit in 16 bits.
TEST_F(InterpolationTest, SizesInterpolateLinearlyAndTruncateTowardZero) {
    struct Case {
        int16_t from, to;
        int32_t frame;
        int16_t expected;
    } cases[] = {{100, 103, 5, 101}, {200, 103, 5, 152}, {100, 103, 0, 100},       {100, 103, 10, 103},
                 {200, 103, 9, 113}, {-20, 20, 5, 0},    {30000, -30000, 1, 24000}};
    for (const Case& c : cases) {
        Layer* layer = makeLayer(0, 10, {{KEYFRAME_TIMED, 0, c.from}, {KEYFRAME_TIMED, 10, c.to}});
        LayerLook look = interpolateLayerLook(layer, c.frame, 2 * c.frame, 0, 0);
        EXPECT_EQ(look.width, c.expected) << c.from << " -> " << c.to << " at " << c.frame;
        EXPECT_EQ(look.height, int16_t(c.from / 2 + std::trunc(double(c.to / 2 - c.from / 2) / 10 * c.frame)));
    }
}

// Opacity is unsigned, so 0 - 255 has to be taken as signed or it would wrap. At frame 1 the
// change is -25.5, cut to -25, giving 230.
TEST_F(InterpolationTest, OpacityFallsWithASignedDifference) {
    Layer* layer = makeLayer(0, 10, {{KEYFRAME_TIMED, 0, 100, 255}, {KEYFRAME_TIMED, 10, 100, 0}});
    EXPECT_EQ(interpolateLayerLook(layer, 5, 10, 0, 0).opacity, 128u);
    EXPECT_EQ(interpolateLayerLook(layer, 10, 20, 0, 0).opacity, 0u);
    EXPECT_EQ(interpolateLayerLook(layer, 1, 2, 0, 0).opacity, 230u);
}

// A side without a crop stands for the whole source, here 0, 0, 199, 99 for 200 by 100. Halfway to
// 10, 10, 109, 89 the right edge is 199 - 45 = 154 and the bottom edge 99 - 5 = 94.
TEST_F(InterpolationTest, CropStartsOrEndsAtTheWholeSource) {
    Layer* layer = makeLayer(0, 10, {{KEYFRAME_TIMED, 0}, {KEYFRAME_TIMED, 10}});
    Keyframe* last = keyframe(layer, 2);
    const int16_t crop[4] = {10, 10, 109, 89};
    std::copy(crop, crop + 4, last->crop);
    LayerLook half = interpolateLayerLook(layer, 5, 10, 200, 100);
    EXPECT_EQ(std::vector<int16_t>(half.crop, half.crop + 4), (std::vector<int16_t>{5, 5, 154, 94}));
    LayerLook end = interpolateLayerLook(layer, 10, 20, 200, 100);
    EXPECT_EQ(std::vector<int16_t>(end.crop, end.crop + 4), (std::vector<int16_t>{10, 10, 109, 89}));

    // Back to none: towards the whole source.
    std::copy(crop, crop + 4, keyframe(layer, 1)->crop);
    for (int16_t& edge : last->crop) edge = -1;
    // With the left edge at -1 this side is still uncropped, so the 50 must not enter the result:
    // the right edge has to head for 199.
    last->crop[2] = 50;  // only the left edge tells whether a side is cropped
    half = interpolateLayerLook(layer, 5, 10, 200, 100);
    EXPECT_EQ(std::vector<int16_t>(half.crop, half.crop + 4), (std::vector<int16_t>{5, 5, 154, 94}));

    for (int16_t& edge : keyframe(layer, 1)->crop) edge = -1;
    LayerLook none = interpolateLayerLook(layer, 5, 10, 200, 100);
    EXPECT_EQ(none.crop[0], -1) << "no crop on either side stays none";
}

// The end angle is moved by whole turns until it lies in the chosen direction: 350 to 10
// increasing runs to 370, so halfway is 360, reported as 0. Results keep their sign, so 10 to 350
// decreasing gives -5 and not 355. Direction 7 acts as decreasing: 10 to -340 is at -165 halfway.
TEST_F(InterpolationTest, RotationRunsInTheEarlierKeyframesDirection) {
    struct Case {
        int32_t direction;
        double from, to;
        uint32_t turns;
        int32_t frame;  // of 0..8
        double expected;
    } cases[] = {
        {ROTATE_INCREASING, 350, 10, 0, 4, 0.0},  {ROTATE_INCREASING, 350, 10, 0, 2, 355.0},
        {ROTATE_DECREASING, 10, 350, 0, 6, -5.0}, {ROTATE_INCREASING, 0, 0, 1, 4, 180.0},
        {ROTATE_INCREASING, 0, 0, 1, 8, 0.0},     {ROTATE_DECREASING, 90, 90, 2, 2, -90.0},
        {ROTATE_INCREASING, 10, 40, 0, 4, 25.0},  {ROTATE_DECREASING, 40, 10, 0, 4, 25.0},
        {ROTATE_INCREASING, 10, 40, 10, 8, 40.0}, {7, 10, 20, 0, 4, -165.0},
    };
    for (const Case& c : cases) {
        // The later keyframe carries a direction and 5 extra turns of its own, which must have no
        // influence on this segment.
        Layer* layer = makeLayer(0, 8,
                                 {{KEYFRAME_TIMED, 0, 100, 255, c.from, c.direction, c.turns},
                                  {KEYFRAME_TIMED, 8, 100, 255, c.to, ROTATE_INCREASING, 5}});
        double angle = interpolateLayerLook(layer, c.frame, 2 * c.frame, 0, 0).rotation;
        EXPECT_DOUBLE_EQ(angle, c.expected)
            << c.direction << ": " << c.from << " -> " << c.to << " +" << c.turns << " at " << c.frame;
        // EXPECT_DOUBLE_EQ accepts values a few units in the last place away from 0, so the exact
        // comparison is made separately.
        if (c.expected == 0.0) {
            EXPECT_EQ(angle, 0.0) << "exactly no rotation";
        }
    }
}

// At 1e300 a turn of 360 is far below the precision of a double, so no particular angle can be
// expected, only one in range. Infinity has no remainder at all and has to come out as 0.
TEST_F(InterpolationTest, DamagedAnglesStillGiveAnAngle) {
    Layer* layer = makeLayer(0, 8, {{KEYFRAME_TIMED, 0, 100, 255, 1e300}, {KEYFRAME_TIMED, 8, 100, 255, 0}});
    double huge = interpolateLayerLook(layer, 4, 8, 0, 0).rotation;
    EXPECT_GE(huge, 0.0);
    EXPECT_LT(huge, 360.0);
    keyframe(layer, 1)->rotation = INFINITY;
    EXPECT_EQ(interpolateLayerLook(layer, 4, 8, 0, 0).rotation, 0.0);
}

// The path keyframes are 900 wide, so using one as an end of the bracket would show at once. Frame
// 5 lies on such a keyframe and still gets 100 + 20 / 20 * 5 = 105.
TEST_F(InterpolationTest, PathKeyframesDoNotSplitTheBracket) {
    Layer* layer = makeLayer(
        0, 20,
        {{KEYFRAME_TIMED, 0, 100}, {KEYFRAME_PATH, 5, 900}, {KEYFRAME_PATH, 12, 900}, {KEYFRAME_TIMED, 20, 120}});
    EXPECT_EQ(interpolateLayerLook(layer, 10, 20, 0, 0).width, 110);
    EXPECT_EQ(interpolateLayerLook(layer, 5, 10, 0, 0).width, 105);
}

TEST_F(InterpolationTest, BracketMovesOnAtTheEndOfEachSegment) {
    Layer* layer = makeLayer(0, 20, {{KEYFRAME_TIMED, 0, 100}, {KEYFRAME_TIMED, 10, 200}, {KEYFRAME_TIMED, 20, 100}});
    EXPECT_EQ(interpolateLayerLook(layer, 10, 20, 0, 0).width, 200) << "a frame on a keyframe ends the bracket there";
    EXPECT_EQ(interpolateLayerLook(layer, 15, 30, 0, 0).width, 150);
    EXPECT_EQ(interpolateLayerLook(layer, 20, 40, 0, 0).width, 100);
}

// With no second timed keyframe there is nothing to interpolate towards, and a path keyframe
// doesn't serve as one. Field 41 is the last field of frame 20, so the whole range of the layer is
// covered.
TEST_F(InterpolationTest, SingleTimedKeyframeKeepsItsOwnLookAndPosition) {
    Layer* single = makeLayer(0, 20, {{KEYFRAME_TIMED, 0, 140, 90, 33.0}});
    Layer* withPathAfter = makeLayer(0, 20, {{KEYFRAME_TIMED, 0, 140, 90, 33.0}, {KEYFRAME_PATH, 7, 300}});
    for (Layer* layer : {single, withPathAfter}) {
        for (int32_t field : {0, 11, 41}) {
            LayerLook look = atField(layer, field);
            EXPECT_EQ(look.width, 140);
            EXPECT_EQ(look.opacity, 90u);
            EXPECT_EQ(look.rotation, 33.0);
            EXPECT_EQ(look.x, 10.0) << "its own position, not the path's";
            EXPECT_EQ(look.y, 11.0);
            EXPECT_EQ(look.crop[0], -1);
        }
    }
}

// The look depends on the frame, the position on the field. The layer starts at frame 4, so a
// mix-up of absolute and relative counts would show: frame 7 is 3 of 10 frames in, width 130, and
// its second field is path entry 7.
TEST_F(InterpolationTest, BothFieldsOfAFrameShareTheLookButNotThePosition) {
    Layer* layer = makeLayer(4, 14, {{KEYFRAME_TIMED, 4, 100, 255, 0.0}, {KEYFRAME_TIMED, 14, 200, 255, 90.0}});
    for (int32_t k : {4, 7, 14}) {
        LayerLook first = atField(layer, 2 * k);
        LayerLook second = atField(layer, 2 * k + 1);
        EXPECT_EQ(first.width, second.width);
        EXPECT_EQ(first.rotation, second.rotation);
        EXPECT_EQ(first.x, 1000.0 + 2 * (k - 4));
        EXPECT_EQ(second.x, 1000.0 + 2 * (k - 4) + 1);
        EXPECT_EQ(second.y, 2000.0 - (2 * (k - 4) + 1));
    }
    EXPECT_EQ(atField(layer, 2 * 7).width, 130);
}

// The first two keyframes form a bracket of zero length, which is passed over in favour of the one
// starting at the second keyframe. Outside the layer the frame and the path index are held to
// their ends separately: 11 frames give 22 fields, so the last entry is 21.
TEST_F(InterpolationTest, NeverDividesByZeroNorLeavesTheKeyframesOrThePath) {
    // Two timed keyframes on one frame, then frames and fields outside the layer.
    Layer* layer =
        makeLayer(0, 10, {{KEYFRAME_TIMED, 0, 100, 200}, {KEYFRAME_TIMED, 0, 150, 100}, {KEYFRAME_TIMED, 10, 300, 0}});
    LayerLook same = interpolateLayerLook(layer, 0, 0, 0, 0);
    EXPECT_EQ(same.width, 150) << "the later keyframe of the frame";
    LayerLook after = interpolateLayerLook(layer, 25, 50, 0, 0);
    EXPECT_EQ(after.width, 300) << "no look beyond the last timed keyframe";
    EXPECT_EQ(after.opacity, 0u);
    EXPECT_EQ(after.x, 1000.0 + 21) << "the last field of the path";
    LayerLook before = interpolateLayerLook(layer, -3, -6, 0, 0);
    EXPECT_EQ(before.width, 150);
    EXPECT_EQ(before.x, 1000.0) << "the first field of the path";
    Layer* plain = makeLayer(0, 10, {{KEYFRAME_TIMED, 0, 100}, {KEYFRAME_TIMED, 10, 200}});
    EXPECT_EQ(interpolateLayerLook(plain, -5, -10, 0, 0).width, 100) << "no look before the first keyframe";
    EXPECT_EQ(hsLogCount(4), 0);

    // A layer whose path is missing keeps the bracket's first position.
    MotionPath* path = layer->motionPath;
    layer->motionPath = nullptr;
    LayerLook unplaced = interpolateLayerLook(layer, 5, 10, 0, 0);
    // The bracket runs from the second keyframe to the third, hence 150 + 150 / 10 * 5 = 225 and,
    // below, the second keyframe's x of 20.
    EXPECT_EQ(unplaced.width, 225);
    EXPECT_EQ(unplaced.x, 20.0);
    // The path is put back before TearDown hands the layer to freeLayer.
    layer->motionPath = path;

    // Built by hand because makeLayer would attach a path. Without keyframes, or without a layer,
    // the look comes back with width 0.
    Layer* empty = allocRecordOf<Layer>();
    lstInit(&empty->keyframes);
    lstInit(&empty->trackingResults);
    layers.push_back(empty);
    EXPECT_EQ(interpolateLayerLook(empty, 0, 0, 0, 0).width, 0);
    EXPECT_EQ(interpolateLayerLook(nullptr, 0, 0, 0, 0).width, 0);
}

}  // namespace
