/*
 * Exercises the rectangle, keyed, masked and layer pixel routines on small in-memory pictures and
 * compares the results word by word or byte by byte. Colour pictures hold one 32-bit word per
 * pixel with alpha in the lowest byte, while masks hold one byte per pixel. Destinations usually
 * start as a flat value such as 7, so a pixel that should have stayed untouched shows up at once.
 * Sources usually encode their own coordinates, so a copy from the wrong place also fails. Rows
 * may be padded, so strides come from rowStep, which counts bytes, and are divided by 4 where a
 * routine takes words.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/fixture.h"
#include "host/logger.h"
#include "render/blits.h"
#include "render/composite.h"
#include "render/test_pictures.h"

namespace {

class BlitsTest : public HostTest {
protected:
    // A picture whose every pixel tells its place: Y = 16 + x, Cb = 16 + y.
    Picture placedPicture(int w, int h, uint32_t alpha = 255) {
        // Distinct words per pixel are what let a test detect a shifted or swapped copy. Each
        // coordinate must stay below 240, or 16 + x no longer fits in eight bits.
        Picture p = colourPicture(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) word(p.get(), x, y) = yuva(uint32_t(16 + x), uint32_t(16 + y), 128, alpha);
        return p;
    }
};

TEST_F(BlitsTest, PicturesHaveTheRowPaddingTheRunAsksFor) {
    // The padded run of this suite must really step over padded rows.
    const char* padding = std::getenv("HOSTSIM_ROW_PADDING");
    Picture picture = colourPicture(5, 2);
    Picture mask = maskPicture(5, 2);
    // Padding is counted in bytes and added once per row: with 12, five colour pixels take 20 + 12
    // = 32 bytes and five mask pixels 5 + 12 = 17.
    EXPECT_EQ(picture->rowStep, 20 + (padding ? std::atoi(padding) : 0));
    EXPECT_EQ(mask->rowStep, 5 + (padding ? std::atoi(padding) : 0));
}

TEST_F(BlitsTest, FillRectFillsOnlyTheRectangle) {
    Picture p = colourPicture(5, 4, 1);
    // Arguments are x, y, width, height: columns 1 to 3 and rows 2 to 3. The rectangle ends on the
    // last row, so the check below needs no upper bound for y.
    fillRect(p.get(), 1, 2, 3, 2, 0xABCDEF12u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(word(p, x, y), x >= 1 && x <= 3 && y >= 2 ? 0xABCDEF12u : 1u) << x << "," << y;
}

TEST_F(BlitsTest, BlitImageCopiesRowsOfColourAndMasks) {
    Picture source = placedPicture(2, 2, 0);
    Picture destination = colourPicture(4, 3, 7);
    // The 2 x 2 source placed at (2, 1) ends exactly in the bottom right corner, (3, 2), of the 4
    // x 3 destination.
    blitImage(source.get(), destination.get(), 2, 1);
    EXPECT_EQ(word(destination, 2, 1), word(source, 0, 0)) << "alpha 0 is copied too";
    EXPECT_EQ(word(destination, 3, 2), word(source, 1, 1));
    EXPECT_EQ(word(destination, 1, 1), 7u);
    EXPECT_EQ(word(destination, 2, 0), 7u);

    Picture small = maskPicture(2, 1, 9);
    Picture large = maskPicture(3, 2, 0);
    blitImage(small.get(), large.get(), 1, 1);
    EXPECT_EQ(byte(large.get(), 1, 1), 9);
    EXPECT_EQ(byte(large.get(), 2, 1), 9);
    EXPECT_EQ(byte(large.get(), 0, 1), 0);
}

TEST_F(BlitsTest, BlitKeyedSkipsAlphaZero) {
    Picture source = placedPicture(2, 1);
    word(source.get(), 1, 0) &= 0xFFFFFF00u;
    // Alpha 1 is the smallest value that must still be copied, and it arrives unblended, with its
    // alpha intact.
    word(source.get(), 0, 0) = (word(source, 0, 0) & 0xFFFFFF00u) | 1;
    Picture destination = colourPicture(3, 1, 7);
    blitKeyed(source.get(), destination.get(), 1, 0);
    EXPECT_EQ(word(destination, 1, 0), word(source, 0, 0));
    EXPECT_EQ(word(destination, 2, 0), 7u);
}

TEST_F(BlitsTest, BlitClearKeyTakesTheSourceFromXYClipped) {
    struct Case {
        int16_t x, y;
    };
    // The offsets cover reading from inside the source, negative starts and complete misses. For
    // {2, 1}, destination (0, 0) shows source (2, 1), while destination (3, 0) would need source x
    // = 5 and so keeps 7.
    const Case cases[] = {{0, 0}, {2, 1}, {-2, -1}, {5, 0}, {-4, 0}, {3, 3}, {-1, 2}};
    for (const Case& c : cases) {
        Picture source = placedPicture(5, 4);
        Picture destination = colourPicture(4, 3, 7);
        blitClearKey(source.get(), destination.get(), c.x, c.y);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                int sx = x + c.x, sy = y + c.y;  // destination (x, y) shows source (x + X, y + Y)
                bool covered = sx >= 0 && sy >= 0 && sx < 5 && sy < 4;
                // Covered pixels keep their colour but get alpha 0; uncovered ones keep the old
                // word whole.
                uint32_t expected = covered ? word(source, sx, sy) & 0xFFFFFF00u : 7u;
                EXPECT_EQ(word(destination, x, y), expected)
                    << "at " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
    }
}

TEST_F(BlitsTest, PixelRectCopiesAndMaskedCopiesFrom252) {
    Picture source = placedPicture(4, 3);
    Picture destination = colourPicture(5, 5, 7);
    // The source corner (1, 1) comes before the destination corner (0, 2), then the size 2 x 2.
    // Both strides are in words, not bytes.
    copyPixelRect(static_cast<uint32_t*>(source->data), source->rowStep / 4, static_cast<uint32_t*>(destination->data),
                  destination->rowStep / 4, 1, 1, 0, 2, 2, 2);
    EXPECT_EQ(word(destination, 0, 2), word(source, 1, 1));
    EXPECT_EQ(word(destination, 1, 3), word(source, 2, 2));
    EXPECT_EQ(word(destination, 2, 2), 7u);
    EXPECT_EQ(word(destination, 0, 1), 7u);

    // Keys and mask bytes 251 and 252 on the first row of a 2 x 1 rectangle.
    Picture key = colourPicture(4, 3, yuva(16, 128, 128, 0));
    word(key.get(), 0, 0) = yuva(16, 128, 128, 251);
    word(key.get(), 1, 0) = yuva(16, 128, 128, 252);
    Picture keyed = colourPicture(2, 1, 7);
    // One stride argument serves both key and source, so the call below is only valid if their
    // rows are equally long.
    ASSERT_EQ(key->rowStep, source->rowStep);
    maskedCopyByKey(static_cast<uint32_t*>(key->data), static_cast<uint32_t*>(source->data), source->rowStep / 4,
                    static_cast<uint32_t*>(keyed->data), keyed->rowStep / 4, 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(word(keyed, 0, 0), 7u);
    EXPECT_EQ(word(keyed, 1, 0), word(source, 1, 0));

    // Mask bytes and source words in rows of one length (4).
    std::vector<uint8_t> mask(12, 0);
    // The copy starts at source (2, 1), so with rows of 4 the two mask bytes it reads are at 4 + 2
    // and 4 + 3.
    mask[4 + 2] = 251;
    mask[4 + 3] = 255;
    std::vector<uint32_t> sourceWords = allWords(source.get());
    Picture masked = colourPicture(2, 1, 7);
    maskedCopyByMask(mask.data(), sourceWords.data(), 4, static_cast<uint32_t*>(masked->data), masked->rowStep / 4, 2,
                     1, 0, 0, 2, 1);
    EXPECT_EQ(word(masked, 0, 0), 7u);
    EXPECT_EQ(word(masked, 1, 0), word(source, 3, 1));
}

TEST_F(BlitsTest, CompositeByAlphaThresholds) {
    // The layer colour has alpha 0 so that each row can OR in its own alpha.
    const uint32_t canvasWord = yuva(200, 100, 50, 30), layerColour = yuva(20, 220, 150, 0);
    struct Row {
        uint32_t alpha;
        uint32_t expected;
    };
    // Integer division rounds down. For luma at alpha 251, (20 * 251 + 200 * 4) / 255 = 5820 / 255
    // gives 22; at alpha 4, 50280 / 255 gives 197.
    auto mix = [](uint32_t l, uint32_t c, uint32_t a) { return (l * a + c * (255 - a)) / 255; };
    // From 252 up the layer word is copied with its own alpha; from 4 to 251 the colours are mixed
    // and the result becomes opaque, dropping the canvas alpha of 30; up to 3 the canvas word
    // stays as it was.
    const Row rows[] = {
        {255, layerColour | 255},
        {252, layerColour | 252},
        {251, yuva(mix(20, 200, 251), mix(220, 100, 251), mix(150, 50, 251), 255)},
        {4, yuva(mix(20, 200, 4), mix(220, 100, 4), mix(150, 50, 4), 255)},
        {3, canvasWord},
        {0, canvasWord},
    };
    for (const Row& row : rows) {
        Picture canvas = colourPicture(1, 1, canvasWord);
        Picture layer = colourPicture(1, 1, layerColour | row.alpha);
        EXPECT_EQ(compositeLayer(layer.get(), canvas.get(), 0, 0), 0);
        EXPECT_EQ(word(canvas, 0, 0), row.expected) << "alpha " << row.alpha;
    }
}

TEST_F(BlitsTest, CompositeClipsToTheCanvas) {
    struct Case {
        int16_t x, y;
    };
    // Here the offset places the layer's corner on the canvas, the opposite sense to blitClearKey.
    // {-2, -1} leaves just layer (2, 1) visible, at canvas (0, 0). {-3, 0}, {5, 0} and {0, 3} miss
    // the canvas entirely, which still counts as success.
    const Case cases[] = {{-2, -1}, {3, 2}, {-3, 0}, {5, 0}, {0, 3}, {1, 1}};
    for (const Case& c : cases) {
        Picture canvas = colourPicture(5, 3, 7);
        Picture layer = placedPicture(3, 2);
        EXPECT_EQ(compositeLayer(layer.get(), canvas.get(), c.x, c.y), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                int lx = x - c.x, ly = y - c.y;
                bool covered = lx >= 0 && ly >= 0 && lx < 3 && ly < 2;
                EXPECT_EQ(word(canvas, x, y), covered ? word(layer, lx, ly) : 7u) << c.x << "," << c.y;
            }
    }
}

TEST_F(BlitsTest, CompositeCopiesMasksAndRefusesMixedKinds) {
    Picture canvasMask = maskPicture(3, 3, 1);
    Picture layerMask = maskPicture(2, 2, 0);
    byte(layerMask.get(), 1, 1) = 200;
    // At (-1, 1) only the layer's right column lands on the canvas, in column 0, rows 1 and 2.
    EXPECT_EQ(compositeLayer(layerMask.get(), canvasMask.get(), -1, 1), 0);
    EXPECT_EQ(byte(canvasMask.get(), 0, 1), 0) << "every byte is copied, 0 too";
    EXPECT_EQ(byte(canvasMask.get(), 0, 2), 200);
    EXPECT_EQ(byte(canvasMask.get(), 1, 2), 1);

    Picture colour = colourPicture(2, 2, 0xFFu);
    // A colour layer on a mask canvas returns -1, logs exactly one error and leaves the canvas
    // byte as it was.
    EXPECT_EQ(compositeLayer(colour.get(), canvasMask.get(), 0, 0), -1);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    EXPECT_EQ(byte(canvasMask.get(), 0, 0), 1);
}

}  // namespace
