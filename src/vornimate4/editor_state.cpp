/*
 * Holds the editor state; forgetKeyframe compares addresses without reading the keyframe.
 */
#include "vornimate4/editor_state.h"

EditorState editorState;

void forgetKeyframe(const Keyframe* keyframe) {
    if (editorState.savedKeyframe == keyframe) editorState.savedKeyframe = nullptr;
}
