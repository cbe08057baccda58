// The stand-in's screen memory, refreshes, screen pixel conversion, GUI
// buffers in both monitor formats with real text, and screenshots.
#include <cmath>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "host/op.h"
#include "host/vg.h"

namespace {

class ScreenMemory : public HostTest {
protected:
    void useScreen(int width, int height, int monitor = 2) {
        hostJson["screen"] = {{"width", width}, {"height", height}, {"aspect", 1000}};
        hostJson["monitor"] = monitor;
        loadHost();
    }
};

TEST_F(ScreenMemory, ConversionToScreenPixelsFollowsBt601) {
    // An independent reference: the studio-range formulas in doubles.
    int worst = 0;
    for (int y = 0; y < 256; y += 3)
        for (int cb = 0; cb < 256; cb += 3)
            for (int cr = 0; cr < 256; cr += 3) {
                const uint32_t argb =
                    vgYUV2ARGB_ColorBoost(uint32_t(y) << 24 | uint32_t(cb) << 16 | uint32_t(cr) << 8 | 7);
                ASSERT_EQ(argb >> 24, 0xFFu) << "screen pixels are opaque";
                const double l = 255.0 / 219.0 * (y - 16), u = cb - 128.0, v = cr - 128.0;
                const double rgb[3] = {l + 255.0 / 224.0 * 1.402 * v, l - 255.0 / 224.0 * (0.344136 * u + 0.714136 * v),
                                       l + 255.0 / 224.0 * 1.772 * u};
                for (int i = 0; i < 3; ++i) {
                    const int expected = int(std::lround(std::fmin(std::fmax(rgb[i], 0.0), 255.0)));
                    const int got = int((argb >> (16 - 8 * i)) & 0xFF);
                    worst = std::max(worst, std::abs(got - expected));
                }
            }
    EXPECT_LE(worst, 1);
}

// The integer formula written out in the test, the boost applied to the
// chroma distances first: every word of every sampled luma, with every
// chroma pair, converts to exactly its value at each boost, so no table
// entry and no clamp (however far a large boost pushes the sums) is off.
TEST_F(ScreenMemory, ConversionAtEveryBoostIsTheIntegerFormula) {
    auto clampByte = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int boost : {100, 150, 0, 37, 400}) {
        SCOPED_TRACE(boost);
        hsSetScreenColourBoost(boost);
        int wrong = 0;
        auto check = [&](int y, int cb, int cr) {
            const int c = y - 16, d = (cb - 128) * boost / 100, e = (cr - 128) * boost / 100;
            const uint32_t expected = 0xFF000000u | clampByte((298 * c + 409 * e + 128) >> 8) << 16 |
                                      clampByte((298 * c - 100 * d - 208 * e + 128) >> 8) << 8 |
                                      clampByte((298 * c + 516 * d + 128) >> 8);
            const uint32_t word = uint32_t(y) << 24 | uint32_t(cb) << 16 | uint32_t(cr) << 8 | 0x5A;
            if (vgYUV2ARGB_ColorBoost(word) != expected) ++wrong;
        };
        // Every chroma pair at lumas 0, 15, .. 255; every luma at a grid of
        // chroma pairs from 0 to 255.
        for (int y = 0; y < 256; y += 15)
            for (int cb = 0; cb < 256; ++cb)
                for (int cr = 0; cr < 256; ++cr) check(y, cb, cr);
        for (int y = 0; y < 256; ++y)
            for (int cb = 0; cb < 256; cb += 51)
                for (int cr = 0; cr < 256; cr += 51) check(y, cb, cr);
        EXPECT_EQ(wrong, 0);
    }
    hsSetScreenColourBoost(100);
    EXPECT_EQ(vgYUV2ARGB_ColorBoost(0x80909000u), 0xFF9C6FA3u) << "back to the unboosted conversion";
}

TEST_F(ScreenMemory, FramebufferOfTheScreenSize) {
    useScreen(64, 32);
    uint32_t* screen = vgGetVGAScreenAddress();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(hsScreenPixel(63, 31), 0xFF000000u) << "a new screen is black";
    screen[31 * 64 + 63] = 0xFF102030u;
    screen[0] = 0xFFABCDEFu;
    EXPECT_EQ(hsScreenPixel(63, 31), 0xFF102030u);
    EXPECT_EQ(hsScreenPixel(64, 0), 0u) << "outside the screen";

    // Saved as it shows, RGB.
    ASSERT_TRUE(hsSaveScreenshot(homePath("/shot.png")));
    const cv::Mat shot = cv::imread(homePath("/shot.png"), cv::IMREAD_COLOR);
    ASSERT_EQ(shot.cols, 64);
    ASSERT_EQ(shot.rows, 32);
    EXPECT_EQ(shot.at<cv::Vec3b>(0, 0), cv::Vec3b(0xEF, 0xCD, 0xAB));
    EXPECT_EQ(shot.at<cv::Vec3b>(31, 63), cv::Vec3b(0x30, 0x20, 0x10));

    // Another screen size gives another, blank screen.
    useScreen(20, 10);
    EXPECT_EQ(hsScreenPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(hsScreenPixel(20, 0), 0u);
}

// A window's texture has rows of its own stride: the screen goes into each
// row's first pixels and the rest of the row is left alone; a buffer not of
// the screen's size is refused.
TEST_F(ScreenMemory, ScreenshotIntoABufferOfItsOwnRowStride) {
    useScreen(64, 32);
    uint32_t* screen = vgGetVGAScreenAddress();
    ASSERT_NE(screen, nullptr);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) screen[y * 64 + x] = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
    constexpr int STRIDE = 70;
    constexpr uint32_t UNTOUCHED = 0x12345678u;
    std::vector<uint32_t> texture(size_t(STRIDE) * 32, UNTOUCHED);
    ASSERT_TRUE(hsGuiScreenshotInto(texture.data(), 64, 32, STRIDE));
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < STRIDE; ++x) {
            const uint32_t expected = x < 64 ? 0xFF000000u | uint32_t(y) << 8 | uint32_t(x) : UNTOUCHED;
            if (texture[size_t(y) * STRIDE + x] != expected) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(hsGuiScreenshotInto(texture.data(), 65, 32, STRIDE));
    EXPECT_FALSE(hsGuiScreenshotInto(texture.data(), 64, 31, STRIDE));
    EXPECT_FALSE(hsGuiScreenshotInto(texture.data(), 64, 32, 63));
}

TEST_F(ScreenMemory, RefreshesAreRecordedAndHoldsNest) {
    vgRefresh(2, 1, 2, 3, 4);
    vgDisableRefresh(2);
    vgDisableRefresh(2);
    vgRefresh(2, 5, 6, 7, 8);
    vgEnableRefresh(2);
    EXPECT_EQ(hsRefreshDisableDepth(), 1);
    vgRefresh(2, 0, 0, 0, 0);
    vgEnableRefresh(2);
    vgEnableRefresh(2);  // one too many changes nothing
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
    vgRefresh(1, 9, 9, 9, 9);
    const std::vector<HsRefresh> r = hsRefreshes();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(hsRefreshCount(), 4u);
    EXPECT_FALSE(r[0].whileDisabled);
    EXPECT_EQ(r[1].x0, 5);
    EXPECT_EQ(r[1].y1, 8);
    EXPECT_TRUE(r[1].whileDisabled);
    EXPECT_TRUE(r[2].whileDisabled);
    EXPECT_FALSE(r[3].whileDisabled);
    EXPECT_EQ(r[3].monitor, 1);
}

// A GUI buffer's pixel as RGB, in the monitor's format.
uint32_t bufferRgb(const std::vector<uint8_t>& buffer, int width, int x, int y, int monitor) {
    const uint8_t* row = buffer.data() + size_t(y) * size_t(width) * 2;
    if (monitor == 1) {
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        return uint32_t((v >> 8) & 0xF8) << 24 | uint32_t((v >> 3) & 0xFC) << 16 | uint32_t((v << 3) & 0xF8) << 8 |
               0xFF;
    }
    const uint8_t* pair = row + 4 * (x / 2);
    return vgYUV2RGB(uint32_t(row[2 * x + 1]) << 24 | uint32_t(pair[0]) << 16 | uint32_t(pair[2]) << 8 | 0xFF);
}

TEST_F(ScreenMemory, RectanglesAndTextInBothBufferFormats) {
    const int w = 64, h = 24;
    for (int monitor : {1, 2}) {
        SCOPED_TRACE(monitor);
        useScreen(1920, 1080, monitor);
        std::vector<uint8_t> buffer(size_t(w) * h * 2, 0);
        vgSetColorRGB(0x69EA7FFFu);
        EXPECT_EQ(hsGuiDrawingColour(), 0x69EA7FFFu);
        vgRectFillBuffer(0, 0, 0, buffer.data(), w, 0, 0, 0, w - 1, h - 1, 3, 0);
        const uint32_t fill = bufferRgb(buffer, w, 5, 5, monitor);
        // Exact in 5-6-5 bits, or within the studio-range round trip.
        for (int shift : {24, 16, 8}) EXPECT_NEAR(int((fill >> shift) & 0xFF), int((0x69EA7FFFu >> shift) & 0xFF), 7);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(bufferRgb(buffer, w, x, y, monitor), fill);

        // Black text, centred across and down, clipped to its box.
        vgSetColorRGB(0xFF);
        vgBoxTextBuffer(0, 0, 0, buffer.data(), w, u"38", 0, 0, w, h, 0x52);
        int left = w, right = -1, top = h, bottom = -1, dark = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (bufferRgb(buffer, w, x, y, monitor) != fill) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    if ((bufferRgb(buffer, w, x, y, monitor) >> 24) < 0x30) ++dark;
                }
        EXPECT_GT(dark, 20) << "letters, not a stray pixel";
        EXPECT_NEAR((left + right) / 2.0, w / 2.0, 3.0);
        EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, 3.0);
        EXPECT_GT(right - left, 12) << "two digits wide";

        std::vector<uint8_t> clipped(size_t(w) * h * 2, 0);
        vgRectFillBuffer(0, 0, 0, clipped.data(), w, 0, 0, 0, w - 1, h - 1, 3, 0);
        vgSetColorRGB(0x69EA7FFFu);
        vgRectFillBuffer(0, 0, 0, clipped.data(), w, 0, 0, 0, w - 1, h - 1, 3, 0);
        vgSetColorRGB(0xFF);
        vgBoxTextBuffer(0, 0, 0, clipped.data(), w, u"8888", 20, 4, 10, 12, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x < 20 || x >= 30 || y < 4 || y >= 16) {
                    ASSERT_EQ(bufferRgb(clipped, w, x, y, monitor), fill);
                }

        // Any other mode than 3 draws the edge alone.
        std::vector<uint8_t> edge(size_t(w) * h * 2, 0);
        vgSetColorRGB(0xFFFFFFFFu);
        vgRectFillBuffer(0, 0, 0, edge.data(), w, 0, 2, 2, 11, 9, 1, 0);
        EXPECT_GE(bufferRgb(edge, w, 2, 2, monitor) >> 24, 0xF0u);
        EXPECT_EQ(bufferRgb(edge, w, 6, 5, monitor) >> 24, 0u);
    }
}

TEST_F(ScreenMemory, DifferentTextsDrawDifferentLetters) {
    const int w = 64, h = 24;
    auto label = [&](const char16_t* text) {
        std::vector<uint8_t> buffer(size_t(w) * h * 2, 0);
        vgSetColorRGB(0xFFFFFFFFu);
        vgBoxTextBuffer(0, 0, 0, buffer.data(), w, text, 0, 0, w, h, 0x52);
        return buffer;
    };
    EXPECT_NE(label(u"1"), label(u"3"));
    EXPECT_EQ(label(u"2"), label(u"2"));
    EXPECT_NE(vgGetNewGuiColorYUV(19), vgGetNewGuiColorYUV(0));
}

// A mask picture shows in the preview as grey, fitted to the screen: a
// 32 x 8 mask of column shades (x * 8) fills 64 x 16 of a 64 x 40 screen,
// from row (40 - 24 - 16) / 2 = 0 above the caption's row. A buffer one
// pixel narrower than the fit shows the fitted picture's middle part, its
// first column cut (the fit stands from x -1), and writes nothing past its
// rows; so do a buffer one row lower (its first row cut) and one a pixel wide.
TEST_F(ScreenMemory, APreviewOfAMaskShowsItsGreyAndStaysInsideABufferNarrowerThanTheFit) {
    useScreen(64, 40);
    OpImage* mask = opAllocImage(32, 8, OP_KIND_MASK, 0);
    ASSERT_NE(mask, nullptr);
    mask->aspect = 1000;
    cv::Mat shades(8, 32, CV_8UC1, mask->data, size_t(mask->rowStep));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) shades.at<uint8_t>(y, x) = uint8_t(x * 8);
    hsShowPreviewPicture(mask, 0, 1);
    cv::Mat fitted;
    cv::resize(shades, fitted, cv::Size(64, 16), 0, 0, cv::INTER_LINEAR);
    auto expectedAt = [&](int x, int y) {
        const uint32_t v = fitted.at<uint8_t>(y, x);
        return 0xFF000000u | v << 16 | v << 8 | v;
    };
    constexpr int STRIDE = 70;
    constexpr uint32_t UNTOUCHED = 0x12345678u;
    struct Case {
        int width, height;          // the buffer's
        int firstColumn, firstRow;  // of the fit, shown at the buffer's (0, 0)
    };
    for (const Case& c : {Case{64, 40, 0, 0}, Case{63, 40, 1, 0}, Case{63, 39, 1, 1}, Case{1, 40, 32, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint32_t> buffer(size_t(STRIDE) * 41, UNTOUCHED);
        hsDrawGui(buffer.data(), c.width, c.height, STRIDE);
        int wrong = 0, outside = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < STRIDE; ++x) {
                const uint32_t got = buffer[size_t(y) * STRIDE + x];
                if (x >= c.width || y >= c.height) {
                    outside += got != UNTOUCHED;
                } else if (y < 16 - c.firstRow) {
                    wrong += got != expectedAt(x + c.firstColumn, y + c.firstRow);
                }
            }
        EXPECT_EQ(outside, 0) << "nothing is written past the buffer";
        EXPECT_EQ(wrong, 0);
    }
    hsShowPreviewPicture(nullptr, 1, 1);
    opFreeImage(mask);
}

}  // namespace
