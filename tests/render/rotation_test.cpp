#include <gtest/gtest.h>

#include "common/fixture.h"
#include "host/logger.h"
#include "model/memory.h"
#include "render/rotation.h"
#include "render/selection_frame.h"
#include "render/test_pictures.h"

namespace {

class RotationTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Square pixels everywhere, so that a quarter turn is a plain one.
        hostJson["frame"]["aspect"] = 1000;
        hostJson["renderField"]["aspect"] = 1000;
        loadHost();
    }
};

TEST_F(RotationTest, RotatedBoxSizes) {
    struct Case {
        double angle;
        int16_t width, height;
    };
    const Case cases[] = {{0, 100, 50}, {45, 108, 108}, {90, 52, 104}, {180, 104, 52}, {-90, 52, 104}};
    for (const Case& c : cases) {
        int16_t w = 100, h = 50;
        int16_t corners[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        rotatedBox(&w, &h, c.angle, corners);
        EXPECT_EQ(w, c.width) << c.angle;
        EXPECT_EQ(h, c.height) << c.angle;
        if (c.angle == 0) {
            for (int16_t v : corners) EXPECT_EQ(v, 7) << "the corners stay as they were";
        }
    }
}

TEST_F(RotationTest, RotatedBoxCornersInTheirOrder) {
    // A quarter turn maps (px, py) to (py, -px), give or take the hair that
    // truncation turns into one less.
    int16_t w = 100, h = 50;
    int16_t corners[8];
    rotatedBox(&w, &h, 90, corners);
    const int expected[8] = {-25, 50, 25, 50, -25, -50, 25, -50};
    for (int i = 0; i < 8; ++i) EXPECT_LE(std::abs(corners[i] - expected[i]), 1) << "value " << i;
    EXPECT_LT(corners[0], 0);
    EXPECT_GT(corners[1], 0);
    EXPECT_GT(corners[2], 0);
    EXPECT_LT(corners[5], 0);
}

TEST_F(RotationTest, RotatingInPlaceReplacesThePictureButAtAngleZero) {
    Picture picture = colourPicture(6, 4, 0xFFu);
    const OpImage* kept = picture.get();
    const int live = hsLivePictures();
    EXPECT_TRUE(rotateImage(picture, 0.0, 3, 2));
    EXPECT_EQ(picture.get(), kept) << "angle 0 keeps the very picture";
    EXPECT_TRUE(rotateImage(picture, 90.0, 3, 2));
    EXPECT_EQ(picture->width, 8);
    EXPECT_EQ(picture->height, 8);
    EXPECT_EQ(hsLivePictures(), live) << "the unrotated picture is freed";
    Picture empty;
    EXPECT_FALSE(rotateImage(empty, 30.0, 2, 2));
    EXPECT_EQ(rotatedPicture(nullptr, 30.0, 2, 2), nullptr);
}

TEST_F(RotationTest, QuarterTurnOfAnAsymmetricPicture) {
    // 6 x 4 about its centre (3, 2): the output is 8 x 8 with the input at
    // offsets (1, 2), and output (j, i) shows input (i - 1, 6 - j).
    Picture picture = colourPicture(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            word(picture.get(), x, y) = yuva(uint32_t(20 + 30 * x), uint32_t(40 + 20 * y), 128, 255);
    Picture out = rotatedPicture(picture.get(), 90.0, 3.0, 2.0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->width, 8);
    ASSERT_EQ(out->height, 8);
    EXPECT_EQ(out->kind, uint32_t(OP_KIND_COLOUR));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            int x = i - 1, y = 6 - j;
            uint32_t got = word(out, j, i);
            if (x >= 1 && x <= 4 && y >= 1 && y <= 2) {
                // Inside: the pixel itself.
                EXPECT_EQ(got, word(picture, x, y)) << j << "," << i;
            } else if (x <= -2 || x >= 7 || y <= -2 || y >= 5) {
                EXPECT_EQ(got, 0x10808000u) << "far outside " << j << "," << i;
            }
        }
}

TEST_F(RotationTest, TransparentNeighboursDoNotTintTheColour) {
    // A half-transparent step: sampling between an opaque red pixel and a
    // transparent white one keeps the red colour, at lower alpha.
    Picture picture = colourPicture(8, 8, yuva(81, 90, 240, 255));
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) word(picture.get(), x, y) = yuva(235, 128, 128, 0);
    Picture out = rotatedPicture(picture.get(), 45.0, 4.0, 4.0);
    ASSERT_NE(out, nullptr);
    int softPixels = 0;
    for (int i = 0; i < out->height; ++i)
        for (int j = 0; j < out->width; ++j) {
            uint32_t p = word(out, j, i);
            if (alphaOfWord(p) == 0) continue;
            EXPECT_EQ(p & 0xFFFFFF00u, yuva(81, 90, 240, 0)) << j << "," << i;
            if (alphaOfWord(p) < 250) ++softPixels;
        }
    EXPECT_GT(softPixels, 0);
}

// A flat picture keeps its colour and alpha exactly wherever it is sampled
// from inside; its rim is the colour at alpha 0 and beyond lies transparent
// black. Weights that add up to one must not lose a step to truncation.
TEST_F(RotationTest, FlatPicturesKeepTheirColourExactlyAtEveryAngle) {
    const uint32_t colours[] = {
        yuva(81, 90, 240, 255),    // red: chroma on both sides of 128
        yuva(235, 128, 128, 255),  // white
        yuva(16, 128, 128, 255),   // black
        yuva(145, 54, 34, 255),    // green: both chroma bytes below 128
        yuva(41, 240, 110, 200),   // blue, partly transparent
        yuva(170, 166, 16, 1),     // the faintest alpha
        yuva(255, 0, 255, 128),    // the byte extremes
        yuva(0, 255, 0, 77),
    };
    const double angles[] = {90.0, 180.0, 270.0, -90.0, 30.0, 45.0, -60.0, 12.5, 137.0, 359.0};
    const int w = 23, h = 15;
    for (uint32_t colour : colours) {
        Picture picture = colourPicture(w, h, colour);
        for (double angle : angles) {
            SCOPED_TRACE(::testing::Message() << std::hex << colour << std::dec << " at " << angle);
            Picture out = rotatedPicture(picture.get(), angle, w * 0.5, h * 0.5);
            ASSERT_NE(out, nullptr);
            int exact = 0, other = 0;
            for (int i = 0; i < out->height; ++i)
                for (int j = 0; j < out->width; ++j) {
                    const uint32_t p = word(out, j, i);
                    if (p == colour) ++exact;
                    else if (p != (colour & 0xFFFFFF00u) && p != 0x10808000u) ++other;
                }
            EXPECT_EQ(other, 0);
            // Turning keeps the area: all but a ring about the edge is inside.
            EXPECT_GE(exact, (w - 4) * (h - 4));
            EXPECT_EQ(word(out, out->width / 2, out->height / 2), colour);
        }
    }
}

TEST_F(RotationTest, MasksAreSampledNearestIncludingTheFirstRowAndColumn) {
    // Half a turn about (1.25, 1.25) into 8 x 8 (offsets 2, 2): output (j, i)
    // samples (4.5 - j, 4.5 - i), so it shows mask (4 - j, 4 - i).
    Picture mask = maskPicture(4, 4, 0);
    for (int i = 0; i < 4; ++i) {
        byte(mask.get(), i, 0) = uint8_t(10 + i);  // first row
        byte(mask.get(), 0, i) = uint8_t(50 + i);  // first column
        byte(mask.get(), 3, i) = uint8_t(90 + i);  // last column
    }
    byte(mask.get(), 0, 0) = 99;
    Picture out = rotatedPicture(mask.get(), 180.0, 1.25, 1.25);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->kind, uint32_t(OP_KIND_MASK));
    ASSERT_EQ(out->width, 8);
    ASSERT_EQ(out->height, 8);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            int x = 4 - j, y = 4 - i;
            uint8_t expected = x >= 0 && x < 4 && y >= 0 && y < 4 ? byte(mask.get(), x, y) : 0;
            EXPECT_EQ(byte(out.get(), j, i), expected) << j << "," << i;
        }
}

TEST_F(RotationTest, APixelAspectOfZeroCountsAsSquare) {
    Picture square = colourPicture(6, 4, yuva(100, 128, 128, 255));
    Picture zero = colourPicture(6, 4, yuva(100, 128, 128, 255));
    square->aspect = 1000;
    zero->aspect = 0;
    Picture a = rotatedPicture(square.get(), 30.0, 3.0, 2.0);
    Picture b = rotatedPicture(zero.get(), 30.0, 3.0, 2.0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    EXPECT_EQ(allWords(a.get()), allWords(b.get()));
}

TEST_F(RotationTest, WiderPixelsGiveANarrowerOutput) {
    // Pixels twice as wide: the 8 x 2 picture is 4 square pixels across.
    Picture picture = colourPicture(8, 2, 0xFFu);
    picture->aspect = 2000;
    Picture out = rotatedPicture(picture.get(), 90.0, 4.0, 1.0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 4);   // ceil(2 + a hair + 3) = 6, rounded down to 4
    EXPECT_EQ(out->height, 8);  // ceil(4 + a hair + 3) = 8
}

TEST_F(RotationTest, AFailedAllocationLeavesThePictureAsItWas) {
    Picture picture = colourPicture(4, 4, 0xFFu);
    const OpImage* kept = picture.get();
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(rotatedPicture(picture.get(), 10.0, 2.0, 2.0), nullptr);
    hsFailCall("opAllocImage", 1);
    EXPECT_FALSE(rotateImage(picture, 10.0, 2.0, 2.0));
    EXPECT_EQ(picture.get(), kept);
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0) << "a failed rotation is left to the caller";
}

TEST_F(RotationTest, SelectionFrameCornersAroundTheScaledCentre) {
    Layer layer{};
    Keyframe keyframe{};
    keyframe.x = 100;
    keyframe.y = 60;
    setSelectionFrame(&layer, &keyframe, 40, 20, 2.0, 2.0);
    EXPECT_EQ(layer.selectionValid, 1u);
    const int16_t expected[10] = {50, 30, 30, 20, 70, 20, 70, 40, 30, 40};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(layer.selectionFrame[i], expected[i]) << i;

    Layer untouched{};
    setSelectionFrame(&untouched, nullptr, 40, 20, 1.0, 1.0);
    EXPECT_EQ(untouched.selectionValid, 0u);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
}

}  // namespace
