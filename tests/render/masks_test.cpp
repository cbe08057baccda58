/*
 * Checks the mask operations on pictures of a few pixels whose expected bytes can be worked out by
 * hand. A test fills its pictures, calls one operation and reads single bytes or words back;
 * results returned as raw pointers go straight into a Picture, which frees them. The outline tests
 * also depend on shared state, the brush in renderTables, which has to be set before outlineMask
 * can succeed. Where shapes are too irregular to state by hand, a slow but simple stamping routine
 * supplies the expected outline. Failures are planned with hsFailCall just before the call that
 * should meet them.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "common/fixture.h"
#include "host/logger.h"
#include "model/project.h"
#include "model/state.h"
#include "render/masks.h"
#include "render/test_pictures.h"

namespace {

class MasksTest : public HostTest {
protected:
    // A brush of `size` x `size` bytes of `fill`, as the module's brush.
    void useBrush(int size, uint8_t fill) {
        // The table holds a plain pointer, so the brush it replaces must be freed by hand.
        if (renderTables.brushMask) opFreeImage(renderTables.brushMask);
        // release() passes ownership to the table; otherwise the temporary Picture would free the
        // brush at the end of this statement.
        renderTables.brushMask = maskPicture(size, size, fill).release();
    }
    // Texture settings naming a file below the home directory.
    TexturePrefs texture(const std::string& relative) {
        TexturePrefs prefs;
        initTexturePrefs(&prefs);
        // Clears the whole path area first. The copy below brings no terminating zero, so the name
        // ends properly only because of these zeros, and it has to be shorter than the area.
        std::memset(prefs.bytes + TEXTURE_PREFS_PATH, 0, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
        std::memcpy(prefs.bytes + TEXTURE_PREFS_PATH, relative.c_str(), relative.size());
        return prefs;
    }
};

// One row of a threshold table: the mask or alpha byte put in and the alpha expected out.
struct Threshold {
    uint32_t in;
    uint32_t expected;
};

TEST_F(MasksTest, ClearAlphaByMaskClearsAtTenAndBelow) {
    // The limit lies between 10 and 11. Only the alpha byte is cleared; luma and chroma stay as
    // they were on both sides of it.
    const Threshold rows[] = {{0, 0}, {10, 0}, {11, 200}, {255, 200}};
    for (const Threshold& row : rows) {
        Picture picture = colourPicture(1, 1, yuva(50, 60, 70, 200));
        Picture mask = maskPicture(1, 1, uint8_t(row.in));
        clearAlphaByMask(picture.get(), mask.get());
        EXPECT_EQ(word(picture, 0, 0), yuva(50, 60, 70, row.expected)) << "mask " << row.in;
    }
}

TEST_F(MasksTest, DropFaintAlphaDropsBelowTen) {
    // The limit is one lower than in clearAlphaByMask: an alpha of 10 is kept here, while a mask
    // byte of 10 clears there.
    const Threshold rows[] = {{0, 0}, {9, 0}, {10, 10}, {11, 11}, {255, 255}};
    for (const Threshold& row : rows) {
        Picture picture = colourPicture(1, 1, yuva(50, 60, 70, row.in));
        dropFaintAlpha(picture.get());
        EXPECT_EQ(word(picture, 0, 0), yuva(50, 60, 70, row.expected)) << "alpha " << row.in;
    }
}

TEST_F(MasksTest, CopyCentredThroughMaskByMaskByte) {
    // A 2 x 1 source centred in a 5 x 3 destination lands at (1, 1).
    struct Row {
        uint8_t mask;
        uint32_t expected;
    };
    const uint32_t background = yuva(20, 30, 40, 99), source = yuva(200, 100, 150, 255);
    // Three outcomes: a mask byte of 0 leaves the destination untouched, alpha included; 1 to 10
    // takes over the source's colour but with alpha 0; from 11 on the source pixel is copied
    // whole.
    const Row rows[] = {{0, background},
                        {1, yuva(200, 100, 150, 0)},
                        {5, yuva(200, 100, 150, 0)},
                        {10, yuva(200, 100, 150, 0)},
                        {11, source},
                        {255, source}};
    for (const Row& row : rows) {
        Picture destination = colourPicture(5, 3, background);
        Picture src = colourPicture(2, 1, source);
        Picture mask = maskPicture(2, 1, row.mask);
        copyCentredThroughMask(destination.get(), src.get(), mask.get());
        EXPECT_EQ(word(destination, 1, 1), row.expected) << "mask " << int(row.mask);
        EXPECT_EQ(word(destination, 2, 1), row.expected) << "mask " << int(row.mask);
        // The pixels left, right and above the 2 x 1 source lie outside the mask too and must keep
        // the background's alpha of 99.
        EXPECT_EQ(word(destination, 0, 1), background);
        EXPECT_EQ(word(destination, 3, 1), background);
        EXPECT_EQ(word(destination, 1, 0), background);
    }
}

TEST_F(MasksTest, LimitAlphaByMaskCentresIntoTheMaskSize) {
    // Centring gives (5 - 2) / 2 = 1 across and (4 - 2) / 2 = 1 down.
    Picture out = colourPicture(2, 2, yuva(100, 110, 120, 200));
    Picture mask = maskPicture(5, 4, 255);
    byte(mask.get(), 1, 1) = 50;  // the picture lands at (1, 1)
    byte(mask.get(), 2, 2) = 230;
    // The call replaces the picture in out by one of the mask's size, which is why it takes the
    // owning handle and not a plain pointer.
    ASSERT_TRUE(limitAlphaByMask(out, mask.get()));
    ASSERT_EQ(out->width, 5);
    ASSERT_EQ(out->height, 4);
    // The smaller of alpha and mask byte wins: 50 cuts the alpha of 200 down, while 230 and 255
    // leave it at 200.
    EXPECT_EQ(word(out, 1, 1), yuva(100, 110, 120, 50));
    EXPECT_EQ(word(out, 2, 2), yuva(100, 110, 120, 200));
    EXPECT_EQ(word(out, 2, 1), yuva(100, 110, 120, 200));
    // Outside the picture the result is black with alpha 0, although the mask is 255 there: the
    // mask can lower alpha but not raise it.
    EXPECT_EQ(word(out, 0, 0), 0x10808000u);
    EXPECT_EQ(word(out, 3, 3), 0x10808000u);
}

TEST_F(MasksTest, LimitAlphaByMaskKeepsItsInputWhenItCannotAllocate) {
    Picture picture = colourPicture(2, 2, yuva(100, 110, 120, 200));
    // The address is remembered so that the test can tell the original picture from an equal copy.
    const OpImage* kept = picture.get();
    Picture mask = maskPicture(4, 4, 255);
    hsFailCall("opAllocImage", 1);
    EXPECT_FALSE(limitAlphaByMask(picture, mask.get()));
    EXPECT_EQ(picture.get(), kept);
    EXPECT_EQ(word(picture, 0, 0), yuva(100, 110, 120, 200));
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
}

TEST_F(MasksTest, MaskTextureKeepsOnly240AndMore) {
    // A grey file whose columns hold 0, 239, 240 and 255, scaled 1:1.
    cv::Mat grey(1, 4, CV_8UC1);
    grey.at<uint8_t>(0, 0) = 0;
    grey.at<uint8_t>(0, 1) = 239;
    grey.at<uint8_t>(0, 2) = 240;
    grey.at<uint8_t>(0, 3) = 255;
    ASSERT_TRUE(cv::imwrite(homePath("/shape.png"), grey));
    TexturePrefs prefs = texture("/shape.png");
    // At 4 x 1 each column of the file maps to one byte, so the limit shows exactly: 239 becomes 0
    // and 240 becomes 255.
    Picture mask(loadMaskTexture(&prefs, 4, 1));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->kind, uint32_t(OP_KIND_MASK));
    const uint8_t expected[] = {0, 0, 255, 255};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(byte(mask.get(), x, 0), expected[x]) << "column " << x;

    // Enlarging can blend neighbouring columns, so finding nothing but 0 and 255 shows that the
    // limit is applied after scaling.
    Picture larger(loadMaskTexture(&prefs, 8, 3));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->width, 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_TRUE(byte(larger.get(), x, y) == 0 || byte(larger.get(), x, y) == 255);
}

TEST_F(MasksTest, MaskTextureFailuresGiveNull) {
    TexturePrefs missing = texture("/none.png");
    EXPECT_EQ(loadMaskTexture(&missing, 4, 4), nullptr);
    cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(255));
    ASSERT_TRUE(cv::imwrite(homePath("/shape.png"), grey));
    TexturePrefs prefs = texture("/shape.png");
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(loadMaskTexture(&prefs, 4, 4), nullptr);
    hsFailCall("opScaleImage", 1);
    EXPECT_EQ(loadMaskTexture(&prefs, 4, 4), nullptr);
    // One error for each of the three failures: the file, the allocation and the scaling.
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 3);
}

TEST_F(MasksTest, GetMaskPixelIsZeroOutside) {
    Picture mask = maskPicture(3, 2, 7);
    byte(mask.get(), 2, 1) = 99;
    EXPECT_EQ(getMaskPixel(mask.get(), 2, 1), 99);
    EXPECT_EQ(getMaskPixel(mask.get(), 0, 0), 7);
    // In a 3 x 2 mask the valid positions end at (2, 1), so x = 3 and y = 2 are the first ones
    // outside. A null mask reads as 0 everywhere.
    EXPECT_EQ(getMaskPixel(mask.get(), 3, 1), 0);
    EXPECT_EQ(getMaskPixel(mask.get(), 0, 2), 0);
    EXPECT_EQ(getMaskPixel(mask.get(), -1, 0), 0);
    EXPECT_EQ(getMaskPixel(nullptr, 0, 0), 0);
}

// The outline a naive stamping gives: every edge pixel of the shape stamps a
// 2b square of the (full) brush with its top-left at the pixel's own place.
std::vector<uint8_t> naiveOutline(OpImage* mask, int width, int height, int b) {
    std::vector<uint8_t> out(size_t(width) * size_t(height), 0);
    // Positions outside the mask read as empty, so a shape that touches the rim has an edge there.
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= mask->width || y >= mask->height ? 0 : byte(mask, x, y);
    };
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x) {
            if (!at(x, y)) continue;
            bool edge = false;
            // Looks at all eight neighbours; an empty diagonal one is enough to make the pixel an
            // edge.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && !at(x + dx, y + dy)) edge = true;
            if (!edge) continue;
            // The mask sits b pixels in from the outline's top-left, and the square starts b
            // before its pixel, so the two shifts cancel and the square begins at (x, y). The
            // output needs at least mask size + 2b - 1 in each direction, or these writes would
            // run past it.
            for (int sy = 0; sy < 2 * b; ++sy)
                for (int sx = 0; sx < 2 * b; ++sx) out[size_t(y + sy) * size_t(width) + size_t(x + sx)] = 255;
        }
    return out;
}

TEST_F(MasksTest, OutlineOfASinglePixelIsTheBrushSquareOverIt) {
    useBrush(4, 255);
    Picture mask = maskPicture(5, 5, 0);
    byte(mask.get(), 2, 2) = 255;
    Picture outline(outlineMask(mask.get(), 9, 9, 2));
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->width, 9);
    // The pixel sits at (4, 4) in the outline; the 4 x 4 square covers 2..5.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            EXPECT_EQ(byte(outline.get(), x, y), inside ? 255 : 0) << x << "," << y;
        }
}

TEST_F(MasksTest, OutlineStampsOnlyTheBrushPixelsOf255) {
    // A 4 x 4 brush (kept at its size for b = 2) with 255 only on its diagonal.
    useBrush(4, 254);
    // The other brush bytes are 254, one short of what stamps. The single mask pixel puts the
    // brush's corner at (0, 0), so the diagonal ends at (3, 3) and (4, 4) stays empty.
    for (int i = 0; i < 4; ++i) byte(renderTables.brushMask, i, i) = 255;
    Picture mask = maskPicture(1, 1, 255);
    Picture outline(outlineMask(mask.get(), 5, 5, 2));
    ASSERT_NE(outline, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(byte(outline.get(), x, y), x == y && x < 4 ? 255 : 0) << x << "," << y;
}

TEST_F(MasksTest, OutlineOfAFullMaskRunsAlongItsRim) {
    useBrush(2, 255);
    Picture mask = maskPicture(6, 6, 255);
    Picture outline(outlineMask(mask.get(), 8, 8, 1));
    ASSERT_NE(outline, nullptr);
    std::vector<uint8_t> expected = naiveOutline(mask.get(), 8, 8, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(byte(outline.get(), x, y), expected[size_t(y * 8 + x)]) << x << "," << y;
    // Along a row through the middle, the edge pixels 0 and 5 stamp two bytes each, at 0 to 1 and
    // 5 to 6. That leaves 2 to 4 hollow and 7 untouched, so the outline is not symmetric in its 8
    // x 8 picture.
    EXPECT_EQ(byte(outline.get(), 0, 0), 255);
    EXPECT_EQ(byte(outline.get(), 3, 3), 0) << "the shape's inside has no edge";
    EXPECT_EQ(byte(outline.get(), 7, 7), 0);
}

TEST_F(MasksTest, OutlineOfAnIrregularShapeMatchesNaiveStamping) {
    useBrush(6, 255);
    Picture mask = maskPicture(7, 5, 0);
    const char* shape[] = {".......", ".###...", ".#####.", "..####.", "...#..."};
    // The shape is written as 200, not 255: for the outline, any non-zero byte belongs to the
    // shape. None of its pixels has all eight neighbours set, so each one stamps.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) byte(mask.get(), x, y) = shape[y][x] == '#' ? 200 : 0;
    // The spare size is odd here: (14 - 7) / 2 and (12 - 5) / 2 both round down to b = 3, leaving
    // the last column and row empty.
    Picture outline(outlineMask(mask.get(), 14, 12, 3));
    ASSERT_NE(outline, nullptr);
    std::vector<uint8_t> expected = naiveOutline(mask.get(), 14, 12, 3);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 14; ++x)
            EXPECT_EQ(byte(outline.get(), x, y), expected[size_t(y * 14 + x)]) << x << "," << y;
}

TEST_F(MasksTest, OutlineFailuresGiveNullAndLeaveNothing) {
    Picture mask = maskPicture(4, 4, 255);
    // Has to come before useBrush, while the table still has no brush; this is the first of the
    // four logged errors.
    EXPECT_EQ(outlineMask(mask.get(), 8, 8, 2), nullptr) << "no brush";
    useBrush(4, 255);
    for (int nth = 1; nth <= 2; ++nth) {
        hsFailCall("opAllocImage", nth);
        EXPECT_EQ(outlineMask(mask.get(), 8, 8, 2), nullptr) << "allocation " << nth;
    }
    // The brush already has the size 2b = 4, yet it still passes through opScaleImage, so a
    // failure there is met.
    hsFailCall("opScaleImage", 1);
    EXPECT_EQ(outlineMask(mask.get(), 8, 8, 2), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 4);
}

TEST_F(MasksTest, CutAndUniteCentreTheSmallerMaskWithAnOddDifference) {
    // 7 x 5 and 4 x 2: the smaller mask's (0, 0) is the larger's (1, 1).
    Picture small = maskPicture(4, 2, 0);
    // The values 1 and 255 act alike, since any non-zero byte of the smaller mask cuts or unites.
    // They land at (1, 1) and at (3 + 1, 1 + 1) = (4, 2).
    byte(small.get(), 0, 0) = 1;
    byte(small.get(), 3, 1) = 255;

    Picture cut = maskPicture(7, 5, 200);
    cutMask(cut.get(), small.get());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            bool cleared = (x == 1 && y == 1) || (x == 4 && y == 2);
            EXPECT_EQ(byte(cut.get(), x, y), cleared ? 0 : 200) << x << "," << y;
        }

    Picture unite = maskPicture(7, 5, 0);
    // Within the overlap a non-zero byte of either mask becomes 255, so this 37 is raised although
    // the smaller mask is 0 there. The 37 outside the overlap is not touched.
    byte(unite.get(), 2, 1) = 37;  // inside the smaller mask's area
    byte(unite.get(), 6, 4) = 37;  // outside it
    uniteMask(unite.get(), small.get());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            uint8_t expected = 0;
            if ((x == 1 && y == 1) || (x == 4 && y == 2) || (x == 2 && y == 1)) expected = 255;
            if (x == 6 && y == 4) expected = 37;
            EXPECT_EQ(byte(unite.get(), x, y), expected) << x << "," << y;
        }
}

TEST_F(MasksTest, ScaleMaskScalesEveryByteByTheLevel) {
    Picture mask = maskPicture(3, 1, 0);
    byte(mask.get(), 1, 0) = 255;
    byte(mask.get(), 2, 0) = 100;
    Picture scaled(scaleMask(mask.get(), 128));
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(byte(scaled.get(), 0, 0), 0);
    // The level acts as a fraction of 255 and the division rounds down: 255 * 128 / 255 = 128.
    EXPECT_EQ(byte(scaled.get(), 1, 0), 128);
    EXPECT_EQ(byte(scaled.get(), 2, 0), 50);  // 12800 / 255 = 50.19
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(scaleMask(mask.get(), 128), nullptr);
}

TEST_F(MasksTest, ColouriseMaskColoursAbove40) {
    const uint32_t colour = yuva(81, 90, 240, 200);
    // Above the limit, alpha is the colour's alpha scaled by the mask byte: 41 gives 200 * 41 /
    // 255 = 32. At 40 and below the pixel is black with alpha 0 and takes nothing of the colour.
    const Threshold rows[] = {{0, 0}, {40, 0}, {41, 200 * 41 / 255}, {255, 200}};
    for (const Threshold& row : rows) {
        Picture mask = maskPicture(1, 1, uint8_t(row.in));
        Picture out(colouriseMask(mask.get(), colour));
        ASSERT_NE(out, nullptr);
        uint32_t expected = row.in > 40 ? (colour & 0xFFFFFF00u) | row.expected : 0x10808000u;
        EXPECT_EQ(word(out, 0, 0), expected) << "mask " << row.in;
    }
}

TEST_F(MasksTest, LumaShadowMaskWithAnOutline) {
    // A 2 x 2 picture in a 4 x 4 outline lands at (1, 1); the region mask
    // marks two of its pixels.
    Picture picture = colourPicture(2, 2, yuva(200, 128, 128, 255));
    word(picture.get(), 1, 1) = yuva(100, 128, 128, 255);
    Picture region = maskPicture(2, 2, 0);
    // Any non-zero region byte marks a pixel, so 1 counts as much as 255.
    byte(region.get(), 0, 0) = 1;
    byte(region.get(), 1, 1) = 255;
    Picture outline = maskPicture(4, 4, 255);
    byte(outline.get(), 0, 0) = 51;
    Picture out(lumaShadowMask(picture.get(), outline.get(), region.get(), 128));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->width, 4);
    // Outside the picture the outline byte alone is scaled by the level: 51 * 128 / 255 = 25.
    EXPECT_EQ(byte(out.get(), 0, 0), 51 * 128 / 255);
    EXPECT_EQ(byte(out.get(), 3, 3), 128);
    // Marked pixels take their value from the picture's luma in place of the outline byte: 200
    // gives 100 and 100 gives 50 at level 128.
    EXPECT_EQ(byte(out.get(), 1, 1), 200 * 128 / 255);
    EXPECT_EQ(byte(out.get(), 2, 2), 100 * 128 / 255);
    EXPECT_EQ(byte(out.get(), 2, 1), 128) << "region 0 keeps the scaled outline";
}

TEST_F(MasksTest, LumaShadowMaskWithoutAnOutline) {
    Picture picture = colourPicture(2, 1, yuva(200, 128, 128, 255));
    Picture region = maskPicture(2, 1, 0);
    byte(region.get(), 1, 0) = 9;
    // With no outline the result has the picture's own size and an unmarked pixel has nothing to
    // fall back on, so it is 0. Level 255 passes the luma of 200 through unchanged.
    Picture out(lumaShadowMask(picture.get(), nullptr, region.get(), 255));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 2);
    EXPECT_EQ(byte(out.get(), 0, 0), 0);
    EXPECT_EQ(byte(out.get(), 1, 0), 200);
}

#ifndef NDEBUG
TEST_F(MasksTest, ABrokenSizeContractIsCaughtInDebugBuilds) {
    // In this style the test program is started afresh for each death test, so threads running in
    // this process are not carried into a forked child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Picture destination = colourPicture(2, 2);
    Picture source = colourPicture(3, 3);
    Picture mask = maskPicture(3, 3, 255);
    // The source is larger than the destination, so it cannot be centred in it; the call must stop
    // on an assertion, which exists only when NDEBUG is not defined.
    EXPECT_DEATH(copyCentredThroughMask(destination.get(), source.get(), mask.get()), "");
    Picture small = maskPicture(2, 2);
    // The first argument has to be the larger mask; here a 3 x 3 mask is united into a 2 x 2 one.
    EXPECT_DEATH(uniteMask(small.get(), mask.get()), "");
}
#endif

}  // namespace
