/*
 * Pins the exact integer results of converting between video-range YUV and full-range RGB, and of
 * the screen blend on packed pixels. A pixel is one 32-bit word with luma in the top byte, two
 * chroma bytes, then alpha in the lowest. The blend tests build small pictures, let composeScreen
 * change the destination in place and compare whole words, so a stray change to chroma or alpha
 * fails too. Several expected values depend on rounding: white returns from RGB as luma 234, not
 * 235.
 */
#include <gtest/gtest.h>

#include "common/fixture.h"
#include "render/test_pictures.h"
#include "render/video_levels.h"

namespace {

class VideoLevelsTest : public HostTest {};

struct TableRow {
    const int32_t* table;
    const char* name;
    int index;
    int32_t entry;
};

// Rows sit on both sides of each range limit, where clamping starts, and where rounding shows.
// Luma 127 expands to (127 - 16) * 255 / 219 = 129.2, stored as 129; compressing 1 gives 16 + 219
// / 255 = 16.86, stored as 16.
TEST_F(VideoLevelsTest, TablesHoldTheirTellingRows) {
    const TableRow rows[] = {
        {lumaExpandTable, "lumaExpand", 0, 0},
        {lumaExpandTable, "lumaExpand", 15, 0},
        {lumaExpandTable, "lumaExpand", 16, 0},
        {lumaExpandTable, "lumaExpand", 17, 1},
        {lumaExpandTable, "lumaExpand", 127, 129},
        {lumaExpandTable, "lumaExpand", 235, 255},
        {lumaExpandTable, "lumaExpand", 236, 255},
        {chromaExpandTable, "chromaExpand", 15, 0},
        {chromaExpandTable, "chromaExpand", 128, 128},
        {chromaExpandTable, "chromaExpand", 240, 255},
        {chromaExpandTable, "chromaExpand", 241, 255},
        {lumaCompressTable, "lumaCompress", 0, 16},
        {lumaCompressTable, "lumaCompress", 1, 16},
        {lumaCompressTable, "lumaCompress", 2, 17},
        {lumaCompressTable, "lumaCompress", 255, 235},
        {chromaCompressTable, "chromaCompress", 128, 128},
        {chromaCompressTable, "chromaCompress", 255, 240},
    };
    for (const TableRow& row : rows) EXPECT_EQ(row.table[row.index], row.entry) << row.name << "[" << row.index << "]";
}

TEST_F(VideoLevelsTest, ConversionsGiveTheirRows) {
    struct ToRgb {
        uint32_t word;
        int r, g, b;
    };
    const ToRgb toRgb[] = {
        {0xEB8080FFu, 255, 255, 255}, {0x108080FFu, 0, 0, 0}, {yuva(126, 128, 128, 255), 128, 128, 128}};
    for (const ToRgb& row : toRgb) {
        // Starting from -1, which no row expects, makes an output left unwritten fail.
        int r = -1, g = -1, b = -1;
        yuvToRgb(row.word, &r, &g, &b);
        EXPECT_EQ(r, row.r) << std::hex << row.word;
        EXPECT_EQ(g, row.g) << std::hex << row.word;
        EXPECT_EQ(b, row.b) << std::hex << row.word;
    }
    struct ToYuv {
        int r, g, b;
        uint32_t alpha, word;
    };
    // The round trip is not exact: luma 126 expands to grey 128, which comes back as 125. The last
    // row shows alpha passing through unscaled.
    const ToYuv toYuv[] = {
        {255, 255, 255, 255, yuva(234, 128, 128, 255)}, {0, 0, 0, 255, 0x108080FFu},
        {128, 128, 128, 255, yuva(125, 128, 128, 255)}, {255, 0, 0, 255, yuva(81, 61, 240, 255)},
        {0, 255, 0, 255, yuva(144, 16, 16, 255)},       {0, 0, 0, 7, 0x10808007u},
    };
    for (const ToYuv& row : toYuv)
        EXPECT_EQ(rgbToYuv(row.r, row.g, row.b, row.alpha), row.word) << row.r << "," << row.g << "," << row.b;
}

TEST_F(VideoLevelsTest, ScreenBlendOntoWhiteGivesLuma234AndKeepsAlpha) {
    Picture destination = colourPicture(3, 1, yuva(235, 128, 128, 77));
    Picture source = colourPicture(3, 1);
    word(source.get(), 0, 0) = yuva(60, 90, 200, 1);
    // Opaque and nearly transparent sources must give the same result, since screening onto white
    // stays white.
    word(source.get(), 1, 0) = yuva(200, 128, 128, 255);
    // Alpha 0 must skip the pixel altogether: a trip through RGB would turn its luma 235 into 234.
    word(source.get(), 2, 0) = yuva(60, 90, 200, 0);
    composeScreen(source.get(), destination.get(), 0, 0);
    EXPECT_EQ(word(destination, 0, 0), yuva(234, 128, 128, 77));
    EXPECT_EQ(word(destination, 1, 0), yuva(234, 128, 128, 77));
    EXPECT_EQ(word(destination, 2, 0), yuva(235, 128, 128, 77)) << "alpha 0 leaves the pixel bit for bit";
}

TEST_F(VideoLevelsTest, ScreenBlendAtHalfAlphaPremixesTheSource) {
    // Grey RGB 128 at alpha 128 over black: m = 64, screen = 65, p = 50,
    // out = 32 in each channel, which is Y 42.
    Picture destination = colourPicture(1, 1, 0x108080FFu);
    Picture source = colourPicture(1, 1, yuva(126, 128, 128, 128));
    composeScreen(source.get(), destination.get(), 0, 0);
    EXPECT_EQ(word(destination, 0, 0), 0x2A8080FFu);
}

TEST_F(VideoLevelsTest, ScreenBlendIsClippedToTheDestination) {
    const uint32_t black = 0x108080FFu, blended = yuva(234, 128, 128, 255);
    struct Case {
        int16_t x, y;
        int firstColumn, lastColumn;  // blended destination columns, -1 for none
    };
    // The source is 30 wide, so at -10 it covers -10 to 19 and columns 0 to 19 remain. At -30 and
    // 100 it lies just outside, as it does one row below or above.
    const Case cases[] = {{-10, 0, 0, 19},  {90, 0, 90, 99}, {-30, 0, -1, -1},
                          {100, 0, -1, -1}, {0, 1, -1, -1},  {0, -1, -1, -1}};
    for (const Case& c : cases) {
        // A fresh destination for each case keeps earlier blends out of the comparison.
        Picture destination = colourPicture(100, 1, black);
        Picture source = colourPicture(30, 1, 0xEB8080FFu);
        composeScreen(source.get(), destination.get(), c.x, c.y);
        for (int x = 0; x < 100; ++x) {
            bool inside = c.firstColumn >= 0 && x >= c.firstColumn && x <= c.lastColumn;
            EXPECT_EQ(word(destination, x, 0), inside ? blended : black)
                << "source at " << c.x << "," << c.y << " column " << x;
        }
    }
    // Null pictures must be accepted; the check is simply that the call returns.
    composeScreen(nullptr, nullptr, 0, 0);
}

}  // namespace
