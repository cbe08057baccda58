#include "editor/editor_loop.h"

#include "editor/screen.h"
#include "gui/refresh.h"
#include "vornimate4/editor_callbacks.h"

// The editor loop is not built yet.
int runEditorLoop() { return -1; }

void installEditorCallbacks() {
    editorCallbacks.refreshToolBar = refreshToolBar;
    editorCallbacks.refreshMotionTab = refreshMotionTab;
    editorCallbacks.redrawEditorScreen = redrawEditorScreen;
    editorCallbacks.runEditorLoop = runEditorLoop;
}
