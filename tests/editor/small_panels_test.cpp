// The small panels (manipulation information, frame position, tracking
// progress): their texts, toggles, sizes and places; and the catalog
// picture drawn into a panel with the screen-format copies.
#include <cstdlib>
#include <limits>
#include <string>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/editor_loop.h"
#include "editor/panels/catalog_pictures.h"
#include "editor/panels/small_panels.h"
#include "editor/screen.h"
#include "host/res.h"
#include "host/xcs.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "plugin/editor_startup.h"

namespace {

// Turns the host's UTF-16 texts into UTF-8, so that they can be compared with the literals in the
// tests. It writes one byte below 0x80 and two bytes otherwise, which covers characters up to
// 0x7FF. The degree sign 0xB0, for example, becomes 0xC2 (0xC0 | 2) and 0xB0 (0x80 | 0x30), and
// the multiplication sign 0xD7 takes the same path.
std::string utf8(const char16_t* text) {
    std::string out;
    for (; *text; ++text) {
        char16_t c = *text;
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class SmallPanels : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        installEditorCallbacks();
        startSession();
    }
    // Kept apart from SetUp because restartWithScreen has to open a session again after the host
    // has been reloaded.
    void startSession() {
        OperatorCall c = call(OP_ACTION_EDIT);
        ASSERT_EQ(startEditorSession(&c), 0);
        ASSERT_EQ(startEditorLoop(loop), 0);
    }
    void TearDown() override {
        // Several tests end with their small panel still open. The window goes first, then the
        // small panels' own state is forgotten, and the session ends last, before the host is
        // asked whether any call was misused.
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        forgetSmallPanels();
        endEditorSession();
        EXPECT_TRUE(hsGuiMisuse().empty()) << hsGuiMisuse().front();
        PalFrameTest::TearDown();
    }
    // Restarts host and editor with other settings. The window and session are closed before the
    // settings change, because loadHost builds the host anew from hostJson. Each key given
    // replaces the whole value stored under it, so a nested object such as the screen has to be
    // passed complete.
    void restartWithScreen(const nlohmann::json& extra) {
        vreqDeleteRequest(&loop.window);
        endEditorSession();
        for (auto& [key, value] : extra.items()) hostJson[key] = value;
        loadHost();
        startSession();
    }
    static HsGadget gadget(uint32_t id) {
        HsGadget g;
        // An unknown id fails the test but does not stop it; the caller then goes on with a
        // default gadget.
        EXPECT_TRUE(hsGadgetById(id, &g)) << id;
        return g;
    }
    // The rectangle of the newest plain panel (a small panel).
    static HsRect smallPanelRect() {
        HsRect rect;
        // The loop has no early exit, so the last plain panel in the list wins. Without one, the
        // default rectangle is returned.
        for (const HsPanelInfo& p : hsPanels())
            if (p.kind == HsPanelKind::Plain) rect = p.rect;
        return rect;
    }
    EditorLoop loop;
};

TEST_F(SmallPanels, RotationTexts) {
    // Two decimals are shown and the rest is not rounded up: 0.125 gives 0.12 and 3.0625 gives
    // 3.06. The minus sign has to survive a whole part of zero, as in -0.50, and angles past a
    // full turn are not wrapped, as 720.5 shows.
    const std::pair<double, const char*> cases[] = {
        {12.5, "12.50°"}, {0.125, "0.12°"},  {359.75, "359.75°"}, {5.25, "5.25°"},  {3.0625, "3.06°"},
        {-0.5, "-0.50°"}, {-7.25, "-7.25°"}, {0.0, "0.00°"},      {-1.0, "-1.00°"}, {720.5, "720.50°"},
    };
    for (auto [degrees, text] : cases) {
        SCOPED_TRACE(degrees);
        char16_t out[32];
        formatRotationText(degrees, out);
        EXPECT_EQ(utf8(out), text);
    }
}

// An angle a damaged project could hold is shown held to the 32-bit whole
// degrees the keyframe tab counts, never converted past the range of long.
TEST_F(SmallPanels, RotationTextOfAnAngleBeyondEveryRange) {
    // Huge finite angles stop at the limits of a signed 32-bit number and lose their fraction;
    // -9.3e18 lies just past the 64-bit range as well. Infinities and NaN have no usable degrees
    // and read 0.00. An angle of 1000000000.5 still fits, so its half degree is kept.
    const std::pair<double, const char*> cases[] = {
        {1e300, "2147483647.00°"},
        {-1e300, "-2147483648.00°"},
        {-9.3e18, "-2147483648.00°"},
        {std::numeric_limits<double>::infinity(), "0.00°"},
        {-std::numeric_limits<double>::infinity(), "0.00°"},
        {std::numeric_limits<double>::quiet_NaN(), "0.00°"},
        {1000000000.5, "1000000000.50°"},
    };
    for (auto [degrees, text] : cases) {
        SCOPED_TRACE(degrees);
        char16_t out[32];
        formatRotationText(degrees, out);
        EXPECT_EQ(utf8(out), text);
    }
}

TEST_F(SmallPanels, ManipulationPanelShowsTheValueAndTheToggles) {
    Layer* layer = addProjectLayer(0, 24, {0});
    Keyframe* keyframe = keyframeAt(layer, 0);
    keyframe->x = -12;
    keyframe->y = 300;
    keyframe->width = 640;
    keyframe->height = 360;
    keyframe->rotation = 5.25;
    struct Case {
        int kind;
        const char* text;
        uint32_t showPicture, snap;
        bool picturePressed, snapPressed;
    };
    // Kind 9 is no known manipulation and has to behave like rotation, with the same text and
    // buttons. The picture button is pressed whenever the layer's value is not exactly 1: both 0
    // and 2 press it.
    const Case cases[] = {
        {1, "-12, 300", 1, 1, false, true},
        {2, "640×360", 0, 0, true, false},
        {3, "5.25°", 2, 1, true, true},
        {9, "5.25°", 1, 0, false, false},
    };
    // Filled by the kind 1 case and compared in the later ones, so that case has to stay first in
    // the table.
    int positionWidth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        layer->showPictureOnCanvas = c.showPicture;
        // All three switches are cleared, then only the one for this kind is set. A panel that
        // read another kind's switch would show the wrong state in the cases with snap on.
        project.snapPosition = project.snapSize = project.snapRotation = 0;
        if (c.kind == 1) project.snapPosition = c.snap;
        if (c.kind == 2) project.snapSize = c.snap;
        if (c.kind >= 3) project.snapRotation = c.snap;
        ASSERT_EQ(openManipulationInfoPanel(&loop.window, 1, c.kind, layer, keyframe), 0);
        ASSERT_NE(manipulationInfoPanel, nullptr);
        uint32_t picture = c.kind == 1   ? positionPictureButton
                           : c.kind == 2 ? sizePictureButton
                                         : rotationPictureButton;
        uint32_t snap = c.kind == 1 ? positionSnapButton : c.kind == 2 ? sizeSnapButton : rotationSnapButton;
        uint32_t text = c.kind == 1 ? positionText : c.kind == 2 ? sizeText : rotationText;
        EXPECT_EQ(gadget(text).text, c.text);
        EXPECT_EQ(gadget(text).kind, HsGadgetKind::TextGadget);
        EXPECT_TRUE(gadget(picture).twoState);
        EXPECT_EQ(gadget(picture).pressed, c.picturePressed);
        EXPECT_EQ(gadget(snap).pressed, c.snapPressed);
        EXPECT_EQ(gadget(picture).key, uint32_t('b'));
        EXPECT_EQ(gadget(snap).key, uint32_t('r'));
        HsRect rect = smallPanelRect();
        // The rotation panel is measured on the position sample.
        if (c.kind == 1) positionWidth = rect.width;
        if (c.kind >= 3) {
            EXPECT_EQ(rect.width, positionWidth);
        }
        if (c.kind == 2) {
            EXPECT_NE(rect.width, positionWidth) << "measured on 10000x10000";
        }
        // Refreshing is switched off while a panel is built; a depth of zero shows that each
        // disable was matched by an enable.
        EXPECT_EQ(hsRefreshDisableDepth(), 0);
        closeSmallPanels();
    }
}

TEST_F(SmallPanels, UpdateRewritesTheText) {
    Layer* layer = addProjectLayer(0, 24, {0});
    Keyframe* keyframe = keyframeAt(layer, 0);
    ASSERT_EQ(openManipulationInfoPanel(&loop.window, 0, MANIPULATE_SIZE, layer, keyframe), 0);
    keyframe->width = 100;
    keyframe->height = 50;
    // Changing the keyframe alone is not enough: the panel shows the new size once this call has
    // rewritten the text.
    updateManipulationInfo(keyframe, MANIPULATE_SIZE);
    EXPECT_EQ(gadget(sizeText).text, "100×50");
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
}

// Centred (an odd x moved right), even y, cw(20) from the top or the
// bottom of the visible area; the progress panel always at the bottom.
TEST_F(SmallPanels, PanelPlacement) {
    // The widths cover the roundings: 1920 halves to the even 960, 1001 is odd itself, and 1002
    // halves to the odd 501. The odd height of 1081 can give an odd y.
    for (int screenWidth : {1920, 1001, 1002}) {
        restartWithScreen({{"screen", {{"width", screenWidth}, {"height", 1081}, {"aspect", 1000}}}});
        Layer* layer = addProjectLayer(0, 24, {0});
        int16_t x0, y0, x1, y1;
        // The visible area and the converted distance belong to the current screen, so they are
        // read again after each restart.
        vgGetVisibleArea(&x0, &y0, &x1, &y1);
        const int cw20 = vgConvertWidth(20);
        for (uint32_t placement : {0u, 1u}) {
            for (int panel = 0; panel < 3; ++panel) {
                SCOPED_TRACE(std::to_string(screenWidth) + " " + std::to_string(placement) + " " +
                             std::to_string(panel));
                if (panel == 0) {
                    ASSERT_EQ(openManipulationInfoPanel(&loop.window, placement, 1, layer, keyframeAt(layer, 0)), 0);
                } else if (panel == 1) {
                    ASSERT_EQ(openFramePositionPanel(&loop.window, placement), 0);
                } else {
                    ASSERT_EQ(openTrackingProgressPanel(&loop.window), 0);
                }
                HsRect rect = smallPanelRect();
                int x = screenWidth / 2 - rect.width / 2;
                // An odd x moves one pixel right. With a screen of 1002 and a panel 200 wide, 501
                // - 100 = 401 becomes 402.
                EXPECT_EQ(rect.x, x + (x & 1));
                EXPECT_EQ(rect.x % 2, 0);
                EXPECT_EQ(rect.y % 2, 0);
                // The progress panel takes no placement argument, so it is expected at the bottom
                // in both rounds.
                bool top = placement == 0 && panel != 2;
                int y = top ? y0 + cw20 : y1 - rect.height - cw20;
                // Clearing the lowest bit moves an odd y up by one pixel, for example from 1031 to
                // 1030.
                EXPECT_EQ(rect.y, y & ~1);
                // Closed before the next round, so that smallPanelRect cannot pick up an older
                // panel.
                closeSmallPanels();
            }
        }
    }
}

TEST_F(SmallPanels, FramePositionPanel) {
    editorState.currentFrame = 20;
    ASSERT_EQ(openFramePositionPanel(&loop.window, 1), 0);
    char16_t time[32] = {};
    vgSliderCallbackFramesTime(20, time);
    EXPECT_EQ(gadget(frameTimeText).text, utf8(time));
    HsGadget slider = gadget(frameVirtualSlider);
    EXPECT_EQ(slider.kind, HsGadgetKind::VirtualSlider);
    EXPECT_EQ(slider.minimum, 0);
    // Frames count from 0, so the last one is the effect's length less one.
    EXPECT_EQ(slider.maximum, int32_t(effectLength) - 1);
    EXPECT_EQ(slider.value, 20);
    closeSmallPanels();
    // A virtual slider that is refused once is asked for again.
    hsFailCall("vgAddVirtualSlider", 1);
    ASSERT_EQ(openFramePositionPanel(&loop.window, 1), 0);
    // A non-zero id after one refusal shows that the slider was requested a second time.
    EXPECT_NE(frameVirtualSlider, 0u);
}

TEST_F(SmallPanels, TrackingProgressPanel) {
    // Set before the panel is opened, because the bar takes its maximum from this count when it is
    // made.
    trackingFrameCount = 40;
    ASSERT_EQ(openTrackingProgressPanel(&loop.window), 0);
    HsGadget bar = gadget(trackingProgressBar);
    EXPECT_EQ(bar.kind, HsGadgetKind::Bar);
    EXPECT_EQ(bar.maximum, 40);
    EXPECT_EQ(bar.value, 0);
    HsGadget stop = gadget(trackingStopButton);
    EXPECT_EQ(stop.text, "Stop");
    EXPECT_EQ(stop.rect.y, bar.rect.y);
    EXPECT_EQ(stop.rect.x, bar.rect.x + bar.rect.width + vgConvertWidth(2));
}

TEST_F(SmallPanels, PanelThatCannotBeMadeAddsNothing) {
    Layer* layer = addProjectLayer(0, 24, {0});
    for (int panel = 0; panel < 3; ++panel) {
        SCOPED_TRACE(panel);
        hsClearLog();
        // Counted before the failure is armed; an equal count afterwards shows that a refused
        // panel leaves no gadgets behind. The log is cleared each round so that one entry means
        // one failure.
        size_t before = hsGadgets().size();
        hsFailCall("vgCreatePanel", 1);
        int result = panel == 0   ? openManipulationInfoPanel(&loop.window, 1, 1, layer, keyframeAt(layer, 0))
                     : panel == 1 ? openFramePositionPanel(&loop.window, 1)
                                  : openTrackingProgressPanel(&loop.window);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(hsLogCount(4), 1);
        EXPECT_EQ(hsRefreshDisableDepth(), 0);
        EXPECT_EQ(hsGadgets().size(), before);
        EXPECT_EQ(manipulationInfoPanel, nullptr);
        EXPECT_EQ(framePositionPanel, nullptr);
        EXPECT_EQ(trackingProgressPanel, nullptr);
    }
}

// Colour words of known colours, copied to ARGB and to three-byte pixels:
// checked against the host's own conversion to RGB and the 565 packing.
TEST_F(SmallPanels, ArgbAndRgb565Copies) {
    const uint32_t rgba[] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FF80u, 0xFFFFFFFFu, 0x000000FFu, 0x12345678u};
    // The first argument is the height and the second the width, as the copy's 3 by 2 shows below.
    GuiPicture* picture = vgAllocImage(2, 3, 2);
    ASSERT_NE(picture, nullptr);
    uint32_t* words = static_cast<uint32_t*>(picture->pixels);
    for (int i = 0; i < 6; ++i) words[i] = vgRGB2YUV(rgba[i]);
    // The copies' expected flags name the new format and 0x100 only: that bit is carried over,
    // while the colour-word format is replaced.
    picture->formatFlags = GUI_PICTURE_COLOUR_WORDS | 0x3u | 0x40u | 0x100u;

    GuiPicture* argb = copyGuiPictureAsArgb(picture);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->width, 3);
    EXPECT_EQ(argb->height, 2);
    EXPECT_EQ(argb->formatFlags, GUI_PICTURE_ARGB | 0x100u);
    GuiPicture* rgb565 = copyGuiPictureAsRgb565(picture);
    ASSERT_NE(rgb565, nullptr);
    EXPECT_EQ(rgb565->formatFlags, GUI_PICTURE_RGB565 | 0x100u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The expected colour is taken back from the stored word and not from the original list,
        // because a trip through YUV in whole bytes can shift a channel slightly.
        uint32_t v = vgYUV2RGB(words[i]);
        uint32_t r = v >> 24, g = (v >> 16) & 0xFF, b = (v >> 8) & 0xFF, a = v & 0xFF;
        EXPECT_EQ(static_cast<uint32_t*>(argb->pixels)[i], a << 24 | r << 16 | g << 8 | b);
        // Each pixel takes three bytes: the alpha first, then the low and the high byte of the
        // packed colour.
        const uint8_t* p = static_cast<const uint8_t*>(rgb565->pixels) + 3 * i;
        // Five bits of red, six of green and five of blue. White gives 31 << 11 | 63 << 5 | 31 =
        // 0xFFFF.
        uint32_t packed = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        EXPECT_EQ(p[0], a);
        EXPECT_EQ(p[1], packed & 0xFF);
        EXPECT_EQ(p[2], packed >> 8);
    }
    // Pure colours survive the round trip: red is 0xF800 in 565.
    EXPECT_EQ(static_cast<const uint8_t*>(rgb565->pixels)[2], 0xF8);
    vgFreeImage(argb);
    vgFreeImage(rgb565);
    vgFreeImage(picture);
}

TEST_F(SmallPanels, CopiesOfNothingOrWithoutMemoryAreWarnings) {
    EXPECT_EQ(copyGuiPictureAsArgb(nullptr), nullptr);
    GuiPicture* picture = vgAllocImage(2, 2, 2);
    // Armed only after the source picture exists, since that picture comes from the same
    // allocation call. Clearing the log here keeps the null copy above out of the count.
    hsFailCall("vgAllocImage", 1);
    hsClearLog();
    EXPECT_EQ(copyGuiPictureAsRgb565(picture), nullptr);
    EXPECT_EQ(hsLogCount(3), 1);
    vgFreeImage(picture);
}

TEST_F(SmallPanels, CatalogPixelsConvertRowByRow) {
    // Two rows of two words with a padded source row (3 words).
    const uint32_t source[6] = {0xFF0000FFu, 0x00FF00FFu, 0xDEADBEEFu, 0x0000FFFFu, 0xFFFFFFFFu, 0xDEADBEEFu};
    uint32_t out[4] = {};
    // The stride is 12 bytes for two visible words, so the third word of each row has to be
    // skipped. The output has no padding: the second row starts at out[2].
    convertCatalogPixels(source, 12, 2, 2, out);
    EXPECT_EQ(out[0], vgRGB2YUV(0xFF0000FFu));
    EXPECT_EQ(out[1], vgRGB2YUV(0x00FF00FFu));
    EXPECT_EQ(out[2], vgRGB2YUV(0x0000FFFFu));
    EXPECT_EQ(out[3], vgRGB2YUV(0xFFFFFFFFu));
    hsClearLog();
    // Without a source there is nothing to convert, and the call is expected to log one error.
    convertCatalogPixels(nullptr, 8, 2, 2, out);
    EXPECT_EQ(hsLogCount(4), 1);
}

// A flat grey catalog picture drawn scaled into a panel: on the UYVY
// monitor as colour words, else in the desktop screen's format; the
// screenshot shows it at its place.
TEST_F(SmallPanels, ResourcePictureDrawnIntoAPanel) {
    struct Case {
        int monitor, screenFormat;
        int tolerance;
    };
    // Every channel is 0x5A, which is the 90 looked for in the screenshot. A flat colour keeps the
    // result independent of how the scaling blends its neighbours.
    std::vector<uint32_t> greyPixels(12 * 8, 0x5A5A5AFFu);
    CatalogPicture grey{12, 8, greyPixels.data()};
    for (const Case& c : {Case{2, 1, 2}, Case{1, 1, 2}, Case{1, 0, 8}}) {
        SCOPED_TRACE(std::to_string(c.monitor) + " " + std::to_string(c.screenFormat));
        restartWithScreen({{"monitor", c.monitor}, {"vgaScreenFormat", c.screenFormat}});
        GuiPanel* panel = vgCreatePanel(loop.window.panel, 100, 100, 200, 100, 256, 2048, 0);
        ASSERT_NE(panel, nullptr);
        hsClearLog();
        drawResourceImage(panel, &grey, 10, 20, 30, 16);
        EXPECT_EQ(hsLogCount(4) + hsLogCount(3), 0);
        std::vector<uint32_t> shot;
        int width = 0, height = 0;
        ASSERT_TRUE(hsGuiScreenshot(&shot, &width, &height));
        // The panel starts at 100, 100 and the picture at 10, 20 inside it with 30 by 16 pixels,
        // so it covers 110 to 139 across and 120 to 135 down. The points are its first and last
        // corner and one near the middle.
        for (auto [x, y] : {std::pair{110, 120}, std::pair{139, 135}, std::pair{125, 128}}) {
            uint32_t pixel = shot[size_t(y) * size_t(width) + size_t(x)];
            // The three low bytes hold the colour channels; the top byte is not compared. Since
            // the picture is grey, their order does not matter.
            for (int shift : {0, 8, 16}) EXPECT_NEAR(int((pixel >> shift) & 0xFF), 90, c.tolerance) << x << "," << y;
        }
        // Removed while its window still exists; the next round deletes that window when it
        // restarts the host.
        vgRemovePanel(panel);
    }
}

TEST_F(SmallPanels, ResourcePictureFailuresDrawNothing) {
    GuiPanel* panel = vgCreatePanel(loop.window.panel, 100, 100, 200, 100, 256, 2048, 0);
    for (const char* failing : {"vgAllocImage", "opAllocImage"}) {
        SCOPED_TRACE(failing);
        hsClearLog();
        hsFailCall(failing, 1);
        drawResourceImage(panel, resGetImage(renderTables.catalogImages, 32), 0, 0, 10, 10);
        EXPECT_GE(hsLogCount(4), 1);
        // The call count covers the whole test up to here, so zero in both rounds means that
        // neither failure reached the screen.
        EXPECT_EQ(hsCallCount("vgWriteImage"), 0);
    }
    hsClearLog();
    drawResourceImage(panel, nullptr, 0, 0, 10, 10);
    EXPECT_GE(hsLogCount(4), 1);
    // Counts the pictures still allocated after two half-finished draws and one without a picture,
    // so a buffer left behind on a failure path would show up here.
    EXPECT_EQ(hsLivePictures(), 1) << "only the brush stays";
    vgRemovePanel(panel);
}

}  // namespace

namespace {

// The editor picture is written around an open small panel (with the main
// panel removed, as while a drag shows the manipulation panel).
TEST_F(SmallPanels, RedrawLeavesTheOpenPanelAlone) {
    removeMainPanel(loop);
    Layer* layer = addProjectLayer(0, 24, {0});
    ASSERT_EQ(openManipulationInfoPanel(&loop.window, 1, 1, layer, keyframeAt(layer, 0)), 0);
    HsRect rect = smallPanelRect();
    // The whole screen gets a marker colour first. A pixel that still has it after the redraw was
    // not written, which is how the panel's area is told from the rest.
    hsFillScreen(0xFF00FF00u);
    redrawEditorScreen();
    EXPECT_EQ(hsScreenPixel(rect.x + 1, rect.y + 1), 0xFF00FF00u);
    EXPECT_EQ(hsScreenPixel(rect.x + rect.width - 1, rect.y + rect.height - 1), 0xFF00FF00u);
    // One pixel above the panel the marker has to be gone, so the spared area does not reach past
    // the panel's edge.
    EXPECT_NE(hsScreenPixel(rect.x + rect.width / 2, rect.y - 1), 0xFF00FF00u);
    EXPECT_NE(hsScreenPixel(960, 300), 0xFF00FF00u);
    closeSmallPanels();
    redrawEditorScreen();
    // With the panel closed, the same spot is part of the editor picture again and has to be
    // painted.
    EXPECT_NE(hsScreenPixel(rect.x + 1, rect.y + 1), 0xFF00FF00u);
}

}  // namespace
