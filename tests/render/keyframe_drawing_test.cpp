// Layers drawn at a keyframe: the keyframe each layer is drawn at, the
// number labels, outlines upright or turned, the bordered box, a box under
// a canvas pixel and a path keyframe's look.
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "common/layer_builder.h"
#include "host/vg.h"
#include "host/xcs.h"
#include "model/memory.h"
#include "render/canvas_overlay.h"
#include "render/editor_composers.h"
#include "render/keyframe_drawing.h"
#include "render/path/path_build.h"
#include "render/render_fixture.h"

namespace {

// Draws coloured layers on a grey 360 x 288 canvas through the canvas composer, the single-layer
// renderer and the outline drawer, then checks the result pixel by pixel. The fixture's view tells
// the drawing code which layer and keyframe are current, so a test that needs a current layer sets
// it before drawing. Expected labels are not stored but drawn anew with the host's own calls and
// compared with the picture. Layers are placed by their centre: 100 x 80 at (70, 100) has its
// corner at (20, 60). Each test calls finishLayers after building its layers and before drawing.
class KeyframeDrawing : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Screen and project frame share one size, so at scale 1.0 a layer coordinate is also a
        // canvas pixel and the tests can name corners directly.
        hostJson["screen"] = {{"width", 360}, {"height", 288}, {"aspect", 1000}};
        useFrame(360, 288);
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = GREY;
        project.showLayerNumbers = 1;
        labelWidth = vgConvertGadgetWidth(32);
        labelHeight = vgGetFontHeightMonitor(vgGetDefaultMonitor()) + vgGetAddHeight() + 4;
    }
    static uint32_t at(const Picture& p, int x, int y) { return pixelAt(p.get(), x, y); }
    // The label of a number as the host draws it into a UYVY buffer, as
    // colour words, row by row.
    std::vector<uint32_t> hostLabel(int number) const {
        std::vector<uint8_t> buffer(size_t(labelWidth) * size_t(labelHeight) * 2);
        vgSetColorRGB(0x69EA7FFF);
        // The fill takes the last column and row, the text call below takes a width and height.
        // The fill comes first because the text is drawn over it.
        vgRectFillBuffer(0, 0, 0, buffer.data(), labelWidth, 0, 0, 0, labelWidth - 1, labelHeight - 1, 3, 0);
        // One character is made from the number, so this works for 0 to 9 only.
        const std::u16string text = std::u16string(1, char16_t(u'0' + number));
        vgSetColorRGB(0xFF);
        vgBoxTextBuffer(0, 0, 0, buffer.data(), labelWidth, text.c_str(), 0, 0, labelWidth, labelHeight, 0x52);
        std::vector<uint32_t> words;
        for (int y = 0; y < labelHeight; ++y)
            for (int x = 0; x < labelWidth; ++x) {
                // Two neighbouring pixels share four bytes, U Y0 V Y1. For x = 5 the pair starts
                // at byte 8 of the row and the pixel's own Y is pair[3], while U and V come from
                // the shared pair[0] and pair[2]. The word is packed as Y, U, V and a full last
                // byte to match what pixelAt returns.
                const uint8_t* pair = &buffer[size_t(y) * size_t(labelWidth) * 2 + size_t(x / 2) * 4];
                words.push_back(uint32_t(pair[1 + 2 * (x % 2)]) << 24 | uint32_t(pair[0]) << 16 |
                                uint32_t(pair[2]) << 8 | 0xFF);
            }
        return words;
    }
    // How many label pixels (from `inset` on) at (x, y) of the picture
    // differ from the host's label of the number.
    int labelDifferences(const Picture& p, int x, int y, int number, int inset = 0) const {
        const std::vector<uint32_t> label = hostLabel(number);
        int differences = 0;
        // The inset trims the top rows and left columns alone; the right and bottom edges are
        // still compared in full.
        for (int row = inset; row < labelHeight; ++row)
            for (int column = inset; column < labelWidth; ++column)
                if (at(p, x + column, y + row) != label[size_t(row) * size_t(labelWidth) + size_t(column)])
                    ++differences;
        return differences;
    }
    int labelWidth = 0, labelHeight = 0;
    EditorView view;
};

TEST_F(KeyframeDrawing, LayerNumbersRunFromTheTopmostLayer) {
    // If the host drew both digits alike, the comparisons below could not tell a wrong number from
    // a right one.
    ASSERT_NE(hostLabel(1), hostLabel(3));
    Layer* first = addColourLayer(RED, 70, 100, 100, 80);
    Layer* second = addColourLayer(RED, 180, 100, 100, 80);
    Layer* third = addColourLayer(RED, 290, 100, 100, 80);
    Layer* small = addColourLayer(RED, 180, 220, 40, 20);
    finishLayers();
    view.currentLayer = second;
    view.currentKeyframe = firstKey(second);
    Picture p(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
    ASSERT_NE(p, nullptr);
    // Labels at the top-left corners of the layers; the current layer's
    // selection frame dashes over its label's edge.
    EXPECT_EQ(labelDifferences(p, 20, 60, 1), 0);
    EXPECT_EQ(labelDifferences(p, 130, 60, 2, 4), 0);
    EXPECT_EQ(labelDifferences(p, 240, 60, 3), 0);
    EXPECT_NE(labelDifferences(p, 240, 60, 1), 0);
    // Entry 2 of the frame is the left edge: 290 - 100 / 2 = 240.
    EXPECT_EQ(third->selectionFrame[2], 240);
    // Too small for the label box: none.
    EXPECT_EQ(at(p, 161, 211), RED);
    EXPECT_EQ(small->selectionFrame[2], 160);

    // Without numbers, with a current path keyframe, and in tracking mode: none.
    struct Case {
        const char* name;
        uint32_t numbers, mode;
        bool pathKeyframe;
    };
    // A second timed keyframe at the same place closes the segment, so the path keyframe lies
    // between two timed ones and the layer does not move from (180, 100).
    addKey(second, 20, 180, 100);
    Keyframe* path = insertTestKeyframe(second, firstKey(second), KEYFRAME_PATH, 0);
    path->x = 180;
    path->y = 100;
    finishLayers();
    for (const Case& c : {Case{"numbers off", 0, MODE_LAYERS, false}, Case{"path keyframe", 1, MODE_LAYERS, true},
                          Case{"tracking", 1, MODE_TRACKING, false}}) {
        SCOPED_TRACE(c.name);
        project.showLayerNumbers = c.numbers;
        view.editorMode = EditorMode(c.mode);
        view.currentLayer = c.mode == MODE_TRACKING ? first : second;
        view.currentKeyframe = c.pathKeyframe ? path : firstKey(view.currentLayer);
        Picture q(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
        // Both points lie 10 pixels in from a layer's corner, where its label would start, so
        // plain red means no label. In tracking mode the third layer is not drawn at all and the
        // background shows, while the current layer still is.
        EXPECT_EQ(at(q, 250, 70), c.mode == MODE_TRACKING ? GREY : RED);
        EXPECT_EQ(at(q, 30, 70), RED);
    }
}

TEST_F(KeyframeDrawing, LabelBufferThatCannotBeMadeLeavesTheLabelOut) {
    Layer* first = addColourLayer(RED, 70, 100, 100, 80);
    Layer* second = addColourLayer(RED, 180, 100, 100, 80);
    finishLayers();
    view.currentLayer = first;
    view.currentKeyframe = firstKey(first);
    Picture canvas = colourPicture(360, 288, GREY);
    // Only the next record allocation fails. The first call must log one error and still draw the
    // layer; the second call, with memory back, draws the label. The layer is not the current one,
    // so no selection frame covers the label and no inset is needed.
    failNthRecordAllocation(1);
    hsClearLog();
    renderLayerAtKeyframe(canvas.get(), second, 1, 0, 0, 2, 1.0, 1.0, view);
    EXPECT_EQ(hsLogCount(4), 1);
    EXPECT_EQ(at(canvas, 135, 65), RED) << "no label, the layer drawn";
    renderLayerAtKeyframe(canvas.get(), second, 1, 0, 0, 2, 1.0, 1.0, view);
    EXPECT_EQ(labelDifferences(canvas, 130, 60, 2), 0);
}

TEST_F(KeyframeDrawing, OutlinesAreUprightButForTheCurrentLayerTurned) {
    Layer* layer = addColourLayer(RED, 180, 144, 100, 60);
    layer->showPictureOnCanvas = 0;
    firstKey(layer)->rotation = 30.0;
    finishLayers();
    const std::pair<int, int> uprightCorners[4] = {{130, 114}, {130, 174}, {230, 174}, {230, 114}};
    // The top-left corner turned by 30 degrees either way about the centre.
    auto turnedCorner = [](double degrees) {
        // Rotates the offset (-50, -30) from the centre (180, 144). For 30 degrees this gives
        // about (152, 93), for -30 degrees about (122, 143). The caller accepts either, so the
        // test does not depend on which way a positive angle turns.
        const double a = degrees * 3.141592654 / 180.0;
        return std::make_pair(int(std::lround(180 - 50 * std::cos(a) + 30 * std::sin(a))),
                              int(std::lround(144 - 50 * std::sin(a) - 30 * std::cos(a))));
    };
    auto near = [](const Points& points, std::pair<int, int> p) {
        // Two pixels of slack each way absorb the rounding of the drawn line.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (points.count({p.first + dx, p.second + dy})) return true;
        return false;
    };

    Picture other = colourPicture(360, 288, GREY);
    // No layer is current yet, so the 30 degree rotation must be ignored. The last two flags are
    // dragging and rotating.
    drawLayerOutlineAtKeyframe(other.get(), layer, 0, 0, 0, 0, 0, 1.0, 1.0, view);
    const Points drawn = changedPixels(other, GREY);
    for (auto corner : uprightCorners) EXPECT_TRUE(drawn.count(corner)) << corner.first << "," << corner.second;

    view.currentLayer = layer;
    view.currentKeyframe = firstKey(layer);
    Picture notDragged = colourPicture(360, 288, GREY);
    // The current layer's outline appears only during a drag; the rotating flag alone draws
    // nothing.
    drawLayerOutlineAtKeyframe(notDragged.get(), layer, 0, 0, 0, 0, 1, 1.0, 1.0, view);
    EXPECT_TRUE(changedPixels(notDragged, GREY).empty());

    Picture dragged = colourPicture(360, 288, GREY);
    drawLayerOutlineAtKeyframe(dragged.get(), layer, 0, 0, 0, 1, 0, 1.0, 1.0, view);
    EXPECT_EQ(changedPixels(dragged, GREY).size(), drawn.size()) << "dragged, not rotating: upright";

    Picture rotating = colourPicture(360, 288, GREY);
    drawLayerOutlineAtKeyframe(rotating.get(), layer, 0, 0, 0, 1, 1, 1.0, 1.0, view);
    const Points turned = changedPixels(rotating, GREY);
    // Both possible turned corners are far from the upright one, so a hit here would mean the
    // rotation was not applied.
    EXPECT_FALSE(turned.count({130, 114}));
    EXPECT_TRUE(near(turned, turnedCorner(30.0)) || near(turned, turnedCorner(-30.0)));
}

TEST_F(KeyframeDrawing, BorderWidensTheOutlinedBox) {
    Layer* layer = addColourLayer(RED, 180, 144, 110, 70);
    layer->showPictureOnCanvas = 0;
    layer->style.border.on = 1;
    layer->style.border.width = 10;
    finishLayers();
    Picture canvas = colourPicture(360, 288, GREY);
    drawLayerOutlineAtKeyframe(canvas.get(), layer, 10, 20, 0, 0, 0, 1.0, 1.0, view);
    // 110 x 70: bw 11 lowered to 10, bh 7 to 6, so 6 on each side.
    EXPECT_EQ(layer->selectionValid, 1u);
    // Width 110 + 2 * 6 = 122 and height 70 + 2 * 6 = 82. Differences are compared, so the drawing
    // offset of 10, 20 cancels out.
    EXPECT_EQ(layer->selectionFrame[4] - layer->selectionFrame[2], 122);
    EXPECT_EQ(layer->selectionFrame[9] - layer->selectionFrame[3], 82);
    // The widened box starts at (119, 103); with the offset its corner is drawn at (129, 123).
    EXPECT_NE(at(canvas, 180 - 61 + 10, 144 - 41 + 20), GREY);
}

TEST_F(KeyframeDrawing, BoxUnderACanvasPixelDrawsNothingButKeepsItsFrame) {
    Layer* layer = addColourLayer(RED, 180, 144, 100, 80);
    finishLayers();
    Picture canvas = colourPicture(360, 288, GREY);
    // Cleared first, so that the 1 checked below can only come from this drawing call.
    layer->selectionValid = 0;
    // The scale divides: 100 / 200 and 80 / 200 are both less than one pixel.
    renderLayerAtKeyframe(canvas.get(), layer, 1, 0, 0, 0, 200.0, 200.0, view);
    EXPECT_TRUE(changedPixels(canvas, GREY).empty());
    EXPECT_EQ(layer->selectionValid, 1u);
    EXPECT_EQ(layer->selectionFrame[0], 0);
    EXPECT_EQ(layer->selectionFrame[4] - layer->selectionFrame[2], 0);
}

TEST_F(KeyframeDrawing, PathKeyframeTakesItsPlaceAndTheSizeOfItsNearestFrame) {
    Layer* layer = addColourLayer(RED, 60, 144, 40, 40);
    // The layer grows from 40 to 120 over 20 frames, so the drawn width tells which frame's size
    // was used.
    Keyframe* last = addKey(layer, 20, 300, 144);
    last->width = 120;
    last->height = 120;
    Keyframe* path = insertTestKeyframe(layer, firstKey(layer), KEYFRAME_PATH, 0);
    path->x = 180;
    path->y = 60;
    finishLayers();
    view.currentLayer = layer;
    view.currentKeyframe = path;
    const int32_t t = findNearestPathFrame(layer, path);
    // At either end the size would equal a timed keyframe's, and the test would not show that it
    // was interpolated.
    ASSERT_GT(t, 0);
    ASSERT_LT(t, 20);
    // The size grows by 4 a frame, so t = 10 would give 40 + 40 = 80.
    const int side = 40 + int(80 * t / 20);  // the size by frame at t
    Picture canvas = colourPicture(360, 288, GREY);
    renderLayerAtKeyframe(canvas.get(), layer, 1, 0, 0, 0, 1.0, 1.0, view);
    const Points drawn = changedPixels(canvas, GREY);
    // Starting values outside the canvas make an empty row fail: the width would come out as -360.
    int left = 360, right = -1;
    for (auto p : drawn)
        if (p.second == 60) {
            // Row 60 passes through the path keyframe's centre, so it crosses the box at its full
            // width.
            left = std::min(left, p.first);
            right = std::max(right, p.first);
        }
    EXPECT_NEAR(right - left + 1, side, 2);
    EXPECT_NEAR((left + right) / 2, 180, 1);
}

}  // namespace
