// The gadgets of each tab as a build makes them: values from the project,
// the current layer and keyframe, and which are created disabled in which
// editor state; layouts where they follow a rule of their own.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor/panel_fixture.h"
#include "editor/panels/background_zoom_slider.h"
#include "editor/panels/tab_building.h"
#include "editor/session/background_placement.h"
#include "model/catalog_numbers.h"
#include "plugin/editor_startup.h"
#include "render/path/path_build.h"

namespace {

// Pixel measures from which the layout checks compute expected places. Two examples: the rows of
// the layer tab are R + W4 = 28 apart, and its kind popup is 5 * G + 4 * W2 = 168 wide.
constexpr int G = 32, W2 = 2, W4 = 4, W6 = 6, R = 24;

// Expected times come from the same host function that formats frames for sliders, so the tests do
// not fix a time format. Each unit is cut to one byte, which suits the ASCII digits and separators
// of a time.
std::string timeOf(int32_t frames) {
    char16_t text[32];
    vgSliderCallbackFramesTime(frames, text);
    std::string out;
    for (int i = 0; text[i]; ++i) out.push_back(char(text[i]));
    return out;
}

// The tests describe a state as a Scene, write it into the editor and project, build the tab, and
// read the gadgets back through the ids in editorPanels. Tests that need a value Scene does not
// offer call apply, change the layer or keyframe themselves, and then build; that order matters
// because a build takes its values from the model as it stands.
class Tabs : public PanelTest {
protected:
    // Builds the scene's tab and answers the user panel's screen origin.
    void buildTab(const Scene& s) {
        apply(s);
        ASSERT_EQ(build(), 0);
        // The ids read after this belong to the tab just built, so a wrong tab has to end the
        // helper here.
        ASSERT_EQ(editorPanels.builtTab, s.tab);
    }
    bool on(uint32_t id) { return gadget(id).enabled; }
};

Scene sceneOf(uint32_t tab) {
    Scene s;
    s.tab = tab;
    return s;
}

TEST_F(Tabs, BackgroundTabLocksFollowKindAndFit) {
    struct Case {
        uint32_t kind, fit;
        bool source, fitPopup, zoom, position;
        int help;
    };
    // The fit popup is open for stills and animations. Position also needs a still that is not
    // stretched, and zoom a still with fit 3; the colour and storyboard rows have fit 3 too and
    // stay locked. The storyboard has no source to choose, hence its locked button and help number
    // 0.
    const Case cases[] = {
        {BACKGROUND_CLIP, FIT_COVER, true, false, false, false, 410},
        {BACKGROUND_COLOUR, 3, true, false, false, false, 414},
        {BACKGROUND_STILL, FIT_COVER, true, true, false, true, 412},
        {BACKGROUND_ANIMATION, FIT_STRETCH, true, true, false, false, 413},
        {BACKGROUND_STILL, FIT_STRETCH, true, true, false, false, 412},
        {BACKGROUND_STILL, 3, true, true, true, true, 412},
        {BACKGROUND_STORYBOARD, 3, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.fit);
        Scene s = sceneOf(TAB_BACKGROUND);
        s.background = c.kind;
        s.fit = c.fit;
        // The storyboard entry exists for long effects only, so without this the last row could
        // not show its own index.
        s.longEffect = true;
        buildTab(s);
        const EditorPanels& p = editorPanels;
        HsGadget kind = gadget(p.backgroundKindPopup);
        EXPECT_TRUE(kind.enabled);
        // Kinds and fits count from 1 and popup entries from 0.
        EXPECT_EQ(kind.value, int32_t(c.kind) - 1);
        EXPECT_EQ(kind.key, 0x74u);
        EXPECT_EQ(kind.label, "Background");
        EXPECT_EQ(on(p.backgroundSourceButton), c.source);
        EXPECT_EQ(gadget(p.backgroundSourceButton).help, c.help);
        EXPECT_EQ(on(p.backgroundFitPopup), c.fitPopup);
        EXPECT_EQ(gadget(p.backgroundFitPopup).value, int32_t(c.fit) - 1);
        EXPECT_EQ(on(p.backgroundZoomSlider), c.zoom);
        EXPECT_EQ(on(p.backgroundPositionButton), c.position);
        EXPECT_EQ(gadget(p.backgroundPositionButton).help, HELP_BACKGROUND_POSITION);
    }
}

TEST_F(Tabs, BackgroundKindPopupOffersTheStoryboardOnlyForALongEffect) {
    for (bool longEffect : {false, true}) {
        Scene s = sceneOf(TAB_BACKGROUND);
        s.longEffect = longEffect;
        s.background = longEffect ? BACKGROUND_STORYBOARD : BACKGROUND_COLOUR;
        buildTab(s);
        HsGadget kind = gadget(editorPanels.backgroundKindPopup);
        // The storyboard is the fifth entry, at index 4. A short effect ends with colour at index
        // 3.
        EXPECT_EQ(kind.entries.size(), longEffect ? 5u : 4u);
        EXPECT_EQ(kind.entries[0], "Clip");
        EXPECT_EQ(kind.value, longEffect ? 4 : 3);
    }
}

TEST_F(Tabs, PopupIndicesFromDamagedValuesStayInsideThePopup) {
    struct Case {
        uint32_t background, fit;
        int32_t captionPosition;
        int kindIndex, fitIndex, captionIndex;
    };
    // Values outside a popup go to its nearest end: kind 9 to index 3, kind 0 to index 0, fit 77
    // to index 2. Caption positions are stored from 1001 upwards, so 1003 gives 2 and 1004 gives
    // 3, while 2000 stops at 4 and -5 at 0.
    for (const Case& c : {Case{9, 0, 0, 3, 0, 0}, Case{0, 77, 2000, 0, 2, 4}, Case{4, 3, 1003, 3, 2, 2},
                          Case{1, 1, 1004, 0, 0, 3}, Case{1, 1, -5, 0, 0, 0}}) {
        SCOPED_TRACE(c.captionPosition);
        Scene s = sceneOf(TAB_BACKGROUND);
        s.background = c.background;
        s.fit = c.fit;
        buildTab(s);
        EXPECT_EQ(gadget(editorPanels.backgroundKindPopup).value, c.kindIndex);
        EXPECT_EQ(gadget(editorPanels.backgroundFitPopup).value, c.fitIndex);
        s.tab = TAB_LAYER;
        s.caption = true;
        s.captionPosition = c.captionPosition;
        buildTab(s);
        EXPECT_EQ(gadget(editorPanels.captionPositionPopup).value, c.captionIndex);
        EXPECT_EQ(gadget(editorPanels.captionPositionPopup).entries.size(), 5u);
    }
    // A damaged kind of layer, shadow direction and ease.
    Scene s = sceneOf(TAB_LAYER);
    apply(s);
    // Written after apply, so the scene cannot overwrite it; the popup is then held at its last
    // index, 5.
    layerAt(1)->sourceKind = LayerSourceKind(40);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(gadget(editorPanels.layerKindPopup).value, 5);
    // The tab is switched directly and built again, so the same layer can carry the damaged border
    // values.
    editorState.activeTab = TAB_BORDER;
    layerAt(1)->style.shadow.on = 1;
    layerAt(1)->style.shadow.direction = ShadowDirection(-3);
    layerAt(1)->style.border.on = 1;
    layerAt(1)->style.border.fill = BorderFill(9);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(gadget(editorPanels.shadowDirectionPopup).value, 0);
    EXPECT_EQ(gadget(editorPanels.borderFillPopup).value, 1);
}

// One flag per lockable gadget of the layer tab. The table below fills them by position, so a new
// field needs a value at the same place in each row.
struct LayerTabState {
    bool del, dup, kind, source, blend, outline, text, caption, relative, position, font, style, size;
};

TEST_F(Tabs, LayerTabLocks) {
    struct Case {
        const char* what;
        Scene scene;
        LayerTabState on;
    };
    // Lets each row state only how it differs from a plain layer-tab scene; the changed scene is
    // returned by value into the table.
    auto scene = [](auto change) {
        Scene s = sceneOf(TAB_LAYER);
        change(s);
        return s;
    };
    // The caption unlocks the text gadgets of a still. A text layer has its text, font and style
    // open without it, but no source, caption box, position or text size. A filter layer locks the
    // screen blend. With no layer just the new-layer button, checked apart in the loop, is left.
    const std::vector<Case> cases = {
        {"a still without caption",
         scene([](Scene&) {}),
         {true, true, true, true, true, true, false, true, false, false, false, false, false}},
        {"a still with caption",
         scene([](Scene& s) { s.caption = true; }),
         {true, true, true, true, true, true, true, true, true, true, true, true, true}},
        {"a text layer",
         scene([](Scene& s) { s.kind = SOURCE_TEXT; }),
         {true, true, true, false, true, true, true, false, false, false, true, true, false}},
        {"a filter layer",
         scene([](Scene& s) {
             s.kind = SOURCE_FILTER;
             s.screenBlend = true;
         }),
         {true, true, true, true, false, true, false, true, false, false, false, false, false}},
        {"no layer",
         scene([](Scene& s) { s.current = -1; }),
         {false, false, false, false, false, false, false, false, false, false, false, false, false}},
        {"time mode inside the range",
         scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.caption = true;
             // The layer runs from frame 10 to 90 and its last frame still counts as inside, so
             // the locks match those of layers mode.
             s.frame = 90;
         }),
         {true, true, true, true, true, true, true, true, true, true, true, true, true}},
        {"time mode outside the range",
         scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.caption = true;
             // One frame past the end. Screen blend and outline stay open, the other gadgets in
             // the table lock.
             s.frame = 91;
         }),
         {false, false, false, false, true, true, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buildTab(c.scene);
        const EditorPanels& p = editorPanels;
        EXPECT_TRUE(on(p.newLayerButton));
        EXPECT_EQ(on(p.deleteLayerButton), c.on.del);
        EXPECT_EQ(on(p.duplicateLayerButton), c.on.dup);
        EXPECT_EQ(on(p.layerKindPopup), c.on.kind);
        EXPECT_EQ(on(p.sourceButton), c.on.source);
        EXPECT_EQ(on(p.screenBlendCheckBox), c.on.blend);
        EXPECT_EQ(on(p.outlineCheckBox), c.on.outline);
        EXPECT_EQ(on(p.textField), c.on.text);
        EXPECT_EQ(on(p.captionCheckBox), c.on.caption);
        EXPECT_EQ(on(p.relativeTextSizeCheckBox), c.on.relative);
        EXPECT_EQ(on(p.captionPositionPopup), c.on.position);
        EXPECT_EQ(on(p.fontButton), c.on.font);
        EXPECT_EQ(on(p.textStyleButton), c.on.style);
        EXPECT_EQ(on(p.textSizeSlider), c.on.size);
    }
}

TEST_F(Tabs, LayerTabValues) {
    // No layer: the defaults.
    Scene s = sceneOf(TAB_LAYER);
    // An index of -1 stands for no current layer, and the gadgets fall back to fixed defaults.
    s.current = -1;
    buildTab(s);
    const EditorPanels& p = editorPanels;
    EXPECT_EQ(gadget(p.layerKindPopup).value, 0);
    EXPECT_EQ(gadget(p.captionPositionPopup).value, 3);
    EXPECT_EQ(gadget(p.textSizeSlider).minimum, 10);
    EXPECT_EQ(gadget(p.textSizeSlider).maximum, 500);
    EXPECT_EQ(gadget(p.textSizeSlider).value, 100);
    EXPECT_EQ(gadget(p.sourceButton).help, HELP_LAYER_COLOUR);
    EXPECT_EQ(gadget(p.textField).text, "");

    // A text layer: caption ticked, its text shown.
    s = sceneOf(TAB_LAYER);
    s.kind = SOURCE_TEXT;
    apply(s);
    const char16_t words[] = u"Hello";
    // Six units are copied: the five letters and the terminating zero.
    std::copy(words, words + 6, layerAt(1)->text);
    ASSERT_EQ(build(), 0);
    EXPECT_TRUE(gadget(p.captionCheckBox).checked);
    EXPECT_EQ(gadget(p.textField).text, "Hello");
    EXPECT_EQ(gadget(p.textField).maximum, 200);
    EXPECT_EQ(gadget(p.layerKindPopup).value, 4);

    // A filter layer with screen blend stored: unticked.
    s = sceneOf(TAB_LAYER);
    s.kind = SOURCE_FILTER;
    s.screenBlend = true;
    buildTab(s);
    // The stored switch is on, but the box shows what applies to a filter layer, for which it is
    // locked as well.
    EXPECT_FALSE(gadget(p.screenBlendCheckBox).checked);
    EXPECT_EQ(gadget(p.sourceButton).help, HELP_LAYER_FILTER);

    // Relative and absolute text sizes; the outline switch.
    s = sceneOf(TAB_LAYER);
    s.caption = true;
    s.relative = true;
    s.outline = true;
    apply(s);
    // Relative sizes run up to 200, not to the 500 of absolute ones, and are kept in a field of
    // their own. The value is set after apply, so the build picks it up.
    layerAt(1)->textRelativeSize = 150;
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(gadget(p.textSizeSlider).maximum, 200);
    EXPECT_EQ(gadget(p.textSizeSlider).value, 150);
    EXPECT_TRUE(gadget(p.relativeTextSizeCheckBox).checked);
    EXPECT_TRUE(gadget(p.outlineCheckBox).checked);
    EXPECT_EQ(gadget(p.sourceButton).help, HELP_LAYER_STILL);
    EXPECT_EQ(gadget(p.screenBlendCheckBox).label, "Screen blend");
}

TEST_F(Tabs, LayerTabColumnsAndLines) {
    buildTab(sceneOf(TAB_LAYER));
    const EditorPanels& p = editorPanels;
    // The panel inside the tab is looked up by its kind; the gadget places below are measured from
    // its corner.
    const HsRect user = [] {
        for (const HsPanelInfo& i : hsPanels())
            if (i.kind == HsPanelKind::TabUser) return i.rect;
        return HsRect{};
    }();
    EXPECT_EQ(gadget(p.newLayerButton).rect.x, user.x);
    EXPECT_EQ(gadget(p.deleteLayerButton).rect.y, user.y + R + W4);
    EXPECT_EQ(gadget(p.duplicateLayerButton).rect.y, user.y + 2 * (R + W4));
    // With the constants above this is 6 + 32 + 6 + 4 = 48, the left edge of the second column.
    const int column2 = W6 + G + W6 + 4;
    // The label is the text plus a margin of 4 on each side, rounded up to an even width. A text
    // of 71 pixels gives 79 + 1 = 80, one of 70 stays at 78.
    const int label = (vgTextLength(resGetString(renderTables.stringCatalog, 103)) + 2 * W4 + 1) & ~1;
    const HsRect kind = gadget(p.layerKindPopup).rect;
    EXPECT_EQ(kind.x, user.x + column2 + label + 2 * W2);
    EXPECT_EQ(kind.width, 5 * G + 4 * W2);
    const HsRect source = gadget(p.sourceButton).rect;
    EXPECT_EQ(source.x, kind.x + kind.width + W2);
    EXPECT_EQ(gadget(p.screenBlendCheckBox).rect.x, source.x);
    EXPECT_EQ(gadget(p.outlineCheckBox).rect.x, source.x);
    // The check-box column at the right end; the text field and size slider up to it.
    const HsRect caption = gadget(p.captionCheckBox).rect;
    // The last column is fixed to the panel's right edge, and what stands to its left fills the
    // room up to it, less a gap of W2.
    EXPECT_EQ(caption.x + caption.width, user.x + user.width);
    const HsRect text = gadget(p.textField).rect;
    EXPECT_EQ(text.x + text.width + W2, caption.x);
    EXPECT_EQ(gadget(p.textSizeSlider).rect.width, text.width);
    EXPECT_EQ(gadget(p.relativeTextSizeCheckBox).rect.x, caption.x);
    const HsRect style = gadget(p.textStyleButton).rect;
    EXPECT_EQ(style.x + style.width + W2, caption.x);
}

TEST_F(Tabs, BorderTab) {
    struct Case {
        const char* what;
        Scene scene;
        bool borderBox, border, shadowBox, shadow, maskBox, mask, copy, paste, softEdge;
        int colourHelp;
    };
    auto scene = [](auto change) {
        Scene s = sceneOf(TAB_BORDER);
        change(s);
        return s;
    };
    // A box can be open while its gadgets are locked, since they also need the box ticked. Screen
    // blend turns this round for the border: the box locks, but the gadgets of a border already on
    // stay open. Paste needs both a layer and a filled clipboard, and time mode outside the
    // layer's frames locks the whole row.
    const std::vector<Case> cases = {
        {"all off", scene([](Scene&) {}), true, false, true, false, true, false, true, false, true, 153},
        {"all on, clipboard", scene([](Scene& s) { s.border = s.shadow = s.mask = s.clipboards = true; }), true, true,
         true, true, true, true, true, true, true, 153},
        {"screen blend with border on", scene([](Scene& s) { s.border = s.screenBlend = true; }), false, true, true,
         false, true, false, true, false, true, 153},
        {"no layer", scene([](Scene& s) {
             s.current = -1;
             s.clipboards = true;
         }),
         false, false, false, false, false, false, false, false, false, 153},
        {"outside in time mode", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.frame = 5;
             s.border = true;
         }),
         false, false, false, false, false, false, false, false, false, 153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buildTab(c.scene);
        const EditorPanels& p = editorPanels;
        EXPECT_EQ(on(p.borderCheckBox), c.borderBox);
        // These gadgets share one expected value, so they have to lock and unlock together.
        for (uint32_t id : {p.borderFillPopup, p.borderColourButton, p.borderWidthSlider}) EXPECT_EQ(on(id), c.border);
        EXPECT_EQ(on(p.shadowCheckBox), c.shadowBox);
        for (uint32_t id : {p.shadowColourButton, p.shadowOpacityCheckBox, p.shadowDirectionPopup,
                            p.shadowDistanceSlider, p.shadowSoftnessSlider})
            EXPECT_EQ(on(id), c.shadow);
        EXPECT_EQ(on(p.shapeMaskCheckBox), c.maskBox);
        EXPECT_EQ(on(p.maskTextureButton), c.mask);
        EXPECT_EQ(on(p.copyBorderButton), c.copy);
        EXPECT_EQ(on(p.pasteBorderButton), c.paste);
        EXPECT_EQ(on(p.softEdgeSlider), c.softEdge);
        EXPECT_EQ(gadget(p.borderColourButton).help, c.colourHelp);
    }
    // Values without a layer, and a textured border's help.
    Scene s = sceneOf(TAB_BORDER);
    // Without a layer the sliders still need something to show: width and distance fall back to
    // 10.
    s.current = -1;
    buildTab(s);
    EXPECT_EQ(gadget(editorPanels.borderWidthSlider).value, 10);
    EXPECT_EQ(gadget(editorPanels.shadowDistanceSlider).value, 10);
    EXPECT_EQ(gadget(editorPanels.softEdgeSlider).maximum, 50);
    s = sceneOf(TAB_BORDER);
    s.border = true;
    apply(s);
    // A texture puts the fill popup at index 0 and gives the button beside it another help number
    // than the colour fills of the cases above.
    layerAt(1)->style.border.fill = BORDER_TEXTURE;
    layerAt(1)->style.border.width = 7;
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(gadget(editorPanels.borderColourButton).help, HELP_BORDER_TEXTURE);
    EXPECT_EQ(gadget(editorPanels.borderFillPopup).value, 0);
    EXPECT_EQ(gadget(editorPanels.borderWidthSlider).value, 7);
    // The sliders run to the user panel's right edge; distance and softness share the room.
    const HsGadget width = gadget(editorPanels.borderWidthSlider), soft = gadget(editorPanels.shadowSoftnessSlider);
    const HsGadget distance = gadget(editorPanels.shadowDistanceSlider);
    EXPECT_EQ(width.rect.x + width.rect.width, soft.rect.x + soft.rect.width);
    EXPECT_EQ(distance.rect.x, width.rect.x);
    EXPECT_EQ(distance.rect.x + distance.rect.width + W2, soft.rect.x);
    // The two sliders split what is left of the row; distance is given an even width and softness
    // ends at the right edge.
    EXPECT_EQ(distance.rect.width % 2, 0);
}

TEST_F(Tabs, MotionTabFramesAndDurations) {
    // Three timed keyframes at 10, 40 and 90 (the last): the middle one
    // moves from 11 to 89, and its segment shows 90 - 40 + 1 - 1 frames.
    Scene s = sceneOf(TAB_MOTION);
    buildTab(s);
    const EditorPanels& p = editorPanels;
    HsGadget frame = gadget(p.keyframeFrameSlider);
    EXPECT_TRUE(frame.enabled);
    // The middle keyframe may not reach its neighbours at 10 and 90, which leaves 11 to 89.
    EXPECT_EQ(frame.minimum, 11);
    EXPECT_EQ(frame.maximum, 89);
    EXPECT_EQ(frame.value, 40);
    EXPECT_TRUE(frame.valueShownAsTime);
    EXPECT_EQ(gadget(p.segmentDurationText).text, timeOf(50));
    EXPECT_EQ(gadget(p.segmentDurationText).flags, 0x10000u);
    // Both ends count: 90 - 10 + 1 = 81 frames.
    EXPECT_EQ(gadget(p.layerDurationText).text, timeOf(81));
    EXPECT_EQ(gadget(p.layerStartSlider).value, 10);
    // The effect's frames run from 0 to 99. Start stops at 98 and end begins at 1, so each leaves
    // the other at least one frame.
    EXPECT_EQ(gadget(p.layerStartSlider).maximum, 98);
    EXPECT_EQ(gadget(p.layerEndSlider).minimum, 1);
    EXPECT_EQ(gadget(p.layerEndSlider).value, 90);
    EXPECT_TRUE(gadget(p.layerEndSlider).valueShownAsTime);
    EXPECT_TRUE(on(p.easeOutPopup));
    EXPECT_TRUE(on(p.easeInPopup));

    // Two timed keyframes, the first current: fixed at the first frame; the
    // segment shows every frame up to the next one.
    s.keyframes = 2;
    s.keyframe = 0;
    buildTab(s);
    frame = gadget(p.keyframeFrameSlider);
    EXPECT_FALSE(frame.enabled);
    EXPECT_EQ(frame.minimum, 10);
    EXPECT_EQ(frame.maximum, 90);
    EXPECT_EQ(frame.value, 10);
    // The two keyframes sit at 10 and 90, so the one segment is as long as the whole layer, 81
    // frames.
    EXPECT_EQ(gadget(p.segmentDurationText).text, timeOf(81));
    // Nothing arrives at the first keyframe, so easing in has no segment to act on, while easing
    // out does.
    EXPECT_FALSE(on(p.easeInPopup));
    EXPECT_TRUE(on(p.easeOutPopup));
    EXPECT_TRUE(on(p.deleteKeyframeButton));  // one of two timed keyframes may go

    // The last keyframe: no segment.
    s.keyframes = 3;
    s.keyframe = 2;
    buildTab(s);
    EXPECT_FALSE(on(p.segmentDurationText));
    // A text without a value is a single blank. Its flags differ from the enabled form by bit 0x2,
    // which goes with the lock.
    EXPECT_EQ(gadget(p.segmentDurationText).text, " ");
    EXPECT_EQ(gadget(p.segmentDurationText).flags, 0x10002u);
    EXPECT_FALSE(on(p.straightSegmentCheckBox));
    EXPECT_FALSE(on(p.easeOutPopup));

    // A path keyframe: the frame nearest to it on the path, fixed.
    s.pathKeyframe = true;
    s.keyframe = 1;
    buildTab(s);
    frame = gadget(p.keyframeFrameSlider);
    EXPECT_FALSE(frame.enabled);
    EXPECT_EQ(frame.minimum, 10);
    EXPECT_EQ(frame.maximum, 90);
    // A path keyframe has no frame of its own, so the expected value is computed from the path in
    // the same way. The range is the layer's whole 10 to 90, and the slider is locked.
    EXPECT_EQ(frame.value, findNearestPathFrame(layerAt(1), keyframeAt(layerAt(1), 1)));
    EXPECT_TRUE(on(p.deleteKeyframeButton));
    EXPECT_FALSE(on(p.easeInPopup));
    EXPECT_FALSE(on(p.straightSegmentCheckBox));
}

TEST_F(Tabs, MotionTabLocks) {
    struct Case {
        const char* what;
        Scene scene;
        bool layerGadgets, copy, add, del;
    };
    auto scene = [](auto change) {
        Scene s = sceneOf(TAB_MOTION);
        change(s);
        return s;
    };
    // Copying keyframes needs a second layer, and deleting needs more than one timed keyframe. In
    // time mode the add button is open strictly between the first and last keyframe and not on an
    // existing one: frame 25 passes, while 10, 40, 90 and 95 do not. Tracking mode keeps the add
    // button open even with no layer.
    const std::vector<Case> cases = {
        {"layers mode", scene([](Scene&) {}), true, true, true, true},
        {"the only layer", scene([](Scene& s) {
             s.layers = 1;
             s.current = 0;
         }),
         true, false, true, true},
        {"one timed keyframe", scene([](Scene& s) {
             s.keyframes = 1;
             s.keyframe = 0;
         }),
         true, true, true, false},
        {"no layer", scene([](Scene& s) { s.current = -1; }), false, false, false, false},
        {"tracking mode", scene([](Scene& s) { s.mode = MODE_TRACKING; }), true, true, true, true},
        {"tracking mode, no layer", scene([](Scene& s) {
             s.mode = MODE_TRACKING;
             s.current = -1;
         }),
         false, false, true, false},
        {"time mode between keyframes", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.frame = 25;
         }),
         false, false, true, false},
        {"time mode on a keyframe", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.frame = 40;
         }),
         false, false, false, false},
        {"time mode at the first frame", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.frame = 10;
         }),
         false, false, false, false},
        {"time mode at the last frame", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.frame = 90;
         }),
         false, false, false, false},
        {"time mode outside", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.frame = 95;
         }),
         false, false, false, false},
        {"time mode, one keyframe", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.frame = 25;
             s.keyframes = 1;
             s.keyframe = 0;
         }),
         false, false, false, false},
        {"time mode, no layer", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.current = -1;
         }),
         false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buildTab(c.scene);
        const EditorPanels& p = editorPanels;
        for (uint32_t id : {p.layerStartSlider, p.layerEndSlider, p.layerDurationText, p.movePathButton,
                            p.transformPathButton, p.resetPathButton, p.moveKeyframeButton})
            EXPECT_EQ(on(id), c.layerGadgets);
        EXPECT_EQ(on(p.copyKeyframesButton), c.copy);
        EXPECT_EQ(on(p.addKeyframeButton), c.add);
        EXPECT_EQ(on(p.deleteKeyframeButton), c.del);
        // Locked gadgets must not keep values from an earlier build. The texts go blank, the start
        // shows 0, and the frame slider spans the effect up to 99.
        if (!c.layerGadgets) {
            EXPECT_EQ(gadget(p.layerDurationText).text, " ");
            EXPECT_EQ(gadget(p.layerStartSlider).value, 0);
            EXPECT_EQ(gadget(p.keyframeFrameSlider).maximum, 99);
            EXPECT_FALSE(on(p.keyframeFrameSlider));
            EXPECT_FALSE(on(p.easeOutPopup));
            EXPECT_FALSE(on(p.easeInPopup));
        }
    }
}

TEST_F(Tabs, KeyframeTabOpacityInPercent) {
    struct Case {
        uint32_t opacity;
        int32_t percent;
    };
    // The percentages agree with opacity * 100 / 255 rounded to the nearest whole number: 2 gives
    // 0.78 and so 1, 1 gives 0.39 and so 0, 254 gives 99.6 and so 100. Values above 255, such as
    // 900, stop at 100.
    for (const Case& c : {Case{128, 50}, Case{254, 100}, Case{1, 0}, Case{2, 1}, Case{255, 100}, Case{0, 0},
                          Case{64, 25}, Case{900, 100}}) {
        SCOPED_TRACE(c.opacity);
        EXPECT_EQ(opacityPercent(c.opacity), c.percent);
        Scene s = sceneOf(TAB_KEYFRAME);
        apply(s);
        keyframeAt(layerAt(1), 1)->opacity = c.opacity;
        ASSERT_EQ(build(), 0);
        EXPECT_EQ(gadget(editorPanels.opacitySlider).value, c.percent);
    }
}

TEST_F(Tabs, KeyframeTabLocks) {
    struct Case {
        const char* what;
        Scene scene;
        bool position, crop, aspect, look, opacity, copy, paste, turns;
    };
    auto scene = [](auto change) {
        Scene s = sceneOf(TAB_KEYFRAME);
        change(s);
        return s;
    };
    // Cropping needs a picture, so colour, text and filter layers lock it; text still keeps its
    // aspect switch. The last keyframe has no following segment to turn in, which locks direction
    // and turns. A path keyframe leaves position alone, even with a filled clipboard.
    const std::vector<Case> cases = {
        {"a still", scene([](Scene&) {}), true, true, true, true, true, true, false, true},
        {"with a clipboard", scene([](Scene& s) { s.clipboards = true; }), true, true, true, true, true, true, true,
         true},
        {"a colour layer", scene([](Scene& s) { s.kind = SOURCE_COLOUR; }), true, false, false, true, true, true, false,
         true},
        {"a text layer", scene([](Scene& s) { s.kind = SOURCE_TEXT; }), true, false, true, true, true, true, false,
         true},
        {"a filter layer", scene([](Scene& s) { s.kind = SOURCE_FILTER; }), true, false, false, true, false, true,
         false, true},
        {"the last keyframe", scene([](Scene& s) { s.keyframe = 2; }), true, true, true, true, true, true, false,
         false},
        {"a path keyframe", scene([](Scene& s) {
             s.pathKeyframe = true;
             s.clipboards = true;
         }),
         true, false, false, false, false, false, false, false},
        {"time mode", scene([](Scene& s) { s.mode = MODE_TIME; }), false, false, false, false, false, false, false,
         false},
        {"no layer", scene([](Scene& s) { s.current = -1; }), false, false, false, false, false, false, false, false},
        {"tracking mode", scene([](Scene& s) { s.mode = MODE_TRACKING; }), true, true, true, true, true, true, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buildTab(c.scene);
        const EditorPanels& p = editorPanels;
        EXPECT_EQ(on(p.positionButton), c.position);
        EXPECT_EQ(on(p.cropButton), c.crop);
        EXPECT_EQ(on(p.sourceSizeButton), c.crop);
        EXPECT_EQ(on(p.keepAspectCheckBox), c.aspect);
        for (uint32_t id : {p.resizeButton, p.rotateButton, p.fullFrameButton, p.rotationSlider})
            EXPECT_EQ(on(id), c.look);
        EXPECT_EQ(on(p.opacitySlider), c.opacity);
        if (!c.opacity) {
            // A locked opacity slider shows full opacity whatever the keyframe holds.
            EXPECT_EQ(gadget(p.opacitySlider).value, 100);
        }
        EXPECT_EQ(on(p.copyKeyframeButton), c.copy);
        EXPECT_EQ(on(p.pasteKeyframeButton), c.paste);
        EXPECT_EQ(on(p.rotationDirectionPopup), c.turns);
        EXPECT_EQ(on(p.turnsSlider), c.turns);
    }
    // Values: the integer part of the rotation, the direction, the turns.
    Scene s = sceneOf(TAB_KEYFRAME);
    apply(s);
    Keyframe* k = keyframeAt(layerAt(1), 1);
    k->rotation = 123.9;
    k->rotationDirection = ROTATE_DECREASING;
    k->extraTurns = 3;
    k->keepAspect = 1;
    ASSERT_EQ(build(), 0);
    // The slider works in whole degrees, so 123.9 shows as 123 and is not rounded up.
    EXPECT_EQ(gadget(editorPanels.rotationSlider).value, 123);
    EXPECT_EQ(gadget(editorPanels.rotationDirectionPopup).value, 1);
    EXPECT_EQ(gadget(editorPanels.rotationDirectionPopup).entries.size(), 2u);
    EXPECT_EQ(gadget(editorPanels.turnsSlider).value, 3);
    EXPECT_TRUE(gadget(editorPanels.keepAspectCheckBox).checked);
    EXPECT_EQ(gadget(editorPanels.sourceSizeButton).help, HELP_SOURCE_SIZE);
}

TEST_F(Tabs, ExtrasTabMarks) {
    struct Case {
        const char* what;
        Scene scene;
        bool setA, pressedA, goA, setB, pressedB, goB, between;
    };
    auto scene = [](auto change) {
        Scene s = sceneOf(TAB_EXTRAS);
        change(s);
        return s;
    };
    // A keyframe can hold one mark at a time: while it is mark A, setting B is locked, and the
    // other way round. Going to a mark needs it to exist and lie elsewhere, and the between-marks
    // button needs both. A path keyframe cannot become a mark, yet the way to mark A stays open.
    const std::vector<Case> cases = {
        {"no marks", scene([](Scene&) {}), true, false, false, true, false, false, false},
        {"the keyframe is mark A", scene([](Scene& s) { s.markA = 1; }), true, true, false, false, false, false, false},
        {"mark A elsewhere, B here", scene([](Scene& s) {
             s.markA = 0;
             s.markB = 1;
         }),
         false, false, true, true, true, false, true},
        {"both elsewhere", scene([](Scene& s) {
             s.markA = 0;
             s.markB = 2;
         }),
         true, false, true, true, false, true, true},
        {"a path keyframe", scene([](Scene& s) {
             s.pathKeyframe = true;
             s.markA = 0;
         }),
         false, false, true, false, false, false, false},
        {"time mode", scene([](Scene& s) {
             s.mode = MODE_TIME;
             s.markA = 1;
             s.markB = 0;
         }),
         false, false, false, false, false, false, false},
        {"tracking mode", scene([](Scene& s) {
             s.mode = MODE_TRACKING;
             // Outside layers mode the button is not even shown pressed, although the current
             // keyframe is mark A.
             s.markA = 1;
         }),
         false, false, false, false, false, false, false},
        {"no layer", scene([](Scene& s) { s.current = -1; }), false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        buildTab(c.scene);
        const EditorPanels& p = editorPanels;
        EXPECT_EQ(on(p.setMarkAButton), c.setA);
        EXPECT_EQ(gadget(p.setMarkAButton).pressed, c.pressedA);
        EXPECT_TRUE(gadget(p.setMarkAButton).twoState);
        EXPECT_EQ(on(p.goToMarkAButton), c.goA);
        EXPECT_EQ(on(p.setMarkBButton), c.setB);
        EXPECT_EQ(gadget(p.setMarkBButton).pressed, c.pressedB);
        EXPECT_EQ(on(p.goToMarkBButton), c.goB);
        EXPECT_EQ(on(p.betweenMarksButton), c.between);
        // These six do not depend on layer, mode or marks, so each row expects them enabled.
        for (uint32_t id : {p.snapSettingsButton, p.layerNumbersButton, p.allPicturesButton, p.allOutlinesButton,
                            p.archivesButton, p.importArchivesButton})
            EXPECT_TRUE(on(id));
    }
    for (bool numbers : {false, true}) {
        Scene s = sceneOf(TAB_EXTRAS);
        s.showLayerNumbers = numbers;
        buildTab(s);
        EXPECT_EQ(gadget(editorPanels.layerNumbersButton).pressed, numbers);
        EXPECT_EQ(gadget(editorPanels.layerNumbersButton).label, "Layer numbers");
    }
}

TEST_F(Tabs, VersionTextTakesOnlyASafeFormat) {
    struct Case {
        const char16_t* format;
        bool usable;
    };
    // A usable format asks for two %ld and one %s in that order, with no widths; %% is allowed
    // because it takes no argument. Any other conversion would make the formatting read arguments
    // of the wrong type or ones that were not passed, and %n would write through one.
    for (const Case& c :
         {Case{u"Version %ld.%ld%s", true}, Case{u"%ld%%, %ld%s", true}, Case{u"%s%s%s", false},
          Case{u"%ld.%ld", false}, Case{u"%ld.%ld%s%ld", false}, Case{u"%d.%d%s", false}, Case{u"%ld.%ld%n", false},
          Case{u"%5ld.%ld%s", false}, Case{u"%ld.%ld%s%", false}, Case{nullptr, false}}) {
        EXPECT_EQ(versionFormatUsable(c.format), c.usable);
    }
    char16_t text[512];
    versionText(text);
    EXPECT_EQ(std::u16string(text), u"Version 1.0 ");

    // A catalog whose version string asks for arguments that are not passed.
    const std::string folder = homePath("/catalog/vornimate4");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/strings.txt") << "10\tvornimate4\n609\tBuilt %s on %s %s %n\n";
    // The variable redirects this one load. It is removed straight afterwards, so later catalog
    // loads find their usual folder again.
    setenv("HOSTSIM_CATALOG_DIR", homePath("/catalog").c_str(), 1);
    ResStrings* strings = resLoadStrings("vornimate4");
    unsetenv("HOSTSIM_CATALOG_DIR");
    // Checked before the swap, so a failed load leaves the shared catalog as it was.
    ASSERT_NE(strings, nullptr);
    // From here until the second swap the whole editor reads its strings from the test's catalog.
    std::swap(strings, renderTables.stringCatalog);
    versionText(text);
    // The catalog's format is refused, so the text comes out the same as with the regular catalog.
    EXPECT_EQ(std::u16string(text), u"Version 1.0 ");
    buildTab(sceneOf(TAB_EXTRAS));
    // Swapped back before freeing, since renderTables would otherwise be left pointing at freed
    // strings.
    std::swap(strings, renderTables.stringCatalog);
    resFreeStrings(strings);
}

TEST_F(Tabs, TrackingTab) {
    struct Case {
        const char* what;
        Scene scene;
        bool mode, pressed, track, convert, range, smoothing, picture;
    };
    auto scene = [](auto change) {
        Scene s = sceneOf(TAB_TRACKING);
        change(s);
        return s;
    };
    // The mode button needs a layer and nothing else here. Tracking mode then opens the track
    // button, the tracker and the range; converting and smoothing also wait for results. Without a
    // layer the mode button is not shown pressed even in tracking mode.
    const std::vector<Case> cases = {
        {"layers mode", scene([](Scene&) {}), true, false, false, false, false, false, false},
        {"time mode", scene([](Scene& s) { s.mode = MODE_TIME; }), true, false, false, false, false, false, false},
        {"no layer", scene([](Scene& s) {
             s.current = -1;
             s.mode = MODE_TRACKING;
         }),
         false, false, false, false, false, false, false},
        {"tracking, no results", scene([](Scene& s) { s.mode = MODE_TRACKING; }), true, true, true, false, true, false,
         true},
        {"tracking with results", scene([](Scene& s) {
             s.mode = MODE_TRACKING;
             s.results = true;
         }),
         true, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set to -1 so that a build that places no picture can be told from one that does. The
        // size of 24 by 18 enters the expected place below.
        editorPanels.tabPicturePosition[0] = -1;
        tabPictureSize[0] = 24;
        tabPictureSize[1] = 18;
        buildTab(c.scene);
        const EditorPanels& p = editorPanels;
        HsGadget mode = gadget(p.trackingModeButton);
        EXPECT_EQ(mode.enabled, c.mode);
        EXPECT_EQ(mode.pressed, c.pressed);
        EXPECT_TRUE(mode.twoState);
        EXPECT_EQ(on(p.trackButton), c.track);
        EXPECT_EQ(on(p.convertTrackingButton), c.convert);
        EXPECT_EQ(on(p.trackerPopup), c.range);
        EXPECT_EQ(on(p.trackingStartSlider), c.range);
        EXPECT_EQ(on(p.trackingEndSlider), c.range);
        EXPECT_EQ(on(p.trackingAnchorButton), c.range);
        EXPECT_EQ(on(p.smoothingPopup), c.smoothing);
        EXPECT_EQ(on(p.intervalSlider), c.smoothing);
        EXPECT_EQ(gadget(p.trackingStartSlider).flags, c.range ? 0x130000u : 0x130002u);
        if (c.range) {
            // A range of 10 to 20.
            EXPECT_EQ(gadget(p.trackingStartSlider).minimum, 0);
            // Start and end may not meet: with the range 10 to 20 the start can go up to 19 and
            // the end down to 11.
            EXPECT_EQ(gadget(p.trackingStartSlider).maximum, 19);
            EXPECT_EQ(gadget(p.trackingStartSlider).value, 10);
            EXPECT_EQ(gadget(p.trackingEndSlider).minimum, 11);
            EXPECT_EQ(gadget(p.trackingEndSlider).maximum, 99);
            EXPECT_EQ(gadget(p.trackingEndSlider).value, 20);
        } else {
            EXPECT_EQ(gadget(p.trackingEndSlider).maximum, 99);
            EXPECT_EQ(gadget(p.trackingEndSlider).value, 0);
        }
        EXPECT_TRUE(gadget(p.trackingEndSlider).valueShownAsTime);
        if (c.picture) {
            // This is 128 + 8 + 4 = 140: the picture's 24 pixels are centred in a width of 32. The
            // line below gives 24 + 4 + 2 = 30.
            EXPECT_EQ(p.tabPicturePosition[0], 4 * G + 4 * W2 + (G - 24) / 2);
            EXPECT_EQ(p.tabPicturePosition[1], R + W4 + 2);
        } else {
            EXPECT_EQ(p.tabPicturePosition[0], -1);
        }
    }
}

}  // namespace

namespace {

class ZoomSlider : public PanelTest {};

TEST_F(ZoomSlider, TakesThePlacementsLimitsOnlyWhileTheBackgroundTabIsBuilt) {
    Scene s = sceneOf(TAB_BACKGROUND);
    s.background = BACKGROUND_STILL;
    // Fit 3 with a still is the combination that unlocks zooming, as in the lock table of the
    // background tab.
    s.fit = 3;
    apply(s);
    project.background.still = homePicture("background.png", cv::Mat(96, 120, CV_8UC3, cv::Scalar(20, 40, 60)));
    project.background.stillChosen = 1;
    ASSERT_EQ(build(), 0);
    // Filling 180 by 144 from 120 by 96 takes 150 percent in both directions, and twice that is
    // 300.
    EXPECT_EQ(backgroundZoomMax, 300u);  // twice the frame of 180 x 144 from 120 x 96 pixels
    HsGadget zoom = gadget(editorPanels.backgroundZoomSlider);
    EXPECT_EQ(zoom.minimum, int32_t(backgroundZoomMin));
    EXPECT_EQ(zoom.maximum, int32_t(backgroundZoomMax));
    EXPECT_EQ(zoom.value, int32_t(project.background.zoom));
    // The call changes limits and value of the existing slider in place, so the gadget is read
    // again under the same id.
    setBackgroundZoomSlider(20, 300, 150);
    zoom = gadget(editorPanels.backgroundZoomSlider);
    EXPECT_EQ(zoom.minimum, 20);
    EXPECT_EQ(zoom.maximum, 300);
    EXPECT_EQ(zoom.value, 150);
    // Another tab, or the compact form: there is no slider to set.
    for (uint32_t compact : {0u, 1u}) {
        editorState.activeTab = TAB_LAYER;
        ASSERT_EQ(build(1, compact), 0);
        // The version is taken after the build and compared after the call; if it is unchanged,
        // the call altered nothing in the interface. This matters because the background tab's
        // slider is gone by now, and an old id must not be used.
        const uint64_t version = hsGuiVersion();
        setBackgroundZoomSlider(20, 300, 150);
        EXPECT_EQ(hsGuiVersion(), version);
    }
}

}  // namespace
