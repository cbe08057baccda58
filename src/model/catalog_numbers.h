// The numbers of the catalog entries the plug-in loads by number: texts of
// its string catalog, pictures of its picture catalog and pictures of the
// host GUI's own set. Named here once, so a reader meets the entry's use
// rather than its number.
//
// The prefix says where an entry lives: STRING_ (a caption, label or
// message) and HELP_ (a gadget's help text) in the string catalog, PICTURE_
// in the picture catalog, HOST_PICTURE_ in the host GUI's set. Every value
// in an enum below is a plain number, one name to a line: a test reads this
// header and looks each number up in the stand-in's catalogs. An entry used
// in several places has one name, listed where it is first met.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

// Texts of the string catalog.
enum {
    // The plug-in's name: the title of its messages and the extras tab's
    // name line.
    STRING_PLUGIN_NAME = 10,
    // The editor session and the module entry.
    STRING_EMPTY_EFFECT = 22,
    STRING_SHORT_EFFECT = 26,
    // A failed save: at the close (the session's changes go with it) and
    // on a Save press (they are still open).
    STRING_SAVE_FAILED = 9001,
    STRING_SAVE_PRESS_FAILED = 9002,
    STRING_CLOSING_SAVE_FAILED = 9003,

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
    STRING_ERROR_TITLE = 1200,  // also the title of the effect length questions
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
    STRING_LAYER_LIST_TITLE = 1710,  // also the help of the tool bar's layer list button
    HELP_LAYER_LIST_ROWS = 1711,
    STRING_INTERPOLATE_METER = 1750,
    STRING_COPY_METER = 1751,
    STRING_APPLY_METER = 1752,
    STRING_NEW_LAYER_METER = 1753,
    STRING_INTO_LAYER_METER = 1754,

    // The tool bar, the tabs and the right-hand column of the main panel.
    STRING_LAYERS = 23,  // the layer list button
    STRING_ORDER = 24,
    STRING_KEYS = 25,
    HELP_TAB_RESET = 27,
    HELP_FIRST_LAYER = 30,
    HELP_PREVIOUS_LAYER = 31,
    HELP_NEXT_LAYER = 32,
    HELP_LAST_LAYER = 33,
    HELP_LAYER_TO_FRONT = 40,
    HELP_LAYER_UP = 41,
    HELP_LAYER_DOWN = 42,
    HELP_LAYER_TO_BACK = 43,
    HELP_FIRST_KEYFRAME = 50,
    HELP_PREVIOUS_KEYFRAME = 51,
    HELP_NEXT_KEYFRAME = 52,
    HELP_LAST_KEYFRAME = 53,
    HELP_UNDO = 61,
    HELP_REDO = 62,
    HELP_SAVE = 63,
    HELP_ZOOM_OUT = 64,
    HELP_PREVIEW = 65,
    HELP_OUTLINE_PREVIEW = 66,
    HELP_TIME_MODE = 67,
    HELP_FRAME_POSITION = 68,
    HELP_OUTLINE_WHILE_SCRUBBING = 69,
    HELP_PREVIOUS_FRAME = 76,
    HELP_NEXT_FRAME = 77,
    HELP_CURRENT_FRAME = 78,
    HELP_BACKGROUND_AT_KEYFRAME = 1630,
    HELP_PREVIEW_TRACKED_BOX = 1520,
    HELP_PREVIEW_TRACKED_LAYER = 1530,
    STRING_TAB_BACKGROUND = 70,
    STRING_TAB_LAYER = 71,
    STRING_TAB_BORDER = 72,
    STRING_TAB_MOTION = 73,
    STRING_TAB_KEYFRAME = 74,
    STRING_TAB_EXTRAS = 75,
    STRING_TAB_TRACKING = 1500,

    // The background tab: the kind popup, the fit popup and the source's help.
    STRING_BACKGROUND_KIND = 400,
    STRING_BACKGROUND_CLIP = 401,
    STRING_BACKGROUND_STILL = 402,
    STRING_BACKGROUND_ANIMATION = 403,
    STRING_BACKGROUND_COLOUR = 404,
    STRING_BACKGROUND_STORYBOARD = 405,
    STRING_BACKGROUND_FIT = 406,
    STRING_FIT_COVER = 407,
    STRING_FIT_STRETCH = 408,
    STRING_FIT_ZOOM = 409,
    HELP_BACKGROUND_CLIP = 410,
    HELP_BACKGROUND_STILL = 412,
    HELP_BACKGROUND_ANIMATION = 413,
    HELP_BACKGROUND_COLOUR = 414,
    HELP_BACKGROUND_POSITION = 415,
    HELP_BACKGROUND_ZOOM = 416,

    // The layer tab; the kind texts are also the new layer's choices.
    HELP_NEW_LAYER = 100,
    HELP_DELETE_LAYER = 101,
    HELP_DUPLICATE_LAYER = 102,
    STRING_LAYER_KIND = 103,
    STRING_KIND_CLIP = 104,
    STRING_KIND_STILL = 105,
    STRING_KIND_ANIMATION = 106,
    STRING_KIND_COLOUR = 107,
    STRING_KIND_TEXT = 108,
    STRING_KIND_FILTER = 1600,
    HELP_LAYER_CLIP = 109,
    HELP_LAYER_STILL = 110,
    HELP_LAYER_ANIMATION = 111,
    HELP_LAYER_COLOUR = 112,
    HELP_LAYER_FILTER = 1601,  // also the title of the filter settings
    STRING_CAPTION_PLACE = 113,
    STRING_FONT = 114,
    STRING_TEXT_STYLE = 115,
    HELP_FONT = 122,
    HELP_TEXT_STYLE = 123,
    STRING_TEXT_SIZE = 116,
    HELP_CAPTION = 117,
    HELP_RELATIVE_TEXT_SIZE = 118,
    STRING_LAYER_TEXT = 119,
    STRING_SCREEN_BLEND = 120,
    STRING_OUTLINE = 121,

    // The border tab and the parts of its style the paste asks for.
    STRING_BORDER = 150,
    STRING_BORDER_TEXTURE = 151,
    STRING_BORDER_COLOUR = 152,
    HELP_BORDER_COLOUR = 153,
    HELP_BORDER_TEXTURE = 154,
    STRING_SHADOW = 155,
    HELP_SHADOW_COLOUR = 156,
    STRING_SHAPE_MASK = 157,
    HELP_MASK_TEXTURE = 158,
    STRING_SOFT_EDGE = 159,
    HELP_COPY_STYLE = 160,
    HELP_PASTE_STYLE = 161,
    STRING_PASTE_BORDER = 162,
    STRING_PASTE_SHADOW = 163,
    STRING_PASTE_MASK = 164,
    STRING_PASTE_SOFTNESS = 165,
    HELP_SHADOW_OPACITY = 166,
    STRING_PASTE_STYLE_TITLE = 167,
    HELP_BORDER_FILL = 168,
    HELP_BORDER_WIDTH = 169,
    HELP_SHADOW_DIRECTION = 170,
    HELP_SHADOW_DISTANCE = 171,
    HELP_SHADOW_SOFTNESS = 172,

    // The motion tab and the path transform's choices.
    STRING_STARTS_AT = 200,
    STRING_ENDS_AT = 201,
    HELP_MOVE_PATH = 202,
    HELP_TRANSFORM_PATH = 203,  // also the title of the path transform's choices
    HELP_COPY_KEYFRAMES = 204,
    HELP_RESET_PATH = 205,
    HELP_ADD_KEYFRAME = 206,
    HELP_DELETE_KEYFRAME = 207,
    HELP_MOVE_KEYFRAME = 208,
    HELP_STRAIGHT_SEGMENT = 209,
    STRING_EASE = 210,
    STRING_EASE_LINEAR = 211,
    STRING_EASE_GENTLE = 212,
    STRING_EASE_MEDIUM = 213,
    STRING_EASE_STRONG = 214,
    STRING_MIRROR_HORIZONTALLY = 215,
    STRING_MIRROR_VERTICALLY = 216,
    STRING_MIRROR_BOTH = 217,
    STRING_DURATION = 218,
    HELP_KEYFRAME_FRAME = 223,
    HELP_EASE_OUT = 224,
    HELP_EASE_IN = 225,
    STRING_REVERSE_TIME = 1400,
    STRING_REVERSE_TIME_KEEP_TIMING = 1401,

    // The keyframe tab, and the parts of a keyframe's look that the paste
    // and the changes between the marks ask for.
    HELP_POSITION = 300,
    HELP_CROP = 301,
    HELP_RESIZE = 302,
    HELP_KEEP_ASPECT = 303,
    STRING_OPACITY = 304,
    STRING_ROTATION = 305,
    HELP_COPY_LOOK = 308,
    HELP_PASTE_LOOK = 309,
    STRING_LOOK_POSITION = 310,
    STRING_LOOK_CROP = 311,
    STRING_LOOK_SIZE = 312,
    STRING_LOOK_KEEP_ASPECT = 313,
    STRING_LOOK_OPACITY = 314,
    STRING_LOOK_ROTATION = 315,
    HELP_FULL_FRAME = 316,
    STRING_PASTE_KEYFRAME_TITLE = 317,
    HELP_ROTATE = 318,
    HELP_SOURCE_SIZE = 1658,

    // The tracking tab.
    STRING_TRACKING_MODE = 1501,
    STRING_TRACK = 1502,
    STRING_MAKE_KEYFRAMES = 1504,
    STRING_TRACKER = 1505,
    STRING_TRACKER_MIL = 1506,
    STRING_TRACKER_KCF = 1507,
    STRING_TRACKER_MEDIAN_FLOW = 1508,
    STRING_TRACKING_FROM = 1509,
    STRING_TRACKING_TO = 1510,
    STRING_SMOOTHING = 1511,
    STRING_SMOOTHING_NONE = 1512,
    STRING_SMOOTHING_LIGHT = 1513,
    STRING_SMOOTHING_MEDIUM = 1514,
    STRING_SMOOTHING_STRONG = 1515,
    STRING_SMOOTHING_STRONGEST = 1516,
    STRING_KEY_EVERY = 1517,
    HELP_TRACKING_ANCHOR = 1519,
    HELP_TRACKING_MODE = 1521,
    HELP_TRACK = 1522,
    HELP_MAKE_KEYFRAMES = 1523,

    // The extras tab, with the changes between the marks.
    STRING_SNAPPING = 600,  // also the title of the snap settings
    STRING_LAYER_NUMBERS = 602,
    HELP_ALL_PICTURES = 605,
    HELP_ALL_OUTLINES = 606,
    STRING_ALL_LAYERS = 607,
    STRING_ARCHIVES = 608,
    STRING_VERSION_FORMAT = 609,  // "%ld.%ld%s": the two version numbers and a text
    STRING_SET_MARK_A = 1650,
    HELP_SET_MARK_A = 1651,
    HELP_GO_TO_MARK_A = 1652,
    STRING_SET_MARK_B = 1653,
    HELP_SET_MARK_B = 1654,
    HELP_GO_TO_MARK_B = 1655,
    STRING_BETWEEN_MARKS = 1656,  // the button and the title of its settings
    STRING_DELETE_BETWEEN_MARKS = 1657,
    STRING_BETWEEN_KEEP_ASPECT = 1660,
    HELP_IMPORT_ARCHIVES = 1700,

    // The filter and snap settings.
    STRING_FILTER_MOSAIC = 1602,
    STRING_FILTER_BLUR = 1603,
    STRING_FILTER_TINT = 1604,
    STRING_FILTER_STRENGTH = 1605,
    HELP_TINT_COLOUR = 1606,
    STRING_FILTER_OUTSIDE = 1607,
    STRING_SNAP_POSITION = 700,
    STRING_GRID_X = 701,
    STRING_GRID_Y = 702,
    STRING_SNAP_SIZE = 703,
    STRING_SIZE_GRID_WIDTH = 704,
    STRING_SIZE_GRID_HEIGHT = 705,
    STRING_SNAP_ROTATION = 706,
    STRING_ROTATION_STEP = 707,

    // The choices of the archive requests.
    STRING_SAVE_COMPOSITION = 901,
    STRING_SAVE_MOVEMENT = 902,
    STRING_LOAD_COMPOSITION = 1001,
    STRING_LOAD_MOVEMENT = 1002,
    STRING_REPLACE_COMPOSITION = 1003,
    STRING_ADD_TO_COMPOSITION = 1004,
    STRING_APPLY_TO_LAYERS = 1005,
    STRING_AS_NEW_LAYER = 1006,
    STRING_INTO_CURRENT_LAYER = 1007,
    STRING_DELETE_COMPOSITION = 1101,
    STRING_DELETE_MOVEMENT = 1102,

    // The questions after the effect's length changed: the question for a
    // long effect, for an ordinary one, and the three ways to fit.
    STRING_SHORTER_LONG_EFFECT = 1210,
    STRING_SHORTER_EFFECT = 1211,
    STRING_CUT_AT_START = 1212,
    STRING_CUT_AT_END = 1213,
    STRING_SCALE_TO_SHORTER = 1214,
    STRING_LONGER_LONG_EFFECT = 1220,
    STRING_LONGER_EFFECT = 1221,
    STRING_MOVE_LATER = 1222,
    STRING_KEEP_TIMING = 1223,
    STRING_SCALE_TO_LONGER = 1224
};

// Pictures of the picture catalog.
enum {
    PICTURE_CROP = 20,
    PICTURE_TRANSFORM = 23,  // the frame position panel and the path transform
    PICTURE_RESIZE = 24,
    // The rotation directions, increasing and decreasing; the first is also
    // the rotate button's.
    PICTURE_ROTATE = 28,
    PICTURE_ROTATE_DECREASING = 27,
    // The tracking tab's picture box, for a layer with tracking results and
    // for one without; the box takes the first one's size.
    PICTURE_TRACKING_RESULTS = 32,
    PICTURE_TRACKING_NO_RESULTS = 33,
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
    HOST_PICTURE_LAST = 46,
    // Pointers to the eight directions, clockwise from up: the shadow's
    // directions; the four upright ones and the centre place a caption.
    HOST_PICTURE_UP = 21,
    HOST_PICTURE_UP_RIGHT = 22,
    HOST_PICTURE_RIGHT = 23,
    HOST_PICTURE_DOWN_RIGHT = 24,
    HOST_PICTURE_DOWN = 25,
    HOST_PICTURE_DOWN_LEFT = 26,
    HOST_PICTURE_LEFT = 27,
    HOST_PICTURE_UP_LEFT = 28,
    HOST_PICTURE_CENTRE = 33
};
