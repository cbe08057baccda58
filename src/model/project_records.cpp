/*
 * Describes, as tables of fields, how the records of a project correspond to their stored form:
 * each entry gives a name, a stored type, a place in the struct and, where needed, a range or the
 * first format that has the field. The same descriptions serve readRecord and writeRecord, so
 * loading, saving and the check of a freshly written file share one definition. Layers nest the
 * keyframe and tracking result records as lists, and the project file reads the header first
 * because its version and effect length become the context for the layers. Small hooks beside the
 * tables give a layer its starting values, repair it, judge it and free it.
 */
#include "model/project_records.h"

#include "host/vg.h"
#include "model/editor_state.h"
#include "model/layer_rules.h"

namespace {

// All four bytes are 255, so the value is the same in whichever order the colour bytes are taken.
constexpr uint32_t OPAQUE_WHITE_RGBA = 0xFFFFFFFFu;

// Blocks of formats up to 40 lack these two fields.
constexpr uint16_t TINT_FORMAT = 41;

// ---- keyframe ----------------------------------------------------------------

const FieldDescription KEYFRAME_FIELDS[] = {
    FIELD(Keyframe, kind, I32),
    FIELD(Keyframe, x, I16),
    FIELD(Keyframe, y, I16),
    FIELD(Keyframe, frame, I32),
    FIELD(Keyframe, segmentShape, I32),
    FIELD(Keyframe, easeOut, I32),
    FIELD(Keyframe, easeIn, I32),
    ARRAY(Keyframe, crop, I16, 4),
    FIELD(Keyframe, width, I16),
    FIELD(Keyframe, height, I16),
    FIELD(Keyframe, keepAspect, U32),
    FIELD(Keyframe, opacity, U32).held(clampTo(0, 255)),
    // Degrees; a damaged file may hold anything. The range lies far beyond
    // every angle the editor makes (turns, rotations spread between marks)
    // and keeps the angle's whole degrees countable in 32 bits.
    FIELD(Keyframe, rotation, F64).held(clampTo(-1000000000, 1000000000)),
    FIELD(Keyframe, rotationDirection, I32),
    FIELD(Keyframe, extraTurns, U32).held(clampTo(0, 10)),
};

// ---- tracking result ---------------------------------------------------------

const FieldDescription TRACKING_RESULT_FIELDS[] = {
    FIELD(TrackingResult, x, F64),
    FIELD(TrackingResult, y, F64),
    FIELD(TrackingResult, width, F64),
    FIELD(TrackingResult, height, F64),
};

// ---- layer -------------------------------------------------------------------

void prepareLayer(void* record) {
    Layer* layer = static_cast<Layer*>(record);
    // Both heads must be valid empty lists before elements are read into them, and also for
    // releaseLayer, since freeLayer walks them even when the layer was only partly read.
    lstInit(&layer->keyframes);
    lstInit(&layer->trackingResults);
    // What blocks of older formats lack: a white tint acting inside the shape.
    layer->tintColour = vgRGB2YUV(OPAQUE_WHITE_RGBA);
    // In a block of format 40 both tint fields are skipped (40 is below TINT_FORMAT), so this 0
    // and the white above remain; a block of format 41 replaces them with its own values.
    layer->filterOutside = 0;
    // Not stored: the selection frame, the motion path and the marks.
    layer->selectionValid = 0;
    // freeLayer also frees the motion path, so the pointer has to be null until a path is built
    // from the keyframes.
    layer->motionPath = nullptr;
    layer->markA = layer->markB = nullptr;
}

// In this order: the border width is fixed while borderOn is as read,
// before a screen blend clears borderOn.
void fixUpLayer(void* record) {
    Layer* layer = static_cast<Layer*>(record);
    // The table lets a width of 0 through, as it is valid for a border that is off. Example:
    // border on, width 0 and screen blend on gives width 1 here and then border off below; in the
    // reverse order the width would stay 0.
    if (layer->style.border.on == 1 && layer->style.border.width == 0) layer->style.border.width = 1;
    // The same rule for the shadow: a distance of 0 becomes 1 when the shadow is on, and stays 0
    // when it is off.
    if (layer->style.shadow.on == 1 && layer->style.shadow.distance == 0) layer->style.shadow.distance = 1;
    if (layer->style.screenBlend == 1) layer->style.border.on = 0;
    if (layer->trackingInterval == 0) layer->trackingInterval = 1;
}

// Returns the reason the layer is refused, or null. The stored length in the context is the effect
// length from the header just read, not the length of the effect now open, so frames are judged
// against the length they were saved for.
const char* damagedLayer(const void* record, const ReadContext& context) {
    return layerDamage(static_cast<const Layer*>(record), context.storedLength);
}

// freeLayer expects a layer that is in no list, so this may run only on a record not yet linked or
// already unlinked.
void releaseLayer(void* record) { freeLayer(static_cast<Layer*>(record)); }

// Border width and shadow distance keep 0 while the border or shadow is off
// (the fix-ups give them 1 when it is on).
const FieldDescription LAYER_FIELDS[] = {
    FIELD(Layer, uniqueId, U32).hex(),
    FIELD(Layer, sourceKind, I32),
    FIELD(Layer, clipId, U32).hex(),
    FIELD(Layer, still, TEXTURE_PREFS),
    FIELD(Layer, stillChosen, U32),
    FIELD(Layer, animation, TEXTURE_PREFS),
    FIELD(Layer, animationChosen, U32),
    FIELD(Layer, colour, U32).colour(),
    FIELD(Layer, filterKind, I32),
    FIELD(Layer, filterStrength, I32).held(clampTo(2, 100)),
    FIELD(Layer, tintColour, U32).colour().since(TINT_FORMAT),
    FIELD(Layer, filterOutside, U32).since(TINT_FORMAT),
    FIELD(Layer, captionOn, U32),
    FIELD(Layer, textSizeRelative, U32),
    ARRAY(Layer, text, TEXT16, LAYER_TEXT_LENGTH),
    FIELD(Layer, captionPosition, I32),
    ARRAY(Layer, fontName, TEXT16, LAYER_FONT_LENGTH),
    FIELD(Layer, textAbsoluteSize, U32).held(clampTo(10, 500)),
    FIELD(Layer, textRelativeSize, U32).held(clampTo(10, 200)),
    FIELD(Layer, titleStyle, TITLE_STYLE),
    NESTED_FIELD(Layer, "borderOn", style.border.on, U32),
    // Only 2 draws a colour border; every other value draws the texture.
    NESTED_FIELD(Layer, "borderFill", style.border.fill, I32)
        .held(otherIs(BORDER_TEXTURE, BORDER_COLOUR, BORDER_TEXTURE)),
    NESTED_FIELD(Layer, "borderColour", style.border.colour, U32).colour(),
    NESTED_FIELD(Layer, "borderTexture", style.border.texture, TEXTURE_PREFS),
    NESTED_FIELD(Layer, "borderTextureChosen", style.border.textureChosen, U32),
    NESTED_FIELD(Layer, "borderWidth", style.border.width, U32).held(clampTo(0, 20)),
    NESTED_FIELD(Layer, "softEdge", style.softness.edge, U32).held(clampTo(0, 50)),
    NESTED_FIELD(Layer, "shadowSoftness", style.softness.shadow, U32).held(clampTo(0, 20)),
    FIELD(Layer, reservedSetting, U32).hex(),
    FIELD(Layer, showPictureOnCanvas, U32),
    NESTED_FIELD(Layer, "shadowOn", style.shadow.on, U32),
    NESTED_FIELD(Layer, "shadowColour", style.shadow.colour, U32).colour(),
    NESTED_FIELD(Layer, "shadowDirection", style.shadow.direction, I32),
    NESTED_FIELD(Layer, "shadowDistance", style.shadow.distance, U32).held(clampTo(0, 100)),
    NESTED_FIELD(Layer, "shadowUsesOpacity", style.shadow.usesOpacity, U32),
    NESTED_FIELD(Layer, "shapeMaskOn", style.shapeMask.on, U32),
    NESTED_FIELD(Layer, "shapeMask", style.shapeMask.texture, TEXTURE_PREFS),
    NESTED_FIELD(Layer, "shapeMaskChosen", style.shapeMask.chosen, U32),
    NESTED_FIELD(Layer, "screenBlend", style.screenBlend, U32),
    FIELD(Layer, startFrame, I32),
    FIELD(Layer, endFrame, I32),
    FIELD(Layer, keyframes, LIST).of(KEYFRAME_RECORD),
    ARRAY(Layer, trackingRegion, I16, 4),
    FIELD(Layer, trackingFirstFrame, I32),
    FIELD(Layer, trackingLastFrame, I32),
    FIELD(Layer, trackerKind, I32),
    FIELD(Layer, trackingResults, LIST).of(TRACKING_RESULT_RECORD),
    FIELD(Layer, trackingSmoothing, I32).held(clampTo(0, 4)),
    FIELD(Layer, trackingInterval, I32).held(clampTo(1, 50)),
    FIELD(Layer, trackingAnchor, RECORD).of(KEYFRAME_RECORD),
};

// ---- header ------------------------------------------------------------------

#define PROJECT_FIELD(member, type)                                                                        \
    FieldDescription {                                                                                     \
#member, FieldType::type, offsetof(ProjectFileHeader, project) + offsetof(ProjectState, member), 1 \
    }
// The header table works on a ProjectFileHeader, while these members lie in the ProjectState
// inside it, so the two offsets are added. The count is in elements: positionGrid with 2 covers
// both of its 16-bit steps.
#define PROJECT_ARRAY(member, type, count)                                                                     \
    FieldDescription {                                                                                         \
#member, FieldType::type, offsetof(ProjectFileHeader, project) + offsetof(ProjectState, member), count \
    }

// The grid steps and the rotation step snap by division.
const FieldDescription HEADER_FIELDS[] = {
    PROJECT_FIELD(version, U32).shownOnly(),
    FIELD(ProjectFileHeader, effectLength, U32),
    PROJECT_FIELD(outlineWhileScrubbing, U32),
    PROJECT_FIELD(showLayerNumbers, U32),
    PROJECT_FIELD(snapPosition, U32),
    PROJECT_FIELD(snapSize, U32),
    PROJECT_FIELD(snapRotation, U32),
    PROJECT_ARRAY(positionGrid, I16, 2).held(clampTo(2, 100)),
    PROJECT_ARRAY(sizeGrid, I16, 2).held(clampEvenTo(2, 100)),
    PROJECT_FIELD(rotationStep, U32).held(clampTo(2, 45)),
    // The editor builds its tab from this value: a tab that exists.
    FIELD(ProjectFileHeader, activeTab, U32).held(otherIs(TAB_BACKGROUND, TAB_EXTRAS, TAB_BACKGROUND)),
    FIELD(ProjectFileHeader, currentLayer, U32).shownOnly(),
    FIELD(ProjectFileHeader, currentKeyframe, U32).shownOnly(),
    PROJECT_FIELD(uniqueId, U32).hex(),
    BACKGROUND_FIELDS(offsetof(ProjectFileHeader, project) + offsetof(ProjectState, background)),
};

// Ignores the context because the length to judge is the one in this record; readProjectRecords
// passes 0 as the stored length here. A refusal ends the reading before any layer is read.
const char* damagedHeader(const void* record, const ReadContext&) {
    return storedLengthDamage(static_cast<const ProjectFileHeader*>(record)->effectLength);
}

// Offsets here start at ProjectState, not at ProjectFileHeader: the reader passes the header's
// project and the writer passes the global project.
const FieldDescription PROJECT_LAYERS_FIELDS[] = {
    FIELD(ProjectState, layers, LIST).of(LAYER_RECORD),
};

}  // namespace

// Describes both the elements of a layer's keyframe list and its embedded tracking anchor, so a
// change to the table affects both. Its fields come to nine of 4 bytes, eight of 2 and one of 8:
// 36 + 16 + 8 = 60, which is KEYFRAME_RECORD_SIZE. The list node is not a field and is not
// counted.
const RecordDescription KEYFRAME_RECORD = {"keyframe", sizeof(Keyframe), KEYFRAME_FIELDS, fieldCountOf(KEYFRAME_FIELDS),
                                           nullptr,    nullptr,          nullptr,         nullptr};
// Four doubles of 8 bytes make the 32 of TRACKING_RECORD_SIZE.
const RecordDescription TRACKING_RESULT_RECORD = {"tracking result",
                                                  sizeof(TrackingResult),
                                                  TRACKING_RESULT_FIELDS,
                                                  fieldCountOf(TRACKING_RESULT_FIELDS),
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr};
// The last four entries are positional: prepare, fix up, judge, release. A layer needs a release
// hook because it owns lists and a motion path besides its own memory.
const RecordDescription LAYER_RECORD = {"layer",      sizeof(Layer), LAYER_FIELDS, fieldCountOf(LAYER_FIELDS),
                                        prepareLayer, fixUpLayer,    damagedLayer, releaseLayer};
// There is no prepare hook, so the caller must fill the header before reading;
// headerWithoutPositions does so and gives it an empty layer list.
const RecordDescription PROJECT_HEADER_RECORD = {
    "header", sizeof(ProjectFileHeader), HEADER_FIELDS, fieldCountOf(HEADER_FIELDS), nullptr, nullptr, damagedHeader,
    nullptr};
// There is no release hook: the layers belong to the caller, and both readers in the project file
// code free the list when reading fails.
const RecordDescription PROJECT_LAYERS_RECORD = {"layers",
                                                 sizeof(ProjectState),
                                                 PROJECT_LAYERS_FIELDS,
                                                 fieldCountOf(PROJECT_LAYERS_FIELDS),
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr};

// Lengths 0 and 1 are refused and 2 is the first accepted. The header reader and projectRuleBreak
// both ask here, so loading and the check of a saved file agree. The text is a literal, so callers
// may keep the pointer.
const char* storedLengthDamage(uint32_t storedLength) {
    // Length adaptation divides by it; an effect is at least two frames long.
    return storedLength < 2 ? "the effect is shorter than two frames" : nullptr;
}
