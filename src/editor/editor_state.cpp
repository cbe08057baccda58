/*
 * Defines the single instance of each editor state variable and puts them back to the same start
 * values, so a change to a start value here has to be made in both the definition and
 * resetEditorState.
 */
#include "editor/editor_state.h"

#include "render/canvas_overlay.h"

uint32_t editorMode = MODE_LAYERS;
uint32_t activeTab = TAB_BACKGROUND;
Layer* currentLayer = nullptr;
Keyframe* currentKeyframe = nullptr;
int32_t currentFrame = 0;
uint32_t projectModified = 0;
uint32_t zoomOutView = 0;
uint32_t scrubbing = 0;
Keyframe* savedKeyframe = nullptr;
ListHead undoList = {nullptr, nullptr, 0};
ListHead redoList = {nullptr, nullptr, 0};
OpImage* dragSourcePicture = nullptr;

void resetEditorState() {
    editorMode = MODE_LAYERS;
    activeTab = TAB_BACKGROUND;
    currentLayer = nullptr;
    currentKeyframe = nullptr;
    currentFrame = 0;
    projectModified = 0;
    zoomOutView = 0;
    scrubbing = 0;
    savedKeyframe = nullptr;
    lstInit(&undoList);
    lstInit(&redoList);
    dragSourcePicture = nullptr;
    // Cleared along with zoomOutView, so no old origin outlives the view.
    for (int16_t& value : zoomOutOrigin) value = 0;
    resetCanvasOverlay();
}

void forgetKeyframe(const Keyframe* keyframe) {
    if (savedKeyframe == keyframe) savedKeyframe = nullptr;
}
