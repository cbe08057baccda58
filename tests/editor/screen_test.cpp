// Showing pictures on the screen (placement, conversion, the panel's
// rectangle, clipping, refreshes), the redraws and the background
// placement: zoom limits, covering sizes, centred pans and pan ranges.
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "editor/screen.h"
#include "editor/session/background_placement.h"
#include "host/res.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "render/editor_composers.h"
#include "render/path/path_build.h"
#include "render/render_fixture.h"

namespace {

// Fills the screen before a picture is shown, so that a pixel still holding this value counts as
// not drawn.
constexpr uint32_t PANEL_PIXEL = 0xFF123456u;

// Shows pictures on the test host's screen and reads single pixels back. The expected value is the
// source word put through vgYUV2ARGB_ColorBoost, so a wrong place and a wrong conversion both show
// as a different pixel. Redraw and Placement build on the plain grey background set here and
// choose their own frame and background kind.
class Screen : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = GREY;
        project.background.zoom = 100;
    }
    // The size takes effect only through loadHost, so this has to run before the picture is shown.
    void useScreen(int width, int height) {
        hostJson["screen"] = {{"width", width}, {"height", height}, {"aspect", 1000}};
        loadHost();
    }
    // A picture whose pixel (x, y) has a colour of its own.
    static Picture gridPicture(int width, int height) {
        Picture p = colourPicture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) rowWords(p.get(), y)[x] = gridWord(x, y);
        return p;
    }
    // Luma steps by 7 along a row and one chroma value by 5 down a column, so a picture shifted by
    // a single pixel gives other words. The remainders keep luma within 16 to 235 and chroma
    // within 16 to 240. For (40, 50) the values are 16 + 280 % 220 = 76, 16 + 250 % 225 = 41 and
    // 16 + 90 = 106.
    static uint32_t gridWord(int x, int y) {
        return yuva(uint32_t(16 + (x * 7) % 220), uint32_t(16 + (y * 5) % 225), uint32_t(16 + (x + y) % 225), 0xFF);
    }
    // rowStep counts bytes, so the row is found on a byte pointer before the cast to words.
    // Stepping by width words instead would go wrong as soon as rows are padded.
    static uint32_t* rowWords(OpImage* p, int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(p->data) + size_t(y) * size_t(p->rowStep));
    }
};

TEST_F(Screen, PicturesAreCentredOnTheScreen) {
    struct Case {
        int width, height, x0, y0;
    };
    // Half of the space left over, rounded down: (1920 - 1001) / 2 gives 459 and (1080 - 1079) / 2
    // gives 0, so an odd pixel is left at the right or at the bottom.
    for (const Case& c : {Case{1920, 1080, 0, 0}, Case{1001, 10, 459, 535}, Case{2, 1079, 959, 0}}) {
        SCOPED_TRACE(c.width);
        Picture p = gridPicture(c.width, c.height);
        hsFillScreen(PANEL_PIXEL);
        showPictureOnScreen(p.get(), nullptr);
        EXPECT_EQ(pictureScreenOrigin[0], c.x0);
        EXPECT_EQ(pictureScreenOrigin[1], c.y0);
        EXPECT_EQ(hsScreenPixel(c.x0, c.y0), vgYUV2ARGB_ColorBoost(gridWord(0, 0)));
        EXPECT_EQ(hsScreenPixel(c.x0 + c.width - 1, c.y0 + c.height - 1),
                  vgYUV2ARGB_ColorBoost(gridWord(c.width - 1, c.height - 1)));
        // With x0 = 0 there is no pixel to the left of the picture to look at.
        if (c.x0 > 0) {
            EXPECT_EQ(hsScreenPixel(c.x0 - 1, c.y0), PANEL_PIXEL);
        }
        // The refreshed rectangle includes its last column and row: 1001 pixels from 459 end at
        // 1459.
        const HsRefresh last = hsRefreshes().back();
        EXPECT_EQ(last.x0, c.x0);
        EXPECT_EQ(last.y0, c.y0);
        EXPECT_EQ(last.x1, c.x0 + c.width - 1);
        EXPECT_EQ(last.y1, c.y0 + c.height - 1);
    }
}

TEST_F(Screen, EveryPixelIsConvertedAsTheHostConvertsThroughPaddedRows) {
    useScreen(256, 256);
    // A picture over memory of our own whose rows are padded by 3 words.
    const int width = 256, height = 256, rowWords = width + 3;
    // The fill value marks the three padding words of each row, so that a write into them can be
    // seen afterwards.
    std::vector<uint32_t> memory(size_t(rowWords) * height, 0xDEADBEEFu);
    OpImage* header = opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_HEADER);
    ASSERT_NE(header, nullptr);
    header->data = memory.data();
    // In bytes: 259 words make 1036. The field has 16 bits, so a much wider picture would not fit.
    header->rowStep = int16_t(rowWords * 4);
    header->pixelStep = 4;
    // Every luma against every chroma pair along a diagonal, and the
    // corners of the colour cube.
    auto wordAt = [](int x, int y) { return yuva(uint32_t(x), uint32_t(y), uint32_t((x * 3 + y) & 0xFF), 0xFF); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) memory[size_t(y) * rowWords + x] = wordAt(x, y);
    // Picture and screen have the same size, so the origin is (0, 0) and screen coordinates equal
    // picture coordinates below.
    showPictureOnScreen(header, nullptr);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (hsScreenPixel(x, y) != vgYUV2ARGB_ColorBoost(wordAt(x, y))) ++wrong;
    EXPECT_EQ(wrong, 0);
    // The word just after the 256 pixels of row 0 is the first padding word.
    EXPECT_EQ(memory[width], 0xDEADBEEFu) << "the padding is left alone";
    // The pixels belong to the vector, so the header lets go of them before it is freed.
    header->data = nullptr;
    opFreeImage(header);
    // The host's conversion: white, black and the primaries.
    EXPECT_EQ(vgYUV2ARGB_ColorBoost(0xEB8080FFu), 0xFFFFFFFFu);
    EXPECT_EQ(vgYUV2ARGB_ColorBoost(0x108080FFu), 0xFF000000u);
    // Red goes through two integer conversions and need not come back exactly, so only the upper
    // four bits of each channel are compared.
    EXPECT_EQ(vgYUV2ARGB_ColorBoost(vgRGB2YUV(0xFF0000FFu)) & 0xFFF0F0F0u, 0xFFF00000u);
}

// The display goes through the host's own conversion for every pixel, so a
// host whose screen boosts colours shows them boosted: worked out by hand,
// a boost of 150 % turns Cb = Cr = 0x90 (16 above 128) into 24 above.
TEST_F(Screen, TheHostsColourBoostShowsOnEveryPixel) {
    useScreen(64, 48);
    hsSetScreenColourBoost(150);
    Picture p(opAllocImage(64, 48, OP_KIND_COLOUR, OP_ALLOC_PLAIN));
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) colourRow(p.get(), y)[x] = yuva(0x80, 0x90, 0x90, 0xFF);
    showPictureOnScreen(p.get(), nullptr);
    // Y 0x80: 298 x 112 + 128 = 33504; R = (33504 + 409 x 24) >> 8 = 169,
    // G = (33504 - 100 x 24 - 208 x 24) >> 8 = 102, B = (33504 + 516 x 24) >> 8 = 179.
    const uint32_t boosted = 0xFF000000u | 169u << 16 | 102u << 8 | 179u;
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (hsScreenPixel(x, y) != boosted) ++wrong;
    EXPECT_EQ(wrong, 0);
    // Back to no boost, which the last check needs and which keeps the setting from outliving this
    // part of the test.
    hsSetScreenColourBoost(100);
    // Unboosted: R = (33504 + 409 x 16) >> 8 = 156.
    EXPECT_EQ(vgYUV2ARGB_ColorBoost(yuva(0x80, 0x90, 0x90, 0xFF)) >> 16 & 0xFF, 156u);
}

TEST_F(Screen, PixelsUnderThePanelKeepThePanel) {
    Picture p = gridPicture(400, 300);
    hsFillScreen(PANEL_PIXEL);
    const PanelRect panel{800, 450, 100, 50};  // inside the picture at (760, 390)
    showPictureOnScreen(p.get(), &panel);
    const int x0 = 760, y0 = 390;
    // The panel covers columns 800 to 899 and rows 450 to 499; these are its four corners and a
    // point inside.
    for (auto [x, y] : {std::pair{800, 450}, {899, 450}, {800, 499}, {899, 499}, {850, 470}})
        EXPECT_EQ(hsScreenPixel(x, y), PANEL_PIXEL) << x << "," << y;
    // One point just outside each side of the panel, then the first and last column of the picture
    // in a row that the panel cuts through, so both pieces of a split row are checked.
    for (auto [x, y] : {std::pair{799, 450}, {900, 450}, {800, 449}, {800, 500}, {760, 470}, {1159, 470}})
        EXPECT_EQ(hsScreenPixel(x, y), vgYUV2ARGB_ColorBoost(gridWord(x - x0, y - y0))) << x << "," << y;
    // The refresh still spans the whole picture, the panel's area included: 760 + 399 = 1159 is
    // the last column.
    const HsRefresh last = hsRefreshes().back();
    EXPECT_EQ(last.x0, x0);
    EXPECT_EQ(last.x1, x0 + 399);
    EXPECT_EQ(last.y1, y0 + 299);
}

TEST_F(Screen, PictureLargerThanTheScreenIsClipped) {
    useScreen(320, 200);
    Picture p = gridPicture(400, 300);
    showPictureOnScreen(p.get(), nullptr);
    // Centring a larger picture gives a negative origin: (320 - 400) / 2 = -40 and (200 - 300) / 2
    // = -50. Screen pixel (0, 0) therefore shows picture pixel (40, 50).
    EXPECT_EQ(pictureScreenOrigin[0], -40);
    EXPECT_EQ(pictureScreenOrigin[1], -50);
    EXPECT_EQ(hsScreenPixel(0, 0), vgYUV2ARGB_ColorBoost(gridWord(40, 50)));
    EXPECT_EQ(hsScreenPixel(319, 199), vgYUV2ARGB_ColorBoost(gridWord(359, 249)));
    // The refresh is cut to the screen and does not carry the negative origin.
    const HsRefresh last = hsRefreshes().back();
    EXPECT_EQ(last.x0, 0);
    EXPECT_EQ(last.y0, 0);
    EXPECT_EQ(last.x1, 319);
    EXPECT_EQ(last.y1, 199);
}

// The editor on a screen the size of the frame, so that a project pixel is
// a screen pixel.
class Redraw : public Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        hostJson["screen"] = {{"width", 180}, {"height", 144}, {"aspect", 1000}};
        useFrame(180, 144);
        // Both boxes are centred on their position: red covers about 40 to 80 across and blue 110
        // to 150, both 52 to 92 down, so they do not overlap.
        layer = addColourLayer(RED, 60, 72, 40, 40);
        other = addColourLayer(BLUE, 130, 72, 40, 40);
        finishLayers();
        editorState.currentLayer = layer;
        editorState.currentKeyframe = firstKey(layer);
    }
    static uint32_t shown(uint32_t word) { return vgYUV2ARGB_ColorBoost(word); }
    // Both point into the project's layers and are not owned here, so they end with
    // freeProjectLayers.
    Layer* layer = nullptr;
    Layer* other = nullptr;
};

TEST_F(Redraw, RedrawPicksTheComposerByModeAndBracketsTheRefresh) {
    struct Case {
        const char* name;
        uint32_t mode, scrubbing;
        bool filled;
    };
    // Lets the scrubbing case draw an outline instead of the filled layer; the cases with
    // scrubbing 0 stay filled.
    project.outlineWhileScrubbing = 1;
    // Compared again after the loop, so a composed picture that a redraw fails to free is noticed.
    const int livePictures = hsLivePictures();
    for (const Case& c :
         {Case{"layers", MODE_LAYERS, 0, true}, Case{"tracking", MODE_TRACKING, 0, true},
          Case{"time", MODE_TIME, 0, true}, Case{"scrubbing", MODE_TIME, 1, false}, Case{"other", 7, 0, true}}) {
        SCOPED_TRACE(c.name);
        editorState.editorMode = EditorMode(c.mode);
        editorState.scrubbing = c.scrubbing;
        const int busy = hsCallCount("vgBusyPointer");
        redrawEditorScreen();
        // The busy pointer comes up once per redraw and is gone again at the end. The disable
        // depth must return to 0, or later refreshes would stay held back, and the last refresh
        // must have been asked for inside that bracket.
        EXPECT_EQ(hsCallCount("vgBusyPointer"), busy + 1);
        EXPECT_FALSE(hsBusyPointerShown());
        EXPECT_EQ(hsRefreshDisableDepth(), 0);
        EXPECT_TRUE(hsRefreshes().back().whileDisabled);
        EXPECT_EQ(hsScreenPixel(60, 72) == shown(RED), c.filled);
        // Tracking mode draws the current layer alone.
        EXPECT_EQ(hsScreenPixel(140, 72) == shown(BLUE), c.mode != MODE_TRACKING && c.filled);
    }
    EXPECT_EQ(hsLivePictures(), livePictures);
}

TEST_F(Redraw, DragRedrawsDrawTheCurrentLayerOverTheCachedPicture) {
    for (uint32_t mode : {uint32_t(MODE_LAYERS), uint32_t(MODE_TIME)}) {
        SCOPED_TRACE(mode);
        editorState.editorMode = EditorMode(mode);
        // Grey at the red layer's centre shows that the current layer is left out, while the blue
        // one is part of the cached picture.
        Picture cached(composeCanvasWithoutCurrentLayer());
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(pixelAt(cached.get(), 60, 72), GREY);
        EXPECT_EQ(pixelAt(cached.get(), 130, 72), BLUE);
        // The box now covers about 80 to 120 across. Its old centre at 60 must show grey again,
        // which works only because the cached picture never held the red layer.
        firstKey(layer)->x = 100;  // dragged to the right
        // A clone is handed over and not freed here, so the cached picture itself stays as it is
        // for further redraws.
        drawCurrentLayerCanvas(opCloneImage(cached.get(), 0), 0);
        EXPECT_EQ(hsScreenPixel(100, 60), shown(RED));
        EXPECT_EQ(hsScreenPixel(60, 72), shown(GREY));
        // Put back so that the next mode finds the layer at its first place.
        firstKey(layer)->x = 60;
    }
    // Tracking mode: the cached picture is the background alone.
    editorState.editorMode = MODE_TRACKING;
    Picture background(composeCanvasWithoutCurrentLayer());
    EXPECT_TRUE(changedPixels(background, GREY).empty());
    layer->trackingRegion[0] = 20;
    layer->trackingRegion[1] = 20;
    layer->trackingRegion[2] = 60;
    layer->trackingRegion[3] = 40;
    showWithHandles(opCloneImage(background.get(), 0));
    EXPECT_NE(hsScreenPixel(20, 20), shown(GREY)) << "the tracking region's corner";
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
    // The redraw test sees red at this point in tracking mode; after refreshCanvas the plain
    // background is expected there.
    refreshCanvas();
    EXPECT_EQ(hsScreenPixel(60, 72), shown(GREY));
    refreshBackgroundPreview(3);
    EXPECT_EQ(hsScreenPixel(60, 72), shown(vgGetNewGuiColorYUV(19)));
}

TEST_F(Redraw, DraggedOutlineTurnsWhileRotatingAndTheHiddenPathStaysHidden) {
    renderTables.catalogImages = resLoadImages("vornimate4");  // the marker icons; freed at the end
    editorState.editorMode = MODE_LAYERS;
    // With the filling switched off only the outline is drawn, so the corner pixel checked below
    // tells where the dashes run.
    layer->showPictureOnCanvas = 0;
    // Turned by 45 degrees, the box reaches about 28 pixels from its centre along the axes. The
    // upright corner lies 20 across and 20 up, a sum of 40 and thus well outside the turned
    // outline, so it stays grey while rotating.
    firstKey(layer)->rotation = 45.0;
    Picture cached(composeCanvasWithoutCurrentLayer());
    ASSERT_NE(cached, nullptr);
    struct Case {
        int rotating;
        uint32_t hidden;
        bool uprightCorner, icons;
    };
    for (const Case& c : {Case{0, 0, true, true}, Case{1, 0, false, true}, Case{1, 1, false, false}}) {
        SCOPED_TRACE(c.rotating * 10 + int(c.hidden));
        pathHidden = c.hidden;
        const int icons = hsCallCount("vgGetScaledResImage2");
        // Clears what the round before has drawn, so an old dash cannot be taken for a new one.
        hsFillScreen(0);
        drawCurrentLayerCanvas(opCloneImage(cached.get(), 0), c.rotating);
        // The 40 x 40 box's top-left corner at (40, 52): dashed only upright.
        EXPECT_EQ(hsScreenPixel(40, 52) != shown(GREY), c.uprightCorner);
        EXPECT_EQ(hsCallCount("vgGetScaledResImage2") > icons, c.icons) << "markers and path arrow";
    }
    // A global, so it is put back for the tests that follow.
    pathHidden = 0;
}

// The screenshots of a composed editor canvas, in the normal and the
// zoom-out view, written where VOR_SCREENSHOT_DIR names (else into the home).
TEST_F(Redraw, ScreenshotsOfTheCanvasInBothViews) {
    useScreen(640, 400);
    useFrame(720, 576, 1067);
    project.background.kind = BACKGROUND_STILL;
    project.background.fit = FIT_COVER;
    // The size is rows first, then columns. In OpenCV's blue, green, red order, blue rises to 179
    // along a row and green to 143 down a column, while red stays at 90.
    cv::Mat still(288, 360, CV_8UC3);
    for (int y = 0; y < still.rows; ++y)
        for (int x = 0; x < still.cols; ++x) still.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x / 2), uchar(y / 2), 90);
    project.background.still = homePicture("sky.png", still);
    // The fixture's layer and other are gone from here on; a and b take their place.
    freeProjectLayers(&project);
    Layer* a = addColourLayer(RED, 200, 200, 240, 160);
    Layer* b = addColourLayer(BLUE, 480, 330, 200, 200);
    b->showPictureOnCanvas = 0;
    addKey(a, 20, 560, 420);
    finishLayers();
    editorState.currentLayer = a;
    editorState.currentKeyframe = firstKey(a);
    editorState.editorMode = MODE_LAYERS;
    project.showLayerNumbers = 1;
    renderTables.catalogImages = resLoadImages("vornimate4");  // the handle and marker icons; freed at the end
    const char* named = std::getenv("VOR_SCREENSHOT_DIR");
    const std::string folder = named ? named : home;
    for (uint32_t zoomed : {0u, 1u}) {
        editorState.zoomOutView = zoomed;
        // Rebuilt after the view has changed and before the redraw, so that the path is drawn for
        // the view being shown.
        rebuildAllPaths();
        // The view before must leave nothing around the picture of this one.
        hsFillScreen(0xFF000000u);
        redrawEditorScreen();
        const std::string path = folder + (zoomed ? "/canvas_zoom_out.png" : "/canvas_normal.png");
        ASSERT_TRUE(hsSaveScreenshot(path));
        // imread gives an empty picture when it fails, which the two size checks catch before a
        // pixel is read.
        const cv::Mat shot = cv::imread(path, cv::IMREAD_COLOR);
        ASSERT_EQ(shot.cols, 640);
        ASSERT_EQ(shot.rows, 400);
        // The geometry leads from project to canvas: the position is divided by the scale and
        // moved by x0 and y0, and pictureScreenOrigin then adds the place on the screen. With a
        // scale of 2, project column 140 would lie 70 pixels right of x0.
        const EditorCanvasGeometry g = editorCanvasGeometry(zoomed);
        // Inside the red layer (off its handle, its path and its number label,
        // which covers the top of the small zoomed-out layer), through the
        // screen origin and the scale.
        const int x = pictureScreenOrigin[0] + g.x0 + int(140 / g.sx),
                  y = pictureScreenOrigin[1] + g.y0 + int(265 / g.sy);
        // The lowest byte of an ARGB word is blue, so shifts by 0, 8 and 16 give OpenCV's channel
        // order. PNG loses nothing, so the colours can be compared exactly.
        const uint32_t argb = shown(RED);
        const cv::Vec3b bgr = shot.at<cv::Vec3b>(y, x);
        EXPECT_EQ(bgr, cv::Vec3b(uchar(argb), uchar(argb >> 8), uchar(argb >> 16)));
    }
}

class Placement : public Screen {
protected:
    // The kind is a still, but no picture is named yet; a test calls useStill before it asks for a
    // placement.
    void SetUp() override {
        Screen::SetUp();
        useFrame(1920, 1080);
        project.background.kind = BACKGROUND_STILL;
    }
    void useStill(int width, int height) {
        // cv::Mat takes the height first. Each call uses the same file name, so one still is in
        // place at a time.
        project.background.still = homePicture("placed.png", cv::Mat(height, width, CV_8UC3, cv::Scalar(40, 80, 120)));
    }
};

TEST_F(Placement, ZoomLimitsFollowThePicture) {
    struct Case {
        int frameWidth, frameHeight, width, height;
        uint32_t minimum, maximum, zoomIn, zoomOut;
    };
    // A 16000 x 9000 still on 1920 x 1080 gives 24 and 24, as this tenth of it does.
    for (const Case& c : {Case{1920, 1080, 1440, 1080, 25, 200, 300, 200},
                          Case{1920, 1080, 1440, 1080, 25, 200, 10, 25}, Case{192, 108, 1600, 900, 24, 24, 100, 24}}) {
        SCOPED_TRACE(c.width);
        useFrame(c.frameWidth, c.frameHeight);
        useStill(c.width, c.height);
        project.background.zoom = c.zoomIn;
        // The expected maxima match a still scaled to twice the frame in its tighter direction: 2
        // x 1080 / 1080 gives 200 %, 2 x 192 / 1600 gives 24 %. There the minimum of 25 comes down
        // to 24 as well, so it never exceeds the maximum. A zoom outside the limits is moved to
        // the nearer one, as 300 to 200 and 10 to 25.
        updateBackgroundZoomLimits();
        EXPECT_EQ(backgroundZoomMin, c.minimum);
        EXPECT_EQ(backgroundZoomMax, c.maximum);
        EXPECT_EQ(project.background.zoom, c.zoomOut);
    }
    // Another kind, or a still that is missing (logged): 25 and 400, the zoom untouched.
    project.background.zoom = 999;
    project.background.kind = BACKGROUND_COLOUR;
    updateBackgroundZoomLimits();
    EXPECT_EQ(backgroundZoomMin, 25u);
    EXPECT_EQ(backgroundZoomMax, 400u);
    EXPECT_EQ(project.background.zoom, 999u);
    project.background.kind = BACKGROUND_STILL;
    project.background.still = prefsNaming("/media/none.png");
    // Emptied so that the count below belongs to this one call.
    hsClearLog();
    updateBackgroundZoomLimits();
    EXPECT_EQ(hsLogCount(4), 1);
    EXPECT_EQ(backgroundZoomMax, 400u);
    // An animation that does not open: logged, the defaults.
    project.background.kind = BACKGROUND_ANIMATION;
    project.background.animation = prefsNaming("/media/none_%04d.png");
    hsClearLog();
    updateBackgroundZoomLimits();
    EXPECT_GE(hsLogCount(4), 1);
    EXPECT_EQ(backgroundZoomMin, 25u);
}

TEST_F(Placement, CoverSizesCentredPansAndPanRanges) {
    struct Case {
        int width, height;
        uint32_t fit;
        int16_t panX, panY, minX, minY, maxX, maxY;
    };
    // Worked out for the first two: 960 x 1080 has to double to cover the width, giving 1920 x
    // 2160, so 1080 rows are spare and the centred pan is 540. 1920 x 720 grows by half to 2880 x
    // 1080, leaving 960 columns and a pan of 480. For fit 3 the range is the still's own size
    // either way, and a stretched still has no room to move.
    for (const Case& c :
         {Case{960, 1080, FIT_COVER, 0, 540, 0, 0, 0, 1080}, Case{1920, 720, FIT_COVER, 480, 0, 0, 0, 960, 0},
          Case{640, 480, 3, 0, 0, -640, -480, 640, 480}, Case{640, 480, FIT_STRETCH, 0, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.width);
        useStill(c.width, c.height);
        project.background.fit = BackgroundFit(c.fit);
        // Starts away from every expected value, so a pan that is not written shows up even where
        // 0 is expected.
        project.background.pan[0] = project.background.pan[1] = 77;
        centreBackgroundOffset();
        EXPECT_EQ(project.background.pan[0], c.panX);
        EXPECT_EQ(project.background.pan[1], c.panY);
        int16_t range[4];
        backgroundPanRanges(&range[0], &range[1], &range[2], &range[3]);
        EXPECT_EQ(range[0], c.minX);
        EXPECT_EQ(range[1], c.minY);
        EXPECT_EQ(range[2], c.maxX);
        EXPECT_EQ(range[3], c.maxY);
    }
    int16_t cw, ch;
    // The same still as in the first case, asked for directly: the covering size behind the pan
    // range of 1080.
    coveringSize(960, 1080, 1000, &cw, &ch);
    EXPECT_EQ(cw, 1920);
    EXPECT_EQ(ch, 2160);
    // A colour background: pan (0, 0), no ranges.
    project.background.kind = BACKGROUND_COLOUR;
    project.background.pan[0] = 5;
    centreBackgroundOffset();
    EXPECT_EQ(project.background.pan[0], 0);
    // Filled with ones so that a zero afterwards must have been written by the call.
    int16_t range[4] = {1, 1, 1, 1};
    backgroundPanRanges(&range[0], &range[1], &range[2], &range[3]);
    EXPECT_EQ(range[2], 0);
}

}  // namespace
