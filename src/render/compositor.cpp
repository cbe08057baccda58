#include "render/compositor.h"

#include "vornimate4/log.h"

// The compositors are not built yet: every request yields no picture.
OpImage* composeOutputFrame(const OperatorCall*) {
    LOG_ERROR();
    return nullptr;
}

OpImage* composePreviewField(const OperatorCall*) {
    LOG_ERROR();
    return nullptr;
}
