#include "plugin/editor_startup.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/res.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "model/archive_save.h"
#include "model/catalog_numbers.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/home_path.h"
#include "model/log.h"
#include "model/motion_path.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/length_adapt.h"
#include "plugin/render_startup.h"
#include "plugin/validation.h"
#include "render/canvas_overlay.h"
#include "render/keyframe_rules.h"
#include "render/undo_history.h"

EditorStartup editorStartup;

const char* const moduleFolders[MODULE_FOLDER_COUNT] = {
    "/programs/vornimate4",
    "/programs/vornimate4/prefs/",
    "/programs/vornimate4/archives",
    "/programs/vornimate4/archives/comp",
    "/programs/vornimate4/archives/move",
};

namespace {

constexpr int EDITOR_QUEUE_MESSAGES = 100;
constexpr int GUI_MESSAGE_SIZE = 44;

// What an earlier start-up or render left behind is released, not merely
// forgotten, so the reset neither leaks nor leaves a stale handle for the
// clean-up.
void releaseSessionResources() {
    if (editorMessageQueue) msgQDelete(editorMessageQueue);
    editorMessageQueue = nullptr;
    if (renderTables.catalogImages) resFreeImages(renderTables.catalogImages);
    renderTables.catalogImages = nullptr;
    if (renderTables.stringCatalog) resFreeStrings(renderTables.stringCatalog);
    renderTables.stringCatalog = nullptr;
    if (renderTables.brushMask) opFreeImage(renderTables.brushMask);
    renderTables.brushMask = nullptr;
}

void resetEditorStartState() {
    clearUndoHistory();
    editorState = EditorState{};
    releaseSessionResources();
    editorStartup = EditorStartup{};
    projectFileName[0] = 0;
    isLongEffect = 0;
    callResetEditorSession();
}

bool outsideFrame(const Keyframe* keyframe) {
    return keyframe->x < 0 || keyframe->x >= frameWidth || keyframe->y < 0 || keyframe->y >= frameHeight;
}

void adaptToEffectLength() {
    if (effectLength < storedEffectLength) {
        shrinkProject(storedEffectLength, effectLength, LengthAdaptMode(callAskShorterEffectMode()));
        Layer* first = static_cast<Layer*>(lstGetFirst(&project.layers));
        editorState.currentLayer = first;
        editorState.currentKeyframe = first ? static_cast<Keyframe*>(lstGetFirst(&first->keyframes)) : nullptr;
    } else if (effectLength > storedEffectLength) {
        growProject(storedEffectLength, effectLength, LengthAdaptMode(callAskLongerEffectMode()));
    }
}

// Makes the folder and those of its parents below the first `keep`
// characters (the home directory) that are missing; one that exists
// already counts as made.
bool makeFolder(char* path, size_t keep) {
    for (size_t i = keep + 1; path[i]; ++i) {
        if (path[i] != '/') continue;
        path[i] = 0;
        bool made = mkdir(path, 0777) == 0 || errno == EEXIST;
        path[i] = '/';
        if (!made) return false;
    }
    return mkdir(path, 0777) == 0 || errno == EEXIST;
}

}  // namespace

void showCatalogMessage(int textNumber) {
    TextRequestRecord request = {};
    request.title = resGetString(renderTables.stringCatalog, STRING_PLUGIN_NAME);
    request.text = resGetString(renderTables.stringCatalog, textNumber);
    request.flags = 1;
    vreqTextRequest(&request);
}

int saveProjectFileOrSaySo(int failedTextNumber) {
    // The save logged why it failed.
    if (saveProjectFile() == 0) return 0;
    showCatalogMessage(failedTextNumber);
    return -1;
}

int makeModuleFolders() {
    for (const char* folder : moduleFolders) {
        char path[MODULE_PATH_SIZE];
        if (!makeHomePath(path, sizeof path, folder)) {
            LOG_WARNING();
            return -1;
        }
        if (!makeFolder(path, std::strlen(path) - std::strlen(folder))) {
            LOG_WARNING();
            return -1;
        }
    }
    return 0;
}

void screenSizeClass() {
    int16_t width = vgGetScreenWidth();
    canvasOverlay.overlaySizeClass = width <= 1024 ? 2 : width <= 1280 ? 3 : width <= 1920 ? 4 : 7;
    canvasOverlay.dashLength = 20;
}

int startEditorSession(const OperatorCall* call) {
    // Reset first: a clean-up after any failure below then finds only what
    // this start-up made.
    resetEditorStartState();
    if (makeModuleFolders() != 0) return -1;
    // As the project file's are when it is loaded below.
    removeStaleArchiveTemporaries();
    screenSizeClass();

    renderTables.stringCatalog = resLoadStrings("vornimate4");
    if (!renderTables.stringCatalog) {
        LOG_ERROR();
        return -1;
    }
    renderTables.catalogImages = resLoadImages("vornimate4");
    if (!renderTables.catalogImages) {
        LOG_ERROR();
        return -1;
    }
    // The tracking tab's picture sizes its picture box.
    if (const CatalogPicture* tab = resGetImage(renderTables.catalogImages, PICTURE_TRACKING_RESULTS)) {
        tabPictureSize[0] = tab->width;
        tabPictureSize[1] = tab->height;
    }
    opCalcDims(&tabPictureSize[0], &tabPictureSize[1], 1000, 1000, vgGetFontHeight(), vgGetPixelAspect(4), 4);

    editorMessageQueue = msgQCreate(EDITOR_QUEUE_MESSAGES, GUI_MESSAGE_SIZE, 0);
    if (!editorMessageQueue) {
        LOG_ERROR();
        return -1;
    }
    if (call->effectFields == 0) {
        showCatalogMessage(STRING_EMPTY_EFFECT);
        return -1;
    }
    operatorId = call->operatorId;
    if (operatorId == 0) {
        LOG_ERROR();
        return -1;
    }
    if (call->longEffectWord == 0) {
        isLongEffect = 1;
        if (findLongEffectPosition() != 0) return -1;
    }
    if (buildProjectFileName() != 0) return -1;
    switch (takeFrameSize(call)) {
    case FrameSizeResult::Taken: break;
    case FrameSizeResult::Failed: return -1;
    case FrameSizeResult::TooShort: showCatalogMessage(STRING_SHORT_EFFECT); return -1;
    }

    loadProjectFile();
    validateProjectReferences();
    // A file the reader takes may break the layer rules that a save keeps
    // (an older save, a file written by another tool): repaired before a cut
    // to a shorter effect builds the path; the adaptation keeps them.
    if (normaliseProjectKeyframes()) editorState.projectModified = 1;
    adaptToEffectLength();
    if (editorState.currentKeyframe && outsideFrame(editorState.currentKeyframe)) editorState.zoomOutView = 1;
    return buildBrushMask();
}

void endEditorSession() {
    freeProjectLayers(&project);
    clearUndoHistory();
    releaseSessionResources();
}
