// The two archive formats, each record described once: the composition
// archive (background and every layer with its keyframes) and the movement
// archive (one layer's settings and keyframes). Positions, sizes, crops and
// frames are stored as ratios of the frame size, the source size, the effect
// length or the layer's duration to the value, so that an archive fits an
// effect of another frame size or length. The writers, the loaders and
// vorproject's readable form are all driven by these tables.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "host/lst.h"
#include "model/project.h"
#include "model/record_layout.h"

enum { ARCHIVE_FORMAT_VERSION = 41 };

constexpr const char* COMPOSITION_ARCHIVE_FOLDER = "/programs/vornimate4/archives/comp/";
constexpr const char* MOVEMENT_ARCHIVE_FOLDER = "/programs/vornimate4/archives/move/";
constexpr const char* COMPOSITION_ARCHIVE_EXTENSION = ".voc";
constexpr const char* MOVEMENT_ARCHIVE_EXTENSION = ".vom";

// The stored ratio of a whole to a value; a value 0 gives the plain IEEE
// +infinity. The loaders divide by the same expression to tell a ratio
// stored for a whole value from one that lies between two.
inline double archiveRatio(double whole, int32_t value) { return whole / double(value); }

// A keyframe as stored: the ratios, not yet turned into pixels and frames.
struct ArchiveKeyframe {
    ListNode node;
    KeyframeKind kind;
    double x, y;   // W / x, H / y
    double frame;  // D / (frame - startFrame); 0.0 on the first frame and for path keyframes
    SegmentShape segmentShape;
    EaseKind easeOut;
    EaseKind easeIn;
    double crop[4];        // sw / left, sh / top, sw / right, sh / bottom; 0.0 an edge at 0; -1.0 no crop
    double width, height;  // W / width, H / height
    uint32_t keepAspect;
    uint32_t opacity;
    double rotation;
    RotationDirection rotationDirection;
    uint32_t extraTurns;
};

// A composition archive's layer entry. `settings` holds only the fields of
// the settings block; its lists stay empty.
struct ArchiveLayer {
    ListNode node;
    Layer settings;
    double start, end;   // L / startFrame, L / endFrame; 0.0 for frame 0
    ListHead keyframes;  // ArchiveKeyframe
};

struct CompositionArchive {
    uint32_t version;
    BackgroundSettings background;
    ListHead layers;  // ArchiveLayer, the topmost first
};

struct MovementArchive {
    uint32_t version;
    Layer settings;
    uint32_t duration;   // endFrame - startFrame + 1 when saved: gives back the saved frame offsets
    ListHead keyframes;  // ArchiveKeyframe
};

// Stored sizes of format 41.
enum {
    ARCHIVE_KEYFRAME_SIZE = 112,
    LAYER_SETTINGS_SIZE = 2432,
    COMPOSITION_HEADER_SIZE = 264  // with the layer count
};

extern const RecordDescription ARCHIVE_KEYFRAME_RECORD;
extern const RecordDescription LAYER_SETTINGS_RECORD;
extern const RecordDescription ARCHIVE_LAYER_RECORD;
// Whole archives, the format version first (what is written and shown).
extern const RecordDescription COMPOSITION_ARCHIVE_RECORD;
extern const RecordDescription MOVEMENT_ARCHIVE_RECORD;
// The same without the version, which the reader takes first to know the
// fields of the rest.
extern const RecordDescription COMPOSITION_ARCHIVE_BODY;
extern const RecordDescription MOVEMENT_ARCHIVE_BODY;

// Gives the settings fields that archives of older formats lack their
// defaults (those not depending on other fields); the lists empty.
void prepareArchiveSettings(Layer* settings);
// After reading settings of format `version`: the defaults that depend on
// other fields, and the fix-ups of a loaded layer.
void finishArchiveSettings(Layer* settings, uint32_t version);

// Reads a whole archive from `in` into `archive` (zeroed or freshly made by
// the caller; on failure its lists may hold what was read, free them with
// freeCompositionArchive). READ only when the whole archive was read. When
// `refusal` is given it takes the reason of a DAMAGED result.
RecordReadResult readCompositionArchive(ByteReader& in, CompositionArchive* archive, const char** refusal = nullptr);
RecordReadResult readMovementArchive(ByteReader& in, MovementArchive* archive, const char** refusal = nullptr);
void freeCompositionArchive(CompositionArchive* archive);
void freeMovementArchive(MovementArchive* archive);
