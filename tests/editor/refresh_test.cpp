// Bringing built panels up to date in place: after a change of the editor
// state, a refresh must leave every gadget as a fresh build of the new state
// makes it, except where the refresh locks more on purpose; and the refresh
// of each tab's own rules, the compact form and the tracking picture box.
#include <set>

#include "editor/panel_fixture.h"
#include "plugin/editor_startup.h"
#include "render/path/path_build.h"

namespace {

// Checks a refresh by comparison: a panel is built for one scene, the editor state is changed to
// another, the refresh functions run on the standing panel, and its gadgets are compared with
// those of a new build of the second scene. compareAfterRefresh does this for one tab in three
// modes, and lockedOnPurpose and writtenDifference name the gadgets that may differ. Further tests
// change the state by hand after a build, or count host calls. A build comes before each refresh,
// since a refresh works on gadgets that already exist.
class Refresh : public PanelTest {
protected:
    // Editor states of one mode that differ in everything a panel shows.
    static std::vector<Scene> scenes(uint32_t mode, uint32_t tab) {
        // Nine scenes come out. Their position in this list is the scene number in the traces of
        // compareAfterRefresh, which pairs each scene with those one and three places on, so
        // adding or moving an entry changes which transitions are tested.
        std::vector<Scene> out;
        // Each entry starts from a default Scene, so the changes of one do not carry over into the
        // next. Mode, tab and longEffect are set before the change runs, and no entry below
        // touches them.
        auto add = [&](auto change) {
            Scene s;
            s.mode = mode;
            s.tab = tab;
            s.longEffect = true;  // fixed for a session, as the kind popup's entries
            change(s);
            out.push_back(s);
        };
        add([](Scene&) {});
        // No layer is current although layers exist; the last entry has no layers at all.
        add([](Scene& s) {
            s.current = -1;
            s.undo = 1;
        });
        add([](Scene& s) {
            s.current = 0, s.keyframe = 0, s.border = s.shadow = s.mask = s.clipboards = true, s.undo = 2;
            s.background = BACKGROUND_STILL, s.fit = 3, s.markB = 2, s.showLayerNumbers = true;
        });
        add([](Scene& s) {
            s.current = 2, s.keyframe = 2, s.kind = SOURCE_TEXT, s.caption = true, s.redo = 1, s.markA = 0;
            s.markB = 2, s.frame = 5, s.results = true, s.background = BACKGROUND_COLOUR;
        });
        add([](Scene& s) {
            s.kind = SOURCE_FILTER, s.screenBlend = s.border = true, s.pathKeyframe = true, s.results = true;
            s.background = BACKGROUND_ANIMATION, s.fit = FIT_STRETCH, s.frame = 25, s.markA = 0;
        });
        // One layer with one keyframe, so there is no neighbour to step to on either side, while
        // undo and redo both have entries.
        add([](Scene& s) {
            s.layers = 1, s.current = 0, s.keyframes = 1, s.keyframe = 0, s.kind = SOURCE_COLOUR;
            s.background = BACKGROUND_STORYBOARD, s.undo = 3, s.redo = 3, s.frame = 95;
        });
        add([](Scene& s) {
            s.caption = s.relative = s.outline = true, s.captionPosition = 1004, s.markA = 1, s.shadow = true;
            s.kind = SOURCE_CLIP, s.frame = 60, s.background = BACKGROUND_STILL, s.fit = FIT_COVER;
        });
        // A layer is current but no keyframe is, so whatever depends on a keyframe has to do
        // without one.
        add([](Scene& s) { s.keyframe = -1, s.keyframes = 2, s.clipboards = true, s.frame = 10; });
        add([](Scene& s) { s.layers = 0, s.current = -1, s.redo = 1; });
        return out;
    }

    // Where a refresh locks more than a build, on purpose: outside layers
    // mode the motion and keyframe tabs lock (but for adding a keyframe in
    // time mode), and the layer tab's screen blend and outline check boxes
    // follow the outside lock.
    static bool lockedOnPurpose(const std::string& name, uint32_t tab, const Scene& s, const Layer* layer) {
        // The names are the keys of the snapshots. A gadget that is renamed there must be renamed
        // here too, or compareAfterRefresh holds it to the fresh build again.
        static const std::set<std::string> motion = {"layerStartSlider",
                                                     "layerEndSlider",
                                                     "layerDurationText",
                                                     "movePathButton",
                                                     "transformPathButton",
                                                     "copyKeyframesButton",
                                                     "resetPathButton",
                                                     "addKeyframeButton",
                                                     "deleteKeyframeButton",
                                                     "moveKeyframeButton",
                                                     "straightSegmentCheckBox",
                                                     "keyframeFrameSlider",
                                                     "segmentDurationText",
                                                     "easeOutPopup",
                                                     "easeInPopup"};
        static const std::set<std::string> keyframe = {
            "positionButton",     "cropButton",          "sourceSizeButton", "resizeButton",
            "keepAspectCheckBox", "rotateButton",        "fullFrameButton",  "opacitySlider",
            "copyKeyframeButton", "pasteKeyframeButton", "rotationSlider",   "rotationDirectionPopup",
            "turnsSlider"};
        // In time mode false is returned for addKeyframeButton, which sends it through the full
        // comparison. In tracking mode the same button counts as locked, like the rest of the set.
        if (s.mode != MODE_LAYERS && tab == TAB_MOTION && motion.count(name))
            return !(s.mode == MODE_TIME && name == "addKeyframeButton");
        if (s.mode != MODE_LAYERS && tab == TAB_KEYFRAME && keyframe.count(name)) return true;
        // Both ends belong to the range: for a layer from 10 to 90, frames 10 and 90 are inside, 9
        // and 91 outside. Without a current layer nothing counts as outside, and the null test
        // guards the two reads after it.
        const bool outside = s.mode == MODE_TIME && layer && (s.frame < layer->startFrame || s.frame > layer->endFrame);
        return tab == TAB_LAYER && outside && (name == "screenBlendCheckBox" || name == "outlineCheckBox");
    }

    // Runs 18 transitions per mode, from each scene a to a + 1 and a + 3, wrapping round: with
    // nine scenes, scene 7 goes to 8 and to 1. The tool bar is refreshed and compared along with
    // whichever tab is asked for. A failing ASSERT returns from this function and so skips the
    // transitions still to come.
    void compareAfterRefresh(uint32_t tab) {
        for (uint32_t mode : {MODE_LAYERS, MODE_TIME, MODE_TRACKING}) {
            const std::vector<Scene> all = scenes(mode, tab);
            for (size_t a = 0; a < all.size(); ++a) {
                for (size_t b : {(a + 1) % all.size(), (a + 3) % all.size()}) {
                    SCOPED_TRACE("mode " + std::to_string(mode) + ", scene " + std::to_string(a) + " to " +
                                 std::to_string(b));
                    apply(all[a]);
                    ASSERT_EQ(build(), 0);
                    apply(all[b]);
                    // The gadgets are still those built for scene a while the state is already
                    // that of scene b, so only the refresh can bring them into line.
                    refreshToolBar();
                    refreshActiveTab();
                    // Must be taken before the next build, which replaces the gadgets that were
                    // refreshed.
                    std::map<std::string, HsGadget> refreshed = snapshot();
                    ASSERT_EQ(build(), 0);
                    std::map<std::string, HsGadget> fresh = snapshot();
                    // Equal counts, together with the lookup of each fresh name below, mean that
                    // both maps hold the same names, so a gadget left over from scene a shows up
                    // too.
                    EXPECT_EQ(refreshed.size(), fresh.size());
                    for (const auto& [name, f] : fresh) {
                        SCOPED_TRACE(name);
                        ASSERT_TRUE(refreshed.count(name));
                        const HsGadget& r = refreshed.at(name);
                        // The state is still that of scene b, so currentLayer belongs to all[b].
                        // For a gadget locked on purpose only the lock is checked; its values are
                        // passed over.
                        if (lockedOnPurpose(name, tab, all[b], editorState.currentLayer)) {
                            EXPECT_FALSE(r.enabled);
                            continue;
                        }
                        // For gadgets that merely keep their value, this call compares the enabled
                        // state itself before it returns true.
                        if (writtenDifference(name, r, f)) continue;
                        EXPECT_EQ(r.enabled, f.enabled);
                        // A disabled gadget may show other values than a build gives it;
                        // RefreshAsWritten pins down two such cases.
                        if (!f.enabled) continue;
                        EXPECT_EQ(r.value, f.value);
                        EXPECT_EQ(r.checked, f.checked);
                        EXPECT_EQ(r.pressed, f.pressed);
                        EXPECT_EQ(r.minimum, f.minimum);
                        EXPECT_EQ(r.maximum, f.maximum);
                        EXPECT_EQ(r.text, f.text);
                        EXPECT_EQ(r.help, f.help);
                    }
                }
            }
        }
    }

    // Where the refresh, as it is specified, shows an enabled gadget other
    // than a build: listed one by one (each checked for what it does show).
    // Gadgets that no refresh names keep what they were built with: the
    // style clipboard's buttons, the layer-number switch and the tracking
    // anchor. Values the refresh leaves alone: the time tool bar's frame
    // slider, and the tracking tab's values and ranges; their enabled state
    // is still compared.
    static bool writtenDifference(const std::string& name, const HsGadget& r, const HsGadget& f) {
        static const std::set<std::string> keepBuildState = {"copyBorderButton", "pasteBorderButton",
                                                             "layerNumbersButton", "trackingAnchorButton"};
        static const std::set<std::string> keepValue = {"frameSlider",       "trackerPopup",   "trackingStartSlider",
                                                        "trackingEndSlider", "smoothingPopup", "intervalSlider"};
        if (keepBuildState.count(name)) return true;
        if (!keepValue.count(name)) return false;
        // A failure here is still reported with the gadget's name, because the SCOPED_TRACE of the
        // calling loop is in force.
        EXPECT_EQ(r.enabled, f.enabled);
        return true;
    }
};

// The background tab has no test under its own name: its gadgets are compared here, together with
// the tool bar.
TEST_F(Refresh, ToolBarMatchesAFreshBuild) { compareAfterRefresh(TAB_BACKGROUND); }
TEST_F(Refresh, LayerTabMatchesAFreshBuild) { compareAfterRefresh(TAB_LAYER); }
TEST_F(Refresh, BorderTabMatchesAFreshBuild) { compareAfterRefresh(TAB_BORDER); }
TEST_F(Refresh, MotionTabMatchesAFreshBuild) { compareAfterRefresh(TAB_MOTION); }
TEST_F(Refresh, KeyframeTabMatchesAFreshBuild) { compareAfterRefresh(TAB_KEYFRAME); }
TEST_F(Refresh, TrackingTabMatchesAFreshBuild) { compareAfterRefresh(TAB_TRACKING); }
TEST_F(Refresh, ExtrasTabMatchesAFreshBuild) { compareAfterRefresh(TAB_EXTRAS); }

// Each tab's refresh is called directly as well as through refreshActiveTab, so the result does
// not rest on which tab is active.
TEST_F(Refresh, CompactFormMakesNoHostCalls) {
    for (uint32_t tab = 1; tab <= 7; ++tab) {
        Scene s;
        s.tab = tab;
        apply(s);
        ASSERT_EQ(build(1, 1), 0);
        const uint64_t version = hsGuiVersion();
        const char* calls[] = {"vgChangeElement",   "vgEnableElement",     "vgDisableElement",
                               "vgActivateElement", "vgInactivateElement", "vgFillBackground"};
        std::vector<int> before;
        // The counters run on through the loop, so each is compared with its value after this
        // round's build, not with zero.
        for (const char* c : calls) before.push_back(hsCallCount(c));
        refreshToolBar();
        refreshActiveTab();
        refreshBackgroundTab();
        refreshLayerTab();
        refreshBorderTab();
        refreshMotionTab();
        refreshKeyframeTab();
        refreshTrackingTab();
        refreshExtrasTab();
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(hsCallCount(calls[i]), before[i]) << calls[i];
        // The version must stand still as well, a check that does not depend on the list of calls
        // above.
        EXPECT_EQ(hsGuiVersion(), version);
    }
}

TEST_F(Refresh, OnlyTheBuiltTabIsRefreshedAndUnknownTabsAreLeftAlone) {
    Scene s;
    s.tab = TAB_LAYER;
    apply(s);
    ASSERT_EQ(build(), 0);
    // The three counts are added up. They only rise, so an unchanged sum means that none of them
    // moved.
    const int before =
        hsCallCount("vgChangeElement") + hsCallCount("vgEnableElement") + hsCallCount("vgDisableElement");
    refreshBorderTab();  // not the tab that is built: its gadgets do not exist
    refreshMotionTab();
    // A number beyond the tabs 1 to 7 that the compact form's test runs through. The layer tab's
    // gadgets still exist at this point, so a refresh that fell back to them would be counted.
    editorState.activeTab = EditorTab(9);
    refreshActiveTab();
    EXPECT_EQ(hsCallCount("vgChangeElement") + hsCallCount("vgEnableElement") + hsCallCount("vgDisableElement"),
              before);
}

TEST_F(Refresh, ToolBarReadsKeyframeNeighboursOnlyWithACurrentKeyframe) {
    Scene s;
    apply(s);
    ASSERT_EQ(build(), 0);
    for (uint32_t mode : {MODE_LAYERS, MODE_TIME}) {
        editorState.editorMode = EditorMode(mode);
        ASSERT_EQ(build(), 0);
        // Cleared only after the build, so that the refresh alone meets the missing keyframe.
        editorState.currentKeyframe = nullptr;  // a layer is current, no keyframe
        refreshToolBar();
        // The refresh must not ask the list for the neighbour of a null keyframe; the buttons have
        // to be disabled without that lookup.
        EXPECT_EQ(hsNullListElements(), 0);
        for (uint32_t id : {editorPanels.firstKeyframeButton, editorPanels.previousKeyframeButton,
                            editorPanels.nextKeyframeButton, editorPanels.lastKeyframeButton})
            EXPECT_FALSE(gadget(id).enabled);
        // Gives the build of the next round a current keyframe again.
        editorState.currentKeyframe = keyframeAt(layerAt(1), 1);
    }
}

TEST_F(Refresh, UndoingEverythingSwapsTheUndoAndRedoButtons) {
    Scene s;
    s.undo = 1;
    apply(s);
    ASSERT_EQ(build(), 0);
    EXPECT_TRUE(gadget(editorPanels.undoButton).enabled);
    EXPECT_FALSE(gadget(editorPanels.redoButton).enabled);
    // The history is moved by hand: the only undo entry is taken out and a redo entry put in,
    // which leaves the lists as they are once everything is undone. The buttons follow them only
    // when the tool bar is refreshed.
    lstRemove(&editorState.undoList, lstGetFirst(&editorState.undoList));
    lstAddTail(&editorState.redoList, &historyNodes[15]);
    refreshToolBar();
    EXPECT_FALSE(gadget(editorPanels.undoButton).enabled);
    EXPECT_TRUE(gadget(editorPanels.redoButton).enabled);
}

TEST_F(Refresh, BackgroundWithoutVideoUnticksTheKeyframeBackgroundOnly) {
    Scene s;
    apply(s);
    // Switched on before the build. The refresh must later clear the check box but leave this
    // variable at 1, so the choice itself is not lost.
    canvasBackgroundAtKeyframe = 1;
    ASSERT_EQ(build(), 0);
    project.background.kind = BACKGROUND_COLOUR;
    refreshToolBar();
    EXPECT_FALSE(gadget(editorPanels.backgroundAtKeyframeCheckBox).checked);
    EXPECT_FALSE(gadget(editorPanels.backgroundAtKeyframeCheckBox).enabled);
    EXPECT_EQ(canvasBackgroundAtKeyframe, 1u);
}

TEST_F(Refresh, LayerTabLocksOutsideTheRangeAndUnlocksInside) {
    Scene s;
    s.tab = TAB_LAYER;
    s.mode = MODE_TIME;
    s.outline = true;
    s.screenBlend = true;
    apply(s);
    ASSERT_EQ(build(), 0);
    const EditorPanels& p = editorPanels;
    // The layer runs from frame 10 to 90, so 95 lies past its end and 50, further down, inside it.
    editorState.currentFrame = 95;
    refreshLayerTab();
    for (uint32_t id : {p.deleteLayerButton, p.layerKindPopup, p.screenBlendCheckBox, p.outlineCheckBox, p.textField})
        EXPECT_FALSE(gadget(id).enabled);
    // The layer's screen blend and outline are still on; the boxes merely show unticked while they
    // are locked. The ticks that return at frame 50 show that the refresh did not write to the
    // layer.
    EXPECT_FALSE(gadget(p.screenBlendCheckBox).checked);
    EXPECT_FALSE(gadget(p.outlineCheckBox).checked);
    EXPECT_TRUE(gadget(p.newLayerButton).enabled);
    editorState.currentFrame = 50;
    refreshLayerTab();
    EXPECT_TRUE(gadget(p.deleteLayerButton).enabled);
    EXPECT_TRUE(gadget(p.screenBlendCheckBox).checked);
    EXPECT_TRUE(gadget(p.outlineCheckBox).checked);
}

TEST_F(Refresh, BorderCheckBoxUntickedByScreenBlendWhileTheBorderGadgetsFollowTheBorder) {
    Scene s;
    s.tab = TAB_BORDER;
    s.border = true;
    apply(s);
    ASSERT_EQ(build(), 0);
    // Only the screen blend changes; the style's border stays on. That separates the gadgets that
    // go by the screen blend from those that go by the border.
    layerAt(1)->style.screenBlend = 1;
    refreshBorderTab();
    const EditorPanels& p = editorPanels;
    EXPECT_FALSE(gadget(p.borderCheckBox).enabled);
    EXPECT_FALSE(gadget(p.borderCheckBox).checked);
    for (uint32_t id : {p.borderFillPopup, p.borderColourButton, p.borderWidthSlider}) EXPECT_TRUE(gadget(id).enabled);
}

TEST_F(Refresh, TrackingPictureBoxIsClearedAndDrawnOnlyWhenPlaced) {
    Scene s;
    s.tab = TAB_TRACKING;
    s.mode = MODE_TRACKING;
    apply(s);
    // The size is set before the build because the build places the box. A horizontal position of
    // -1 stands for a box that is not placed.
    tabPictureSize[0] = 24;
    tabPictureSize[1] = 18;
    ASSERT_EQ(build(), 0);
    ASSERT_NE(editorPanels.tabPicturePosition[0], -1);
    int fills = hsCallCount("vgFillBackground");
    refreshTrackingTab();
    EXPECT_EQ(hsCallCount("vgFillBackground"), fills + 1);
    // Without a position the refresh must not fill: the count stays at the one fill made by the
    // refresh before.
    editorPanels.tabPicturePosition[0] = -1;
    refreshTrackingTab();
    EXPECT_EQ(hsCallCount("vgFillBackground"), fills + 1);
}

}  // namespace

namespace {

// Holds cases that compareAfterRefresh passes over, since it compares no values once a gadget is
// disabled in the fresh build.
class RefreshAsWritten : public PanelTest {};

// Where a refresh shows a disabled gadget otherwise than a build does.
TEST_F(RefreshAsWritten, DisabledGadgetsShowTheRefreshsValues) {
    // A path keyframe's frame slider spans the whole effect after a refresh,
    // the layer's range after a build.
    Scene s;
    s.tab = TAB_MOTION;
    s.pathKeyframe = true;
    apply(s);
    ASSERT_EQ(build(), 0);
    HsGadget slider = gadget(editorPanels.keyframeFrameSlider);
    // These are the ends of the layer's range. After the refresh the slider runs over the 100
    // frames of the effect, 0 to 99.
    EXPECT_EQ(slider.minimum, 10);
    EXPECT_EQ(slider.maximum, 90);
    refreshMotionTab();
    slider = gadget(editorPanels.keyframeFrameSlider);
    EXPECT_FALSE(slider.enabled);
    EXPECT_EQ(slider.minimum, 0);
    EXPECT_EQ(slider.maximum, 99);
    EXPECT_EQ(slider.value, findNearestPathFrame(layerAt(1), keyframeAt(layerAt(1), 1)));

    // A colour layer's keep-aspect check box: unticked by a build, the
    // keyframe's setting after a refresh (disabled both times).
    s = Scene{};
    s.tab = TAB_KEYFRAME;
    s.kind = SOURCE_COLOUR;
    apply(s);
    // The setting is on before the build, so the unticked box after it comes from the kind of the
    // layer and not from the keyframe.
    keyframeAt(layerAt(1), 1)->keepAspect = 1;
    ASSERT_EQ(build(), 0);
    EXPECT_FALSE(gadget(editorPanels.keepAspectCheckBox).checked);
    refreshKeyframeTab();
    EXPECT_FALSE(gadget(editorPanels.keepAspectCheckBox).enabled);
    EXPECT_TRUE(gadget(editorPanels.keepAspectCheckBox).checked);
}

}  // namespace
