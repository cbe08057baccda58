// The editor's state that the project model keeps: the view (mode, tab,
// zoom-out), the selection, the modified flag and the undo history. It lives
// with the model because undo snapshots and the project file record it and
// the renderer reads it. One instance, no lock.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <atomic>
#include <cstdint>

#include "host/lst.h"
#include "model/project.h"

enum EditorMode : uint32_t { MODE_LAYERS = 1, MODE_TIME = 2, MODE_TRACKING = 3 };
enum EditorTab : uint32_t {
    TAB_BACKGROUND = 1,
    TAB_LAYER = 2,
    TAB_BORDER = 3,
    TAB_MOTION = 4,
    TAB_KEYFRAME = 5,
    TAB_TRACKING = 6,
    TAB_EXTRAS = 7
};

struct EditorState {
    EditorMode editorMode = MODE_LAYERS;
    EditorTab activeTab = TAB_BACKGROUND;
    Layer* currentLayer = nullptr;
    Keyframe* currentKeyframe = nullptr;
    int32_t currentFrame = 0;
    uint32_t projectModified = 0;
    uint32_t zoomOutView = 0;
    uint32_t scrubbing = 0;
    // A keyframe kept aside by a command, or none.
    Keyframe* savedKeyframe = nullptr;
    // 1 once the editor's close has saved the project, or the user chose
    // there to close without saving: the session's end saves no more.
    uint32_t closingSaveSettled = 0;
    ListHead undoList = {nullptr, nullptr, 0};
    ListHead redoList = {nullptr, nullptr, 0};
};

// Reset by assigning a fresh record: editorState = EditorState{}.
extern EditorState editorState;

// Shared by the editor loop and the tracking task on its own thread: 1
// while the task runs (set by the loop before the start, cleared by the
// task at its end), and the loop's request that it stop.
extern std::atomic<uint32_t> trackingRunning;
extern std::atomic<uint32_t> trackingStopRequested;

// Clears the editor pointers kept aside (savedKeyframe) that refer to a
// keyframe about to be freed, so that none can match a later keyframe that
// happens to get the same address.
void forgetKeyframe(const Keyframe* keyframe);
