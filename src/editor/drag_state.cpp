/*
 * Defines the shared drag record, which starts with no drag active.
 */
#include "editor/drag_state.h"

DragState dragState;
