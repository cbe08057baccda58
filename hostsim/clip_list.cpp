// The host project's clips as the scene list and the main program hand them
// out, and the tool library's hardware status.
#include <deque>

#include "host/kdtl.h"
#include "host/main.h"
#include "host/nsl.h"
#include "hostsim/host_state.h"
#include "hostsim/text16.h"

// A clip record names the clip by its position in the host project; records
// are made on first use and kept, so a record stays a valid pointer even
// when the host project is loaded again.
struct AVRecord {
    size_t index;
    std::u16string name;
};

namespace {

constexpr int32_t ACTIVE_PROJECT = 1;

std::deque<AVRecord> records;  // guarded by hostMutex

// Both with hostMutex held.
AVRecord* recordAt(size_t index) {
    if (index >= hostProject().clips.size()) return nullptr;
    while (records.size() <= index) records.push_back(AVRecord{records.size(), {}});
    return &records[index];
}

const HostClip* clipOf(const AVRecord* record) {
    if (!record || record->index >= records.size() || &records[record->index] != record) return nullptr;
    const auto& clips = hostProject().clips;
    return record->index < clips.size() ? &clips[record->index] : nullptr;
}

}  // namespace

extern "C" {

AVRecord* nslGetFirstScene(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return recordAt(0);
}

AVRecord* nslGetNextScene(const AVRecord* clip) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return clipOf(clip) ? recordAt(clip->index + 1) : nullptr;
}

uint32_t nslAVRecordGetUniqueID(const AVRecord* clip) {
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostClip* found = clipOf(clip);
    return found ? found->id : 0;
}

int32_t nslGetTrimmedAVRecordLength(const AVRecord* clip) {
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostClip* found = clipOf(clip);
    return found ? found->trimmedLength : 0;
}

int32_t nslGetVideoFrameOffset(const AVRecord* clip, int32_t frame) {
    if (hostCallFails("nslGetVideoFrameOffset")) return -1;
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostClip* found = clipOf(clip);
    if (!found || frame < 0 || frame >= found->trimmedLength) return -1;
    return found->videoFrameOffset + frame;
}

int32_t nslAVRecordGetReferenceFrame(const AVRecord* clip) {
    if (hostCallFails("nslAVRecordGetReferenceFrame")) return -1;
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostClip* found = clipOf(clip);
    if (!found || found->referenceFrame < 0 || found->referenceFrame >= found->trimmedLength) return -1;
    return found->videoFrameOffset + found->referenceFrame;
}

const char16_t* nslGetAVRecordName(const AVRecord* clip) {
    static const char16_t none[] = u"";
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostClip* found = clipOf(clip);
    if (!found) return none;
    AVRecord& record = records[clip->index];
    // Rewritten only when the name changed, so that a text handed out
    // before stays valid for as long as the clip keeps its name.
    std::u16string name = utf8ToUtf16(found->name);
    if (record.name != name) record.name = name;
    return record.name.c_str();
}

int32_t mainGetActiveProjectNumber(int32_t) { return ACTIVE_PROJECT; }

AVRecord* mainGetAVRecordFromId(uint32_t uniqueId, int32_t projectNumber) {
    if (hostCallFails("mainGetAVRecordFromId") || projectNumber != ACTIVE_PROJECT) return nullptr;
    std::lock_guard<std::mutex> lock(hostMutex());
    const auto& clips = hostProject().clips;
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].id == uniqueId) return recordAt(i);
    return nullptr;
}

uint32_t kdtlGetHardwareStatus(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return uint32_t(hostProject().hardwareStatus) & 0xFF;
}

}  // extern "C"
