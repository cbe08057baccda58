// Module-wide state of the editor: one instance each, no lock.
#pragma once

#include <cstdint>

#include "host/lst.h"
#include "host/op.h"
#include "render/editor_view.h"
#include "vornimate4/project.h"

enum EditorMode : uint32_t { MODE_LAYERS = 1, MODE_TIME = 2, MODE_TRACKING = 3 };
enum EditorTab : uint32_t {
    TAB_BACKGROUND = 1, TAB_LAYER = 2, TAB_BORDER = 3, TAB_MOTION = 4,
    TAB_KEYFRAME = 5, TAB_TRACKING = 6, TAB_EXTRAS = 7
};

extern uint32_t editorMode;
extern uint32_t activeTab;
extern Layer* currentLayer;
extern Keyframe* currentKeyframe;
extern int32_t currentFrame;
extern uint32_t projectModified;
extern uint32_t zoomOutView;
extern uint32_t scrubbing;
extern Keyframe* savedKeyframe;
extern ListHead undoList;
extern ListHead redoList;
// The dragged layer's source picture, kept for the length of a drag.
extern OpImage* dragSourcePicture;

// Puts the editor state (and the canvas overlay's) back to its state when
// the module loads.
void resetEditorState();
// Clears the editor pointers kept aside (savedKeyframe) that refer to a
// keyframe about to be freed, so that none can match a later keyframe that
// happens to get the same address.
void forgetKeyframe(const Keyframe* keyframe);
