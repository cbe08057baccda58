// The editor's undo and redo history: snapshots of the project taken before
// every edit, kept in undoList and redoList (newest at the tail, at most
// UNDO_HISTORY_DEPTH each).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <cstdint>

#include "host/lst.h"
#include "model/editor_state.h"
#include "model/project.h"

enum { UNDO_HISTORY_DEPTH = 50 };

struct UndoSnapshot {
    ListNode node;
    EditorMode editorMode;  // the editor view to show when restored
    EditorTab activeTab;
    uint32_t zoomOutView;
    Layer* currentLayerCopy;        // one of project.layers, or none
    Keyframe* currentKeyframeCopy;  // a keyframe of one of those layers, or none
    // Only version, uniqueId, the background fields and the layers are used.
    ProjectState project;
};

// Snapshot of the present project onto undoList; refreshes the tool bar.
void pushUndoSnapshot();
// Snapshot of the present project onto redoList.
void pushRedoSnapshot();
// Replaces the project by the newest undo (redo) snapshot and removes it;
// nothing when the list is empty. When the copy cannot be made, the project
// and the list stay as they were.
void restoreUndoSnapshot();
void restoreRedoSnapshot();
// Removes the newest undo snapshot without restoring it; refreshes the tool bar.
void dropUndoSnapshot();
// Frees every snapshot of both lists (editor clean-up).
void clearUndoHistory();

// A deep copy of a layer: its settings, keyframes and tracking results, with
// no motion path and no marks. When `find` is one of the layer's keyframes,
// its copy goes to *found. Null (nothing left allocated) when out of memory.
Layer* copyLayerDeep(const Layer* layer, const Keyframe* find, Keyframe** found);
