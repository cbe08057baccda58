// Scripted input of the stand-in's GUI: steps addressed by gadget, the
// messages each step gives, failing steps, answers and screenshots.
#include <opencv2/imgcodecs.hpp>

#include <functional>

#include "common/fixture.h"
#include "host/main.h"
#include "host/msgq.h"
#include "host/vreq.h"

namespace {

class GuiScript : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        build();
    }
    void build() {
        window = {};
        window.width = 1920;
        window.height = 1080;
        window.flags = REQUEST_PLAIN;
        window.queue = msgQCreate(100, 44, 0);
        ASSERT_EQ(vreqCreateRequest(&window), 0);
        panel = vgCreatePanel(window.panel, 200, 800, 800, 200, 0x100, 0x800, 0);
        save = vgAddImageButton(panel, 10, 10, 32, 24, nullptr, 0, nullptr);
        vgChangeElement(panel, save, GUI_ATTR_KEY, 0x20073, 0);
        zoom = vgAddImageButton(panel, 50, 10, 32, 24, nullptr, 0x20000, nullptr);
        vgChangeElement(panel, zoom, GUI_ATTR_KEY, 0x20076, 0);
        GadgetExtension* ext = vgAllocGadExt();
        ext->caption = u"Opacity";
        opacity = vgAddSlider(panel, 200, 10, 300, 24, 0, 100, 40, nullptr, u"%ld%%", 0x130000, ext);
        ext->caption = u"Border";
        border = vgAddCheckBox(panel, 200, 50, 32, 24, 0, 2, ext);
        vgFreeGadExt(ext);
    }
    void TearDown() override {
        vreqDeleteRequest(&window);
        msgQDelete(window.queue);
        HostTest::TearDown();
    }
    // A fresh host, window and panels, with json as the script.
    void restartWith(const std::string& json) {
        vreqDeleteRequest(&window);
        msgQDelete(window.queue);
        hsReset();
        loadHost();
        build();
        script(json);
    }
    void script(const std::string& json) {
        std::string error;
        ASSERT_TRUE(hsQueueScriptText(json, &error)) << error;
    }
    // Receives until the close that ends the input.
    std::vector<GuiMessage> receiveAll() {
        std::vector<GuiMessage> out;
        for (int i = 0; i < 1000; ++i) {
            GuiMessage m = {};
            EXPECT_EQ(vgMsgQReceive(&m, -1), 44);
            out.push_back(m);
            if (m.type == GUI_MSG_CLOSE && hsPendingInput() == 0) break;
        }
        return out;
    }
    RequestRecord window = {};
    GuiPanel* panel = nullptr;
    uint32_t save = 0, zoom = 0, opacity = 0, border = 0;
};

TEST_F(GuiScript, StepsBecomeTheMessagesOfTheirGadgets) {
    script(R"([
        {"press": "key:0x20073"},
        {"press": "key:0x20076"},
        {"slide": "Opacity", "path": [45, 50]},
        {"sliderCancel": "Opacity", "to": 90},
        {"sliderStep": "Opacity", "to": 51},
        {"move": [100, 200]}, {"moveBy": [5, -5]},
        {"click": [300, 400], "button": 3},
        {"key": "right", "repeat": 3},
        {"key": "ctrl+s", "release": false},
        "close"
    ])");
    std::vector<GuiMessage> m = receiveAll();
    struct Expect {
        uint16_t type;
        int32_t a;  // element, key code, x or button number
        int32_t b;  // value, qualifier, y
        int32_t c;  // sub-type
    } expected[] = {
        {GUI_MSG_GADGET, int32_t(save), 0, 0},
        {GUI_MSG_GADGET, int32_t(zoom), 1, 0},  // a two-state button reports its new state
        {GUI_MSG_GADGET, int32_t(opacity), 40, GUI_SLIDER_PRESS},
        {GUI_MSG_GADGET, int32_t(opacity), 45, GUI_SLIDER_MOVE},
        {GUI_MSG_GADGET, int32_t(opacity), 50, GUI_SLIDER_MOVE},
        {GUI_MSG_GADGET, int32_t(opacity), 50, GUI_SLIDER_RELEASE},
        {GUI_MSG_GADGET, int32_t(opacity), 50, GUI_SLIDER_PRESS},
        {GUI_MSG_GADGET, int32_t(opacity), 90, GUI_SLIDER_MOVE},
        {GUI_MSG_GADGET, int32_t(opacity), 50, GUI_SLIDER_CANCEL},  // the value from before the press
        {GUI_MSG_GADGET, int32_t(opacity), 51, GUI_SLIDER_MOVE},
        {GUI_MSG_POINTER_MOVE, 100, 200, 0},
        {GUI_MSG_POINTER_MOVE, 105, 195, 0},
        {GUI_MSG_BUTTON, 3, 300, 400},  // number, x, y
        {GUI_MSG_KEY, GUI_KEY_RIGHT, 0, 0},
        {GUI_MSG_KEY, GUI_KEY_RIGHT, 0, 0},
        {GUI_MSG_KEY, GUI_KEY_RIGHT, 0, 0},
        {GUI_MSG_KEY, GUI_KEY_RIGHT, GUI_KEY_RELEASED, 0},
        {GUI_MSG_GADGET, int32_t(save), 0, 0},  // a shortcut presses its gadget
        {GUI_MSG_CLOSE, 0, 0, 0},
    };
    ASSERT_EQ(m.size(), std::size(expected));
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        const Expect& e = expected[i];
        ASSERT_EQ(m[i].type, e.type);
        switch (e.type) {
        case GUI_MSG_GADGET:
            EXPECT_EQ(m[i].gadget.element, e.a);
            EXPECT_EQ(m[i].gadget.value, e.b);
            EXPECT_EQ(m[i].gadget.subType, e.c);
            break;
        case GUI_MSG_POINTER_MOVE:
            EXPECT_EQ(m[i].move.x, e.a);
            EXPECT_EQ(m[i].move.y, e.b);
            break;
        case GUI_MSG_BUTTON:
            EXPECT_EQ(m[i].button.number, e.a);
            EXPECT_EQ(m[i].button.x, e.b);
            EXPECT_EQ(m[i].button.y, e.c);
            break;
        case GUI_MSG_KEY:
            EXPECT_EQ(m[i].key.code, e.a);
            EXPECT_EQ(m[i].key.qualifier, e.b);
            break;
        }
    }
    GuiMessage after = {};
    ASSERT_EQ(vgMsgQReceive(&after, -1), 44);
    EXPECT_EQ(after.type, GUI_MSG_CLOSE) << "the input ran out";
    HsGadget g;
    ASSERT_TRUE(hsGadgetById(opacity, &g));
    EXPECT_EQ(g.value, 51);
    ASSERT_TRUE(hsGadgetById(zoom, &g));
    EXPECT_TRUE(g.pressed);
    EXPECT_TRUE(hsScriptErrors().empty());
}

// A held slider: the press and the moves, no release; the step after it
// (here the close) comes while the slider is held. A hold needs a value
// and a slider.
TEST_F(GuiScript, HoldPressesAndMovesASliderWithoutReleasingIt) {
    script(R"([{"hold": "Opacity", "path": [45, 50]}, "close"])");
    std::vector<GuiMessage> m = receiveAll();
    const int32_t expected[][3] = {{40, GUI_SLIDER_PRESS}, {45, GUI_SLIDER_MOVE}, {50, GUI_SLIDER_MOVE}};
    ASSERT_EQ(m.size(), std::size(expected) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m[i].type, GUI_MSG_GADGET);
        EXPECT_EQ(m[i].gadget.element, int32_t(opacity));
        EXPECT_EQ(m[i].gadget.value, expected[i][0]);
        EXPECT_EQ(m[i].gadget.subType, expected[i][1]);
    }
    EXPECT_EQ(m.back().type, GUI_MSG_CLOSE);
    HsGadget g;
    ASSERT_TRUE(hsGadgetById(opacity, &g));
    EXPECT_EQ(g.value, 50);
    EXPECT_TRUE(hsScriptErrors().empty());

    std::string error;
    EXPECT_FALSE(hsQueueScriptText(R"([{"hold": "Opacity"}])", &error));
    EXPECT_NE(error.find("\"hold\" needs \"to\""), std::string::npos) << error;
    script(R"([{"hold": "key:0x20073", "to": 3}])");
    receiveAll();
    ASSERT_EQ(hsScriptErrors().size(), 1u);
    EXPECT_NE(hsScriptErrors()[0].find("not a slider"), std::string::npos) << hsScriptErrors()[0];
}

// Escape after a hold cancels the held slider, as the window's Escape
// cancels the slider the pointer holds: the cancel reports the value from
// before the press and the knob goes back to it; the next Escape, with
// nothing held, asks the window to close.
TEST_F(GuiScript, EscapeDuringAHoldCancelsTheSliderAsTheWindowsEscapeDoes) {
    script(R"([{"hold": "Opacity", "to": 70}, {"key": "escape"}, {"key": "escape"}])");
    std::vector<GuiMessage> m = receiveAll();
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(m[1].gadget.subType, GUI_SLIDER_MOVE);
    ASSERT_EQ(m[2].type, GUI_MSG_GADGET);
    EXPECT_EQ(m[2].gadget.element, int32_t(opacity));
    EXPECT_EQ(m[2].gadget.subType, GUI_SLIDER_CANCEL);
    EXPECT_EQ(m[2].gadget.value, 40);
    EXPECT_EQ(m[3].type, GUI_MSG_CLOSE_OTHER) << "the second Escape";
    HsGadget g;
    ASSERT_TRUE(hsGadgetById(opacity, &g));
    EXPECT_EQ(g.value, 40);
    EXPECT_TRUE(hsScriptErrors().empty());
}

// During a drag the plug-in holds the virtual pointer at the screen's
// centre and puts it back after every move it reads: a scripted virtual
// move reports each of its parts from there, and the parts add up to the
// whole way.
TEST_F(GuiScript, VirtualMovesAreReportedFromWhereThePointerIsHeld) {
    vgVirtualPointerOn(0);
    vgMoveVirtualPointer(960, 540);
    script(R"([{"virtualMove": [10, -7], "moves": 3}, {"virtualMove": [-4, 0]}, "close"])");
    std::vector<GuiMessage> m = receiveAll();
    const int expected[][2] = {{963, 538}, {963, 538}, {964, 537}, {956, 540}};
    ASSERT_EQ(m.size(), std::size(expected) + 1);
    int sumX = 0, sumY = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m[i].type, GUI_MSG_POINTER_MOVE);
        EXPECT_EQ(m[i].move.x, expected[i][0]);
        EXPECT_EQ(m[i].move.y, expected[i][1]);
        if (i < 3) sumX += m[i].move.x - 960, sumY += m[i].move.y - 540;
    }
    EXPECT_EQ(sumX, 10);
    EXPECT_EQ(sumY, -7);
    EXPECT_TRUE(hsScriptErrors().empty());
    vgVirtualPointerOff(0);
}

TEST_F(GuiScript, VirtualMoveWithoutTheVirtualPointerFailsAndBadOnesAreRefused) {
    script(R"([{"virtualMove": [5, 5]}, "close"])");
    GuiMessage m = {};
    ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
    EXPECT_EQ(m.type, GUI_MSG_CLOSE);
    ASSERT_EQ(hsScriptErrors().size(), 1u);
    EXPECT_NE(hsScriptErrors()[0].find("virtual pointer"), std::string::npos);
    for (const char* bad : {R"([{"virtualMove": [5]}])", R"([{"virtualMove": [5, 20000]}])",
                            R"([{"virtualMove": [5, 5], "moves": 0}])", R"([{"virtualMove": [5, 5], "moves": 101}])"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(hsQueueScriptText(bad, &error));
        EXPECT_NE(error.find("step 1"), std::string::npos) << error;
    }
}

TEST_F(GuiScript, RepeatedKeysWaitTogetherForDraining) {
    script(R"([{"key": "left", "repeat": 4}, {"press": "key:0x20073"}])");
    GuiMessage m = {};
    ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
    MsgQInfo info = {};
    ASSERT_EQ(msgQInfoGet(vgGetOutputMsgQ(), &info), 0);
    EXPECT_EQ(info.messageCount, 4u) << "three more presses and the release wait in the queue";
}

TEST_F(GuiScript, AFailingStepEndsTheScriptWithAReason) {
    struct Case {
        const char* script;
        const char* reason;
    } cases[] = {
        {R"([{"press": "Border"}, {"press": "key:0x20073"}])", "disabled"},
        {R"([{"press": "key:q"}, {"press": "key:0x20073"}])", "no gadget"},
        {R"([{"answer": 1}, {"press": "key:0x20073"}])", "no requester asked"},
        {R"([{"virtualSlider": 3}])", "no virtual slider"},
        {R"([{"slide": "key:0x20073", "to": 3}])", "not a slider"},
        {R"([{"check": "Opacity", "value": 1}, {"press": "key:0x20073"}])", R"(gadget "Opacity" is not a check box)"},
        {R"([{"choose": "Opacity", "index": 1}, {"press": "key:0x20073"}])",
         R"(gadget "Opacity" has no entries to choose from)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        restartWith(c.script);
        std::vector<GuiMessage> m = receiveAll();
        ASSERT_EQ(m.size(), 1u) << "nothing after the failed step is carried out";
        EXPECT_EQ(m[0].type, GUI_MSG_CLOSE);
        std::vector<std::string> errors = hsScriptErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

// Each error about a script names the step by its number and as written,
// whether the step itself failed, came where a requester wanted its answer,
// or gave an answer a requester could not use.
TEST_F(GuiScript, EveryScriptErrorNamesItsStepByNumberAndAsWritten) {
    const std::string longName(100, 'x');
    struct Case {
        std::string script;
        std::function<void()> then;  // what the plug-in does after the script's first receive
        std::string error;
    } cases[] = {
        {R"([{"press": "key:0x20073"}, {"press": "Nope"}])", nullptr,
         R"(no gadget "Nope" in the newest window (step 2: {"press":"Nope"}))"},
        {R"([{"clip": 1}])", nullptr,
         R"(a requester's answer step came but no requester asked for it (step 1: {"clip":1}))"},
        {R"([{"press": "key:0x20073"}, {"press": "key:0x20073"}])",
         [] {
             TextRequestRecord question = {};
             question.title = u"Question";
             question.text = u"Really?";
             vreqTextRequest(&question);
         },
         R"(a message requester asked, but the next step is no answer (step 2: {"press":"key:0x20073"}))"},
        {R"([{"press": "key:0x20073"}, {"clip": "Mountains"}])", [] { mainSelectSceneRequesterExt(0, 1); },
         R"(the clip requester has no clip named "Mountains" (step 2: {"clip":"Mountains"}))"},
        {R"([{"press": ")" + longName + R"("}])", nullptr,
         "no gadget \"" + longName + "\" in the newest window (step 1: {\"press\":\"" + longName.substr(0, 67) +
             "...)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        restartWith(c.script);
        GuiMessage m = {};
        ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
        if (c.then) c.then();
        receiveAll();
        std::vector<std::string> errors = hsScriptErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
    }
    // A script refused as it is read names the step the same way.
    std::string error;
    EXPECT_FALSE(hsQueueScriptText(R"([{"press": "ok"}, {"check": "Border"}])", &error));
    EXPECT_EQ(error, R"(step 2: "check" needs "value" 0 or 1 (the step: {"check":"Border"}))");
}

TEST_F(GuiScript, BadScriptsAreRefusedWhole) {
    const char* bad[] = {
        "not json",
        R"({"no": "steps"})",
        R"([{"press": "ok"}, {"fly": 1}])",
        R"([{"check": "Border", "value": 2}])",
        R"([{"choose": "Kind"}])",
        R"([{"slide": "Opacity"}])",
        R"([{"move": [1]}])",
        R"([{"key": "hyper+x"}])",
        R"([{"key": "f13"}])",
        R"([{"screenshot": "../escape"}])",
        R"(["screenshot a/b"])",
        R"([{"answer": 7}])",
        R"([{"click": [1, 2], "button": 4}])",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(hsQueueScriptText(text, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(hsPendingInput(), 0) << text;
    }
    std::string error;
    EXPECT_TRUE(hsQueueScriptText(R"({"steps": ["close", "screenshot first"]})", &error)) << error;
    EXPECT_EQ(hsPendingInput(), 2);
}

// A script nested deeper than 64 levels is refused before any step is read
// or quoted (quoting a step recurses once per level: 100,000 levels crashed
// the host); brackets inside texts do not count, and 64 levels are read, so
// that the 64-deep step is quoted in its error.
TEST_F(GuiScript, ScriptsNestedDeeperThan64LevelsAreRefusedBeforeAnyStepIsRead) {
    auto nested = [](int depth, const std::string& inside) {
        return std::string(depth, '[') + inside + std::string(depth, ']');
    };
    const std::string refusal = "the script is nested deeper than 64 levels";
    const struct {
        std::string script;
        std::string error;  // the whole error, or the beginning of it
    } cases[] = {
        {nested(100000, ""), refusal},
        {"[" + nested(64, "") + "]", refusal},
        {R"(["close", {"press": "ok"}, )" + nested(64, "1") + "]", refusal},
        {nested(64, ""), "step 1: a step must be an object or a text (the step: " + std::string(63, '[') +
                             std::string(14, ']') + "...)"},
        {R"([{"press": ")" + std::string(200, '[') + R"("}, "bad"])", R"(step 2: unknown step "bad")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 80));
        std::string error;
        EXPECT_FALSE(hsQueueScriptText(c.script, &error));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(hsPendingInput(), 0);
    }
}

// A key or gadget number that does not fit 32 bits is refused rather than
// cut: 0x100020073 would otherwise press the gadget of key 0x20073, and the
// key 2^32 + 0x20073 would be that key.
TEST_F(GuiScript, KeyNumbersBeyond32BitsAreRefused) {
    for (const char* bad : {R"([{"key": 4294967296}])", R"([{"key": 4295098483}])",
                            R"([{"key": 18446744073709551615}])", R"([{"press": "key:0x100020073"}])",
                            R"([{"press": "key:4295098483"}])", R"([{"press": "key:99999999999999999999999"}])",
                            R"([{"slide": "help:4294967297", "to": 3}])", R"([{"press": "key:-1"}])"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(hsQueueScriptText(bad, &error));
        EXPECT_NE(error.find("step 1"), std::string::npos) << error;
        EXPECT_NE(error.find("0xFFFFFFFF"), std::string::npos) << error;
        EXPECT_EQ(hsPendingInput(), 0);
    }
    HsGadget gadget;
    std::string error;
    EXPECT_FALSE(hsFindGadget("key:0x100020073", &gadget, &error)) << "found gadget " << gadget.id;
    ASSERT_TRUE(hsFindGadget("key:0x20073", &gadget, &error)) << error;
    EXPECT_EQ(gadget.id, save);
    // The largest numbers fit.
    EXPECT_TRUE(hsQueueScriptText(R"([{"key": 4294967295}, {"press": "help:4294967295"}])", &error)) << error;
    EXPECT_EQ(hsPendingInput(), 2);
}

TEST_F(GuiScript, TheHostProjectCarriesAScript) {
    hostJson["script"] = nlohmann::json::array({{{"press", "key:0x20073"}}});
    loadHost();
    EXPECT_EQ(hsPendingInput(), 1);
    hostJson["script"] = nlohmann::json::array({{{"fly", 1}}});
    std::string error;
    EXPECT_FALSE(hsLoadHostProjectText(hostJson.dump(), home, &error));
    EXPECT_NE(error.find("script"), std::string::npos);
}

TEST_F(GuiScript, ScreenshotStepsDrawThePanelsWhenTheirTurnComes) {
    hsSetScreenshotFolder(home);
    script(R"([{"slide": "Opacity", "to": 100}, "screenshot after", "close"])");
    std::vector<GuiMessage> m = receiveAll();
    ASSERT_EQ(hsScreenshotsWritten().size(), 1u);
    cv::Mat shot = cv::imread(home + "/after.png", cv::IMREAD_COLOR);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.cols, 1920);
    EXPECT_EQ(shot.rows, 1080);
    // The panel's background inside it, the screen memory outside it.
    cv::Vec3b inside = shot.at<cv::Vec3b>(800 + 150, 200 + 700);
    cv::Vec3b outside = shot.at<cv::Vec3b>(100, 100);
    EXPECT_GT(int(inside[0]) + inside[1] + inside[2], 60);
    EXPECT_EQ(int(outside[0]) + outside[1] + outside[2], 0);
    // The slider at its maximum: its track is filled with the accent colour
    // up to the right end.
    cv::Vec3b trackEnd = shot.at<cv::Vec3b>(800 + 10 + 12, 200 + 200 + 300 - 96 - 6 - 10);
    EXPECT_GT(int(trackEnd[0]), 200) << "blue accent";
}

}  // namespace
