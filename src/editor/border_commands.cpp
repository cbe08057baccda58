// The border tab's commands: a layer's border, shadow, shape mask and soft
// edge, and the copy and paste of these settings between layers.
#include "editor/loop_handlers.h"

int handleBorderTabGadget(EditorLoop&, const GuiMessage&) { return -1; }
