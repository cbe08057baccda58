// Built by the level tests as render code, where it must be refused, and
// as editor code, where it must build.
#include "editor/drag_state.h"
#include "render/layer_renderer.h"

int draggedKind() { return static_cast<int>(dragState.dragKind); }
