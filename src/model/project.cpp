/*
 * Creates project records with their default values and frees them with all they own.
 * newDefaultLayer builds a layer with one keyframe, using the helpers for keyframe, title style
 * and texture. freeProjectLayers unlinks each layer and hands it to freeLayer, which releases its
 * keyframes, tracking results and motion path. The style and texture records are byte blocks whose
 * numbers go through writeRecordU32, which keeps their layout independent of the machine's byte
 * order.
 */
#include "model/project.h"

#include <cstring>

#include "host/kdtl.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/layer_kinds.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"

uint32_t readRecordU32(const uint8_t* bytes, int offset) {
    // The lowest byte comes first: 44 33 22 11 in hex reads as 0x11223344. Each byte is widened to
    // uint32_t before the shift, because a plain int could overflow into its sign bit at 24.
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

void writeRecordU32(uint8_t* bytes, int offset, uint32_t value) {
    bytes[offset] = uint8_t(value);
    bytes[offset + 1] = uint8_t(value >> 8);
    bytes[offset + 2] = uint8_t(value >> 16);
    bytes[offset + 3] = uint8_t(value >> 24);
}

// Leaves an empty, usable list, so it serves on a living layer as well as in freeLayer.
void clearTrackingResults(Layer* layer) {
    while (TrackingResult* result = static_cast<TrackingResult*>(lstGetFirst(&layer->trackingResults))) {
        lstRemove(&layer->trackingResults, result);
        freeRecord(result);
    }
}

// The layer must already be out of its list, as freeProjectLayers sees to, because its links go
// with it. Of the editor's pointers only savedKeyframe is cleared here; currentLayer and
// currentKeyframe are the caller's to reset.
void freeLayer(Layer* layer) {
    if (!layer) return;
    while (Keyframe* keyframe = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes))) {
        lstRemove(&layer->keyframes, keyframe);
        // Done before the record is freed, while the address still belongs to this keyframe.
        forgetKeyframe(keyframe);
        freeRecord(keyframe);
    }
    // The anchor is part of the layer record, so it is not freed by itself, but savedKeyframe may
    // point to it.
    forgetKeyframe(&layer->trackingAnchor);
    clearTrackingResults(layer);
    // Tested first because freeMotionPath records an error for a null path.
    if (layer->motionPath) {
        freeMotionPath(layer->motionPath);
        layer->motionPath = nullptr;
    }
    freeRecord(layer);
}

void freeProjectLayers(ProjectState* state) {
    while (Layer* layer = static_cast<Layer*>(lstGetFirst(&state->layers))) {
        lstRemove(&state->layers, layer);
        freeLayer(layer);
    }
}

void initTexturePrefs(TexturePrefs* prefs) {
    std::memset(prefs->bytes, 0, sizeof prefs->bytes);
    // Four bytes, the terminator included. Fields not written in this function stay zero from the
    // memset.
    std::memcpy(prefs->bytes, "XTp", 4);
    writeRecordU32(prefs->bytes, 4, 0xCEFF0000u);
    writeRecordU32(prefs->bytes, 8, 0xE18084FFu);
    writeRecordU32(prefs->bytes, 12, 1);
    writeRecordU32(prefs->bytes, 16, 0x313C1300u);
    writeRecordU32(prefs->bytes, 32, 0x905086FFu);
    writeRecordU32(prefs->bytes, 36, 0x19C564FFu);
    static const char greyPool[] = "/imagepool/grey/sys/";
    // sizeof counts the terminator, so the path is copied as a complete text.
    std::memcpy(prefs->bytes + TEXTURE_PREFS_PATH, greyPool, sizeof greyPool);
}

void initTitleStyle(TitleStyle* style) {
    if (!style) return;
    uint8_t* b = style->bytes;
    std::memset(b, 0, TITLE_STYLE_SIZE);
    std::memcpy(b, "SAH1", 5);
    writeRecordU32(b, 8, 0x20);
    writeRecordU32(b, 12, 0xEB8080FFu);
    writeRecordU32(b, 16, 0xFFFFFFFFu);
    writeRecordU32(b, 20, 2);
    writeRecordU32(b, 28, 0x1FF);
    writeRecordU32(b, 32, 45);
    writeRecordU32(b, 40, 0x10808099u);
    writeRecordU32(b, 56, 0xFFFFFFFFu);
    writeRecordU32(b, 460, 112);
    TexturePrefs texture;
    initTexturePrefs(&texture);
    std::memcpy(b + TITLE_STYLE_TEXTURE, texture.bytes, TEXTURE_PREFS_SIZE);
    // Must follow the copy: it replaces the word at offset 8 that initTexturePrefs set, for the
    // title's texture only.
    writeRecordU32(b, TITLE_STYLE_TEXTURE + 8, 0x108080FFu);
}

namespace {
// An odd value goes down by one, an even one stays: a frame 1366 wide gives 455, then 454.
int16_t lowerToEven(int value) { return int16_t(value & 1 ? value - 1 : value); }

void copyText(char16_t* destination, const char* text, int capacity) {
    // `capacity` counts the terminator and must be at least 1. Each char is widened as it is,
    // without decoding, so the text should be plain ASCII.
    int i = 0;
    for (; text[i] && i < capacity - 1; ++i) destination[i] = char16_t(text[i]);
    destination[i] = 0;
}
}  // namespace

// Sets the values but not the list links; the caller adds the keyframe to a list. Position is half
// and size a third of the frame: 1920 by 1080 gives 960, 540 and 640 by 360.
void initNewKeyframe(Keyframe* keyframe, int frameWidth, int frameHeight, int32_t frame) {
    keyframe->kind = KEYFRAME_TIMED;
    keyframe->x = int16_t(frameWidth / 2);
    keyframe->y = int16_t(frameHeight / 2);
    keyframe->frame = frame;
    keyframe->segmentShape = SEGMENT_CURVE;
    keyframe->easeOut = EASE_NONE;
    keyframe->easeIn = EASE_NONE;
    for (int16_t& edge : keyframe->crop) edge = -1;
    keyframe->width = lowerToEven(frameWidth / 3);
    keyframe->height = lowerToEven(frameHeight / 3);
    keyframe->keepAspect = 1;
    keyframe->opacity = 255;
    keyframe->rotation = 0.0;
    keyframe->rotationDirection = ROTATE_INCREASING;
    keyframe->extraTurns = 0;
}

// The caller owns the returned layer, which is in no project list yet. The effect needs at least
// two frames, or the range from 0 to effectLength - 1 breaks RULE_RANGE_NOT_EMPTY.
Layer* newDefaultLayer(LayerSourceKind sourceKind, int frameWidth, int frameHeight, uint32_t effectLength) {
    Layer* layer = allocRecordOf<Layer>();
    Keyframe* keyframe = allocRecordOf<Keyframe>();
    // Both records are allocated before either is filled, so a failure only has to free them;
    // freeRecord accepts the null one.
    if (!layer || !keyframe) {
        LOG_ERROR();
        freeRecord(layer);
        freeRecord(keyframe);
        return nullptr;
    }
    // allocRecord returns zeroed memory, so fields not named below start as zero.
    lstInit(&layer->keyframes);
    lstInit(&layer->trackingResults);
    layer->uniqueId = kdtlGetUniqueID();
    layer->sourceKind = sourceKind;
    layer->stillChosen = sourceKind == SOURCE_STILL;
    layer->animationChosen = sourceKind == SOURCE_ANIMATION;
    layer->colour = vgRGB2YUV(0xFFFFFFFFu);
    layer->filterKind = FILTER_MOSAIC;
    layer->filterStrength = 40;
    layer->tintColour = vgRGB2YUV(0xFFFFFFFFu);
    layer->textSizeRelative = sourceKind == SOURCE_TEXT ? 0 : 1;
    copyText(layer->text, "Text", LAYER_TEXT_LENGTH);
    layer->captionPosition = CAPTION_BELOW;
    copyText(layer->fontName, DEFAULT_FONT_NAME, LAYER_FONT_LENGTH);
    layer->textAbsoluteSize = 350;
    layer->textRelativeSize = 100;
    initTitleStyle(&layer->titleStyle);
    layer->style.border.fill = BORDER_COLOUR;
    layer->style.border.colour = vgRGB2YUV(0xFFFF);
    layer->style.border.width = 5;
    layer->showPictureOnCanvas = 1;
    layer->style.shadow.colour = vgRGB2YUV(0x66);
    layer->style.shadow.direction = SHADOW_UP_RIGHT;
    layer->style.shadow.distance = 10;
    layer->style.shadow.usesOpacity = 1;
    layer->startFrame = 0;
    // The end frame is inclusive: 250 frames give 0 to 249.
    layer->endFrame = int32_t(effectLength) - 1;
    layer->trackingRegion[0] = layer->trackingRegion[1] = -1;
    layer->trackingLastFrame = int32_t(effectLength) - 1;
    layer->trackingSmoothing = 2;
    layer->trackingInterval = 1;
    layer->trackingAnchor.x = layer->trackingAnchor.y = -1;

    // One timed keyframe on the start frame is enough for the layer rules, as the end frame needs
    // one only when there are two or more.
    initNewKeyframe(keyframe, frameWidth, frameHeight, layer->startFrame);
    // Has to follow initNewKeyframe, which sets keepAspect to 1. It applies to colour and filter
    // layers.
    if (!layerKindFacts(sourceKind).hasOwnAspect) keyframe->keepAspect = 0;
    lstAddTail(&layer->keyframes, keyframe);
    return layer;
}
