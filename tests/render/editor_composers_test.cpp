// The editor composers: the screen fit and the zoom-out view, the frame of
// the video background each composer shows, which layers each draws, the
// background kinds of the screen background and how failures end.
#include <opencv2/imgcodecs.hpp>

#include "common/layer_builder.h"
#include "host/vg.h"
#include "render/canvas_overlay.h"
#include "render/editor_composers.h"
#include "render/render_fixture.h"

namespace {

const cv::Scalar RED_BGR(0, 0, 255), BLUE_BGR(255, 0, 0);

class EditorComposers : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        useEditorFrame(180, 144);
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = GREY;
        project.background.zoom = 100;
        gui = vgGetNewGuiColorYUV(19);
    }
    // A frame of square pixels on a screen of the same size: the editor
    // picture is the frame, one project pixel a picture pixel.
    void useEditorFrame(int width, int height) {
        hostJson["screen"] = {{"width", width}, {"height", height}, {"aspect", 1000}};
        useFrame(width, height);
    }
    void useClips(const nlohmann::json& clips, const nlohmann::json& storyboard = nlohmann::json::array()) {
        hostJson["clips"] = clips;
        hostJson["storyboard"] = storyboard;
        loadHost();
    }
    static uint32_t at(const Picture& p, int x, int y) { return pixelAt(p.get(), x, y); }
    // The clip frame number the pattern shows at the top-left.
    static uint32_t clipFrameShown(const Picture& p) { return cbOfWord(at(p, 1, 0)); }
    uint32_t gui = 0;
    EditorView view;
};

TEST_F(EditorComposers, ZoomOutPutsTheFrameInTheMiddleThird) {
    struct Case {
        int width, height, rightMargin, bottomMargin;
    };
    for (const Case& c : {Case{1350, 1080, 450, 360}, Case{1351, 1081, 451, 361}}) {
        SCOPED_TRACE(c.width);
        useEditorFrame(c.width, c.height);
        const EditorCanvasGeometry normal = editorCanvasGeometry(0);
        EXPECT_EQ(normal.width, c.width);
        EXPECT_EQ(normal.x0, 0);
        EXPECT_DOUBLE_EQ(normal.sx, 1.0);
        const EditorCanvasGeometry g = editorCanvasGeometry(1);
        EXPECT_EQ(g.x0, 450);
        EXPECT_EQ(g.y0, 360);
        EXPECT_EQ(g.frameWidth, 450);
        EXPECT_EQ(g.frameHeight, 360);
        EXPECT_DOUBLE_EQ(g.sx, 3.0);
        EXPECT_DOUBLE_EQ(g.sy, 3.0);
        EXPECT_EQ(g.width - g.x0 - g.frameWidth, c.rightMargin);
        EXPECT_EQ(g.height - g.y0 - g.frameHeight, c.bottomMargin);

        // A covering still reaches beyond the frame region (a wide one left
        // and right, a tall one up and down, the pan at either end): every
        // pixel outside the region is the GUI colour again.
        project.background.kind = BACKGROUND_STILL;
        project.background.fit = FIT_COVER;
        view.zoomOutView = 1;
        const cv::Mat wide(80, 200, CV_8UC3, RED_BGR), tall(200, 80, CV_8UC3, RED_BGR);
        struct Still {
            const cv::Mat* picture;
            int16_t panX, panY;
        };
        for (const Still& s : {Still{&wide, 0, 0}, Still{&wide, 9999, 0}, Still{&tall, 0, 0}, Still{&tall, 0, 9999}}) {
            project.background.still = homePicture("cover.png", *s.picture);
            project.background.pan[0] = s.panX;
            project.background.pan[1] = s.panY;
            Picture p(composeCanvasAtKeyframe(ALL_LAYERS, 1, view));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(canvasOverlay.zoomOutOrigin[0], 450);
            EXPECT_EQ(canvasOverlay.zoomOutOrigin[1], 360);
            EXPECT_EQ(canvasOverlay.zoomOutOrigin[2], c.width);
            EXPECT_EQ(canvasOverlay.zoomOutOrigin[3], c.height);
            int wrongOutside = 0, wrongInside = 0;
            for (int y = 0; y < p->height; ++y)
                for (int x = 0; x < p->width; ++x) {
                    const bool inside = x >= 450 && x < 900 && y >= 360 && y < 720;
                    if (inside && !nearColour(at(p, x, y), colourWordOf(RED_BGR), 3)) ++wrongInside;
                    if (!inside && at(p, x, y) != gui) ++wrongOutside;
                }
            EXPECT_EQ(wrongInside, 0);
            EXPECT_EQ(wrongOutside, 0);
        }
    }
}

// In the zoom-out view every background that fills the frame region first
// (a colour, a still stretched or tiled, a still that cannot be loaded)
// leaves the margins around it in the GUI colour: the canvas's new memory
// holds anything, and only the margins are filled with the GUI colour
// before the region gets the background.
TEST_F(EditorComposers, ZoomOutMarginsStayTheGuiColourUnderEveryFillingBackground) {
    // 180 x 144: the frame region is 60 x 48 at (60, 48).
    view.zoomOutView = 1;
    struct Case {
        const char* name;
        BackgroundKind kind;
        BackgroundFit fit;
        bool stillExists;
        uint32_t inside;
    };
    const uint32_t red = colourWordOf(RED_BGR);
    for (const Case& c : {Case{"colour", BACKGROUND_COLOUR, FIT_COVER, true, GREY},
                          Case{"stretched", BACKGROUND_STILL, FIT_STRETCH, true, red},
                          Case{"tiled", BACKGROUND_STILL, FIT_ZOOM, true, red},
                          Case{"missing still", BACKGROUND_STILL, FIT_STRETCH, false, GREY}}) {
        SCOPED_TRACE(c.name);
        project.background.kind = c.kind;
        project.background.fit = c.fit;
        project.background.still =
            c.stillExists ? homePicture("red.png", cv::Mat(30, 40, CV_8UC3, RED_BGR)) : prefsNaming("/media/none.png");
        for (int which : {1, 0}) {  // the background alone; with (no) layers
            Picture p(composeCanvasAtKeyframe(ALL_LAYERS, which, view));
            ASSERT_NE(p, nullptr);
            int wrongOutside = 0, wrongInside = 0;
            for (int y = 0; y < p->height; ++y)
                for (int x = 0; x < p->width; ++x) {
                    const bool inside = x >= 60 && x < 120 && y >= 48 && y < 96;
                    if (inside && !nearColour(at(p, x, y), c.inside, 3)) ++wrongInside;
                    if (!inside && at(p, x, y) != gui) ++wrongOutside;
                }
            EXPECT_EQ(wrongInside, 0);
            EXPECT_EQ(wrongOutside, 0);
        }
    }
}

TEST_F(EditorComposers, EachComposerShowsItsClipFrame) {
    useClips(nlohmann::json::array({clipEntry(0x50, 30, 100, 7, {{"kind", "pattern"}})}));
    project.background.kind = BACKGROUND_CLIP;
    project.background.clipId = 0x50;
    Layer* layer = addColourLayer(RED, 90, 72, 20, 20);
    layer->endFrame = 60;
    Keyframe* key = firstKey(layer);
    key->frame = 40;
    finishLayers();
    view.currentLayer = layer;
    view.currentKeyframe = key;

    // Frame 40 wraps into the clip of 30 frames: frame 10; the option off
    // shows the clip's reference frame.
    Picture p(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(clipFrameShown(p), 10u);
    EXPECT_EQ(lumaOfWord(at(p, 1, 1)), 0x40u) << "editor frames are de-interlaced";
    view.canvasBackgroundAtKeyframe = 0;
    EXPECT_EQ(clipFrameShown(Picture(composeCanvasAtKeyframe(ALL_LAYERS, 0, view))), 7u);
    view.currentKeyframe = nullptr;
    view.canvasBackgroundAtKeyframe = 1;
    EXPECT_EQ(clipFrameShown(Picture(composeCanvasAtKeyframe(ALL_LAYERS, 0, view))), 7u);

    // Tracking mode shows the layer's first tracking frame.
    view.currentKeyframe = key;
    view.editorMode = MODE_TRACKING;
    layer->trackingFirstFrame = 12;
    EXPECT_EQ(clipFrameShown(Picture(composeCanvasAtKeyframe(ALL_LAYERS, 0, view))), 12u);

    // The others show their frame argument.
    view.editorMode = MODE_TIME;
    EXPECT_EQ(clipFrameShown(Picture(composeEditorFrame(43, ALL_LAYERS, view))), 13u);
    EXPECT_EQ(clipFrameShown(Picture(composeEditorOutlineFrame(5, view))), 5u);
    EXPECT_EQ(clipFrameShown(Picture(composeScreenBackground(41, view))), 11u);
    Picture tracker(composeBackgroundFrame(8));
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->width, 180);
    EXPECT_EQ(clipFrameShown(tracker), 8u);
    EXPECT_EQ(lumaOfWord(at(tracker, 1, 1)), 0x40u);
}

TEST_F(EditorComposers, StoryboardFramesAndTheScreenBackgroundKinds) {
    useClips({clipEntry(0x60, 1000, 0, 0, {{"kind", "pattern"}}), clipEntry(0x61, 10, 2000, 0, {{"kind", "pattern"}})},
             {{{"clip", 0x60}}, {{"clip", 0x61}}});
    longEffectPosition = 1000;
    // Kinds 0 and 6 are the storyboard for every composer but the screen
    // background, which shows the storyboard only for kind 5.
    for (uint32_t kind : {uint32_t(BACKGROUND_STORYBOARD), 0u, 6u}) {
        SCOPED_TRACE(kind);
        project.background.kind = BackgroundKind(kind);
        EXPECT_EQ(clipFrameShown(Picture(composeEditorFrame(3, ALL_LAYERS, view))), 3u);
        EXPECT_EQ(clipFrameShown(Picture(composeCanvasAtKeyframe(ALL_LAYERS, 0, view))), 0u);
        EXPECT_EQ(clipFrameShown(Picture(composeBackgroundFrame(4))), 4u);
        Picture screen(composeScreenBackground(5, view));
        ASSERT_NE(screen, nullptr);
        if (kind == BACKGROUND_STORYBOARD) {
            EXPECT_EQ(clipFrameShown(screen), 5u);
            EXPECT_EQ(lumaOfWord(at(screen, 1, 1)), 0xC0u) << "not de-interlaced";
        } else {
            EXPECT_TRUE(changedPixels(screen, gui).empty());
        }
    }
    // A colour or still background: the GUI colour alone.
    project.background.kind = BACKGROUND_COLOUR;
    EXPECT_TRUE(changedPixels(Picture(composeScreenBackground(5, view)), gui).empty());
    project.background.kind = BACKGROUND_STILL;
    project.background.still = homePicture("still.png", cv::Mat(20, 20, CV_8UC3, RED_BGR));
    EXPECT_TRUE(changedPixels(Picture(composeScreenBackground(5, view)), gui).empty());
}

TEST_F(EditorComposers, LayersByComposerRangeAndWhich) {
    Layer* top = addColourLayer(RED, 40, 72, 20, 20);
    Layer* out = addColourLayer(BLUE, 140, 72, 20, 20);
    out->startFrame = 10;
    out->endFrame = 20;
    finishLayers();
    view.currentLayer = top;
    view.currentKeyframe = firstKey(top);
    // Outside its range a layer is drawn only on the keyframe canvas.
    EXPECT_EQ(at(Picture(composeEditorFrame(5, ALL_LAYERS, view)), 140, 72), GREY);
    EXPECT_EQ(at(Picture(composeEditorFrame(15, ALL_LAYERS, view)), 140, 72), BLUE);
    EXPECT_EQ(at(Picture(composeCanvasAtKeyframe(ALL_LAYERS, 0, view)), 140, 72), BLUE);

    struct Case {
        int which;
        bool current, other;
    };
    for (const Case& c : {Case{ALL_LAYERS, true, true}, Case{ALL_BUT_CURRENT, false, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.which);
        Picture frame(composeEditorFrame(15, c.which, view));
        EXPECT_EQ(at(frame, 40, 72) == RED, c.current);
        EXPECT_EQ(at(frame, 140, 72) == BLUE, c.other);
        Picture canvas(composeCanvasAtKeyframe(c.which, 0, view));
        EXPECT_EQ(at(canvas, 40, 72) == RED, c.current);
        EXPECT_EQ(at(canvas, 140, 72) == BLUE, c.other);
    }
    Picture alone(composeCanvasAtKeyframe(ALL_LAYERS, 1, view));
    EXPECT_TRUE(changedPixels(alone, GREY).empty());
    // Every active layer outlined: the layer's middle stays the background.
    Picture outlined(composeEditorOutlineFrame(15, view));
    EXPECT_EQ(at(outlined, 40, 72), GREY);
    EXPECT_NE(at(outlined, 30, 62), GREY) << "the outline's corner";
}

TEST_F(EditorComposers, PathKeyframeLeavesOnlyTheMoveBox) {
    Layer* layer = addColourLayer(RED, 40, 72, 60, 60);
    addKey(layer, 20, 140, 72);
    Keyframe* path = insertTestKeyframe(layer, firstKey(layer), KEYFRAME_PATH, 0);
    path->x = 90;
    path->y = 40;
    finishLayers();
    view.currentLayer = layer;
    view.currentKeyframe = firstKey(layer);
    Picture timed(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
    EXPECT_NE(canvasOverlay.handleBoxes[BOX_SIZE][0], HANDLE_BOX_HIDDEN);
    EXPECT_NE(canvasOverlay.handleBoxes[BOX_ROTATE][0], HANDLE_BOX_HIDDEN);

    layer->selectionFrame[2] = 777;
    view.currentKeyframe = path;
    Picture p(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
    EXPECT_EQ(canvasOverlay.handleBoxes[BOX_SIZE][0], HANDLE_BOX_HIDDEN);
    EXPECT_EQ(canvasOverlay.handleBoxes[BOX_ROTATE][0], HANDLE_BOX_HIDDEN);
    EXPECT_NE(canvasOverlay.handleBoxes[BOX_MOVE][0], HANDLE_BOX_HIDDEN);
    EXPECT_EQ(layer->selectionFrame[2], 777) << "only timed keyframes set the selection frame";
    EXPECT_EQ(at(p, 90 + 20, 40 + 20), RED) << "drawn at the path keyframe's own position";
}

// The rows at which a tile starts: a red top half over a blue bottom one.
std::vector<int> tileStarts(const Picture& p, int x) {
    std::vector<int> starts;
    const uint32_t red = colourWordOf(RED_BGR), blue = colourWordOf(BLUE_BGR);
    for (int y = 1; y < p->height; ++y)
        if (nearColour(pixelAt(p.get(), x, y), red, 40) && nearColour(pixelAt(p.get(), x, y - 1), blue, 40))
            starts.push_back(y);
    return starts;
}

TEST_F(EditorComposers, ZoomedStillIsEvenInTheEditorAndRoundedForTheTracker) {
    cv::Mat still(101, 200, CV_8UC3, BLUE_BGR);
    still(cv::Rect(0, 0, 200, 50)).setTo(RED_BGR);
    project.background.kind = BACKGROUND_STILL;
    project.background.fit = BackgroundFit(3);
    project.background.zoom = 50;
    project.background.still = homePicture("tile.png", still);
    const std::vector<int> editor = tileStarts(Picture(composeEditorFrame(0, ALL_LAYERS, view)), 10);
    const std::vector<int> tracker = tileStarts(Picture(composeBackgroundFrame(0)), 10);
    ASSERT_GE(editor.size(), 2u);
    ASSERT_GE(tracker.size(), 2u);
    EXPECT_EQ(editor[1] - editor[0], 50);
    // 100 x 51, whose tile is made even.
    EXPECT_EQ(tracker[1] - tracker[0], 52);
}

TEST_F(EditorComposers, FailuresEndAsTheirTableSays) {
    useClips({clipEntry(0x50, 0, 100, 0, {{"kind", "pattern"}}), clipEntry(0x51, 10, 200, 99, {{"kind", "pattern"}})});
    Layer* layer = addColourLayer(RED, 90, 72, 20, 20);
    finishLayers();
    view.currentLayer = layer;
    view.currentKeyframe = firstKey(layer);
    firstKey(layer)->frame = 3;

    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(composeEditorFrame(0, ALL_LAYERS, view), nullptr);
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(composeBackgroundFrame(0), nullptr);

    // A clip of no length: the wrap ends at once, its position is -1.
    project.background.kind = BACKGROUND_CLIP;
    project.background.clipId = 0x50;
    hsClearLog();
    EXPECT_EQ(composeEditorFrame(3, ALL_LAYERS, view), nullptr);
    EXPECT_EQ(composeEditorOutlineFrame(3, view), nullptr);
    EXPECT_EQ(hsLogCount(4), 2);
    Picture withoutLayers(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
    ASSERT_NE(withoutLayers, nullptr);
    EXPECT_TRUE(changedPixels(withoutLayers, gui).empty());
    // A reference frame outside the clip: the canvas without layers.
    project.background.clipId = 0x51;
    view.currentLayer = nullptr;
    view.currentKeyframe = nullptr;
    Picture noReference(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
    ASSERT_NE(noReference, nullptr);
    EXPECT_NE(at(noReference, 90, 72), RED);
    // A missing clip is no failure: the layers are drawn on the GUI colour.
    project.background.clipId = 0x99;
    Picture missing(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
    EXPECT_EQ(at(missing, 90, 72), RED);
    EXPECT_EQ(at(missing, 1, 1), gui);

    // A still that cannot be loaded: the colour-filled canvas without layers
    // in the editor, no picture for the tracker.
    project.background.kind = BACKGROUND_STILL;
    project.background.still = prefsNaming("/media/none.png");
    Picture noStill(composeEditorFrame(0, ALL_LAYERS, view));
    ASSERT_NE(noStill, nullptr);
    EXPECT_TRUE(changedPixels(noStill, GREY).empty());
    EXPECT_EQ(composeBackgroundFrame(0), nullptr);
    // The cover's picture cannot be allocated: the same.
    project.background.fit = FIT_COVER;
    project.background.still = homePicture("still.png", cv::Mat(20, 40, CV_8UC3, RED_BGR));
    hsFailCall("opAllocImage", 2);
    Picture noCover(composeEditorFrame(0, ALL_LAYERS, view));
    ASSERT_NE(noCover, nullptr);
    EXPECT_TRUE(changedPixels(noCover, GREY).empty());
}

}  // namespace
