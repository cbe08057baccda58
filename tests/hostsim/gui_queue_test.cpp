// The stand-in's message queues and request windows: bounded queues in
// order, the newest window's queue, a close when input runs out, and use
// from a second thread.
#include <atomic>
#include <cstddef>
#include <thread>

#include "common/fixture.h"
#include "host/msgq.h"
#include "host/vreq.h"

namespace {

// Everything not set here stays zero, subType included, so the tests tell messages apart by
// element and value alone.
GuiMessage gadget(int32_t element, int32_t value) {
    GuiMessage m = {};
    m.type = GUI_MSG_GADGET;
    m.gadget.element = element;
    m.gadget.value = value;
    return m;
}

// Every window opened here has a queue of its own, and closeWindow must be given the same record
// to delete both. The tests close the newest window first.
class GuiQueues : public HostTest {
protected:
    // Opens a plain request window on a new queue of `capacity` messages.
    RequestRecord openWindow(int capacity = 100, uint32_t flags = REQUEST_PLAIN) {
        RequestRecord r = {};
        r.width = 400;
        r.height = 300;
        r.flags = flags;
        // The queue has to exist before the window, because vreqCreateRequest refuses a record
        // whose queue has been deleted. 44 is the size of a GuiMessage.
        r.queue = msgQCreate(capacity, 44, 0);
        EXPECT_NE(r.queue, nullptr);
        EXPECT_EQ(vreqCreateRequest(&r), 0);
        // Returned after the create call, which fills in fields such as panel and okElement that
        // the tests read.
        return r;
    }
    void closeWindow(RequestRecord& r) {
        // The window goes before its queue, so it is never open on a deleted one.
        EXPECT_EQ(vreqDeleteRequest(&r), 0);
        EXPECT_EQ(msgQDelete(r.queue), 0);
    }
};

TEST_F(GuiQueues, MessageIsFortyFourBytesInTheHostsLayout) {
    EXPECT_EQ(sizeof(GuiMessage), 44u);
    // The payloads of the message kinds overlap: key.qualifier and move.y both lie at byte 14,
    // button.y and gadget.subType both at 16. Only the type tells which of them may be read.
    EXPECT_EQ(offsetof(GuiMessage, key.code), 12u);
    EXPECT_EQ(offsetof(GuiMessage, key.qualifier), 14u);
    EXPECT_EQ(offsetof(GuiMessage, move.y), 14u);
    EXPECT_EQ(offsetof(GuiMessage, button.y), 16u);
    EXPECT_EQ(offsetof(GuiMessage, gadget.element), 12u);
    EXPECT_EQ(offsetof(GuiMessage, gadget.subType), 16u);
    EXPECT_EQ(offsetof(GuiMessage, gadget.value), 20u);
}

TEST_F(GuiQueues, BoundedInOrderAndReportedByInfo) {
    RequestRecord window = openWindow(3);
    EXPECT_TRUE(hsPostGuiMessage(gadget(1, 10)));
    EXPECT_TRUE(hsPostGuiMessage(gadget(2, 20)));
    EXPECT_TRUE(hsPostGuiMessage(gadget(3, 30)));
    EXPECT_FALSE(hsPostGuiMessage(gadget(4, 40))) << "a full queue takes no more";

    const void* pointers[2] = {nullptr, nullptr};
    int32_t lengths[2] = {0, 0};
    MsgQInfo info = {};
    // Two entries for three waiting messages: the lists take the two oldest, while messageCount
    // still reports 3. This limit must not exceed the length of either array.
    info.messageListMax = 2;
    info.messageList = pointers;
    info.lengthList = lengths;
    ASSERT_EQ(msgQInfoGet(vgGetOutputMsgQ(), &info), 0);
    EXPECT_EQ(info.messageCount, 3u);
    EXPECT_EQ(info.maxMessages, 3u);
    EXPECT_EQ(info.maxLength, 44u);
    ASSERT_NE(pointers[1], nullptr);
    EXPECT_EQ(lengths[0], 44);
    EXPECT_EQ(static_cast<const GuiMessage*>(pointers[1])->gadget.value, 20);

    // Asking for the info took nothing out, so all three are still here, and the refused 40 is not
    // among them.
    for (int expected : {10, 20, 30}) {
        GuiMessage m = {};
        ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
        EXPECT_EQ(m.type, GUI_MSG_GADGET);
        EXPECT_EQ(m.gadget.value, expected);
    }
    closeWindow(window);
}

TEST_F(GuiQueues, ExhaustedInputAndNoWindowDeliverCloses) {
    GuiMessage m = {};
    ASSERT_EQ(vgMsgQReceive(&m, -1), 44) << "no window";
    EXPECT_EQ(m.type, GUI_MSG_CLOSE);

    RequestRecord window = openWindow();
    for (int i = 0; i < 3; ++i) {
        // Refilled each round, so that a close left over from the previous receive cannot pass for
        // a new one.
        m = gadget(9, 9);
        ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
        EXPECT_EQ(m.type, GUI_MSG_CLOSE) << "every receive after the input ran out closes";
    }
    closeWindow(window);
}

TEST_F(GuiQueues, ReceiveReadsTheNewestOpenWindow) {
    RequestRecord editor = openWindow();
    ASSERT_TRUE(hsPostGuiMessage(gadget(1, 111)));
    RequestRecord dialog = openWindow(100, REQUEST_OK_CANCEL);
    EXPECT_EQ(vgGetOutputMsgQ(), dialog.queue);
    // Posting names no queue: the message goes to the newest window, here the dialog, and the
    // editor's count stays at 1.
    ASSERT_TRUE(hsPostGuiMessage(gadget(2, 222)));

    GuiMessage m = {};
    ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
    EXPECT_EQ(m.gadget.value, 222);
    MsgQInfo info = {};
    ASSERT_EQ(msgQInfoGet(editor.queue, &info), 0);
    EXPECT_EQ(info.messageCount, 1u);

    closeWindow(dialog);
    EXPECT_EQ(vgGetOutputMsgQ(), editor.queue);
    ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
    EXPECT_EQ(m.gadget.value, 111) << "the editor's message waited in its own queue";
    closeWindow(editor);
    EXPECT_EQ(vgGetOutputMsgQ(), nullptr);
}

// A receive made to fail answers -1, leaves the caller's bytes as they were
// and takes nothing from the queue.
TEST_F(GuiQueues, FailedReceiveDeliversNothing) {
    RequestRecord window = openWindow();
    ASSERT_TRUE(hsPostGuiMessage(gadget(5, 55)));
    hsFailCall("vgMsgQReceive", 1);
    // 77 differs from the queued 55, so a failed receive that wrote to the caller's message would
    // show.
    GuiMessage m = gadget(7, 77);
    EXPECT_EQ(vgMsgQReceive(&m, -1), -1);
    EXPECT_EQ(m.gadget.value, 77);
    ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
    EXPECT_EQ(m.gadget.value, 55);
    closeWindow(window);
}

TEST_F(GuiQueues, RefusesBadQueuesAndWindows) {
    EXPECT_EQ(msgQCreate(0, 44, 0), nullptr);
    EXPECT_EQ(msgQCreate(100, 0, 0), nullptr);
    MsgQ* queue = msgQCreate(10, 44, 0);
    // From here on the pointer names a deleted queue, and deleting it, asking for its info and
    // opening a window on it must each answer -1.
    ASSERT_EQ(msgQDelete(queue), 0);
    EXPECT_EQ(msgQDelete(queue), -1) << "deleted twice";
    MsgQInfo info = {};
    EXPECT_EQ(msgQInfoGet(queue, &info), -1);

    RequestRecord r = {};
    r.width = 100;
    r.height = 100;
    r.flags = REQUEST_PLAIN;
    r.queue = queue;  // deleted
    EXPECT_EQ(vreqCreateRequest(&r), -1);
    r.queue = msgQCreate(10, 44, 0);
    // The queue is valid again, so the zero width is the only reason left to refuse. The width is
    // then restored, so that the next refusal comes from hsFailCall alone.
    r.width = 0;
    EXPECT_EQ(vreqCreateRequest(&r), -1);
    r.width = 100;
    hsFailCall("vreqCreateRequest", 1);
    EXPECT_EQ(vreqCreateRequest(&r), -1);
    hsFailCall("msgQCreate", 1);
    EXPECT_EQ(msgQCreate(10, 44, 0), nullptr);
    // None of the three refused requests may leave a window open, so only the queue remains to be
    // deleted.
    EXPECT_EQ(hsOpenWindows(), 0);
    msgQDelete(r.queue);
}

TEST_F(GuiQueues, DialogsGetAcceptAndCancelButtons) {
    RequestRecord both = openWindow(100, REQUEST_OK_CANCEL);
    EXPECT_NE(both.okElement, 0u);
    EXPECT_NE(both.cancelElement, 0u);
    HsGadget ok, cancel;
    // Looked up before the next window opens, since gadgets are sought by name in the newest
    // window.
    ASSERT_TRUE(hsFindGadget("ok", &ok, nullptr));
    ASSERT_TRUE(hsFindGadget("cancel", &cancel, nullptr));
    EXPECT_EQ(ok.id, both.okElement);
    EXPECT_EQ(cancel.id, both.cancelElement);
    RequestRecord okOnly = openWindow(100, REQUEST_OK_ONLY);
    EXPECT_NE(okOnly.okElement, 0u);
    // An element of 0 means the window has no such button.
    EXPECT_EQ(okOnly.cancelElement, 0u);
    RequestRecord plain = openWindow(100, REQUEST_PLAIN);
    EXPECT_EQ(plain.okElement, 0u);
    EXPECT_EQ(hsOpenWindows(), 3);
    closeWindow(plain);
    closeWindow(okOnly);
    closeWindow(both);
    EXPECT_TRUE(hsGadgets().empty());
}

// A second thread posts while the first receives; the GUI library is used
// from both at once. Every message arrives once, in order.
TEST_F(GuiQueues, SecondThreadPostsAndChangesGadgets) {
    RequestRecord window = openWindow(100);
    uint32_t bar = vgAddBar(window.panel, 10, 10, 200, 20, 1000, 0, 0, 1, 0);
    ASSERT_NE(bar, 0u);
    constexpr int count = 2000;
    std::atomic<bool> producerDone{false};
    // While the producer runs, an empty queue waits for more instead of closing.
    hsSetInputSource([&] {
        std::this_thread::yield();
        // True means more input may still come, so the receive goes on waiting; false lets an
        // empty queue close.
        return !producerDone.load();
    });
    std::thread producer([&] {
        for (int i = 0; i < count;) {
            // The post fails while 100 messages wait. The counter moves on only after a success,
            // so each value is posted once and in order.
            if (hsPostGuiMessage(gadget(int32_t(bar), i))) {
                vgChangeElement(window.panel, bar, GUI_ATTR_BAR_VALUE, uintptr_t(i), 1);
                ++i;
            } else {
                std::this_thread::yield();
            }
        }
        // Set only after the last post; any earlier, an empty queue could close with messages
        // still to come.
        producerDone = true;
    });
    int next = 0;
    std::vector<uint32_t> screen(400 * 300);
    while (next < count) {
        GuiMessage m = {};
        ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
        // An early close ends the loop, and the count check below then reports the missing
        // messages.
        if (m.type == GUI_MSG_CLOSE) break;
        ASSERT_EQ(m.gadget.value, next);
        ++next;
        if (next % 100 == 0) hsDrawGui(screen.data(), 400, 300, 400);  // reads the model meanwhile
    }
    producer.join();
    // The source refers to producerDone, a local of this test, so it must be removed before the
    // test returns.
    hsSetInputSource(nullptr);
    EXPECT_EQ(next, count);
    HsGadget g;
    ASSERT_TRUE(hsGadgetById(bar, &g));
    // The join above ensures that the last change, to 1999, has been made.
    EXPECT_EQ(g.value, count - 1);
    closeWindow(window);
}

// The tracking task builds and removes its panel from its own thread while
// the editor's thread reads the model and draws it.
TEST_F(GuiQueues, PanelsMadeAndRemovedFromASecondThread) {
    RequestRecord window = openWindow(100);
    std::atomic<bool> done{false};
    std::thread task([&] {
        for (int i = 0; i < 300; ++i) {
            GuiPanel* panel = vgCreatePanel(window.panel, 10, 10, 200, 60, 0x100, 0x800, 0);
            uint32_t bar = vgAddBar(panel, 5, 5, 150, 20, 100, 0, 0, 1, 0);
            uint32_t stop = vgAddTextButton(panel, 160, 5, 30, 20, u"Stop", 0, nullptr);
            vgChangeElement(panel, bar, GUI_ATTR_BAR_VALUE, uintptr_t(i % 100), 1);
            vgChangeElement(panel, stop, GUI_ATTR_KEY, 's', 0);
            // Removing the panel must take its bar and button along, or the check for no gadgets
            // at the end fails.
            vgRemovePanel(panel);
        }
        done = true;
    });
    std::vector<uint32_t> screen(400 * 300);
    int rounds = 0;
    // At least one round is drawn even if the task finishes before this loop starts.
    while (!done || rounds == 0) {
        hsDrawGui(screen.data(), 400, 300, 400);
        // A panel may be seen half built, say with its bar but no button yet, so only the kinds
        // are checked and not the number.
        for (const HsGadget& g : hsGadgets())
            EXPECT_TRUE(g.kind == HsGadgetKind::Bar || g.kind == HsGadgetKind::TextButton);
        ++rounds;
    }
    task.join();
    EXPECT_TRUE(hsGadgets().empty());
    EXPECT_TRUE(hsGuiMisuse().empty());
    closeWindow(window);
}

}  // namespace
