/*
 * Holds the tables that describe the archive records field by field, and the functions that read,
 * complete and free whole archives. A read takes the version first, lets readRecord go through the
 * body table with that version in its context, and ends with the fix-ups that look at several
 * fields together. Defaults for fields an older format lacks are set before the fields are read,
 * so that stored values replace them. A short or refused archive skips the fix-ups and leaves its
 * lists to the caller, who frees them through the same tables.
 */
#include "model/archive_records.h"

#include <cmath>
#include <cstring>

#include "host/vg.h"
#include "model/memory.h"
#include "model/project_records.h"

namespace {

constexpr uint32_t OPAQUE_WHITE_RGBA = 0xFFFFFFFFu;

// Settings fields of the formats that introduced them.
constexpr uint16_t SCREEN_BLEND_FORMAT = 2;
// Also tested in finishArchiveSettings, which derives the shadow softness for archives older than
// this.
constexpr uint16_t SHADOW_SOFTNESS_FORMAT = 3;
constexpr uint16_t SHADOW_OPACITY_FORMAT = 4;
constexpr uint16_t FILTER_FORMAT = 40;
constexpr uint16_t TINT_FORMAT = 41;

// Filters of archives that predate the filter settings.
constexpr int32_t OLD_FILTER_STRENGTH = 40;

// ---- keyframe ----------------------------------------------------------------

const FieldDescription ARCHIVE_KEYFRAME_FIELDS[] = {
    FIELD(ArchiveKeyframe, kind, I32),
    FIELD(ArchiveKeyframe, x, F64),
    FIELD(ArchiveKeyframe, y, F64),
    FIELD(ArchiveKeyframe, frame, F64),
    FIELD(ArchiveKeyframe, segmentShape, I32),
    FIELD(ArchiveKeyframe, easeOut, I32),
    FIELD(ArchiveKeyframe, easeIn, I32),
    ARRAY(ArchiveKeyframe, crop, F64, 4),
    FIELD(ArchiveKeyframe, width, F64),
    FIELD(ArchiveKeyframe, height, F64),
    FIELD(ArchiveKeyframe, keepAspect, U32),
    FIELD(ArchiveKeyframe, opacity, U32).held(clampTo(0, 255)),
    FIELD(ArchiveKeyframe, rotation, F64),
    FIELD(ArchiveKeyframe, rotationDirection, I32),
    FIELD(ArchiveKeyframe, extraTurns, U32).held(clampTo(0, 10)),
};

// Ratios may be infinite (a value 0 divided into the frame size) but never
// NaN; the frame ratio and the angle are plain finite numbers.
const char* damagedArchiveKeyframe(const void* record, const ReadContext&) {
    const ArchiveKeyframe* k = static_cast<const ArchiveKeyframe*>(record);
    // Only NaN is refused: x = 0 in a frame 1920 wide is stored as 1920 / 0, an infinity that has
    // to pass.
    if (std::isnan(k->x) || std::isnan(k->y) || std::isnan(k->width) || std::isnan(k->height))
        return "a keyframe's position or size is not a number";
    for (double edge : k->crop)
        if (std::isnan(edge)) return "a keyframe's crop is not a number";
    // 0.0 has to pass, as it marks the first frame and path keyframes. With D = 300, a keyframe 30
    // frames after the start is stored as 10.0; a negative ratio would put it before the start.
    if (!std::isfinite(k->frame) || k->frame < 0.0) return "a keyframe's time is not a finite ratio";
    if (!std::isfinite(k->rotation)) return "a keyframe's rotation is not finite";
    // The table reads kind as a plain I32, so a file can bring a value that matches no enumerator.
    if (k->kind != KEYFRAME_TIMED && k->kind != KEYFRAME_PATH) return "a keyframe is neither timed nor a path keyframe";
    return nullptr;
}

// ---- layer settings ----------------------------------------------------------

// Border width and shadow distance keep 0 while the border or shadow is off
// (the fix-ups give them 1 when it is on).
const FieldDescription LAYER_SETTINGS_FIELDS[] = {
    FIELD(Layer, sourceKind, I32),
    FIELD(Layer, clipId, U32).hex(),
    FIELD(Layer, still, TEXTURE_PREFS),
    FIELD(Layer, stillChosen, U32),
    FIELD(Layer, animation, TEXTURE_PREFS),
    FIELD(Layer, animationChosen, U32),
    FIELD(Layer, colour, U32).colour(),
    FIELD(Layer, filterKind, I32).since(FILTER_FORMAT),
    FIELD(Layer, filterStrength, I32).held(clampTo(2, 100)).since(FILTER_FORMAT),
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
    NESTED_FIELD(Layer, "borderFill", style.border.fill, I32)
        .held(otherIs(BORDER_TEXTURE, BORDER_COLOUR, BORDER_TEXTURE)),
    NESTED_FIELD(Layer, "borderColour", style.border.colour, U32).colour(),
    NESTED_FIELD(Layer, "borderTexture", style.border.texture, TEXTURE_PREFS),
    NESTED_FIELD(Layer, "borderTextureChosen", style.border.textureChosen, U32),
    NESTED_FIELD(Layer, "borderWidth", style.border.width, U32).held(clampTo(0, 20)),
    NESTED_FIELD(Layer, "softEdge", style.softness.edge, U32).held(clampTo(0, 50)),
    NESTED_FIELD(Layer, "shadowSoftness", style.softness.shadow, U32)
        .held(clampTo(0, 20))
        .since(SHADOW_SOFTNESS_FORMAT),
    FIELD(Layer, reservedSetting, U32).hex().since(SHADOW_SOFTNESS_FORMAT),
    NESTED_FIELD(Layer, "shadowOn", style.shadow.on, U32),
    NESTED_FIELD(Layer, "shadowColour", style.shadow.colour, U32).colour(),
    NESTED_FIELD(Layer, "shadowDirection", style.shadow.direction, I32),
    NESTED_FIELD(Layer, "shadowDistance", style.shadow.distance, U32).held(clampTo(0, 100)),
    NESTED_FIELD(Layer, "shadowUsesOpacity", style.shadow.usesOpacity, U32).since(SHADOW_OPACITY_FORMAT),
    NESTED_FIELD(Layer, "shapeMaskOn", style.shapeMask.on, U32),
    NESTED_FIELD(Layer, "shapeMask", style.shapeMask.texture, TEXTURE_PREFS),
    NESTED_FIELD(Layer, "shapeMaskChosen", style.shapeMask.chosen, U32),
    NESTED_FIELD(Layer, "screenBlend", style.screenBlend, U32).since(SCREEN_BLEND_FORMAT),
};

// ---- composition layer entry ---------------------------------------------------

void prepareArchiveLayer(void* record) {
    ArchiveLayer* layer = static_cast<ArchiveLayer*>(record);
    prepareArchiveSettings(&layer->settings);
    // Not the list prepareArchiveSettings has just set up: settings has a keyframes list of its
    // own, which stays empty, while the archive's keyframes go into this one.
    lstInit(&layer->keyframes);
}

// Named because it serves twice: as an entry of the layer table and in releaseArchiveLayer, so
// that filling and emptying the list go by the same description.
const FieldDescription ARCHIVE_KEYFRAMES_FIELD = FIELD(ArchiveLayer, keyframes, LIST).of(ARCHIVE_KEYFRAME_RECORD);

// The keyframes go first, because the head of their list lies inside the record that freeRecord
// gives back.
void releaseArchiveLayer(void* record) {
    emptyFieldList(ARCHIVE_KEYFRAMES_FIELD, record);
    freeRecord(record);
}

// Loading pins the first keyframe to the layer's start: a layer needs one.
const char* damagedArchiveLayer(const void* record, const ReadContext&) {
    const ArchiveLayer* layer = static_cast<const ArchiveLayer*>(record);
    // 0.0 is valid and stands for frame 0. With L = 300, a start at frame 60 is stored as 5.0.
    if (std::isnan(layer->start) || std::isnan(layer->end)) return "a layer's range is not a number";
    if (!lstGetFirst(&layer->keyframes)) return "a layer has no keyframe";
    return nullptr;
}

const FieldDescription ARCHIVE_LAYER_FIELDS[] = {
    FIELD(ArchiveLayer, settings, RECORD).of(LAYER_SETTINGS_RECORD),
    FIELD(ArchiveLayer, start, F64),
    FIELD(ArchiveLayer, end, F64),
    ARCHIVE_KEYFRAMES_FIELD,
};

// ---- whole archives ------------------------------------------------------------

const FieldDescription COMPOSITION_FIELDS[] = {
    FIELD(CompositionArchive, version, U32).shownOnly(),
    BACKGROUND_FIELDS(offsetof(CompositionArchive, background)),
    FIELD(CompositionArchive, layers, LIST).of(ARCHIVE_LAYER_RECORD),
};

// A movement keeps its keyframes directly in the archive, not in an ArchiveLayer, so the check in
// damagedArchiveLayer does not cover it.
const char* damagedMovement(const void* record, const ReadContext&) {
    const MovementArchive* archive = static_cast<const MovementArchive*>(record);
    if (!lstGetFirst(&archive->keyframes)) return "the movement has no keyframe";
    return nullptr;
}

// The version has to stay the first entry and the list the last, here and in COMPOSITION_FIELDS:
// the body descriptions skip the first entry, and the free functions pick the last one.
const FieldDescription MOVEMENT_FIELDS[] = {
    FIELD(MovementArchive, version, U32).shownOnly(),
    FIELD(MovementArchive, settings, RECORD).of(LAYER_SETTINGS_RECORD),
    FIELD(MovementArchive, duration, U32),
    FIELD(MovementArchive, keyframes, LIST).of(ARCHIVE_KEYFRAME_RECORD),
};

// Taken from the tables, so that the body counts and the index of the last entry follow when a
// field is added.
constexpr size_t COMPOSITION_FIELD_COUNT = fieldCountOf(COMPOSITION_FIELDS);
constexpr size_t MOVEMENT_FIELD_COUNT = fieldCountOf(MOVEMENT_FIELDS);

}  // namespace

const RecordDescription ARCHIVE_KEYFRAME_RECORD = {"keyframe",
                                                   sizeof(ArchiveKeyframe),
                                                   ARCHIVE_KEYFRAME_FIELDS,
                                                   fieldCountOf(ARCHIVE_KEYFRAME_FIELDS),
                                                   nullptr,
                                                   nullptr,
                                                   damagedArchiveKeyframe,
                                                   nullptr};
// The size is that of the whole Layer, although the table covers only the stored fields. No
// function prepares the settings here; prepareArchiveLayer or readMovementArchive has to do it.
const RecordDescription LAYER_SETTINGS_RECORD = {
    "settings", sizeof(Layer), LAYER_SETTINGS_FIELDS, fieldCountOf(LAYER_SETTINGS_FIELDS), nullptr, nullptr,
    nullptr,    nullptr};
// A layer entry owns a keyframe list, hence the function that sets up its head and the one that
// empties it.
const RecordDescription ARCHIVE_LAYER_RECORD = {
    "layer", sizeof(ArchiveLayer), ARCHIVE_LAYER_FIELDS, fieldCountOf(ARCHIVE_LAYER_FIELDS), prepareArchiveLayer,
    nullptr, damagedArchiveLayer,  releaseArchiveLayer};
// Without a check function, a composition with no layers is not refused by this description,
// unlike a movement with no keyframe.
const RecordDescription COMPOSITION_ARCHIVE_RECORD = {
    "composition", sizeof(CompositionArchive), COMPOSITION_FIELDS, COMPOSITION_FIELD_COUNT, nullptr, nullptr, nullptr,
    nullptr};
const RecordDescription MOVEMENT_ARCHIVE_RECORD = {
    "movement", sizeof(MovementArchive), MOVEMENT_FIELDS, MOVEMENT_FIELD_COUNT, nullptr,
    nullptr,    damagedMovement,         nullptr};
// Starts one entry later and counts one less, so that the version is not read twice. The size
// remains that of the whole CompositionArchive, since readRecord is given the archive itself and
// not the part after the version.
const RecordDescription COMPOSITION_ARCHIVE_BODY = {"composition",
                                                    sizeof(CompositionArchive),
                                                    COMPOSITION_FIELDS + 1,
                                                    COMPOSITION_FIELD_COUNT - 1,
                                                    nullptr,
                                                    nullptr,
                                                    nullptr,
                                                    nullptr};
// Carries damagedMovement as well, since readMovementArchive reads by this description and not by
// the whole one.
const RecordDescription MOVEMENT_ARCHIVE_BODY = {"movement",
                                                 sizeof(MovementArchive),
                                                 MOVEMENT_FIELDS + 1,
                                                 MOVEMENT_FIELD_COUNT - 1,
                                                 nullptr,
                                                 nullptr,
                                                 damagedMovement,
                                                 nullptr};

// Has to run before the fields are read, or it would overwrite stored values. The shadow softness
// is left out, because its default depends on the edge softness and waits for
// finishArchiveSettings.
void prepareArchiveSettings(Layer* settings) {
    lstInit(&settings->keyframes);
    lstInit(&settings->trackingResults);
    settings->filterKind = FILTER_MOSAIC;
    settings->filterStrength = OLD_FILTER_STRENGTH;
    settings->tintColour = vgRGB2YUV(OPAQUE_WHITE_RGBA);
    settings->filterOutside = 0;
    settings->reservedSetting = 0;
    // Archives before format 4 load with this switch on, while the other switches set here start
    // at 0.
    settings->style.shadow.usesOpacity = 1;
    settings->style.screenBlend = 0;
    // The field table has no entry for these pointers, so reading an archive leaves them null.
    settings->motionPath = nullptr;
    settings->markA = settings->markB = nullptr;
}

// In this order: the border width is fixed while borderOn is as read,
// before a screen blend clears borderOn.
void finishArchiveSettings(Layer* settings, uint32_t version) {
    // Formats below 3 store no shadow softness, so it follows the edge softness, cut to the 20
    // that the table allows. The edge itself may reach 50: an edge of 35 gives 20, one of 12 gives
    // 12.
    if (version < SHADOW_SOFTNESS_FORMAT)
        settings->style.softness.shadow = settings->style.softness.edge > 20 ? 20 : settings->style.softness.edge;
    // A layer with borderOn 1, width 0 and screenBlend 1 ends with width 1 and the border off;
    // with the steps swapped its width would stay 0.
    if (settings->style.border.on == 1 && settings->style.border.width == 0) settings->style.border.width = 1;
    if (settings->style.shadow.on == 1 && settings->style.shadow.distance == 0) settings->style.shadow.distance = 1;
    // Not a stored field, so a loaded layer gets it here whatever its format.
    settings->showPictureOnCanvas = 1;
    if (settings->style.screenBlend == 1) settings->style.border.on = 0;
}

RecordReadResult readCompositionArchive(ByteReader& in, CompositionArchive* archive, const char** refusal) {
    // Done before the first return, so that freeCompositionArchive finds a valid list however
    // early the read ends.
    lstInit(&archive->layers);
    archive->version = in.u32();
    if (in.failed()) return RecordReadResult::SHORT;
    ReadContext context{archive->version, 0, refusal};
    RecordReadResult result = readRecord(in, COMPOSITION_ARCHIVE_BODY, archive, context);
    // Layers read before the failure stay in the list without their fix-ups, to be freed and not
    // used.
    if (result != RecordReadResult::READ) return result;
    // The fix-ups wait until the whole archive is read; the version is stored once and applies to
    // each layer.
    for (ArchiveLayer* layer = static_cast<ArchiveLayer*>(lstGetFirst(&archive->layers)); layer;
         layer = static_cast<ArchiveLayer*>(lstGetNext(layer)))
        finishArchiveSettings(&layer->settings, archive->version);
    return result;
}

RecordReadResult readMovementArchive(ByteReader& in, MovementArchive* archive, const char** refusal) {
    lstInit(&archive->keyframes);
    // The settings are part of the archive and MOVEMENT_ARCHIVE_BODY has no function to prepare
    // them, so it is done here, ahead of readRecord. Composition layers get the same through
    // prepareArchiveLayer.
    prepareArchiveSettings(&archive->settings);
    archive->version = in.u32();
    if (in.failed()) return RecordReadResult::SHORT;
    ReadContext context{archive->version, 0, refusal};
    RecordReadResult result = readRecord(in, MOVEMENT_ARCHIVE_BODY, archive, context);
    if (result != RecordReadResult::READ) return result;
    finishArchiveSettings(&archive->settings, archive->version);
    return result;
}

// The last table entry is the layers list, whose record description releases a layer together with
// its keyframes. The archive structure itself stays with the caller.
void freeCompositionArchive(CompositionArchive* archive) {
    emptyFieldList(COMPOSITION_FIELDS[COMPOSITION_FIELD_COUNT - 1], archive);
}

// Empties only the archive's own keyframe list; the lists inside settings were set up empty and
// the tables never fill them.
void freeMovementArchive(MovementArchive* archive) {
    emptyFieldList(MOVEMENT_FIELDS[MOVEMENT_FIELD_COUNT - 1], archive);
}
