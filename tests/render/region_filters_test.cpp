#include <gtest/gtest.h>

#include "common/fixture.h"
#include "host/logger.h"
#include "model/memory.h"
#include "render/region_filters.h"
#include "render/row_bands.h"
#include "render/test_pictures.h"

namespace {

class RegionFiltersTest : public HostTest {
protected:
    // Y tells the column, Cb the row, Cr both, alpha varies: every pixel is
    // different.
    Picture placedPicture(int w, int h) {
        Picture p = colourPicture(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                word(p.get(), x, y) =
                    yuva(uint32_t(16 + 2 * x), uint32_t(16 + 3 * y), uint32_t(16 + x + y), uint32_t(100 + x));
        return p;
    }
};

// The mosaic a naive loop gives for a grid that starts at (x0, y0).
std::vector<uint32_t> naiveMosaic(OpImage* p, int cw, int ch, int x0, int y0) {
    const int w = p->width, h = p->height;
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    for (int top = y0; top < h; top += ch)
        for (int left = x0; left < w; left += cw) {
            uint32_t sum[3] = {0, 0, 0}, count = 0;
            for (int y = std::max(top, 0); y < std::min(top + ch, h); ++y)
                for (int x = std::max(left, 0); x < std::min(left + cw, w); ++x) {
                    uint32_t v = word(p, x, y);
                    sum[0] += v >> 24;
                    sum[1] += (v >> 16) & 0xFF;
                    sum[2] += (v >> 8) & 0xFF;
                    ++count;
                }
            for (int y = std::max(top, 0); y < std::min(top + ch, h); ++y)
                for (int x = std::max(left, 0); x < std::min(left + cw, w); ++x)
                    out[size_t(y * w + x)] = yuva(sum[0] / count, sum[1] / count, sum[2] / count, 255);
        }
    return out;
}

TEST_F(RegionFiltersTest, MosaicGridIsAnchoredOnTheCentre) {
    struct Case {
        int w, h, size, x0, y0;
    };
    // 100 wide, size 30: x0 = (50 - 15) mod 30 = 5, lowered to -25, so the
    // cells start at -25, 5, 35, 65 and 95 (the boundary column 95..99).
    // 30 high, cells 15 high: y0 = (15 - 7) mod 15 = 8, lowered to -7.
    const Case cases[] = {{100, 30, 30, 5 - 30, 8 - 15},
                          {7, 5, 10, 7 / 2 - 5, 5 / 2 - 2},
                          {20, 9, 1, 0, 0},
                          {12, 6, 4, 0, 0},
                          {14, 9, 4, -3, -1}};
    // Whole, and with its rows of cells split into bands over eight workers
    // (bands of any size, so that these small pictures are split too).
    for (const bool banded : {false, true}) {
        setRowBandWorkers(banded ? 8 : 1);
        setMinBandPixels(banded ? 1 : 0);
        for (const Case& c : cases) {
            Picture picture = placedPicture(c.w, c.h);
            int ch = std::max(1, c.size / 2);
            std::vector<uint32_t> expected = naiveMosaic(picture.get(), c.size, ch, c.x0, c.y0);
            mosaicFilter(picture.get(), uint32_t(c.size));
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(word(picture, x, y), expected[size_t(y * c.w + x)])
                        << c.w << "x" << c.h << " size " << c.size << " at " << x << "," << y
                        << (banded ? " in bands" : "");
        }
    }
    setRowBandWorkers(0);
    setMinBandPixels(0);
}

TEST_F(RegionFiltersTest, MosaicCellsAreTwiceAsWideAsTall) {
    // Size 10 on a 20 x 10 picture: x0 = (10 - 5) mod 10 = 5 -> -5, y0 = (5 - 2)
    // mod 5 = 3 -> -2; a cell from (5, 3) to (14, 7) is one colour.
    Picture picture = placedPicture(20, 10);
    mosaicFilter(picture.get(), 10);
    const uint32_t cell = word(picture, 5, 3);
    for (int y = 3; y <= 7; ++y)
        for (int x = 5; x <= 14; ++x) EXPECT_EQ(word(picture, x, y), cell) << x << "," << y;
    EXPECT_NE(word(picture, 4, 3), cell);
    EXPECT_NE(word(picture, 15, 3), cell);
    EXPECT_NE(word(picture, 5, 2), cell);
    EXPECT_NE(word(picture, 5, 8), cell);
}

TEST_F(RegionFiltersTest, MosaicOfSizeOneOnlyMakesAlphaOpaque) {
    Picture picture = placedPicture(4, 3);
    Picture original = placedPicture(4, 3);
    mosaicFilter(picture.get(), 1);
    mosaicFilter(nullptr, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(word(picture, x, y), (word(original, x, y) & 0xFFFFFF00u) | 0xFF);
}

TEST_F(RegionFiltersTest, TintMixesByTheColoursAlpha) {
    const uint32_t pixel = yuva(200, 100, 50, 30);
    struct Row {
        uint32_t tintAlpha, expected;
    };
    const Row rows[] = {
        {0, yuva(200, 100, 50, 255)},
        {255, yuva(81, 90, 240, 255)},
        {128, yuva((81 * 128 + 200 * 127) / 255, (90 * 128 + 100 * 127) / 255, (240 * 128 + 50 * 127) / 255, 255)}};
    for (const Row& row : rows) {
        Picture picture = colourPicture(1, 1, pixel);
        tintFilter(picture.get(), yuva(81, 90, 240, row.tintAlpha));
        EXPECT_EQ(word(picture, 0, 0), row.expected) << "tint alpha " << row.tintAlpha;
    }
}

// The expected canvas after a blur region filter, built naively: the region
// of the shape's size holds the visible canvas with its edges repeated, is
// blurred, and is copied back where the shape is 252 or more.
std::vector<uint32_t> naiveBlurRegion(OpImage* canvas, const std::vector<uint8_t>& shape, int w, int h, int x, int y,
                                      int radius, bool outside) {
    const int cw = canvas->width, chh = canvas->height;
    std::vector<uint32_t> original = allWords(canvas);
    auto clampTo = [](int v, int lo, int hi) { return std::min(std::max(v, lo), hi); };
    // Visible canvas columns and rows of the shape.
    const int firstX = std::max(x, 0), lastX = std::min(x + w, cw) - 1;
    const int firstY = std::max(y, 0), lastY = std::min(y + h, chh) - 1;
    std::vector<uint32_t> region(size_t(w) * size_t(h));
    for (int ry = 0; ry < h; ++ry)
        for (int rx = 0; rx < w; ++rx)
            region[size_t(ry * w + rx)] =
                original[size_t(clampTo(y + ry, firstY, lastY) * cw + clampTo(x + rx, firstX, lastX))];
    auto blurred = [&](const std::vector<uint32_t>& pixels, int pw, int ph) {
        std::vector<uint32_t> out(pixels.size(), 0);
        for (int shift : {24, 16, 8}) {
            std::vector<int> plane(pixels.size());
            for (size_t i = 0; i < pixels.size(); ++i) plane[i] = int((pixels[i] >> shift) & 0xFF);
            std::vector<int> b = naiveBoxBlur(plane, pw, ph, radius);
            for (size_t i = 0; i < pixels.size(); ++i) out[i] |= uint32_t(b[i]) << shift;
        }
        for (size_t i = 0; i < pixels.size(); ++i) out[i] |= pixels[i] & 0xFF;
        return out;
    };
    std::vector<uint32_t> result = outside ? blurred(original, cw, chh) : original;
    std::vector<uint32_t> source = outside ? region : blurred(region, w, h);
    for (int ry = 0; ry < h; ++ry)
        for (int rx = 0; rx < w; ++rx) {
            int cx = x + rx, cy = y + ry;
            if (cx < 0 || cy < 0 || cx >= cw || cy >= chh) continue;
            if (shape[size_t(ry * w + rx)] >= 252) result[size_t(cy * cw + cx)] = source[size_t(ry * w + rx)];
        }
    return result;
}

struct RegionCase {
    int16_t x, y;
    uint32_t outside;
};

TEST_F(RegionFiltersTest, BlurRegionByLayerRepeatsTheVisibleEdge) {
    // Partly left and above, overhanging left and right, overhanging top and
    // bottom, inside, and the same with the outside flag.
    const RegionCase cases[] = {{-3, 2, 0}, {-4, -2, 0}, {-2, 1, 0}, {5, -3, 0}, {4, 3, 0}, {-3, 2, 1}, {4, 3, 1}};
    for (const RegionCase& c : cases) {
        Picture canvas = placedPicture(12, 8);
        const int w = c.x == -2 ? 16 : 8, h = c.x == 5 ? 14 : 5;
        Picture layer = colourPicture(w, h, yuva(16, 128, 128, 255));
        std::vector<uint8_t> shape(size_t(w) * size_t(h), 255);
        for (int i = 0; i < w * h; i += 3) {  // some pixels just below the threshold
            word(layer.get(), i % w, i / w) = yuva(16, 128, 128, 251);
            shape[size_t(i)] = 251;
        }
        std::vector<uint32_t> expected = naiveBlurRegion(canvas.get(), shape, w, h, c.x, c.y, 2, c.outside != 0);
        EXPECT_EQ(filterRegionByLayer(FilterKind(2), 5, 0, c.outside, layer.get(), canvas.get(), c.x, c.y), 0);
        for (int i = 0; i < 12 * 8; ++i)
            ASSERT_EQ(word(canvas.get(), i % 12, i / 12), expected[size_t(i)])
                << "layer at " << c.x << "," << c.y << " outside " << c.outside << " pixel " << i % 12 << "," << i / 12;
    }
}

TEST_F(RegionFiltersTest, RegionByMaskFiltersUnderTheMask) {
    const RegionCase cases[] = {{-3, 2, 0}, {6, 5, 0}, {-3, 2, 1}};
    for (const RegionCase& c : cases) {
        Picture canvas = placedPicture(12, 8);
        Picture mask = maskPicture(8, 5, 255);
        std::vector<uint8_t> shape(40, 255);
        for (int i = 1; i < 40; i += 4) {
            byte(mask.get(), i % 8, i / 8) = 251;
            shape[size_t(i)] = 251;
        }
        std::vector<uint32_t> expected = naiveBlurRegion(canvas.get(), shape, 8, 5, c.x, c.y, 1, c.outside != 0);
        EXPECT_EQ(filterRegionByMask(FilterKind(2), 3, 0, c.outside, mask.get(), canvas.get(), c.x, c.y), 0);
        for (int i = 0; i < 12 * 8; ++i)
            ASSERT_EQ(word(canvas.get(), i % 12, i / 12), expected[size_t(i)])
                << "mask at " << c.x << "," << c.y << " outside " << c.outside << " pixel " << i;
    }
}

TEST_F(RegionFiltersTest, MosaicAndTintRegionsAndTheOutsideFlag) {
    // A tint inside a 4 x 2 layer at (1, 1); with the outside flag the rest of
    // the canvas is tinted and the inside keeps its pixels.
    const uint32_t tint = yuva(235, 128, 128, 255);
    for (uint32_t outside : {0u, 1u}) {
        Picture canvas = placedPicture(6, 4);
        Picture original = placedPicture(6, 4);
        Picture layer = colourPicture(4, 2, 0xFFu);
        EXPECT_EQ(filterRegionByLayer(FilterKind(7), 10, tint, outside, layer.get(), canvas.get(), 1, 1), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2;
                uint32_t expected = inside != (outside != 0) ? yuva(235, 128, 128, 255) : word(original, x, y);
                EXPECT_EQ(word(canvas, x, y), expected) << "outside " << outside << " at " << x << "," << y;
            }
    }
    // A mosaic of the region is the region's own mosaic: a 4 x 2 layer with
    // size 4 covers one cell of averaged colour.
    Picture canvas = placedPicture(6, 4);
    Picture layer = colourPicture(4, 2, 0xFFu);
    EXPECT_EQ(filterRegionByLayer(FilterKind(1), 4, 0, 0, layer.get(), canvas.get(), 1, 1), 0);
    EXPECT_EQ(word(canvas, 1, 1), word(canvas, 4, 2));
    EXPECT_EQ(alphaOfWord(word(canvas, 1, 1)), 255u);
}

TEST_F(RegionFiltersTest, ALayerEntirelyOffTheCanvasChangesNothing) {
    const RegionCase cases[] = {{-8, 0, 0}, {12, 0, 0}, {0, -5, 1}, {0, 8, 1}};
    for (const RegionCase& c : cases) {
        Picture canvas = placedPicture(12, 8);
        Picture original = placedPicture(12, 8);
        Picture layer = colourPicture(8, 5, 0xFFu);
        EXPECT_EQ(filterRegionByLayer(FilterKind(2), 4, 0, c.outside, layer.get(), canvas.get(), c.x, c.y), 0);
        EXPECT_EQ(allWords(canvas.get()), allWords(original.get())) << c.x << "," << c.y;
    }
    EXPECT_EQ(hsCallCount("opAllocImage"), 4 * 3);
}

TEST_F(RegionFiltersTest, AFailedRegionPictureLeavesTheCanvasAlone) {
    Picture canvas = placedPicture(12, 8);
    Picture original = placedPicture(12, 8);
    Picture layer = colourPicture(8, 5, 0xFFu);
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(filterRegionByLayer(FilterKind(3), 4, 0xEB8080FFu, 1, layer.get(), canvas.get(), 1, 1), -1);
    EXPECT_EQ(allWords(canvas.get()), allWords(original.get()));
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    Picture mask = maskPicture(8, 5, 255);
    EXPECT_EQ(filterRegionByMask(FilterKind(2), 4, 0, 0, mask.get(), mask.get(), 0, 0), -1) << "a mask is no canvas";
}

TEST_F(RegionFiltersTest, AShapeWithRowsOfAnotherLengthIsCopiedOrTheCanvasLeftAlone) {
    // With padded rows a mask's row step (bytes) is no longer the region's
    // row length (words), so the mask is copied into rows of that length.
    ASSERT_TRUE(hsSetRowPadding(64));
    Picture canvas = placedPicture(12, 8);
    Picture original = placedPicture(12, 8);
    Picture mask = maskPicture(8, 5, 255);
    failNthRecordAllocation(1);
    EXPECT_EQ(filterRegionByMask(FilterKind(3), 4, 0xEB8080FFu, 0, mask.get(), canvas.get(), 1, 1), -1);
    EXPECT_EQ(allWords(canvas.get()), allWords(original.get()));
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    EXPECT_EQ(hsLivePictures(), 3) << "the region picture is freed";
    // With the copy made, the tint covers exactly the mask's place.
    EXPECT_EQ(filterRegionByMask(FilterKind(3), 4, 0xEB8080FFu, 0, mask.get(), canvas.get(), 1, 1), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x < 9 && y >= 1 && y < 6;
            EXPECT_EQ(word(canvas.get(), x, y), inside ? 0xEB8080FFu : word(original.get(), x, y)) << x << "," << y;
        }
}

}  // namespace
