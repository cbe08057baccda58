/*
 * Prepares the module state that rendering one effect needs, and gives it back afterwards. The
 * start first releases earlier tables, then identifies the effect, takes its frame size and length
 * from the host, loads its project and fits that to the length, and last builds the per-layer
 * tables, the background animation and the brush mask. The steps pass their results on through the
 * module-wide variables, so their order matters. A failing step ends the start at once and leaves
 * what was already made in those variables, where the end call or the next start finds and
 * releases it.
 */
#include "vornimate4/render_startup.h"

#include <cstring>

#include "host/main.h"
#include "host/nsl.h"
#include "host/res.h"
#include "host/tx.h"
#include "render/text_picture.h"
#include "splpath/motion_path.h"
#include "vornimate4/length_adapt.h"
#include "vornimate4/log.h"
#include "vornimate4/memory.h"
#include "vornimate4/project_file.h"
#include "vornimate4/state.h"
#include "vornimate4/validation.h"

namespace {

constexpr int BRUSH_PICTURE = 109;
constexpr uint32_t OPAQUE_BLACK_RGBA = 255;

// Skips null entries, so a table that is only partly filled can be closed too. Pointer and count
// are cleared together, which makes a second call return at the first line.
void closeLayerAnimations() {
    if (!layerAnimationHandles) return;
    for (int i = 0; i < layerAnimationCount; ++i)
        if (layerAnimationHandles[i]) txCloseAnim(layerAnimationHandles[i], 0);
    freeRecord(layerAnimationHandles);
    layerAnimationHandles = nullptr;
    layerAnimationCount = 0;
}

void freeTextPercents() {
    freeRecord(layerTextPercents);
    layerTextPercents = nullptr;
    layerTextPercentCount = 0;
}

void freeBrushAndCatalog() {
    if (brushMask) opFreeImage(brushMask);
    brushMask = nullptr;
    if (catalogImages) resFreeImages(catalogImages);
    catalogImages = nullptr;
}

// What a previous render start-up left open is released before a new one,
// so that a repeated action 1 leaks nothing.
void releaseRenderTables() {
    closeLayerAnimations();
    freeTextPercents();
    closeBackgroundAnimation();
    freeBrushAndCatalog();
}

// Bit 0 of the call's flags leaves the table out, which counts as success. The position advances
// for every layer, not just text ones, so that an index here is the layer's place in the list:
// with a text layer third in the list, entry 2 is written.
int makeTextPercents(const OperatorCall* call) {
    if (call->flags & 1) return 0;
    int count = lstCount(&project.layers);
    layerTextPercents = static_cast<uint32_t*>(allocRecord(sizeof(uint32_t) * size_t(count)));
    if (!layerTextPercents) {
        LOG_ERROR();
        return -1;
    }
    layerTextPercentCount = count;
    int position = 0;
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<Layer*>(lstGetNext(layer)), ++position) {
        if (layer->sourceKind == SOURCE_TEXT) layerTextPercents[position] = computeTextFitPercent(layer);
    }
    return 0;
}

}  // namespace

// Walks the host's scenes from the first until one carries a long effect whose operator is
// operatorId, so operatorId must be set before the call. Reaching the end without a match is an
// error, and longEffectPosition then keeps its old value. The cursor is freed on each way out.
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
        std::memset(&info, 0, sizeof info);
        nslSBGetSceneInfo(cursor, &info);
        if (info.longEffect != 0 && nslSBLongFXGetOperator(info.longEffect) == operatorId) {
            longEffectPosition = nslSBLongFXGetAbsolutePos(info.longEffect);
            nslSBFreeScene(cursor);
            return 0;
        }
        if (nslSBGetNextScene(cursor, cursor) == -1) {
            nslSBFreeScene(cursor);
            LOG_ERROR();
            return -1;
        }
    }
}

// The picture is allocated just to read its aspect; the size comes from the host's info, with the
// field height doubled to a frame height. Two fields make a frame, so 50 fields give an
// effectLength of 25, while 3 fields give 1, which is too short and returns 1 instead of -1.
// startRender treats both as failure.
int takeFrameSize(const OperatorCall* call) {
    OpImage* picture = opAllocImage(-1, -1, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    if (!picture) {
        LOG_ERROR();
        return -1;
    }
    const HostInfo* info = mainGetInfo();
    frameWidth = int16_t(info->frameWidth);
    frameHeight = int16_t(2 * info->fieldHeight);
    frameAspect = picture->aspect;
    effectLength = call->effectFields / 2;
    if (effectLength < 2) {
        opFreeImage(picture);
        return 1;
    }
    noDeinterlace = (call->flags >> 8) & 1;
    opFreeImage(picture);
    return 0;
}

// The size of the field the host hands out now decides the render size, which may differ from the
// frame size. A field 360 wide and 144 high gives 360 by 288.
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

int openBackgroundAnimation() {
    closeBackgroundAnimation();
    if (project.backgroundKind != BACKGROUND_ANIMATION) return 0;
    backgroundAnimationHandle = txOpenAnim(&project.backgroundAnimation, 0);
    if (!backgroundAnimationHandle) {
        LOG_ERROR();
        return -1;
    }
    return 0;
}

void closeBackgroundAnimation() {
    if (backgroundAnimationHandle) txCloseAnim(backgroundAnimationHandle, 0);
    backgroundAnimationHandle = nullptr;
}

// Turns the catalog picture into a mask of one byte per pixel: the exact value 255 becomes 0 and
// every other value 255. Needs catalogImages to be loaded.
int buildBrushMask() {
    if (brushMask) opFreeImage(brushMask);
    brushMask = nullptr;
    CatalogPicture* picture = resGetImage(catalogImages, BRUSH_PICTURE);
    if (!picture) {
        LOG_ERROR();
        return -1;
    }
    brushMask = opAllocImage(picture->width, picture->height, OP_KIND_MASK, OP_ALLOC_PLAIN);
    if (!brushMask) {
        LOG_ERROR();
        return -1;
    }
    for (int y = 0; y < brushMask->height; ++y) {
        // The two pictures step differently: mask rows are rowStep bytes apart and may be padded,
        // picture rows follow each other without a gap. With a width of 5 and a rowStep of 8, row
        // 2 starts at mask byte 16 and at picture pixel 10.
        uint8_t* out = static_cast<uint8_t*>(brushMask->data) + size_t(y) * size_t(brushMask->rowStep);
        const uint32_t* in = picture->pixels + size_t(y) * size_t(picture->width);
        for (int x = 0; x < brushMask->width; ++x) out[x] = in[x] == OPAQUE_BLACK_RGBA ? 0 : 255;
    }
    return 0;
}

int startRender(const OperatorCall* call) {
    releaseRenderTables();
    // Emptied early, so that a start that fails before the name is built does not keep the
    // previous effect's name.
    projectFileName[0] = 0;

    catalogImages = resLoadImages("vornimate4");
    if (!catalogImages) {
        LOG_ERROR();
        return -1;
    }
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
    if (takeFrameSize(call) != 0) return -1;

    // The result needs no check, since a default project stands in for an unreadable file. The
    // effect length must be known by now because the default project takes it over; its stored
    // length then equals the effect length and neither branch below runs. A stored length of 25
    // with an effect of 40 grows the project, one of 60 shrinks it.
    loadProjectFile();
    validateProjectReferences();
    if (effectLength > storedEffectLength)
        growProject(storedEffectLength, effectLength, ADAPT_SCALE);
    else if (effectLength < storedEffectLength)
        shrinkProject(storedEffectLength, effectLength, ADAPT_SCALE);

    if (takeRenderSize() != 0) return -1;
    rebuildAllPaths();
    previewMode = 1;

    int count = lstCount(&project.layers);
    layerAnimationHandles = static_cast<TxAnim**>(allocRecord(sizeof(TxAnim*) * size_t(count)));
    if (!layerAnimationHandles) {
        LOG_ERROR();
        return -1;
    }
    layerAnimationCount = count;
    if (makeTextPercents(call) != 0) return -1;
    if (openBackgroundAnimation() != 0) return -1;
    return buildBrushMask();
}

// Also frees the project's layers, which the release at the start of a render does not do.
int endRender() {
    closeLayerAnimations();
    freeTextPercents();
    closeBackgroundAnimation();
    freeProjectLayers(&project);
    freeBrushAndCatalog();
    return 0;
}
