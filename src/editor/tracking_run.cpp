#include "editor/tracking_run.h"

#include "editor/panels/editor_panels.h"
#include "editor/panels/main_panel.h"
#include "editor/panels/refresh.h"
#include "editor/panels/small_panels.h"
#include "editor/screen.h"
#include "host/vg.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/log.h"

void showTrackingProgress(uint32_t count) {
    if (trackingProgressPanel && trackingProgressBar)
        vgChangeElement(trackingProgressPanel, trackingProgressBar, GUI_ATTR_BAR_VALUE, count, 1);
}

void showTrackingFrame(OpImage* picture) {
    int16_t r[4];
    if (trackingProgressPanel && vgGetPanelRect(trackingProgressPanel, r) == 0) {
        const PanelRect panel{r[0], r[1], r[2], r[3]};
        showPictureOnScreen(picture, &panel);
    } else {
        showPictureOnScreen(picture, nullptr);
    }
}

void endTrackingRun(RequestRecord* request, uint32_t placement) {
    const int monitor = vgGetDefaultMonitor();
    // The run was started from the form the main panel had; the tracking
    // button took the panel away, but not the record of its form.
    const uint32_t compact = editorPanels.form == FORM_COMPACT ? 1 : 0;
    vgDisableRefresh(monitor);
    if (trackingProgressPanel) vgRemovePanel(trackingProgressPanel);
    // The gadget ids stay: the loop reads the stop button's id while the
    // run lasts, and a new panel gives new ones.
    trackingProgressPanel = nullptr;
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    editorPanels.mainPanel = nullptr;
    if (!request || buildEditorPanel(request, placement, compact, editorState.activeTab) != 0) LOG_ERROR();
    vgEnableRefresh(monitor);
    refreshToolBar();
    if (!compact) refreshActiveTab();
    redrawEditorScreen();
}

void installTrackingRunCallbacks() {
    editorCallbacks.showTrackingProgress = showTrackingProgress;
    editorCallbacks.showTrackingFrame = showTrackingFrame;
    editorCallbacks.endTrackingRun = endTrackingRun;
}
