// The host's preview: it plays the effect by calling the operator itself,
// re-entrantly from inside the operator's own editor call, and takes over
// every picture the operator puts. The stand-in writes them out when asked.
#include <cstdio>
#include <mutex>

#include "host/op.h"
#include "hostsim/control.h"
#include "hostsim/host_state.h"
#include "hostsim/pictures.h"

namespace {

struct PreviewState {
    int32_t (*action)(OperatorCall*) = nullptr;
    std::string folder;
    std::function<void(uint32_t, const OpImage*)> observer;
    std::vector<HsPreviewRun> runs;
};

std::mutex previewMutex;
PreviewState preview;

std::string pictureName(const std::string& folder, uint32_t field) {
    char name[32];
    std::snprintf(name, sizeof name, "/preview_%04u.png", field);
    return folder + name;
}

}  // namespace

int opPreview(int) {
    if (hostCallFails("opPreview")) return -1;
    int32_t (*action)(OperatorCall*) = nullptr;
    std::string folder;
    std::function<void(uint32_t, const OpImage*)> observer;
    {
        std::lock_guard<std::mutex> lock(previewMutex);
        action = preview.action;
        folder = preview.folder;
        observer = preview.observer;
    }
    if (!action) return -1;

    // The operator runs without any lock held: it calls the host back.
    HsPreviewRun run;
    OperatorCall init = hsMakeCall(1);
    run.initAnswer = action(&init);
    if (run.initAnswer == 0) {
        run.fields = hsEffect().fields;
        for (uint32_t field = 0; field < run.fields; ++field) {
            const size_t before = putFieldCount();
            OperatorCall render = hsMakeCall(3, field);
            if (action(&render) != 0) ++run.failedFields;
            std::vector<OpImage*> put = takePutFieldsFrom(before);
            const OpImage* picture = put.empty() ? nullptr : put.back();
            if (picture) {
                ++run.pictures;
                if (!folder.empty()) {
                    const std::string path = pictureName(folder, field);
                    if (hsWritePicturePng(picture, path)) run.written.push_back(path);
                }
            }
            if (observer) observer(field, picture);
            for (OpImage* taken : put) opFreeImage(taken);
        }
    }
    // The host ends every playback it started, also one whose start failed.
    OperatorCall exit = hsMakeCall(2);
    run.exitAnswer = action(&exit);
    {
        std::lock_guard<std::mutex> lock(previewMutex);
        preview.runs.push_back(run);
    }
    return run.initAnswer == 0 ? 0 : -1;
}

void hsSetPreviewOperator(int32_t (*action)(OperatorCall*)) {
    std::lock_guard<std::mutex> lock(previewMutex);
    preview.action = action;
}

void hsSetPreviewFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(previewMutex);
    preview.folder = folder;
}

void hsSetPreviewObserver(std::function<void(uint32_t field, const OpImage* picture)> observer) {
    std::lock_guard<std::mutex> lock(previewMutex);
    preview.observer = std::move(observer);
}

std::vector<HsPreviewRun> hsPreviews() {
    std::lock_guard<std::mutex> lock(previewMutex);
    return preview.runs;
}

void resetPreview() {
    std::lock_guard<std::mutex> lock(previewMutex);
    preview.observer = nullptr;
    preview.runs.clear();
}
