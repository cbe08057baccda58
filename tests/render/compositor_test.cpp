// The frame compositors: canvases, every background kind and fit, the layer
// walk, the preview modes and how each failing background ends.
#include <opencv2/imgcodecs.hpp>

#include "host/vg.h"
#include "render/canvas_overlay.h"
#include "render/compositor.h"
#include "render/kept_scales.h"
#include "render/render_fixture.h"

namespace {

// Four stripes of 40 pixels, A to D from the left, 160 x 60.
const cv::Scalar STRIPES[4] = {cv::Scalar(0, 0, 255), cv::Scalar(0, 255, 0), cv::Scalar(255, 0, 0),
                               cv::Scalar(0, 255, 255)};

class Compositor : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        useFrame(80, 60);
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = GREY;
        project.background.zoom = 100;
    }
    static OperatorCall callFor(uint32_t field) {
        OperatorCall call{};
        call.action = OP_ACTION_RENDER;
        call.fieldNumber = field;
        return call;
    }
    Picture output(uint32_t field = 0) {
        OperatorCall call = callFor(field);
        return composeOutputFrame(&call);
    }
    Picture preview(uint32_t field = 0) {
        OperatorCall call = callFor(field);
        return composePreviewField(&call);
    }
    void useClips(const nlohmann::json& clips, const nlohmann::json& storyboard = nlohmann::json::array()) {
        hostJson["clips"] = clips;
        hostJson["storyboard"] = storyboard;
        loadHost();
    }
    void useStill(const cv::Mat& picture, uint32_t fit) {
        project.background.kind = BACKGROUND_STILL;
        project.background.fit = BackgroundFit(fit);
        project.background.still = homePicture("background.png", picture);
    }
    static cv::Mat stripes() {
        cv::Mat picture(60, 160, CV_8UC3);
        for (int i = 0; i < 4; ++i) picture(cv::Rect(40 * i, 0, 40, 60)).setTo(STRIPES[i]);
        return picture;
    }
    static bool shows(const Picture& p, int x, int y, const cv::Scalar& colour) {
        return nearColour(word(p, x, y), colourWordOf(colour), 2);
    }
    static bool allOf(const Picture& p, uint32_t colour) {
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x)
                if (word(p, x, y) != colour) return false;
        return true;
    }
};

TEST_F(Compositor, OutputShowsTheFrameWithSquarePixelsPreviewAtTheRenderSize) {
    useFrame(72, 58, 1067);
    renderWidth = 36;
    renderHeight = 58;
    Picture out = output();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 72);
    EXPECT_EQ(out->height, 54);
    EXPECT_EQ(out->aspect, 1000);
    EXPECT_TRUE(allOf(out, GREY));
    Picture pre = preview();
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(pre->width, 36);
    EXPECT_EQ(pre->height, 58);
    EXPECT_TRUE(allOf(pre, GREY));
}

TEST_F(Compositor, ColourBackgroundIsFilledEvenWhenTheFillLibraryFails) {
    project.background.colour = BLUE;
    EXPECT_TRUE(allOf(output(), BLUE));
    hsFailCall("gxSetImage", 1);
    EXPECT_TRUE(allOf(output(), BLUE));
    EXPECT_EQ(hsLogCount(4), 1);
}

TEST_F(Compositor, ClipBackgroundWrapsTheFieldIntoTheClip) {
    useClips({clipEntry(0x50, 100, 0, 0, {{"kind", "pattern"}}), clipEntry(0x51, 0, 300, 0, {{"kind", "pattern"}})});
    project.background.kind = BACKGROUND_CLIP;
    project.background.clipId = 0x50;
    // Field 450 wraps to 250 and then to 50: clip frame 25, both of its fields.
    Picture p = output(450);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(word(p, 1, 0), yuva(0x40, 25, 0, 0xFF));
    EXPECT_EQ(word(p, 1, 1), yuva(0xC0, 25, 0, 0xFF));
    EXPECT_EQ(word(output(7), 1, 0), yuva(0x40, 3, 0, 0xFF));

    // A clip of no length is not wrapped: its position is asked for the
    // unwrapped frame, which it has not.
    project.background.clipId = 0x51;
    hsClearLog();
    EXPECT_EQ(output(7), nullptr);
    EXPECT_EQ(hsLogCount(4), 1);
}

TEST_F(Compositor, ClipBackgroundFailuresCaseByCase) {
    useClips(nlohmann::json::array({clipEntry(0x50, 10, 0, 0, {{"kind", "pattern"}})}));
    project.background.kind = BACKGROUND_CLIP;
    project.background.clipId = 0x50;
    addColourLayer(RED, 40, 30, 20, 20);
    finishLayers();
    EXPECT_EQ(word(output(), 40, 30), RED);

    // No such clip: the layers are drawn over a cleared canvas.
    project.background.clipId = 0x99;
    hsClearLog();
    Picture p = output();
    EXPECT_EQ(word(p, 40, 30), RED);
    EXPECT_EQ(word(p, 1, 1), BLACK);
    EXPECT_EQ(hsLogCount(4), 0);

    // Position -1: no picture.
    project.background.clipId = 0x50;
    const int live = hsLivePictures();
    hsFailCall("nslGetVideoFrameOffset", 1);
    EXPECT_EQ(output(), nullptr);
    EXPECT_EQ(hsLivePictures(), live);

    // The frame cannot be read: the cleared canvas without layers.
    hsFailCall("vmGetField", 1);
    p = output();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allOf(p, BLACK));
}

TEST_F(Compositor, StoryboardShowsTheFinishedPictureUnderTheEffect) {
    useClips({clipEntry(0x60, 1000, 0, 0, {{"kind", "pattern"}}), clipEntry(0x61, 10, 2000, 0, {{"kind", "pattern"}})},
             {{{"clip", 0x60}}, {{"clip", 0x61}}});
    longEffectPosition = 1000;
    addColourLayer(RED, 40, 30, 20, 20);
    finishLayers();
    // Field 7 is frame 1003 of the storyboard: frame 3 of the second scene.
    for (uint32_t kind : {uint32_t(BACKGROUND_STORYBOARD), 0u, 6u}) {
        SCOPED_TRACE(kind);
        project.background.kind = BackgroundKind(kind);
        Picture p = output(7);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(word(p, 1, 0), yuva(0x40, 3, 0, 0xFF));
        EXPECT_EQ(word(p, 1, 1), yuva(0xC0, 3, 0, 0xFF));
        EXPECT_EQ(word(p, 40, 30), RED);
    }
    // No finished picture there, or one that cannot be read: the cleared
    // canvas alone.
    longEffectPosition = 5000;
    hsClearLog();
    Picture p = output(7);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allOf(p, BLACK));
    EXPECT_EQ(hsLogCount(4), 1);
    longEffectPosition = 1000;
    hsFailCall("vmGetField", 2);
    p = output(7);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allOf(p, BLACK));
}

TEST_F(Compositor, CoverFitPansInsideThePictureAndCorrectsThePan) {
    // 160 x 60 fitted to 80 x 30, grown by 2 to cover: 160 x 60, 80 too wide.
    useStill(stripes(), FIT_COVER);
    struct Case {
        int16_t pan[2];
        int left, right;     // stripes shown at x = 10 and x = 50
        int16_t written[2];  // the pan afterwards
    } cases[] = {{{40, 0}, 1, 2, {40, 0}}, {{100, 5}, 2, 3, {80, 0}}, {{-6, 0}, 0, 1, {0, 0}}, {{0, -3}, 0, 1, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pan[0] << ", " << c.pan[1]);
        project.background.pan[0] = c.pan[0];
        project.background.pan[1] = c.pan[1];
        Picture p = output();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(shows(p, 10, 30, STRIPES[c.left]));
        EXPECT_TRUE(shows(p, 50, 30, STRIPES[c.right]));
        EXPECT_EQ(project.background.pan[0], c.written[0]);
        EXPECT_EQ(project.background.pan[1], c.written[1]);
    }
}

// The fitted background is kept across fields: the still is scaled once
// while its pixels and the canvas stay the same, whatever the pan; a still
// whose file changed, or another canvas size, is scaled afresh.
TEST_F(Compositor, FittedBackgroundIsKeptWhileItsSourceAndSizeStay) {
    // 160 x 60 stretched onto 80 x 60: stripes of 20 pixels.
    forgetKeptScales();
    useStill(stripes(), FIT_STRETCH);
    const int before = hsCallCount("opScaleImage");
    Picture first = output(0);
    ASSERT_NE(first, nullptr);
    for (uint32_t field : {1u, 2u, 7u}) {
        Picture again = output(field);
        ASSERT_NE(again, nullptr);
        for (int y = 0; y < 60; y += 7)
            for (int x = 0; x < 80; ++x) ASSERT_EQ(word(again, x, y), word(first, x, y)) << x << "," << y;
    }
    EXPECT_EQ(hsCallCount("opScaleImage") - before, 1);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shows(first, 20 * i + 10, 30, STRIPES[i])) << i;

    // The file rewritten with the stripes in the other order (and a size of
    // its own, so that the host reads it again): shown at once.
    cv::Mat reversed(60, 160, CV_8UC3);
    for (int i = 0; i < 4; ++i) reversed(cv::Rect(40 * i, 0, 40, 60)).setTo(STRIPES[3 - i]);
    reversed.at<cv::Vec3b>(0, 0) = cv::Vec3b(1, 2, 3);
    project.background.still = homePicture("background.png", reversed);
    Picture changed = output(8);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shows(changed, 20 * i + 10, 30, STRIPES[3 - i])) << i;
    EXPECT_EQ(hsCallCount("opScaleImage") - before, 2);

    // Another frame size: scaled to it.
    useFrame(40, 30);
    Picture smaller = output(9);
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller->width, 40);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shows(smaller, 10 * i + 5, 15, STRIPES[3 - i])) << i;
    EXPECT_EQ(hsCallCount("opScaleImage") - before, 3);

    // A cover fit pans over the kept picture without scaling it again.
    useFrame(80, 60);
    useStill(stripes(), FIT_COVER);
    project.background.pan[0] = 0;
    EXPECT_TRUE(shows(output(0), 10, 30, STRIPES[0]));
    const int covered = hsCallCount("opScaleImage");
    project.background.pan[0] = 40;
    EXPECT_TRUE(shows(output(1), 10, 30, STRIPES[1]));
    EXPECT_EQ(hsCallCount("opScaleImage"), covered);
}

// A still layer's source is scaled once while it and the layer's size stay
// the same; another size scales it again.
TEST_F(Compositor, StillLayerScalingIsKeptAcrossFields) {
    forgetKeptScales();
    Layer* layer = addLayer(SOURCE_STILL, 40, 30, 40, 30);
    layer->still = homePicture("layer.png", stripes());
    finishLayers();
    const int before = hsCallCount("opScaleImage");
    Picture first = output(0);
    ASSERT_NE(first, nullptr);
    // 160 x 60 onto 40 x 30 around (40, 30): stripes of 10 from x = 20.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shows(first, 25 + 10 * i, 30, STRIPES[i])) << i;
    const int once = hsCallCount("opScaleImage") - before;
    for (uint32_t field : {1u, 2u}) {
        Picture again = output(field);
        for (int x = 0; x < 80; ++x) ASSERT_EQ(word(again, x, 30), word(first, x, 30)) << x;
    }
    EXPECT_EQ(hsCallCount("opScaleImage") - before, once);
    firstKey(layer)->width = 60;
    finishLayers();
    Picture wider = output(3);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shows(wider, 13 + 15 * i, 30, STRIPES[i])) << i;
    EXPECT_GT(hsCallCount("opScaleImage") - before, once);
}

TEST_F(Compositor, StretchFitSqueezesThePictureOntoTheCanvas) {
    useStill(stripes(), FIT_STRETCH);
    Picture p = output();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(shows(p, 20 * i + 10, 30, STRIPES[i])) << i;
}

TEST_F(Compositor, ZoomFitTilesFromTheCentre) {
    // A 20 x 10 still, left half A, right half B, on 80 x 60 at 100 %: x0 =
    // 30 -> 10 -> -10, y0 = 25 -> 26 -> ... -> -4.
    cv::Mat tile(10, 20, CV_8UC3, STRIPES[0]);
    tile(cv::Rect(10, 0, 10, 10)).setTo(STRIPES[1]);
    tile(cv::Rect(0, 0, 20, 1)).setTo(STRIPES[3]);  // its top row marks the tiles' rows
    useStill(tile, 0);
    Picture p = output();
    EXPECT_TRUE(shows(p, 5, 30, STRIPES[1]));
    EXPECT_TRUE(shows(p, 15, 30, STRIPES[0]));
    EXPECT_TRUE(shows(p, 25, 30, STRIPES[1]));
    EXPECT_TRUE(shows(p, 75, 30, STRIPES[0]));
    for (int y : {6, 16, 26, 56}) EXPECT_TRUE(shows(p, 15, y, STRIPES[3])) << y;
    EXPECT_FALSE(shows(p, 15, 5, STRIPES[3]));

    // A pan of 4 shifts the tiles left by 4.
    project.background.pan[0] = 4;
    p = output();
    EXPECT_TRUE(shows(p, 5, 30, STRIPES[1]));
    EXPECT_TRUE(shows(p, 7, 30, STRIPES[0]));

    // At 200 % the tiles are 40 x 20.
    project.background.pan[0] = 0;
    project.background.zoom = 200;
    p = output();
    EXPECT_TRUE(shows(p, 5, 30, STRIPES[1]));
    EXPECT_TRUE(shows(p, 25, 30, STRIPES[0]));
    EXPECT_TRUE(shows(p, 45, 30, STRIPES[1]));

    // A picture zoomed below one pixel is not tiled: the colour alone.
    project.background.zoom = 1;
    EXPECT_TRUE(allOf(output(), GREY));
}

TEST_F(Compositor, AnimationBackgroundAdvancesPerField) {
    makeFolders(homePath("/media"));
    writePngSequence(homePath("/media/bg"), 2, 1, {STRIPES[0], STRIPES[1]}, 8, 6);
    project.background.kind = BACKGROUND_ANIMATION;
    project.background.fit = FIT_STRETCH;
    TexturePrefs prefs = prefsNaming("/media/bg01.png");
    renderTables.backgroundAnimationHandle = txOpenAnim(&prefs, 0);
    ASSERT_NE(renderTables.backgroundAnimationHandle, nullptr);
    EXPECT_TRUE(shows(output(0), 4, 4, STRIPES[0]));
    EXPECT_TRUE(shows(preview(0), 4, 4, STRIPES[1]));
    EXPECT_TRUE(shows(output(0), 4, 4, STRIPES[0]));
    const int live = hsLivePictures();
    hsFailCall("txGetAnimImage", 1);
    EXPECT_EQ(output(), nullptr);
    EXPECT_EQ(hsLivePictures(), live);
}

TEST_F(Compositor, PictureBackgroundFailuresGiveNoPicture) {
    struct Case {
        const char* what;
        uint32_t fit;
        const char* failFunction;
        int nth;
    } cases[] = {
        {"canvas not allocated", FIT_COVER, "opAllocImage", 1},
        {"still missing", FIT_COVER, "txGetOpImage", 1},
        {"covering picture not allocated", FIT_COVER, "opAllocImage", 2},
        {"stretched picture not allocated", FIT_STRETCH, "opAllocImage", 2},
        {"zoomed picture not allocated", 0, "opAllocImage", 2},
        {"tile not allocated", 0, "opAllocImage", 3},
    };
    useStill(stripes(), FIT_COVER);
    project.background.zoom = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project.background.fit = BackgroundFit(c.fit);
        const int live = hsLivePictures();
        hsClearLog();
        hsFailCall(c.failFunction, c.nth);
        EXPECT_EQ(output(), nullptr);
        EXPECT_EQ(hsLivePictures(), live);
        EXPECT_GE(hsLogCount(4), 1);
    }
}

TEST_F(Compositor, AStillTheHostCannotScaleLeavesTheBackgroundColour) {
    // The scaling's answer is not acted on, so the picture it should have
    // filled must show nothing: new host pictures are not cleared.
    struct Case {
        const char* what;
        uint32_t fit;
        int nth;
    } cases[] = {
        {"cover", FIT_COVER, 1},
        {"stretch", FIT_STRETCH, 1},
        {"zoom", 0, 1},
        {"tile", 0, 2},
    };
    useStill(stripes(), FIT_COVER);
    project.background.zoom = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project.background.fit = BackgroundFit(c.fit);
        hsFailCall("opScaleImage", c.nth);
        Picture p = output();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(allOf(p, GREY));
    }
}

TEST_F(Compositor, LayersFromTheTailUpSoTheHeadIsOnTop) {
    addColourLayer(RED, 30, 30, 30, 30);  // head: on top
    addColourLayer(BLUE, 50, 30, 30, 30);
    finishLayers();
    Picture p = output();
    EXPECT_EQ(word(p, 40, 30), RED);  // where they overlap
    EXPECT_EQ(word(p, 60, 30), BLUE);
    EXPECT_EQ(word(p, 20, 30), RED);
}

TEST_F(Compositor, AFailingLayerIsLeftOutAndTheOthersDrawn) {
    addColourLayer(RED, 20, 30, 16, 16);
    Layer* broken = addLayer(SOURCE_STILL, 40, 30, 16, 16);
    broken->still = prefsNaming("/none.png");
    addColourLayer(BLUE, 60, 30, 16, 16);
    finishLayers();
    Picture p = output();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(word(p, 20, 30), RED);
    EXPECT_EQ(word(p, 40, 30), GREY);
    EXPECT_EQ(word(p, 60, 30), BLUE);
    EXPECT_EQ(hsLogCount(4), 1);
}

TEST_F(Compositor, LayerOnlyWithinItsFrameRange) {
    Layer* layer = addColourLayer(RED, 40, 30, 20, 20);
    layer->startFrame = 10;
    layer->endFrame = 20;
    firstKey(layer)->frame = 10;
    addKey(layer, 20, 40, 30);
    finishLayers();
    for (uint32_t field : {19u, 20u, 21u, 41u, 42u}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(word(output(field), 40, 30), field >= 20 && field <= 41 ? RED : GREY);
    }
}

TEST_F(Compositor, OutputLayersUseTheirOwnAnimationSlots) {
    makeFolders(homePath("/media"));
    writePngSequence(homePath("/media/anim"), 3, 1, {STRIPES[0]}, 8, 8);
    addColourLayer(RED, 20, 30, 10, 10);
    Layer* animated = addLayer(SOURCE_ANIMATION, 60, 30, 20, 20);
    animated->animation = prefsNaming("/media/anim001.png");
    finishLayers();
    EXPECT_TRUE(shows(output(), 60, 30, STRIPES[0]));
    EXPECT_EQ(renderTables.layerAnimationHandles[0], nullptr);
    EXPECT_NE(renderTables.layerAnimationHandles[1], nullptr);
}

TEST_F(Compositor, PreviewModesChooseTheLayersDrawn) {
    makeFolders(homePath("/media"));
    writePngSequence(homePath("/media/anim"), 3, 1, {STRIPES[0]}, 8, 8);
    addColourLayer(RED, 20, 30, 16, 16);  // the head
    Layer* current = addLayer(SOURCE_ANIMATION, 60, 30, 16, 16);
    current->animation = prefsNaming("/media/anim001.png");
    finishLayers();
    editorState.currentLayer = current;
    // Outlines alternate white with blue (highlighted) or black dashes.
    const uint32_t blue = vgRGB2YUV(OVERLAY_BLUE_RGB), black = vgRGB2YUV(OVERLAY_BLACK_RGB);
    auto dashes = [](const Picture& p, int cx, int cy, uint32_t colour) {
        int count = 0;
        for (int y = cy - 11; y <= cy + 11; ++y)
            for (int x = cx - 11; x <= cx + 11; ++x) count += word(p, x, y) == colour;
        return count;
    };
    struct Case {
        uint32_t mode;
        bool currentDrawn;
        uint32_t headOutline, currentOutline;  // dash colour, 0 for no outline
        int slot;                              // the animation slot the current layer used
    } cases[] = {{1, true, blue, 0, 1}, {2, false, black, blue, -1}, {3, true, 0, 0, 0},
                 {4, true, 0, 0, 0},    {0, false, 0, 0, -1},        {5, false, 0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        finishLayers();
        previewMode = PreviewMode(c.mode);
        Picture p = preview();
        EXPECT_NE(word(p, 20, 30), RED);  // the head is never drawn in full
        EXPECT_EQ(shows(p, 60, 30, STRIPES[0]), c.currentDrawn);
        for (uint32_t colour : {blue, black}) {
            EXPECT_EQ(dashes(p, 20, 30, colour) > 0, colour == c.headOutline);
            EXPECT_EQ(dashes(p, 60, 30, colour) > 0, colour == c.currentOutline);
        }
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_EQ(renderTables.layerAnimationHandles[slot] != nullptr, slot == c.slot);
    }
    // Modes 3 and 4 draw nothing when the current layer is not active.
    current->startFrame = 5;
    firstKey(current)->frame = 5;
    finishLayers();
    previewMode = PreviewMode(3);
    EXPECT_TRUE(allOf(preview(), GREY));
}

TEST_F(Compositor, NoCanvasNoPicture) {
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(output(), nullptr);
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(hsLogCount(4), 2);
    EXPECT_EQ(composeOutputFrame(nullptr), nullptr);
}

}  // namespace
