// The host's message queues: bounded, thread-safe, fixed-size messages.
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "host/msgq.h"
#include "hostsim/gui_input.h"
#include "hostsim/gui_model.h"
#include "hostsim/host_state.h"

// Keeps bounded first-in, first-out queues whose messages are copied in on posting and copied out
// on taking. The set of live queues, guarded by one mutex together with the queues' contents,
// decides whether a handle is valid: functions given a handle look it up there before they read
// through it, so a deleted or unknown one is refused. Queues come from msgQCreate or newQueue and
// end in msgQDelete, deleteQueue or resetMessageQueues, which free them under the same lock.
struct MsgQ {
    int maxMessages = 0;
    int maxLength = 0;
    uint32_t options = 0;
    std::deque<std::vector<uint8_t>> messages;
    std::vector<std::vector<uint8_t>> infoCopies;  // what the last msgQInfoGet pointed at
};

namespace {
std::mutex queuesMutex;
std::set<MsgQ*> liveQueues;

// The caller must hold queuesMutex, and keep it for as long as it uses the result. It compares the
// address alone, so null or a stale handle is not read through.
MsgQ* live(MsgQ* queue) { return liveQueues.count(queue) ? queue : nullptr; }
}  // namespace

bool postMessage(MsgQ* queue, const void* message, int length) {
    std::lock_guard<std::mutex> lock(queuesMutex);
    MsgQ* q = live(queue);
    // A full queue refuses at once instead of waiting. An empty message is allowed and takes up a
    // place like another.
    if (!q || length < 0 || length > q->maxLength || int(q->messages.size()) >= q->maxMessages) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(message);
    q->messages.emplace_back(bytes, bytes + length);
    return true;
}

bool queueIsLive(MsgQ* queue) {
    std::lock_guard<std::mutex> lock(queuesMutex);
    return live(queue) != nullptr;
}

int queueCount(MsgQ* queue) {
    std::lock_guard<std::mutex> lock(queuesMutex);
    MsgQ* q = live(queue);
    return q ? int(q->messages.size()) : -1;
}

// Takes the oldest message into `out` (at most `room` bytes); its length, or
// -1 when the queue is empty or unknown.
int takeMessage(MsgQ* queue, void* out, int room) {
    std::lock_guard<std::mutex> lock(queuesMutex);
    MsgQ* q = live(queue);
    if (!q || q->messages.empty()) return -1;
    std::vector<uint8_t> message = std::move(q->messages.front());
    q->messages.pop_front();
    // The message has left the queue even when it does not fit: with 10 bytes queued and room for
    // 4, the call returns 4 and the other 6 are gone. An empty message gives 0, which differs from
    // the -1 for no message.
    int length = int(message.size()) < room ? int(message.size()) : room;
    if (length > 0) std::memcpy(out, message.data(), size_t(length));
    return length;
}

void resetMessageQueues() {
    std::lock_guard<std::mutex> lock(queuesMutex);
    for (MsgQ* q : liveQueues) delete q;
    liveQueues.clear();
}

// Unlike msgQCreate, this checks no limits and leaves `options` at 0; with a `maxMessages` of 0
// the queue would refuse every post.
MsgQ* newQueue(int maxMessages, int maxLength) {
    auto q = std::make_unique<MsgQ>();
    q->maxMessages = maxMessages;
    q->maxLength = maxLength;
    std::lock_guard<std::mutex> lock(queuesMutex);
    MsgQ* raw = q.release();
    liveQueues.insert(raw);
    return raw;
}

void deleteQueue(MsgQ* queue) {
    std::lock_guard<std::mutex> lock(queuesMutex);
    if (!live(queue)) return;
    liveQueues.erase(queue);
    delete queue;
}

extern "C" {

MsgQ* msgQCreate(int maxMessages, int maxLength, int options) {
    if (hostCallFails("msgQCreate")) return nullptr;
    if (maxMessages <= 0 || maxLength <= 0 || maxMessages > 100000 || maxLength > 65536) return nullptr;
    auto q = std::make_unique<MsgQ>();
    q->maxMessages = maxMessages;
    q->maxLength = maxLength;
    q->options = uint32_t(options);
    std::lock_guard<std::mutex> lock(queuesMutex);
    MsgQ* raw = q.release();
    liveQueues.insert(raw);
    return raw;
}

int msgQDelete(MsgQ* queue) {
    countHostCall("msgQDelete");
    std::lock_guard<std::mutex> lock(queuesMutex);
    MsgQ* q = live(queue);
    if (!q) return -1;
    liveQueues.erase(q);
    delete q;
    return 0;
}

int msgQInfoGet(MsgQ* queue, MsgQInfo* info) {
    if (hostCallFails("msgQInfoGet")) return -1;
    if (!info) return -1;
    std::lock_guard<std::mutex> lock(queuesMutex);
    MsgQ* q = live(queue);
    if (!q) return -1;
    info->messageCount = uint32_t(q->messages.size());
    info->waitingTasks = 0;
    info->sendTimeouts = 0;
    info->receiveTimeouts = 0;
    info->options = q->options;
    info->maxMessages = uint32_t(q->maxMessages);
    info->maxLength = uint32_t(q->maxLength);
    // Ends the life of the pointers handed out by the previous call for this queue.
    q->infoCopies.clear();
    // `messageListMax` is set by the caller. With 3 messages queued and room for 2, the two oldest
    // are listed while messageCount still says 3.
    size_t listed = info->messageListMax < q->messages.size() ? info->messageListMax : q->messages.size();
    for (size_t i = 0; i < listed; ++i) {
        // Copies stay readable after the message itself is taken. When infoCopies grows, the inner
        // vectors are moved and keep their buffers, so pointers already listed remain good.
        q->infoCopies.push_back(q->messages[i]);
        if (info->messageList) info->messageList[i] = q->infoCopies.back().data();
        if (info->lengthList) info->lengthList[i] = int32_t(q->infoCopies.back().size());
    }
    return 0;
}

}  // extern "C"
