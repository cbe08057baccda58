// Least definitions of the main panel until it is built: no panel, no
// gadgets, and a build that answers success so that the editor loop runs.
#include "gui/panel_calls.h"

GuiPanel* mainPanel = nullptr;
uint32_t cancelDragButton = 0;

int buildEditorPanel(RequestRecord*, uint32_t, uint32_t, uint32_t) { return 0; }

void refreshActiveTab() {}
