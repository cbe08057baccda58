// The records of the project file, each described once: the header, the
// layer block with its keyframes and tracking results, and the layer list.
// The project file's reader and writer and vorproject's readable form are
// all driven by these tables.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "model/editor_state.h"
#include "model/project.h"
#include "model/record_layout.h"

// The project file's header as it is stored: the project's own fields and
// the editor settings kept beside them. Filled from and applied to the
// module's state by the project file's code; the layer list is not part of it.
struct ProjectFileHeader {
    ProjectState project;   // every stored field but the layer list
    uint32_t effectLength;  // the effect length the file was saved for
    EditorTab activeTab;
    uint32_t currentLayer;     // 0-based position of the current layer (the count when none)
    uint32_t currentKeyframe;  // 0-based position of the current keyframe in its layer
};

// The background's fields as the project header and the composition archive
// both store them: one by one, in this order, under their flat names.
// `base` is the offset of the BackgroundSettings record in the stored record.
// clang-format off
#define BACKGROUND_FIELD(base, name, member, type, count) \
    FieldDescription{name, FieldType::type, (base) + offsetof(BackgroundSettings, member), count}
#define BACKGROUND_FIELDS(base) \
    BACKGROUND_FIELD(base, "backgroundKind", kind, U32, 1), \
    BACKGROUND_FIELD(base, "backgroundFit", fit, U32, 1), \
    BACKGROUND_FIELD(base, "backgroundZoom", zoom, U32, 1), \
    BACKGROUND_FIELD(base, "backgroundPan", pan, I16, 2), \
    BACKGROUND_FIELD(base, "backgroundClipId", clipId, U32, 1).hex(), \
    BACKGROUND_FIELD(base, "backgroundStill", still, TEXTURE_PREFS, 1), \
    BACKGROUND_FIELD(base, "backgroundStillChosen", stillChosen, U32, 1), \
    BACKGROUND_FIELD(base, "backgroundAnimation", animation, TEXTURE_PREFS, 1), \
    BACKGROUND_FIELD(base, "backgroundAnimationChosen", animationChosen, U32, 1), \
    BACKGROUND_FIELD(base, "backgroundColour", colour, U32, 1).colour()
// clang-format on

extern const RecordDescription KEYFRAME_RECORD;
extern const RecordDescription TRACKING_RESULT_RECORD;
extern const RecordDescription LAYER_RECORD;
// The header up to and without the layer count.
extern const RecordDescription PROJECT_HEADER_RECORD;
// ProjectState's layer list: the layer count, then the layer blocks.
extern const RecordDescription PROJECT_LAYERS_RECORD;

// Why a project file's stored effect length cannot be used, or null.
const char* storedLengthDamage(uint32_t storedLength);
