#include "model/project_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/kdtl.h"
#include "host/main.h"
#include "host/op.h"
#include "host/vg.h"
#include "model/byte_io.h"
#include "model/editor_state.h"
#include "model/home_path.h"
#include "model/layer_rules.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/project_records.h"
#include "model/record_layout.h"
#include "model/regular_file.h"
#include "model/save_temporaries.h"
#include "model/state.h"

int buildProjectFileName() {
    projectFileName[0] = 0;
    if (isLongEffect) {
        const char* name = opGetCustomPrefsName(operatorId, PREFS_FOLDER, PROJECT_FILE_EXTENSION, 0);
        if (!name) return 0;
        // A name that leads out of the project folder is never used.
        if (!isPlainNameInFolder(name, PREFS_FOLDER)) return -1;
        if (std::strlen(name) >= sizeof projectFileName) {
            LOG_ERROR();
            return 0;
        }
        std::strcpy(projectFileName, name);
        return 0;
    }
    std::snprintf(projectFileName, sizeof projectFileName, "%s%08lx_gl.vo4", PREFS_FOLDER,
                  static_cast<unsigned long>(mainGetActSceneID()));
    return 0;
}

void makeDefaultProject() {
    freeProjectLayers(&project);
    project.version = PROJECT_FORMAT_VERSION;
    storedEffectLength = effectLength;
    project.uniqueId = kdtlGetUniqueID();
    project.outlineWhileScrubbing = 1;
    project.showLayerNumbers = 1;
    project.snapPosition = project.snapSize = project.snapRotation = 0;
    project.positionGrid[0] = project.positionGrid[1] = 10;
    project.sizeGrid[0] = project.sizeGrid[1] = 10;
    project.rotationStep = 10;
    if (isLongEffect) {
        project.background.kind = BACKGROUND_STORYBOARD;
        project.background.clipId = 0;
    } else {
        project.background.kind = BACKGROUND_CLIP;
        project.background.clipId = mainGetActSceneID();
    }
    project.background.fit = FIT_COVER;
    project.background.zoom = 0;
    project.background.pan[0] = project.background.pan[1] = -1;
    project.background.stillChosen = 0;
    project.background.animationChosen = 0;
    project.background.colour = vgRGB2YUV(255);
    editorState.currentLayer = nullptr;
    editorState.currentKeyframe = nullptr;
    editorState.currentFrame = 0;
}

namespace {

// The element at a 0-based position, or null beyond the list.
void* elementAt(const ListHead* list, uint32_t position) {
    void* element = lstGetFirst(list);
    for (uint32_t i = 0; element && i < position; ++i) element = lstGetNext(element);
    return element;
}

void selectStoredPositions(uint32_t layerPosition, uint32_t keyframePosition) {
    editorState.currentLayer = static_cast<Layer*>(elementAt(&project.layers, layerPosition));
    editorState.currentKeyframe = nullptr;
    editorState.currentFrame = 0;
    if (!editorState.currentLayer) return;
    editorState.currentKeyframe =
        static_cast<Keyframe*>(elementAt(&editorState.currentLayer->keyframes, keyframePosition));
    if (!editorState.currentKeyframe)
        editorState.currentKeyframe = static_cast<Keyframe*>(lstGetFirst(&editorState.currentLayer->keyframes));
    if (editorState.currentKeyframe) editorState.currentFrame = editorState.currentKeyframe->frame;
}

// The number of elements before `element`, or the list's count when it is
// not in the list.
uint32_t positionInList(const ListHead* list, const void* element) {
    uint32_t position = 0;
    for (const void* e = lstGetFirst(list); e; e = lstGetNext(e), ++position)
        if (e == element) return position;
    return position;
}

ProjectFileStatus statusOf(RecordReadResult result) {
    switch (result) {
    case RecordReadResult::READ: return PROJECT_FILE_READ;
    case RecordReadResult::NO_MEMORY: return PROJECT_FILE_NO_MEMORY;
    case RecordReadResult::SHORT:
    case RecordReadResult::DAMAGED: break;
    }
    return PROJECT_FILE_DAMAGED;
}

// The stored positions are left 0: reading must not look at the selection,
// which may point at layers already freed.
ProjectFileHeader headerWithoutPositions(uint32_t lengthToStore) {
    ProjectFileHeader header;
    header.project = project;
    lstInit(&header.project.layers);  // the header never holds the layers
    header.effectLength = lengthToStore;
    header.activeTab = editorState.activeTab;
    header.currentLayer = header.currentKeyframe = 0;
    return header;
}

// Reads the header and then the layers into `header` (its project's layer
// list, empty before); `refusal` as in ReadContext.
RecordReadResult readProjectRecords(ByteReader& in, ProjectFileHeader* header, const char** refusal) {
    // The header is the same in every format.
    RecordReadResult result = readRecord(in, PROJECT_HEADER_RECORD, header, ReadContext{UINT32_MAX, 0, refusal});
    if (result != RecordReadResult::READ) return result;
    const ReadContext context{header->project.version, header->effectLength, refusal};
    return readRecord(in, PROJECT_LAYERS_RECORD, &header->project, context);
}

// Why a written file is not one a save may leave, or null: the reader
// refuses it, or a layer breaks a rule the start-up would have to repair.
// Read into records of its own: the project and the editor stay as they are.
const char* projectFileRefusal(FILE* file) {
    ByteReader in(file);
    ProjectFileHeader header = headerWithoutPositions(storedEffectLength);
    const char* reason = nullptr;
    const RecordReadResult result = readProjectRecords(in, &header, &reason);
    int layerIndex = -1;
    if (result == RecordReadResult::READ)
        reason = projectRuleBreak(header.effectLength, &header.project.layers, &layerIndex);
    freeProjectLayers(&header.project);
    return result == RecordReadResult::READ ? reason : readRefusal(result, reason);
}

}  // namespace

ProjectFileHeader projectFileHeader(uint32_t lengthToStore) {
    ProjectFileHeader header = headerWithoutPositions(lengthToStore);
    header.currentLayer = positionInList(&project.layers, editorState.currentLayer);
    header.currentKeyframe = editorState.currentLayer
                                 ? positionInList(&editorState.currentLayer->keyframes, editorState.currentKeyframe)
                                 : 0;
    return header;
}

void applyProjectFileHeader(const ProjectFileHeader& header) {
    ListHead layers = project.layers;
    project = header.project;
    project.layers = layers;
    storedEffectLength = header.effectLength;
    editorState.activeTab = header.activeTab;
}

const char* projectRuleBreak(uint32_t storedLength, const ListHead* layers, int* layerIndex) {
    *layerIndex = -1;
    if (const char* reason = storedLengthDamage(storedLength)) return reason;
    int index = 0;
    for (const Layer* layer = static_cast<const Layer*>(lstGetFirst(layers)); layer;
         layer = static_cast<const Layer*>(lstGetNext(layer)), ++index) {
        if (const char* reason = layerRuleBreak(layer, storedLength)) {
            *layerIndex = index;
            return reason;
        }
    }
    return nullptr;
}

ProjectFileStatus readProjectFile(const char* path) {
    freeProjectLayers(&project);
    FILE* file = nullptr;
    switch (openRegularFile(path, "r+b", &file)) {
    case FileOpening::OPENED: break;
    case FileOpening::MISSING: return PROJECT_FILE_MISSING;
    case FileOpening::NOT_REGULAR: return PROJECT_FILE_NOT_FILE;
    }
    ProjectFileStatus status = readProjectFrom(file);
    std::fclose(file);
    return status;
}

ProjectFileStatus readProjectFrom(FILE* file) {
    freeProjectLayers(&project);
    ByteReader in(file);
    // Fields are read into a copy of the header, so that what is not read
    // whole keeps what it held.
    ProjectFileHeader header = headerWithoutPositions(storedEffectLength);
    RecordReadResult result = readProjectRecords(in, &header, nullptr);
    applyProjectFileHeader(header);
    project.layers = header.project.layers;
    ProjectFileStatus status = statusOf(result);
    if (status != PROJECT_FILE_READ) {
        LOG_ERROR();
        freeProjectLayers(&project);
        return status;
    }
    selectStoredPositions(header.currentLayer, header.currentKeyframe);
    return status;
}

int loadProjectFile() {
    freeProjectLayers(&project);
    char path[MODULE_PATH_SIZE] = "";
    ProjectFileStatus status = PROJECT_FILE_MISSING;
    if (projectFileName[0] && makeHomePath(path, sizeof path, projectFileName)) {
        removeStaleSaveTemporaries(path);
        status = readProjectFile(path);
    }
    // Nothing of the user's is in it: the next save replaces it if it can.
    if (status == PROJECT_FILE_NOT_FILE) LOG_ERROR_SAYING("the project file is not a regular file");
    if (status == PROJECT_FILE_DAMAGED) {
        // Keep the user's only copy out of the way of the next save.
        char kept[MODULE_PATH_SIZE + 16];
        std::snprintf(kept, sizeof kept, "%s%s", path, DAMAGED_FILE_SUFFIX);
        if (std::rename(path, kept) != 0) LOG_WARNING();
    }
    if (status != PROJECT_FILE_READ) makeDefaultProject();
    return 0;
}

int writeProjectFile(const char* path) {
    project.version = PROJECT_FORMAT_VERSION;
    // A project file that may not be written stays as it is.
    struct stat old;
    bool replacing = ::stat(path, &old) == 0;
    if (replacing && ::access(path, W_OK) != 0) {
        const int error = errno;
        LOG_ERROR_SAYING(writeFailureReason(error));
        errno = error;
        return -1;
    }
    return writeFileReplacing(
        path,
        [](ByteWriter& out, const void*) {
            const ProjectFileHeader header = projectFileHeader(effectLength);
            writeRecord(out, PROJECT_HEADER_RECORD, &header);
            writeRecord(out, PROJECT_LAYERS_RECORD, &project);
        },
        nullptr, projectFileRefusal);
}

int saveProjectFile() {
    project.version = PROJECT_FORMAT_VERSION;
    char path[MODULE_PATH_SIZE];
    if (!projectFileName[0]) {
        LOG_ERROR_SAYING("the project has no file name");
        return -1;
    }
    if (!makeHomePath(path, sizeof path, projectFileName)) {
        LOG_ERROR_SAYING("the project file's path is too long");
        return -1;
    }
    return writeProjectFile(path);
}
