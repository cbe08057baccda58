/*
 * Defines the one editor record and the tracking flags, and drops kept-aside keyframe pointers.
 */
#include "model/editor_state.h"

EditorState editorState;
std::atomic<uint32_t> trackingRunning{0};
std::atomic<uint32_t> trackingStopRequested{0};

void forgetKeyframe(const Keyframe* keyframe) {
    if (editorState.savedKeyframe == keyframe) editorState.savedKeyframe = nullptr;
}
