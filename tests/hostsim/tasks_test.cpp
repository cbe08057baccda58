// The stand-in's tasks: a spawned body runs on a thread of its own with the
// ten arguments, its end can be awaited, a spawn can be made to fail, an
// exception leaving a body is kept from the host, and a receive whose input
// has run out waits for running tasks before it closes.
#include <atomic>
#include <chrono>
#include <thread>

#include "common/fixture.h"
#include "host/msgq.h"
#include "host/task.h"
#include "host/vreq.h"

namespace {

std::atomic<int> released{0};
std::atomic<uintptr_t> argumentSum{0};
std::atomic<std::thread::id> bodyThread;

int sumBody(uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7,
            uintptr_t a8, uintptr_t a9, uintptr_t a10) {
    bodyThread = std::this_thread::get_id();
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    argumentSum = a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10;
    return 42;
}

int throwingBody(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                 uintptr_t) {
    throw 7;
}

std::atomic<bool> inputRanOut{false};

// Posts a gadget message to the newest window once the receive has found
// its input run out (or after a minute, on a machine however slow), then
// ends.
int lateMessageBody(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                    uintptr_t) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!inputRanOut && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GuiMessage m = {};
    m.type = GUI_MSG_GADGET;
    m.gadget.element = 77;
    hsPostGuiMessage(m);
    return 0;
}

class Tasks : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        released = 0;
        argumentSum = 0;
    }
};

TEST_F(Tasks, BodyRunsOnItsOwnThreadAndItsEndCanBeAwaited) {
    const int32_t id = taskSpawn("sum", 256, 8, 100000, sumBody, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    ASSERT_GT(id, 0);
    EXPECT_FALSE(hsWaitForTasks(20)) << "the body waits to be released";
    EXPECT_EQ(hsRunningTasks(), 1);
    released = 1;
    ASSERT_TRUE(hsWaitForTasks());
    EXPECT_EQ(hsRunningTasks(), 0);
    EXPECT_EQ(argumentSum.load(), 55u);
    EXPECT_NE(bodyThread.load(), std::this_thread::get_id());
    const std::vector<HsTask> tasks = hsTasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].id, id);
    EXPECT_EQ(tasks[0].name, "sum");
    EXPECT_EQ(tasks[0].priority, 256);
    EXPECT_EQ(tasks[0].options, 8);
    EXPECT_EQ(tasks[0].stackSize, 100000);
    EXPECT_EQ(tasks[0].arguments, (std::vector<uintptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(tasks[0].started);
    EXPECT_TRUE(tasks[0].finished);
    EXPECT_EQ(tasks[0].answer, 42);
    EXPECT_FALSE(tasks[0].exceptionEscaped);
}

TEST_F(Tasks, AFailedSpawnRunsNothingAndIsRecorded) {
    hsFailCall("taskSpawn", 2);
    released = 1;
    EXPECT_GT(taskSpawn("first", 1, 0, 0, sumBody, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(hsWaitForTasks());
    argumentSum = 0;
    EXPECT_EQ(taskSpawn("second", 1, 0, 0, sumBody, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(taskSpawn("no body", 1, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_TRUE(hsWaitForTasks());
    EXPECT_EQ(argumentSum.load(), 0u);
    const std::vector<HsTask> tasks = hsTasks();
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[1].name, "second");
    EXPECT_EQ(tasks[1].id, -1);
    EXPECT_FALSE(tasks[1].started);
    EXPECT_EQ(hsCallCount("taskSpawn"), 3);
}

TEST_F(Tasks, AnExceptionLeavingABodyEndsOnlyTheTask) {
    ASSERT_GT(taskSpawn("throws", 1, 0, 0, throwingBody, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_TRUE(hsWaitForTasks());
    ASSERT_EQ(hsTasks().size(), 1u);
    EXPECT_TRUE(hsTasks()[0].exceptionEscaped);
    EXPECT_TRUE(hsTasks()[0].finished);
}

TEST_F(Tasks, ResetWaitsForRunningTasks) {
    ASSERT_GT(taskSpawn("sum", 1, 0, 0, sumBody, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = 1;
    });
    hsReset();
    EXPECT_EQ(argumentSum.load(), 2u);
    EXPECT_TRUE(hsTasks().empty());
    releaser.join();
    loadHost();
}

// With no input left (the input source says so), the receive waits for the
// task, which posts a message only then: that message comes before the close.
TEST_F(Tasks, ReceiveWaitsForRunningTasksBeforeItCloses) {
    RequestRecord r = {};
    r.width = 400;
    r.height = 300;
    r.flags = REQUEST_PLAIN;
    r.queue = msgQCreate(10, 44, 0);
    ASSERT_EQ(vreqCreateRequest(&r), 0);
    inputRanOut = false;
    hsSetInputSource([] {
        inputRanOut = true;
        return false;
    });
    ASSERT_GT(taskSpawn("late", 1, 0, 0, lateMessageBody, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    GuiMessage m = {};
    ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
    EXPECT_EQ(m.type, GUI_MSG_GADGET);
    EXPECT_EQ(m.gadget.element, 77);
    ASSERT_EQ(vgMsgQReceive(&m, -1), 44);
    EXPECT_EQ(m.type, GUI_MSG_CLOSE);
    hsSetInputSource(nullptr);
    vreqDeleteRequest(&r);
    msgQDelete(r.queue);
}

}  // namespace
