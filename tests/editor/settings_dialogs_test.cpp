// The settings dialogs: the filter dialog's kind swap, OK, Cancel and close;
// the snapping dialog's live changes, the doubled size grid and Cancel
// restoring all eight values; the between-marks question's bits masked by
// the layer's kind and its remembered choices.
#include <functional>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/command_fixture.h"
#include "editor/editor_loop.h"
#include "editor/panels/settings_dialogs.h"
#include "host/vg.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "plugin/editor_startup.h"

namespace {

// Input is scripted ahead of time: this helper and the four after it put steps into the host's
// queue, and the dialog call that follows works through them before it returns. A test therefore
// queues its steps in the order a user would make them, ending with a button or a close, and then
// checks the answer and the values the dialog may have changed. An address is a button's name such
// as ok, or key: and the gadget's shortcut character.
void press(const std::string& address) { hsQueueInput(inputStep(HsInputStep::Press, address)); }
void check(const std::string& address, int value) { hsQueueInput(inputStep(HsInputStep::Check, address, value)); }
void choose(const std::string& address, int value) { hsQueueInput(inputStep(HsInputStep::Choose, address, value)); }
void slide(const std::string& address, int32_t value) {
    // The slider's target travels as a one-element path, not as the value argument that check and
    // choose pass.
    HsInputStep step = inputStep(HsInputStep::Slide, address);
    step.path = {value};
    hsQueueInput(step);
}
void closeIt() { hsQueueInput(inputStep(HsInputStep::Close)); }

class SettingsDialogs : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no dialog is tried without a
        // session; TearDown still runs.
        ASSERT_EQ(openEditorSession(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(hsOpenWindows(), 0) << "every dialog closes its window";
        // The text after << is evaluated only when the check fails, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(hsScriptErrors().empty()) << hsScriptErrors().front();
        EXPECT_EQ(hsPendingInput(), 0);
        endEditorSession();
        PalFrameTest::TearDown();
    }
    // Once the next dialog waits with no input left, its gadgets are taken
    // and `then` (OK by default) is pressed.
    std::vector<HsGadget>& gadgetsWhenWaiting(const std::string& then = "ok") {
        // The returned reference names this one member. It stays empty until a dialog has waited,
        // and another call clears what earlier references show.
        seen.clear();
        asked = false;
        // The button name is captured by value: the lambda runs later, inside the dialog, when the
        // caller's string may be gone.
        hsSetInputSource([this, then] {
            // One press ends one dialog, so further requests for input get false instead of a
            // second press.
            if (asked) return false;
            asked = true;
            // The gadgets are copied before the button message is posted, because the dialog
            // closes its window on the way out.
            seen = hsGadgets();
            HsGadget button;
            std::string error;
            EXPECT_TRUE(hsFindGadget(then, &button, &error)) << error;
            GuiMessage m = {};
            m.type = GUI_MSG_GADGET;
            m.gadget.element = int32_t(button.id);
            hsPostGuiMessage(m);
            return true;
        });
        return seen;
    }
    static const HsGadget& byKey(const std::vector<HsGadget>& gadgets, uint32_t key) {
        // Only the low 16 bits of a key are compared, so anything stored above them does not spoil
        // the match. The first match wins.
        for (const HsGadget& g : gadgets)
            if ((g.key & 0xFFFF) == key) return g;
        // The function returns a reference, so the stand-by gadget has to outlive the call. Its
        // default values let the test go on after the failure is recorded.
        static HsGadget none;
        ADD_FAILURE() << "no gadget with key " << char(key);
        return none;
    }
    std::vector<HsGadget> seen;
    bool asked = false;
};

struct Filter {
    FilterKind kind;
    int32_t strength;
    uint32_t colour, outside;
};

TEST_F(SettingsDialogs, TintOpensWithTheSliderDisabledAndMosaicSwapsSliderAndPalette) {
    Filter f{FilterKind(3), 40, 0x80808080u, 0};
    std::vector<HsGadget>& opened = gadgetsWhenWaiting("cancel");
    EXPECT_EQ(editFilterSettings(f.kind, f.strength, f.colour, f.outside), 1);
    // Guards the lookups below: the list is still empty if the dialog never came to wait for
    // input.
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(byKey(opened, '3').checked);
    EXPECT_FALSE(byKey(opened, '1').checked);
    EXPECT_FALSE(byKey(opened, 's').enabled);
    EXPECT_TRUE(byKey(opened, 99).enabled) << "the palette button";
    EXPECT_EQ(byKey(opened, 's').value, 40);
    EXPECT_EQ(byKey(opened, 99).help, HELP_TINT_COLOUR);

    // Queued steps are used before the input source is asked, so the gadgets taken in this second
    // run already show the swap to kind 1. Both references name the same vector, which is why the
    // first run is checked above and not here.
    check("key:1", 1);
    std::vector<HsGadget>& swapped = gadgetsWhenWaiting("ok");
    EXPECT_EQ(editFilterSettings(f.kind, f.strength, f.colour, f.outside), 0);
    EXPECT_TRUE(byKey(swapped, 's').enabled);
    EXPECT_FALSE(byKey(swapped, 99).enabled);
    EXPECT_FALSE(byKey(swapped, '3').checked) << "the three kinds are one group";
    EXPECT_EQ(f.kind, 1);
    // The strength of 40 and the tint pass through the change of kind untouched.
    EXPECT_EQ(f.strength, 40);
    EXPECT_EQ(f.colour, 0x80808080u);
}

TEST_F(SettingsDialogs, FilterOkWritesAllFourAndCancelOrCloseNothing) {
    for (const char* ending : {"ok", "cancel", "close"}) {
        SCOPED_TRACE(ending);
        Filter f{FilterKind(1), 10, 0x11223344u, 0};
        // The dialog edits kind 1 to 2, strength 10 to 77 and the outside flag 0 to 1. Only the ok
        // ending may carry these into f; the colour is not edited and has to stay the same for all
        // three endings.
        check("key:2", 1);
        slide("key:s", 77);
        check("key:i", 1);
        if (std::string(ending) == "close") closeIt();
        else press(ending);
        const int answer = editFilterSettings(f.kind, f.strength, f.colour, f.outside);
        if (std::string(ending) == "ok") {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(f.kind, 2);
            EXPECT_EQ(f.strength, 77);
            EXPECT_EQ(f.outside, 1u);
        } else {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(f.kind, 1);
            EXPECT_EQ(f.strength, 10);
            EXPECT_EQ(f.outside, 0u);
        }
        EXPECT_EQ(f.colour, 0x11223344u);
    }
}

TEST_F(SettingsDialogs, PaletteCancelKeepsTheTintAndCancellingTheDialogDiscardsEverything) {
    const uint32_t start = 0x51A0B080u;
    Filter f{FilterKind(3), 40, start, 0};
    HsColourAnswer refused;
    refused.accept = false;
    HsColourAnswer green;
    green.rgba = 0x00FF00FFu;
    // Answers are used in the order queued: the first press of key c meets the refusal, the second
    // gets green. Cancel then has to discard the green that the dialog had already accepted.
    hsQueueColourAnswer(refused);
    hsQueueColourAnswer(green);
    press("key:c");
    press("key:c");
    press("cancel");
    EXPECT_EQ(editFilterSettings(f.kind, f.strength, f.colour, f.outside), 1);
    EXPECT_EQ(f.colour, start);
    const std::vector<HsColourQuestion> questions = hsColourQuestions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].mode, 3u);
    EXPECT_EQ(questions[0].settings[0], 0);
    EXPECT_EQ(questions[0].settings[1], 100);
    EXPECT_EQ(questions[1].colour, start) << "a refused colour is not taken";

    hsQueueColourAnswer(green);
    press("key:c");
    press("ok");
    EXPECT_EQ(editFilterSettings(f.kind, f.strength, f.colour, f.outside), 0);
    // The palette answers in RGBA, while the filter keeps the converted YUV word, so the expected
    // value goes through the same conversion.
    EXPECT_EQ(f.colour, vgRGB2YUV(0x00FF00FFu));
}

TEST_F(SettingsDialogs, FilterDialogThatCannotBeShownAnswersTwo) {
    Filter f{FilterKind(2), 10, 0, 0};
    // Answer 2 is kept apart from 0 for OK and 1 for cancel or close. The log is not cleared
    // between the two failures, so the count that stays at 1 after the second shows that it added
    // no entry.
    hsFailCall("vreqCreateRequest", 1);
    EXPECT_EQ(editFilterSettings(f.kind, f.strength, f.colour, f.outside), 2);
    EXPECT_EQ(hsLogCount(4), 1);
    hsFailCall("vgAllocGadExt", 1);
    EXPECT_EQ(editFilterSettings(f.kind, f.strength, f.colour, f.outside), 2);
    EXPECT_EQ(hsLogCount(4), 1) << "a missing extension is not logged";
    EXPECT_EQ(f.kind, 2);
}

// Sets the eight snapping values in the shared project. The parameters come in the same order in
// which snapping() lists them, so the call and the expected vectors can be read side by side.
void setSnapping(uint32_t position, int16_t gx, int16_t gy, uint32_t size, int16_t sw, int16_t sh, uint32_t rotation,
                 uint32_t step) {
    project.snapPosition = position;
    project.positionGrid[0] = gx;
    project.positionGrid[1] = gy;
    project.snapSize = size;
    project.sizeGrid[0] = sw;
    project.sizeGrid[1] = sh;
    project.snapRotation = rotation;
    project.rotationStep = step;
}

std::vector<int> snapping() {
    return {int(project.snapPosition), project.positionGrid[0], project.positionGrid[1],   int(project.snapSize),
            project.sizeGrid[0],       project.sizeGrid[1],     int(project.snapRotation), int(project.rotationStep)};
}

TEST_F(SettingsDialogs, SizeGridSlidersShowAndStoreTwiceTheirValue) {
    // The size sliders work in halves: a grid of 20 opens at 10, and 11 at 5 because the division
    // drops the remainder. A slider range of 1 to 50 therefore stands for grids of 2 to 100.
    setSnapping(0, 10, 10, 0, 20, 11, 0, 15);
    std::vector<HsGadget>& opened = gadgetsWhenWaiting("cancel");
    editSnapSettings();
    EXPECT_EQ(byKey(opened, '3').value, 10);
    EXPECT_EQ(byKey(opened, '4').value, 5) << "a stored 11 opens at 5";
    EXPECT_EQ(byKey(opened, '4').minimum, 1);
    EXPECT_EQ(byKey(opened, '4').maximum, 50);
    EXPECT_EQ(byKey(opened, '5').maximum, 45);

    slide("key:3", 7);
    press("ok");
    editSnapSettings();
    EXPECT_EQ(project.sizeGrid[0], 14);
    char16_t text[32] = {};
    // The text beside the slider shows the stored grid, not the slider's own 7.
    doubleSliderValue(7, text);
    EXPECT_EQ(std::u16string(text), u"14");
}

TEST_F(SettingsDialogs, SnapCancelRestoresAllEightValuesAndCloseKeepsThem) {
    const std::vector<int> start = {0, 10, 12, 1, 20, 22, 0, 15};
    // The size sliders are set to 4 and 45 below, which arrive here doubled as 8 and 90; the
    // position sliders store 30 and 40 as they are.
    const std::vector<int> changed = {1, 30, 40, 0, 8, 90, 1, 5};
    for (const char* ending : {"cancel", "close", "ok"}) {
        SCOPED_TRACE(ending);
        // The project is shared by the three rounds, and close and ok leave it changed, so each
        // round sets the start values again.
        setSnapping(0, 10, 12, 1, 20, 22, 0, 15);
        check("key:p", 1);
        slide("key:1", 30);
        slide("key:2", 40);
        check("key:s", 0);
        slide("key:3", 4);
        slide("key:4", 45);
        check("key:r", 1);
        slide("key:5", 5);
        if (std::string(ending) == "close") closeIt();
        else press(ending);
        editSnapSettings();
        EXPECT_EQ(snapping(), std::string(ending) == "cancel" ? start : changed);
    }
}

// A layer of `kind` with the remembered choices all ticked.
Layer* allTicked(int32_t kind) {
    Layer* layer = addProjectLayer(0, 20, {0, 20}, LayerSourceKind(kind));
    // The six ones tick the boxes with keys 1 to 6; the two zeros are the remembered direction and
    // turns.
    betweenMarksMemory = BetweenMarksMemory{1, 1, 1, 1, 1, 1, 0, 0};
    return layer;
}

TEST_F(SettingsDialogs, BetweenMarksBitsAreMaskedByTheLayersKind) {
    struct Case {
        int32_t kind;
        uint32_t answer;
        std::vector<uint32_t> disabledKeys;
    };
    // Comparing the rows gives the bit behind each lockable box. Text loses 0x04 with key 5,
    // colour loses 0x44 with keys 3 and 5, so key 3 is 0x40; filter also loses 0x02 with key 4.
    // From 0x5F that leaves 0x5B, 0x1B and 0x19.
    const Case cases[] = {
        {SOURCE_STILL, 0x5F, {}},
        {SOURCE_CLIP, 0x5F, {}},
        {SOURCE_COLOUR, 0x1B, {'3', '5'}},
        {SOURCE_TEXT, 0x5B, {'5'}},
        {SOURCE_FILTER, 0x19, {'3', '4', '5'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Layer* layer = allTicked(c.kind);
        // Both start at 9 so that the zeros checked below must have been written by the call.
        uint32_t direction = 9, turns = 9;
        std::vector<HsGadget>& opened = gadgetsWhenWaiting("ok");
        EXPECT_EQ(askBetweenMarks(layer, direction, turns), c.answer);
        for (uint32_t key : {'1', '2', '3', '4', '5', '6'}) {
            bool disabled = false;
            for (uint32_t d : c.disabledKeys) disabled |= d == key;
            EXPECT_EQ(byKey(opened, key).enabled, !disabled) << char(key);
            // A locked box is also shown unticked, although the memory has it ticked.
            EXPECT_EQ(byKey(opened, key).checked, !disabled) << char(key);
        }
        EXPECT_EQ(direction, 0u);
        EXPECT_EQ(turns, 0u);
    }
}

TEST_F(SettingsDialogs, BetweenMarksDeleteAnswersThirtyTwoWithBoxesTicked) {
    Layer* layer = allTicked(SOURCE_STILL);
    uint32_t direction = 0, turns = 0;
    // Delete answers with its own bit, 0x20, and none of the ticked boxes are mixed in.
    press("key:d");
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), 32u);
}

TEST_F(SettingsDialogs, BetweenMarksRemembersOkAndDeleteButNotCancelOrClose) {
    Layer* layer = addProjectLayer(0, 20, {0, 20}, SOURCE_STILL);
    betweenMarksMemory = BetweenMarksMemory{};
    uint32_t direction = 0, turns = 0;
    // Rotation is ticked first because its popup and slider, keys 7 and 8, are locked while it is
    // off.
    check("key:6", 1);
    choose("key:7", 1);
    slide("key:8", 3);
    check("key:2", 0);
    check("key:1", 1);
    press("ok");
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), uint32_t(BETWEEN_ROTATION | BETWEEN_POSITION));
    EXPECT_EQ(direction, 1u);
    EXPECT_EQ(turns, 3u);

    // Cancel and close change nothing that is remembered.
    slide("key:8", 9);
    check("key:6", 0);
    press("cancel");
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), 0u);
    check("key:1", 0);
    closeIt();
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), 0u);

    // Zeroed again so that 1 and 3 can only come from what the earlier OK stored, not from the
    // variables themselves.
    direction = turns = 0;
    std::vector<HsGadget>& opened = gadgetsWhenWaiting("ok");
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), uint32_t(BETWEEN_ROTATION | BETWEEN_POSITION));
    EXPECT_TRUE(byKey(opened, '6').checked);
    EXPECT_TRUE(byKey(opened, '1').checked);
    EXPECT_FALSE(byKey(opened, '2').checked);
    EXPECT_EQ(byKey(opened, '7').value, 1);
    EXPECT_TRUE(byKey(opened, '7').enabled);
    EXPECT_EQ(byKey(opened, '8').value, 3);
    EXPECT_TRUE(byKey(opened, '8').enabled);
    EXPECT_EQ(direction, 1u);
    EXPECT_EQ(turns, 3u);

    // Rotation off locks its popup and slider; the delete button stores too.
    check("key:6", 0);
    press("key:d");
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), 32u);
    std::vector<HsGadget>& locked = gadgetsWhenWaiting("cancel");
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), 0u);
    EXPECT_FALSE(byKey(locked, '6').checked);
    EXPECT_FALSE(byKey(locked, '7').enabled);
    EXPECT_FALSE(byKey(locked, '8').enabled);

    // A new editor session starts from the defaults: size ticked alone.
    resetEditorSession();
    std::vector<HsGadget>& fresh = gadgetsWhenWaiting("ok");
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), uint32_t(BETWEEN_SIZE));
    EXPECT_TRUE(byKey(fresh, '2').checked);
    EXPECT_EQ(direction, 0u);
    EXPECT_EQ(turns, 0u);
}

TEST_F(SettingsDialogs, BetweenMarksThatCannotBeShownAnswersZero) {
    Layer* layer = allTicked(SOURCE_STILL);
    uint32_t direction = 5, turns = 5;
    // A dialog that fails to open gives the same 0 as Cancel; the single log entry is what tells
    // them apart here.
    hsFailCall("msgQCreate", 1);
    EXPECT_EQ(askBetweenMarks(layer, direction, turns), 0u);
    EXPECT_EQ(hsLogCount(4), 1);
}

}  // namespace
