// Least definitions of the gadget handlers until their commands are built:
// gadgets are nobody's.
#include "editor/loop_handlers.h"

int handleToolBarGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleLayerTabGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleKeyframeGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleBorderTabGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleTrackingTabGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleExtrasTabGadget(uint32_t, int32_t) { return -1; }
int handleBackgroundTabGadget(uint32_t, int32_t, uint16_t, DragState&) { return -1; }
