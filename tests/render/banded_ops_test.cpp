// The banded, fixed-point picture operations against independent references
// on random pictures: odd sizes, dense and padded rows, one worker and eight.
// Rotation is checked against the straightforward bilinear loop it replaced
// (kept here as the reference), compositing and the box blur against naive
// per-pixel loops; the operations without a second implementation are
// checked to give the same bytes on one worker and on eight.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "render/blits.h"
#include "render/blur_sum_divider.h"
#include "render/box_blur.h"
#include "render/composite.h"
#include "render/cpu_features.h"
#include "render/masks.h"
#include "render/region_filters.h"
#include "render/render_fixture.h"
#include "render/rotation.h"
#include "render/row_bands.h"
#include "render/video_levels.h"

namespace {

// Every case runs on dense rows and on rows padded by 64 bytes, and on one
// worker and on eight.
struct Setting {
    int padding, workers;
};
const Setting SETTINGS[] = {{0, 1}, {0, 8}, {64, 1}, {64, 8}};

// Every build of the operations: the vector loops (AVX2, where the processor
// has it) and the plain builds.
struct Build {
    bool plainOnly;
    const char* name;
};
const Build BUILDS[] = {{false, "vector"}, {true, "plain"}};

class BandedOps : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        poolThreads = cv::getNumThreads();
        cv::setNumThreads(std::max(poolThreads, 8));
    }
    void TearDown() override {
        usePlainBuildsOnly(false);
        hsSetRowPadding(0);
        setRowBandWorkers(0);
        setMinBandPixels(0);
        cv::setNumThreads(poolThreads);
        RenderTest::TearDown();
    }
    // With more than one worker, bands of any size: the small pictures of the
    // cases are split too, so that every band edge is crossed.
    void use(const Setting& s) {
        ASSERT_TRUE(hsSetRowPadding(s.padding));
        setRowBandWorkers(s.workers);
        setMinBandPixels(s.workers > 1 ? 1 : 0);
    }
    // Runs the check on every build, row padding and worker count.
    template <class Check>
    void onEveryBuildAndSetting(Check check) {
        for (const Build& b : BUILDS) {
            usePlainBuildsOnly(b.plainOnly);
            for (const Setting& s : SETTINGS) {
                use(s);
                check(b, s);
            }
        }
    }
    int poolThreads = 0;
    std::mt19937 random{12345};
    uint32_t next() { return uint32_t(random()); }

    // Random words; the alpha is 0, 255 or anything, in runs, so that every
    // path of the blends (transparent, opaque, mixed neighbourhoods) is taken.
    Picture randomColour(int w, int h) {
        Picture p = colourPicture(w, h);
        uint32_t alphaKind = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (next() % 7 == 0) alphaKind = next() % 3;
                uint32_t value = next();
                uint32_t a = alphaKind == 0 ? 0 : alphaKind == 1 ? 255 : value & 0xFF;
                word(p.get(), x, y) = (value & 0xFFFFFF00u) | a;
            }
        return p;
    }
    Picture randomMask(int w, int h, int setOneIn) {
        Picture p = maskPicture(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) byte(p.get(), x, y) = next() % uint32_t(setOneIn) == 0 ? 0 : 255;
        return p;
    }
};

// The bilinear rotation as it was first written: double fractions rounded
// to 1 / 2^16, weights over the non-transparent neighbours with a general
// division, rim samples transparent.
uint32_t clampByte64(int64_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); }

uint32_t referenceBlend(const uint32_t p[4], const int64_t w[4], bool keepAlpha) {
    int64_t sumW = 0, sumY = 0, sumCb = 0, sumCr = 0, sumA = 0;
    for (int k = 0; k < 4; ++k) {
        const uint32_t a = p[k] & 0xFF;
        sumA += w[k] * a;
        const int64_t wc = a ? w[k] : 0;
        sumW += wc;
        sumY += wc * (p[k] >> 24);
        sumCb += wc * (int64_t((p[k] >> 16) & 0xFF) - 128);
        sumCr += wc * (int64_t((p[k] >> 8) & 0xFF) - 128);
    }
    if (sumW != 0) {
        sumY /= sumW;
        sumCb /= sumW;
        sumCr /= sumW;
    }
    return clampByte64(sumY) << 24 | clampByte64(sumCb + 128) << 16 | clampByte64(sumCr + 128) << 8 |
           (keepAlpha ? clampByte64(sumA >> 32) : 0);
}

void referenceWeights(double fx, double fy, int64_t w[4]) {
    const int64_t ux = int64_t(fx * 65536.0 + 0.5), uy = int64_t(fy * 65536.0 + 0.5);
    const int64_t gx = 65536 - ux, gy = 65536 - uy;
    w[0] = gx * gy;
    w[1] = ux * gy;
    w[2] = gx * uy;
    w[3] = ux * uy;
}

uint32_t referenceSample(const OpImage* in, double sx, double sy) {
    const int w = in->width, h = in->height;
    const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
    const double fx = sx - x0, fy = sy - y0;
    if (x0 < -1 || x0 >= w || y0 < -1 || y0 >= h) return TRANSPARENT_BLACK;
    int64_t weight[4];
    referenceWeights(fx, fy, weight);
    const int nx[4] = {x0, x0 + 1, x0, x0 + 1};
    const int ny[4] = {y0, y0, y0 + 1, y0 + 1};
    uint32_t p[4];
    if (x0 >= 0 && x0 < w - 1 && y0 >= 0 && y0 < h - 1) {
        for (int k = 0; k < 4; ++k) p[k] = wordRow(in, ny[k])[nx[k]];
        return referenceBlend(p, weight, true);
    }
    const bool weighted[4] = {true, fx > 0, fy > 0, fx > 0 && fy > 0};
    for (int k = 0; k < 4; ++k) {
        const bool inside = nx[k] >= 0 && nx[k] < w && ny[k] >= 0 && ny[k] < h;
        p[k] = inside ? wordRow(in, ny[k])[nx[k]] : TRANSPARENT_BLACK;
        if (!inside) weight[k] = 0;
        else if (weighted[k] && weight[k] == 0) weight[k] = 1;
    }
    return referenceBlend(p, weight, false);
}

// The source point of output pixel (j, i) of `in` rotated into a picture of
// out's size.
void referencePoint(const OpImage* in, const OpImage* out, double angle, double cx, double cy, int j, int i, double* sx,
                    double* sy) {
    const double inAspect = in->aspect == 0 ? 1.0 : in->aspect / 1000.0;
    const double outAspect = out->aspect == 0 ? 1.0 : out->aspect / 1000.0;
    const double r = angle / 180.0 * ROTATION_PI;
    const double co = std::cos(r), si = std::sin(r);
    const int offsetX = (out->width - in->width) / 2, offsetY = (out->height - in->height) / 2;
    const double stepX = co / outAspect * inAspect, stepY = -si / outAspect;
    const double dx0 = (-cx - offsetX) / outAspect;
    const double dy = i - cy - offsetY;
    const double rowX = (dx0 * co + dy * si) * inAspect + cx;
    const double rowY = dy * co - dx0 * si + cy;
    *sx = rowX + j * stepX;
    *sy = rowY + j * stepY;
}

// The reference pixel (j, i) of `in` rotated into a picture of out's size.
uint32_t referenceRotated(const OpImage* in, const OpImage* out, double angle, double cx, double cy, int j, int i) {
    double sx, sy;
    referencePoint(in, out, angle, cx, cy, j, i, &sx, &sy);
    return referenceSample(in, sx, sy);
}

// A mask rotates by nearest neighbour: the byte under the point's floor, 0
// outside.
uint8_t referenceRotatedMask(const OpImage* in, const OpImage* out, double angle, double cx, double cy, int j, int i) {
    double sx, sy;
    referencePoint(in, out, angle, cx, cy, j, i, &sx, &sy);
    const double x = std::floor(sx), y = std::floor(sy);
    if (x < 0 || x >= in->width || y < 0 || y >= in->height) return 0;
    return static_cast<const uint8_t*>(in->data)[size_t(y) * size_t(in->rowStep) + size_t(x)];
}

TEST_F(BandedOps, RotationEqualsTheReferenceLoop) {
    struct Case {
        int w, h;
        uint16_t aspect;
        double angle, cx, cy;
    };
    const Case cases[] = {
        {1, 1, 1000, 30, 0.5, 0.5},     {2, 3, 1000, 45, 1, 1.5},        {7, 5, 1000, 90, 3.5, 2.5},
        {33, 17, 1000, 30, 16.5, 8.5},  {64, 48, 1094, -47.3, 32, 24},   {101, 67, 0, 12.5, 50.5, 33.5},
        {300, 41, 900, 180, 150, 20.5}, {29, 300, 1000, 359.99, 3, 290}, {257, 19, 1000, 200, 1.3, 2.7},
        {520, 9, 1000, 3, 260, 4.5},
    };
    for (const Setting& s : SETTINGS) {
        use(s);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle << " padding " << s.padding
                                            << " workers " << s.workers);
            Picture in = randomColour(c.w, c.h);
            in->aspect = c.aspect;
            Picture out = rotatedPicture(in.get(), c.angle, c.cx, c.cy);
            ASSERT_NE(out, nullptr);
            int wrong = 0;
            for (int i = 0; i < out->height; ++i)
                for (int j = 0; j < out->width; ++j) {
                    const uint32_t expected = referenceRotated(in.get(), out.get(), c.angle, c.cx, c.cy, j, i);
                    if (word(out, j, i) != expected && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << j << "," << i << ": " << std::hex << word(out, j, i)
                                      << " instead of " << expected;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(BandedOps, RotatedFlatColourStaysExact) {
    for (const Setting& s : SETTINGS) {
        use(s);
        Picture in = colourPicture(91, 57, 0x7A3DC2FFu);
        Picture out = rotatedPicture(in.get(), 23.0, 45.5, 28.5);
        ASSERT_NE(out, nullptr);
        // Pixels whose whole neighbourhood lies inside the picture keep the
        // colour exactly; the rim is transparent, the rest transparent black.
        int inside = 0;
        for (int i = 0; i < out->height; ++i)
            for (int j = 0; j < out->width; ++j) {
                const uint32_t v = word(out, j, i);
                if ((v & 0xFF) == 0xFF) {
                    EXPECT_EQ(v, 0x7A3DC2FFu) << j << "," << i;
                    ++inside;
                }
            }
        EXPECT_GT(inside, 91 * 57 / 2);
    }
}

// The composite's rule per pixel: kept below alpha 4, copied from 252, else
// (a s + (255 - a) d) / 255 per channel with alpha 255.
uint32_t referenceComposite(uint32_t top, uint32_t under) {
    const uint32_t a = top & 0xFF;
    if (a <= 3) return under;
    if (a >= 252) return top;
    uint32_t out = 0xFF;
    for (int shift : {24, 16, 8}) {
        const uint32_t t = (top >> shift) & 0xFF, u = (under >> shift) & 0xFF;
        out |= ((t * a + u * (255 - a)) / 255) << shift;
    }
    return out;
}

TEST_F(BandedOps, CompositeEqualsTheNaiveLoop) {
    struct Case {
        int lw, lh, cw, ch, x, y;
    };
    const Case cases[] = {{1, 1, 3, 3, 1, 1},       {37, 23, 41, 29, 2, 3},    {37, 23, 41, 29, -5, -7},
                          {64, 40, 50, 30, 10, 12}, {129, 77, 100, 60, -3, 9}, {17, 9, 300, 200, 283, 191}};
    for (const Setting& s : SETTINGS) {
        use(s);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.lw << "x" << c.lh << " at " << c.x << "," << c.y << " padding "
                                            << s.padding << " workers " << s.workers);
            Picture layer = randomColour(c.lw, c.lh);
            Picture canvas = randomColour(c.cw, c.ch);
            Picture before = colourPicture(c.cw, c.ch);
            for (int y = 0; y < c.ch; ++y)
                for (int x = 0; x < c.cw; ++x) word(before.get(), x, y) = word(canvas, x, y);
            ASSERT_EQ(compositeLayer(layer.get(), canvas.get(), int16_t(c.x), int16_t(c.y)), 0);
            int wrong = 0;
            for (int y = 0; y < c.ch; ++y)
                for (int x = 0; x < c.cw; ++x) {
                    const int lx = x - c.x, ly = y - c.y;
                    const bool covered = lx >= 0 && ly >= 0 && lx < c.lw && ly < c.lh;
                    const uint32_t expected =
                        covered ? referenceComposite(word(layer, lx, ly), word(before, x, y)) : word(before, x, y);
                    if (word(canvas, x, y) != expected) ++wrong;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(BandedOps, BoxBlurEqualsTheNaiveBlur) {
    struct Case {
        int w, h, r;
    };
    const Case cases[] = {{1, 1, 1}, {3, 2, 5}, {17, 13, 1}, {31, 45, 4}, {130, 7, 13}, {9, 140, 6}, {600, 20, 2}};
    for (const Setting& s : SETTINGS) {
        use(s);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.w << "x" << c.h << " r " << c.r << " padding " << s.padding << " workers " << s.workers);
            Picture p = randomColour(c.w, c.h);
            std::vector<std::vector<int>> expected;
            for (int shift : {24, 16, 8}) expected.push_back(naiveBoxBlur(channelPlane(p.get(), shift), c.w, c.h, c.r));
            const std::vector<int> alpha = channelPlane(p.get(), 0);
            boxBlurFilter(p.get(), c.r);
            EXPECT_EQ(channelPlane(p.get(), 24), expected[0]);
            EXPECT_EQ(channelPlane(p.get(), 16), expected[1]);
            EXPECT_EQ(channelPlane(p.get(), 8), expected[2]);
            EXPECT_EQ(channelPlane(p.get(), 0), alpha) << "the alpha is left alone";
        }
    }
}

// The bytes of a picture (of either kind) without its rows' padding.
std::vector<uint8_t> bytesOf(const OpImage* p) {
    std::vector<uint8_t> bytes;
    const size_t rowBytes = size_t(p->width) * size_t(p->pixelStep);
    for (int y = 0; y < p->height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(p->data) + size_t(y) * size_t(p->rowStep);
        bytes.insert(bytes.end(), row, row + rowBytes);
    }
    return bytes;
}

// The operations without a second implementation give the same bytes on
// every build, worker count and row padding.
TEST_F(BandedOps, MaskAndBlendOperationsAgreeOnEveryBuildAndWorkerCount) {
    // A round brush, so that stamps reach over band edges unevenly.
    opFreeImage(renderTables.brushMask);
    renderTables.brushMask = opAllocImage(16, 16, OP_KIND_MASK, OP_ALLOC_PLAIN);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            byte(renderTables.brushMask, x, y) = (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 60 ? 255 : 0;

    // Each operation's bytes for the same random input on each setting.
    auto run = [&](const Setting& s) {
        use(s);
        random.seed(99);
        std::vector<std::vector<uint8_t>> results;
        Picture mask = randomMask(83, 61, 9);
        Picture outline(outlineMask(mask.get(), 83 + 14, 61 + 14, 7));
        results.push_back(outline ? bytesOf(outline.get()) : std::vector<uint8_t>());
        Picture source = randomColour(83, 61);
        Picture target = randomColour(90, 70);
        composeScreen(source.get(), target.get(), -4, 13);
        results.push_back(bytesOf(target.get()));
        Picture tinted = randomColour(45, 77);
        tintFilter(tinted.get(), 0x50A060C0u);
        results.push_back(bytesOf(tinted.get()));
        Picture coloured(colouriseMask(mask.get(), 0x20808090u));
        results.push_back(bytesOf(coloured.get()));
        Picture shadow(lumaShadowMask(source.get(), nullptr, mask.get(), 200));
        results.push_back(bytesOf(shadow.get()));
        Picture limited = randomColour(41, 33);
        Picture bigMask = randomMask(50, 40, 3);
        EXPECT_TRUE(limitAlphaByMask(limited, bigMask.get()));
        results.push_back(bytesOf(limited.get()));
        Picture blurred = randomColour(37, 29);
        EXPECT_TRUE(boxBlurColourAlpha(blurred, 3, 0x20808000u));
        results.push_back(bytesOf(blurred.get()));
        Picture feathered = randomMask(40, 31, 4);
        EXPECT_TRUE(featherMask(feathered, 5));
        results.push_back(bytesOf(feathered.get()));
        // The alpha and mask passes of a layer, on masks of every byte.
        Picture faint = randomColour(53, 19);
        dropFaintAlpha(faint.get());
        results.push_back(bytesOf(faint.get()));
        Picture anyMask = maskPicture(53, 19);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 53; ++x) byte(anyMask.get(), x, y) = uint8_t(next());
        clearAlphaByMask(faint.get(), anyMask.get());
        results.push_back(bytesOf(faint.get()));
        Picture through = randomColour(71, 40);
        copyCentredThroughMask(through.get(), faint.get(), anyMask.get());
        results.push_back(bytesOf(through.get()));
        Picture scaled(scaleMask(anyMask.get(), 131));
        results.push_back(bytesOf(scaled.get()));
        Picture larger = randomMask(70, 30, 4);
        cutMask(larger.get(), anyMask.get());
        results.push_back(bytesOf(larger.get()));
        uniteMask(larger.get(), randomMask(60, 25, 5).get());
        results.push_back(bytesOf(larger.get()));
        Picture keyed = randomColour(60, 45);
        blitKeyed(randomColour(33, 21).get(), keyed.get(), 7, 9);
        blitClearKey(randomColour(90, 70).get(), keyed.get(), -5, 3);
        results.push_back(bytesOf(keyed.get()));
        return results;
    };
    usePlainBuildsOnly(true);
    const auto single = run(SETTINGS[0]);
    onEveryBuildAndSetting([&](const Build& b, const Setting& s) {
        SCOPED_TRACE(testing::Message() << b.name << " padding " << s.padding << " workers " << s.workers);
        const auto results = run(s);
        ASSERT_EQ(results.size(), single.size());
        for (size_t i = 0; i < results.size(); ++i) {
            EXPECT_FALSE(results[i].empty()) << "operation " << i;
            EXPECT_EQ(results[i], single[i]) << "operation " << i;
        }
    });
}

// The vector loops (AVX2, where the processor has it) and the plain builds
// against the references on pictures that are mostly opaque, so that the
// eight-at-a-time paths run over long stretches and meet transparent
// neighbours, the rim and the picture's edges at every alignment.

TEST_F(BandedOps, RotationOfMostlyOpaquePicturesEqualsTheReferenceLoop) {
    struct Case {
        int w, h;
        uint16_t aspect;
        double cx, cy;
    };
    const Case cases[] = {{97, 61, 1000, 48.5, 30.5}, {130, 71, 1094, 20.25, 60.75}, {45, 122, 900, 22, 61}};
    const double angles[] = {0.5, 7, 30, 45, 89.99, 90, 135, 181, 270, -33.3, 359.5};
    onEveryBuildAndSetting([&](const Build& b, const Setting& s) {
        for (const Case& c : cases) {
            // Opaque random colours, a few transparent and half-transparent
            // pixels, and a transparent block.
            Picture in = colourPicture(c.w, c.h);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const uint32_t pick = next() % 64;
                    const uint32_t a = pick == 0 ? 0 : pick == 1 ? next() % 255 + 1 : 255;
                    const bool block = x >= c.w / 3 && x < c.w / 3 + 9 && y >= c.h / 2 && y < c.h / 2 + 7;
                    word(in.get(), x, y) = (next() & 0xFFFFFF00u) | (block ? 0 : a);
                }
            in->aspect = c.aspect;
            for (double angle : angles) {
                SCOPED_TRACE(testing::Message() << b.name << " " << c.w << "x" << c.h << " at " << angle << " padding "
                                                << s.padding << " workers " << s.workers);
                Picture out = rotatedPicture(in.get(), angle, c.cx, c.cy);
                ASSERT_NE(out, nullptr);
                int wrong = 0;
                for (int i = 0; i < out->height; ++i)
                    for (int j = 0; j < out->width; ++j) {
                        const uint32_t expected = referenceRotated(in.get(), out.get(), angle, c.cx, c.cy, j, i);
                        if (word(out, j, i) != expected && ++wrong <= 3)
                            ADD_FAILURE() << "pixel " << j << "," << i << ": " << std::hex << word(out, j, i)
                                          << " instead of " << expected;
                    }
                EXPECT_EQ(wrong, 0);
            }
        }
    });
}

// Masks of odd widths (rows of any length), turned by every build at angles
// whose rows run off every side of the picture.
TEST_F(BandedOps, MaskRotationOfEveryBuildEqualsTheNearestByteReference) {
    struct Case {
        int w, h;
        uint16_t aspect;
        double cx, cy;
    };
    const Case cases[] = {{2, 1, 1000, 1, 0.5},
                          {5, 3, 1000, 2.5, 1.5},
                          {97, 61, 1000, 48.5, 30.5},
                          {130, 71, 1094, 20.25, 60.75},
                          {45, 122, 900, 22, 61}};
    const double angles[] = {0.5, 7, 30, 45, 89.99, 90, 135, 181, 270, -33.3, 359.5};
    onEveryBuildAndSetting([&](const Build& b, const Setting& s) {
        for (const Case& c : cases) {
            Picture in = maskPicture(c.w, c.h);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) byte(in.get(), x, y) = uint8_t(next() % 255 + 1);
            in->aspect = c.aspect;
            for (double angle : angles) {
                SCOPED_TRACE(testing::Message() << b.name << " " << c.w << "x" << c.h << " at " << angle << " padding "
                                                << s.padding << " workers " << s.workers);
                Picture out = rotatedPicture(in.get(), angle, c.cx, c.cy);
                ASSERT_NE(out, nullptr);
                ASSERT_EQ(out->kind, uint32_t(OP_KIND_MASK));
                int wrong = 0, inside = 0;
                for (int i = 0; i < out->height; ++i)
                    for (int j = 0; j < out->width; ++j) {
                        const uint8_t expected = referenceRotatedMask(in.get(), out.get(), angle, c.cx, c.cy, j, i);
                        inside += expected != 0;
                        if (byte(out.get(), j, i) != expected && ++wrong <= 3)
                            ADD_FAILURE() << "pixel " << j << "," << i << ": " << int(byte(out.get(), j, i))
                                          << " instead of " << int(expected);
                    }
                EXPECT_EQ(wrong, 0);
                EXPECT_GT(inside, 0);
            }
        }
    });
}

// Every sum a window up to the 32-bit limit can hold, divided by the
// multiply and shift in 32-bit arithmetic, as the vector loops do it.
TEST(BlurSumDividerTest, ThirtyTwoBitProductsGiveTheQuotientOfEverySum) {
    for (uint32_t d = 1; d <= WINDOW_DIVIDER_32_BIT_MAX; ++d) {
        const BlurSumDivider divide(d);
        int wrong = 0;
        for (uint32_t n = 0; n <= 255 * d; ++n) {
            const uint64_t product = uint64_t(n) * divide.m;
            if (product >= (uint64_t(1) << 32) || (uint32_t(product) >> divide.k) != n / d) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "window " << d;
    }
}

// Wider windows use the 64-bit product. Since m >= 2^k / d the product
// never gives less than the quotient, and its excess grows with the sum, so
// within the run of sums of one quotient the last one (a multiple minus 1)
// is the first to go wrong: the sums next to every multiple, for every
// window up to the largest radius, cover all sums.
TEST(BlurSumDividerTest, WideWindowsGiveTheQuotientNextToEveryMultiple) {
    for (uint32_t d = WINDOW_DIVIDER_32_BIT_MAX + 1; d <= 2 * 32767 + 1; d += 2) {
        const BlurSumDivider divide(d);
        int wrong = 0;
        for (uint32_t q = 1; q <= 255; ++q) {
            const uint32_t n = q * d;
            if (divide(n) != q || divide(n - 1) != q - 1) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "window " << d;
    }
}

// A picture of mostly opaque random colours whose alpha also varies.
Picture randomOpaque(int w, int h, std::mt19937& random) {
    Picture p = colourPicture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            word(p.get(), x, y) = (uint32_t(random()) & 0xFFFFFF00u) | (uint32_t(random()) % 4 ? 255u : 90u);
    return p;
}

TEST_F(BandedOps, BoxBlurOfEveryBuildEqualsTheNaiveBlurAroundTheVectorLimit) {
    struct Case {
        int w, h, r;
    };
    // Radius 127 is the widest window of the whole-word passes; 128 is not.
    const Case cases[] = {{301, 7, 1}, {9, 33, 2}, {77, 53, 10}, {23, 300, 127}, {260, 5, 127}, {37, 41, 128}};
    onEveryBuildAndSetting([&](const Build& b, const Setting& s) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " " << c.w << "x" << c.h << " r " << c.r << " padding "
                                            << s.padding << " workers " << s.workers);
            Picture p = randomOpaque(c.w, c.h, random);
            std::vector<std::vector<int>> expected;
            for (int shift : {24, 16, 8}) expected.push_back(naiveBoxBlur(channelPlane(p.get(), shift), c.w, c.h, c.r));
            const std::vector<int> alpha = channelPlane(p.get(), 0);
            boxBlurFilter(p.get(), c.r);
            EXPECT_EQ(channelPlane(p.get(), 24), expected[0]);
            EXPECT_EQ(channelPlane(p.get(), 16), expected[1]);
            EXPECT_EQ(channelPlane(p.get(), 8), expected[2]);
            EXPECT_EQ(channelPlane(p.get(), 0), alpha) << "the alpha is left alone";
        }
    });
}

// The enlarging blurs of three and four channels: every channel they blur
// equals the naive blur of the grown picture, the rest is kept.
TEST_F(BandedOps, EnlargingBlursOfEveryBuildEqualTheNaiveBlur) {
    onEveryBuildAndSetting([&](const Build& b, const Setting& s) {
        for (int r : {1, 4, 13}) {
            SCOPED_TRACE(testing::Message()
                         << b.name << " r " << r << " padding " << s.padding << " workers " << s.workers);
            const uint32_t colour = 0x30A05000u;
            // The grown pictures as the blurs make them, before blurring.
            Picture layer = randomColour(29, 17);
            const int grownW = 29 + 4 * r, grownH = 17 + 4 * r;
            std::vector<int> planes[4];
            for (int c = 0; c < 4; ++c) planes[c].assign(size_t(grownW) * size_t(grownH), 0);
            auto grownPlanes = [&](uint32_t fill) {
                for (int y = 0; y < grownH; ++y)
                    for (int x = 0; x < grownW; ++x) {
                        const int lx = x - 2 * r, ly = y - 2 * r;
                        uint32_t v = fill;
                        if (lx >= 0 && ly >= 0 && lx < 29 && ly < 17 && (word(layer, lx, ly) & 0xFF) != 0)
                            v = word(layer, lx, ly);
                        for (int c = 0; c < 4; ++c)
                            planes[c][size_t(y) * size_t(grownW) + size_t(x)] = int((v >> (8 * c)) & 0xFF);
                    }
            };

            grownPlanes(colour);
            Picture tinted = colourPicture(29, 17);
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 29; ++x) word(tinted.get(), x, y) = word(layer, x, y);
            ASSERT_TRUE(boxBlurColourAlpha(tinted, r, colour));
            ASSERT_EQ(tinted->width, grownW);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(channelPlane(tinted.get(), 8 * c), naiveBoxBlur(planes[c], grownW, grownH, r)) << c;
            EXPECT_EQ(channelPlane(tinted.get(), 24), planes[3]) << "luma is kept";

            grownPlanes(TRANSPARENT_BLACK);
            Picture faded = colourPicture(29, 17);
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 29; ++x) word(faded.get(), x, y) = word(layer, x, y);
            ASSERT_TRUE(boxBlurWithBackdrop(faded, r, nullptr, 0, 0));
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(channelPlane(faded.get(), 8 * c), naiveBoxBlur(planes[c], grownW, grownH, r)) << c;

            // A shadow: every pixel that shows has the colour's chroma
            // (any luma); the transparent ones have any word at all.
            Picture shadow = colourPicture(29, 17);
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 29; ++x) {
                    const uint32_t v = word(layer, x, y);
                    word(layer.get(), x, y) = (v & 0xFF) ? (v & 0xFF0000FFu) | (colour & 0x00FFFF00u) : v;
                    word(shadow.get(), x, y) = word(layer, x, y);
                }
            grownPlanes(colour);
            ASSERT_TRUE(boxBlurColourAlpha(shadow, r, colour));
            ASSERT_EQ(shadow->width, grownW);
            ASSERT_EQ(shadow->height, grownH);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(channelPlane(shadow.get(), 8 * c), naiveBoxBlur(planes[c], grownW, grownH, r)) << c;
            EXPECT_EQ(channelPlane(shadow.get(), 24), planes[3]) << "luma is kept";
        }
    });
}

// The border's outline against stamping the scaled brush once for every edge
// pixel, on random shapes (runs of edge pixels, lone ones, holes) with a
// round brush, on one worker and on eight.
TEST_F(BandedOps, OutlineEqualsAStampForEveryEdgePixel) {
    opFreeImage(renderTables.brushMask);
    renderTables.brushMask = opAllocImage(16, 16, OP_KIND_MASK, OP_ALLOC_PLAIN);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            byte(renderTables.brushMask, x, y) = (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 60 ? 255 : 0;
    for (const Setting& s : SETTINGS) {
        use(s);
        for (int b : {1, 3, 7}) {
            for (int setOneIn : {2, 5, 40}) {
                SCOPED_TRACE(testing::Message() << "b " << b << " one in " << setOneIn << " padding " << s.padding
                                                << " workers " << s.workers);
                Picture mask = randomMask(57, 43, setOneIn);
                const int W = 57 + 2 * b + 3, H = 43 + 2 * b + 1;
                Picture brush(opAllocImage(2 * b, 2 * b, OP_KIND_MASK, OP_ALLOC_PLAIN));
                ASSERT_EQ(opScaleImage(renderTables.brushMask, brush.get(), 0), 0);
                std::vector<uint8_t> expected(size_t(W) * size_t(H), 0);
                auto at = [&](int x, int y) {
                    return x < 0 || y < 0 || x >= 57 || y >= 43 ? 0 : int(byte(mask.get(), x, y));
                };
                for (int y = 0; y < 43; ++y)
                    for (int x = 0; x < 57; ++x) {
                        if (!at(x, y)) continue;
                        bool edge = false;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) edge |= !at(x + dx, y + dy);
                        if (!edge) continue;
                        for (int by = 0; by < 2 * b; ++by)
                            for (int bx = 0; bx < 2 * b; ++bx)
                                if (byte(brush.get(), bx, by) == 255)
                                    expected[size_t(y + by) * size_t(W) + size_t(x + bx)] = 255;
                    }
                Picture outline(outlineMask(mask.get(), W, H, b));
                ASSERT_NE(outline, nullptr);
                std::vector<uint8_t> got;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) got.push_back(byte(outline.get(), x, y));
                EXPECT_EQ(got, expected);
            }
        }
    }
}

// A mask's blur on every build: the naive blur of the mask grown by r, for
// windows that fit the 32-bit quotients and wider ones, on masks narrower
// than a window. Each case's mask and its naive blur are made once: the
// naive blur of the widest window is most of the test's time.
TEST_F(BandedOps, FeatheredMasksOfEveryBuildEqualTheNaiveBlur) {
    struct Case {
        int w, h, r;
        std::vector<uint8_t> values;
        std::vector<int> expected;
    };
    Case cases[] = {{29, 17, 1, {}, {}},   {64, 9, 4, {}, {}},    {5, 40, 13, {}, {}},
                    {41, 30, 127, {}, {}}, {30, 41, 128, {}, {}}, {3, 2, 300, {}, {}}};
    for (Case& c : cases) {
        const int grownW = c.w + 2 * c.r, grownH = c.h + 2 * c.r;
        std::vector<int> grown(size_t(grownW) * size_t(grownH), 0);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                c.values.push_back(uint8_t(next()));
                grown[size_t(y + c.r) * size_t(grownW) + size_t(x + c.r)] = c.values.back();
            }
        c.expected = naiveBoxBlur(grown, grownW, grownH, c.r);
    }
    onEveryBuildAndSetting([&](const Build& b, const Setting& s) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << b.name << " " << c.w << "x" << c.h << " r " << c.r << " padding "
                                            << s.padding << " workers " << s.workers);
            Picture mask = maskPicture(c.w, c.h);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) byte(mask.get(), x, y) = c.values[size_t(y) * size_t(c.w) + size_t(x)];
            const int grownW = c.w + 2 * c.r, grownH = c.h + 2 * c.r;
            ASSERT_TRUE(featherMask(mask, c.r));
            ASSERT_EQ(mask->width, grownW);
            ASSERT_EQ(mask->height, grownH);
            std::vector<int> got(c.expected.size());
            for (int y = 0; y < grownH; ++y)
                for (int x = 0; x < grownW; ++x) got[size_t(y) * size_t(grownW) + size_t(x)] = byte(mask.get(), x, y);
            EXPECT_EQ(got, c.expected);
        }
    });
}

}  // namespace
