// The host's main-program services, the storyboard of the scene list, the
// tool library's unique ids and the command parser's current screen.
#include <cstring>

#include "host/kdtl.h"
#include "host/main.h"
#include "host/nsl.h"
#include "host/parser.h"
#include "hostsim/host_state.h"

// Answers the plug-in's questions about the host project and keeps a little state of its own: the
// id counter, the current screen pair and its history. A storyboard walk starts with an allocated
// cursor, which the first-scene call sets and the next-scene call advances; the scene info then
// yields a long-effect handle that the two LongFX getters resolve. Functions that touch the
// project or the shared state hold the host lock meanwhile. A cursor holds just an index, -1 until
// it is set, and its caller frees it.
struct SBScene {
    int index;
};

namespace {
HostInfo hostInfo;
uint32_t nextUniqueId = 0x00010000;
uint32_t screenFirst = 0, screenSecond = 0;
std::vector<std::pair<uint32_t, uint32_t>> screenHistory;

// Long-effect handles are 32-bit tokens: the scene's position + 1.
const HostScene* sceneOfHandle(uint32_t handle) {
    const auto& board = hostProject().storyboard;
    if (handle == 0 || handle > board.size()) return nullptr;
    const HostScene& scene = board[handle - 1];
    return scene.hasLongEffect ? &scene : nullptr;
}
}  // namespace

extern "C" {

// Refills one static record and returns its address, so a later call overwrites what an earlier
// caller still points to. Fields not set here stay 0.
const HostInfo* mainGetInfo(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    std::memset(&hostInfo, 0, sizeof hostInfo);
    hostInfo.frameWidth = uint16_t(hostProject().frameWidth);
    // A field has half the frame's lines: a frame height of 576 gives 288.
    hostInfo.fieldHeight = uint16_t(hostProject().frameHeight / 2);
    return &hostInfo;
}

uint32_t mainGetActSceneID(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return hostProject().currentClip;
}

void mainDontInvalidateOperatorAfterOpactionGadgetupWithButton(void) {
    countHostCall("mainDontInvalidateOperatorAfterOpactionGadgetupWithButton");
}

SBScene* nslSBAllocScene(void) {
    if (hostCallFails("nslSBAllocScene")) return nullptr;
    return new SBScene{-1};
}

void nslSBFreeScene(SBScene* cursor) { delete cursor; }

int nslSBGetFirstScene(SBScene* cursor) {
    // hostCallFails stands first so that the call is counted even when the cursor is null.
    if (hostCallFails("nslSBGetFirstScene") || !cursor) return -1;
    std::lock_guard<std::mutex> lock(hostMutex());
    if (hostProject().storyboard.empty()) return -1;
    cursor->index = 0;
    return 0;
}

int nslSBGetNextScene(SBScene* from, SBScene* to) {
    if (hostCallFails("nslSBGetNextScene") || !from || !to) return -1;
    std::lock_guard<std::mutex> lock(hostMutex());
    // Worked out before the target is written, so both arguments may be the same cursor. On
    // failure the target keeps its index, and a cursor still at -1 cannot be advanced.
    int next = from->index + 1;
    if (from->index < 0 || size_t(next) >= hostProject().storyboard.size()) return -1;
    to->index = next;
    return 0;
}

int nslSBGetSceneInfo(SBScene* cursor, SceneInfo* info) {
    if (!cursor || !info) return -1;
    // Cleared before the index is checked: a failed call leaves zeros, and a longEffect of 0 means
    // the scene has none.
    std::memset(info, 0, sizeof *info);
    std::lock_guard<std::mutex> lock(hostMutex());
    const auto& board = hostProject().storyboard;
    if (cursor->index < 0 || size_t(cursor->index) >= board.size()) return -1;
    if (board[size_t(cursor->index)].hasLongEffect) info->longEffect = uint32_t(cursor->index + 1);
    return 0;
}

uint32_t nslSBLongFXGetOperator(uint32_t longEffect) {
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostScene* scene = sceneOfHandle(longEffect);
    return scene ? scene->longEffectOperator : 0;
}

uint32_t nslSBLongFXGetAbsolutePos(uint32_t longEffect) {
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostScene* scene = sceneOfHandle(longEffect);
    return scene ? scene->longEffectPosition : 0;
}

// The finished storyboard is its scenes' clips laid end to end, each for its
// trimmed length; a scene whose clip is missing or empty shows nothing.
int32_t nslSBGetFinalFrame(uint32_t absoluteFrame, int32_t) {
    if (hostCallFails("nslSBGetFinalFrame")) return -1;
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostProject& host = hostProject();
    // With clips of 50 and 30 frames, frame 60 leaves 10 after the first; if the second has a
    // videoFrameOffset of 5, the answer is field 2 * (5 + 10) = 30.
    int64_t remaining = absoluteFrame;
    for (const HostScene& scene : host.storyboard) {
        for (const HostClip& clip : host.clips) {
            if (clip.id != scene.clipId || clip.trimmedLength <= 0) continue;
            if (remaining < clip.trimmedLength) {
                int64_t field = 2 * (int64_t(clip.videoFrameOffset) + remaining);
                // The field number is even, so INT32_MAX - 1 is the largest that int32_t can hold.
                return field < 0 || field > INT32_MAX - 1 ? -1 : int32_t(field);
            }
            remaining -= clip.trimmedLength;
            // The first usable clip with the scene's id counts; a second with the same id must not
            // be subtracted again.
            break;
        }
    }
    return -1;
}

uint32_t kdtlGetUniqueID(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return nextUniqueId++;
}

void parserGetCurrentScreen(uint32_t* first, uint32_t* second) {
    std::lock_guard<std::mutex> lock(hostMutex());
    if (first) *first = screenFirst;
    if (second) *second = screenSecond;
}

void parserSetCurrentScreen(uint32_t first, uint32_t second) {
    std::lock_guard<std::mutex> lock(hostMutex());
    screenFirst = first;
    screenSecond = second;
    // Setting the same pair again adds another entry.
    screenHistory.emplace_back(first, second);
}

}  // extern "C"

void hsCurrentScreen(uint32_t* first, uint32_t* second) { parserGetCurrentScreen(first, second); }

std::vector<std::pair<uint32_t, uint32_t>> hsScreenHistory() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return screenHistory;
}

// Ids restart at 0x00010000 and so repeat those given before the reset.
void resetSceneList() {
    std::lock_guard<std::mutex> lock(hostMutex());
    nextUniqueId = 0x00010000;
    screenFirst = 0x10;
    screenSecond = 0x20;
    screenHistory.clear();
}
