// The calls the model and the renderer make up into the editor (refresh the
// tool bar or a tab, redraw the screen, rebuild the panels, run the editor
// loop) go through this table, which the editor fills when the module
// loads and tests can fill with recorders. An empty slot does nothing.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

struct OpImage;
struct RequestRecord;

struct EditorCallbacks {
    void (*refreshToolBar)() = nullptr;
    void (*refreshMotionTab)() = nullptr;
    void (*redrawEditorScreen)() = nullptr;
    void (*rebuildEditorPanels)() = nullptr;
    // 0 when the session ended normally, -1 when the editor window failed.
    int (*runEditorLoop)() = nullptr;
    // Puts the editor's own state (panels, the requesters' remembered
    // choices, the drag) to its start values at editor start-up.
    void (*resetEditorSession)() = nullptr;
    // The two questions about a changed effect length: a LengthAdaptMode.
    int (*askShorterEffectMode)() = nullptr;
    int (*askLongerEffectMode)() = nullptr;
    // The tracking task's view of the editor: the progress bar's count, a
    // tracked frame shown beside the progress panel (the picture stays the
    // task's), and the end of a run (the progress panel closed, the main
    // panel built again for the request record and placement, tool bar and
    // tab refreshed, the screen redrawn).
    void (*showTrackingProgress)(uint32_t count) = nullptr;
    void (*showTrackingFrame)(OpImage* picture) = nullptr;
    void (*endTrackingRun)(RequestRecord* request, uint32_t placement) = nullptr;
};

extern EditorCallbacks editorCallbacks;

inline void callRefreshToolBar() {
    if (editorCallbacks.refreshToolBar) editorCallbacks.refreshToolBar();
}
inline void callRefreshMotionTab() {
    if (editorCallbacks.refreshMotionTab) editorCallbacks.refreshMotionTab();
}
inline void callRedrawEditorScreen() {
    if (editorCallbacks.redrawEditorScreen) editorCallbacks.redrawEditorScreen();
}
inline void callRebuildEditorPanels() {
    if (editorCallbacks.rebuildEditorPanels) editorCallbacks.rebuildEditorPanels();
}
// Without an editor there is no loop to run: -1.
inline int callRunEditorLoop() { return editorCallbacks.runEditorLoop ? editorCallbacks.runEditorLoop() : -1; }
inline void callResetEditorSession() {
    if (editorCallbacks.resetEditorSession) editorCallbacks.resetEditorSession();
}
// Without an editor to ask, the project is scaled (mode 3).
inline int callAskShorterEffectMode() {
    return editorCallbacks.askShorterEffectMode ? editorCallbacks.askShorterEffectMode() : 3;
}
inline int callAskLongerEffectMode() {
    return editorCallbacks.askLongerEffectMode ? editorCallbacks.askLongerEffectMode() : 3;
}
inline void callShowTrackingProgress(uint32_t count) {
    if (editorCallbacks.showTrackingProgress) editorCallbacks.showTrackingProgress(count);
}
inline void callShowTrackingFrame(OpImage* picture) {
    if (editorCallbacks.showTrackingFrame) editorCallbacks.showTrackingFrame(picture);
}
inline void callEndTrackingRun(RequestRecord* request, uint32_t placement) {
    if (editorCallbacks.endTrackingRun) editorCallbacks.endTrackingRun(request, placement);
}
