// The layer renderer: one layer drawn into a picture, checked by pixel values
// at chosen points, and every way a layer is left out.
#include <functional>

#include <opencv2/imgcodecs.hpp>

#include "render/layer_renderer.h"
#include "render/render_fixture.h"

namespace {

class LayerRenderer : public RenderTest {
protected:
    // Renders the layer at frame 0 for the output into a grey 180 x 144 target.
    Picture render(const Layer* layer, double sx = 1.0, double sy = 1.0, uint32_t field = 0, int position = 0) {
        Picture target = colourPicture(frameWidth, frameHeight, GREY);
        renderLayerAtField(::LayerRenderer::Output, target.get(), layer, field, position, sx, sy);
        return target;
    }
    // The columns of row y that differ from the background.
    static int drawnColumns(const Picture& p, int y) {
        int count = 0;
        for (int x = 0; x < p->width; ++x) count += word(p, x, y) != GREY;
        return count;
    }
    // A solid black shadow 5 (20 pixels at sx = 1) away in the direction.
    static void hardShadow(Layer* layer, int32_t direction) {
        layer->style.shadow.on = 1;
        layer->style.shadow.distance = 5;
        layer->style.shadow.direction = ShadowDirection(direction);
        layer->style.softness.shadow = 0;
        layer->style.shadow.colour = BLACK;
    }
    // How many pictures one render of the layer allocates.
    int allocationsPerRender(const Layer* layer) {
        Picture target = colourPicture(frameWidth, frameHeight, GREY);
        const int before = hsCallCount("opAllocImage");
        renderLayerAtField(::LayerRenderer::Output, target.get(), layer, 0, 0, 1.0, 1.0);
        return hsCallCount("opAllocImage") - before;
    }
    static bool untouched(const Picture& p) {
        for (int y = 0; y < p->height; ++y)
            if (drawnColumns(p, y)) return false;
        return true;
    }
};

TEST_F(LayerRenderer, ColourLayerFillsItsBoxCentredOnItsPosition) {
    Layer* layer = addColourLayer(RED, 90, 72, 40, 30);
    finishLayers();
    Picture p = render(layer);
    EXPECT_EQ(word(p, 90, 72), RED);
    EXPECT_EQ(word(p, 70, 57), RED);   // top-left corner: (90 - 20, 72 - 15)
    EXPECT_EQ(word(p, 109, 86), RED);  // bottom-right corner
    EXPECT_EQ(word(p, 69, 72), GREY);
    EXPECT_EQ(word(p, 110, 72), GREY);
    EXPECT_EQ(word(p, 90, 56), GREY);
    EXPECT_EQ(word(p, 90, 87), GREY);
}

TEST_F(LayerRenderer, DrawnSizeIsTruncatedEvenAndAtLeastTwo) {
    struct Case {
        int width;
        double sx;
        int drawn;
    } cases[] = {{120, 1.0, 120}, {120, 3.0, 40}, {101, 1.0, 102}, {1, 3.0, 2}, {200, 3.0, 66}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at sx " << c.sx);
        freeProjectLayers(&project);
        Layer* layer = addColourLayer(RED, int(90 * c.sx), 72, c.width, 20);
        finishLayers();
        Picture p = render(layer, c.sx, 1.0);
        EXPECT_EQ(drawnColumns(p, 72), c.drawn);
        EXPECT_EQ(word(p, 90 - c.drawn / 2, 72), RED);
    }
}

TEST_F(LayerRenderer, BorderOfColourAndOfTexture) {
    // 100 x 60 with 10 %: Bx = 10, By = 6, B = 6, a ring 6 pixels wide.
    Layer* layer = addColourLayer(RED, 90, 72, 100, 60);
    layer->style.border.on = 1;
    layer->style.border.width = 10;
    layer->style.border.fill = BORDER_COLOUR;
    layer->style.border.colour = BLUE;
    finishLayers();
    Picture p = render(layer);
    EXPECT_EQ(word(p, 90, 72), RED);
    EXPECT_EQ(word(p, 40, 72), RED);   // the shape's own left column
    EXPECT_EQ(word(p, 37, 72), BLUE);  // inside the ring
    EXPECT_EQ(word(p, 34, 72), BLUE);  // its outer column
    EXPECT_EQ(word(p, 33, 72), GREY);
    EXPECT_EQ(word(p, 90, 38), BLUE);  // above the shape
    EXPECT_EQ(word(p, 90, 41), BLUE);

    // A texture fills the same ring.
    cv::Mat yellow(16, 16, CV_8UC3, cv::Scalar(0, 255, 255));
    layer->style.border.fill = BORDER_TEXTURE;
    layer->style.border.texture = homePicture("ring.png", yellow);
    p = render(layer);
    EXPECT_TRUE(nearColour(word(p, 37, 72), colourWordOf(cv::Scalar(0, 255, 255)), 1));
    EXPECT_EQ(word(p, 90, 72), RED);

    // 1 % of 50 x 50 is no border at all.
    firstKey(layer)->width = firstKey(layer)->height = 50;
    layer->style.border.width = 1;
    p = render(layer);
    EXPECT_EQ(drawnColumns(p, 72), 50);
}

TEST_F(LayerRenderer, ShadowOffsetByDirectionAndDistance) {
    // Distance 5 is 20 pixels at sx = 1; the 40 x 30 layer's shadow is a
    // solid copy of its shape under it.
    struct Case {
        int32_t direction;
        int signX, signY;
    } cases[] = {{1, 0, -1}, {2, 1, -1}, {3, 1, 0},   {4, 1, 1},   {5, 0, 1},
                 {6, -1, 1}, {7, -1, 0}, {8, -1, -1}, {0, -1, -1}, {9, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        freeProjectLayers(&project);
        Layer* layer = addColourLayer(RED, 90, 72, 40, 30);
        hardShadow(layer, c.direction);
        finishLayers();
        Picture p = render(layer);
        EXPECT_EQ(word(p, 90, 72), RED);
        EXPECT_EQ(word(p, 90 + 30 * c.signX, 72 + 25 * c.signY), BLACK);
        EXPECT_EQ(word(p, 90 - 30 * c.signX - 30 * (c.signX == 0), 72 - 25 * c.signY - 25 * (c.signY == 0)), GREY);
    }
}

TEST_F(LayerRenderer, ShadowOffsetFollowsTheScaleAndIsEven) {
    // Distance 5 at sx = 1.5: trunc(13.33) = 13, raised to 14.
    Layer* layer = addColourLayer(RED, 135, 72, 60, 30);  // drawn 40 x 30 at (90, 72)
    hardShadow(layer, 3);
    finishLayers();
    Picture p = render(layer, 1.5, 1.0);
    EXPECT_EQ(word(p, 109, 72), RED);
    EXPECT_EQ(word(p, 110 + 13, 72), BLACK);  // the shadow's right edge: 110 + 14 - 1
    EXPECT_EQ(word(p, 110 + 14, 72), GREY);
}

TEST_F(LayerRenderer, OpacityBlendsTheLayerAndItsCaption) {
    Layer* layer = addColourLayer(RED, 90, 72, 40, 30);
    firstKey(layer)->opacity = 128;
    finishLayers();
    Picture p = render(layer);
    EXPECT_EQ(word(p, 90, 72), blendOver(RED, GREY, 128));
    EXPECT_NE(word(p, 90, 72), RED);

    // Opacity 0 leaves nothing of the layer, but a shadow that does not use
    // the opacity is still drawn at full strength.
    firstKey(layer)->opacity = 0;
    hardShadow(layer, 4);
    layer->style.shadow.usesOpacity = 0;
    p = render(layer);
    EXPECT_EQ(word(p, 80, 62), GREY);
    EXPECT_EQ(word(p, 120, 97), BLACK);
}

TEST_F(LayerRenderer, RotatedLayerTurnsItsCorners) {
    // 60 x 40 turned by 90 degrees stands 40 wide and 60 high.
    Layer* layer = addColourLayer(RED, 90, 72, 60, 40);
    firstKey(layer)->rotation = 90.0;
    finishLayers();
    Picture p = render(layer);
    EXPECT_EQ(word(p, 90, 72), RED);
    EXPECT_EQ(word(p, 90 + 25, 72), GREY);  // was inside the unturned box
    EXPECT_EQ(word(p, 90, 72 + 25), RED);   // was outside it
    EXPECT_EQ(word(p, 90, 72 - 25), RED);

    // At 45 degrees the unturned corner is empty and the turned one reaches
    // down to about 35 pixels below the centre.
    firstKey(layer)->rotation = 45.0;
    p = render(layer);
    EXPECT_EQ(word(p, 90 + 28, 72 + 18), GREY);
    EXPECT_EQ(word(p, 90, 72 + 25), RED);
    EXPECT_EQ(word(p, 90 + 25, 72), RED);
    EXPECT_EQ(word(p, 90 + 25, 72 + 25), GREY);
}

// A flat layer keeps its colour wherever it is turned to: every pixel of
// the 31 x 31 square about its centre is exactly the layer's colour.
TEST_F(LayerRenderer, TurnedFlatLayerKeepsItsColour) {
    Layer* layer = addColourLayer(RED, 90, 72, 60, 50);
    finishLayers();
    for (double angle : {90.0, 180.0, 30.0, -45.0}) {
        SCOPED_TRACE(angle);
        firstKey(layer)->rotation = angle;
        Picture p = render(layer);
        int kept = 0;
        for (int y = 72 - 15; y <= 72 + 15; ++y)
            for (int x = 90 - 15; x <= 90 + 15; ++x) kept += word(p, x, y) == RED;
        EXPECT_EQ(kept, 31 * 31);
    }
}

TEST_F(LayerRenderer, MosaicCellsAverageWhatLiesBeneath) {
    // A ramp Y = 16 + x under a 40 x 40 mosaic layer of strength 100: n =
    // 25, lowered to 20 (half the layer); cells 20 wide anchored on the
    // layer's centre, so one cell covers columns 80 .. 99.
    Layer* layer = addLayer(SOURCE_FILTER, 90, 72, 40, 40);
    layer->filterKind = FILTER_MOSAIC;
    layer->filterStrength = 100;
    finishLayers();
    Picture target = colourPicture(frameWidth, frameHeight, GREY);
    for (int y = 0; y < target->height; ++y)
        for (int x = 0; x < target->width; ++x) word(target.get(), x, y) = yuva(16 + x, 128, 128, 255);
    renderLayerAtField(::LayerRenderer::Output, target.get(), layer, 0, 0, 1.0, 1.0);
    uint32_t sum = 0;
    for (int x = 80; x < 100; ++x) sum += 16 + x;
    const uint32_t cell = yuva(sum / 20, 128, 128, 255);
    for (int x : {80, 90, 99}) EXPECT_EQ(word(target, x, 72), cell) << x;
    EXPECT_NE(word(target, 79, 72), cell);
    EXPECT_EQ(word(target, 69, 72), yuva(16 + 69, 128, 128, 255));  // outside the layer
    EXPECT_EQ(word(target, 90, 51), yuva(16 + 90, 128, 128, 255));
}

TEST_F(LayerRenderer, TintInsideOrOutsideTheShape) {
    const uint32_t tint = yuva(200, 100, 150, 128);
    const uint32_t tinted = blendOver(tint, GREY, 128);
    for (uint32_t outside : {0u, 1u}) {
        SCOPED_TRACE(outside);
        freeProjectLayers(&project);
        Layer* layer = addLayer(SOURCE_FILTER, 90, 72, 40, 30);
        layer->filterKind = FilterKind(3);
        layer->tintColour = tint;
        layer->filterOutside = outside;
        finishLayers();
        Picture p = render(layer);
        EXPECT_EQ(word(p, 90, 72), outside ? GREY : tinted);
        EXPECT_EQ(word(p, 20, 20), outside ? tinted : GREY);
    }
}

TEST_F(LayerRenderer, FilterStrengthFollowsTheTargetWidth) {
    // Strength 40 on a 180-wide target: cells of 10 (anchored on the centre
    // of the 60-wide layer, so one covers columns 85 .. 94).
    Layer* layer = addLayer(SOURCE_FILTER, 90, 72, 60, 60);
    layer->filterStrength = 40;
    finishLayers();
    Picture target = colourPicture(frameWidth, frameHeight, GREY);
    for (int y = 0; y < target->height; ++y)
        for (int x = 0; x < target->width; ++x) word(target.get(), x, y) = yuva(16 + x, 128, 128, 255);
    renderLayerAtField(::LayerRenderer::Output, target.get(), layer, 0, 0, 1.0, 1.0);
    EXPECT_EQ(word(target, 85, 72), word(target, 94, 72));
    EXPECT_NE(word(target, 84, 72), word(target, 85, 72));
    EXPECT_NE(word(target, 94, 72), word(target, 95, 72));
}

TEST_F(LayerRenderer, FilterLayerWithBorderFiltersItsShapeAndDrawsTheRing) {
    const uint32_t tint = yuva(200, 100, 150, 128);
    Layer* layer = addLayer(SOURCE_FILTER, 90, 72, 100, 60);
    layer->filterKind = FilterKind(3);
    layer->tintColour = tint;
    layer->style.border.on = 1;
    layer->style.border.width = 10;
    layer->style.border.colour = BLUE;
    finishLayers();
    Picture p = render(layer);
    EXPECT_EQ(word(p, 90, 72), blendOver(tint, GREY, 128));
    EXPECT_EQ(word(p, 37, 72), BLUE);  // the ring at full strength
    EXPECT_EQ(word(p, 33, 72), GREY);

    // When the shape copy cannot be made the layer is drawn as one without a
    // border: the ring's place is filtered, not coloured.
    hsFailCall("opCloneImage", 1);
    p = render(layer);
    EXPECT_EQ(word(p, 90, 72), blendOver(tint, GREY, 128));
    EXPECT_EQ(word(p, 37, 72), blendOver(tint, GREY, 128));
}

TEST_F(LayerRenderer, TextLayerShowsItsInk) {
    Layer* layer = addLayer(SOURCE_TEXT, 90, 72, 120, 40);
    finishLayers();
    Picture p = render(layer);
    int ink = 0, outside = 0;
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) {
            bool inBox = x >= 30 && x < 150 && y >= 52 && y < 92;
            bool bright = lumaOfWord(word(p, x, y)) > 200;
            (inBox ? ink : outside) += bright;
        }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(outside, 0);

    // As a box of the face colour the text fills the layer.
    hsSetTitleBoxSize(40, 10);
    p = render(layer);
    EXPECT_EQ(word(p, 90, 72), WHITE);
    EXPECT_EQ(word(p, 31, 53), WHITE);
}

TEST_F(LayerRenderer, OutputTextUsesThePercentOfStartUp) {
    Layer* layer = addLayer(SOURCE_TEXT, 90, 72, 120, 40);
    finishLayers();
    hsSetTitleBoxSize(40, 10);
    renderTables.layerTextPercents = static_cast<uint32_t*>(allocRecord(sizeof(uint32_t)));
    renderTables.layerTextPercentCount = 1;
    renderTables.layerTextPercents[0] = 150;
    hsReset();
    loadHost();
    hsSetTitleBoxSize(40, 10);
    Picture p = render(layer);
    auto requests = hsTitleRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].percent, 150u);
    EXPECT_EQ(word(p, 90, 72), WHITE);
}

TEST_F(LayerRenderer, CaptionBesideTheLayerByPosition) {
    // Caption of relative size 50 of a 40 x 30 box: a 20 x 10 box of white;
    // gaps 180 / 32 = 5 and 144 / 32 = 4.
    hsSetTitleBoxSize(20, 10);
    struct Case {
        int32_t position;
        int x, y;  // the caption's centre
    } cases[] = {
        {4, 90, 72 + 15 + 4 + 5},     {1004, 90, 72 + 15 + 4 + 5}, {2, 90, 72 - 15 - 4 - 5}, {3, 90 + 20 + 5 + 10, 72},
        {1003, 90 + 20 + 5 + 10, 72}, {5, 90 - 20 - 5 - 10, 72},   {1000, 90, 72},           {0, 90, 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        freeProjectLayers(&project);
        Layer* layer = addColourLayer(RED, 90, 72, 40, 30);
        layer->captionOn = 1;
        layer->captionPosition = CaptionPosition(c.position);
        layer->textSizeRelative = 1;
        layer->textRelativeSize = 50;
        finishLayers();
        Picture p = render(layer);
        EXPECT_EQ(word(p, c.x, c.y), WHITE);
        EXPECT_EQ(word(p, c.x - 9, c.y - 4), WHITE);
        EXPECT_NE(word(p, c.x - 11, c.y), WHITE);
        EXPECT_NE(word(p, c.x, c.y + 6), WHITE);
    }
}

TEST_F(LayerRenderer, MissingCaptionLeavesTheLayerDrawn) {
    hsSetTitleBoxSize(20, 10);
    Layer* layer = addColourLayer(RED, 90, 72, 40, 30);
    layer->captionOn = 1;
    layer->textRelativeSize = 50;
    finishLayers();
    hsFailCall("vtTextImageStyle", 1);
    Picture p = render(layer);
    EXPECT_EQ(word(p, 90, 72), RED);
    EXPECT_EQ(word(p, 90, 96), GREY);  // where the caption goes below
    EXPECT_EQ(hsLogCount(4), 0);
    EXPECT_EQ(word(render(layer), 90, 96), WHITE);
}

TEST_F(LayerRenderer, CropCutsTheSourceOrIsIgnoredWhenOutsideIt) {
    // A still of red left and blue right half, 200 x 100.
    cv::Mat still(100, 200, CV_8UC3, cv::Scalar(0, 0, 255));
    still(cv::Rect(100, 0, 100, 100)).setTo(cv::Scalar(255, 0, 0));
    Layer* layer = addLayer(SOURCE_STILL, 90, 72, 40, 20);
    layer->still = homePicture("halves.png", still);
    finishLayers();
    const uint32_t red = colourWordOf(cv::Scalar(0, 0, 255)), blue = colourWordOf(cv::Scalar(255, 0, 0));
    Picture p = render(layer);
    EXPECT_TRUE(nearColour(word(p, 75, 72), red, 1));
    EXPECT_TRUE(nearColour(word(p, 105, 72), blue, 1));

    struct Case {
        int16_t crop[4];
        bool cropped;  // shows the right half only
    } cases[] = {{{100, 0, 199, 99}, true},
                 {{120, 10, 239, 119}, true},   // made on a larger source: scaled to (100, 8, 199, 99)
                 {{150, 0, 120, 99}, false},    // left beyond right
                 {{-5, 0, 199, 99}, false},     // left below 0
                 {{100, 60, 199, 40}, false}};  // top beyond bottom
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crop[0] << "," << c.crop[1] << "," << c.crop[2] << "," << c.crop[3]);
        std::memcpy(firstKey(layer)->crop, c.crop, sizeof c.crop);
        p = render(layer);
        EXPECT_TRUE(nearColour(word(p, 75, 72), c.cropped ? blue : red, 1));
        EXPECT_TRUE(nearColour(word(p, 105, 72), blue, 1));
    }
}

TEST_F(LayerRenderer, ShapeMaskShapesTheLayer) {
    cv::Mat half(32, 32, CV_8UC1, cv::Scalar(0));
    half(cv::Rect(0, 0, 16, 32)).setTo(cv::Scalar(255));
    Layer* layer = addColourLayer(RED, 90, 72, 40, 30);
    layer->style.shapeMask.on = 1;
    layer->style.shapeMask.texture = homePicture("half.png", half);
    finishLayers();
    Picture p = render(layer);
    EXPECT_EQ(word(p, 75, 72), RED);
    EXPECT_EQ(word(p, 105, 72), GREY);
}

TEST_F(LayerRenderer, SoftEdgeFadesTheRimAndATinyLayerGetsNone) {
    Layer* layer = addColourLayer(RED, 90, 72, 60, 40);
    layer->style.softness.edge = 6;
    finishLayers();
    Picture p = render(layer);
    EXPECT_EQ(word(p, 90, 72), RED);
    const uint32_t rim = word(p, 60, 72);  // the layer's first column
    EXPECT_NE(rim, RED);
    EXPECT_NE(rim, GREY);
    EXPECT_EQ(word(p, 58, 72), GREY);

    // A layer 2 pixels wide has no room for a soft edge and is drawn without.
    firstKey(layer)->width = 2;
    layer->style.softness.edge = 10;
    hsClearLog();
    p = render(layer);
    EXPECT_EQ(word(p, 89, 72), RED);
    EXPECT_EQ(word(p, 90, 72), RED);
    EXPECT_EQ(hsLogCount(4), 0);
}

TEST_F(LayerRenderer, ScreenBlendLightensWhatLiesBeneath) {
    Layer* layer = addColourLayer(BLACK, 90, 72, 40, 30);
    layer->style.screenBlend = 1;
    finishLayers();
    Picture p = render(layer);
    EXPECT_TRUE(nearColour(word(p, 90, 72), GREY, 2));  // black changes nothing
    layer->colour = WHITE;
    p = render(layer);
    EXPECT_TRUE(nearColour(word(p, 90, 72), WHITE, 2));
    layer->colour = GREY;
    p = render(layer);
    EXPECT_GT(lumaOfWord(word(p, 90, 72)), lumaOfWord(GREY) + 20);
    EXPECT_EQ(word(p, 60, 72), GREY);
}

TEST_F(LayerRenderer, AnimationAdvancesOnePicturePerCall) {
    makeFolders(homePath("/media"));
    writePngSequence(homePath("/media/anim"), 3, 1, {cv::Scalar(0, 0, 255), cv::Scalar(255, 0, 0)}, 16, 16);
    Layer* layer = addLayer(SOURCE_ANIMATION, 90, 72, 40, 30);
    layer->animation = prefsNaming("/media/anim001.png");
    finishLayers();
    const uint32_t red = colourWordOf(cv::Scalar(0, 0, 255)), blue = colourWordOf(cv::Scalar(255, 0, 0));
    // The same field twice shows two successive pictures.
    EXPECT_TRUE(nearColour(word(render(layer, 1, 1, 4), 90, 72), red, 1));
    EXPECT_TRUE(nearColour(word(render(layer, 1, 1, 4), 90, 72), blue, 1));
    EXPECT_TRUE(nearColour(word(render(layer, 1, 1, 4), 90, 72), red, 1));
    EXPECT_NE(renderTables.layerAnimationHandles[0], nullptr);
    EXPECT_EQ(hsCallCount("txOpenAnim"), 1);

    // The editor takes the first picture of an animation it opens and closes.
    Picture target = colourPicture(frameWidth, frameHeight, GREY);
    renderLayerForEditor(target.get(), layer, 1, 0, 0, 0, 1.0, 1.0);
    renderLayerForEditor(target.get(), layer, 1, 0, 0, 0, 1.0, 1.0);
    EXPECT_TRUE(nearColour(word(target, 90, 72), red, 1));
    EXPECT_EQ(hsCallCount("txOpenAnim"), 3);
}

TEST_F(LayerRenderer, ClipFramesDeinterlacedOnlyInTheEditor) {
    hostJson["clips"] = nlohmann::json::array({clipEntry(0x77, 10, 0, 0, {{"kind", "pattern"}})});
    loadHost();
    Layer* layer = addLayer(SOURCE_CLIP, 90, 72, 180, 144);
    layer->clipId = 0x77;
    finishLayers();
    // Frame 3: the pattern's chroma carries the clip frame number.
    Picture p = render(layer, 1, 1, 6);
    EXPECT_EQ(word(p, 2, 2), yuva(0x40, 3, 0, 0xFF));
    EXPECT_EQ(word(p, 2, 3), yuva(0xC0, 3, 0, 0xFF));

    Picture target = colourPicture(frameWidth, frameHeight, GREY);
    renderLayerForEditor(target.get(), layer, 1, 0, 0, 3, 1.0, 1.0);
    EXPECT_EQ(lumaOfWord(word(target, 2, 3)), lumaOfWord(word(target, 2, 2)));
}

TEST_F(LayerRenderer, EditorDrawsAtTheFrameOriginWithTheDraggedPicture) {
    Layer* layer = addColourLayer(RED, 60, 40, 20, 20);
    finishLayers();
    Picture target = colourPicture(frameWidth, frameHeight, GREY);
    renderLayerForEditor(target.get(), layer, 1, 30, 20, 0, 1.0, 1.0);
    EXPECT_EQ(word(target, 60 + 30, 40 + 20), RED);
    EXPECT_EQ(word(target, 60, 40), GREY);

    // While a picture is dragged it is the source, whatever the layer's kind.
    Picture dragged = colourPicture(8, 8, BLUE);
    renderLayerForEditor(target.get(), layer, 1, 0, 0, 0, 1.0, 1.0, dragged.get());
    EXPECT_EQ(word(target, 60, 40), BLUE);
}

TEST_F(LayerRenderer, AbortCheckIsAskedButChangesNothing) {
    Layer* layer = addColourLayer(RED, 90, 72, 40, 30);
    layer->style.border.on = 1;
    layer->style.shadow.on = 1;
    finishLayers();
    hsSetAbort(true);
    Picture p = render(layer);
    EXPECT_EQ(word(p, 90, 72), RED);
    EXPECT_GT(hsCallCount("opChkAbort"), 5);
    Picture preview = colourPicture(frameWidth, frameHeight, GREY);
    renderLayerAtField(::LayerRenderer::Preview, preview.get(), layer, 0, 0, 1.0, 1.0);
    EXPECT_EQ(word(preview, 90, 72), RED);
    const int asked = hsCallCount("opChkAbort");
    renderLayerForEditor(preview.get(), layer, 1, 0, 0, 0, 1.0, 1.0);
    EXPECT_EQ(hsCallCount("opChkAbort"), asked);
    hsSetAbort(false);
}

TEST_F(LayerRenderer, PositionComesFromTheMotionPath) {
    Layer* layer = addColourLayer(RED, 40, 72, 20, 20);
    addKey(layer, 24, 140, 72);
    firstKey(layer)->segmentShape = SEGMENT_STRAIGHT;
    layer->endFrame = 24;
    finishLayers();
    EXPECT_EQ(word(render(layer, 1, 1, 0), 40, 72), RED);
    EXPECT_EQ(word(render(layer, 1, 1, 48), 140, 72), RED);
    Picture halfway = render(layer, 1, 1, 24);
    EXPECT_EQ(word(halfway, 40, 72), GREY);
    EXPECT_EQ(word(halfway, 140, 72), GREY);
    EXPECT_EQ(drawnColumns(halfway, 72), 20);
}

// Every way a layer is left out: nothing drawn, every picture freed, and an
// error record unless the case says none.
TEST_F(LayerRenderer, LayerLeftOutOnEachFailure) {
    hostJson["clips"] = nlohmann::json::array({clipEntry(0x77, 10, 0, 0, {{"kind", "pattern"}})});
    loadHost();
    makeFolders(homePath("/media"));
    writePngSequence(homePath("/media/anim"), 3, 1, {cv::Scalar(0, 0, 255)}, 16, 16);
    cv::Mat picture(16, 16, CV_8UC3, cv::Scalar(0, 255, 0));
    const TexturePrefs still = homePicture("still.png", picture);
    struct Case {
        const char* what;
        int32_t kind;
        const char* failFunction;
        int nth;
        bool logged;
        std::function<void(Layer*)> setUp;
    } cases[] = {
        {"clip gone", SOURCE_CLIP, nullptr, 0, false, [](Layer* l) { l->clipId = 0x99; }},
        {"clip position -1", SOURCE_CLIP, "nslGetVideoFrameOffset", 1, true, [](Layer* l) { l->clipId = 0x77; }},
        {"clip frame not read", SOURCE_CLIP, "vmGetField", 1, true, [](Layer* l) { l->clipId = 0x77; }},
        {"still missing", SOURCE_STILL, nullptr, 0, true, [](Layer* l) { l->still = prefsNaming("/none.png"); }},
        {"animation does not open", SOURCE_ANIMATION, "txOpenAnim", 1, true,
         [](Layer* l) { l->animation = prefsNaming("/media/anim001.png"); }},
        {"animation yields no picture", SOURCE_ANIMATION, "txGetAnimImage", 1, true,
         [](Layer* l) { l->animation = prefsNaming("/media/anim001.png"); }},
        {"text not rendered", SOURCE_TEXT, "vtTextImageStyle", 1, true, [](Layer*) {}},
        {"colour picture not made", SOURCE_COLOUR, "opAllocImage", 1, true, [](Layer*) {}},
        {"colour not filled", SOURCE_COLOUR, "gxSetImage", 1, true, [](Layer*) {}},
        {"crop picture not made", SOURCE_STILL, "opAllocImage", 1, true,
         [still](Layer* l) {
             l->still = still;
             int16_t crop[4] = {2, 2, 9, 9};
             std::memcpy(firstKey(l)->crop, crop, sizeof crop);
         }},
        {"source not scaled", SOURCE_COLOUR, "opScaleImage", 1, true, [](Layer* l) { firstKey(l)->width = 41; }},
        {"shape mask missing", SOURCE_COLOUR, nullptr, 0, true,
         [](Layer* l) {
             l->style.shapeMask.on = 1;
             l->style.shapeMask.texture = prefsNaming("/none.png");
         }},
        {"border texture missing", SOURCE_COLOUR, nullptr, 0, true,
         [](Layer* l) {
             l->style.border.on = 1;
             l->style.border.fill = BORDER_TEXTURE;
             l->style.border.width = 20;
             l->style.border.texture = prefsNaming("/none.png");
         }},
        {"border copy not made", SOURCE_COLOUR, "opCloneImage", 1, true,
         [](Layer* l) {
             l->style.border.on = 1;
             l->style.border.width = 20;
         }},
        {"border too wide for a picture", SOURCE_COLOUR, nullptr, 0, true,
         [](Layer* l) {
             l->style.border.on = 1;
             l->style.border.width = 0xFFFFFFFFu;
         }},
        {"shadow copy not made", SOURCE_COLOUR, "opCloneImage", 1, true, [](Layer* l) { l->style.shadow.on = 1; }},
        {"soft edge not scaled", SOURCE_COLOUR, "opScaleImage", 1, true, [](Layer* l) { l->style.softness.edge = 4; }},
        {"no motion path", SOURCE_COLOUR, nullptr, 0, true,
         [](Layer* l) {
             addKey(l, 24, 100, 100);
             freeMotionPath(l->motionPath);
             l->motionPath = nullptr;
         }},
        {"no keyframes", SOURCE_COLOUR, nullptr, 0, true,
         [](Layer* l) {
             freeRecord(lstGetFirst(&l->keyframes));
             lstInit(&l->keyframes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freeProjectLayers(&project);
        Layer* layer = addLayer(c.kind, 90, 72, 40, 30);
        finishLayers();
        c.setUp(layer);
        Picture target = colourPicture(frameWidth, frameHeight, GREY);
        const int live = hsLivePictures();
        hsClearLog();
        if (c.failFunction) hsFailCall(c.failFunction, c.nth);
        renderLayerAtField(::LayerRenderer::Output, target.get(), layer, 0, 0, 1.0, 1.0);
        EXPECT_TRUE(untouched(target));
        EXPECT_EQ(hsLivePictures(), live);
        if (c.logged) EXPECT_GE(hsLogCount(4), 1);
        else EXPECT_EQ(hsLogCount(4), 0);
        hsReset();
        loadHost();
    }
    // A null target or layer is an error and draws nothing.
    hsClearLog();
    renderLayerAtField(::LayerRenderer::Output, nullptr, static_cast<Layer*>(lstGetFirst(&project.layers)), 0, 0, 1, 1);
    Picture target = colourPicture(frameWidth, frameHeight, GREY);
    renderLayerAtField(::LayerRenderer::Preview, target.get(), nullptr, 0, 0, 1, 1);
    EXPECT_EQ(hsLogCount(4), 2);
    EXPECT_TRUE(untouched(target));
}

// A failing rotation leaves the layer out silently; its shadow, drawn
// before, stays.
TEST_F(LayerRenderer, FailedRotationKeepsTheShadow) {
    Layer* layer = addColourLayer(RED, 90, 72, 40, 30);
    firstKey(layer)->rotation = 90.0;
    hardShadow(layer, 3);
    finishLayers();
    EXPECT_EQ(word(render(layer), 90, 72), RED);
    // The layer's rotation is the last picture the renderer allocates.
    const int allocations = allocationsPerRender(layer);
    Picture p = colourPicture(frameWidth, frameHeight, GREY);
    hsFailCall("opAllocImage", allocations);
    hsClearLog();
    renderLayerAtField(::LayerRenderer::Output, p.get(), layer, 0, 0, 1.0, 1.0);
    EXPECT_EQ(word(p, 90, 72), GREY);
    EXPECT_EQ(word(p, 90 + 30, 72), BLACK);
    EXPECT_EQ(hsLogCount(4), 0);
}

// Whichever picture cannot be allocated, the renderer frees what it made and
// either leaves the layer out or draws it without the failed part.
TEST_F(LayerRenderer, EveryAllocationFailureIsSurvived) {
    hsSetTitleBoxSize(20, 10);
    Layer* layer = addColourLayer(RED, 90, 72, 60, 40);
    firstKey(layer)->rotation = 30.0;
    firstKey(layer)->opacity = 200;
    layer->style.border.on = 1;
    layer->style.softness.edge = 3;
    layer->style.shadow.on = 1;
    layer->style.softness.shadow = 2;
    layer->captionOn = 1;
    finishLayers();
    const uint32_t drawn = word(render(layer), 90, 72);
    EXPECT_NE(drawn, GREY);
    const int perRender = allocationsPerRender(layer);
    ASSERT_GT(perRender, 8);
    for (int n = 1; n <= perRender; ++n) {
        SCOPED_TRACE(n);
        Picture target = colourPicture(frameWidth, frameHeight, GREY);
        const int live = hsLivePictures();
        hsFailCall("opAllocImage", n);
        renderLayerAtField(::LayerRenderer::Output, target.get(), layer, 0, 0, 1.0, 1.0);
        EXPECT_EQ(hsLivePictures(), live);
        const uint32_t centre = word(target, 90, 72);
        EXPECT_TRUE(centre == drawn || centre == GREY) << std::hex << centre;
    }
}

}  // namespace
