#include "splpath/motion_path.h"

#include "vornimate4/log.h"

// Paths are not built yet: no layer ever holds one.
int freeMotionPath(MotionPath* path) {
    if (!path) {
        LOG_ERROR();
        return -1;
    }
    return 0;
}

void rebuildAllPaths() {}
