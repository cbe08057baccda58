// Dashed outlines of layers at a field (preview) and at a frame (editor).
#include "render/layer_outlines.h"

#include <cmath>
#include <utility>
#include <vector>

#include "common/fixture.h"
#include "host/logger.h"
#include "host/vg.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "render/canvas_overlay.h"
#include "render/test_layers.h"
#include "render/test_pictures.h"

namespace {

constexpr uint32_t GREY = 0x7E8080FFu;  // the picture before drawing

// The pixels of the sides of the upright box from (left, top) to (right,
// bottom), both included; a box one pixel left of its own left edge (width
// 0) covers both columns.
Points boxSides(int left, int top, int right, int bottom) {
    Points sides;
    const int x0 = std::min(left, right), x1 = std::max(left, right);
    for (int x = x0; x <= x1; ++x) {
        sides.insert({x, top});
        sides.insert({x, bottom});
    }
    for (int y = top; y <= bottom; ++y) {
        sides.insert({left, y});
        sides.insert({right, y});
    }
    return sides;
}

struct Look {
    int32_t frame;
    int16_t width, height;
    double rotation = 0.0;
};

class LayerOutlines : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        canvasOverlay.overlaySizeClass = 1;  // one-pixel lines, so that corners are exact
        white = vgRGB2YUV(OVERLAY_WHITE_RGB);
        blue = vgRGB2YUV(OVERLAY_BLUE_RGB);
        black = vgRGB2YUV(OVERLAY_BLACK_RGB);
    }
    void TearDown() override {
        for (Layer* layer : layers) freeLayer(layer);
        HostTest::TearDown();
    }

    // A layer over frames start..end with timed keyframes of the given looks
    // and a motion path whose field i lies at position(i).
    Layer* makeLayer(
        int32_t start, int32_t end, std::vector<Look> looks,
        std::pair<double, double> (*position)(int) = [](int) { return std::make_pair(360.0, 288.0); }) {
        Layer* layer = allocRecordOf<Layer>();
        lstInit(&layer->keyframes);
        lstInit(&layer->trackingResults);
        layer->startFrame = start;
        layer->endFrame = end;
        for (const Look& look : looks) {
            Keyframe* k = allocRecordOf<Keyframe>();
            initNewKeyframe(k, 720, 576, look.frame);
            k->kind = KEYFRAME_TIMED;
            k->width = look.width;
            k->height = look.height;
            k->rotation = look.rotation;
            k->x = 360;
            k->y = 288;
            lstAddTail(&layer->keyframes, k);
        }
        attachFieldPath(layer, 2 * (end - start + 1), position);
        layers.push_back(layer);
        return layer;
    }

    uint32_t white = 0, blue = 0, black = 0;
    std::vector<Layer*> layers;
};

TEST_F(LayerOutlines, UprightOutlineCorners) {
    struct Case {
        const char* name;
        int16_t width, height;
        uint32_t borderOn, borderWidth;
        double sx, sy;
        int left, top, right, bottom;
    } cases[] = {
        {"plain", 200, 100, 0, 0, 1.0, 1.0, 260, 238, 459, 337},
        {"10 % border", 200, 100, 1, 10, 1.0, 1.0, 250, 228, 469, 347},
        {"border switched off", 200, 100, 0, 10, 1.0, 1.0, 260, 238, 459, 337},
        {"border of width 0", 200, 100, 1, 0, 1.0, 1.0, 260, 238, 459, 337},
        {"half size", 200, 100, 0, 0, 2.0, 2.0, 130, 119, 229, 168},
        {"odd sizes raised", 202, 98, 0, 0, 2.0, 2.0, 129, 119, 230, 168},  // 101 x 49 -> 102 x 50
        {"width 1 drawn 2 wide", 1, 100, 0, 0, 1.0, 1.0, 359, 238, 360, 337},
        {"width 0", 0, 100, 0, 0, 1.0, 1.0, 360, 238, 359, 337},
        {"border of odd percentages", 110, 70, 1, 10, 1.0, 1.0, 299, 247, 420, 328},  // 11 -> 10, 7 -> 6: 122 x 82
    };
    for (const Case& c : cases) {
        Layer* layer = makeLayer(0, 10, {{0, c.width, c.height}});
        layer->style.border.on = c.borderOn;
        layer->style.border.width = c.borderWidth;
        Picture canvas = colourPicture(720, 576, GREY);
        drawLayerOutline(canvas.get(), layer, 4, 1, c.sx, c.sy);
        // The position is the motion path's (360, 288), divided by the scale.
        EXPECT_EQ(changedPixels(canvas, GREY), boxSides(c.left, c.top, c.right, c.bottom)) << c.name;
    }
}

TEST_F(LayerOutlines, DashesRunAroundTheCornersInTheHighlightColours) {
    Layer* layer = makeLayer(0, 10, {{0, 200, 100}});
    for (int highlight : {1, 0, 7}) {
        Picture canvas = colourPicture(720, 576, GREY);
        canvasOverlay.dashCounter = 13;  // left over from another figure: every outline restarts
        drawLayerOutline(canvas.get(), layer, 0, highlight, 1.0, 1.0);
        const uint32_t other = highlight == 1 ? blue : black;
        // Down the left side from (260, 238): 100 pixels, white 1-20, the
        // other colour 21-41, white 42-62, the other 63-83, white 84-100.
        for (int n = 2; n <= 100; ++n) {
            const bool isWhite = n <= 20 || (n >= 42 && n <= 62) || n >= 84;
            ASSERT_EQ(word(canvas, 260, 238 + n - 1), isWhite ? white : other) << "highlight " << highlight << " " << n;
        }
        // The bottom side goes on with the dash: its first pixel redraws the
        // corner, three more are white, then the dash changes.
        EXPECT_EQ(word(canvas, 263, 337), white) << highlight;
        EXPECT_EQ(word(canvas, 264, 337), other) << highlight;
    }
}

TEST_F(LayerOutlines, AnyAngleButZeroTurnsTheCorners) {
    Layer* layer = makeLayer(0, 10, {{0, 200, 100, 0.5}});
    Picture canvas = colourPicture(720, 576, GREY);
    drawLayerOutline(canvas.get(), layer, 0, 1, 1.0, 1.0);
    // Corners of the 200 x 100 box turned by the negated angle, about the
    // centre, truncated.
    const double r = -0.5 / 180.0 * 3.141592654, co = std::cos(r), si = std::sin(r);
    const double a = 100, b = 50;
    const double px[4] = {-a, -a, a, a}, py[4] = {-b, b, -b, b};
    Points corners;
    for (int i = 0; i < 4; ++i) {
        const int x = 360 + int(px[i] * co + py[i] * si), y = 288 + int(py[i] * co - px[i] * si);
        corners.insert({x, y});
        EXPECT_NE(word(canvas, x, y), GREY) << i;
    }
    EXPECT_EQ(corners.count({261, 238}), 1u);  // the top-left corner has moved in
    EXPECT_EQ(word(canvas, 260, 238), GREY);
    // Four sides of about 200 + 100 + 200 + 100 pixels, nothing filled.
    const size_t drawn = changedPixels(canvas, GREY).size();
    EXPECT_GE(drawn, 590u);
    EXPECT_LE(drawn, 600u);
}

TEST_F(LayerOutlines, LookAndPositionFollowTheField) {
    // Width 200 at frame 2, 400 at frame 12; field i of the path (from the
    // first frame) at (300 + i, 200).
    Layer* layer =
        makeLayer(2, 12, {{2, 200, 100}, {12, 400, 100}}, [](int i) { return std::make_pair(300.0 + i, 200.0); });
    Picture canvas = colourPicture(720, 576, GREY);
    drawLayerOutline(canvas.get(), layer, 15, 1, 1.0, 1.0);  // frame 7, path entry 11
    // Halfway: 300 wide, centred at (311, 200).
    EXPECT_EQ(changedPixels(canvas, GREY), boxSides(161, 150, 460, 249));

    // The editor variant at frame 7 takes path entry 10 and adds the origin.
    Picture editor = colourPicture(720, 576, GREY);
    drawLayerOutlineForEditor(editor.get(), layer, 40, 30, 7, 0, 1.0, 1.0);
    EXPECT_EQ(changedPixels(editor, GREY), boxSides(200, 180, 499, 279));
    EXPECT_EQ(word(editor, 200, 181), white);
    EXPECT_EQ(word(editor, 200, 201), black);
}

TEST_F(LayerOutlines, EditorVariantIsShiftedByTheFrameOrigin) {
    Layer* layer = makeLayer(0, 10, {{0, 200, 100}});
    Picture canvas = colourPicture(1200, 960, GREY);
    drawLayerOutlineForEditor(canvas.get(), layer, 240, 192, 3, 1, 1.0, 1.0);
    EXPECT_EQ(changedPixels(canvas, GREY), boxSides(500, 430, 699, 529));
}

TEST_F(LayerOutlines, OnlyTheFirstKeyframeGivesItsOwnLook) {
    Layer* layer = makeLayer(0, 10, {{0, 100, 60}});
    Keyframe* only = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    only->x = 100;
    only->y = 80;
    Picture canvas = colourPicture(720, 576, GREY);
    drawLayerOutline(canvas.get(), layer, 6, 1, 1.0, 1.0);
    EXPECT_EQ(changedPixels(canvas, GREY), boxSides(50, 50, 149, 109));
}

TEST_F(LayerOutlines, OutlinesAreClippedToThePicture) {
    Layer* layer = makeLayer(0, 10, {{0, 200, 100}, {10, 200, 100}}, [](int) { return std::make_pair(10.0, 5.0); });
    canvasOverlay.overlaySizeClass = 2;
    Picture canvas = colourPicture(120, 60, GREY);
    drawLayerOutline(canvas.get(), layer, 0, 1, 1.0, 1.0);
    // Only the right side (x = 109, pen 2: 108 and 109) and the bottom side
    // (y = 54: 53 and 54) lie on the picture.
    Points expected;
    for (int y = 0; y <= 54; ++y) expected.insert({108, y}), expected.insert({109, y});
    for (int x = 0; x <= 109; ++x) expected.insert({x, 53}), expected.insert({x, 54});
    EXPECT_EQ(changedPixels(canvas, GREY), expected);
}

TEST_F(LayerOutlines, MissingPictureOrLayerIsLoggedAndDrawsNothing) {
    Layer* layer = makeLayer(0, 10, {{0, 200, 100}});
    Picture canvas = colourPicture(64, 64, GREY);
    hsClearLog();
    drawLayerOutline(nullptr, layer, 0, 1, 1.0, 1.0);
    drawLayerOutline(canvas.get(), nullptr, 0, 1, 1.0, 1.0);
    drawLayerOutlineForEditor(nullptr, layer, 0, 0, 0, 1, 1.0, 1.0);
    drawLayerOutlineForEditor(canvas.get(), nullptr, 0, 0, 0, 1, 1.0, 1.0);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 4);
    // A layer without keyframes has no look.
    Layer* empty = makeLayer(0, 10, {});
    drawLayerOutline(canvas.get(), empty, 0, 1, 1.0, 1.0);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 5);
    EXPECT_TRUE(changedPixels(canvas, GREY).empty());
}

}  // namespace
