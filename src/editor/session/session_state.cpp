/*
 * Defines the session record and the release of its cached picture, which may be repeated.
 */
#include "editor/session/session_state.h"

EditorSessionState editorSession;

void freeCachedCanvas() {
    if (cachedCanvasPicture) opFreeImage(cachedCanvasPicture);
    cachedCanvasPicture = nullptr;
}
