#include "editor/editor_loop.h"

// The editor loop is not built yet.
int runEditorLoop() { return -1; }
