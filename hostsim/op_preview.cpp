// The host's preview: it plays the effect by calling the operator itself,
// re-entrantly from inside the operator's own editor call, and takes over
// every picture the operator puts. The stand-in writes them out when asked.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "host/op.h"
#include "hostsim/control.h"
#include "hostsim/gui_model.h"
#include "hostsim/host_state.h"
#include "hostsim/pictures.h"

namespace {

struct PreviewState {
    int32_t (*action)(OperatorCall*) = nullptr;
    std::string folder;
    std::function<void(uint32_t, const OpImage*)> observer;
    std::function<bool(const HsPreviewFrame&)> player;
    std::vector<HsPreviewRun> runs;
};

std::mutex previewMutex;
PreviewState preview;

std::string pictureName(const std::string& folder, uint32_t field) {
    char name[32];
    std::snprintf(name, sizeof name, "/preview_%04u.png", field);
    return folder + name;
}

// One field at the effect's rate: 50 fields a second for 576-line frames,
// 60000/1001 for the 480 and 486-line ones.
double fieldSeconds() {
    std::lock_guard<std::mutex> lock(hostMutex());
    int lines = hostProject().frameHeight;
    return lines == 480 || lines == 486 ? 1001.0 / 60000.0 : 1.0 / 50.0;
}

}  // namespace

// The picture is converted once here, outside the GUI lock, into a buffer
// kept from field to field; the drawing scales it straight into the screen
// it draws.
void hsShowPreviewPicture(const OpImage* picture, uint32_t field, uint32_t fields) {
    thread_local std::vector<uint32_t> converted;  // the GUI's previous buffer, swapped back: no allocation
    int width = 0, height = 0;
    const bool shown = picture && (picture->kind == OP_KIND_COLOUR || picture->kind == OP_KIND_MASK) && picture->data &&
                       picture->width > 0 && picture->height > 0;
    if (shown) {
        converted.resize(size_t(picture->width) * size_t(picture->height));
        cv::Mat bgra(picture->height, picture->width, CV_8UC4, converted.data());
        // A mask shows as grey, white where it keeps everything.
        if (picture->kind == OP_KIND_MASK) cv::cvtColor(pictureMat(picture), bgra, cv::COLOR_GRAY2BGRA);
        else hsColourPictureToOpaqueBgra(picture, &bgra);
        const int screenWidth = vgGetScreenWidth(), screenHeight = vgGetScreenHeight() - GUI_FONT_HEIGHT - 8;
        const double displayAspect = std::max(1, vgGetPixelAspect(4));
        const double shownWidth = picture->width * double(std::max<int>(1, picture->aspect)) / displayAspect;
        const double scale = std::min(screenWidth / shownWidth, double(screenHeight) / picture->height);
        width = std::max(1, int(shownWidth * scale));
        height = std::max(1, int(picture->height * scale));
    }
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiState& s = guiState();
    s.previewArgb.swap(converted);
    if (!shown) s.previewArgb.clear();
    s.previewPictureWidth = shown ? picture->width : 0;
    s.previewPictureHeight = shown ? picture->height : 0;
    s.previewWidth = width;
    s.previewHeight = height;
    s.previewCaption.clear();
    if (picture || field < fields) {
        char caption[128];
        std::snprintf(caption, sizeof caption, "Preview: field %u of %u   (Escape or a click stops it)", field, fields);
        s.previewCaption = std::u16string(caption, caption + std::strlen(caption));
    }
    noteGuiChange();
}

int opPreview(int) {
    if (hostCallFails("opPreview")) return -1;
    int32_t (*action)(OperatorCall*) = nullptr;
    std::string folder;
    std::function<void(uint32_t, const OpImage*)> observer;
    std::function<bool(const HsPreviewFrame&)> player;
    {
        std::lock_guard<std::mutex> lock(previewMutex);
        action = preview.action;
        folder = preview.folder;
        observer = preview.observer;
        player = preview.player;
    }
    if (!action) return -1;

    // The operator runs without any lock held: it calls the host back.
    HsPreviewRun run;
    OperatorCall init = hsMakeCall(OP_ACTION_INIT);
    run.initAnswer = action(&init);
    if (run.initAnswer == 0) {
        run.fields = hsEffect().fields;
        for (uint32_t field = 0; field < run.fields; ++field) {
            const size_t before = putFieldCount();
            OperatorCall render = hsMakeCall(OP_ACTION_RENDER, field);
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
            bool goOn = true;
            if (player) {
                hsShowPreviewPicture(picture, field, run.fields);
                goOn = player(HsPreviewFrame{field, run.fields, fieldSeconds()});
            }
            for (OpImage* taken : put) freePicture(taken);
            // The field a stop came during was not shown: it is not counted,
            // as the window counts the fields it showed.
            if (!goOn) {
                run.stopped = field + 1 < run.fields;
                break;
            }
            ++run.played;
        }
        if (player) hsShowPreviewPicture(nullptr, run.fields, run.fields);
    }
    // The host ends every playback it started, also one whose start failed.
    OperatorCall exit = hsMakeCall(OP_ACTION_EXIT);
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

void hsSetPreviewPlayer(std::function<bool(const HsPreviewFrame&)> player) {
    std::lock_guard<std::mutex> lock(previewMutex);
    preview.player = std::move(player);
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
    preview.player = nullptr;
    preview.runs.clear();
}
