/*
 * Names, loads, saves and defaults the project, which lives in the globals project and
 * editorState. Loading reads a header, then layer blocks with their keyframes and tracking
 * results, and finally turns stored list positions back into selection pointers. If the read does
 * not succeed, the project is replaced by defaults. Saving writes the same fields in the same
 * order to a temporary file and renames it over the target. The format has no field tags, so a
 * change to a reader or writer must be matched in its counterpart, with a version test for older
 * files.
 */
#include "vornimate4/project_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/kdtl.h"
#include "host/main.h"
#include "host/op.h"
#include "host/vg.h"
#include "vornimate4/byte_io.h"
#include "vornimate4/editor_state.h"
#include "vornimate4/home_path.h"
#include "vornimate4/log.h"
#include "vornimate4/memory.h"
#include "vornimate4/state.h"

// Fills projectFileName, which loadProjectFile and saveProjectFile depend on. It stays empty when
// no name is available or the name is too long; loading then falls back to defaults and saving
// fails.
void buildProjectFileName() {
    projectFileName[0] = 0;
    if (isLongEffect) {
        const char* name = opGetCustomPrefsName(operatorId, PREFS_FOLDER, PROJECT_FILE_EXTENSION, 0);
        if (!name) return;
        // Equality is refused too, because the terminating zero needs a byte of its own.
        if (std::strlen(name) >= sizeof projectFileName) {
            LOG_ERROR();
            return;
        }
        std::strcpy(projectFileName, name);
        return;
    }
    // The scene id becomes at least eight hex digits: 0x1a2b gives 00001a2b_gl.vo4 after the
    // folder.
    std::snprintf(projectFileName, sizeof projectFileName, "%s%08lx_gl.vo4", PREFS_FOLDER,
                  static_cast<unsigned long>(mainGetActSceneID()));
}

// Also repairs the state after a failed read, which may have overwritten part of the header
// fields. The background picture records keep their bytes; clearing the two chosen flags marks
// them as not chosen.
void makeDefaultProject() {
    freeProjectLayers(&project);
    project.version = PROJECT_FORMAT_VERSION;
    // A new project is made for the present length, so the stored and current lengths agree.
    storedEffectLength = effectLength;
    project.uniqueId = kdtlGetUniqueID();
    project.outlineWhileScrubbing = 1;
    project.showLayerNumbers = 1;
    project.snapPosition = project.snapSize = project.snapRotation = 0;
    project.positionGrid[0] = project.positionGrid[1] = 10;
    project.sizeGrid[0] = project.sizeGrid[1] = 10;
    project.rotationStep = 10;
    if (isLongEffect) {
        project.backgroundKind = BACKGROUND_STORYBOARD;
        project.backgroundClipId = 0;
    } else {
        project.backgroundKind = BACKGROUND_CLIP;
        project.backgroundClipId = mainGetActSceneID();
    }
    project.backgroundFit = FIT_COVER;
    project.backgroundZoom = 0;
    project.backgroundPan[0] = project.backgroundPan[1] = -1;
    project.backgroundStillChosen = 0;
    project.backgroundAnimationChosen = 0;
    project.backgroundColour = vgRGB2YUV(255);
    // The layers were freed above, so the selection must not keep pointing into them.
    editorState.currentLayer = nullptr;
    editorState.currentKeyframe = nullptr;
    editorState.currentFrame = 0;
}

namespace {

constexpr int GRID_STEP_MIN = 2, GRID_STEP_MAX = 100;
constexpr uint32_t ROTATION_STEP_MIN = 2, ROTATION_STEP_MAX = 45;
constexpr uint32_t OPAQUE_WHITE_RGBA = 0xFFFFFFFFu;

// ---- reading ----------------------------------------------------------------

// A path read from a file always ends inside its record.
void endPathInRecord(uint8_t* prefsBytes) { prefsBytes[TEXTURE_PREFS_SIZE - 1] = 0; }

void readTexturePrefs(ByteReader& in, TexturePrefs* prefs) {
    in.bytes(prefs->bytes, TEXTURE_PREFS_SIZE);
    endPathInRecord(prefs->bytes);
}

// The background records keep what they held unless they are read whole.
void readBackgroundPrefs(ByteReader& in, TexturePrefs* prefs) {
    TexturePrefs read;
    readTexturePrefs(in, &read);
    if (!in.failed()) *prefs = read;
}

// The stored text may fill its whole field without a terminator, so the last unit is sacrificed: a
// field of `count` units holds at most count - 1 characters.
void readText(ByteReader& in, char16_t* text, size_t count) {
    in.text16(text, count);
    text[count - 1] = 0;
}

// Order and widths are the file format and must match writeKeyframeRecord. Failures are not tested
// here; callers check the reader after the whole record. The tracking anchor uses this layout as
// well.
void readKeyframeRecord(ByteReader& in, Keyframe* k) {
    k->kind = in.i32();
    k->x = in.i16();
    k->y = in.i16();
    k->frame = in.i32();
    k->segmentShape = in.i32();
    k->easeOut = in.i32();
    k->easeIn = in.i32();
    for (int16_t& edge : k->crop) edge = in.i16();
    k->width = in.i16();
    k->height = in.i16();
    k->keepAspect = in.u32();
    k->opacity = in.u32();
    k->rotation = in.f64();
    k->rotationDirection = in.i32();
    k->extraTurns = in.u32();
}

int16_t clampGridStep(int16_t step, bool even) {
    // Clamping comes first, so the step down to an even number cannot leave the range: 1 becomes
    // 2, 3 becomes 2, and 101 becomes 100.
    int value = std::clamp<int>(step, GRID_STEP_MIN, GRID_STEP_MAX);
    if (even && (value & 1)) --value;
    return int16_t(value);
}

// Grid steps and the rotation step snap by division: keep them in their ranges.
void clampGrids() {
    for (int i = 0; i < 2; ++i) {
        project.positionGrid[i] = clampGridStep(project.positionGrid[i], false);
        project.sizeGrid[i] = clampGridStep(project.sizeGrid[i], true);
    }
    project.rotationStep = std::clamp(project.rotationStep, ROTATION_STEP_MIN, ROTATION_STEP_MAX);
}

// A layer the rest of the module could not work with: no keyframe, an empty
// or reversed range, frames outside the stored length, or timed keyframes
// out of order.
bool layerIsDamaged(const Layer* layer, uint32_t storedLength) {
    if (!lstGetFirst(&layer->keyframes)) return true;
    // The start must lie before the end, so a layer spans at least two frames.
    if (layer->startFrame < 0 || layer->startFrame >= layer->endFrame) return true;
    // The cast is sound because the line above has ruled out a negative endFrame. With a stored
    // length of 100, frame 99 is accepted and 100 is not.
    if (uint32_t(layer->endFrame) >= storedLength) return true;
    bool anyTimed = false;
    int32_t previousFrame = 0;
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k))) {
        // The frame numbers of other keyframe kinds are neither checked nor used for the order
        // test.
        if (k->kind != KEYFRAME_TIMED) continue;
        if (k->frame < 0 || uint32_t(k->frame) >= storedLength) return true;
        // Two timed keyframes on one frame count as damage too. Without anyTimed, a first timed
        // keyframe at frame 0 would fail against the initial previousFrame of 0.
        if (anyTimed && k->frame <= previousFrame) return true;
        anyTimed = true;
        previousFrame = k->frame;
    }
    return false;
}

// Reads `count` records of type T and appends each once it is read whole,
// so nothing is sized from the count. False when memory runs out; a short
// read shows in the reader.
template <typename T, typename ReadRecord>
bool readRecordList(ByteReader& in, ListHead* list, uint32_t count, ReadRecord readRecord) {
    // A damaged count, even one in the billions, ends at the first record the file cannot supply.
    for (uint32_t i = 0; i < count && !in.failed(); ++i) {
        T* record = allocRecordOf<T>();
        if (!record) return false;
        readRecord(in, record);
        if (in.failed()) {
            // The record is not in the list yet, so freeing the layer later would not reach it.
            freeRecord(record);
            break;
        }
        lstAddTail(list, record);
    }
    // True after a short read as well: the result speaks for memory alone, and the caller must
    // also ask in.failed().
    return true;
}

void readTrackingResult(ByteReader& in, TrackingResult* r) {
    r->x = in.f64();
    r->y = in.f64();
    r->width = in.f64();
    r->height = in.f64();
}

void readSourceAndText(ByteReader& in, Layer* layer, uint32_t version) {
    layer->uniqueId = in.u32();
    layer->sourceKind = in.i32();
    layer->clipId = in.u32();
    readTexturePrefs(in, &layer->still);
    layer->stillChosen = in.u32();
    readTexturePrefs(in, &layer->animation);
    layer->animationChosen = in.u32();
    layer->colour = in.u32();
    layer->filterKind = in.i32();
    layer->filterStrength = in.i32();
    // Older layer blocks lack these two fields. Reading them anyway would take the caption fields
    // for a tint and shift everything after them.
    if (version > LAST_SHORT_LAYER_FORMAT) {
        layer->tintColour = in.u32();
        layer->filterOutside = in.u32();
    } else {
        layer->tintColour = vgRGB2YUV(OPAQUE_WHITE_RGBA);
        layer->filterOutside = 0;
    }
    layer->captionOn = in.u32();
    layer->textSizeRelative = in.u32();
    readText(in, layer->text, LAYER_TEXT_LENGTH);
    layer->captionPosition = in.i32();
    readText(in, layer->fontName, LAYER_FONT_LENGTH);
    layer->textAbsoluteSize = in.u32();
    layer->textRelativeSize = in.u32();
    in.bytes(layer->titleStyle.bytes, TITLE_STYLE_SIZE);
    // The title style embeds a texture record at this offset, and its path needs the same
    // terminator.
    endPathInRecord(layer->titleStyle.bytes + TITLE_STYLE_TEXTURE);
}

// Each fix-up follows the field it tests, so that the border width is
// fixed while borderOn is still as read.
void readLook(ByteReader& in, Layer* layer) {
    layer->borderOn = in.u32();
    layer->borderFill = in.i32();
    layer->borderColour = in.u32();
    readTexturePrefs(in, &layer->borderTexture);
    layer->borderTextureChosen = in.u32();
    layer->borderWidth = in.u32();
    if (layer->borderOn == 1 && layer->borderWidth == 0) layer->borderWidth = 1;
    layer->softEdge = in.u32();
    layer->shadowSoftness = in.u32();
    layer->reservedSetting = in.u32();
    layer->showPictureOnCanvas = in.u32();
    layer->shadowOn = in.u32();
    layer->shadowColour = in.u32();
    layer->shadowDirection = in.i32();
    layer->shadowDistance = in.u32();
    if (layer->shadowOn == 1 && layer->shadowDistance == 0) layer->shadowDistance = 1;
    layer->shadowUsesOpacity = in.u32();
    layer->shapeMaskOn = in.u32();
    readTexturePrefs(in, &layer->shapeMask);
    layer->shapeMaskChosen = in.u32();
    layer->screenBlend = in.u32();
    // Comes after the width fix-up, so a layer stored with border on, width 0 and screen blend on
    // ends with width 1 and its border off.
    if (layer->screenBlend == 1) layer->borderOn = 0;
}

// Reads one layer block. Null when the file ends early, memory runs out or
// the layer is damaged; *status tells which and one error record is logged.
Layer* readLayerBlock(ByteReader& in, uint32_t version, uint32_t storedLength, ProjectFileStatus* status) {
    Layer* layer = allocRecordOf<Layer>();
    if (!layer) {
        LOG_ERROR();
        *status = PROJECT_FILE_NO_MEMORY;
        return nullptr;
    }
    // Both lists must be valid before anything can fail, because every later failure passes the
    // layer to freeLayer.
    lstInit(&layer->keyframes);
    lstInit(&layer->trackingResults);
    readSourceAndText(in, layer, version);
    readLook(in, layer);
    layer->startFrame = in.i32();
    layer->endFrame = in.i32();
    // The count is read as an argument, before the first record. If that read fails, the loop does
    // not start.
    bool memoryOk = readRecordList<Keyframe>(in, &layer->keyframes, in.u32(), readKeyframeRecord);
    // After running out of memory the reader stands in the middle of a list, so the fields that
    // follow can no longer be located.
    if (memoryOk) {
        for (int16_t& value : layer->trackingRegion) value = in.i16();
        layer->trackingFirstFrame = in.i32();
        layer->trackingLastFrame = in.i32();
        layer->trackerKind = in.i32();
        memoryOk = readRecordList<TrackingResult>(in, &layer->trackingResults, in.u32(), readTrackingResult);
    }
    if (memoryOk) {
        layer->trackingSmoothing = in.i32();
        layer->trackingInterval = in.i32();
        if (layer->trackingInterval == 0) layer->trackingInterval = 1;
        readKeyframeRecord(in, &layer->trackingAnchor);
    }
    // Not stored: the selection frame, the motion path and the marks.
    layer->selectionValid = 0;
    layer->motionPath = nullptr;
    layer->markA = layer->markB = nullptr;

    // The reader is asked first, since a short read leaves memoryOk true. The damage check runs
    // last and so sees completely read layers only.
    if (in.failed()) {
        *status = PROJECT_FILE_DAMAGED;
    } else if (!memoryOk) {
        *status = PROJECT_FILE_NO_MEMORY;
    } else if (layerIsDamaged(layer, storedLength)) {
        *status = PROJECT_FILE_DAMAGED;
    } else {
        return layer;
    }
    LOG_ERROR();
    freeLayer(layer);
    return nullptr;
}

// The element at a 0-based position, or null beyond the list.
void* elementAt(const ListHead* list, uint32_t position) {
    // Position 0 is the first element. In a list of three, position 3 steps past the tail and
    // gives null.
    void* element = lstGetFirst(list);
    for (uint32_t i = 0; element && i < position; ++i) element = lstGetNext(element);
    return element;
}

// Needs the layers in place. writeHeader stores the list's count for "none": with three layers
// that is 3, which finds no layer and restores an empty selection. A keyframe position that finds
// nothing falls back to the layer's first keyframe instead.
void selectStoredPositions(uint32_t layerPosition, uint32_t keyframePosition) {
    editorState.currentLayer = static_cast<Layer*>(elementAt(&project.layers, layerPosition));
    editorState.currentKeyframe = nullptr;
    editorState.currentFrame = 0;
    if (!editorState.currentLayer) return;
    editorState.currentKeyframe =
        static_cast<Keyframe*>(elementAt(&editorState.currentLayer->keyframes, keyframePosition));
    if (!editorState.currentKeyframe)
        editorState.currentKeyframe = static_cast<Keyframe*>(lstGetFirst(&editorState.currentLayer->keyframes));
    // The current frame is not stored; it follows from the selected keyframe.
    if (editorState.currentKeyframe) editorState.currentFrame = editorState.currentKeyframe->frame;
}

// Needs project.version and storedEffectLength from the header, as they steer the layout and the
// frame checks. The result is all or nothing: one bad block frees the layers already read.
ProjectFileStatus readLayers(ByteReader& in) {
    uint32_t layerCount = in.u32();
    // This test also catches a header that ended early, since readProjectFile goes on to here
    // after a failed read.
    if (in.failed()) {
        LOG_ERROR();
        return PROJECT_FILE_DAMAGED;
    }
    for (uint32_t i = 0; i < layerCount; ++i) {
        ProjectFileStatus status = PROJECT_FILE_READ;
        Layer* layer = readLayerBlock(in, project.version, storedEffectLength, &status);
        if (!layer) {
            freeProjectLayers(&project);
            return status;
        }
        lstAddTail(&project.layers, layer);
    }
    return PROJECT_FILE_READ;
}

// ---- writing ----------------------------------------------------------------

void writeKeyframeRecord(ByteWriter& out, const Keyframe* k) {
    out.i32(k->kind);
    out.i16(k->x);
    out.i16(k->y);
    out.i32(k->frame);
    out.i32(k->segmentShape);
    out.i32(k->easeOut);
    out.i32(k->easeIn);
    for (int16_t edge : k->crop) out.i16(edge);
    out.i16(k->width);
    out.i16(k->height);
    out.u32(k->keepAspect);
    out.u32(k->opacity);
    out.f64(k->rotation);
    out.i32(k->rotationDirection);
    out.u32(k->extraTurns);
}

// The number of elements before `element`, or the list's count when it is
// not in the list.
uint32_t positionInList(const ListHead* list, const void* element) {
    uint32_t position = 0;
    // A null element matches nothing and so yields the count, which selectStoredPositions relies
    // on.
    for (const void* e = lstGetFirst(list); e; e = lstGetNext(e), ++position)
        if (e == element) return position;
    return position;
}

void writeHeader(ByteWriter& out) {
    out.u32(project.version);
    // The present length is written, not storedEffectLength. On the next load it becomes
    // storedEffectLength, against which the layers' frames are checked.
    out.u32(effectLength);
    out.u32(project.outlineWhileScrubbing);
    out.u32(project.showLayerNumbers);
    out.u32(project.snapPosition);
    out.u32(project.snapSize);
    out.u32(project.snapRotation);
    out.i16(project.positionGrid[0]);
    out.i16(project.positionGrid[1]);
    out.i16(project.sizeGrid[0]);
    out.i16(project.sizeGrid[1]);
    out.u32(project.rotationStep);
    out.u32(editorState.activeTab);
    out.u32(positionInList(&project.layers, editorState.currentLayer));
    // Without a current layer there is no keyframe list to search, so 0 is written.
    out.u32(editorState.currentLayer ? positionInList(&editorState.currentLayer->keyframes, editorState.currentKeyframe)
                                     : 0);
    out.u32(project.uniqueId);
    out.u32(project.backgroundKind);
    out.u32(project.backgroundFit);
    out.u32(project.backgroundZoom);
    out.i16(project.backgroundPan[0]);
    out.i16(project.backgroundPan[1]);
    out.u32(project.backgroundClipId);
    out.bytes(project.backgroundStill.bytes, TEXTURE_PREFS_SIZE);
    out.u32(project.backgroundStillChosen);
    out.bytes(project.backgroundAnimation.bytes, TEXTURE_PREFS_SIZE);
    out.u32(project.backgroundAnimationChosen);
    out.u32(project.backgroundColour);
    // The layer count closes the header because readLayers starts by reading it.
    out.u32(uint32_t(lstCount(&project.layers)));
}

// Mirrors readSourceAndText, readLook and the rest of readLayerBlock. It writes the current layout
// with tint and filterOutside in every case, so the version in the header must be
// PROJECT_FORMAT_VERSION; writeProjectFile sets it first.
void writeLayerBlock(ByteWriter& out, const Layer* layer) {
    out.u32(layer->uniqueId);
    out.i32(layer->sourceKind);
    out.u32(layer->clipId);
    out.bytes(layer->still.bytes, TEXTURE_PREFS_SIZE);
    out.u32(layer->stillChosen);
    out.bytes(layer->animation.bytes, TEXTURE_PREFS_SIZE);
    out.u32(layer->animationChosen);
    out.u32(layer->colour);
    out.i32(layer->filterKind);
    out.i32(layer->filterStrength);
    out.u32(layer->tintColour);
    out.u32(layer->filterOutside);
    out.u32(layer->captionOn);
    out.u32(layer->textSizeRelative);
    out.text16(layer->text, LAYER_TEXT_LENGTH);
    out.i32(layer->captionPosition);
    out.text16(layer->fontName, LAYER_FONT_LENGTH);
    out.u32(layer->textAbsoluteSize);
    out.u32(layer->textRelativeSize);
    out.bytes(layer->titleStyle.bytes, TITLE_STYLE_SIZE);
    out.u32(layer->borderOn);
    out.i32(layer->borderFill);
    out.u32(layer->borderColour);
    out.bytes(layer->borderTexture.bytes, TEXTURE_PREFS_SIZE);
    out.u32(layer->borderTextureChosen);
    out.u32(layer->borderWidth);
    out.u32(layer->softEdge);
    out.u32(layer->shadowSoftness);
    out.u32(layer->reservedSetting);
    out.u32(layer->showPictureOnCanvas);
    out.u32(layer->shadowOn);
    out.u32(layer->shadowColour);
    out.i32(layer->shadowDirection);
    out.u32(layer->shadowDistance);
    out.u32(layer->shadowUsesOpacity);
    out.u32(layer->shapeMaskOn);
    out.bytes(layer->shapeMask.bytes, TEXTURE_PREFS_SIZE);
    out.u32(layer->shapeMaskChosen);
    out.u32(layer->screenBlend);
    out.i32(layer->startFrame);
    out.i32(layer->endFrame);
    // Counts precede their records, because the reader has no end marker to look for.
    out.u32(uint32_t(lstCount(&layer->keyframes)));
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k)))
        writeKeyframeRecord(out, k);
    for (int16_t value : layer->trackingRegion) out.i16(value);
    out.i32(layer->trackingFirstFrame);
    out.i32(layer->trackingLastFrame);
    out.i32(layer->trackerKind);
    out.u32(uint32_t(lstCount(&layer->trackingResults)));
    for (const TrackingResult* r = static_cast<const TrackingResult*>(lstGetFirst(&layer->trackingResults)); r;
         r = static_cast<const TrackingResult*>(lstGetNext(r))) {
        out.f64(r->x);
        out.f64(r->y);
        out.f64(r->width);
        out.f64(r->height);
    }
    out.i32(layer->trackingSmoothing);
    out.i32(layer->trackingInterval);
    writeKeyframeRecord(out, &layer->trackingAnchor);
}

}  // namespace

// Reads straight into the global project, whose old layers are gone even if the file is missing.
// After any status but PROJECT_FILE_READ the header fields may be a mixture, so the caller has to
// replace them, as loadProjectFile does.
ProjectFileStatus readProjectFile(const char* path) {
    freeProjectLayers(&project);
    // The mode asks for write access too, so an existing file that may not be written is reported
    // as missing.
    FILE* file = std::fopen(path, "r+b");
    if (!file) return PROJECT_FILE_MISSING;
    ByteReader in(file);
    project.version = in.u32();
    storedEffectLength = in.u32();
    project.outlineWhileScrubbing = in.u32();
    project.showLayerNumbers = in.u32();
    project.snapPosition = in.u32();
    project.snapSize = in.u32();
    project.snapRotation = in.u32();
    project.positionGrid[0] = in.i16();
    project.positionGrid[1] = in.i16();
    project.sizeGrid[0] = in.i16();
    project.sizeGrid[1] = in.i16();
    project.rotationStep = in.u32();
    uint32_t tab = in.u32();
    // The editor builds its tab from this value: keep it to a tab that exists.
    if (!in.failed()) editorState.activeTab = tab >= TAB_BACKGROUND && tab <= TAB_EXTRAS ? tab : TAB_BACKGROUND;
    // Both positions wait in locals, because the lists they index do not exist until readLayers is
    // done.
    uint32_t layerPosition = in.u32();
    uint32_t keyframePosition = in.u32();
    project.uniqueId = in.u32();
    project.backgroundKind = in.u32();
    project.backgroundFit = in.u32();
    project.backgroundZoom = in.u32();
    project.backgroundPan[0] = in.i16();
    project.backgroundPan[1] = in.i16();
    project.backgroundClipId = in.u32();
    readBackgroundPrefs(in, &project.backgroundStill);
    project.backgroundStillChosen = in.u32();
    readBackgroundPrefs(in, &project.backgroundAnimation);
    project.backgroundAnimationChosen = in.u32();
    project.backgroundColour = in.u32();
    clampGrids();
    // An effect is at least two frames long: a shorter stored length comes
    // only from a damaged file, and length adaptation divides by it.
    if (!in.failed() && storedEffectLength < 2) {
        LOG_ERROR();
        std::fclose(file);
        return PROJECT_FILE_DAMAGED;
    }

    ProjectFileStatus status = readLayers(in);
    std::fclose(file);
    if (status == PROJECT_FILE_READ) selectStoredPositions(layerPosition, keyframePosition);
    return status;
}

// Returns 0 in every case, since defaults stand in for a project that could not be read. An empty
// name or a path that cannot be built counts as a missing file.
int loadProjectFile() {
    freeProjectLayers(&project);
    char path[MODULE_PATH_SIZE] = "";
    ProjectFileStatus status = PROJECT_FILE_MISSING;
    if (projectFileName[0] && makeHomePath(path, sizeof path, projectFileName)) status = readProjectFile(path);
    if (status == PROJECT_FILE_DAMAGED) {
        // Keep the user's only copy out of the way of the next save.
        char kept[MODULE_PATH_SIZE + 16];
        std::snprintf(kept, sizeof kept, "%s%s", path, DAMAGED_FILE_SUFFIX);
        // A failed rename is only logged; loading continues with the defaults.
        if (std::rename(path, kept) != 0) LOG_WARNING();
    }
    if (status != PROJECT_FILE_READ) makeDefaultProject();
    return 0;
}

// Replaces the file in one step: the data goes to a temporary file in the same folder, which is
// renamed over the target once complete. Until then a failure leaves the previous file as it was.
// Returns 0, or -1 after logging an error.
int writeProjectFile(const char* path) {
    project.version = PROJECT_FORMAT_VERSION;
    // A project file that may not be written stays as it is.
    struct stat old;
    bool replacing = ::stat(path, &old) == 0;
    // The rename needs write permission for the folder, not for the old file, so without this test
    // it would replace a read-only project.
    if (replacing && ::access(path, W_OK) != 0) {
        LOG_ERROR();
        return -1;
    }
    char temporary[MODULE_PATH_SIZE + 16];
    int length = std::snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
    // A cut-off name would lose part of the XXXXXX ending that mkstemp requires.
    if (length < 0 || size_t(length) >= sizeof temporary) {
        LOG_ERROR();
        return -1;
    }
    int descriptor = ::mkstemp(temporary);  // created for the owner only (0600)
    if (descriptor < 0) {
        LOG_ERROR();
        return -1;
    }
    // The replacement takes over the old file's permission bits, for example 0644; a new file
    // keeps mkstemp's 0600.
    if (replacing) ::fchmod(descriptor, old.st_mode & 0777);
    FILE* file = ::fdopen(descriptor, "wb");
    // When fdopen fails the descriptor still belongs to this function. After it succeeds, fclose
    // closes both.
    if (!file) {
        ::close(descriptor);
        ::unlink(temporary);
        LOG_ERROR();
        return -1;
    }
    ByteWriter out(file);
    writeHeader(out);
    for (const Layer* layer = static_cast<const Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<const Layer*>(lstGetNext(layer)))
        writeLayerBlock(out, layer);
    // The order matters: fflush hands the buffered bytes to the system, then fsync forces them to
    // storage, all before the rename makes them the project file.
    bool complete = !out.failed() && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // The file is closed even when writing failed, and an error reported at closing also prevents
    // the rename.
    if (std::fclose(file) != 0) complete = false;
    if (!complete || std::rename(temporary, path) != 0) {
        ::unlink(temporary);
        LOG_ERROR();
        return -1;
    }
    return 0;
}

// Needs buildProjectFileName to have run; an empty name is an error here, whereas loading accepts
// it.
int saveProjectFile() {
    project.version = PROJECT_FORMAT_VERSION;
    char path[MODULE_PATH_SIZE];
    if (!projectFileName[0]) {
        LOG_ERROR();
        return -1;
    }
    if (!makeHomePath(path, sizeof path, projectFileName)) return -1;
    return writeProjectFile(path);
}
