// The stand-in's composition, fill and scaling of pictures, and 8-bit
// pictures read from image files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/fixture.h"
#include "host/fx.h"
#include "host/gx.h"
#include "host/op.h"
#include "host/tx.h"
#include "host/vg.h"
#include "model/project.h"
#include "render/test_pictures.h"

namespace {

// Checks drawing calls on small pictures whose results can be worked out by hand, and on random
// ones compared with a second calculation. A test fills a source and a destination, makes the call
// and compares pixels: composition against composedByRule, shrinks against cv::resize, textures
// against the image file just written. Picture owns what it holds and frees it at the end of the
// scope or on reset. Row padding, planned failures and the switch for plain shrinks are set in the
// host, not in a picture, so they must be set before the call they are meant for.
class PictureCompositionTest : public HostTest {};

// The per-pixel rule of a composition, written out naively: alpha a =
// round(A x opacity / 255), each colour byte round((t a + b (255 - a)) / 255),
// the alpha byte a + round(B (255 - a) / 255).
uint32_t composedByRule(uint32_t t, uint32_t b, uint32_t scale) {
    // Adding 127 before dividing by 255 rounds to the nearest whole number; 255 is odd, so there
    // are no ties. With A = 51, scale 255 gives 13132 / 255 = 51 and scale 128 gives 6655 / 255 =
    // 26.
    const uint32_t a = ((t & 0xFF) * scale + 127) / 255;
    uint32_t out = a + ((b & 0xFF) * (255 - a) + 127) / 255;
    // The weights a and 255 - a add up to 255, so no result exceeds 255 or spills into the next
    // byte. That is why the bytes can be joined without a mask.
    for (int shift = 8; shift < 32; shift += 8)
        out |= ((((t >> shift) & 0xFF) * a + ((b >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
    return out;
}

// Places a 2x2 source partly off the left edge, then partly off the right one, so that one column
// is cut off each time, and ends with two refused calls.
TEST_F(PictureCompositionTest, ComposeBlendsByAlphaAndClips) {
    Picture destination = colourPicture(4, 3, yuva(16, 128, 128, 255));
    Picture source = colourPicture(2, 2, yuva(235, 128, 128, 255));
    word(source.get(), 1, 1) = yuva(235, 128, 128, 0);
    word(source.get(), 0, 1) = yuva(235, 128, 128, 51);
    EXPECT_EQ(fxComposeSP(source.get(), destination.get(), -1.0, 1.0, 255.0, 1), 0);
    // Source column 1 lands on destination column 0, rows 1 and 2.
    EXPECT_EQ(word(destination, 0, 1), yuva(235, 128, 128, 255));
    EXPECT_EQ(word(destination, 0, 2), yuva(16, 128, 128, 255)) << "alpha 0 leaves the destination";
    EXPECT_EQ(word(destination, 1, 1), yuva(16, 128, 128, 255));
    EXPECT_EQ(fxComposeSP(source.get(), destination.get(), 3.0, 0.0, 255.0, 1), 0);
    EXPECT_EQ(word(destination, 3, 0), yuva(235, 128, 128, 255));
    // Alpha 51 over luma 16: (235 x 51 + 16 x 204 + 127) / 255 = 15376 / 255 = 60. The alpha byte
    // is 51 + 204 = 255, so an opaque destination stays opaque.
    EXPECT_EQ(word(destination, 3, 1), yuva(60, 128, 128, 255));
    EXPECT_EQ(fxComposeSP(source.get(), destination.get(), 0, 0, 255.0, 2), -1);
    Picture mask = maskPicture(2, 2);
    EXPECT_EQ(fxComposeSP(mask.get(), destination.get(), 0, 0, 255.0, 1), -1);
}

// Large pictures are composed on the host's worker threads; every pixel must
// still be the per-pixel rule, here written out naively: alpha a = round(A x
// opacity / 255), each colour byte round((t a + b (255 - a)) / 255), the alpha
// byte a + round(B (255 - a) / 255).
TEST_F(PictureCompositionTest, LargeComposeMatchesThePerPixelRuleAtEveryPlacement) {
    const int W = 700, H = 500, w = 420, h = 380;
    cv::RNG random(7);
    Picture source = colourPicture(w, h, 0);
    // Composition writes into its destination, so the pixels from before are kept here. Each
    // placement starts from a copy of them and derives its expected values from them.
    Picture original = colourPicture(W, H, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) word(source.get(), x, y) = uint32_t(random.next());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) word(original.get(), x, y) = uint32_t(random.next());
    // Alpha 0 and 255 at fixed spots, where the rule degenerates.
    word(source.get(), 10, 10) &= 0xFFFFFF00u;
    word(source.get(), 11, 10) |= 0xFFu;
    struct Placement {
        double x, y, opacity;
    };
    // {400, 300} runs off the right and the bottom, and {650, -370} leaves 50 columns and 10 rows
    // in view. The last two miss the picture: column 1000 is beyond 699, and at top = -381 source
    // row 379 lands on row -2. They must still return 0 and change nothing.
    const Placement placements[] = {{0, 0, 255},     {-100.4, -50, 255}, {400, 300, 128}, {-300, 200.6, 0},
                                    {650, -370, 37}, {1000, 0, 255},     {0, -381, 255}};
    for (const Placement& p : placements) {
        Picture destination = colourPicture(W, H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) word(destination.get(), x, y) = word(original, x, y);
        ASSERT_EQ(fxComposeSP(source.get(), destination.get(), p.x, p.y, p.opacity, 1), 0);
        // Offsets go to the nearest pixel and are not cut: -100.4 becomes -100, 200.6 becomes 201.
        const long left = std::lround(p.x), top = std::lround(p.y);
        const uint32_t scale = uint32_t(std::lround(p.opacity));
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t expected = word(original, x, y);
                const long sx = x - left, sy = y - top;
                if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                    expected = composedByRule(word(source, int(sx), int(sy)), expected, scale);
                // The count goes up on a mismatch alone, so the first three wrong pixels of a
                // placement are printed and the rest are just counted.
                if (word(destination, x, y) != expected && wrong++ < 3)
                    ADD_FAILURE() << "placement " << p.x << "," << p.y << " opacity " << p.opacity << " at " << x << ","
                                  << y;
            }
        EXPECT_EQ(wrong, 0) << "placement " << p.x << "," << p.y;
    }
}

// A still or a layer is mostly opaque: at full opacity its runs of alpha 255
// (of every length, at a row's start and end, between transparent and
// translucent pixels) replace the destination, everything else blends by
// the rule, clipped at the edges.
TEST_F(PictureCompositionTest, OpaqueRunsAtFullOpacityReplaceAndTheRestBlends) {
    const int W = 90, H = 12, w = 80, h = 10;
    cv::RNG random(11);
    Picture source = colourPicture(w, h, 0);
    Picture original = colourPicture(W, H, 0);
    // Row y: runs of y + 1 opaque pixels, each run followed by one pixel of
    // alpha 0, 1, 128 or 254 in turn; the last row opaque throughout.
    const uint32_t between[] = {0, 1, 128, 254};
    for (int y = 0; y < h; ++y) {
        int gap = 0;
        for (int x = 0; x < w; ++x) {
            const uint32_t colour = uint32_t(random.next()) & 0xFFFFFF00u;
            // Pixel x of row y is a gap when x + 1 is a multiple of y + 2: row 0 has gaps at x =
            // 1, 3, 5 and row 2 at x = 3, 7, 11. Row 1 ends in an opaque run, as 80 is no multiple
            // of 3, while row 0 ends in a gap.
            const bool opaque = y == h - 1 || (x + 1) % (y + 2) != 0;
            // An opaque pixel doesn't evaluate gap++, so the four alphas take turns however long
            // the runs between them are.
            word(source.get(), x, y) = colour | (opaque ? 0xFFu : between[gap++ % 4]);
        }
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) word(original.get(), x, y) = uint32_t(random.next());
    // The placements cut off nothing, three columns on the left, three on the right (13 + 80 = 93
    // against 90) and two rows at the top. px differs in each, so it is enough to name the
    // placement.
    for (auto [px, py] : {std::pair{0, 0}, {-3, 1}, {13, 2}, {5, -2}}) {
        SCOPED_TRACE(px);
        Picture destination = colourPicture(W, H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) word(destination.get(), x, y) = word(original, x, y);
        ASSERT_EQ(fxComposeSP(source.get(), destination.get(), px, py, 255.0, 1), 0);
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int sx = x - px, sy = y - py;
                const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
                // At scale 255 the rule gives a = A, so alpha 255 yields the source word and alpha
                // 0 the destination word. One formula thus covers both the replaced runs and the
                // blended gaps.
                const uint32_t expected =
                    inside ? composedByRule(word(source, sx, sy), word(original, x, y), 255) : word(original, x, y);
                if (word(destination, x, y) != expected) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Scaling 2x1 pixels by 2 at (1, 1) must cover columns 1 to 4 and rows 1 to 2, and leave the
// filler 7 around them.
TEST_F(PictureCompositionTest, ScaleDrawsTheSourceScaledAtAnOffset) {
    Picture destination = colourPicture(6, 4, 7);
    Picture source = colourPicture(2, 1, yuva(100, 128, 128, 255));
    EXPECT_EQ(fxScaleSP(source.get(), destination.get(), 1.0, 1.0, 2.0, 2.0, 0), 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 5; ++x) EXPECT_EQ(word(destination, x, y), yuva(100, 128, 128, 255)) << x << "," << y;
    EXPECT_EQ(word(destination, 0, 0), 7u);
    EXPECT_EQ(word(destination, 5, 3), 7u);
    EXPECT_EQ(fxScaleSP(source.get(), destination.get(), 0, 0, 0.0, 1.0, 0), -1);
}

TEST_F(PictureCompositionTest, SetImageFillsColourAndMasks) {
    Picture colour = colourPicture(3, 2, 0);
    EXPECT_EQ(gxSetImage(colour.get(), 0xEB8080FFu, 0), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(word(colour.get(), i % 3, i / 3), 0xEB8080FFu);
    Picture mask = maskPicture(3, 2, 0);
    EXPECT_EQ(gxSetImage(mask.get(), 0x12345678u, 0), 0);
    EXPECT_EQ(byte(mask.get(), 2, 1), 0x78);
    // The plan is used up by the next call, so the null picture after it is refused on its own
    // account.
    hsFailCall("gxSetImage", 1);
    EXPECT_EQ(gxSetImage(colour.get(), 0, 0), -1);
    EXPECT_EQ(gxSetImage(nullptr, 0, 0), -1);
}

// Shrinks are the host's own area means, split over its threads; they must
// give OpenCV's area resampling byte for byte, colour and masks, at whole
// and broken ratios (2 x 2 rounds its halves differently from the others).
TEST_F(PictureCompositionTest, ShrinksMatchAreaResampling) {
    struct Shrink {
        int sourceWidth, sourceHeight, width, height;
    };
    // The first six are whole ratios, from 3x3 to 3x7 source pixels for one. The others are
    // broken: one loses a single row and column, one has 350.5 source columns to a pixel, and the
    // last is whole across (900 / 450) but broken down (500 / 499).
    const Shrink shrinks[] = {{720, 360, 240, 120},   {480, 240, 240, 120}, {960, 240, 240, 120},  {480, 360, 240, 120},
                              {1200, 600, 240, 120},  {720, 840, 240, 120}, {1060, 234, 850, 142}, {582, 282, 576, 276},
                              {1280, 720, 1279, 719}, {701, 333, 2, 1},     {900, 500, 450, 499}};
    cv::RNG random(11);
    for (bool plain : {false, true})
        for (const Shrink& r : shrinks)
            for (int kind : {OP_KIND_COLOUR, OP_KIND_MASK}) {
                hsUsePlainShrinksOnly(plain);
                SCOPED_TRACE(testing::Message() << (plain ? "plain " : "") << r.sourceWidth << "x" << r.sourceHeight
                                                << " to " << r.width << "x" << r.height << " kind " << kind);
                Picture source(opAllocImage(r.sourceWidth, r.sourceHeight, kind, OP_ALLOC_PLAIN));
                Picture shrunk(opAllocImage(r.width, r.height, kind, OP_ALLOC_PLAIN));
                ASSERT_TRUE(source && shrunk);
                // This matrix and got below are views of the pictures' own memory, not copies:
                // filling from fills the source, and got reads what opScaleImage wrote. The
                // pictures must outlive them.
                cv::Mat from(source->height, source->width, kind == OP_KIND_COLOUR ? CV_8UC4 : CV_8UC1, source->data,
                             size_t(source->rowStep));
                random.fill(from, cv::RNG::UNIFORM, 0, 256);
                cv::Mat expected;
                cv::resize(from, expected, cv::Size(r.width, r.height), 0, 0, cv::INTER_AREA);
                ASSERT_EQ(opScaleImage(source.get(), shrunk.get(), 0), 0);
                cv::Mat got(r.height, r.width, expected.type(), shrunk->data, size_t(shrunk->rowStep));
                // The infinity norm is the largest difference of a single byte, so 0 means that
                // the bytes all agree.
                EXPECT_EQ(cv::norm(got, expected, cv::NORM_INF), 0.0);
            }
    hsUsePlainShrinksOnly(false);
}

TEST_F(PictureCompositionTest, MasksScaleAsMasks) {
    Picture mask = maskPicture(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x) byte(mask.get(), x, y) = 255;
    Picture larger = maskPicture(8, 8, 9);
    EXPECT_EQ(opScaleImage(mask.get(), larger.get(), 0), 0);
    EXPECT_EQ(byte(larger.get(), 0, 0), 0);
    EXPECT_EQ(byte(larger.get(), 7, 7), 255);
    // The halves meet between columns 3 and 4 of the larger mask. Columns 1 and 6 are far enough
    // away that smoothing there doesn't reach them.
    EXPECT_EQ(byte(larger.get(), 1, 4), 0);
    EXPECT_EQ(byte(larger.get(), 6, 4), 255);
    Picture smaller = maskPicture(2, 2, 9);
    EXPECT_EQ(opScaleImage(mask.get(), smaller.get(), 0), 0);
    EXPECT_EQ(byte(smaller.get(), 0, 1), 0);
    EXPECT_EQ(byte(smaller.get(), 1, 1), 255);
    Picture colour = colourPicture(2, 2);
    EXPECT_EQ(opScaleImage(mask.get(), colour.get(), 0), -1) << "kinds must match";
}

TEST_F(PictureCompositionTest, TexturesReadAsEightBitPictures) {
    // cv::Mat takes rows before columns, so this is 3 wide and 2 high, and at(1, 2) is x = 2, y =
    // 1.
    cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(0));
    grey.at<uint8_t>(1, 2) = 240;
    ASSERT_TRUE(cv::imwrite(homePath("/grey.png"), grey));
    cv::Mat colour(1, 1, CV_8UC3, cv::Scalar(255, 255, 255));  // white, in OpenCV's order
    ASSERT_TRUE(cv::imwrite(homePath("/white.png"), colour));
    auto prefsFor = [](const char* path) {
        TexturePrefs prefs;
        initTexturePrefs(&prefs);
        // The whole path area is cleared first, so that nothing from before is left behind the NUL
        // of the new path.
        std::memset(prefs.bytes + TEXTURE_PREFS_PATH, 0, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
        std::strcpy(reinterpret_cast<char*>(prefs.bytes + TEXTURE_PREFS_PATH), path);
        return prefs;
    };
    TexturePrefs greyPrefs = prefsFor("/grey.png"), whitePrefs = prefsFor("/white.png");
    Picture mask(txGetOpImage(&greyPrefs, OP_KIND_MASK, 0));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->kind, uint32_t(OP_KIND_MASK));
    EXPECT_EQ(mask->width, 3);
    EXPECT_EQ(mask->height, 2);
    EXPECT_EQ(mask->rowStep, 3 + hsRowPadding());
    EXPECT_EQ(byte(mask.get(), 2, 1), 240);
    EXPECT_EQ(byte(mask.get(), 1, 1), 0);
    Picture white(txGetOpImage(&whitePrefs, OP_KIND_MASK, 0));
    ASSERT_NE(white, nullptr);
    // White reads as the full 255, not as the 235 (0xEB) that it has as luma in a colour word.
    EXPECT_EQ(byte(white.get(), 0, 0), 255) << "colour files give their grey values";
    TexturePrefs outside = prefsFor("/../grey.png");
    EXPECT_EQ(txGetOpImage(&outside, OP_KIND_MASK, 0), nullptr);
}

// A texture read again comes from the host's cache: whatever a caller
// writes into the picture it was given (a mask texture is worked on in
// place), later reads and earlier pictures show the file's pixels, with
// dense or padded rows, for colour pictures and masks, large and small.
TEST_F(PictureCompositionTest, WritingATextureLeavesTheNextReadsAsTheFile) {
    struct Case {
        int width, height, kind, padding;
    };
    const Case cases[] = {
        {800, 400, OP_KIND_COLOUR, 0}, {800, 400, OP_KIND_COLOUR, 64}, {800, 400, OP_KIND_MASK, 0},
        {800, 400, OP_KIND_MASK, 64},  {30, 20, OP_KIND_COLOUR, 0},    {30, 20, OP_KIND_MASK, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " kind " << c.kind << " padding "
                                        << c.padding);
        cv::Mat file(c.height, c.width, CV_8UC3);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                file.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(x), uint8_t(y), uint8_t(x + 3 * y));
        const std::string name = "/still" + std::to_string(c.width) + ".png";
        ASSERT_TRUE(cv::imwrite(homePath(name), file));
        const cv::Mat grey = cv::imread(homePath(name), cv::IMREAD_GRAYSCALE);
        TexturePrefs prefs;
        initTexturePrefs(&prefs);
        std::memset(prefs.bytes + TEXTURE_PREFS_PATH, 0, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
        std::strcpy(reinterpret_cast<char*>(prefs.bytes + TEXTURE_PREFS_PATH), name.c_str());
        // This has to come before the reads, as a picture gets its row step when it is made.
        ASSERT_TRUE(hsSetRowPadding(c.padding));
        // The file's pixel at (x, y) as the picture holds it.
        auto expected = [&](int x, int y) -> uint32_t {
            if (c.kind == OP_KIND_MASK) return grey.at<uint8_t>(y, x);
            const cv::Vec3b bgr = file.at<cv::Vec3b>(y, x);
            return vgRGB2YUV(uint32_t(bgr[2]) << 24 | uint32_t(bgr[1]) << 16 | uint32_t(bgr[0]) << 8 | 0xFF);
        };
        auto showsTheFile = [&](const OpImage* p) {
            if (!p || p->width != c.width || p->height != c.height) return false;
            if (p->rowStep != c.width * p->pixelStep + c.padding) return false;
            for (int y = 0; y < c.height; y += 7)
                for (int x = 0; x < c.width; x += 5) {
                    const uint8_t* at = static_cast<const uint8_t*>(p->data) + size_t(y) * size_t(p->rowStep);
                    const uint32_t value = c.kind == OP_KIND_MASK ? at[x] : reinterpret_cast<const uint32_t*>(at)[x];
                    if (value != expected(x, y)) return false;
                }
            return true;
        };
        Picture first(txGetOpImage(&prefs, c.kind, 0));
        Picture written(txGetOpImage(&prefs, c.kind, 0));
        ASSERT_TRUE(showsTheFile(first.get()));
        ASSERT_TRUE(showsTheFile(written.get()));
        // Whole rows are overwritten, padding included, so memory shared with the cache or with
        // first would show in the checks that follow.
        for (int y = 0; y < c.height; ++y)
            std::memset(static_cast<uint8_t*>(written->data) + size_t(y) * size_t(written->rowStep), 0x5A,
                        size_t(written->rowStep));
        Picture later(txGetOpImage(&prefs, c.kind, 0));
        EXPECT_TRUE(showsTheFile(later.get())) << "read after another caller wrote its picture";
        EXPECT_TRUE(showsTheFile(first.get())) << "read before";
        // Freed memory can serve the next picture of its size, so the last read may be given the
        // bytes overwritten above and must still show the file.
        written.reset();
        first.reset();
        Picture last(txGetOpImage(&prefs, c.kind, 0));
        EXPECT_TRUE(showsTheFile(last.get())) << "read after the others were freed";
        EXPECT_TRUE(showsTheFile(later.get()));
    }
}

}  // namespace
