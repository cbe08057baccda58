// The numbers of the catalog entries the plug-in loads by number: texts of
// its string catalog, pictures of its picture catalog and pictures of the
// host GUI's own set. Named here once, so a reader meets the entry's use
// rather than its number.
#pragma once

#define VOR_HEADER_LAYER 1
#include "layer_guard.h"

// Texts of the string catalog.
enum {
    // The plug-in's name: the title of its messages and the extras tab's
    // name line.
    STRING_PLUGIN_NAME = 10,
    // The editor session and the module entry.
    STRING_EMPTY_EFFECT = 22,
    STRING_SHORT_EFFECT = 26,
    STRING_SAVE_FAILED = 9001,

    // Keyframe questions and messages.
    STRING_ADD_WHERE = 219,
    STRING_ADD_BEFORE = 220,
    STRING_ADD_AFTER = 221,
    STRING_NO_FREE_FRAME = 222,
    STRING_STRAIGHTEN = 500,
    STRING_RECENTRE = 1659,
    // The labels of a keyframe's rotation direction and turns, in the
    // keyframe tab and the rotation settings.
    STRING_ROTATION_DIRECTION = 306,
    STRING_TURNS = 307,

    // Archives: saving, loading and importing.
    STRING_SAVE_TITLE = 900,
    STRING_LOAD_TITLE = 1000,
    STRING_REPEAT_QUESTION = 1008,
    STRING_DELETE_TITLE = 1100,
    STRING_ERROR_TITLE = 1200,
    STRING_COMPOSITION_ERROR = 1300,
    STRING_MOVEMENT_ERROR = 1301,
    STRING_NO_PREVIOUS_VERSION = 1701,
    STRING_NOTHING_IMPORTED = 1702,
    STRING_COMPOSITIONS_IMPORTED = 1703,
    STRING_MOVEMENTS_IMPORTED = 1704,
    STRING_BOTH_IMPORTED = 1705,

    // Tracking.
    STRING_TRACKING_STOP = 1503,
    STRING_TRACKING_NEEDS_VIDEO = 1518,
    STRING_REPLACE_KEYFRAMES = 1531,
    STRING_TRACKING_FRAME_UNREADABLE = 1532,
    STRING_TRACKING_NOT_STARTED = 1533,

    // Window titles and the titles of the progress meters.
    STRING_LAYER_LIST_TITLE = 1710,
    STRING_INTERPOLATE_METER = 1750,
    STRING_COPY_METER = 1751,
    STRING_APPLY_METER = 1752,
    STRING_NEW_LAYER_METER = 1753,
    STRING_INTO_LAYER_METER = 1754
};

// Pictures of the picture catalog.
enum {
    PICTURE_CROP = 20,
    PICTURE_TRANSFORM = 23,  // the frame position panel and the path transform
    PICTURE_RESIZE = 24,
    PICTURE_ROTATE = 28,
    PICTURE_EDITOR_TAB = 32,  // the editor's tab in the host's window
    PICTURE_DUPLICATE = 37,
    PICTURE_PREVIEW = 42,
    PICTURE_TAB_RESET = 49,
    PICTURE_LAYER_TO_FRONT = 60,
    PICTURE_LAYER_UP = 61,
    PICTURE_LAYER_DOWN = 62,
    PICTURE_LAYER_TO_BACK = 63,
    PICTURE_CANCEL_DRAG = 64,
    PICTURE_ADD = 65,
    PICTURE_DELETE = 66,
    PICTURE_CHOOSE = 67,  // picks a source, a colour, a texture or a palette
    PICTURE_POSITION = 69,
    PICTURE_ZOOM = 81,  // the zoomed-out view and the tracking anchor
    PICTURE_ARCHIVES = 82,
    PICTURE_OUTLINE_PREVIEW = 83,
    PICTURE_SAVE = 94,
    PICTURE_UNDO = 95,
    PICTURE_REDO = 96,
    PICTURE_SNAP = 99,
    PICTURE_COPY = 101,
    PICTURE_PASTE = 102,
    PICTURE_TIME_MODE = 103,
    PICTURE_FULL_FRAME = 104,
    PICTURE_LAYER_NUMBERS = 106,
    PICTURE_BRUSH = 109,  // the brush the renderer draws with
    PICTURE_ALL_PICTURES = 110,
    PICTURE_OUTLINES = 111,  // the picture-or-outline toggles
    PICTURE_SOURCE_SIZE = 1001,
    PICTURE_IMPORT_ARCHIVES = 1002
};

// Pictures of the host GUI's own set.
enum {
    HOST_PICTURE_PREVIOUS = 2,
    HOST_PICTURE_NEXT = 3,
    HOST_PICTURE_PLACEMENT = 20,
    HOST_PICTURE_COMPACT = 43,
    HOST_PICTURE_FIRST = 45,
    HOST_PICTURE_LAST = 46
};
