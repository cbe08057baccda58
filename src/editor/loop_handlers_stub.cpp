// Least definitions of the gadget handlers until their commands are built:
// gadgets are nobody's.
#include "editor/loop_handlers.h"

int handleLayerTabGadget(EditorLoop&, const GuiMessage&) { return -1; }
