/*
 * Sets up the render state for action 1 and takes it down for action 2, and holds the start-up
 * steps that can also run on their own. startRender releases what an earlier start left,
 * identifies the effect and takes its size, then loads, checks, repairs and length-adapts the
 * project before it fills renderTables. Results travel through global state, so the steps depend
 * on their order. A failing step ends the start with -1 and leaves whatever is already open in
 * renderTables, where endRender or the next startRender releases it.
 */
#include "plugin/render_startup.h"

#include <cstring>

#include "host/main.h"
#include "host/nsl.h"
#include "host/res.h"
#include "host/tx.h"
#include "model/catalog_numbers.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/length_adapt.h"
#include "plugin/validation.h"
#include "render/kept_scales.h"
#include "render/keyframe_rules.h"
#include "render/path/path_build.h"
#include "render/text_picture.h"

namespace {

// Red, green and blue 0 with the alpha, 255, in the low byte: 0x000000FF.
constexpr uint32_t OPAQUE_BLACK_RGBA = 255;

// Slots without a handle are skipped. Pointer and count are reset together, so a second call
// returns at its first line.
void closeLayerAnimations() {
    if (!renderTables.layerAnimationHandles) return;
    for (int i = 0; i < renderTables.layerAnimationCount; ++i)
        if (renderTables.layerAnimationHandles[i]) txCloseAnim(renderTables.layerAnimationHandles[i], 0);
    freeRecord(renderTables.layerAnimationHandles);
    renderTables.layerAnimationHandles = nullptr;
    renderTables.layerAnimationCount = 0;
}

void freeTextPercents() {
    freeRecord(renderTables.layerTextPercents);
    renderTables.layerTextPercents = nullptr;
    renderTables.layerTextPercentCount = 0;
}

// The pointers are cleared after the release, so that a later call finds nothing to free twice.
void freeBrushAndCatalog() {
    if (renderTables.brushMask) opFreeImage(renderTables.brushMask);
    renderTables.brushMask = nullptr;
    if (renderTables.catalogImages) resFreeImages(renderTables.catalogImages);
    renderTables.catalogImages = nullptr;
}

// What a previous render start-up left open is released before a new one,
// so that a repeated action 1 leaks nothing.
void releaseRenderTables() {
    closeLayerAnimations();
    freeTextPercents();
    closeBackgroundAnimation();
    freeBrushAndCatalog();
}

// A preview gets no array: the pointer stays null and the count 0, as releaseRenderTables left
// them.
int makeTextPercents(const OperatorCall* call) {
    if (call->flags & OP_CALL_PREVIEW) return 0;
    int count = lstCount(&project.layers);
    renderTables.layerTextPercents = static_cast<uint32_t*>(allocRecord(sizeof(uint32_t) * size_t(count)));
    if (!renderTables.layerTextPercents) {
        LOG_ERROR();
        return -1;
    }
    renderTables.layerTextPercentCount = count;
    // The position advances for every layer, not just text layers, so a percent is found by the
    // layer's place in the list: with clip, text, text, entries 1 and 2 are filled.
    int position = 0;
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<Layer*>(lstGetNext(layer)), ++position) {
        if (layer->sourceKind == SOURCE_TEXT) renderTables.layerTextPercents[position] = computeTextFitPercent(layer);
    }
    return 0;
}

}  // namespace

// Walks the storyboard scene by scene and stops at the first long effect whose operator is
// operatorId, so operatorId must be set before the call. The cursor belongs to this function and
// is freed on every way out.
int findLongEffectPosition() {
    SBScene* cursor = nslSBAllocScene();
    if (!cursor) {
        LOG_ERROR();
        return -1;
    }
    if (nslSBGetFirstScene(cursor) == -1) {
        nslSBFreeScene(cursor);
        LOG_ERROR();
        return -1;
    }
    for (;;) {
        SceneInfo info;
        // Cleared for each scene, so that a field the host leaves unfilled reads as 0 and not as
        // the previous scene's value.
        std::memset(&info, 0, sizeof info);
        nslSBGetSceneInfo(cursor, &info);
        if (info.longEffect != 0 && nslSBLongFXGetOperator(info.longEffect) == operatorId) {
            longEffectPosition = nslSBLongFXGetAbsolutePos(info.longEffect);
            nslSBFreeScene(cursor);
            return 0;
        }
        // The cursor is both start and result, so it moves on in place; -1 here means that no
        // scene matched.
        if (nslSBGetNextScene(cursor, cursor) == -1) {
            nslSBFreeScene(cursor);
            LOG_ERROR();
            return -1;
        }
    }
}

// The picture is allocated only to read its aspect and is freed on both later returns. On TooShort
// the sizes and effectLength are already overwritten, while noDeinterlace keeps its old value.
FrameSizeResult takeFrameSize(const OperatorCall* call) {
    OpImage* picture = opAllocImage(-1, -1, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    if (!picture) {
        LOG_ERROR();
        return FrameSizeResult::Failed;
    }
    const HostInfo* info = mainGetInfo();
    frameWidth = int16_t(info->frameWidth);
    // The host gives the height of one field, and a frame has two: 288 becomes 576.
    frameHeight = int16_t(2 * info->fieldHeight);
    frameAspect = picture->aspect;
    // Two fields make a frame and an odd field is dropped: 51 fields give 25 frames, and 3 give 1,
    // which is too short.
    effectLength = call->effectFields / 2;
    if (effectLength < 2) {
        opFreeImage(picture);
        return FrameSizeResult::TooShort;
    }
    noDeinterlace = (call->flags & OP_CALL_NO_DEINTERLACE) ? 1 : 0;
    opFreeImage(picture);
    return FrameSizeResult::Taken;
}

int takeRenderSize() {
    OpImage* field = opAllocImage(-1, -1, OP_KIND_COLOUR, OP_ALLOC_FIELD);
    if (!field) {
        LOG_ERROR();
        return -1;
    }
    renderWidth = field->width;
    renderHeight = int16_t(2 * field->height);
    opFreeImage(field);
    return 0;
}

// The old handle is closed before the kind is tested, so a background that is no longer an
// animation ends with a null handle.
int openBackgroundAnimation() {
    closeBackgroundAnimation();
    if (project.background.kind != BACKGROUND_ANIMATION) return 0;
    renderTables.backgroundAnimationHandle = txOpenAnim(&project.background.animation, 0);
    if (!renderTables.backgroundAnimationHandle) {
        LOG_ERROR();
        return -1;
    }
    return 0;
}

void closeBackgroundAnimation() {
    if (renderTables.backgroundAnimationHandle) txCloseAnim(renderTables.backgroundAnimationHandle, 0);
    renderTables.backgroundAnimationHandle = nullptr;
}

// Needs renderTables.catalogImages loaded. The old mask goes first, so the function can be called
// again, and a failure leaves brushMask null. The result is a separate picture with bytes of its
// own.
int buildBrushMask() {
    if (renderTables.brushMask) opFreeImage(renderTables.brushMask);
    renderTables.brushMask = nullptr;
    CatalogPicture* picture = resGetImage(renderTables.catalogImages, PICTURE_BRUSH);
    if (!picture) {
        LOG_ERROR();
        return -1;
    }
    renderTables.brushMask = opAllocImage(picture->width, picture->height, OP_KIND_MASK, OP_ALLOC_PLAIN);
    if (!renderTables.brushMask) {
        LOG_ERROR();
        return -1;
    }
    OpImage* brush = renderTables.brushMask;
    for (int y = 0; y < brush->height; ++y) {
        // The mask's rows are rowStep bytes apart, while the catalogue picture's pixels follow
        // each other without padding, width words a row.
        uint8_t* out = static_cast<uint8_t*>(brush->data) + size_t(y) * size_t(brush->rowStep);
        const uint32_t* in = picture->pixels + size_t(y) * size_t(picture->width);
        // Only the exact opaque black word becomes 0; any other word, transparent black included,
        // becomes 255.
        for (int x = 0; x < brush->width; ++x) out[x] = in[x] == OPAQUE_BLACK_RGBA ? 0 : 255;
    }
    return 0;
}

int startRender(const OperatorCall* call) {
    releaseRenderTables();
    projectFileName[0] = 0;

    renderTables.catalogImages = resLoadImages("vornimate4");
    if (!renderTables.catalogImages) {
        LOG_ERROR();
        return -1;
    }
    // Set before findLongEffectPosition, which compares the storyboard's effects with it.
    operatorId = call->operatorId;
    if (operatorId == 0) {
        LOG_ERROR();
        return -1;
    }
    isLongEffect = 0;
    if (call->longEffectWord == 0) {
        isLongEffect = 1;
        if (findLongEffectPosition() != 0) return -1;
    }
    if (buildProjectFileName() != 0) return -1;
    if (takeFrameSize(call) != FrameSizeResult::Taken) return -1;

    loadProjectFile();
    validateProjectReferences();
    // A file the reader takes may break the layer rules that a save keeps
    // (an older save, a file written by another tool): repaired before the
    // adaptation, which relies on them and keeps them.
    normaliseProjectKeyframes();
    // Equal lengths need no adaptation. Otherwise the keyframes are scaled to the new length,
    // whichever way it changed.
    if (effectLength > storedEffectLength) growProject(storedEffectLength, effectLength, ADAPT_SCALE);
    else if (effectLength < storedEffectLength) shrinkProject(storedEffectLength, effectLength, ADAPT_SCALE);

    if (takeRenderSize() != 0) return -1;
    // Comes after the adaptation, which can move keyframes, so that the paths follow their final
    // places.
    rebuildAllPaths();
    previewMode = PREVIEW_CURRENT_IN_FULL;

    int count = lstCount(&project.layers);
    // One slot for each layer, counted after loading; no layer animation is opened here.
    renderTables.layerAnimationHandles = static_cast<TxAnim**>(allocRecord(sizeof(TxAnim*) * size_t(count)));
    if (!renderTables.layerAnimationHandles) {
        LOG_ERROR();
        return -1;
    }
    renderTables.layerAnimationCount = count;
    if (makeTextPercents(call) != 0) return -1;
    if (openBackgroundAnimation() != 0) return -1;
    return buildBrushMask();
}

// Also fits after a start that failed halfway, since the table releases test their handles and
// pictures before closing them.
int endRender() {
    closeLayerAnimations();
    freeTextPercents();
    closeBackgroundAnimation();
    freeProjectLayers(&project);
    freeBrushAndCatalog();
    forgetKeptScales();
    return 0;
}
