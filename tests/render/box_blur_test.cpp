/*
 * Checks the box blurs against slow reference results from naiveBoxBlur, computed one channel at a
 * time on planes that channelPlane cuts out of the 32-bit words by bit shift: luma 24, Cb 16, Cr
 * 8, alpha 0. Where a blur enlarges its picture, the test first builds the enlarged picture by
 * hand, blurs that naively and compares pixel by pixel. References are computed before the blur
 * runs, because its result lands in the same picture variable. The remaining tests cover rounding,
 * radius zero and failed allocations.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/fixture.h"
#include "host/logger.h"
#include "model/memory.h"
#include "render/box_blur.h"
#include "render/test_pictures.h"

namespace {

class BoxBlurTest : public HostTest {
protected:
    // The seed is fixed and gtest builds a new fixture for each test, so every test sees the same
    // noise on each run and a failure can be repeated.
    std::mt19937 random{1234};
    Picture noisyPicture(int w, int h) {
        Picture p = colourPicture(w, h);
        std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFFFFu);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) word(p.get(), x, y) = any(random);
        return p;
    }
};

TEST_F(BoxBlurTest, FilterMatchesANaiveBlurAndKeepsAlpha) {
    // Besides ordinary windows there are extremes: radius 4 on 5x3 has a window of 9 pixels, wider
    // and higher than the picture, and the last two sizes are a single column and a single row.
    const int sizes[][3] = {{9, 7, 1}, {9, 7, 2}, {5, 3, 4}, {1, 6, 2}, {12, 1, 3}};
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1], r = s[2];
        Picture picture = noisyPicture(w, h);
        // The filter works in place, so the colour planes and the alpha plane must be taken before
        // it runs. Alpha gets no naive blur, since the filter has to hand it back unchanged.
        std::vector<int> expected[3] = {naiveBoxBlur(channelPlane(picture.get(), 24), w, h, r),
                                        naiveBoxBlur(channelPlane(picture.get(), 16), w, h, r),
                                        naiveBoxBlur(channelPlane(picture.get(), 8), w, h, r)};
        std::vector<int> alpha = channelPlane(picture.get(), 0);
        boxBlurFilter(picture.get(), r);
        for (int i = 0; i < w * h; ++i) {
            uint32_t got = word(picture.get(), i % picture->width, i / picture->width);
            uint32_t want = uint32_t(expected[0][size_t(i)]) << 24 | uint32_t(expected[1][size_t(i)]) << 16 |
                            uint32_t(expected[2][size_t(i)]) << 8 | uint32_t(alpha[size_t(i)]);
            ASSERT_EQ(got, want) << w << "x" << h << " r " << r << " pixel " << i;
        }
    }
}

TEST_F(BoxBlurTest, AveragesAreTruncatedAcrossAndAgainDown) {
    // Around the centre the rows sum to 50, 50 and 53: across they average
    // 16, 16 and 17, down (16 + 16 + 17) / 3 = 16, where one average of all
    // nine values would give 153 / 9 = 17.
    const int luma[3][3] = {{16, 17, 17}, {16, 17, 17}, {17, 18, 18}};
    Picture picture = colourPicture(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) word(picture.get(), x, y) = yuva(uint32_t(luma[y][x]), 128, 128, 255);
    boxBlurFilter(picture.get(), 1);
    EXPECT_EQ(lumaOfWord(word(picture, 1, 1)), 16u);
}

TEST_F(BoxBlurTest, UniformPicturesStayUniformAndRadiusZeroChangesNothing) {
    Picture picture = colourPicture(6, 5, yuva(90, 100, 110, 120));
    boxBlurFilter(picture.get(), 3);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(word(picture, x, y), yuva(90, 100, 110, 120));

    Picture noisy = noisyPicture(4, 4);
    std::vector<int> before = channelPlane(noisy.get(), 24);
    boxBlurFilter(noisy.get(), 0);
    EXPECT_EQ(channelPlane(noisy.get(), 24), before);
    // With radius zero the calls must succeed and also keep the very same picture object, hence
    // the comparison of pointers as well as of pixels.
    const OpImage* kept = noisy.get();
    EXPECT_TRUE(boxBlurColourAlpha(noisy, 0, 0));
    EXPECT_TRUE(boxBlurWithBackdrop(noisy, 0, nullptr, 0, 0));
    EXPECT_EQ(noisy.get(), kept);
    EXPECT_EQ(channelPlane(noisy.get(), 24), before);
    Picture mask = maskPicture(3, 3, 9);
    kept = mask.get();
    EXPECT_TRUE(featherMask(mask, 0));
    EXPECT_EQ(mask.get(), kept);
}

TEST_F(BoxBlurTest, ColourAlphaBlurGrowsByFourRadiiAndKeepsLuma) {
    const int r = 2;
    const uint32_t colour = yuva(81, 90, 240, 77);
    Picture out = colourPicture(3, 2, 0x10808000u);
    // This raw pointer is for building the input and the reference only. After the blur, out holds
    // the grown picture, so results are read through out.get() again.
    OpImage* input = out.get();
    word(input, 0, 0) = yuva(81, 90, 240, 255);
    // The chroma here differs from the colour's 90 and 240, so the Cb and Cr planes are not
    // uniform and their blur shows in the result.
    word(input, 2, 1) = yuva(81, 60, 200, 128);
    // The reference: the grown picture before the blur, blurred naively.
    Picture grown = colourPicture(3 + 4 * r, 2 + 4 * r, colour & 0xFFFFFF00u);
    // The input lies 2 * r = 4 pixels in from each edge, so (0, 0) goes to (4, 4) and (2, 1) to
    // (6, 5). The other pixels, including the input's own transparent ones, carry the colour's
    // luma and chroma with alpha 0.
    word(grown.get(), 2 * r, 2 * r) = word(input, 0, 0);
    word(grown.get(), 2 * r + 2, 2 * r + 1) = word(input, 2, 1);
    const int w = grown->width, h = grown->height;
    std::vector<int> alpha = naiveBoxBlur(channelPlane(grown.get(), 0), w, h, r);
    std::vector<int> cr = naiveBoxBlur(channelPlane(grown.get(), 8), w, h, r);
    std::vector<int> cb = naiveBoxBlur(channelPlane(grown.get(), 16), w, h, r);
    // Luma is taken without a blur. It is 81 in every pixel of the grown picture, the same as in
    // the colour.
    std::vector<int> luma = channelPlane(grown.get(), 24);

    ASSERT_TRUE(boxBlurColourAlpha(out, r, colour));
    ASSERT_EQ(out->width, 11);
    ASSERT_EQ(out->height, 10);
    for (int i = 0; i < w * h; ++i) {
        uint32_t want = uint32_t(luma[size_t(i)]) << 24 | uint32_t(cb[size_t(i)]) << 16 | uint32_t(cr[size_t(i)]) << 8 |
                        uint32_t(alpha[size_t(i)]);
        ASSERT_EQ(word(out.get(), i % out->width, i / out->width), want) << "pixel " << i;
    }
}

// A shadow: every visible pixel has the colour's chroma, so only the alpha
// changes; the result matches the naive blur of every channel.
TEST_F(BoxBlurTest, ColourAlphaBlurOfOneChroma) {
    const int r = 3;
    const uint32_t colour = yuva(40, 100, 150, 200);
    Picture out = colourPicture(6, 5, 0x10808000u);
    OpImage* input = out.get();
    // The visible block leaves a transparent border inside the 6x5 picture. Its alphas run from 41
    // to 163, different in each pixel, so a result that is shifted or has its axes swapped does
    // not match.
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x) word(input, x, y) = yuva(40, 100, 150, uint32_t(40 * x + y));
    Picture grown = colourPicture(6 + 4 * r, 5 + 4 * r, colour & 0xFFFFFF00u);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x) word(grown.get(), 2 * r + x, 2 * r + y) = word(input, x, y);
    const int w = grown->width, h = grown->height;
    std::vector<int> planes[4];
    // Plane c sits at bit 8 * c, so plane 0 is alpha and plane 3 is luma; the loop that builds the
    // wanted word uses the same shifts.
    for (int c = 0; c < 4; ++c) planes[c] = naiveBoxBlur(channelPlane(grown.get(), 8 * c), w, h, r);
    ASSERT_TRUE(boxBlurColourAlpha(out, r, colour));
    ASSERT_EQ(out->width, w);
    for (int i = 0; i < w * h; ++i) {
        uint32_t want = 0;
        for (int c = 0; c < 4; ++c) want |= uint32_t(planes[c][size_t(i)]) << (8 * c);
        ASSERT_EQ(word(out.get(), i % out->width, i / out->width), want) << "pixel " << i;
    }
}

TEST_F(BoxBlurTest, BackdropBlurStartsFromTheBackdropAtAlphaZero) {
    const int r = 1;
    Picture backdrop = noisyPicture(10, 8);
    Picture out = colourPicture(2, 2, yuva(200, 100, 150, 255));
    OpImage* input = out.get();
    word(input, 1, 1) = yuva(10, 20, 30, 0);  // alpha 0: the backdrop stays beneath
    // The layer is drawn at (5, 3), so the grown picture covers the backdrop
    // from (3, 1).
    Picture grown = colourPicture(6, 6, 0x10808000u);
    // Clearing the alpha lets the backdrop give its colour to the blur without adding any
    // coverage. Columns 3 to 8 and rows 1 to 6 all lie inside the 10x8 backdrop, so no clipping is
    // involved here.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) word(grown.get(), x, y) = word(backdrop, 3 + x, 1 + y) & 0xFFFFFF00u;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            if (alphaOfWord(word(input, x, y))) word(grown.get(), 2 + x, 2 + y) = word(input, x, y);
    std::vector<int> planes[4];
    for (int c = 0; c < 4; ++c) planes[c] = naiveBoxBlur(channelPlane(grown.get(), 8 * c), 6, 6, r);

    ASSERT_TRUE(boxBlurWithBackdrop(out, r, backdrop.get(), 5, 3));
    ASSERT_EQ(out->width, 6);
    for (int i = 0; i < 36; ++i) {
        uint32_t want = 0;
        for (int c = 0; c < 4; ++c) want |= uint32_t(planes[c][size_t(i)]) << (8 * c);
        ASSERT_EQ(word(out.get(), i % out->width, i / out->width), want) << "pixel " << i;
    }
}

TEST_F(BoxBlurTest, BackdropBlurAtTheCanvasCornerTakesOnlyTheBackdropThatExists) {
    Picture backdrop = colourPicture(4, 4, yuva(100, 128, 128, 255));
    Picture out = colourPicture(2, 2, yuva(100, 128, 128, 255));
    ASSERT_TRUE(boxBlurWithBackdrop(out, 1, backdrop.get(), 0, 0));
    ASSERT_EQ(out->width, 6);
    // The backdrop covers the grown picture from (2, 2): its columns 0 and 1
    // stay transparent black before the blur.
    EXPECT_EQ(word(out, 0, 0), 0x10808000u);
    // With radius 1 this pixel's window starts at column and row 4. The layer covers only 2 and 3,
    // so alpha stays 0, while the backdrop, covering 2 to 5, supplies the colour.
    EXPECT_EQ(word(out, 5, 5), yuva(100, 128, 128, 0));
}

TEST_F(BoxBlurTest, FeatherMaskGrowsByTwoRadiiAndMatchesANaiveBlur) {
    const int r = 2;
    Picture out = maskPicture(8, 8, 255);
    OpImage* mask = out.get();
    // One empty corner makes the mask asymmetric, so a mirrored result cannot pass.
    byte(mask, 0, 0) = 0;
    // The mask grows by r on each side, half of what the colour blurs add: 8 + 2 * 2 = 12. Mask
    // pixel (0, 0) therefore goes to index 2 * 12 + 2 = 26.
    std::vector<int> grown(12 * 12, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) grown[size_t((y + r) * 12 + x + r)] = byte(mask, x, y);
    std::vector<int> expected = naiveBoxBlur(grown, 12, 12, r);
    ASSERT_TRUE(featherMask(out, r));
    ASSERT_EQ(out->width, 12);
    ASSERT_EQ(out->height, 12);
    for (int i = 0; i < 144; ++i) ASSERT_EQ(byte(out.get(), i % out->width, i / out->width), expected[size_t(i)]) << i;
}

TEST_F(BoxBlurTest, FailedAllocationsLeaveTheInputAsItWas) {
    Picture mask = maskPicture(4, 4, 200);
    const OpImage* keptMask = mask.get();
    // Each failure is armed directly before the call it is meant for; the 1 picks the next
    // allocation of that kind.
    hsFailCall("opAllocImage", 1);
    EXPECT_FALSE(featherMask(mask, 2));
    failNthRecordAllocation(1);
    EXPECT_FALSE(featherMask(mask, 2)) << "working arrays";
    EXPECT_EQ(mask.get(), keptMask);
    Picture picture = colourPicture(4, 4, yuva(50, 60, 70, 255));
    const OpImage* keptPicture = picture.get();
    failNthRecordAllocation(1);
    EXPECT_FALSE(boxBlurColourAlpha(picture, 1, 0));
    // A shadow's blur makes the grown picture and its working arrays; each
    // failing leaves the input.
    const uint32_t shadowColour = yuva(0, 60, 70, 110);
    // The shadow colour has the picture's own chroma, 60 and 70, unlike the colour 0 passed above,
    // so this repeats the failures for a picture of one chroma.
    for (int failing = 1; failing <= 2; ++failing) {
        SCOPED_TRACE(failing);
        if (failing == 1) hsFailCall("opAllocImage", 1);
        else failNthRecordAllocation(1);
        // Counting from here shows that each failure logs exactly one record.
        const size_t logged = hsLogRecords().size();
        EXPECT_FALSE(boxBlurColourAlpha(picture, 1, shadowColour));
        EXPECT_EQ(hsLogRecords().size(), logged + 1);
        EXPECT_EQ(picture.get(), keptPicture);
    }
    failNthRecordAllocation(1);
    EXPECT_FALSE(boxBlurWithBackdrop(picture, 1, nullptr, 0, 0));
    EXPECT_EQ(picture.get(), keptPicture);
    EXPECT_EQ(picture->width, 4);
    failNthRecordAllocation(1);
    // A luma of 250 among neighbours of 50 would be pulled down by averaging, so finding it
    // unchanged shows that nothing was blurred. The filter's outcome is judged by its pixels
    // alone.
    word(picture.get(), 0, 0) = yuva(250, 60, 70, 255);
    boxBlurFilter(picture.get(), 1);
    EXPECT_EQ(word(picture, 0, 0), yuva(250, 60, 70, 255)) << "the filter leaves the picture as it was";
    EXPECT_EQ(byte(mask.get(), 0, 0), 200);
    // One error for each failed call: two from featherMask, three from boxBlurColourAlpha, one
    // from boxBlurWithBackdrop and one from boxBlurFilter. Adding a failing call above changes
    // this total.
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 7);
}

}  // namespace
