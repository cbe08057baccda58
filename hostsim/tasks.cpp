// The host's tasks: each is a joinable thread that the stand-in keeps until
// it has ended and been joined, so that tests and the host program can wait
// for a task's end and look at what was asked.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

#include "host/task.h"
#include "hostsim/host_state.h"

namespace {

struct Task {
    HsTask record;
    std::thread thread;
};

struct TaskTable {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<Task> tasks;  // stable addresses for the running threads
    int32_t nextId = 1;
    int running = 0;
    int unjoined = 0;    // threads started and not yet joined
    std::mutex joining;  // one joiner at a time
    // Joins every thread before the stand-in unloads, so that no joinable
    // thread is left to end the process.
    ~TaskTable() { joinAll(); }
    void joinAll() {
        std::lock_guard<std::mutex> joinLock(joining);
        std::list<std::thread*> threads;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (Task& t : tasks)
                if (t.thread.joinable()) threads.push_back(&t.thread);
        }
        for (std::thread* t : threads) {
            t->join();
            std::lock_guard<std::mutex> lock(mutex);
            --unjoined;
        }
    }
};

TaskTable& table() {
    static TaskTable instance;
    return instance;
}

void runTask(Task* task, TaskEntry entry) {
    const uintptr_t* a = task->record.arguments.data();
    int answer = 0;
    bool escaped = false;
    try {
        answer = entry(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    } catch (...) {
        // The host keeps running when a task's body throws; the task ends.
        escaped = true;
        std::fprintf(stderr, "hostsim: task \"%s\" ended with an exception\n", task->record.name.c_str());
    }
    TaskTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    task->record.answer = answer;
    task->record.exceptionEscaped = escaped;
    task->record.finished = true;
    --t.running;
    t.ended.notify_all();
}

}  // namespace

bool waitForRunningTasks() {
    TaskTable& t = table();
    {
        std::unique_lock<std::mutex> lock(t.mutex);
        if (t.running == 0) return false;
        t.ended.wait(lock, [&] { return t.running == 0; });
    }
    t.joinAll();
    return true;
}

void resetTasks() {
    TaskTable& t = table();
    waitForRunningTasks();
    t.joinAll();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.tasks.clear();
}

std::vector<HsTask> hsTasks() {
    TaskTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::vector<HsTask> out;
    for (const Task& task : t.tasks) out.push_back(task.record);
    return out;
}

int liveTaskThreads() {
    TaskTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.unjoined;
}

int hsRunningTasks() {
    TaskTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.running;
}

bool hsWaitForTasks(int timeoutMs) {
    TaskTable& t = table();
    {
        std::unique_lock<std::mutex> lock(t.mutex);
        auto done = [&] { return t.running == 0; };
        if (timeoutMs < 0) t.ended.wait(lock, done);
        else if (!t.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), done)) return false;
    }
    t.joinAll();
    return true;
}

extern "C" {

int32_t taskSpawn(const char* name, int priority, int options, int stackSize, TaskEntry entry, uintptr_t a1,
                  uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7, uintptr_t a8,
                  uintptr_t a9, uintptr_t a10) {
    const bool fails = hostCallFails("taskSpawn");
    TaskTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.tasks.emplace_back();
    Task& task = t.tasks.back();
    task.record.name = name ? name : "";
    task.record.priority = priority;
    task.record.options = options;
    task.record.stackSize = stackSize;
    task.record.arguments = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
    if (fails || !entry) {
        task.record.finished = true;
        return -1;
    }
    try {
        if (t.unjoined == 0) noteHostThreadsStarting();
        task.thread = std::thread(runTask, &task, entry);
    } catch (const std::exception&) {
        task.record.finished = true;
        return -1;
    }
    task.record.id = t.nextId++;
    task.record.started = true;
    ++t.running;
    ++t.unjoined;
    return task.record.id;
}

}  // extern "C"
