#include "render/compositor.h"

#include <cstdint>

#include "vornimate4/log.h"
#include "vornimate4/state.h"

// Until the layer renderer exists, both compositors give a picture of the
// project's background colour, so that every request yields a picture.
namespace {
OpImage* backgroundColourPicture(int width, int height) {
    OpImage* picture = opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    if (!picture) {
        LOG_ERROR();
        return nullptr;
    }
    for (int y = 0; y < picture->height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + y * picture->rowStep);
        for (int x = 0; x < picture->width; ++x) row[x] = project.backgroundColour;
    }
    return picture;
}
}  // namespace

OpImage* composeOutputFrame(const OperatorCall*) { return backgroundColourPicture(frameWidth, frameHeight); }

OpImage* composePreviewField(const OperatorCall*) { return backgroundColourPicture(renderWidth, renderHeight); }
