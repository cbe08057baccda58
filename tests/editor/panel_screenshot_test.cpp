// Screenshots of the main panel with each tab: every gadget is drawn with
// its text and state. Set PANEL_SHOTS_DIR to keep the pictures for a look.
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>

#include "editor/panel_fixture.h"
#include "plugin/editor_startup.h"

namespace {

class PanelScreenshot : public PanelTest {};

TEST_F(PanelScreenshot, EveryTabIsDrawn) {
    const char* keep = std::getenv("PANEL_SHOTS_DIR");
    const std::string folder = keep && *keep ? std::string(keep) : homePath("");
    const char* names[8] = {"", "background", "layer", "border", "motion", "keyframe", "tracking", "extras"};
    hsFillScreen(0xFF203040u);
    for (uint32_t tab = 1; tab <= 7; ++tab) {
        SCOPED_TRACE(names[tab]);
        Scene s;
        s.tab = tab;
        s.mode = tab == TAB_TRACKING ? MODE_TRACKING : MODE_LAYERS;
        s.results = tab == TAB_TRACKING;
        s.caption = s.border = s.shadow = s.clipboards = true;
        s.undo = 1;
        s.markA = 0;
        s.background = BACKGROUND_STILL;
        s.fit = 3;
        apply(s);
        const char16_t words[] = u"Summer 2026";
        std::copy(words, words + 12, layerAt(1)->text);
        tabPictureSize[0] = 32;
        tabPictureSize[1] = 24;
        ASSERT_EQ(build(), 0);
        const std::string path = folder + "/panel_" + names[tab] + ".png";
        ASSERT_TRUE(hsSaveGuiScreenshot(path));
        cv::Mat shot = cv::imread(path, cv::IMREAD_COLOR);
        ASSERT_FALSE(shot.empty());
        // The panel alone, for looking at it closely.
        for (const HsPanelInfo& panel : hsPanels()) {
            if (panel.depth != 1) continue;
            const cv::Rect area(panel.rect.x, panel.rect.y, panel.rect.width, panel.rect.height);
            EXPECT_TRUE(cv::imwrite(folder + "/panel_" + names[tab] + "_close.png", shot(area)));
        }
        // The panel covers the screen colour; the selected tab is drawn
        // apart from the others.
        HsGadget selected, other;
        uint32_t EditorPanels::*tabs[7] = {&EditorPanels::backgroundTab, &EditorPanels::layerTab,
                                           &EditorPanels::borderTab,     &EditorPanels::motionTab,
                                           &EditorPanels::keyframeTab,   &EditorPanels::trackingTab,
                                           &EditorPanels::extrasTab};
        ASSERT_TRUE(hsGadgetById(editorPanels.*tabs[tab - 1], &selected));
        ASSERT_TRUE(hsGadgetById(editorPanels.*tabs[tab == 1 ? 1 : 0], &other));
        auto pixel = [&](const HsRect& r) { return shot.at<cv::Vec3b>(r.y + 2, r.x + 2); };
        EXPECT_NE(pixel(selected.rect), pixel(other.rect));
        const cv::Vec3b screen(0x40, 0x30, 0x20);
        EXPECT_NE(pixel(selected.rect), screen);
        // An enabled and a disabled button look different.
        HsGadget enabled, disabled;
        ASSERT_TRUE(hsGadgetById(editorPanels.undoButton, &enabled));
        ASSERT_TRUE(hsGadgetById(editorPanels.redoButton, &disabled));
        EXPECT_TRUE(enabled.enabled);
        EXPECT_FALSE(disabled.enabled);
        EXPECT_NE(pixel(enabled.rect), pixel(disabled.rect));
    }
}

// In time mode the frame slider shows the frame's whole time code at its
// right end, in the room the layout gives it before the first-keyframe
// button: its letters span the time text's width and stop at the slider's
// end, and none stand between the slider and the button.
TEST_F(PanelScreenshot, TheTimeCodeFitsBesideTheFirstKeyframeButton) {
    hsFillScreen(0xFF203040u);
    Scene s;
    s.mode = MODE_TIME;
    s.keyframe = 1;  // timed, at frame 40
    apply(s);
    ASSERT_EQ(build(), 0);
    HsGadget slider, button;
    ASSERT_TRUE(hsGadgetById(editorPanels.frameSlider, &slider));
    ASSERT_TRUE(hsGadgetById(editorPanels.firstKeyframeButton, &button));
    ASSERT_EQ(slider.value, 40);
    ASSERT_GT(button.rect.x, slider.rect.x + slider.rect.width - 1);
    char16_t time[32] = {};
    vgSliderCallbackFramesTime(40, time);
    const int timeWidth = vgTextLength(time);
    const std::string path = homePath("time_mode.png");
    ASSERT_TRUE(hsSaveGuiScreenshot(path));
    cv::Mat shot = cv::imread(path, cv::IMREAD_COLOR);
    ASSERT_FALSE(shot.empty());
    // Letters: the light pixels right of the knob (at 40 of 99, in the
    // track's left half) up to the button's middle.
    int first = -1, last = -1;
    for (int x = slider.rect.x + slider.rect.width / 2; x < button.rect.x + button.rect.width / 2; ++x)
        for (int y = slider.rect.y; y < slider.rect.y + slider.rect.height; ++y) {
            const cv::Vec3b p = shot.at<cv::Vec3b>(y, x);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
                if (first < 0) first = x;
                last = x;
            }
        }
    ASSERT_GE(first, 0) << "no time code drawn";
    EXPECT_LT(last, slider.rect.x + slider.rect.width) << "a letter under the button";
    EXPECT_NEAR(last - first + 1, timeWidth, 3) << "the whole time text";
}

}  // namespace
