// The translation of desktop-window events into the host's messages: one
// table of events on a small panel, each with the messages it must give.
#include "common/fixture.h"
#include "host/msgq.h"
#include "host/vreq.h"

namespace {

// A message as the table writes it: type, then element/key/x/button, then
// value/qualifier/y, then sub-type/y.
struct Msg {
    // Checked for every message, whatever its type. The switch in the first test then decides
    // which of `a`, `b` and `c` are compared as well; for the two close messages none are.
    uint16_t type;
    int32_t a, b, c;
};

// SetUp builds one window with a gadget of each sort, and the tests feed it events in screen
// coordinates. Gadgets are placed relative to the panel at (100, 100), so one added at (50, 0) is
// clicked from x 150, y 100 on. What an event changes in a gadget stays for the later events of
// the same test.
class WindowEvents : public HostTest {
protected:
    // A popup 100 x 20 at (x, y) of the panel with the entries One, Two and
    // Three (the GUI keeps its own copy of the entries).
    static uint32_t addPopup(GuiPanel* on, int x, int y) {
        ListHead entries;
        lstInit(&entries);
        PopupEntry e[3] = {};
        const char16_t* texts[3] = {u"One", u"Two", u"Three"};
        for (int i = 0; i < 3; ++i) {
            e[i].kind = GUI_POPUP_TEXT;
            e[i].content = texts[i];
            // The order of adding gives the entry's number, counted from 0: choosing Three reports
            // the value 2.
            lstAddTail(&entries, &e[i]);
        }
        return vgAddPopup(on, x, y, 100, 20, &entries, 0, nullptr, 0, 0);
    }

    void SetUp() override {
        HostTest::SetUp();
        window.width = 1920;
        window.height = 1080;
        window.flags = REQUEST_PLAIN;
        // The 44 is also what vgMsgQReceive returns for a message taken, which `delivered` and the
        // tests compare against.
        window.queue = msgQCreate(100, 44, 0);
        // The record must have its size, flags and queue by now. `window.panel`, the parent of the
        // panel below, is read after this call, and a failure here keeps the test body from
        // running.
        ASSERT_EQ(vreqCreateRequest(&window), 0);
        // The panel covers (100, 100) .. (699, 299).
        panel = vgCreatePanel(window.panel, 100, 100, 600, 200, 0x100, 0x800, 0);
        button = vgAddImageButton(panel, 0, 0, 40, 30, nullptr, 0, nullptr);  // (100, 100)
        vgChangeElement(panel, button, GUI_ATTR_KEY, 'u', 0);
        // Differs from the first button in its place and in the 2; the table expects no message
        // from a click on it and a plain key from its shortcut.
        disabled = vgAddImageButton(panel, 50, 0, 40, 30, nullptr, 2, nullptr);  // (150, 100)
        vgChangeElement(panel, disabled, GUI_ATTR_KEY, 'd', 0);
        toggle = vgAddImageButton(panel, 100, 0, 40, 30, nullptr, 0x20000, nullptr);  // (200, 100)
        // The low byte 0x75 is 'u', the first button's letter too, so the modifiers alone tell the
        // two shortcuts apart.
        vgChangeElement(panel, toggle, GUI_ATTR_KEY, 0x80020075, 0);                  // shift+ctrl+u
        // Starts unticked, so the first click in the table reports 1.
        box = vgAddCheckBox(panel, 150, 0, 30, 30, 0, 0, nullptr);                    // (250, 100)
        // A slider 168 pixels wide from 0 to 100: its track runs from x 306
        // to 406 (6 in from the left, the value text on the right).
        slider = vgAddSlider(panel, 200, 50, 168, 30, 0, 100, 10, nullptr, u"%ld", 0x130000, nullptr);
        // Each entry is 20 high like the popup itself. Below a popup at y 200 to 219 they lie at
        // 220, 240 and 260, so a click at y 265 meets the third.
        popup = addPopup(panel, 0, 100);  // (100, 200), entries below
    }
    // Undoes SetUp in reverse: the request goes before the queue its record refers to, and the
    // base fixture goes last.
    void TearDown() override {
        vreqDeleteRequest(&window);
        msgQDelete(window.queue);
        HostTest::TearDown();
    }
    RequestRecord window = {};
    GuiPanel* panel = nullptr;
    uint32_t button = 0, disabled = 0, toggle = 0, box = 0, slider = 0, popup = 0;
};

HsWindowEvent down(int x, int y, int b = 1) {
    HsWindowEvent e;
    e.kind = HsWindowEvent::ButtonDown;
    e.x = x, e.y = y, e.button = b;
    return e;
}
// Built from `down`, so a release carries button 1 as well.
HsWindowEvent up(int x, int y) {
    HsWindowEvent e = down(x, y);
    e.kind = HsWindowEvent::ButtonUp;
    return e;
}
// Carries both a position and a step. Dragging the panel's slider is tested through the position,
// the virtual pointer and virtual slider through the step.
HsWindowEvent motion(int x, int y, int dx = 0, int dy = 0) {
    HsWindowEvent e;
    e.kind = HsWindowEvent::Motion;
    e.x = x, e.y = y, e.dx = dx, e.dy = dy;
    return e;
}
// Modifiers are or-ed into the code by the caller, as in key('u' | GUI_MOD_SHIFT).
HsWindowEvent key(uint32_t k, bool release = false) {
    HsWindowEvent e;
    e.kind = release ? HsWindowEvent::KeyUp : HsWindowEvent::KeyDown;
    e.key = k;
    return e;
}
HsWindowEvent closeWindow() {
    HsWindowEvent e;
    e.kind = HsWindowEvent::CloseWindow;
    return e;
}

// What the receiver gets for the event: its messages posted and taken from
// the queue (a key is resolved only when it is taken), up to a marker posted
// after them.
std::vector<GuiMessage> delivered(const HsWindowEvent& event) {
    for (const GuiMessage& m : hsTranslateWindowEvent(event)) hsPostGuiMessage(m);
    GuiMessage marker = {};
    marker.type = GUI_MSG_IGNORED;
    // The word tells the marker from any other message of the ignored type, which would be kept in
    // the result and so be noticed by the size check.
    marker.hostWords[0] = 0xBEEF;
    hsPostGuiMessage(marker);
    std::vector<GuiMessage> out;
    // The limit ends the loop even if the marker never arrives. Normally the marker is taken off
    // the queue here, so the next event starts without leftovers.
    for (int i = 0; i < 100; ++i) {
        GuiMessage m = {};
        if (vgMsgQReceive(&m, 0) != 44 || (m.type == GUI_MSG_IGNORED && m.hostWords[0] == 0xBEEF)) break;
        out.push_back(m);
    }
    return out;
}

TEST_F(WindowEvents, EachEventGivesItsMessages) {
    // Element ids are known only now: the table names gadgets by a letter.
    auto id = [&](char g) -> int32_t {
        switch (g) {
        case 'b': return int32_t(button);
        case 't': return int32_t(toggle);
        case 'c': return int32_t(box);
        case 's': return int32_t(slider);
        case 'p': return int32_t(popup);
        }
        return 0;
    };
    // The cases run in order on the same gadgets, so moving or removing one can change what later
    // ones must give. The toggle goes to 1, back to 0, then to 1 by its shortcut. The slider
    // starts at 10 and has one pixel per unit from x 306: a press at 366 reports the old 10, then
    // 366 - 306 = 60, and a drag to 386 gives 80.
    struct Case {
        const char* what;
        HsWindowEvent event;
        std::vector<Msg> messages;  // a gadget message names its gadget by letter in `a`
    } cases[] = {
        {"a click on a button presses it", down(110, 110), {{GUI_MSG_GADGET, 'b', 0, 0}}},
        {"its release gives nothing", up(110, 110), {}},
        {"a disabled button ignores the click", down(160, 110), {}},
        {"a two-state button reports its new state", down(210, 110), {{GUI_MSG_GADGET, 't', 1, 0}}},
        {"and back", down(210, 110), {{GUI_MSG_GADGET, 't', 0, 0}}},
        {"a check box ticks", down(260, 110), {{GUI_MSG_GADGET, 'c', 1, 0}}},
        {"a click on the panel between gadgets gives nothing", down(500, 250), {}},
        {"a click on the canvas is a button message", down(900, 600), {{GUI_MSG_BUTTON, 1, 900, 600}}},
        {"other buttons too", down(900, 600, 3), {{GUI_MSG_BUTTON, 3, 900, 600}}},
        {"pointer motion without the virtual pointer gives nothing", motion(950, 650, 50, 50), {}},
        {"pressing the slider's track at 60 presses and moves it",
         down(366, 160),
         {{GUI_MSG_GADGET, 's', 10, GUI_SLIDER_PRESS}, {GUI_MSG_GADGET, 's', 60, GUI_SLIDER_MOVE}}},
        {"dragging moves it", motion(386, 170), {{GUI_MSG_GADGET, 's', 80, GUI_SLIDER_MOVE}}},
        {"beyond its end holds at the maximum", motion(999, 170), {{GUI_MSG_GADGET, 's', 100, GUI_SLIDER_MOVE}}},
        {"letting go releases it", up(999, 170), {{GUI_MSG_GADGET, 's', 100, GUI_SLIDER_RELEASE}}},
        {"a second drag",
         down(316, 160),
         {{GUI_MSG_GADGET, 's', 100, GUI_SLIDER_PRESS}, {GUI_MSG_GADGET, 's', 10, GUI_SLIDER_MOVE}}},
        {"escape cancels it with the value from before",
         key(GUI_KEY_ESCAPE),
         {{GUI_MSG_GADGET, 's', 100, GUI_SLIDER_CANCEL}}},
        {"a shortcut presses its gadget", key('u'), {{GUI_MSG_GADGET, 'b', 0, 0}}},
        {"its release gives nothing", key('u', true), {}},
        {"modifiers count", key('u' | GUI_MOD_SHIFT | GUI_MOD_CTRL), {{GUI_MSG_GADGET, 't', 1, 0}}},
        {"a disabled gadget's shortcut is a plain key", key('d'), {{GUI_MSG_KEY, 'd', 0, 0}}},
        {"arrow keys are key messages", key(GUI_KEY_RIGHT), {{GUI_MSG_KEY, GUI_KEY_RIGHT, 0, 0}}},
        {"with their release", key(GUI_KEY_RIGHT, true), {{GUI_MSG_KEY, GUI_KEY_RIGHT, GUI_KEY_RELEASED, 0}}},
        {"escape without a shortcut closes", key(GUI_KEY_ESCAPE), {{GUI_MSG_CLOSE_OTHER, 0, 0, 0}}},
        {"a click on a popup opens its entries", down(120, 210), {}},
        {"a click on the third entry chooses it", down(120, 265), {{GUI_MSG_GADGET, 'p', 2, 0}}},
        {"closing the window", closeWindow(), {{GUI_MSG_CLOSE, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GuiMessage> got = delivered(c.event);
        // Fatal, since the loop below indexes both lists by the same `i` and the following cases
        // build on the state this one leaves.
        ASSERT_EQ(got.size(), c.messages.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Msg& m = c.messages[i];
            ASSERT_EQ(got[i].type, m.type);
            // The close messages have no case here: their type is all that is compared.
            switch (m.type) {
            case GUI_MSG_GADGET:
                // The letter was widened to an integer in the table and is narrowed back for the
                // lookup.
                EXPECT_EQ(got[i].gadget.element, id(char(m.a)));
                EXPECT_EQ(got[i].gadget.value, m.b);
                EXPECT_EQ(got[i].gadget.subType, m.c);
                break;
            case GUI_MSG_BUTTON:
                EXPECT_EQ(got[i].button.number, m.a);
                EXPECT_EQ(got[i].button.x, m.b);
                EXPECT_EQ(got[i].button.y, m.c);
                break;
            case GUI_MSG_KEY:
                EXPECT_EQ(got[i].key.code, m.a);
                EXPECT_EQ(got[i].key.qualifier, m.b);
                break;
            }
        }
    }
    // The gadgets themselves must agree with the messages sent: the popup holds its third entry,
    // and the slider the 100 at which the first drag ended, not the 10 of the cancelled one.
    HsGadget g;
    ASSERT_TRUE(hsGadgetById(popup, &g));
    EXPECT_EQ(g.value, 2);
    ASSERT_TRUE(hsGadgetById(slider, &g));
    EXPECT_EQ(g.value, 100) << "the cancel put the slider back";
}

// Two presses of a shortcut wait in the queue together; each presses the
// gadget that has the shortcut when it is taken, as after a rebuild that the
// first press caused.
TEST_F(WindowEvents, AKeyPressesTheGadgetThatHasItsShortcutWhenTaken) {
    // Both presses are translated and posted before either is taken, while the first button still
    // has the shortcut.
    for (int i = 0; i < 2; ++i)
        for (const GuiMessage& m : hsTranslateWindowEvent(key('u'))) hsPostGuiMessage(m);
    GuiMessage first = {}, second = {};
    ASSERT_EQ(vgMsgQReceive(&first, 0), 44);
    EXPECT_EQ(first.type, GUI_MSG_GADGET);
    EXPECT_EQ(first.gadget.element, int32_t(button));
    // The old button stays on the panel but loses its shortcut, leaving the new one as the holder
    // of 'u' when the second press is taken.
    vgChangeElement(panel, button, GUI_ATTR_KEY, 0, 0);
    const uint32_t rebuilt = vgAddImageButton(panel, 300, 0, 40, 30, nullptr, 0, nullptr);
    vgChangeElement(panel, rebuilt, GUI_ATTR_KEY, 'u', 0);
    ASSERT_EQ(vgMsgQReceive(&second, 0), 44);
    EXPECT_EQ(second.type, GUI_MSG_GADGET);
    // Had the gadget been settled when the key was posted, this would still be the first button.
    EXPECT_EQ(second.gadget.element, int32_t(rebuilt));
}

// A dialog's one-of-N check boxes (the first ticked, the third disabled):
// Down and Up tick the next enabled box that way, past its end the key goes
// to the receiver as it is, and Return is OK.
TEST_F(WindowEvents, UpAndDownMoveADialogsChoiceAndReturnIsOk) {
    RequestRecord dialog = {};
    dialog.width = 300;
    dialog.height = 200;
    dialog.flags = REQUEST_OK_CANCEL;
    dialog.queue = msgQCreate(100, 44, 0);
    ASSERT_EQ(vreqCreateRequest(&dialog), 0);
    // Passing the same extension to all four boxes is what makes them one group.
    GadgetExtension* oneOf = vgAllocGadExt();
    ASSERT_NE(oneOf, nullptr);
    oneOf->choice = 1;
    uint32_t boxes[4];
    for (int i = 0; i < 4; ++i)
        boxes[i] = vgAddCheckBox(dialog.panel, 10, 10 + 30 * i, 30, 24, i == 0, i == 2 ? 2 : 0, oneOf);
    // Freed as soon as the boxes are added; the cases below still find them grouped.
    vgFreeGadExt(oneOf);
    // Each case starts from the box the last one ticked: 0, 1, 3, a key at the end, 1, 0, a key at
    // the start, then OK. The table comes after the boxes because it holds their ids.
    const struct {
        const char* what;
        uint32_t key;
        uint16_t type;
        uint32_t element;  // gadget messages; the key code for key messages
    } cases[] = {
        {"down ticks the next box", GUI_KEY_DOWN, GUI_MSG_GADGET, boxes[1]},
        {"past the disabled one", GUI_KEY_DOWN, GUI_MSG_GADGET, boxes[3]},
        {"down at the last box is a key", GUI_KEY_DOWN, GUI_MSG_KEY, GUI_KEY_DOWN},
        {"up back past the disabled box", GUI_KEY_UP, GUI_MSG_GADGET, boxes[1]},
        {"up to the first", GUI_KEY_UP, GUI_MSG_GADGET, boxes[0]},
        {"up at the first is a key", GUI_KEY_UP, GUI_MSG_KEY, GUI_KEY_UP},
        {"return is OK", GUI_KEY_CONFIRM, GUI_MSG_GADGET, dialog.okElement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GuiMessage> got = delivered(key(c.key));
        // Ticking a box unticks another, yet a single message must come, for the newly ticked box.
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(got[0].type, c.type);
        if (c.type == GUI_MSG_GADGET) {
            EXPECT_EQ(uint32_t(got[0].gadget.element), c.element);
        } else {
            EXPECT_EQ(got[0].key.code, c.element);
        }
    }
    HsGadget g;
    ASSERT_TRUE(hsGadgetById(boxes[0], &g));
    EXPECT_TRUE(g.checked);
    // This box was ticked twice on the way, so it shows that moving on unticks the one left
    // behind.
    ASSERT_TRUE(hsGadgetById(boxes[1], &g));
    EXPECT_FALSE(g.checked) << "one box of the group is ticked";
    vreqDeleteRequest(&dialog);
    msgQDelete(dialog.queue);
}

// A popup with no room below it on the screen opens its entries upward,
// where a click then chooses them.
TEST_F(WindowEvents, PopupNearTheBottomOpensUpward) {
    // The panel ends exactly at the screen's lower edge, 1040 + 40 = 1080.
    GuiPanel* bottom = vgCreatePanel(window.panel, 100, 1040, 300, 40, 0x100, 0x800, 0);
    // At (100, 1050), 20 high: three entries below would end at 1130.
    uint32_t low = addPopup(bottom, 0, 10);
    EXPECT_TRUE(hsTranslateWindowEvent(down(120, 1060)).empty());
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    ASSERT_TRUE(hsGuiScreenshot(&argb, &width, &height));
    // Pixels are stored row by row; the mask drops the alpha byte so that plain colours are
    // compared.
    auto at = [&](int x, int y) { return argb[size_t(y) * width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(150, 1000), 0x2F6DB5u) << "the chosen entry, first of the three above the popup";
    EXPECT_EQ(at(150, 1020), 0x434A55u) << "the second";
    EXPECT_NE(at(150, 1075), 0x434A55u) << "nothing below the popup";
    // Opened upward, the entries start at y 990, 1010 and 1030, so y 1035 is in the third and
    // gives 2. Opened downward, this point would be above the popup.
    std::vector<GuiMessage> got = hsTranslateWindowEvent(down(120, 1035));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].gadget.element, int32_t(low));
    EXPECT_EQ(got[0].gadget.value, 2);
}

TEST_F(WindowEvents, VirtualPointerAndVirtualSlider) {
    // The first case moves the pointer from here to 960 + 12 = 972 and 540 - 4 = 536. The click
    // after it must report that place and not its own (5, 5).
    vgMoveVirtualPointer(960, 540);
    vgVirtualPointerOn(0);
    struct Case {
        const char* what;
        HsWindowEvent event;
        std::vector<Msg> messages;
    } pointerCases[] = {
        {"relative motion moves the virtual pointer", motion(0, 0, 12, -4), {{GUI_MSG_POINTER_MOVE, 972, 536, 0}}},
        {"a click confirms where the pointer is", down(5, 5), {{GUI_MSG_BUTTON, 1, 972, 536}}},
    };
    for (const Case& c : pointerCases) {
        SCOPED_TRACE(c.what);
        std::vector<GuiMessage> got = delivered(c.event);
        ASSERT_EQ(got.size(), c.messages.size());
        // Index 0 is valid because each case here expects one message and the sizes were just
        // compared.
        ASSERT_EQ(got[0].type, c.messages[0].type);
        if (got[0].type == GUI_MSG_POINTER_MOVE) {
            EXPECT_EQ(got[0].move.x, c.messages[0].a);
            EXPECT_EQ(got[0].move.y, c.messages[0].b);
        } else {
            EXPECT_EQ(got[0].button.x, c.messages[0].b);
            EXPECT_EQ(got[0].button.y, c.messages[0].c);
        }
    }
    vgVirtualPointerOff(0);

    // Runs from 0 to 20 and starts at 5. A step of 3 gives 8, a step of 100 is held at 20, and a
    // further 5 changes nothing.
    uint32_t frames = vgAddVirtualSlider(window.panel, 0, 20, 5, 0x30000);
    vgActivateVirtualSlider(window.panel);
    // The position stays at (500, 500) throughout, so the value can follow nothing but the step.
    std::vector<GuiMessage> got = hsTranslateWindowEvent(motion(500, 500, 3, 0));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].gadget.element, int32_t(frames));
    EXPECT_EQ(got[0].gadget.subType, GUI_SLIDER_MOVE);
    EXPECT_EQ(got[0].gadget.value, 8);
    got = hsTranslateWindowEvent(motion(500, 500, 100, 0));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].gadget.value, 20) << "held at the maximum";
    EXPECT_TRUE(hsTranslateWindowEvent(motion(500, 500, 5, 0)).empty()) << "no change, no message";
    // Button 3 cancels the slider; the 5 reported is its value at activation, not the 8 or 20 it
    // passed through.
    got = hsTranslateWindowEvent(down(500, 500, 3));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].gadget.subType, GUI_SLIDER_CANCEL);
    EXPECT_EQ(got[0].gadget.value, 5) << "a cancel reports the value from before";
    // From 5 this step would have led to 10 had the slider still been active, so an empty result
    // cannot come from the limit.
    EXPECT_TRUE(hsTranslateWindowEvent(motion(500, 500, 5, 0)).empty()) << "the slider no longer follows";
}

}  // namespace
