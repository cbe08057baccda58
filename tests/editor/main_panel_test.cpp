// The main panel in both forms: where it stands, what its tool bars and
// right-hand column hold (pictures, shortcuts, help texts) and which gadgets
// are created enabled in which editor state.
#include "editor/panel_fixture.h"
#include "host/logger.h"
#include "model/catalog_numbers.h"
#include "render/path/path_build.h"

namespace {

// The layout units with the stand-in's metrics: one unit is one pixel, a
// standard button 32 pixels, a font 16 pixels high with 4 added.
constexpr int G = 32, W2 = 2, W4 = 4, W6 = 6, W8 = 8, W20 = 20, H10 = 10, R = 16 + 4 + 4;

// Finds the panel numbered `index` among those at one depth. `seen` advances only on a depth
// match, because && skips the right side otherwise, so index 1 passes over the first match and
// returns the second. A missing panel records a failure and gives back an empty record, so the
// caller's checks go on.
HsPanelInfo panelAt(int depth, int index = 0) {
    int seen = 0;
    for (const HsPanelInfo& p : hsPanels())
        if (p.depth == depth && seen++ == index) return p;
    ADD_FAILURE() << "no panel at depth " << depth;
    return {};
}

class EditorPanel : public PanelTest {};

TEST_F(EditorPanel, FullFormStandsCentredAtTheBottomOrTop) {
    apply(Scene{});
    // Twenty-six button widths and 25 gaps make 832 + 50 = 882, and the border of 8 on both sides
    // gives 898. The height is one row of 24 plus 16, so 40.
    const int toolWidth = 26 * G + 25 * W2 + 2 * (W6 + 2), toolHeight = R + 2 * (W6 + 2);
    // The column is one button and its borders, 32 + 16 = 48. The tab area is three rows with two
    // gaps, 80, plus a tab row of 24 and 4 more, so 108.
    const int columnWidth = G + 2 * (W6 + 2), tabHeight = (3 * R + 2 * W4) + R + 4;
    // Across: 22 + 898 + 20 + 48 + 22 = 1010. Down, in the next statement: 12 + 40 + 10 + 108 + 12
    // = 182.
    const int width = (W20 + 2) + toolWidth + W20 + columnWidth + (W20 + 2);
    const int height = (H10 + 2) + toolHeight + H10 + tabHeight + (H10 + 2);
    // The literal sizes pin the sums above; the positions in the table below were worked out from
    // them and would no longer fit if a layout unit changed.
    EXPECT_EQ(width, 1010);
    EXPECT_EQ(height, 182);
    struct Case {
        int screenWidth, screenHeight;
        uint32_t placement;
        int x, y;
    };
    // Placement 1 is the bottom and 0 the top. Positions are even numbers: on a 1920 wide screen
    // half the spare 910 is 455, which becomes 454. At the bottom, 1079 - 182 - 20 = 877 becomes
    // 876, while a height of 1083 gives 880 with nothing to round.
    for (const Case& c : {Case{1920, 1080, 1, 454, 876}, Case{1920, 1080, 0, 454, 20}, Case{1921, 1083, 1, 454, 880},
                          Case{1500, 900, 1, 244, 696}}) {
        SCOPED_TRACE(c.screenWidth);
        // The screen size has to be in the host description and loaded before build(), which
        // places the panel by it.
        hostJson["screen"] = {{"width", c.screenWidth}, {"height", c.screenHeight}, {"aspect", 1000}};
        loadHost();
        ASSERT_EQ(build(c.placement), 0);
        HsPanelInfo main = panelAt(1);
        EXPECT_EQ(main.rect.x, c.x);
        EXPECT_EQ(main.rect.y, c.y);
        EXPECT_EQ(main.rect.width, width);
        EXPECT_EQ(main.rect.height, height);
        EXPECT_EQ(main.flags, 0x100u);
        HsPanelInfo tabs = panelAt(2);
        EXPECT_EQ(tabs.kind, HsPanelKind::TabPanel);
        EXPECT_EQ(tabs.rect.x, c.x + W20 + 2);
        // The tab panel starts one gap below the tool bar: 12 + 40 + 10 = 62 pixels under the top
        // of the main panel.
        EXPECT_EQ(tabs.rect.y, c.y + 2 * H10 + 2 + toolHeight);
        EXPECT_EQ(tabs.rect.width, toolWidth);
        EXPECT_EQ(tabs.rect.height, tabHeight);

        // The tool bar row and the right-hand column.
        const int columnX = width - columnWidth - W20 - 2;
        const HsRect list = gadget(editorPanels.layerListButton).rect;
        EXPECT_EQ(list.x, c.x + W20 + 2 + W6 + 2);
        EXPECT_EQ(list.y, c.y + H10 + 2 + W6 + 2);
        EXPECT_EQ(list.width, 2 * G + W2);
        EXPECT_EQ(list.height, R);
        // The list button is two buttons and a gap wide, 66, and one more gap follows, so the next
        // gadget starts 68 further right.
        EXPECT_EQ(gadget(editorPanels.firstLayerButton).rect.x, list.x + 2 * G + 2 * W2);
        const HsRect timeMode = gadget(editorPanels.timeModeButton).rect;
        // The mode button is placed from the right end of the tool bar, inside its border, and so
        // does not depend on what stands to its left.
        EXPECT_EQ(timeMode.x, c.x + W20 + 2 + toolWidth - G - W6 - 2);
        EXPECT_EQ(timeMode.y, list.y);
        const HsRect compact = gadget(editorPanels.compactButton).rect;
        EXPECT_EQ(compact.x, c.x + columnX + W6 + 2);
        EXPECT_EQ(compact.y, c.y + H10 + 2 + W6 + 2);
        EXPECT_EQ(gadget(editorPanels.placementButton).rect.y, compact.y + R + W4);
        // The lower group of the column is measured from the bottom: 182 - 12 - 96 = 74. Its three
        // rows then start at 82, 110 and 138, and the last one ends at 162, leaving the border of
        // 8 and the margin of 12.
        const int lowerTop = height - (H10 + 2) - (3 * R + 2 * W4 + 2 * (W6 + 2));
        EXPECT_EQ(gadget(editorPanels.zoomOutButton).rect.y, c.y + lowerTop + W6 + 2);
        EXPECT_EQ(gadget(editorPanels.saveButton).rect.y, c.y + lowerTop + W6 + 2 + R + W4);
        EXPECT_EQ(gadget(editorPanels.cancelDragButton).rect.y, c.y + lowerTop + W6 + 2 + 2 * (R + W4));
        EXPECT_EQ(gadget(editorPanels.cancelDragButton).rect.x, compact.x);
    }
    // Each switch-off of the refresh during the builds must have been paired with a switch-on.
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
}

TEST_F(EditorPanel, CompactFormHoldsTwoButtonsAtTheRightEdge) {
    apply(Scene{});
    // Both sums come to 92: 32 + 16 + 44 across, and 48 + 4 + 16 + 24 down.
    const int width = G + 2 * (W6 + 2) + 2 * (W20 + 2), height = 2 * R + W4 + 2 * (W6 + 2) + 2 * (H10 + 2);
    for (uint32_t placement : {0u, 1u}) {
        ASSERT_EQ(build(placement, 1), 0);
        HsPanelInfo main = panelAt(1);
        EXPECT_EQ(main.rect.width, 92);
        EXPECT_EQ(main.rect.height, 92);
        EXPECT_EQ(main.rect.width, width);
        EXPECT_EQ(main.rect.height, height);
        // The compact form keeps to the right edge: 1919 - 92 - 20 - 1 = 1806, already even. At
        // the bottom, 1079 - 92 - 20 = 967 is cut to 966.
        EXPECT_EQ(main.rect.x, (1919 - width - W20 - 1) & ~1);
        EXPECT_EQ(main.rect.y, placement == 0 ? 20 : (1079 - height - W20) & ~1);
        std::vector<HsGadget> all = hsGadgets();
        // The count is asserted because the checks below index both entries; it also proves that
        // no tool bar or tab gadget was made.
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].id, editorPanels.compactButton);
        EXPECT_EQ(all[0].key, 0x78u);
        EXPECT_EQ(all[0].rect.x, main.rect.x + W20 + 2 + W6 + 2);
        EXPECT_EQ(all[0].rect.y, main.rect.y + H10 + 2 + W6 + 2);
        EXPECT_EQ(all[1].id, editorPanels.placementButton);
        EXPECT_EQ(all[1].key, 0x79u);
        EXPECT_EQ(all[1].rect.y, all[0].rect.y + R + W4);
        EXPECT_EQ(all[1].help, 0);
        // The compact form has no tabs, so the pointer to their user panel must be null even after
        // a full form was built.
        EXPECT_EQ(editorPanels.tabUserPanel, nullptr);
    }
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
}

TEST_F(EditorPanel, AFailedPanelBuildsNothingAndSaysSo) {
    apply(Scene{});
    for (uint32_t compact : {0u, 1u}) {
        // The error count below is compared with a plain 1, so entries from SetUp or the previous
        // round must be cleared first.
        hsClearLog();
        // Makes the first panel creation fail, which is the main panel in both forms. build() must
        // then give -1, leave no gadget and still release the refresh lock.
        hsFailCall("vgCreatePanel", 1);
        EXPECT_EQ(build(1, compact), -1);
        EXPECT_EQ(editorPanels.mainPanel, nullptr);
        EXPECT_TRUE(hsGadgets().empty());
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
        EXPECT_EQ(hsRefreshDisableDepth(), 0);
        // Nothing is there to refresh.
        refreshToolBar();
        refreshActiveTab();
    }
}

TEST_F(EditorPanel, WithoutATabPanelTheToolBarStillStands) {
    Scene s;
    s.tab = TAB_LAYER;
    apply(s);
    hsFailCall("vgCreatePanel", 2);  // the main panel is made, the tab panel is not
    // Losing the tab panel is not an error for the caller: build() still answers 0, and the main
    // panel with its tool bar stays usable.
    ASSERT_EQ(build(), 0);
    EXPECT_NE(editorPanels.mainPanel, nullptr);
    EXPECT_EQ(editorPanels.tabUserPanel, nullptr);
    EXPECT_TRUE(gadget(editorPanels.undoButton).rect.width > 0);
    HsGadget g;
    EXPECT_FALSE(hsGadgetById(editorPanels.layerTab, &g));
    // Both refreshes run while the tab gadgets do not exist; the misuse list then shows whether
    // either of them addressed a missing gadget.
    refreshToolBar();
    refreshActiveTab();
    EXPECT_TRUE(hsGuiMisuse().empty());
}

// One expected gadget. The handle is a pointer to a member, not an id, because the tables are
// filled before any build; the id is read through it from editorPanels after each build().
struct ToolGadget {
    const char* name;
    uint32_t EditorPanels::*handle;
    HsGadgetKind kind;
    uint32_t key;
    int help;
};
// Uses the name twice, as text for the failure trace and as the member of EditorPanels, so the two
// cannot drift apart.
#define TOOL(name, kind, key, help) \
    { #name, &EditorPanels::name, HsGadgetKind::kind, key, help }

TEST_F(EditorPanel, ToolBarsHoldTheirGadgetsInOrderWithKeysAndHelp) {
    const std::vector<ToolGadget> keyframes = {TOOL(firstKeyframeButton, ImageButton, 0x4000E00A, 50),
                                               TOOL(previousKeyframeButton, ImageButton, 0x8000E007, 51),
                                               TOOL(nextKeyframeButton, ImageButton, 0x4000E008, 52),
                                               TOOL(lastKeyframeButton, ImageButton, 0x8000E00B, 53)};
    std::vector<ToolGadget> layers = {
        TOOL(layerListButton, TextButton, 0x30, 1710),    TOOL(firstLayerButton, ImageButton, 0x31, 30),
        TOOL(previousLayerButton, ImageButton, 0x32, 31), TOOL(nextLayerButton, ImageButton, 0x33, 32),
        TOOL(lastLayerButton, ImageButton, 0x34, 33),     TOOL(layerToFrontButton, ImageButton, 0x35, 40),
        TOOL(layerUpButton, ImageButton, 0x36, 41),       TOOL(layerDownButton, ImageButton, 0x37, 42),
        TOOL(layerToBackButton, ImageButton, 0x38, 43)};
    // The order of these tables is part of the test, as the loop below walks them from left to
    // right. The keyframe buttons come after the layer buttons here, but after the slider in time
    // mode.
    layers.insert(layers.end(), keyframes.begin(), keyframes.end());
    const std::vector<ToolGadget> tail = {
        TOOL(previewButton, ImageButton, 0xE01C, 65), TOOL(outlinePreviewButton, ImageButton, 0x8002E01C, 66),
        TOOL(undoButton, ImageButton, 0x75, 61), TOOL(redoButton, ImageButton, 0x80020075, 62)};
    // The check box goes in before the shared tail, so it is expected in layers mode just ahead of
    // the preview button. The time bar takes the same tail without it.
    layers.push_back(TOOL(backgroundAtKeyframeCheckBox, CheckBox, 0x40020073, 1630));
    layers.insert(layers.end(), tail.begin(), tail.end());
    std::vector<ToolGadget> time = {TOOL(framePositionButton, ImageButton, 0x31, 68),
                                    TOOL(outlineWhileScrubbingCheckBox, CheckBox, 0x32, 69),
                                    TOOL(previousFrameButton, ImageButton, 0x33, 76),
                                    TOOL(nextFrameButton, ImageButton, 0x34, 77), TOOL(frameSlider, Slider, 0x35, 78)};
    time.insert(time.end(), keyframes.begin(), keyframes.end());
    time.insert(time.end(), tail.begin(), tail.end());
    // The preview buttons keep their keys in tracking mode but have other help numbers, so the
    // shared tail cannot be used here.
    const std::vector<ToolGadget> tracking = {
        TOOL(previewButton, ImageButton, 0xE01C, 1530), TOOL(outlinePreviewButton, ImageButton, 0x8002E01C, 1520),
        TOOL(undoButton, ImageButton, 0x75, 61), TOOL(redoButton, ImageButton, 0x80020075, 62)};
    const std::vector<ToolGadget> column = {
        TOOL(compactButton, ImageButton, 0x78, 0), TOOL(placementButton, ImageButton, 0x79, 0),
        TOOL(zoomOutButton, ImageButton, 0x20076, 64), TOOL(saveButton, ImageButton, 0x20073, 63),
        TOOL(cancelDragButton, ImageButton, 0xE011, 0)};

    struct Case {
        uint32_t mode;
        const std::vector<ToolGadget>* bar;
        int firstX;  // the first gadget's x inside the main panel
        bool timeMode;
    };
    const int rowX = W20 + 2 + W6 + 2;
    // The tracking bar leaves 19 button places free at its left: 30 + 19 * 34 = 676 from the
    // panel's edge.
    for (const Case& c : {Case{MODE_LAYERS, &layers, rowX, true}, Case{MODE_TIME, &time, rowX, true},
                          Case{MODE_TRACKING, &tracking, rowX + 19 * (G + W2), false}}) {
        SCOPED_TRACE(c.mode);
        Scene s;
        s.mode = c.mode;
        apply(s);
        ASSERT_EQ(build(), 0);
        // Gadget positions are screen coordinates, so the row is measured from where this build
        // put the panel.
        const int panelX = panelAt(1).rect.x;
        int x = panelX + c.firstX;
        for (const ToolGadget& t : *c.bar) {
            SCOPED_TRACE(t.name);
            HsGadget g = gadget(editorPanels.*t.handle);
            EXPECT_EQ(g.kind, t.kind);
            EXPECT_EQ(g.key, t.key);
            EXPECT_EQ(g.help, t.help);
            // A help number of 0 means no help, and such a gadget must not have a help catalog
            // attached either.
            EXPECT_EQ(g.hasHelpCatalog, t.help != 0);
            EXPECT_GE(g.rect.x, x);  // left to right; labels may stand between
            EXPECT_EQ(g.rect.height, R);
            // Moves the limit to the end of this gadget plus one gap; a next gadget that overlaps
            // it or comes in the wrong order falls below the limit and fails.
            x = g.rect.x + g.rect.width + W2;
        }
        for (const ToolGadget& t : column) {
            SCOPED_TRACE(t.name);
            HsGadget g = gadget(editorPanels.*t.handle);
            EXPECT_EQ(g.key, t.key);
            EXPECT_EQ(g.help, t.help);
        }
        // The label "Order" stands between the layer buttons and the order buttons.
        if (c.mode == MODE_LAYERS) {
            // The label takes its text width plus 4 on both sides, rounded up to an even number: a
            // text 33 wide gives 33 + 8 + 1 = 42, and the lowest bit is already clear.
            EXPECT_EQ(gadget(editorPanels.layerToFrontButton).rect.x,
                      gadget(editorPanels.lastLayerButton).rect.x + G + W2 +
                          ((vgTextLength(resGetString(renderTables.stringCatalog, 24)) + 2 * W4 + 1) & ~1));
        }
        // Only the layers and time tool bars have the mode button; it is pressed in time mode.
        HsGadget timeButton;
        // The lookup's result is kept instead of asserted, since the tracking bar is expected to
        // have no mode button.
        bool hasTimeButton = hsGadgetById(editorPanels.timeModeButton, &timeButton);
        EXPECT_EQ(hasTimeButton, c.timeMode);
        if (hasTimeButton) {
            EXPECT_TRUE(timeButton.twoState);
            EXPECT_EQ(timeButton.pressed, c.mode == MODE_TIME);
            EXPECT_EQ(timeButton.key, 0x39u);
            EXPECT_EQ(timeButton.help, HELP_TIME_MODE);
        }
    }
}

// With a mode that matches no tool bar, build() still succeeds and the right-hand column is made;
// only the bar's own gadgets are absent.
TEST_F(EditorPanel, AnUnknownModeGetsAnEmptyToolBar) {
    Scene s;
    s.mode = 7;
    apply(s);
    ASSERT_EQ(build(), 0);
    HsGadget g;
    for (uint32_t id : {editorPanels.previewButton, editorPanels.undoButton, editorPanels.timeModeButton})
        EXPECT_FALSE(hsGadgetById(id, &g));
    EXPECT_TRUE(hsGadgetById(editorPanels.compactButton, &g));
    refreshToolBar();  // touches nothing that does not exist
}

// Which tool-bar gadgets a build creates enabled, over editor states.
TEST_F(EditorPanel, ToolBarEnableRules) {
    struct Case {
        const char* what;
        Scene scene;
        // Each flag covers a group of gadgets that must agree. `before` stands for first,
        // previous, to front and up; `after` for next, last, down and to back. Position 0 is
        // therefore the front: there `before` is false and `after` true.
        bool list, before, after, keyBefore, keyAfter, undo, redo, atKeyframe;
    };
    // Starts from the default Scene and applies one change, so each case below spells out just
    // what differs from a middle layer with a middle keyframe.
    auto scene = [](auto change) {
        Scene s;
        change(s);
        return s;
    };
    // The cases separate conditions that look alike. Without a current layer the list button is
    // off even though layers exist, while a single layer keeps it on with nowhere to move. Without
    // a current keyframe just the keyframe buttons go off.
    const std::vector<Case> cases = {
        {"middle layer, middle keyframe", Scene{}, true, true, true, true, true, false, false, true},
        {"no layer", scene([](Scene& s) { s.current = -1; }), false, false, false, false, false, false, false, true},
        {"no layers at all", scene([](Scene& s) {
             s.layers = 0;
             s.current = -1;
         }),
         false, false, false, false, false, false, false, true},
        {"single layer, single keyframe", scene([](Scene& s) {
             s.layers = 1;
             s.current = 0;
             s.keyframes = 1;
             s.keyframe = 0;
         }),
         true, false, false, false, false, false, false, true},
        {"first layer, first keyframe", scene([](Scene& s) {
             s.current = 0;
             s.keyframe = 0;
         }),
         true, false, true, false, true, false, false, true},
        {"last layer, last keyframe", scene([](Scene& s) {
             s.current = 2;
             s.keyframe = 2;
         }),
         true, true, false, true, false, false, false, true},
        {"a layer without a current keyframe", scene([](Scene& s) { s.keyframe = -1; }), true, true, true, false, false,
         false, false, true},
        {"undo and redo", scene([](Scene& s) {
             s.undo = 2;
             s.redo = 1;
         }),
         true, true, true, true, true, true, true, true},
        {"storyboard background", scene([](Scene& s) { s.background = BACKGROUND_STORYBOARD; }), true, true, true, true,
         true, false, false, true},
        {"still background", scene([](Scene& s) { s.background = BACKGROUND_STILL; }), true, true, true, true, true,
         false, false, false},
        {"animation background", scene([](Scene& s) { s.background = BACKGROUND_ANIMATION; }), true, true, true, true,
         true, false, false, false},
        {"colour background", scene([](Scene& s) { s.background = BACKGROUND_COLOUR; }), true, true, true, true, true,
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apply(c.scene);
        // Set again for each case, because a build on a still, animation or colour background
        // clears it; the check after the build needs a known start of 1.
        canvasBackgroundAtKeyframe = 1;
        ASSERT_EQ(build(), 0);
        const EditorPanels& p = editorPanels;
        EXPECT_EQ(gadget(p.layerListButton).enabled, c.list);
        for (uint32_t id : {p.firstLayerButton, p.previousLayerButton, p.layerToFrontButton, p.layerUpButton})
            EXPECT_EQ(gadget(id).enabled, c.before);
        for (uint32_t id : {p.nextLayerButton, p.lastLayerButton, p.layerDownButton, p.layerToBackButton})
            EXPECT_EQ(gadget(id).enabled, c.after);
        EXPECT_EQ(gadget(p.firstKeyframeButton).enabled, c.keyBefore);
        EXPECT_EQ(gadget(p.previousKeyframeButton).enabled, c.keyBefore);
        EXPECT_EQ(gadget(p.nextKeyframeButton).enabled, c.keyAfter);
        EXPECT_EQ(gadget(p.lastKeyframeButton).enabled, c.keyAfter);
        EXPECT_EQ(gadget(p.undoButton).enabled, c.undo);
        EXPECT_EQ(gadget(p.redoButton).enabled, c.redo);
        // Preview does not depend on the scene in this mode: both buttons are expected enabled
        // even without a layer.
        EXPECT_TRUE(gadget(p.previewButton).enabled);
        EXPECT_TRUE(gadget(p.outlinePreviewButton).enabled);
        EXPECT_EQ(gadget(p.backgroundAtKeyframeCheckBox).enabled, c.atKeyframe);
        // A background without video clears the setting; a video one keeps it.
        EXPECT_EQ(canvasBackgroundAtKeyframe, c.atKeyframe ? 1u : 0u);
        EXPECT_EQ(gadget(p.backgroundAtKeyframeCheckBox).checked, c.atKeyframe);
    }
    // A setting that is off stays off on a video background.
    apply(Scene{});
    // The other half of the rule: a build may clear the setting but must not turn it on, even
    // where the check box is enabled.
    canvasBackgroundAtKeyframe = 0;
    ASSERT_EQ(build(), 0);
    EXPECT_FALSE(gadget(editorPanels.backgroundAtKeyframeCheckBox).checked);
    EXPECT_TRUE(gadget(editorPanels.backgroundAtKeyframeCheckBox).enabled);
}

TEST_F(EditorPanel, TrackingPreviewNeedsResults) {
    struct Case {
        int current;
        bool results, enabled;
    };
    // A current layer alone is not enough: with layer 1 selected both preview buttons stay
    // disabled until there are tracking results.
    for (const Case& c : {Case{-1, false, false}, Case{1, false, false}, Case{1, true, true}}) {
        Scene s;
        s.mode = MODE_TRACKING;
        s.current = c.current;
        s.results = c.results;
        apply(s);
        ASSERT_EQ(build(), 0);
        EXPECT_EQ(gadget(editorPanels.previewButton).enabled, c.enabled);
        EXPECT_EQ(gadget(editorPanels.outlinePreviewButton).enabled, c.enabled);
    }
}

TEST_F(EditorPanel, FrameSliderShowsTheCurrentKeyframesFrameAsTime) {
    struct Case {
        const char* what;
        int current, keyframe;
        bool path;
        int32_t value;
    };
    Scene s;
    s.mode = MODE_TIME;
    s.pathKeyframe = true;
    apply(s);
    // Computed from the layers that apply() has just set up, so it has to come after it. The
    // bounds below make sure the path keyframe gives a frame of its own, not the 40 expected from
    // the timed keyframe.
    const int32_t nearest = findNearestPathFrame(layerAt(1), keyframeAt(layerAt(1), 1));
    EXPECT_GT(nearest, 10);
    EXPECT_LT(nearest, 40);
    for (const Case& c : {Case{"no layer", -1, 0, true, 0}, Case{"timed keyframe", 1, 2, true, 40},
                          Case{"path keyframe", 1, 1, true, nearest}}) {
        SCOPED_TRACE(c.what);
        // The scene is changed and applied before each build, because the slider takes its value
        // when it is created. With no current layer it must show 0.
        s.current = c.current;
        s.keyframe = c.keyframe;
        apply(s);
        ASSERT_EQ(build(), 0);
        HsGadget slider = gadget(editorPanels.frameSlider);
        EXPECT_EQ(slider.value, c.value);
        EXPECT_EQ(slider.minimum, 0);
        EXPECT_EQ(slider.maximum, 99);
        EXPECT_TRUE(slider.valueShownAsTime);
        EXPECT_EQ(slider.flags, 0x130000u);
        // The slider fills eight button places with their seven gaps: 8 * 32 + 7 * 2 = 270.
        EXPECT_EQ(slider.rect.width, 8 * G + 7 * W2);
    }
}

TEST_F(EditorPanel, TabsAndTheirResetButton) {
    const char* captions[7] = {"Background", "Layer", "Border", "Motion", "Keyframe", "Tracking", "Extras"};
    uint32_t EditorPanels::*tabs[7] = {
        &EditorPanels::backgroundTab, &EditorPanels::layerTab,    &EditorPanels::borderTab, &EditorPanels::motionTab,
        &EditorPanels::keyframeTab,   &EditorPanels::trackingTab, &EditorPanels::extrasTab};
    for (uint32_t active = 1; active <= 7; ++active) {
        // Every tab is built both without a layer and with the middle one, since the reset button
        // depends on both.
        for (int current : {-1, 1}) {
            // Puts both loop values in one number: tab 3 with layer 1 reads 32, and without a
            // layer 30.
            SCOPED_TRACE(active * 10 + uint32_t(current + 1));
            Scene s;
            s.tab = active;
            s.current = current;
            apply(s);
            ASSERT_EQ(build(), 0);
            const HsRect tabPanel = panelAt(2).rect;
            int x = tabPanel.x;
            for (int i = 0; i < 7; ++i) {
                HsGadget tab = gadget(editorPanels.*tabs[i]);
                EXPECT_EQ(tab.kind, HsGadgetKind::TextTab);
                EXPECT_EQ(tab.text, captions[i]);
                // Tabs are numbered from 1 but this array from 0, hence the added 1; exactly one
                // tab is pressed in each build.
                EXPECT_EQ(tab.pressed, uint32_t(i + 1) == active);
                EXPECT_EQ(tab.key, 0x100031u + uint32_t(i));
                EXPECT_EQ(tab.rect.x, x);
                EXPECT_EQ(tab.rect.height, R);
                // The caption numbers are not consecutive: the first five tabs use 70 to 74,
                // Tracking uses 1500 and Extras goes on with 75. The width is the caption plus 4 *
                // 6 + 4 = 28.
                EXPECT_EQ(tab.rect.width,
                          vgTextLength(resGetString(renderTables.stringCatalog, i == 5 ? 1500 : 70 + (i < 5 ? i : 5))) +
                              4 * W6 + 4);
                x += tab.rect.width + W8;
            }
            HsGadget reset = gadget(editorPanels.tabResetButton);
            // Reset works on the current layer, so it needs one, and is enabled just on the tabs
            // numbered 3 to 5: Border, Motion and Keyframe.
            EXPECT_EQ(reset.enabled, current >= 0 && active >= 3 && active <= 5);
            EXPECT_EQ(reset.key, 0x20030u);
            EXPECT_EQ(reset.help, HELP_TAB_RESET);
            EXPECT_EQ(reset.rect.width, G);
            EXPECT_EQ(reset.rect.height, R - W6);
            // The active tab's gadgets were built into the user panel.
            EXPECT_EQ(editorPanels.builtTab, active);
            EXPECT_NE(editorPanels.tabUserPanel, nullptr);
        }
    }
}

TEST_F(EditorPanel, ZoomOutButtonShowsTheViewPressed) {
    for (uint32_t zoomOut : {0u, 1u}) {
        Scene s;
        // The view state is set before the build, because the button's pressed state is checked as
        // it was created, without a refresh.
        s.zoomOut = zoomOut;
        apply(s);
        ASSERT_EQ(build(), 0);
        HsGadget g = gadget(editorPanels.zoomOutButton);
        EXPECT_TRUE(g.twoState);
        EXPECT_EQ(g.pressed, zoomOut == 1);
    }
}

}  // namespace
