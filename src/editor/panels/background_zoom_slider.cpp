#include "editor/panels/background_zoom_slider.h"

#include "editor/panels/editor_panels.h"

// The slider exists only while the background tab of the full form is built.
void setBackgroundZoomSlider(uint32_t minimum, uint32_t maximum, uint32_t value) {
    const EditorPanels& p = editorPanels;
    if (p.form != FORM_FULL || p.builtTab != 1 || !p.tabUserPanel) return;
    vgChangeElement(p.tabUserPanel, p.backgroundZoomSlider, GUI_ATTR_SLIDER_MIN, minimum, 0);
    vgChangeElement(p.tabUserPanel, p.backgroundZoomSlider, GUI_ATTR_SLIDER_MAX, maximum, 0);
    vgChangeElement(p.tabUserPanel, p.backgroundZoomSlider, GUI_ATTR_SLIDER_VALUE, value, 1);
}
