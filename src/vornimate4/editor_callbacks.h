// The calls the model and the renderer make up into the editor (refresh the
// tool bar or a tab, redraw the screen, rebuild the panels, run the editor
// loop) go through this table, which the editor fills when the module
// loads and tests can fill with recorders. An empty slot does nothing.
#pragma once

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
inline int callRunEditorLoop() {
    return editorCallbacks.runEditorLoop ? editorCallbacks.runEditorLoop() : -1;
}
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
