// The one owner of a host picture: freed with opFreeImage when the owner
// goes. A picture transform takes the owner (its "slot") and either replaces
// the picture by the new one or, on failure, leaves it as it was; a picture
// goes to the host by releasing it at the call that hands it over.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include <memory>

#include "host/op.h"

struct PictureFree {
    void operator()(OpImage* picture) const {
        if (picture) opFreeImage(picture);
    }
};
using Picture = std::unique_ptr<OpImage, PictureFree>;
