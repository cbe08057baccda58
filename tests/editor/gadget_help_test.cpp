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
};

// Every tab in both modes, and the compact form: no shortcut line is blank.
TEST_F(GadgetHelp, EveryShortcutLineSaysWhatItDoes) {
    for (uint32_t mode : {uint32_t(MODE_LAYERS), uint32_t(MODE_TIME)})
        for (uint32_t tab = TAB_BACKGROUND; tab <= TAB_EXTRAS; ++tab)
            for (uint32_t compact : {0u, 1u}) {
                SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(tab) + " " + std::to_string(compact));
                Scene s;
                s.mode = mode;
                s.tab = tab;
                s.border = s.shadow = s.mask = true;
                apply(s);
                ASSERT_EQ(build(1, compact), 0);
                auto rows = hsShortcuts();
                EXPECT_FALSE(rows.empty());
                for (const auto& [key, what] : rows) EXPECT_FALSE(what.empty()) << key;
            }
}

// The border tab's gadgets without help texts, as the list and the pointer's
// rest tell them.
TEST_F(GadgetHelp, GadgetsWithoutHelpTextsAreToldByCaptionPictureOrRow) {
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
        {"Ctrl+b", "Border: choice: Texture, Colour"},
        {"m", "Border: slider, 1 to 20"},
        {"d", "Shadow: choice of 8 pictures"},
        {"n", "Shadow: slider, 1 to 100"},
        {"o", "Shadow: slider, 0 to 20"},
        {"p", "Soft edge"},
        {"Alt+3", "the Border tab"},
        {"Shift+b", "Choose the border colour"},
    };
    for (const auto& [key, what] : shortcuts) EXPECT_EQ(listed[key], what) << key;

    const auto& p = editorPanels;
    const std::pair<uint32_t, std::string> hovers[] = {
        {p.shadowOpacityCheckBox, "The shadow follows the layer's opacity"},  // a check box's help text
        {p.borderCheckBox, "Border"},                                         // its caption
        {p.borderWidthSlider, "Border: slider, 1 to 20"},
        {p.borderFillPopup, "Border: choice: Texture, Colour"},
        {p.borderTab, "the Border tab"},
        {p.cancelDragButton, "Cancel the drag or the layer pick; with neither, close the editor"},
        {p.borderColourButton, "Choose the border colour"},
    };
    for (const auto& [id, what] : hovers) EXPECT_EQ(hoverOn(id), what) << int(gadget(id).kind);
}

// The time slider of the motion tab shows its ends as times; the frame
// range is 11 to 89 for the middle keyframe (between 10 and 90).
TEST_F(GadgetHelp, ATimeSliderIsToldInTimes) {
    Scene s;
    s.tab = TAB_MOTION;
    apply(s);
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(hoverOn(editorPanels.keyframeFrameSlider), "slider, 00:00:00:11 to 00:00:03:14");
}

// The preview buttons say what they show.
TEST_F(GadgetHelp, PreviewButtonsSayWhatTheyShow) {
    apply(Scene{});
    ASSERT_EQ(build(), 0);
    EXPECT_EQ(hoverOn(editorPanels.previewButton),
              "Preview the effect: the current layer in full, the others as outlines");
    EXPECT_EQ(hoverOn(editorPanels.outlinePreviewButton), "Preview the effect with every layer as an outline");
}

}  // namespace
