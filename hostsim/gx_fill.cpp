// The host's fill library.
#include <cstring>

#include "host/gx.h"
#include "hostsim/host_rows.h"
#include "hostsim/host_state.h"
#include "hostsim/pictures.h"

// Writes only width pixels of each row, leaving the bytes up to rowStep as they are. A picture
// that is null, has no data or no size, or is of another kind gives -1 with nothing written.
extern "C" int gxSetImage(OpImage* picture, uint32_t colour, int) {
    if (hostCallFails("gxSetImage")) return -1;
    if (!picture || !picture->data || picture->width <= 0 || picture->height <= 0) return -1;
    if (picture->kind != OP_KIND_MASK && picture->kind != OP_KIND_COLOUR) return -1;
    forEachHostRowBand(picture->height, rowBytesOf(picture), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint8_t* row = static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep);
            // A mask takes one byte per pixel, the low byte of colour: 0x1FF fills with 0xFF.
            if (picture->kind == OP_KIND_MASK) {
                std::memset(row, int(colour & 0xFF), size_t(picture->width));
            } else {
                uint32_t* words = reinterpret_cast<uint32_t*>(row);
                for (int x = 0; x < picture->width; ++x) words[x] = colour;
            }
        }
    });
    return 0;
}
