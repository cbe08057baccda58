// The marks drawn over the editor's canvas: dashed lines and their dash
// state, pen dots, icons, handles and their hit boxes, the tracking region,
// the motion path's arrows, keyframe markers and GUI text buffers.
#include "render/canvas_overlay.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/fixture.h"
#include "host/logger.h"
#include "host/res.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/path/path_build.h"
#include "render/test_pictures.h"

namespace {

constexpr uint32_t GREY = 0x7E8080FFu;  // the canvas before drawing

class CanvasOverlay : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        renderTables.catalogImages = resLoadImages("vornimate4");
        ASSERT_NE(renderTables.catalogImages, nullptr);
        white = vgRGB2YUV(OVERLAY_WHITE_RGB);
        blue = vgRGB2YUV(OVERLAY_BLUE_RGB);
        black = vgRGB2YUV(OVERLAY_BLACK_RGB);
    }
    void TearDown() override {
        for (Layer* layer : layers) freeLayer(layer);
        editorState.currentLayer = nullptr;
        editorState.currentKeyframe = nullptr;
        HostTest::TearDown();
    }

    Layer* newLayer() {
        Layer* layer = allocRecordOf<Layer>();
        lstInit(&layer->keyframes);
        lstInit(&layer->trackingResults);
        layers.push_back(layer);
        return layer;
    }
    Keyframe* addKeyframe(Layer* layer, int32_t kind, int16_t x, int16_t y) {
        Keyframe* k = allocRecordOf<Keyframe>();
        k->kind = KeyframeKind(kind);
        k->x = x;
        k->y = y;
        lstAddTail(&layer->keyframes, k);
        return k;
    }
    // The colour word of a catalog picture's pixel, as the host converts it.
    uint32_t catalogColour(int number, int x, int y) {
        CatalogPicture* picture = resGetImage(renderTables.catalogImages, number);
        EXPECT_NE(picture, nullptr);
        return picture ? vgRGB2YUV(picture->pixels[y * picture->width + x]) : 0;
    }
    void expectBox(int box, int x0, int y0, int x1, int y1) {
        EXPECT_EQ(canvasOverlay.handleBoxes[box][0], x0) << "box " << box;
        EXPECT_EQ(canvasOverlay.handleBoxes[box][1], y0) << "box " << box;
        EXPECT_EQ(canvasOverlay.handleBoxes[box][2], x1) << "box " << box;
        EXPECT_EQ(canvasOverlay.handleBoxes[box][3], y1) << "box " << box;
    }
    static bool hidden(int box) {
        return canvasOverlay.handleBoxes[box][0] == HANDLE_BOX_HIDDEN &&
               canvasOverlay.handleBoxes[box][1] == HANDLE_BOX_HIDDEN;
    }

    uint32_t white = 0, blue = 0, black = 0;
    std::vector<Layer*> layers;
};

TEST_F(CanvasOverlay, LinesFollowTheBresenhamSteps) {
    struct Case {
        int x0, y0, x1, y1;
        Points pixels;
    } cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},  // a tie steps when going right
        {4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},  // and waits when going left
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},          // y major
        {3, 3, 3, 3, {{3, 3}}},                                  // one pixel
        {2, 5, 2, 1, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},  // straight up
        {6, 0, 0, 6, {{6, 0}, {5, 1}, {4, 2}, {3, 3}, {2, 4}, {1, 5}, {0, 6}}},
    };
    for (const Case& c : cases) {
        Picture canvas = colourPicture(8, 8, GREY);
        startDashedFigure(blue);
        drawDashedLine(canvas.get(), c.x0, c.y0, c.x1, c.y1, 1);
        EXPECT_EQ(changedPixels(canvas, GREY), c.pixels) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(canvasOverlay.dashCounter, c.pixels.size()) << "every pixel counts once";
    }
}

TEST_F(CanvasOverlay, DashesRunOnFromLineToLine) {
    Picture canvas = colourPicture(110, 12, GREY);
    canvasOverlay.dashCounter = 9;  // a figure left over from before
    startDashedFigure(blue);
    drawDashedLine(canvas.get(), 0, 0, 99, 0, 1);  // pixels 1..100
    auto colourOf = [&](int n) { return word(canvas, n - 1, 0); };
    for (int n = 1; n <= 100; ++n) {
        bool isWhite = n <= 20 || (n >= 42 && n <= 62) || n >= 84;
        EXPECT_EQ(colourOf(n), isWhite ? white : blue) << "pixel " << n;
    }
    EXPECT_EQ(canvasOverlay.dashCounter, 16u);
    // The next line of the figure goes on with the same dash: its first pixel
    // redraws the corner, three more are white, then the dash changes.
    drawDashedLine(canvas.get(), 99, 0, 99, 10, 1);
    for (int y = 0; y <= 3; ++y) EXPECT_EQ(word(canvas, 99, y), white) << y;
    for (int y = 4; y <= 10; ++y) EXPECT_EQ(word(canvas, 99, y), blue) << y;

    startDashedFigure(black);  // a new figure starts white again
    EXPECT_EQ(canvasOverlay.dashCounter, 0u);
    EXPECT_EQ(canvasOverlay.dashColour, white);
    EXPECT_EQ(canvasOverlay.dashNextColour, black);
}

TEST_F(CanvasOverlay, PenDotsCoverTheirSquareClippedToTheCanvas) {
    struct Case {
        int x, y, p;
        int left, top, right, bottom;  // expected, inclusive
    } cases[] = {
        {10, 10, 4, 8, 8, 11, 11},   {10, 10, 7, 7, 7, 13, 13}, {10, 10, 1, 10, 10, 10, 10},
        {10, 10, 2, 9, 9, 10, 10},   {0, 0, 7, 0, 0, 3, 3},  // clipped at the top-left
        {19, 15, 4, 17, 13, 19, 15},                         // clipped at the bottom-right
    };
    for (const Case& c : cases) {
        Picture canvas = colourPicture(20, 16, GREY);
        drawPenDot(canvas.get(), c.x, c.y, c.p, white);
        Points expected;
        for (int y = c.top; y <= c.bottom; ++y)
            for (int x = c.left; x <= c.right; ++x) expected.insert({x, y});
        EXPECT_EQ(changedPixels(canvas, GREY), expected) << "pen " << c.p << " at " << c.x << "," << c.y;
    }
    Picture canvas = colourPicture(4, 4, GREY);
    drawPenDot(canvas.get(), -10, 2, 3, white);  // wholly outside
    drawPenDot(canvas.get(), 2, 2, 0, white);
    EXPECT_TRUE(changedPixels(canvas, GREY).empty());
}

TEST_F(CanvasOverlay, IconsCopyOnlyPixelsAboveAlpha230) {
    Picture icon = colourPicture(3, 2, 0x5A5A5AE7u);  // alpha 231
    word(icon.get(), 1, 0) = 0x5A5A5AE6u;             // alpha 230
    word(icon.get(), 2, 1) = 0x20202000u;
    Picture canvas = colourPicture(6, 4, GREY);
    blitIcon(icon.get(), canvas.get(), 2, 1);
    EXPECT_EQ(word(canvas, 2, 1), 0x5A5A5AE7u);
    EXPECT_EQ(word(canvas, 3, 1), GREY);
    EXPECT_EQ(word(canvas, 4, 1), 0x5A5A5AE7u);
    EXPECT_EQ(word(canvas, 3, 2), 0x5A5A5AE7u);
    EXPECT_EQ(word(canvas, 4, 2), GREY);
    EXPECT_EQ(changedPixels(canvas, GREY).size(), 4u);

    // Clipped on every side.
    Picture small = colourPicture(2, 1, GREY);
    blitIcon(icon.get(), small.get(), -2, 0);
    EXPECT_EQ(word(small, 0, 0), 0x5A5A5AE7u);
    EXPECT_EQ(word(small, 1, 0), GREY);
    blitIcon(icon.get(), small.get(), 1, -1);
    EXPECT_EQ(word(small, 1, 0), 0x5A5A5AE7u);
    Picture untouched = colourPicture(2, 2, GREY);
    blitIcon(icon.get(), untouched.get(), 2, 0);
    blitIcon(icon.get(), untouched.get(), 0, -2);
    EXPECT_TRUE(changedPixels(untouched, GREY).empty());
}

TEST_F(CanvasOverlay, IconsComeFromTheCatalogAtTheRequestedSize) {
    OpImage* icon = loadOverlayIcon(ICON_TIMED_KEYFRAME, 32);  // the catalog's own size
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->kind, uint32_t(OP_KIND_COLOUR));
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    CatalogPicture* picture = resGetImage(renderTables.catalogImages, ICON_TIMED_KEYFRAME);
    ASSERT_NE(picture, nullptr);
    for (int i = 0; i < 32 * 32; ++i) {
        const uint32_t rgba = picture->pixels[i];
        const uint32_t got = word(icon, i % 32, i / 32);
        if ((rgba & 0xFF) == 255) {
            ASSERT_EQ(got, vgRGB2YUV(rgba)) << i;
        } else if ((rgba & 0xFF) == 0) {
            ASSERT_EQ(got & 0xFF, 0u) << i;
        }
    }
    opFreeImage(icon);

    OpImage* smaller = loadOverlayIcon(ICON_MOVE, 20);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller->width, 20);
    EXPECT_EQ(smaller->height, 20);
    opFreeImage(smaller);
}

TEST_F(CanvasOverlay, IconLoadingFailuresGiveNoIconAndLeakNothing) {
    for (const char* call : {"vgGetScaledResImage2", "opAllocImage", "opConvertImage"}) {
        hsClearLog();
        hsFailCall(call, 1);
        EXPECT_EQ(loadOverlayIcon(ICON_MOVE, 20), nullptr) << call;
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1) << call;
        EXPECT_EQ(hsLivePictures(), 0) << call;
    }
    EXPECT_EQ(loadOverlayIcon(4321, 20), nullptr);  // not in the catalog
}

TEST_F(CanvasOverlay, SelectionFrameDrawsItsSidesAndSetsThreeHandleBoxes) {
    Layer* layer = newLayer();
    const int16_t frame[10] = {100, 80, 60, 60, 140, 60, 140, 100, 60, 100};  // centre, TL, TR, BR, BL
    std::copy(frame, frame + 10, layer->selectionFrame);
    Picture canvas = colourPicture(200, 160, GREY);
    drawSelectionFrame(canvas.get(), layer, 10, 20);

    // Sides moved by the origin, drawn with the pen of size 2 (a dot covers
    // its point and the pixels left of and above it) from the corner (70, 80)
    // to the right: the first dash is white, blue from the 21st pixel on.
    EXPECT_EQ(word(canvas, 75, 80), white);
    EXPECT_EQ(word(canvas, 75, 79), white);
    EXPECT_EQ(word(canvas, 88, 80), white);
    EXPECT_EQ(word(canvas, 89, 80), blue);  // the 21st dot covers 89 and 90
    EXPECT_EQ(word(canvas, 75, 81), GREY);
    EXPECT_NE(word(canvas, 150, 100), GREY);  // the right side
    EXPECT_NE(word(canvas, 70, 100), GREY);   // the left side, drawn last

    // Handles of 20 pixels (pen size 2) centred on the centre, the
    // bottom-right and the top-right corner; boxes relative to the origin.
    expectBox(BOX_MOVE, 90, 70, 110, 90);
    expectBox(BOX_SIZE, 130, 90, 150, 110);
    expectBox(BOX_ROTATE, 130, 50, 150, 70);
    EXPECT_TRUE(hidden(BOX_TRACKING_MOVE));
    // The move icon's opaque pixels lie at (100, 90) on the canvas.
    OpImage* move = loadOverlayIcon(ICON_MOVE, 20);
    ASSERT_NE(move, nullptr);
    int opaque = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint32_t pixel = word(move, x, y);
            const bool copied = alphaOfWord(pixel) > 230;
            opaque += copied;
            EXPECT_EQ(word(canvas, 100 + x, 90 + y), copied ? pixel : GREY) << x << "," << y;
        }
    EXPECT_GT(opaque, 200);
    opFreeImage(move);

    // A null layer draws nothing and keeps the boxes.
    Picture other = colourPicture(200, 160, GREY);
    drawSelectionFrame(other.get(), nullptr, 10, 20);
    EXPECT_TRUE(changedPixels(other, GREY).empty());
    expectBox(BOX_MOVE, 90, 70, 110, 90);
}

TEST_F(CanvasOverlay, HandleBoxesFollowTheOverlaySize) {
    canvasOverlay.overlaySizeClass = 4;  // icons at 32 pixels
    Layer* layer = newLayer();
    const int16_t frame[10] = {100, 80, 60, 60, 140, 60, 140, 100, 60, 100};
    std::copy(frame, frame + 10, layer->selectionFrame);
    Picture canvas = colourPicture(200, 160, GREY);
    drawSelectionFrame(canvas.get(), layer, 0, 0);
    expectBox(BOX_MOVE, 84, 64, 116, 96);

    // Without its icon a handle still leaves a box of the size asked for.
    hsFailCall("vgGetScaledResImage2", 1);
    drawSelectionFrame(canvas.get(), layer, 0, 0);
    expectBox(BOX_MOVE, 84, 64, 116, 96);
    expectBox(BOX_SIZE, 124, 84, 156, 116);
}

TEST_F(CanvasOverlay, TrackingRegionWithCrossHairAndHandles) {
    Layer* layer = newLayer();
    const int16_t region[4] = {100, 60, 80, 40};
    std::copy(region, region + 4, layer->trackingRegion);
    editorState.currentLayer = layer;
    canvasOverlay.overlaySizeClass = 1;  // one-pixel lines
    Picture canvas = colourPicture(200, 160, GREY);
    drawTrackingRegion(canvas.get(), 10, 20, 2.0, 2.0);

    // Box from (50, 30) to (89, 49) in frame pixels, moved by (10, 20); the
    // first corner is redrawn by the last side.
    EXPECT_EQ(word(canvas, 61, 50), white);
    EXPECT_EQ(word(canvas, 79, 50), white);  // the twentieth pixel
    EXPECT_EQ(word(canvas, 80, 50), black);
    EXPECT_NE(word(canvas, 99, 50), GREY);
    EXPECT_NE(word(canvas, 99, 69), GREY);
    EXPECT_NE(word(canvas, 60, 60), GREY);
    EXPECT_EQ(word(canvas, 100, 60), GREY);
    EXPECT_EQ(word(canvas, 59, 55), GREY);
    // Cross-hair around (trunc(139 / 2), trunc(79 / 2)) - p / 2 + origin =
    // (79, 59), twenty canvas pixels each way.
    for (int x = 59; x <= 99; ++x) EXPECT_NE(word(canvas, x, 59), GREY) << x;
    for (int y = 39; y <= 79; ++y) EXPECT_NE(word(canvas, 79, y), GREY) << y;
    EXPECT_EQ(word(canvas, 58, 59), GREY);
    EXPECT_EQ(word(canvas, 79, 38), GREY);
    // Handles of 14 pixels on the bottom corners.
    expectBox(BOX_TRACKING_MOVE, 43, 42, 57, 56);
    expectBox(BOX_TRACKING_SIZE, 82, 42, 96, 56);
    EXPECT_TRUE(hidden(BOX_MOVE));

    hsClearLog();
    drawTrackingRegion(nullptr, 0, 0, 1.0, 1.0);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    editorState.currentLayer = nullptr;
    drawTrackingRegion(canvas.get(), 0, 0, 1.0, 1.0);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 2);
}

// A motion path of hand-made polylines.
struct HandPath {
    MotionPath path{};
    std::vector<PathSegment> segments;
    std::vector<std::vector<double>> xs, ys;
    explicit HandPath(std::vector<std::vector<std::pair<double, double>>> lines) {
        lstInit(&path.nodes);
        lstInit(&path.segments);
        segments.resize(lines.size());
        for (const auto& line : lines) {
            xs.emplace_back();
            ys.emplace_back();
            for (auto [x, y] : line) {
                xs.back().push_back(x);
                ys.back().push_back(y);
            }
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            segments[i] = PathSegment{};
            segments[i].xs = xs[i].data();
            segments[i].ys = ys[i].data();
            segments[i].count = int32_t(xs[i].size());
            lstAddTail(&path.segments, &segments[i]);
        }
    }
};

// Yellow arrow pixels (low Cb) in the halves around (cx, cy).
struct ArrowSpread {
    int left = 0, right = 0, up = 0, down = 0, total = 0;
};
ArrowSpread arrowSpread(const Picture& canvas, int cx, int cy) {
    ArrowSpread s;
    for (int y = 0; y < canvas->height; ++y)
        for (int x = 0; x < canvas->width; ++x) {
            if (((word(canvas, x, y) >> 16) & 0xFF) >= 100) continue;
            ++s.total;
            if (x < cx) ++s.left;
            if (x > cx) ++s.right;
            if (y < cy) ++s.up;
            if (y > cy) ++s.down;
        }
    return s;
}

TEST_F(CanvasOverlay, MotionPathArrowsPointAlongTheMiddleLine) {
    canvasOverlay.overlaySizeClass = 4;  // arrow of 24 pixels
    // Three samples: the arrow sits on the second line, centred on its middle.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> samples;
        int cx, cy;
    } cases[] = {
        {"right", {{10, 50}, {40, 50}, {70.9, 50}}, 55, 50},
        {"down", {{50, 10}, {50, 40}, {50, 70}}, 50, 55},
        {"left", {{90, 50}, {60, 50}, {30, 50}}, 45, 50},
    };
    for (const Case& c : cases) {
        HandPath hand({c.samples});
        Picture canvas = colourPicture(100, 100, GREY);
        drawMotionPath(&hand.path, canvas.get());
        ArrowSpread s = arrowSpread(canvas, c.cx, c.cy);
        EXPECT_GT(s.total, 40) << c.name;
        // The wide base lies behind the arrow's middle, the tip ahead of it.
        if (std::string(c.name) == "right") {
            EXPECT_GT(s.left, 2 * s.right) << c.name;
        } else if (std::string(c.name) == "down") {
            EXPECT_GT(s.up, 2 * s.down) << c.name;
        } else {
            EXPECT_GT(s.right, 2 * s.left) << c.name;
        }
        // The arrow stays within its 24-pixel icon around the middle.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (((word(canvas, x, y) >> 16) & 0xFF) < 100) {
                    ASSERT_LE(std::abs(x - c.cx), 16) << c.name;
                    ASSERT_LE(std::abs(y - c.cy), 16) << c.name;
                }
        // The lines themselves are dashed in white and blue.
        EXPECT_EQ(word(canvas, int(c.samples[0].first), int(c.samples[0].second)), white) << c.name;
    }
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(CanvasOverlay, ShortPolylinesGetNoArrow) {
    HandPath hand({{{10, 10}, {60, 10}}, {{10, 30}, {30, 30}, {50, 30}, {70, 30}}});
    Picture canvas = colourPicture(80, 50, GREY);
    drawMotionPath(&hand.path, canvas.get());
    ArrowSpread s = arrowSpread(canvas, 0, 0);
    EXPECT_GT(s.total, 0);
    // Only the second polyline (four samples) has one, on its third line.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 80; ++x)
            if (((word(canvas, x, y) >> 16) & 0xFF) < 100) {
                ASSERT_GT(y, 20);
                ASSERT_GT(x, 45);
            }
    // One figure of 51 + 3 x 21 pixels: the dashes run on from the first
    // polyline into the second (20 pixels, then dashes of 21).
    EXPECT_EQ(canvasOverlay.dashCounter, 9u);
    EXPECT_EQ(canvasOverlay.dashColour, blue);

    Picture none = colourPicture(10, 10, GREY);
    drawMotionPath(nullptr, none.get());  // no path, nothing drawn
    drawMotionPath(&hand.path, nullptr);
    EXPECT_TRUE(changedPixels(none, GREY).empty());
}

TEST_F(CanvasOverlay, TurnedArrowThatCannotBeMadeIsLeftOut) {
    HandPath hand({{{50, 10}, {50, 40}, {50, 70}}});
    Picture canvas = colourPicture(100, 100, GREY);
    hsFailCall("opAllocImage", 2);  // the header is the first, the turned copy the second
    drawMotionPath(&hand.path, canvas.get());
    EXPECT_EQ(arrowSpread(canvas, 0, 0).total, 0);
    EXPECT_NE(word(canvas, 50, 70), GREY);  // the line is still drawn
    EXPECT_EQ(hsLivePictures(), 1);         // the canvas only
}

TEST_F(CanvasOverlay, BuiltMotionPathIsDrawnAlongItsPolylines) {
    frameWidth = 720;
    frameHeight = 576;
    frameAspect = 1067;
    Layer* layer = newDefaultLayer(SOURCE_COLOUR, 720, 576, 21);
    layers.push_back(layer);
    layer->startFrame = 0;
    layer->endFrame = 20;
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    first->frame = 0;
    first->x = 100;
    first->y = 100;
    Keyframe* last = allocRecordOf<Keyframe>();
    initNewKeyframe(last, 720, 576, 20);
    last->x = 600;
    last->y = 400;
    lstAddTail(&layer->keyframes, last);
    ASSERT_EQ(rebuildLayerPath(layer), 0);
    const auto* line = static_cast<const PathSegment*>(lstGetFirst(&layer->motionPath->segments));
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->count, 3);

    Picture canvas = colourPicture(int(line->maxX) + 40, int(line->maxY) + 40, GREY);
    drawMotionPath(layer->motionPath, canvas.get());
    EXPECT_EQ(word(canvas, int(line->xs[0]), int(line->ys[0])), white);
    for (int i = 0; i < line->count; ++i)
        ASSERT_NE(word(canvas, int(line->xs[i]), int(line->ys[i])), GREY) << "sample " << i;
    // The arrow sits on the middle line of the polyline.
    const int mid = line->count / 2;
    const int cx = int((line->xs[mid] + line->xs[mid + 1]) / 2), cy = int((line->ys[mid] + line->ys[mid + 1]) / 2);
    ArrowSpread s = arrowSpread(canvas, cx, cy);
    EXPECT_GT(s.total, 10);
    EXPECT_GT(s.left, s.right);  // pointing right and down, the way the path goes
    EXPECT_GT(s.up, s.down);
}

TEST_F(CanvasOverlay, KeyframeMarkersInTimeMode) {
    Layer* layer = newLayer();
    Keyframe* first = addKeyframe(layer, KEYFRAME_TIMED, 100, 100);
    addKeyframe(layer, KEYFRAME_PATH, 200, 100);
    addKeyframe(layer, KEYFRAME_TIMED, 300, 100);
    editorState.currentLayer = layer;
    editorState.currentKeyframe = first;
    editorState.editorMode = MODE_TIME;
    for (int box = 0; box < HANDLE_BOX_COUNT; ++box)
        canvasOverlay.handleBoxes[box][0] = canvasOverlay.handleBoxes[box][1] = 1;

    Picture canvas = colourPicture(200, 100, GREY);
    drawKeyframeMarkers(layer, canvas.get(), 5, 7, 2.0, 2.0, 1);
    EXPECT_EQ(canvasOverlay.markerOffset[0], 5);
    EXPECT_EQ(canvasOverlay.markerOffset[1], 7);
    EXPECT_EQ(canvasOverlay.markerScale[0], 2.0);
    EXPECT_EQ(canvasOverlay.markerScale[1], 2.0);
    EXPECT_EQ(canvasOverlay.markerIconSize[0], 20);
    EXPECT_EQ(canvasOverlay.markerIconSize[1], 20);
    EXPECT_TRUE(hidden(BOX_SIZE));
    EXPECT_TRUE(hidden(BOX_ROTATE));
    EXPECT_FALSE(hidden(BOX_TRACKING_MOVE));
    // The current keyframe's marker box is the move box.
    expectBox(BOX_MOVE, 40, 40, 60, 60);

    // Marker middles at (x / 2 + 5, y / 2 + 7): the current timed keyframe,
    // a path keyframe and a timed keyframe, each in its own icon.
    const uint32_t currentTimed = catalogColour(ICON_CURRENT_TIMED_KEYFRAME, 16, 16);
    const uint32_t path = catalogColour(ICON_PATH_KEYFRAME, 16, 16);
    const uint32_t timed = catalogColour(ICON_TIMED_KEYFRAME, 16, 16);
    EXPECT_NE(currentTimed, timed);
    EXPECT_EQ(word(canvas, 55, 57), currentTimed);
    EXPECT_EQ(word(canvas, 105, 57), path);
    EXPECT_EQ(word(canvas, 155, 57), timed);
    EXPECT_EQ(word(canvas, 55, 80), GREY);
    EXPECT_EQ(hsLivePictures(), 1);  // the icons are freed again
}

TEST_F(CanvasOverlay, KeyframeMarkersInLayerMode) {
    Layer* layer = newLayer();
    Keyframe* first = addKeyframe(layer, KEYFRAME_TIMED, 100, 100);
    Keyframe* path = addKeyframe(layer, KEYFRAME_PATH, 200, 100);
    editorState.currentLayer = layer;
    editorState.currentKeyframe = first;
    editorState.editorMode = MODE_LAYERS;
    const uint32_t timed = catalogColour(ICON_TIMED_KEYFRAME, 16, 16);
    const uint32_t currentPath = catalogColour(ICON_CURRENT_PATH_KEYFRAME, 16, 16);

    // The current timed keyframe is left out unless asked for, and then drawn
    // as an ordinary marker; it sets no box.
    Picture canvas = colourPicture(200, 100, GREY);
    drawKeyframeMarkers(layer, canvas.get(), 0, 0, 2.0, 2.0, 0);
    EXPECT_EQ(word(canvas, 50, 50), GREY);
    EXPECT_TRUE(hidden(BOX_MOVE));
    drawKeyframeMarkers(layer, canvas.get(), 0, 0, 2.0, 2.0, 1);
    EXPECT_EQ(word(canvas, 50, 50), timed);
    EXPECT_TRUE(hidden(BOX_MOVE));
    EXPECT_TRUE(hidden(BOX_SIZE) && hidden(BOX_ROTATE));

    // A current path keyframe is drawn as such and sets the move box.
    editorState.currentKeyframe = path;
    canvasOverlay.handleBoxes[BOX_SIZE][0] = canvasOverlay.handleBoxes[BOX_SIZE][1] = 3;
    drawKeyframeMarkers(layer, canvas.get(), 0, 0, 2.0, 2.0, 0);
    EXPECT_EQ(word(canvas, 100, 50), currentPath);
    expectBox(BOX_MOVE, 90, 40, 110, 60);
    EXPECT_FALSE(hidden(BOX_SIZE));  // only time mode hides them

    // No canvas: nothing, not even the marker placement.
    drawKeyframeMarkers(layer, nullptr, 9, 9, 3.0, 3.0, 1);
    EXPECT_EQ(canvasOverlay.markerOffset[0], 0);
    EXPECT_EQ(canvasOverlay.markerScale[0], 2.0);
}

// A GUI text buffer of w x h pixels, 2 bytes each, with a row step of
// `rowBytes`, the pixel (i, j) holding value(i, j) as two bytes.
std::vector<uint8_t> guiBuffer(int w, int h, int rowBytes, uint16_t (*value)(int, int)) {
    std::vector<uint8_t> bytes(size_t(rowBytes) * size_t(h), 0xEE);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            uint16_t v = value(i, j);
            std::memcpy(&bytes[size_t(j) * size_t(rowBytes) + size_t(2 * i)], &v, 2);
        }
    return bytes;
}

TEST_F(CanvasOverlay, GuiBufferInRgb565IsClippedToTheCanvas) {
    hostJson["monitor"] = 1;
    loadHost();
    // Column 5 red, 6 green, 7 blue, the rest white; row 1 black.
    auto value = [](int i, int j) -> uint16_t {
        if (j == 1) return 0x0000;
        return i == 5 ? 0xF800 : i == 6 ? 0x07E0 : i == 7 ? 0x001F : 0xFFFF;
    };
    std::vector<uint8_t> buffer = guiBuffer(8, 2, 20, value);
    Picture canvas = colourPicture(12, 6, GREY);
    // Placed 5 columns to the left of the canvas: column 5 lands on column 0.
    blitGuiBuffer(buffer.data(), 20, static_cast<uint32_t*>(canvas->data), canvas->rowStep, -5, 2, 8, 2, 12, 6);
    EXPECT_EQ(word(canvas, 0, 2), vgRGB2YUV(0xF80000FFu));
    EXPECT_EQ(word(canvas, 1, 2), vgRGB2YUV(0x00FC00FFu));
    EXPECT_EQ(word(canvas, 2, 2), vgRGB2YUV(0x0000F8FFu));
    EXPECT_EQ(word(canvas, 0, 3), vgRGB2YUV(0x000000FFu));
    EXPECT_EQ(word(canvas, 3, 2), GREY);
    EXPECT_EQ(changedPixels(canvas, GREY).size(), 6u);

    // Cut at the canvas size the caller gives, and at the top.
    Picture wide = colourPicture(12, 6, GREY);
    blitGuiBuffer(buffer.data(), 20, static_cast<uint32_t*>(wide->data), wide->rowStep, 8, -1, 8, 2, 10, 6);
    Points expected = {{8, 0}, {9, 0}};
    EXPECT_EQ(changedPixels(wide, GREY), expected);
    EXPECT_EQ(word(wide, 8, 0), vgRGB2YUV(0x000000FFu));
    blitGuiBuffer(buffer.data(), 20, static_cast<uint32_t*>(wide->data), wide->rowStep, 10, 0, 8, 2, 10, 6);
    blitGuiBuffer(buffer.data(), 20, static_cast<uint32_t*>(wide->data), wide->rowStep, -8, 0, 8, 2, 10, 6);
    EXPECT_EQ(changedPixels(wide, GREY), expected);
}

TEST_F(CanvasOverlay, GuiBufferInUyvyTakesChromaFromThePair) {
    ASSERT_EQ(vgGetDefaultMonitor(), 2);
    // Pair k (columns 2k, 2k + 1) stores U = 0x40 + k, Y0 = 0x10 * (2k + 1),
    // V = 0x80 + k, Y1 = 0x10 * (2k + 2); rows differ by 1 in luma.
    auto value = [](int i, int j) -> uint16_t {
        const int k = i / 2;
        const int chroma = i % 2 == 0 ? 0x40 + k : 0x80 + k;
        const int luma = 0x10 * (i + 1) + j;
        return uint16_t(chroma | luma << 8);  // bytes chroma, luma
    };
    std::vector<uint8_t> buffer = guiBuffer(8, 3, 16, value);
    Picture canvas = colourPicture(6, 4, GREY);
    blitGuiBuffer(buffer.data(), 16, static_cast<uint32_t*>(canvas->data), canvas->rowStep, -5, -1, 8, 3, 6, 4);
    // Column 5 is the second pixel of pair 2; buffer row 1 lands on row 0.
    EXPECT_EQ(word(canvas, 0, 0), yuva(0x61, 0x42, 0x82, 0xFF));
    EXPECT_EQ(word(canvas, 1, 0), yuva(0x71, 0x43, 0x83, 0xFF));
    EXPECT_EQ(word(canvas, 2, 0), yuva(0x81, 0x43, 0x83, 0xFF));
    EXPECT_EQ(word(canvas, 2, 1), yuva(0x82, 0x43, 0x83, 0xFF));
    EXPECT_EQ(word(canvas, 3, 0), GREY);
    EXPECT_EQ(word(canvas, 0, 2), GREY);
    EXPECT_EQ(changedPixels(canvas, GREY).size(), 6u);
}

TEST_F(CanvasOverlay, HidingAHandleBoxSetsItsFirstPair) {
    canvasOverlay.handleBoxes[BOX_ROTATE][0] = 1;
    canvasOverlay.handleBoxes[BOX_ROTATE][1] = 2;
    canvasOverlay.handleBoxes[BOX_ROTATE][2] = 3;
    hideHandleBox(BOX_ROTATE);
    EXPECT_TRUE(hidden(BOX_ROTATE));
    EXPECT_EQ(canvasOverlay.handleBoxes[BOX_ROTATE][2], 3);
    hideHandleBox(HANDLE_BOX_COUNT);  // out of range: ignored
}

}  // namespace
