// The layer list: it opens on the current layer, answers the chosen row's
// position, answers 0 on Cancel, close or when it cannot be made, and
// leaves no row behind.
#include <functional>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/command_fixture.h"
#include "editor/editor_loop.h"
#include "editor/panels/layer_list.h"
#include "host/xcs.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/state.h"
#include "plugin/editor_startup.h"

namespace {

class LayerList : public PalFrameTest {
protected:
    // Three layers are named in row order and the middle one is made current. A failed ASSERT here
    // leaves SetUp early; GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override {
        PalFrameTest::SetUp();
        ASSERT_EQ(openEditorSession(), 0);
        const char16_t* names[] = {u"Title", u"Second layer", u"Logo"};
        for (const char16_t* name : names) {
            Layer* layer = addProjectLayer(0, 49, {0});
            xcscpy(layer->text, name);
        }
        // The position is zero-based, so 1 is "Second layer", which the list shows as row 2 and
        // answers as 2.
        editorState.currentLayer = projectLayerAt(1);
    }
    void TearDown() override {
        // Counted before endEditorSession, so a window the list left open is charged to the list
        // and not hidden by the session's end.
        EXPECT_EQ(hsOpenWindows(), 0) << "the list closes its window";
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(hsScriptErrors().empty()) << hsScriptErrors().front();
        EXPECT_TRUE(hsGuiMisuse().empty()) << hsGuiMisuse().front();
        endEditorSession();
        PalFrameTest::TearDown();
    }
    // When the list waits for input: keeps its gadgets, then `answer` acts.
    void whenAsked(std::function<void()> answer) {
        // The source answers once per arming: `asked` is set on the first call, and later calls
        // return false without queuing more. The gadgets are copied before `answer` acts, because
        // the list and its window are gone when pickLayerFromList returns.
        hsSetInputSource([this, answer] {
            if (asked) return false;
            asked = true;
            seen = hsGadgets();
            answer();
            return true;
        });
    }
    HsGadget listView() const {
        for (const HsGadget& g : seen)
            if (g.kind == HsGadgetKind::ListView) return g;
        ADD_FAILURE() << "no list view";
        return {};
    }
    std::vector<HsGadget> seen;
    bool asked = false;
};

TEST_F(LayerList, OpensOnTheCurrentLayerAndAnswersTheChosenPosition) {
    whenAsked([] {
        // Choose takes a zero-based row, so 2 picks "Logo" and the answer is 3; 0 stays free to
        // mean no choice.
        hsQueueInput(inputStep(HsInputStep::Choose, "kind:listView", 2));
        hsQueueInput(inputStep(HsInputStep::Press, "ok"));
    });
    EXPECT_EQ(pickLayerFromList(), 3u);
    const HsGadget list = listView();
    EXPECT_EQ(list.value, 1) << "row 2 is selected when the list opens";
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0], (std::pair<std::string, std::string>{"1", "Title"}));
    EXPECT_EQ(list.rows[1], (std::pair<std::string, std::string>{"2", "Second layer"}));
    EXPECT_EQ(list.rows[2], (std::pair<std::string, std::string>{"3", "Logo"}));
    EXPECT_EQ(list.key, uint32_t('l') | 0x20000u);
}

TEST_F(LayerList, OkOnTheRowItOpenedOnAnswersTheCurrentLayer) {
    whenAsked([] { hsQueueInput(inputStep(HsInputStep::Press, "ok")); });
    EXPECT_EQ(pickLayerFromList(), 2u);
}

TEST_F(LayerList, CancelAndCloseAnswerNothing) {
    whenAsked([] { hsQueueInput(inputStep(HsInputStep::Press, "cancel")); });
    EXPECT_EQ(pickLayerFromList(), 0u);
    // Without this reset the second source would return false at once and the Close step would not
    // be queued.
    asked = false;
    whenAsked([] { hsQueueInput(inputStep(HsInputStep::Close)); });
    EXPECT_EQ(pickLayerFromList(), 0u);
}

TEST_F(LayerList, AListThatCannotBeMadeAnswersNothingAndLogs) {
    for (const char* call : {"msgQCreate", "vreqCreateRequest", "vgAddListview"}) {
        SCOPED_TRACE(call);
        // The log count runs on through the loop, so each round measures from its own start and
        // expects exactly one more entry.
        const int errors = hsLogCount(4);
        hsFailCall(call, 1);
        EXPECT_EQ(pickLayerFromList(), 0u);
        EXPECT_EQ(hsLogCount(4), errors + 1);
    }
    // Running out of memory for the rows.
    failNthRecordAllocation(2);
    EXPECT_EQ(pickLayerFromList(), 0u);
    // Sets the allocation failure back to 0 before TearDown closes the session.
    failNthRecordAllocation(0);
}

}  // namespace
