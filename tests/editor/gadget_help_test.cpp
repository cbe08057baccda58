// Help for a person at the window, on the editor's own panels: every
// shortcut in the list (F1) says what it does, and a rest of the pointer on
// any gadget that says nothing on its face shows what it is. A gadget without
// a help text is told by its caption, its picture's name, or its row's
// caption with its kind.
#include "editor/panel_fixture.h"

namespace {

class GadgetHelp : public PanelTest {
protected:
    std::string hoverOn(uint32_t id) {
        HsGadget g = gadget(id);
        return hsHelpTextAt(g.rect.x + g.rect.width / 2, g.rect.y + g.rect.height / 2);
    }
    std::string helpString(int number) {
        const char16_t* text = resGetString(renderTables.stringCatalog, number);
        std::string out;
        for (; text && *text; ++text) out.push_back(char(*text));  // the strings tested are ASCII
        return out;
    }
    // Builds the panel for every tab in each of the modes, whole and
    // compact, from `scene` with that mode and tab, and calls `check`.
    template <typename Check>
    void forEveryPanel(std::initializer_list<uint32_t> modes, Scene scene, Check check) {
        for (uint32_t mode : modes)
            for (uint32_t tab = TAB_BACKGROUND; tab <= TAB_EXTRAS; ++tab)
                for (uint32_t compact : {0u, 1u}) {
                    SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(tab) + " " + std::to_string(compact));
                    scene.mode = mode;
                    scene.tab = tab;
                    apply(scene);
                    ASSERT_EQ(build(1, compact), 0);
                    check();
                }
    }
};

// Every tab in both modes, and the compact form: no shortcut line is blank.
TEST_F(GadgetHelp, EveryShortcutLineSaysWhatItDoes) {
    Scene s;
    s.border = s.shadow = s.mask = true;
    forEveryPanel({MODE_LAYERS, MODE_TIME}, s, [] {
        auto rows = hsShortcuts();
        EXPECT_FALSE(rows.empty());
        for (const auto& [key, what] : rows) EXPECT_FALSE(what.empty()) << key;
    });
}

// What a hover help names: the words before the kind it tells, if any
// ("Shadow distance" of "Shadow distance: slider, 1 to 100").
std::string namePart(const std::string& hover) {
    size_t end = hover.size();
    for (const char* kind : {": slider", ": choice", ": check box", ": text field", ": list", ": button"})
        end = std::min(end, hover.find(kind));
    return hover.substr(0, end);
}

// Every gadget of every tab, in each mode, that speaks only through its
// hover help tells what it sets in words of its own: no two gadgets of the
// panel are named the same, and none is told by its kind alone.
TEST_F(GadgetHelp, NoTwoGadgetsOfThePanelReadTheSame) {
    // A still and a text layer: the layer tab shows a text's gadgets.
    for (int32_t source : {SOURCE_STILL, SOURCE_TEXT}) {
        Scene s;
        s.border = s.shadow = s.mask = s.caption = s.results = true;
        s.kind = source;
        forEveryPanel({MODE_LAYERS, MODE_TIME, MODE_TRACKING}, s, [this] {
            std::map<std::string, std::string> readBy;  // a name -> the first gadget named so
            for (const auto& [name, g] : snapshot()) {
                if (g.kind == HsGadgetKind::VirtualSlider) continue;
                const std::string hover = hsHelpTextAt(g.rect.x + g.rect.width / 2, g.rect.y + g.rect.height / 2);
                if (hover.empty()) continue;  // its words are on its face
                for (const char* kind : {"slider", "choice", "check box", "text field", "list", "button"})
                    EXPECT_NE(hover.rfind(kind, 0), 0u) << name << " reads \"" << hover << "\"";
                auto [first, added] = readBy.emplace(namePart(hover), name + " (\"" + hover + "\")");
                EXPECT_TRUE(added) << name << " (\"" << hover << "\") and " << first->second << " are named the same";
            }
        });
    }
}

// The border tab's gadgets as the list and the pointer's rest tell them: by
// their help texts or captions, a slider and a popup with their kind.
TEST_F(GadgetHelp, GadgetsAreToldByHelpCaptionOrPicture) {
    Scene s;
    s.tab = TAB_BORDER;
    s.border = s.shadow = true;
    apply(s);
    ASSERT_EQ(build(), 0);
    std::map<std::string, std::string> listed;
    for (const auto& [key, what] : hsShortcuts()) listed[key] += what;
    const std::pair<const char*, const char*> shortcuts[] = {
        {"x", "Switch between the compact panel and the whole panel"},
        {"y", "Put the panel at the top or the bottom of the screen"},
        {"Escape", "Cancel the drag or the layer pick; with neither, close the editor"},
        {"b", "Border"},
        {"Ctrl+b", "Border fill: choice: Texture, Colour"},
        {"m", "Border width: slider, 1 to 20"},
        {"d", "Shadow direction: choice of 8 pictures"},
        {"n", "Shadow distance: slider, 1 to 100"},
        {"o", "Shadow softness: slider, 0 to 20"},
        {"p", "Soft edge: slider, 0 to 50"},
        {"Alt+3", "the Border tab"},
        {"Shift+b", "Choose the border colour"},
    };
    for (const auto& [key, what] : shortcuts) EXPECT_EQ(listed[key], what) << key;

    const auto& p = editorPanels;
    const std::pair<uint32_t, std::string> hovers[] = {
        {p.shadowOpacityCheckBox, "The shadow follows the layer's opacity"},  // a check box's help text
        {p.borderCheckBox, "Border"},                                         // its caption
        {p.borderWidthSlider, "Border width: slider, 1 to 20"},               // its help text and its kind
        {p.borderFillPopup, "Border fill: choice: Texture, Colour"},
        {p.borderTab, "the Border tab"},
        {p.cancelDragButton, "Cancel the drag or the layer pick; with neither, close the editor"},
        {p.borderColourButton, "Choose the border colour"},
    };
    for (const auto& [id, what] : hovers) EXPECT_EQ(hoverOn(id), what) << int(gadget(id).kind);
}

// The time sliders (the motion tab's and the tool bar's) show their ends as
// times; the frame range is 11 to 89 for the middle keyframe (between 10 and
// 90), the tool bar's the effect's 100 frames.
TEST_F(GadgetHelp, ATimeSliderIsToldInTimes) {
    Scene s;
    s.tab = TAB_MOTION;
    apply(s);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(hoverOn(editorPanels.keyframeFrameSlider), "This keyframe's frame: slider, 00:00:00:11 to 00:00:03:14");
    s.mode = MODE_TIME;
    apply(s);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(hoverOn(editorPanels.frameSlider), "Current frame: slider, 00:00:00:00 to 00:00:03:24");
}

// The preview buttons say what they show.
TEST_F(GadgetHelp, PreviewButtonsSayWhatTheyShow) {
    apply(Scene{});
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(hoverOn(editorPanels.previewButton),
              "Preview the effect: the current layer in full, the others as outlines");
    EXPECT_EQ(hoverOn(editorPanels.outlinePreviewButton), "Preview the effect with every layer as an outline");
}

// The text buttons whose caption names a requester or a mode say on a rest
// what they do, and the copy-keyframes button says which way it copies: the
// current layer's keyframes to the layer clicked, whose own are replaced.
TEST_F(GadgetHelp, ButtonsSayWhatTheyDoAndWhichWayTheyCopy) {
    Scene s;
    s.kind = SOURCE_TEXT;
    s.results = true;
    const auto& p = editorPanels;
    const std::tuple<uint32_t, uint32_t EditorPanels::*, const char*> hovers[] = {
        {TAB_LAYER, &EditorPanels::fontButton, "Choose the font of the text"},
        {TAB_LAYER, &EditorPanels::textStyleButton, "Choose the text's colours, outline and shadow"},
        {TAB_TRACKING, &EditorPanels::trackingModeButton,
         "Switch tracking mode on or off: the canvas shows the box that is tracked"},
        {TAB_TRACKING, &EditorPanels::trackButton, "Track the box through the frames from From to To"},
        {TAB_TRACKING, &EditorPanels::convertTrackingButton, "Make the layer's keyframes from the tracking results"},
        {TAB_MOTION, &EditorPanels::copyKeyframesButton,
         "Copy this layer's keyframes to the layer clicked, replacing its keyframes"},
    };
    for (const auto& [tab, id, what] : hovers) {
        SCOPED_TRACE(what);
        s.tab = tab;
        apply(s);
        ASSERT_EQ(build(), 0);
        EXPECT_EQ(hoverOn(p.*id), what);
    }
}

}  // namespace
