// An editor session with its loop started on a chosen tab, for tests of
// the tab commands: gadget messages are fed through the loop's dispatch as
// the host would deliver them.
#pragma once

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/drag_state.h"
#include "editor/editor_loop.h"
#include "editor/loop_handlers.h"
#include "editor/panels/editor_panels.h"
#include "host/msgq.h"
#include "host/vreq.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "plugin/editor_startup.h"

// Opens an editor session as the host's edit call does, with the editor's
// callbacks installed first: the session's answer, 0 when it started.
inline int openEditorSession() {
    installEditorCallbacks();
    OperatorCall c = hsMakeCall(OP_ACTION_EDIT, 0);
    return startEditorSession(&c);
}

// How many snapshots the undo history holds.
inline int undoCount() { return lstCount(&editorState.undoList); }

// A gadget message as the host delivers it.
inline GuiMessage gadgetMessage(uint32_t element, uint16_t subType = 0, int32_t value = 0) {
    GuiMessage m = {};
    m.type = GUI_MSG_GADGET;
    m.gadget.element = int32_t(element);
    m.gadget.subType = subType;
    m.gadget.value = value;
    return m;
}

// One scripted input step on the gadget at `address`.
inline HsInputStep inputStep(HsInputStep::Kind kind, const std::string& address = "", int32_t value = 0) {
    HsInputStep step;
    step.kind = kind;
    step.address = address;
    step.value = value;
    return step;
}

class CommandTest : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        ASSERT_EQ(openEditorSession(), 0);
        // Start-up may have adapted the new project; tests look at their own edits.
        editorState.projectModified = 0;
    }
    void TearDown() override {
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        EXPECT_TRUE(hsScriptErrors().empty()) << hsScriptErrors().front();
        EXPECT_TRUE(hsGuiMisuse().empty()) << hsGuiMisuse().front();
        endEditorSession();
        PalFrameTest::TearDown();
    }
    // Starts the loop with the main panel showing `tab`.
    void openOn(uint32_t tab) {
        editorState.activeTab = EditorTab(tab);
        ASSERT_EQ(startEditorLoop(loop), 0);
        editorState.projectModified = 0;
    }
    void send(uint32_t element, int32_t value = 0, uint16_t subType = 0) {
        ASSERT_NE(element, 0u) << "the gadget exists";
        dispatchMessage(loop, gadgetMessage(element, subType, value));
    }
    static int snapshots() { return undoCount(); }
    // Answers the next one-of-N requester with its option `option` (from 1).
    static void answerChoice(int option) {
        hsQueueInput(inputStep(HsInputStep::Press, "key:" + std::to_string(option)));
        hsQueueInput(inputStep(HsInputStep::Press, "ok"));
    }
    static void cancelChoice() { hsQueueInput(inputStep(HsInputStep::Press, "cancel")); }
    EditorLoop loop;
};
