// The choice requesters: the preset answer, clicks, Cancel and close, a
// window that cannot be made, disabled options, and the paste requesters'
// remembered ticks.
#include <functional>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/command_fixture.h"
#include "editor/editor_loop.h"
#include "editor/panels/choice_requesters.h"
#include "model/catalog_text.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "plugin/editor_startup.h"

namespace {

// Drives the editor's small question windows and checks the number that comes back from each ask
// function. SetUp opens an editor session without starting its loop, so a test calls the ask
// function directly and the call blocks until its input has been read. Input therefore has to be
// arranged first, either queued as press, check and close steps or supplied by gadgetsWhenAsked,
// which records the gadgets and then presses OK. TearDown checks that no window is left open and
// that no scripted step went wrong. The paste questions also share requesterMemory, which carries
// ticks from one question to the next.
class ChoiceRequesters : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        ASSERT_EQ(openEditorSession(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(hsOpenWindows(), 0) << "every requester closes its window";
        EXPECT_TRUE(hsScriptErrors().empty());
        endEditorSession();
        PalFrameTest::TearDown();
    }
    static void press(const std::string& address) { hsQueueInput(inputStep(HsInputStep::Press, address)); }
    static void check(const std::string& address, int value) {
        HsInputStep step = inputStep(HsInputStep::Check, address);
        step.value = value;
        hsQueueInput(step);
    }
    static void closeIt() { hsQueueInput(inputStep(HsInputStep::Close)); }
    // Once the next requester waits for input, takes its gadgets and
    // presses OK; the returned vector is filled then.
    std::vector<HsGadget>& gadgetsWhenAsked() {
        // Emptied first so that a question answered without a window leaves no gadgets behind, and
        // the size checks in the tests fail instead of reading an older requester.
        seen.clear();
        asked = false;
        hsSetInputSource([this] {
            // Gives input once per call of gadgetsWhenAsked; afterwards it reports that it has
            // nothing more to give.
            if (asked) return false;
            asked = true;
            seen = hsGadgets();
            // Runs while the requester is still open, before the OK is posted, so a test can read
            // panels that are gone once the ask function returns.
            if (askRecorded) askRecorded();
            HsGadget ok;
            std::string error;
            EXPECT_TRUE(hsFindGadget("ok", &ok, &error)) << error;
            GuiMessage m = {};
            m.type = GUI_MSG_GADGET;
            m.gadget.element = int32_t(ok.id);
            hsPostGuiMessage(m);
            return true;
        });
        // A reference to the member, so a caller can take it before asking and read it afterwards.
        // The next call empties and refills the same vector.
        return seen;
    }
    // Picks out the option boxes and keeps their order, so index 0 is option 1 and the box at
    // index i belongs to answer i + 1.
    static std::vector<HsGadget> boxes(const std::vector<HsGadget>& gadgets) {
        std::vector<HsGadget> out;
        for (const HsGadget& g : gadgets)
            if (g.kind == HsGadgetKind::CheckBox) out.push_back(g);
        return out;
    }
    std::vector<HsGadget> seen;
    bool asked = false;
    // Optional hook for a test. It stays set when gadgetsWhenAsked is called again, so whatever it
    // captures must outlive the next question.
    std::function<void()> askRecorded;
    // Queues one check step per label and then OK. Boxes that are not listed keep the tick the
    // requester opens with, which lets a test change a single stored tick.
    static void answerPasteWith(const std::vector<std::pair<std::string, int>>& ticks) {
        for (auto& [label, value] : ticks) check(label, value);
        press("ok");
    }
};

// One row of the table the tests loop over: how to ask, the option labels in display order and the
// expected answers.
struct OneOfN {
    const char* name;
    std::function<int()> ask;
    std::vector<std::string> options;
    // Counted from 1 like the answers, because 0 is what Cancel or close gives for an ordinary
    // question.
    int preset;
    // Set for the two questions about a changed effect length. They have no Cancel, and they
    // answer with an option even when closed or when no window can be made.
    bool lengthQuestion;
};

// The tests rely on the shape of this table: at least two options per row, since options 1 and 2
// are pressed by label, and fewer than ten, since the last one is chosen by a single digit key.
std::vector<OneOfN> oneOfNRequesters() {
    return {
        {"new layer kind",
         askNewLayerKind,
         {"Clip", "Still picture", "Animation", "Colour", "Text", "Filter"},
         1,
         false},
        {"save archive", askSaveArchiveKind, {"Composition", "Movement of the current layer"}, 1, false},
        {"delete archive", askDeleteArchiveKind, {"Composition", "Movement"}, 1, false},
        {"load archive", askLoadArchiveKind, {"Composition", "Movement"}, 1, false},
        {"composition load mode",
         askCompositionLoadMode,
         {"Replace the composition", "Add to the composition", "Apply to the layers"},
         1,
         false},
        {"movement load mode", askMovementLoadMode, {"As a new layer", "Into the current layer"}, 1, false},
        {"path transform",
         askPathTransform,
         {"Mirror horizontally", "Mirror vertically", "Mirror both ways", "Reverse time",
          "Reverse time, keep the timing"},
         1,
         false},
        {"shorter effect",
         askShorterEffectMode,
         {"Cut frames at the start", "Cut frames at the end", "Scale to the new length"},
         3,
         true},
        {"longer effect",
         askLongerEffectMode,
         {"Move everything later", "Keep the timing", "Scale to the new length"},
         3,
         true},
    };
}

// Needs a current layer: without one, some of these questions answer without a window and the
// queued steps would be left unread.
TEST_F(ChoiceRequesters, OneOfNAnswers) {
    Layer* layer = addProjectLayer(0, 24, {0});
    editorState.currentLayer = layer;
    editorState.currentKeyframe = keyframeAt(layer, 0);
    for (const OneOfN& r : oneOfNRequesters()) {
        SCOPED_TRACE(r.name);
        const std::string& first = r.options[0];
        const std::string& second = r.options[1];
        const std::string& last = r.options.back();
        // OK on the preset.
        press("ok");
        EXPECT_EQ(r.ask(), r.preset);
        // Option 2, then option 1, then OK.
        press(second);
        press(first);
        press("ok");
        // Pressing option 2 and then option 1 must leave 1 as the answer, which shows that a later
        // press replaces the earlier choice.
        EXPECT_EQ(r.ask(), 1);
        // The last option by its key.
        HsInputStep key = inputStep(HsInputStep::Press, "key:" + std::to_string('0' + int(r.options.size())));
        // The address carries the character code, not the digit: with six options '0' + 6 is 54,
        // so the step presses "key:54", the key 6.
        hsQueueInput(key);
        press("ok");
        EXPECT_EQ(r.ask(), int(r.options.size())) << last;
        // Close: nothing chosen, except for the length questions, which
        // answer the option shown as chosen.
        press(second);
        closeIt();
        EXPECT_EQ(r.ask(), r.lengthQuestion ? 2 : 0);
        // The length questions are left out because they have no Cancel gadget to press.
        if (!r.lengthQuestion) {
            press(second);
            press("cancel");
            EXPECT_EQ(r.ask(), 0);
        }
        // A step left in the queue would answer the next requester of the loop, so each question
        // must have used up its own.
        EXPECT_EQ(hsPendingInput(), 0);
    }
}

// Fails a different call on the way to the window in each round: the message queue, the request
// and the gadget extension. The ask function has to come back with a usable answer in all three
// cases.
TEST_F(ChoiceRequesters, WindowThatCannotBeShownAnswersTheFailureValue) {
    Layer* layer = addProjectLayer(0, 24, {0});
    editorState.currentLayer = layer;
    for (const char* failing : {"msgQCreate", "vreqCreateRequest", "vgAllocGadExt"}) {
        for (const OneOfN& r : oneOfNRequesters()) {
            SCOPED_TRACE(std::string(failing) + " " + r.name);
            // Cleared for each pair so that the log count below belongs to this one question.
            hsClearLog();
            hsFailCall(failing, 1);
            // A length question falls back to 3, scaling to the new length, which is also its
            // preset. The others answer 0, the same as Cancel.
            EXPECT_EQ(r.ask(), r.lengthQuestion ? 3 : 0);
            // A missing gadget extension is not logged.
            EXPECT_EQ(hsLogCount(4), std::string(failing) == "vgAllocGadExt" ? 0 : 1);
        }
    }
}

// With no layer to load into or apply to, the two load questions settle on an answer by
// themselves: 1, as a new layer, and 2, add to the composition.
TEST_F(ChoiceRequesters, QuestionsThatNeedACurrentLayer) {
    editorState.currentLayer = nullptr;
    EXPECT_EQ(askMovementLoadMode(), 1);
    EXPECT_EQ(askCompositionLoadMode(), 2);
    EXPECT_EQ(hsCallCount("vreqCreateRequest"), 0) << "answered without a window";

    // Saving a movement needs a layer: its option is disabled.
    std::vector<HsGadget>& shown = gadgetsWhenAsked();
    // The movement option is disabled rather than left out, so the numbering of the answers stays
    // the same and there are still two boxes.
    EXPECT_EQ(askSaveArchiveKind(), 1);
    ASSERT_EQ(boxes(shown).size(), 2u);
    EXPECT_TRUE(boxes(shown)[0].enabled);
    EXPECT_TRUE(boxes(shown)[0].checked);
    EXPECT_FALSE(boxes(shown)[1].enabled);
}

// Checks positions relative to the first option and sizes against the host's own font measures, so
// the test does not depend on a particular font or monitor.
TEST_F(ChoiceRequesters, LayoutOfAOneOfNRequester) {
    std::vector<HsGadget>& shown = gadgetsWhenAsked();
    std::vector<HsPanelInfo> panels;
    // The panel list has to be copied while the window is open; after askPathTransform returns the
    // window has been closed.
    askRecorded = [&] { panels = hsPanels(); };
    EXPECT_EQ(askPathTransform(), 1);
    std::vector<HsGadget> options = boxes(shown);
    ASSERT_EQ(options.size(), 5u);
    const int row = vgGetFontHeightMonitor(vgGetDefaultMonitor()) + vgGetAddHeight() + 4;
    for (size_t i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(i);
        // The shortcut keys run from '1' to '5' and match the answers, so the key 3 selects the
        // box at index 2.
        EXPECT_EQ(options[i].key, uint32_t('1' + i));
        EXPECT_EQ(options[i].rect.height, row);
        EXPECT_EQ(options[i].rect.width, vgConvertGadgetWidth(32));
        EXPECT_EQ(options[i].rect.x, options[0].rect.x);
        EXPECT_EQ(options[i].group, options[0].group);
        // Boxes in group 0 are independent, as in the paste requesters. A shared group other than
        // 0 is what makes one choice replace another.
        EXPECT_NE(options[i].group, 0) << "one exclusive group";
        if (i > 0) {
            // The distance from top to top is one row plus a gap of vgConvertWidth(4), so
            // neighbouring boxes do not touch.
            EXPECT_EQ(options[i].rect.y - options[i - 1].rect.y, row + vgConvertWidth(4));
        }
    }
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels[0].title, "Transform the whole motion path");
}

// Asks once for an ordinary and once for a long effect, since isLongEffect changes the message
// shown and must not change the buttons or the preset.
TEST_F(ChoiceRequesters, LengthQuestionsHaveNoCancel) {
    for (uint32_t longEffect : {0u, 1u}) {
        SCOPED_TRACE(longEffect);
        isLongEffect = longEffect;
        std::vector<HsGadget>& shown = gadgetsWhenAsked();
        EXPECT_EQ(askLongerEffectMode(), 3);
        bool hasCancel = false;
        for (const HsGadget& g : shown) hasCancel = hasCancel || g.text == "Cancel";
        EXPECT_FALSE(hasCancel);
        ASSERT_EQ(boxes(shown).size(), 3u);
        // Index 2 is answer 3, the same preset that the plain OK returned above.
        EXPECT_TRUE(boxes(shown)[2].checked);
    }
}

// Every requester's texts have room in it: the length questions' messages
// (for a long and an ordinary effect) measured with the host's font fit
// the row the requester gives them, and no requester boxes a text the
// host would draw past its box.
TEST_F(ChoiceRequesters, EveryMessageFitsItsRequester) {
    Layer* layer = addProjectLayer(0, 24, {0});
    editorState.currentLayer = layer;
    editorState.currentKeyframe = keyframeAt(layer, 0);
    // Catalogue numbers of the messages, the ordinary effect first and the long effect second: a
    // shorter ordinary effect shows 1211, a shorter long one 1210.
    const std::pair<const char*, std::pair<int, int>> messages[] = {{"shorter effect", {1211, 1210}},
                                                                    {"longer effect", {1221, 1220}}};
    for (const OneOfN& r : oneOfNRequesters()) {
        for (uint32_t longEffect : {0u, 1u}) {
            SCOPED_TRACE(std::string(r.name) + (longEffect ? ", long effect" : ""));
            isLongEffect = longEffect;
            int windowWidth = 0;
            gadgetsWhenAsked();
            // Set again in each pass because it writes to that pass's windowWidth; the hook of the
            // previous pass refers to a variable that has gone out of scope.
            askRecorded = [&] {
                for (const HsPanelInfo& p : hsPanels())
                    if (p.kind == HsPanelKind::Window) windowWidth = p.rect.width;
            };
            r.ask();
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(hsGuiMisuse().empty()) << hsGuiMisuse().front();
            for (const auto& [name, numbers] : messages) {
                // Only the two length questions have a message to measure; for the other rows the
                // misuse check above is the whole test.
                if (std::string(name) != r.name) continue;
                const int width = vgTextLength(catalogText(longEffect ? numbers.second : numbers.first));
                // The message row spans the window but its margins; the text stands 4 pixels in.
                EXPECT_LE(width + 4, windowWidth - 2 * vgConvertWidth(6));
            }
        }
    }
}

// OK stores the ticks as shown; Cancel keeps what was stored.
TEST_F(ChoiceRequesters, PasteStyleRemembersItsTicks) {
    Layer* layer = addProjectLayer(0, 24, {0});
    editorState.currentLayer = layer;
    press("ok");
    // A fresh session starts with all four parts ticked, so OK without any change returns all four
    // bits.
    EXPECT_EQ(askPasteStyleParts(), PASTE_BORDER | PASTE_SHADOW | PASTE_SHAPE_MASK | PASTE_SOFTNESS);

    // Unticks the four boxes by label. The answer 0 looks like a Cancel, so the next question is
    // what shows that the empty ticks were really stored.
    answerPasteWith({{"Border", 0}, {"Shadow", 0}, {"Shape mask", 0}, {"Soft edge and shadow softness", 0}});
    EXPECT_EQ(askPasteStyleParts(), 0) << "OK with nothing ticked changes nothing";
    answerPasteWith({{"Shadow", 1}});
    // Only the shadow is ticked here, and only its bit comes back, so the other three boxes must
    // have opened unticked.
    EXPECT_EQ(askPasteStyleParts(), PASTE_SHADOW);
    std::vector<HsGadget>& shown = gadgetsWhenAsked();
    EXPECT_EQ(askPasteStyleParts(), PASTE_SHADOW) << "opens with only the shadow ticked";
    ASSERT_EQ(boxes(shown).size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(boxes(shown)[size_t(i)].checked, i == 1) << i;
    EXPECT_EQ(boxes(shown)[0].group, 0) << "independent boxes";
    // Removes the source that presses OK, so the steps queued from here on are what answers the
    // requester.
    hsSetInputSource(nullptr);
    // Ticks the border and then cancels. If the tick were stored at once instead of on OK, the
    // last question of this group would return the border bit as well.
    check("Border", 1);
    press("cancel");
    EXPECT_EQ(askPasteStyleParts(), 0);
    closeIt();
    EXPECT_EQ(askPasteStyleParts(), 0);
    press("ok");
    EXPECT_EQ(askPasteStyleParts(), PASTE_SHADOW) << "Cancel and close kept the stored ticks";

    // A screen-blended layer has no border to paste: the box is disabled and
    // unticked, and an OK stores it unticked.
    requesterMemory = RequesterMemory{};
    // Set after the memory has been put back to its start values, so the border's stored tick is
    // on and only the blend can be what clears it.
    layer->style.screenBlend = 1;
    gadgetsWhenAsked();
    EXPECT_EQ(askPasteStyleParts(), PASTE_SHADOW | PASTE_SHAPE_MASK | PASTE_SOFTNESS);
    ASSERT_EQ(boxes(seen).size(), 4u);
    EXPECT_FALSE(boxes(seen)[0].enabled);
    EXPECT_FALSE(boxes(seen)[0].checked);
    hsSetInputSource(nullptr);
    layer->style.screenBlend = 0;
    // The border box is enabled again now, yet it opens unticked, because the OK given while it
    // was disabled stored it that way.
    press("ok");
    EXPECT_EQ(askPasteStyleParts(), PASTE_SHADOW | PASTE_SHAPE_MASK | PASTE_SOFTNESS);
    EXPECT_EQ(requesterMemory.pasteStyle[0], 0);
}

// The layer comes in as an argument and its source kind decides which boxes are disabled. Unlike
// the border box above, a disabled box here gives no bit but keeps its stored tick.
TEST_F(ChoiceRequesters, PasteKeyframeLocksAndRemembers) {
    // Built on their own and released by this test at the end; the project list does not take care
    // of them.
    Layer* clip = buildLayer(SOURCE_CLIP, 0, 24, {0});
    Layer* colour = buildLayer(SOURCE_COLOUR, 0, 24, {0});
    Layer* text = buildLayer(SOURCE_TEXT, 0, 24, {0});
    // Crop and position start unticked, so they are the two boxes that the next answer has to add.
    const int preset = PASTE_SIZE | PASTE_KEEP_ASPECT | PASTE_OPACITY | PASTE_ROTATION;
    press("ok");
    EXPECT_EQ(askPasteKeyframeParts(clip), preset);
    answerPasteWith({{"Crop", 1}, {"Position", 1}});
    EXPECT_EQ(askPasteKeyframeParts(clip), preset | PASTE_CROP | PASTE_POSITION);
    // Crop and keep aspect are disabled for a colour layer, crop alone for a
    // text layer; the disabled boxes keep their stored ticks.
    press("ok");
    EXPECT_EQ(askPasteKeyframeParts(colour), PASTE_POSITION | PASTE_SIZE | PASTE_OPACITY | PASTE_ROTATION);
    press("ok");
    EXPECT_EQ(askPasteKeyframeParts(text), preset | PASTE_POSITION);
    // Asking for the clip layer once more shows that the crop tick survived the OKs given for the
    // colour and text layers, where its box was disabled.
    press("ok");
    EXPECT_EQ(askPasteKeyframeParts(clip), preset | PASTE_CROP | PASTE_POSITION);
    freeLayer(clip);
    freeLayer(colour);
    freeLayer(text);
}

// Editor start-up puts the stored ticks back to their start values.
TEST_F(ChoiceRequesters, StartUpResetsTheStoredTicks) {
    // Both entries get the opposite of their start value, 1 to 0 and 0 to 1, so the check holds
    // only if start-up really writes them.
    requesterMemory.pasteStyle[1] = 0;
    requesterMemory.pasteKeyframe[0] = 1;
    // The session from SetUp has to end before another can start; TearDown then ends the new one.
    endEditorSession();
    OperatorCall c = call(OP_ACTION_EDIT);
    ASSERT_EQ(startEditorSession(&c), 0);
    EXPECT_EQ(requesterMemory.pasteStyle[1], 1);
    EXPECT_EQ(requesterMemory.pasteKeyframe[0], 0);
}

}  // namespace
