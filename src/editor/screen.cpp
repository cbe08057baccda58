#include "editor/screen.h"

// The editor screen is not built yet: while no editor window exists there
// is nothing to redraw.
void redrawEditorScreen() {}
