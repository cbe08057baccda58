// The stand-in's retained GUI model: panels and gadgets as the plug-in
// builds them, their attributes and state, exclusive check-box groups,
// copied popup entries and list rows, tabs, pictures, metrics, meters and
// message requesters.
#include <opencv2/imgcodecs.hpp>

#include "common/fixture.h"
#include "host/msgq.h"
#include "host/vreq.h"
#include "host/xcs.h"

namespace {

class GuiModel : public HostTest {
protected:
    // The base set-up runs first because the calls after it need the loaded host. A failed ASSERT
    // here makes GoogleTest skip the test body but still run TearDown.
    void SetUp() override {
        HostTest::SetUp();
        window.width = 1920;
        window.height = 1080;
        window.flags = REQUEST_PLAIN;
        // The queue goes into the record before the request is created, since the record is the
        // one thing vreqCreateRequest is given.
        window.queue = msgQCreate(100, 44, 0);
        ASSERT_EQ(vreqCreateRequest(&window), 0);
        // The panel covers x 100 to 699 and y 50 to 249 of the screen. Moving or resizing it
        // shifts the pixel positions that the screenshot tests add up by hand.
        panel = vgCreatePanel(window.panel, 100, 50, 600, 200, 0x100, 0x800, 0);
        ASSERT_NE(panel, nullptr);
    }
    // Undoes SetUp in reverse: the request goes before the queue it was given, and the base
    // tear-down comes last because the two calls above it still need the host.
    void TearDown() override {
        vreqDeleteRequest(&window);
        msgQDelete(window.queue);
        HostTest::TearDown();
    }
    // Returns a copy of the gadget's state at this moment, so tests call it again after each
    // action. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value; an unknown id fails the test and yields a default HsGadget.
    HsGadget gadget(uint32_t id) {
        HsGadget g;
        EXPECT_TRUE(hsGadgetById(id, &g)) << id;
        return g;
    }
    GuiMessage receive() {
        GuiMessage m = {};
        EXPECT_EQ(vgMsgQReceive(&m, -1), 44);
        return m;
    }
    RequestRecord window = {};
    GuiPanel* panel = nullptr;
};

TEST_F(GuiModel, StateChangesAndFillsAreCountedAsCalls) {
    // The flag 0x20000 makes this a two-state button, which the activate and inactivate calls
    // below need to be legal.
    uint32_t button = vgAddImageButton(panel, 0, 0, 32, 24, nullptr, 0x20000, nullptr);
    vgDisableElement(panel, button);
    vgEnableElement(panel, button);
    // The button is already enabled, yet this call is counted too: the counter follows calls, not
    // changes of state.
    vgEnableElement(panel, button);
    vgActivateElement(panel, button);
    vgInactivateElement(panel, button);
    vgFillBackground(panel, 0, 0, 9, 9, 2, 0);
    EXPECT_EQ(hsCallCount("vgDisableElement"), 1);
    EXPECT_EQ(hsCallCount("vgEnableElement"), 2);
    EXPECT_EQ(hsCallCount("vgActivateElement"), 1);
    EXPECT_EQ(hsCallCount("vgInactivateElement"), 1);
    EXPECT_EQ(hsCallCount("vgFillBackground"), 1);
    EXPECT_TRUE(gadget(button).enabled);
    EXPECT_FALSE(gadget(button).pressed);
}

TEST_F(GuiModel, GadgetsStandRelativeToTheirPanels) {
    GuiPanel* inner = vgCreatePanel(panel, 10, 5, 300, 100, 0, 0, 0);
    ASSERT_NE(inner, nullptr);
    uint32_t button = vgAddTextButton(inner, 3, 4, 64, 24, u"Layers", 0, nullptr);
    HsGadget g = gadget(button);
    EXPECT_EQ(g.kind, HsGadgetKind::TextButton);
    // Gadget rectangles are in screen pixels, summed over the nested panels: x is 100 + 10 + 3 =
    // 113 and y is 50 + 5 + 4 = 59.
    EXPECT_EQ(g.rect.x, 113);
    EXPECT_EQ(g.rect.y, 59);
    EXPECT_EQ(g.rect.width, 64);
    EXPECT_EQ(g.rect.height, 24);
    EXPECT_EQ(g.text, "Layers");
    int16_t rect[4] = {0, 0, 0, 0};
    // Unlike a gadget's rectangle, a panel's is relative to its parent, so this gives 10, 5 and
    // not 110, 55.
    ASSERT_EQ(vgGetPanelRect(inner, rect), 0);
    EXPECT_EQ(rect[0], 10);
    EXPECT_EQ(rect[1], 5);
    EXPECT_EQ(rect[2], 300);
    EXPECT_EQ(rect[3], 100);

    vgRemovePanel(inner);
    EXPECT_FALSE(hsGadgetById(button, nullptr)) << "a removed panel takes its gadgets along";
    // The old pointer is passed on purpose from here on: the host must recognise a removed panel
    // and refuse it, with -1, a null panel or gadget id 0 depending on the call.
    EXPECT_EQ(vgGetPanelRect(inner, rect), -1);
    EXPECT_EQ(vgCreatePanel(inner, 0, 0, 10, 10, 0, 0, 0), nullptr) << "a removed parent";
    EXPECT_EQ(vgAddTextButton(inner, 0, 0, 10, 10, u"x", 0, nullptr), 0u);
    // A plan counts calls from the moment it is made, so the panels created earlier do not matter
    // and the very next vgCreatePanel fails.
    hsFailCall("vgCreatePanel", 1);
    EXPECT_EQ(vgCreatePanel(panel, 0, 0, 10, 10, 0, 0, 0), nullptr);
}

TEST_F(GuiModel, FlagsMakeDisabledAndTwoStateButtons) {
    uint32_t plain = vgAddImageButton(panel, 0, 0, 32, 24, nullptr, 0, nullptr);
    // Flag 2 creates the button disabled. Below, 0x20000 makes a two-state button that starts
    // released, and the lowest bit added to it, 0x20001, makes it start pressed.
    uint32_t disabled = vgAddImageButton(panel, 40, 0, 32, 24, nullptr, 2, nullptr);
    uint32_t up = vgAddImageButton(panel, 80, 0, 32, 24, nullptr, 0x20000, nullptr);
    uint32_t down = vgAddTextButton(panel, 120, 0, 32, 24, u"T", 0x20001, nullptr);
    EXPECT_TRUE(gadget(plain).enabled);
    EXPECT_FALSE(gadget(plain).twoState);
    EXPECT_FALSE(gadget(disabled).enabled);
    EXPECT_TRUE(gadget(up).twoState);
    EXPECT_FALSE(gadget(up).pressed);
    EXPECT_TRUE(gadget(down).pressed);

    vgEnableElement(panel, disabled);
    EXPECT_TRUE(gadget(disabled).enabled);
    vgDisableElement(panel, plain);
    EXPECT_FALSE(gadget(plain).enabled);
    vgActivateElement(panel, up);
    EXPECT_TRUE(gadget(up).pressed);
    vgInactivateElement(panel, down);
    EXPECT_FALSE(gadget(down).pressed);
    // The list has to be empty at this point so that the single entry found below can be blamed on
    // the call between the two checks.
    EXPECT_TRUE(hsGuiMisuse().empty());
    vgActivateElement(panel, plain);
    EXPECT_EQ(hsGuiMisuse().size(), 1u) << "only two-state buttons show pressed";
}

// One row of the table for vgChangeElement: the gadget to make, the attribute to set on it and the
// outcome expected.
struct AttributeCase {
    const char* what;
    HsGadgetKind kind;
    uint32_t attribute;
    // Holds either a plain number or the address of a text, as vgChangeElement takes both through
    // one integer argument. A text must therefore still exist when the call is made.
    uintptr_t value;
    // 0 when the kind has the attribute, -1 when it is refused. The test also expects one new
    // misuse entry for a refusal.
    int result;
};

// Makes one gadget of the kind on the panel.
uint32_t makeGadget(GuiPanel* panel, HsGadgetKind kind) {
    // The starting values differ from what the cases set, so a change that was ignored shows up:
    // the slider starts at 50, the box unchecked and the texts as "abc".
    switch (kind) {
    case HsGadgetKind::CheckBox: return vgAddCheckBox(panel, 0, 0, 32, 24, 0, 0, nullptr);
    case HsGadgetKind::Slider: return vgAddSlider(panel, 0, 0, 200, 24, 0, 100, 50, nullptr, u"%ld", 0x130000, nullptr);
    // The 5 is the longest text this gadget holds, which is why the eight letters "abcdefgh" come
    // back as "abcde".
    case HsGadgetKind::StringGadget: return vgAddStringGadget(panel, 0, 0, 200, 24, u"abc", 5, 0, nullptr);
    case HsGadgetKind::TextGadget: return vgAddTextGadget(panel, 0, 0, 200, 24, u"abc", 0x10000, nullptr);
    case HsGadgetKind::Bar: return vgAddBar(panel, 0, 0, 200, 24, 80, 0, 0, 1, 0);
    // Stands for the text button, and for kinds without a case of their own.
    default: return vgAddTextButton(panel, 0, 0, 32, 24, u"B", 0, nullptr);
    }
}

TEST_F(GuiModel, ChangeElementSetsTheAttributeItsKindHas) {
    static const char16_t longText[] = u"abcdefgh";
    const AttributeCase cases[] = {
        {"slider value", HsGadgetKind::Slider, GUI_ATTR_SLIDER_VALUE, 70, 0},
        {"slider value above the range is held", HsGadgetKind::Slider, GUI_ATTR_SLIDER_VALUE, 500, 0},
        {"slider maximum", HsGadgetKind::Slider, GUI_ATTR_SLIDER_MAX, 40, 0},
        {"check box state", HsGadgetKind::CheckBox, GUI_ATTR_CHECKED, 1, 0},
        {"string gadget text, cut to its length", HsGadgetKind::StringGadget, GUI_ATTR_STRING_TEXT, uintptr_t(longText),
         0},
        {"text gadget text", HsGadgetKind::TextGadget, GUI_ATTR_TEXT, uintptr_t(longText), 0},
        {"bar value", HsGadgetKind::Bar, GUI_ATTR_BAR_VALUE, 30, 0},
        {"shortcut on any gadget", HsGadgetKind::TextButton, GUI_ATTR_KEY, 0x20076, 0},
        {"help number on any gadget", HsGadgetKind::CheckBox, GUI_ATTR_HELP_NUMBER, 64, 0},
        {"check box has no slider value", HsGadgetKind::CheckBox, GUI_ATTR_SLIDER_VALUE, 1, -1},
        {"button has no text gadget text... but a text button has", HsGadgetKind::TextButton, GUI_ATTR_TEXT,
         uintptr_t(longText), 0},
        {"bar has no check state", HsGadgetKind::Bar, GUI_ATTR_CHECKED, 1, -1},
        {"unknown attribute", HsGadgetKind::Slider, 999, 1, -1},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new gadget is made for each case, on top of the earlier ones; that does no harm
        // because it is addressed by id and not by position.
        uint32_t id = makeGadget(panel, c.kind);
        // Misuse entries pile up over the loop, so each case compares with the count just before
        // its own call.
        size_t misuseBefore = hsGuiMisuse().size();
        EXPECT_EQ(vgChangeElement(panel, id, c.attribute, c.value, 1), c.result);
        // The comparison adds 1 for a refused case and 0 for an accepted one.
        EXPECT_EQ(hsGuiMisuse().size(), misuseBefore + (c.result != 0));
        // Read even for refused cases, which checks that the gadget survives the refusal; its
        // values are compared only when the change was accepted.
        HsGadget g = gadget(id);
        if (c.result != 0) continue;
        switch (c.attribute) {
        // The slider runs from 0 to 100, so 70 stays 70 while 500 is held at 100.
        case GUI_ATTR_SLIDER_VALUE: EXPECT_EQ(g.value, std::min<int>(int(c.value), 100)); break;
        case GUI_ATTR_SLIDER_MAX:
            // The slider started at 50 in a range up to 100. Lowering the maximum to 40 must pull
            // the value down with it, or it would lie outside its own range.
            EXPECT_EQ(g.maximum, 40);
            EXPECT_EQ(g.value, 40) << "the value follows a smaller range";
            break;
        case GUI_ATTR_CHECKED: EXPECT_TRUE(g.checked); break;
        case GUI_ATTR_STRING_TEXT: EXPECT_EQ(g.text, "abcde"); break;
        case GUI_ATTR_TEXT: EXPECT_EQ(g.text, "abcdefgh"); break;
        case GUI_ATTR_BAR_VALUE: EXPECT_EQ(g.value, 30); break;
        case GUI_ATTR_KEY: EXPECT_EQ(g.key, 0x20076u); break;
        case GUI_ATTR_HELP_NUMBER: EXPECT_EQ(g.help, 64); break;
        }
    }
}

TEST_F(GuiModel, ChangeElementRefusesAnElementOfAnotherPanel) {
    // This panel hangs under the window's panel, beside the fixture's panel and not inside it, so
    // the fixture's panel has no claim on its gadgets.
    GuiPanel* other = vgCreatePanel(window.panel, 0, 300, 100, 100, 0, 0, 0);
    uint32_t id = vgAddCheckBox(other, 0, 0, 32, 24, 0, 0, nullptr);
    EXPECT_EQ(vgChangeElement(panel, id, GUI_ATTR_CHECKED, 1, 1), -1);
    EXPECT_FALSE(gadget(id).checked);
    // An ancestor is accepted as the owner: the search for the element goes down into nested
    // panels.
    EXPECT_EQ(vgChangeElement(window.panel, id, GUI_ATTR_CHECKED, 1, 1), 0) << "the window holds the panel";
    EXPECT_EQ(vgChangeElement(other, 999999, GUI_ATTR_CHECKED, 1, 1), -1);
    // The two entries are the wrong panel and the unknown id; the accepted call through the
    // window's panel adds none.
    EXPECT_EQ(hsGuiMisuse().size(), 2u);
}

TEST_F(GuiModel, KeysAndHelpFindGadgets) {
    uint32_t save = vgAddImageButton(panel, 0, 0, 32, 24, nullptr, 0, nullptr);
    vgChangeElement(panel, save, GUI_ATTR_KEY, 0x20073, 0);
    ResStrings* strings = resLoadStrings("vornimate4");
    ASSERT_NE(strings, nullptr);
    vgChangeElement(panel, save, GUI_ATTR_HELP_CATALOG, uintptr_t(strings), 0);
    // The catalogue is freed while the gadget is still in use, and the gadget must go on reporting
    // below that it has one.
    resFreeStrings(strings);
    vgChangeElement(panel, save, GUI_ATTR_HELP_NUMBER, 63, 0);
    uint32_t letter = vgAddImageButton(panel, 40, 0, 32, 24, nullptr, 0, nullptr);
    vgChangeElement(panel, letter, GUI_ATTR_KEY, 'b', 0);
    GadgetExtension* ext = vgAllocGadExt();
    ext->caption = u"Opacity";
    uint32_t slider = vgAddSlider(panel, 200, 0, 200, 24, 0, 100, 5, nullptr, u"%ld%%", 0x130000, ext);
    // The slider is looked up by this extension's caption further down, after the extension is
    // freed, so the model cannot depend on the record staying alive.
    vgFreeGadExt(ext);

    HsGadget g;
    // The search text takes several forms: "key:" with a hexadecimal number, a decimal number or a
    // single letter, "help:" with a number, or the bare text shown on the gadget.
    ASSERT_TRUE(hsFindGadget("key:0x20073", &g, nullptr));
    EXPECT_EQ(g.id, save);
    EXPECT_TRUE(g.hasHelpCatalog);
    ASSERT_TRUE(hsFindGadget("help:63", &g, nullptr));
    EXPECT_EQ(g.id, save);
    ASSERT_TRUE(hsFindGadget("key:b", &g, nullptr));
    EXPECT_EQ(g.id, letter);
    // The same gadget as "key:b", because the character code of b is 98.
    ASSERT_TRUE(hsFindGadget("key:98", &g, nullptr));
    EXPECT_EQ(g.id, letter);
    ASSERT_TRUE(hsFindGadget("Opacity", &g, nullptr)) << "by the extension's caption";
    EXPECT_EQ(g.id, slider);
    std::string error;
    EXPECT_FALSE(hsFindGadget("key:z", &g, &error));
    EXPECT_NE(error.find("no gadget"), std::string::npos);
    vgAddTextButton(panel, 0, 100, 32, 24, u"Twice", 0, nullptr);
    vgAddTextButton(panel, 40, 100, 32, 24, u"Twice", 0, nullptr);
    // A text that fits two gadgets finds neither, so a script cannot click the wrong one by
    // chance; the error gives the number of matches.
    EXPECT_FALSE(hsFindGadget("Twice", &g, &error));
    EXPECT_NE(error.find("2 gadgets"), std::string::npos);
}

TEST_F(GuiModel, ExclusiveGroupsAreRunsOfChoiceBoxes) {
    GadgetExtension* ext = vgAllocGadExt();
    // One extension record serves all the boxes. Its choice field is read as each box is added, so
    // changing it between the calls decides which boxes join a group.
    ext->choice = 1;
    uint32_t a = vgAddCheckBox(panel, 0, 0, 32, 24, 1, 0, ext);
    uint32_t b = vgAddCheckBox(panel, 0, 30, 32, 24, 0, 0, ext);
    uint32_t c = vgAddCheckBox(panel, 0, 60, 32, 24, 0, 0, ext);
    ext->choice = 0;
    uint32_t alone = vgAddCheckBox(panel, 0, 90, 32, 24, 0, 0, ext);
    ext->choice = 1;
    uint32_t d = vgAddCheckBox(panel, 0, 120, 32, 24, 1, 0, ext);
    vgFreeGadExt(ext);
    // Group 0 means the box belongs to no group. The boxes a, b and c share one number, and d gets
    // another because the lone box stands between them.
    EXPECT_NE(gadget(a).group, 0);
    EXPECT_EQ(gadget(a).group, gadget(c).group);
    EXPECT_EQ(gadget(alone).group, 0);
    EXPECT_NE(gadget(d).group, gadget(a).group) << "a box without choice ends the group";

    // Clicks through the window: b, then the lone box twice, then c.
    auto click = [&](uint32_t id) {
        HsGadget g = gadget(id);
        HsWindowEvent e;
        e.kind = HsWindowEvent::ButtonDown;
        // Aims at the middle of the box. The boxes are 24 high and stand 30 apart, so the point
        // lies in exactly one of them.
        e.x = g.rect.x + g.rect.width / 2;
        e.y = g.rect.y + g.rect.height / 2;
        auto messages = hsTranslateWindowEvent(e);
        EXPECT_EQ(messages.size(), 1u);
        // The EXPECT above does not stop the test, so an empty result must not be indexed; an
        // empty message makes the comparisons that follow fail instead.
        return messages.empty() ? GuiMessage{} : messages[0];
    };
    // Box a was created checked. Choosing b must clear it without a message of its own, as the
    // click reports just the one for b.
    GuiMessage m = click(b);
    EXPECT_EQ(m.gadget.element, int32_t(b));
    EXPECT_EQ(m.gadget.value, 1);
    EXPECT_FALSE(gadget(a).checked);
    EXPECT_TRUE(gadget(b).checked);
    EXPECT_TRUE(gadget(d).checked) << "another group is left alone";
    // A box outside a group is an ordinary toggle: the first click reports 1, the second 0.
    EXPECT_EQ(click(alone).gadget.value, 1);
    EXPECT_EQ(click(alone).gadget.value, 0);
    // In a group, a second click on the chosen box reports 1 again. Switching it off would leave
    // the group without a choice.
    EXPECT_EQ(click(b).gadget.value, 1) << "a chosen option stays chosen";
    click(c);
    EXPECT_FALSE(gadget(b).checked);
    EXPECT_TRUE(gadget(c).checked);
}

TEST_F(GuiModel, SlidersKeepRangesAndShowTheirValue) {
    uint32_t plain = vgAddSlider(panel, 0, 0, 300, 24, 10, 20, 99, u"Size", u"%ld%%", 0x130000, nullptr);
    HsGadget g = gadget(plain);
    EXPECT_EQ(g.minimum, 10);
    EXPECT_EQ(g.maximum, 20);
    EXPECT_EQ(g.value, 20) << "a value outside the range is held at its end";
    EXPECT_EQ(g.label, "Size");
    EXPECT_FALSE(g.valueShownAsTime);
    GadgetExtension* ext = vgAllocGadExt();
    // The host tells by this callback that the value is a time and not a plain number, and the
    // model reports it as valueShownAsTime.
    ext->display = vgSliderCallbackFramesTime;
    uint32_t timed = vgAddSlider(panel, 0, 30, 300, 24, 0, 1000, 0, nullptr, u"%ld", 0x130000, ext);
    vgFreeGadExt(ext);
    EXPECT_TRUE(gadget(timed).valueShownAsTime);
    // The cast through int32_t keeps the sign when the value is widened to the pointer-sized
    // argument, so -5 can be read back as -5.
    EXPECT_EQ(vgChangeElement(panel, plain, GUI_ATTR_SLIDER_MIN, uintptr_t(int32_t(-5)), 0), 0);
    // This works because the minimum was lowered first: with the old range of 10 to 20, -3 would
    // be held at the lower end.
    EXPECT_EQ(vgChangeElement(panel, plain, GUI_ATTR_SLIDER_VALUE, uintptr_t(int32_t(-3)), 1), 0);
    EXPECT_EQ(gadget(plain).value, -3);
    int32_t read = 0;
    ASSERT_EQ(vgGetElementInfo(panel, plain, GUI_ATTR_SLIDER_MIN, &read), 0);
    EXPECT_EQ(read, -5);
}

// A slider's value text stands at its right end, in the room its gadget
// extension's caption width gives (else a third of the slider, at most 96
// pixels), 2 pixels less the gap before it; a text wider than that is a
// misuse, when the slider is made and when its value changes.
TEST_F(GuiModel, ASliderValueWiderThanItsRoomIsAMisuse) {
    // Measured and not written as a number, so the cases keep their meaning if the host's font
    // changes.
    const int timeWidth = vgTextLength(u"00:00:00:00");
    // A third of 300 is 100, capped at 96, and 2 less for the gap leaves 94. If the time text
    // fitted into that, the third case below would no longer test anything.
    ASSERT_GT(timeWidth, 94) << "wider than the room a slider of 300 gives of its own";
    struct Case {
        const char* what;
        int width, captionWidth;
        bool timed;
        int32_t value, changedTo;
        // Counts both moments of checking. Setting the value it already has is checked again, so a
        // text that is too wide from the start gives 2 even where changedTo equals value.
        size_t complaints;
    } cases[] = {
        // complaints: one for the slider made, one for its value changed
        {"a time text in the room the plug-in gave", 300, timeWidth + 14, true, 0, 40, 0},
        {"a time text in its own width leaves no gap", 300, timeWidth, true, 0, 0, 2},
        {"a time text in the host's room of 94", 300, 0, true, 0, 0, 2},
        {"a short number in a narrow slider", 60, 0, false, 5, 5, 0},
        {"a long number in a narrow slider", 60, 0, false, 1000, 1000, 2},
        {"a value changed to one that does not fit", 150, 0, false, 5, 100000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = hsGuiMisuse().size();
        GadgetExtension* ext = vgAllocGadExt();
        ext->display = c.timed ? vgSliderCallbackFramesTime : nullptr;
        // A caption width of 0 leaves the slider with the host's own room: 60 / 3 - 2 = 18 pixels
        // in the narrow cases and 150 / 3 - 2 = 48 in the last one.
        ext->captionWidth = int16_t(c.captionWidth);
        // The range reaches 1000000 so that the long values are shown as given and not held at a
        // shorter maximum.
        uint32_t slider = vgAddSlider(panel, 0, 0, c.width, 24, 0, 1000000, c.value, nullptr, u"%ld", 0x130000, ext);
        vgFreeGadExt(ext);
        vgChangeElement(panel, slider, GUI_ATTR_SLIDER_VALUE, uintptr_t(c.changedTo), 1);
        const std::vector<std::string> misuse = hsGuiMisuse();
        ASSERT_EQ(misuse.size(), before + c.complaints);
        // With no complaints the list may be empty, and back() on an empty vector is undefined.
        if (c.complaints) {
            EXPECT_NE(misuse.back().find("the slider's value"), std::string::npos) << misuse.back();
        }
    }
}

TEST_F(GuiModel, TimeTextsOfFrames) {
    // The texts count 25 frames to the second. 25 * 3661 + 7 frames are 3661 seconds and 7 frames,
    // or 01:01:01:07; 26 frames back are one second and one frame with a minus in front. Type 1
    // shows minutes, seconds and frames, so 25 * 61 + 3 gives 001.01:03.
    struct Case {
        int32_t frames;
        int type;
        const char* text;
    } cases[] = {
        {0, 0, "00:00:00:00"},         {24, 0, "00:00:00:24"},
        {25, 0, "00:00:01:00"},        {25 * 3661 + 7, 0, "01:01:01:07"},
        {-26, 0, "-00:00:01:01"},      {0, 1, "000.00:00"},
        {25 * 61 + 3, 1, "001.01:03"},
    };
    for (const Case& c : cases) {
        // The time code type is a host setting, so it is written into the host project and loaded
        // again before the text is made.
        hostJson["timeCode"] = c.type;
        loadHost();
        EXPECT_EQ(vgGetTimeCodeType(), c.type);
        char16_t text[32];
        vgSliderCallbackFramesTime(c.frames, text);
        char16_t expected[32];
        // Widens the plain text one character at a time. The end is tested after the copy, so the
        // closing zero is copied as well.
        for (int i = 0;; ++i) {
            expected[i] = char16_t(c.text[i]);
            if (!c.text[i]) break;
        }
        EXPECT_EQ(std::u16string(text), std::u16string(expected)) << c.frames;
    }
}

TEST_F(GuiModel, PopupEntriesAndListRowsAreCopies) {
    struct Entry {
        PopupEntry entry;
    } entries[3] = {};
    char16_t texts[3][8] = {u"Clip", u"Still", u"Colour"};
    ListHead list;
    lstInit(&list);
    for (int i = 0; i < 3; ++i) {
        entries[i].entry.kind = GUI_POPUP_TEXT;
        entries[i].entry.content = texts[i];
        // The list links the caller's own records, which is why they are taken out again after the
        // popup is made: the popup must live without the list, the records and their texts.
        lstAddTail(&list, &entries[i].entry);
    }
    uint32_t popup = vgAddPopup(panel, 0, 0, 128, 24, &list, 1, u"Kind", 0, 0);
    while (lstCount(&list)) lstRemove(&list, lstGetFirst(&list));
    for (auto& t : texts) xcscpy(t, u"gone");  // the caller reuses its memory

    ListViewRow rows[2] = {};
    char16_t first[2][4] = {u"1", u"2"};
    char16_t second[2][8] = {u"Title", u"Logo"};
    ListHead rowList;
    lstInit(&rowList);
    for (int i = 0; i < 2; ++i) {
        rows[i].firstText = first[i];
        rows[i].secondText = second[i];
        rows[i].firstWidth = 15;
        rows[i].secondWidth = 85;
        lstAddTail(&rowList, &rows[i]);
    }
    // Row 1 is selected at first, so the later change to row 0 is a real one.
    uint32_t listView = vgAddListview(panel, 0, 40, 300, 100, &rowList, 1, 0, 0);
    // The rows are still linked here, but their second texts are overwritten; a list view that
    // kept pointers would show "gone" below instead of "Logo".
    for (auto& t : second) xcscpy(t, u"gone");

    HsGadget p = gadget(popup);
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_EQ(p.entries[0], "Clip");
    EXPECT_EQ(p.entries[2], "Colour");
    EXPECT_EQ(p.value, 1);
    EXPECT_EQ(p.label, "Kind");
    HsGadget l = gadget(listView);
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[1].first, "2");
    EXPECT_EQ(l.rows[1].second, "Logo");
    EXPECT_EQ(vgChangeElement(panel, listView, GUI_ATTR_LIST_SELECTION, 0, 1), 0);
    // Starts at a value the call should not return, so a call that succeeds without writing
    // anything is noticed.
    int32_t selection = -1;
    ASSERT_EQ(vgGetElementInfo(panel, listView, GUI_ATTR_LIST_SELECTION, &selection), 0);
    EXPECT_EQ(selection, 0);
}

TEST_F(GuiModel, TabPanelsHaveAUserPanelThatAPickedTabEmpties) {
    int row = vgGetFontHeightMonitor(vgGetDefaultMonitor()) + vgGetAddHeight() + 4;
    // Works backwards from the room wanted inside: the total height is computed so that the user
    // panel below the tabs comes out at 3 * row + 8, as checked further down.
    int height = vgGetTabPanelHeightFromUserHeight(3 * row + 8, row);
    GuiPanel* tabs = vgCreatePanel(panel, 10, 10, 500, height, 0x1000, 0, 0);
    ASSERT_NE(tabs, nullptr);
    GuiPanel* extension = vgAddTabPanelExtension(tabs, 32, row);
    ASSERT_NE(extension, nullptr);
    uint32_t first = vgAddTextTab(tabs, 0, 80, row, u"Background", 1, 0);
    uint32_t second = vgAddTextTab(tabs, 90, 80, row, u"Layer", 0, 0);
    GuiPanel* user = vgGetTabUserPanel(tabs);
    ASSERT_NE(user, nullptr);
    int16_t rect[4];
    ASSERT_EQ(vgGetPanelRect(user, rect), 0);
    EXPECT_EQ(rect[3], 3 * row + 8) << "the user panel is as high as asked";
    EXPECT_GE(rect[1], row) << "below the tabs";
    // One gadget goes into the user panel and one into the extension area, to tell apart what a
    // change of tab removes and what it keeps.
    uint32_t inside = vgAddCheckBox(user, 0, 0, 32, 24, 0, 0, nullptr);
    uint32_t reset = vgAddImageButton(extension, 0, 0, 32, row - 6, nullptr, 0, nullptr);
    EXPECT_TRUE(gadget(first).pressed);

    HsGadget layer = gadget(second);
    HsWindowEvent click;
    click.kind = HsWindowEvent::ButtonDown;
    // Five pixels in from the tab's corner, in screen coordinates as the gadget's rectangle gives
    // them.
    click.x = layer.rect.x + 5;
    click.y = layer.rect.y + 5;
    auto messages = hsTranslateWindowEvent(click);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].gadget.element, int32_t(second));
    EXPECT_FALSE(gadget(first).pressed);
    EXPECT_TRUE(gadget(second).pressed);
    // The host removes the old tab's gadgets during the click itself. Their ids are dead when the
    // message arrives, and the plug-in has to build the new tab's content.
    EXPECT_FALSE(hsGadgetById(inside, nullptr)) << "the user panel is emptied for the new tab";
    EXPECT_TRUE(hsGadgetById(reset, nullptr)) << "the extension area keeps its button";
    // The panel itself stays the same, so a pointer fetched before the click can still be filled.
    EXPECT_EQ(vgGetTabUserPanel(tabs), user);
    uint32_t again = vgAddCheckBox(user, 0, 0, 32, 24, 0, 0, nullptr);
    // Sends the same click once more. Were the shown tab to empty its panel without a message, the
    // plug-in would not know that it must fill it again.
    EXPECT_TRUE(hsTranslateWindowEvent(click).empty()) << "the tab shown already reports nothing";
    EXPECT_TRUE(hsGadgetById(again, nullptr)) << "and keeps its gadgets";
    EXPECT_EQ(vgGetTabUserPanel(panel), nullptr) << "not a tab panel";
}

TEST_F(GuiModel, WrittenPicturesShowInTheScreenshot) {
    GuiPicture* words = vgAllocImage(2, 4, 3);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->formatFlags, uint32_t(GUI_PICTURE_COLOUR_WORDS));
    // The input has red in its highest byte and alpha in its lowest, unlike the screenshot, whose
    // pixels are alpha, red, green, blue from the top.
    uint32_t red = vgRGB2YUV(0xFF0000FFu);
    for (int i = 0; i < 12; ++i) static_cast<uint32_t*>(words->pixels)[i] = red;
    ASSERT_EQ(vgWriteImage(panel, words, 20, 30), 0);
    GuiPicture* argb = vgAllocImage(2, 2, 2);
    // Switches this picture from the colour words it is allocated with to plain ARGB, so its
    // pixels need no conversion and are compared exactly below.
    argb->formatFlags = GUI_PICTURE_ARGB;
    for (int i = 0; i < 4; ++i) static_cast<uint32_t*>(argb->pixels)[i] = 0xFF10C020u;
    ASSERT_EQ(vgWriteImage(panel, argb, 40, 30), 0);
    // Both pictures are freed before the screenshot, so the panel must have taken the pixels when
    // they were written.
    vgFreeImage(words);
    vgFreeImage(argb);
    // A width of 0 and a first argument of 1 are both refused with null.
    EXPECT_EQ(vgAllocImage(2, 0, 5), nullptr);
    EXPECT_EQ(vgAllocImage(1, 5, 5), nullptr);

    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(hsGuiScreenshot(&shot, &w, &h));
    ASSERT_EQ(w, 1920);
    auto at = [&](int x, int y) { return shot[size_t(y) * w + x]; };
    // The last pixel of the 4 by 3 picture, column 3 and row 2, with the panel's corner and the
    // picture's position added.
    uint32_t p = at(100 + 20 + 3, 50 + 30 + 2);
    // The colour went to a colour word and back, which rounds, so each part may be off by 2.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 255, 2);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0, 2);
    EXPECT_NEAR(int(p & 0xFF), 0, 2);
    EXPECT_EQ(at(100 + 41, 50 + 31), 0xFF10C020u);
    // The picture covers columns 40 and 41 of the panel, so column 44 must show something else.
    EXPECT_NE(at(100 + 44, 50 + 31), 0xFF10C020u) << "the picture ends at its width";
    EXPECT_EQ(at(10, 10), 0xFF000000u) << "outside every panel the screen memory shows";
}

TEST_F(GuiModel, ScreenshotsDrawThePanelsOverTheScreenMemory) {
    hsFillScreen(0xFF204060u);
    uint32_t button = vgAddTextButton(panel, 10, 10, 120, 30, u"Save", 0x20001, nullptr);  // shown pressed
    std::string path = home + "/screen.png";
    ASSERT_TRUE(hsSaveScreenshot(path));
    cv::Mat shot = cv::imread(path, cv::IMREAD_COLOR);
    ASSERT_EQ(shot.cols, 1920);
    // OpenCV loads pixels as blue, green, red and addresses them by row first. This packs them as
    // 0xRRGGBB without alpha, so the expected values below have none either.
    auto rgb = [&](int x, int y) {
        cv::Vec3b p = shot.at<cv::Vec3b>(y, x);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(rgb(50, 40), 0x204060u) << "the screen memory outside the panels";
    EXPECT_EQ(rgb(100 + 300, 50 + 150), 0x2B2F36u) << "the panel's background";
    EXPECT_EQ(rgb(100 + 10 + 3, 50 + 10 + 3), 0x2F6DB5u) << "a pressed button";
    // The button's text: light pixels inside the button, none outside it.
    int light = 0;
    // Scans the button 2 pixels inside its edges. It covers x 110 to 229 and y 60 to 89 of the
    // screen.
    for (int y = 50 + 12; y < 50 + 38; ++y)
        for (int x = 100 + 12; x < 100 + 128; ++x)
            light += (rgb(x, y) & 0xFF) > 200 && ((rgb(x, y) >> 16) & 0xFF) > 200;
    EXPECT_GT(light, 20);
    vgInactivateElement(panel, button);
    ASSERT_TRUE(hsSaveScreenshot(path));
    shot = cv::imread(path, cv::IMREAD_COLOR);
    EXPECT_EQ(rgb(100 + 10 + 3, 50 + 10 + 3), 0x434A55u) << "not pressed";
    // The pixel just seen as part of the button still has the fill colour in memory: the panels
    // are drawn into the picture, not onto the screen.
    EXPECT_EQ(hsScreenPixel(113, 63), 0xFF204060u) << "the screen memory itself is untouched";
}

// A text wider than its text or string gadget is cut at the gadget's
// frame: nothing of it shows beside the gadget (where the plug-in puts its
// next gadget).
TEST_F(GuiModel, TextsAreCutAtTheirGadgetsFrame) {
    hsFillScreen(0xFF000000u);
    const char16_t* longText = u"A text far longer than the box it is shown in";
    // The length limit of 200 is well above the text's length, so what cuts the text here is the
    // frame and not the limit.
    vgAddStringGadget(panel, 10, 10, 120, 24, longText, 200, 0, nullptr);
    vgAddTextGadget(panel, 10, 50, 120, 24, longText, 0, nullptr);
    std::string path = home + "/texts.png";
    ASSERT_TRUE(hsSaveScreenshot(path));
    cv::Mat shot = cv::imread(path, cv::IMREAD_COLOR);
    ASSERT_FALSE(shot.empty());
    // Asks for all three colour parts to be bright, so that the letters count and the panel's dark
    // background does not.
    auto light = [&](int x, int y) {
        cv::Vec3b p = shot.at<cv::Vec3b>(y, x);
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    for (int top : {50 + 10, 50 + 50}) {
        int inside = 0, beside = 0;
        for (int y = top; y < top + 24; ++y) {
            for (int x = 100 + 12; x < 100 + 128; ++x) inside += light(x, y);
            // The gadgets end at 100 + 10 + 120 = 230, so this strip starts at the first pixel
            // past the frame and runs to 599, still on the panel.
            for (int x = 100 + 130; x < 100 + 500; ++x) beside += light(x, y);
        }
        // Some text has to be visible, or a gadget that drew nothing would pass the check beside
        // it.
        EXPECT_GT(inside, 50) << top;
        EXPECT_EQ(beside, 0) << top;
    }
}

TEST_F(GuiModel, LayoutMetrics) {
    EXPECT_EQ(vgConvertGadgetWidth(32), 32);
    EXPECT_EQ(vgConvertWidth(20), 20);
    EXPECT_EQ(vgConvertHeight(10), 10);
    EXPECT_GT(vgGetFontHeight(), 8);
    EXPECT_EQ(vgGetFontHeightMonitor(2), vgGetFontHeight());
    EXPECT_LT(vgGetFontHeightMonitorFromFont(2, 3), vgGetFontHeight()) << "font 3 is the small one";
    EXPECT_GT(vgGetAddHeight(), 0);
    EXPECT_EQ(vgTextLength(u""), 0);
    int wide = vgTextLength(u"WWWW"), narrow = vgTextLength(u"iiii");
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, 2 * narrow);
    // Text widths add up letter by letter, so a plug-in can measure a text in pieces.
    EXPECT_EQ(vgTextLength(u"ab"), vgTextLength(u"a") + vgTextLength(u"b"));
    EXPECT_LT(vgTextLengthFont(panel, u"Frame 10", 3), vgTextLength(u"Frame 10"));
    // None of these starting values is one the call should return, so a corner left unwritten
    // fails.
    int16_t x0 = -1, y0 = -1, x1 = 0, y1 = 0;
    vgGetVisibleArea(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    // The area's last column and row are included, so a width of 1920 gives 1919.
    EXPECT_EQ(x1, 1919);
    EXPECT_EQ(y1, 1079);
}

TEST_F(GuiModel, TheHostsOwnPicturesForNavigationAndPlacement) {
    ResImages* gui = vgGetGuiResource();
    ASSERT_NE(gui, nullptr);
    for (int number : {2, 3, 20, 43, 45, 46}) {
        CatalogPicture* picture = resGetImage(gui, number);
        ASSERT_NE(picture, nullptr) << number;
        EXPECT_EQ(picture->width, 20);
        // Each has drawn (opaque) and empty (transparent) pixels.
        const int count = picture->width * picture->height;
        int opaque = 0;
        // In these catalogue pictures alpha is the lowest byte, not the highest as in the
        // screenshots.
        for (int i = 0; i < count; ++i) opaque += (picture->pixels[i] & 0xFF) == 255;
        EXPECT_GT(opaque, 20) << number;
        EXPECT_LT(opaque, count - 100) << number;
    }
    // A call count has to reflect the plug-in alone, so the host must load its own pictures
    // without raising it.
    EXPECT_EQ(hsCallCount("resLoadImages"), 0) << "the host's own pictures are not the plug-in's calls";
}

TEST_F(GuiModel, PointerAndVirtualPointer) {
    vgMoveVirtualPointer(960, 540);
    int16_t x = 0, y = 0;
    vgGetPointerPos(&x, &y);
    EXPECT_EQ(x, 960);
    EXPECT_EQ(y, 540);
    EXPECT_FALSE(hsVirtualPointerOn());
    vgVirtualPointerOn(0);
    EXPECT_TRUE(hsVirtualPointerOn());
    HsWindowEvent move;
    move.kind = HsWindowEvent::Motion;
    // The event carries a distance, not a position. The message adds it to the pointer's place:
    // 960 - 7 = 953 and 540 + 3 = 543.
    move.dx = -7;
    move.dy = 3;
    auto messages = hsTranslateWindowEvent(move);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, GUI_MSG_POINTER_MOVE);
    EXPECT_EQ(messages[0].move.x, 953);
    EXPECT_EQ(messages[0].move.y, 543);
    vgVirtualPointerOff(0);
    EXPECT_FALSE(hsVirtualPointerOn());
}

TEST_F(GuiModel, MetersRecordTheirSteps) {
    MeterRecord meter = {};
    meter.title = u"Loading";
    meter.steps = 4;
    meter.flags = 6;
    meter.width = 8;
    ASSERT_EQ(vreqOpenMeter(&meter), 0);
    for (uint32_t step = 1; step <= 4; ++step) EXPECT_EQ(vreqUpdateMeter(&meter, 3, step), 0);
    std::vector<HsMeter> meters = hsMeters();
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_TRUE(meters[0].open);
    EXPECT_EQ(meters[0].title, "Loading");
    EXPECT_EQ(meters[0].step, 4u);
    // The step is the last value given and the updates are the number of calls. They agree here
    // only because the steps go up one at a time from 1.
    EXPECT_EQ(meters[0].updates, 4);
    EXPECT_EQ(meters[0].shown, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(meters[0].text, "") << "no second line";
    EXPECT_EQ(vreqCloseMeter(&meter), 0);
    // The refused call after closing must leave no trace; the same holds for a second close and
    // for a record that was never opened.
    EXPECT_EQ(vreqUpdateMeter(&meter, 3, 5), -1) << "a closed meter";
    EXPECT_EQ(vreqCloseMeter(&meter), -1);
    // A closed meter stays in the list, so a test can inspect it after the plug-in has finished.
    EXPECT_FALSE(hsMeters()[0].open);
    MeterRecord never = {};
    EXPECT_EQ(vreqUpdateMeter(&never, 3, 1), -1);
    hsFailCall("vreqOpenMeter", 1);
    EXPECT_EQ(vreqOpenMeter(&never), -1);
}

TEST_F(GuiModel, MessageRequestersAnswerFromQueueScriptOrClose) {
    // A queued answer holds the call's return value, then the button. Here the first requester
    // returns 0 with answer 2 and the second returns -1; they are used up in this order.
    hsQueueTextAnswer({0, 2});
    hsQueueTextAnswer({-1, 0});
    TextRequestRecord question = {};
    question.text = u"Insert before?";
    question.firstButton = u"Before";
    question.thirdButton = u"After";
    question.flags = 0x807;
    question.keys[0] = GUI_KEY_LEFT;
    question.keys[1] = GUI_KEY_ESCAPE;
    question.keys[2] = GUI_KEY_RIGHT;
    ASSERT_EQ(vreqTextRequest(&question), 0);
    EXPECT_EQ(question.answer, 2);
    EXPECT_EQ(vreqTextRequest(&question), -1) << "a failing requester";

    // The queue is empty by now, so this answer comes from the input script, where it stands among
    // the other steps.
    HsInputStep answer;
    answer.kind = HsInputStep::Answer;
    answer.answer = {0, 1};
    hsQueueInput(answer);
    TextRequestRecord message = {};
    message.title = u"Note";
    message.text = u"Too short";
    message.flags = 1;
    ASSERT_EQ(vreqTextRequest(&message), 0);
    EXPECT_EQ(message.answer, 1);
    EXPECT_EQ(hsPendingInput(), 0) << "the scripted answer was taken";
    // An unlikely value is put in first, so that the 0 found afterwards must have been written by
    // the call.
    message.answer = 7;
    ASSERT_EQ(vreqTextRequest(&message), 0);
    EXPECT_EQ(message.answer, 0) << "without an answer the user closes it";

    std::vector<HsTextQuestion> asked = hsTextQuestions();
    // The failed requester is recorded too, which puts the first "Note" message at index 2.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].text, "Insert before?");
    EXPECT_EQ(asked[0].buttons[0], "Before");
    // The question set a first and a third button. The missing one stays as an empty text, so a
    // button's index keeps matching its place in the record.
    EXPECT_EQ(asked[0].buttons[1], "");
    EXPECT_EQ(asked[0].keys[2], uint32_t(GUI_KEY_RIGHT));
    EXPECT_EQ(asked[0].flags, 0x807u);
    EXPECT_EQ(asked[2].title, "Note");
}

// With a desktop window and no answer waiting, a message requester shows as
// a host window over the others and waits for one of its buttons.
TEST_F(GuiModel, MessageRequesterInTheWindowWaitsForItsButton) {
    int calls = 0;
    // The requester asks this source for input while it waits. The function returns true once it
    // has clicked, and false if the requester is not on the screen as expected.
    hsSetInputSource([&] {
        ++calls;
        HsGadget no;
        // Two windows are the fixture's own and the requester's.
        if (hsOpenWindows() != 2 || !hsFindGadget("No", &no, nullptr)) return false;
        HsWindowEvent click;
        click.kind = HsWindowEvent::ButtonDown;
        click.x = no.rect.x + 2;
        click.y = no.rect.y + 2;
        // Translating the event just returns the messages; they must be posted for the waiting
        // requester to receive them.
        for (const GuiMessage& m : hsTranslateWindowEvent(click)) hsPostGuiMessage(m);
        return true;
    });
    TextRequestRecord question = {};
    question.title = u"Straight";
    question.text = u"Remove the path keyframes between?";
    // The record names no buttons. With these flags the host supplies its own Yes and No, which is
    // how the source above can search for "No".
    question.flags = 0x43;
    ASSERT_EQ(vreqTextRequest(&question), 0);
    // Takes the source away while the counter it captured by reference still exists.
    hsSetInputSource(nullptr);
    EXPECT_EQ(question.answer, 2) << "No is the second answer";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hsOpenWindows(), 1) << "the requester's window is gone again";
    HsGadget g;
    // The window's gadgets must go with it, or later searches would find buttons that are no
    // longer shown.
    EXPECT_FALSE(hsFindGadget("Yes", &g, nullptr));
}

}  // namespace

namespace {

// The host project says which kind of desktop screen memory the host has.
TEST_F(GuiModel, ScreenFormatComesFromTheHostProject) {
    EXPECT_NE(vgGetVGAScreenFormat(), 0) << "a 32-bit screen by default";
    hostJson["vgaScreenFormat"] = 0;
    // The setting is read when the host is loaded, so without this call the default checked above
    // would still apply.
    loadHost();
    EXPECT_EQ(vgGetVGAScreenFormat(), 0);
}

}  // namespace

namespace {

// A screenshot shows what the plug-in wrote into the screen memory under
// the panels.
TEST_F(GuiModel, ScreenshotShowsTheScreenMemory) {
    hsFillScreen(0xFF336699u);
    // The screen memory is an array of 32-bit pixels with 1920 to a row, so this is column 7 of
    // row 5.
    vgGetVGAScreenAddress()[5 * 1920 + 7] = 0xFF112233u;
    std::vector<uint32_t> shot;
    int w = 0, h = 0;
    ASSERT_TRUE(hsGuiScreenshot(&shot, &w, &h));
    ASSERT_EQ(w, 1920);
    // Both pixels lie outside the panel, which starts at 100, 50, so nothing is drawn over them.
    EXPECT_EQ(shot[size_t(10) * 1920 + 10], 0xFF336699u);
    EXPECT_EQ(shot[size_t(5) * 1920 + 7], 0xFF112233u);
}

}  // namespace
