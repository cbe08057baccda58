// The records of an effect's project: the project state, its layers, each
// layer's keyframes and tracking results. Every list is a host list; every
// element begins with the host list node header.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "host/lst.h"
#include "host/tx.h"
#include "host/vt.h"

struct MotionPath;

// The kinds stored in the records. Each has a fixed 32-bit base, so that a
// field holds any value a file gives it; where a kind says "any other value",
// the code handles the named values and then the rest.
enum LayerSourceKind : int32_t {
    SOURCE_CLIP = 1,
    SOURCE_STILL = 2,
    SOURCE_ANIMATION = 3,
    SOURCE_COLOUR = 4,
    SOURCE_TEXT = 5,
    SOURCE_FILTER = 6
};
// The kinds numbered from 1 have their count beside them for range checks
// and popup indexes; a new kind raises it.
constexpr int LAYER_SOURCE_KIND_COUNT = SOURCE_FILTER;
constexpr bool isLayerSourceKind(int64_t kind) { return kind >= 1 && kind <= LAYER_SOURCE_KIND_COUNT; }

enum FilterKind : int32_t { FILTER_MOSAIC = 1, FILTER_BLUR = 2, FILTER_TINT = 3 };  // any other value tints
enum BorderFill : int32_t { BORDER_TEXTURE = 1, BORDER_COLOUR = 2 };
constexpr int BORDER_FILL_COUNT = BORDER_COLOUR;
// Any other value is centred; the editor may keep a value raised by
// CAPTION_POSITION_RAISED, which counts without it when drawn.
enum CaptionPosition : int32_t {
    CAPTION_CENTRE = 1,
    CAPTION_ABOVE = 2,
    CAPTION_RIGHT = 3,
    CAPTION_BELOW = 4,
    CAPTION_LEFT = 5
};
constexpr int CAPTION_POSITION_COUNT = CAPTION_LEFT;
constexpr int32_t CAPTION_POSITION_RAISED = 1000;
// Clockwise from up; any other value is up-left.
enum ShadowDirection : int32_t {
    SHADOW_UP = 1,
    SHADOW_UP_RIGHT = 2,
    SHADOW_RIGHT = 3,
    SHADOW_DOWN_RIGHT = 4,
    SHADOW_DOWN = 5,
    SHADOW_DOWN_LEFT = 6,
    SHADOW_LEFT = 7,
    SHADOW_UP_LEFT = 8
};
constexpr int SHADOW_DIRECTION_COUNT = SHADOW_UP_LEFT;
enum BackgroundKind : uint32_t {
    BACKGROUND_CLIP = 1,
    BACKGROUND_STILL = 2,
    BACKGROUND_ANIMATION = 3,
    BACKGROUND_COLOUR = 4,
    BACKGROUND_STORYBOARD = 5  // and any other value
};
constexpr int BACKGROUND_KIND_COUNT = BACKGROUND_STORYBOARD;
enum BackgroundFit : uint32_t { FIT_COVER = 1, FIT_STRETCH = 2, FIT_ZOOM = 3 };  // any other value zooms with tiling
constexpr int BACKGROUND_FIT_COUNT = FIT_ZOOM;
enum KeyframeKind : int32_t { KEYFRAME_TIMED = 1, KEYFRAME_PATH = 2 };
enum SegmentShape : int32_t { SEGMENT_CURVE = 1, SEGMENT_STRAIGHT = 2 };
enum EaseKind : int32_t { EASE_NONE = 1, EASE_GENTLE = 2, EASE_MEDIUM = 3, EASE_STRONG = 4 };
constexpr int EASE_KIND_COUNT = EASE_STRONG;
enum RotationDirection : int32_t { ROTATE_INCREASING = 1, ROTATE_DECREASING = 2 };
constexpr int ROTATION_DIRECTION_COUNT = ROTATE_DECREASING;
enum TrackerKind : int32_t {
    TRACKER_MIL = 0,
    TRACKER_KCF = 1,
    TRACKER_MEDIAN_FLOW = 2
};  // any other value: MedianFlow

// A keyframe: one element of a layer's keyframe list, in time order.
struct Keyframe {
    ListNode node;
    KeyframeKind kind;
    int16_t x, y;               // centre of the layer, project pixels
    int32_t frame;              // frame of a timed keyframe
    SegmentShape segmentShape;  // shape of the path to the next timed keyframe
    EaseKind easeOut;           // leaving this keyframe
    EaseKind easeIn;            // arriving at this keyframe
    int16_t crop[4];            // left, top, right, bottom in source pixels; -1 = none
    int16_t width, height;      // drawn size, project pixels, even
    uint32_t keepAspect;
    uint32_t opacity;  // 0..255
    double rotation;   // degrees
    RotationDirection rotationDirection;
    uint32_t extraTurns;  // 0..10
};

// One tracked box in project pixels.
struct TrackingResult {
    ListNode node;
    double x, y, width, height;
};

enum { LAYER_TEXT_LENGTH = 201, LAYER_FONT_LENGTH = 51 };

// A layer's border around its picture.
struct BorderStyle {
    uint32_t on;
    BorderFill fill;
    uint32_t colour;
    TexturePrefs texture;
    uint32_t textureChosen;
    uint32_t width;  // percent 1..20
};

// How soft the layer's edge and its shadow's edge are.
struct EdgeSoftness {
    uint32_t edge;    // 0..50
    uint32_t shadow;  // 0..20
};

struct ShadowStyle {
    uint32_t on;
    uint32_t colour;
    ShadowDirection direction;
    uint32_t distance;  // 1..100
    uint32_t usesOpacity;
};

// The picture whose shape cuts the layer out.
struct ShapeMaskStyle {
    uint32_t on;
    TexturePrefs texture;
    uint32_t chosen;
};

// A layer's style: what the style clipboard copies whole and pastes part by
// part. The screen blend is copied with it but never pasted. The files store
// the fields one by one.
struct LayerStyle {
    BorderStyle border;
    EdgeSoftness softness;
    ShadowStyle shadow;
    ShapeMaskStyle shapeMask;
    uint32_t screenBlend;
};

// One layer of the project; the head of the list is the topmost layer.
struct Layer {
    ListNode node;
    uint32_t uniqueId;
    LayerSourceKind sourceKind;
    uint32_t clipId;
    TexturePrefs still;
    uint32_t stillChosen;
    TexturePrefs animation;
    uint32_t animationChosen;
    uint32_t colour;
    FilterKind filterKind;
    int32_t filterStrength;  // 2..100
    uint32_t tintColour;     // alpha byte is the tint weight
    uint32_t filterOutside;
    uint32_t captionOn;
    uint32_t textSizeRelative;
    char16_t text[LAYER_TEXT_LENGTH];
    CaptionPosition captionPosition;
    char16_t fontName[LAYER_FONT_LENGTH];
    uint32_t textAbsoluteSize;  // 10..500
    uint32_t textRelativeSize;  // percent 10..200
    TitleStyle titleStyle;
    LayerStyle style;
    uint32_t reservedSetting;
    uint32_t showPictureOnCanvas;
    int32_t startFrame;
    int32_t endFrame;  // inclusive
    ListHead keyframes;
    int16_t trackingRegion[4];  // x, y, width, height
    int32_t trackingFirstFrame;
    int32_t trackingLastFrame;
    TrackerKind trackerKind;
    ListHead trackingResults;
    int32_t trackingSmoothing;  // 0..4
    int32_t trackingInterval;   // 1..50
    Keyframe trackingAnchor;    // embedded, not a list element
    uint32_t selectionValid;
    int16_t selectionFrame[10];  // centre, then corners TL, TR, BR, BL
    MotionPath* motionPath;      // rebuilt from the keyframes, never stored
    Keyframe* markA;
    Keyframe* markB;
};

// What is drawn behind the layers and how it is placed. The project, its
// undo snapshots and the composition archives hold it as one record and
// copy it whole; the files store its fields one by one.
struct BackgroundSettings {
    BackgroundKind kind;
    BackgroundFit fit;
    uint32_t zoom;
    int16_t pan[2];
    uint32_t clipId;
    TexturePrefs still;
    uint32_t stillChosen;
    TexturePrefs animation;
    uint32_t animationChosen;
    uint32_t colour;
};

// The effect's project.
struct ProjectState {
    uint32_t version;
    uint32_t uniqueId;
    uint32_t snapPosition;
    uint32_t snapSize;
    uint32_t snapRotation;
    int16_t positionGrid[2];
    int16_t sizeGrid[2];
    uint32_t rotationStep;
    uint32_t outlineWhileScrubbing;
    uint32_t showLayerNumbers;
    BackgroundSettings background;
    ListHead layers;
};

enum { PROJECT_FORMAT_VERSION = 41 };

// Frees the layer's keyframes, tracking results, motion path and the record.
// The caller has already unlinked the layer from its list.
void freeLayer(Layer* layer);
// Unlinks and frees every tracking result of the layer; an empty list stays empty.
void clearTrackingResults(Layer* layer);
// Unlinks and frees every layer of `state`, leaving its list empty.
void freeProjectLayers(ProjectState* state);
// Writes the default text style; none is ignored.
void initTitleStyle(TitleStyle* style);
// Writes the module's texture template into `prefs`.
void initTexturePrefs(TexturePrefs* prefs);

// A new layer record with the defaults of a layer made by the editor, one
// keyframe on its first frame, for a frame of frameWidth x frameHeight and an
// effect of effectLength frames; null (and an error record) when out of memory.
Layer* newDefaultLayer(LayerSourceKind sourceKind, int frameWidth, int frameHeight, uint32_t effectLength);
// Sets the look of a new layer's first keyframe.
void initNewKeyframe(Keyframe* keyframe, int frameWidth, int frameHeight, int32_t frame);

// Face of a new text layer.
constexpr const char* DEFAULT_FONT_NAME = "DejaVu Sans";

// Little-endian u32 access to host record bytes.
uint32_t readRecordU32(const uint8_t* bytes, int offset);
void writeRecordU32(uint8_t* bytes, int offset, uint32_t value);
