#include "splpath/motion_path.h"

// Paths are not built yet: no layer ever holds one.
void freeMotionPath(MotionPath*) {}

void rebuildAllPaths() {}
