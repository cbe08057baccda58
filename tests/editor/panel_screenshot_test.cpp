// Screenshots of the main panel with each tab: every gadget is drawn with
// its text and state. Set PANEL_SHOTS_DIR to keep the pictures for a look.
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>

#include "editor/panel_fixture.h"
#include "render/editor_session.h"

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

}  // namespace
