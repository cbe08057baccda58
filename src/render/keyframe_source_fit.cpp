// Fitting a keyframe's size and crop to the layer's source picture, and the
// crop requester.
#include "host/tx.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "model/layer_kinds.h"
#include "model/log.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/layer_sources.h"
#include "render/text_picture.h"

namespace {

constexpr int16_t NO_CROP = -1;
constexpr int FIT_FLAGS = 4;

bool hasCrop(const Keyframe* keyframe) { return keyframe->crop[0] != NO_CROP; }

void clearCrop(Keyframe* keyframe) {
    for (int16_t& edge : keyframe->crop) edge = NO_CROP;
}

// Clears a crop that does not lie inside a source of width x height.
// Besides lying inside the source, the crop must be a rectangle: edges from
// a damaged file never reach the renderer.
void clearCropOutside(Keyframe* keyframe, int sourceWidth, int sourceHeight) {
    const int16_t* crop = keyframe->crop;
    const bool inside = crop[0] >= 0 && crop[1] >= 0 && crop[0] <= crop[2] && crop[1] <= crop[3] &&
                        crop[2] <= sourceWidth - 1 && crop[3] <= sourceHeight - 1;
    if (!inside) clearCrop(keyframe);
}

int16_t lowerToEven(int16_t value) { return int16_t(value & 1 ? value - 1 : value); }

// The source picture of a clip, still or animation layer (a clip's frame at
// its reference position, a still, an animation's first picture); null for
// other kinds and when it cannot be had, logged when `log` is set (a clip
// that no longer exists is never logged).
OpImage* loadSourcePicture(const Layer* layer, bool log) {
    switch (layer->sourceKind) {
    case SOURCE_CLIP: {
        AVRecord* clip = findClipById(layer->clipId);
        if (!clip) return nullptr;
        const int32_t position = nslAVRecordGetReferenceFrame(clip);
        if (position == -1) {
            if (log) LOG_ERROR();
            return nullptr;
        }
        OpImage* picture = fetchClipFrameScaled(2 * position, frameWidth, frameHeight);
        if (!picture && log) LOG_ERROR();
        return picture;
    }
    case SOURCE_STILL: {
        OpImage* picture = txGetOpImage(&layer->still, 1, 0);
        if (!picture && log) LOG_ERROR();
        return picture;
    }
    case SOURCE_ANIMATION: {
        TxAnim* animation = txOpenAnim(&layer->animation, 0);
        if (!animation) {
            if (log) LOG_ERROR();
            return nullptr;
        }
        OpImage* picture = txGetAnimImage(animation, 1, 1, 0);
        if (!picture && log) LOG_ERROR();
        txCloseAnim(animation, 0);
        return picture;
    }
    case SOURCE_COLOUR:
    case SOURCE_TEXT:
    case SOURCE_FILTER: break;
    }
    return nullptr;  // no picture, for these kinds and any other
}

// The size of the layer's source and its pixel aspect for fitting: the
// project frame for clips, the picture's own for stills and animations; the
// crop's extent takes the place of the size. False without a source.
bool sourceShape(const Layer* layer, const Keyframe* keyframe, int16_t* width, int16_t* height, int* aspect) {
    if (layer->sourceKind == SOURCE_CLIP) {
        *width = frameWidth;
        *height = frameHeight;
        *aspect = frameAspect;
    } else {
        OpImage* picture = loadSourcePicture(layer, false);
        if (!picture) return false;
        *width = picture->width;
        *height = picture->height;
        *aspect = picture->aspect;
        opFreeImage(picture);
    }
    if (hasCrop(keyframe)) {
        *width = int16_t(keyframe->crop[2] - keyframe->crop[0] + 1);
        *height = int16_t(keyframe->crop[3] - keyframe->crop[1] + 1);
    }
    return true;
}

// The source's shape fitted into the keyframe's size; false without a source.
bool fitSource(const Layer* layer, const Keyframe* keyframe, int16_t* width, int16_t* height) {
    int aspect = 0;
    if (!sourceShape(layer, keyframe, width, height, &aspect)) return false;
    opCalcDims(width, height, aspect, keyframe->width, keyframe->height, frameAspect, FIT_FLAGS);
    return true;
}

// The layer's text rendered as wide as the keyframe; null (logged) on failure.
OpImage* renderTextAtKeyframe(const Layer* layer, const Keyframe* keyframe) {
    int32_t value1, value2, value3;
    int16_t textBox[4];
    OpImage* picture = renderLayerText(layer, &value1, &value2, &value3, textBox, 1, keyframe->width, frameWidth);
    if (!picture && !layerTextEmpty(layer)) LOG_ERROR();
    return picture;
}

double ratio(double width, double height) { return height != 0.0 ? width / height : 1.0; }

void makeSizeEven(Keyframe* keyframe) {
    keyframe->width = lowerToEven(keyframe->width);
    keyframe->height = lowerToEven(keyframe->height);
}

}  // namespace

int editKeyframeCrop(const Layer* layer, Keyframe* keyframe) {
    if (!layer || !keyframe) return 0;
    if (!layerKindFacts(layer->sourceKind).hasSourcePicture) return 0;
    OpImage* picture = loadSourcePicture(layer, true);
    if (!picture) return 0;
    int16_t kept[4];
    for (int i = 0; i < 4; ++i) kept[i] = keyframe->crop[i];

    ImageRequestRecord request = {};
    request.hostSetting1[0] = request.hostSetting1[1] = 10;
    request.hostSetting2[0] = request.hostSetting2[1] = 999;
    const int16_t* crop = keyframe->crop;
    request.x = uint16_t(crop[0] == NO_CROP ? 0 : crop[0]);
    request.y = uint16_t(crop[1] == NO_CROP ? 0 : crop[1]);
    request.width = uint16_t(crop[0] == NO_CROP ? picture->width : crop[2] - crop[0] + 1);
    request.height = uint16_t(crop[1] == NO_CROP ? picture->height : crop[3] - crop[1] + 1);
    request.picture = picture;
    request.pictureAspect = picture->aspect;
    request.displayAspect = vgGetPixelAspect(4);
    if (vreqImageRequest(&request) != 0 || request.accepted != 1) {
        opFreeImage(picture);
        return 0;
    }

    const int pictureWidth = picture->width, pictureHeight = picture->height;
    opFreeImage(picture);
    int x = request.x, y = request.y, width = request.width, height = request.height;
    if (x == 0 && y == 0 && width == pictureWidth && height == pictureHeight) {
        clearCrop(keyframe);
    } else {
        x &= ~1;
        y &= ~1;
        width &= ~1;
        height &= ~1;
        // An answer that is no crop of at least 2 x 2 inside the picture
        // counts as a cancel.
        if (width < 2 || height < 2 || x + width > pictureWidth || y + height > pictureHeight) {
            LOG_WARNING();
            return 0;
        }
        keyframe->crop[0] = int16_t(x);
        keyframe->crop[1] = int16_t(y);
        keyframe->crop[2] = int16_t(x + width - 1);
        keyframe->crop[3] = int16_t(y + height - 1);
    }
    for (int i = 0; i < 4; ++i)
        if (keyframe->crop[i] != kept[i]) return 1;
    return 0;
}

void fitKeyframeToSourceAspect(const Layer* layer, Keyframe* keyframe) {
    if (!layer || !keyframe) return;
    switch (layer->sourceKind) {
    case SOURCE_CLIP:
    case SOURCE_STILL:
    case SOURCE_ANIMATION: {
        int16_t width, height;
        if (!fitSource(layer, keyframe, &width, &height)) return;
        keyframe->width = lowerToEven(width);
        keyframe->height = lowerToEven(height);
        return;
    }
    case SOURCE_TEXT:
        if (OpImage* picture = renderTextAtKeyframe(layer, keyframe)) {
            keyframe->height = lowerToEven(picture->height);
            opFreeImage(picture);
        }
        return;
    case SOURCE_COLOUR:
    case SOURCE_FILTER: keyframe->keepAspect = 0; return;
    }
}

double getSourceAspect(const Layer* layer, Keyframe* keyframe) {
    if (!layer || !keyframe) return 1.0;
    int16_t width, height;
    switch (layer->sourceKind) {
    case SOURCE_CLIP:
        fitSource(layer, keyframe, &width, &height);
        return ratio(lowerToEven(width), lowerToEven(height));
    case SOURCE_STILL:
    case SOURCE_ANIMATION: {
        const bool fitted = fitSource(layer, keyframe, &width, &height);
        makeSizeEven(keyframe);
        return fitted ? ratio(width, height) : 1.0;
    }
    case SOURCE_TEXT: {
        OpImage* picture = renderTextAtKeyframe(layer, keyframe);
        makeSizeEven(keyframe);
        if (!picture) return 1.0;
        const double aspect = ratio(picture->width, picture->height);
        opFreeImage(picture);
        return aspect;
    }
    case SOURCE_FILTER: keyframe->keepAspect = 0; return 1.0;
    case SOURCE_COLOUR: break;
    }
    return 1.0;  // for a colour and any other kind
}

void validateKeyframeCrop(const Layer* layer, Keyframe* keyframe) {
    if (!layer || !keyframe || !hasCrop(keyframe)) return;
    switch (layer->sourceKind) {
    case SOURCE_COLOUR:
    case SOURCE_TEXT:
    case SOURCE_FILTER: clearCrop(keyframe); return;
    case SOURCE_CLIP: clearCropOutside(keyframe, frameWidth, frameHeight); return;
    case SOURCE_STILL:
    case SOURCE_ANIMATION: {
        OpImage* picture = loadSourcePicture(layer, false);
        if (!picture) {
            clearCrop(keyframe);
            return;
        }
        const int sourceWidth = picture->width, sourceHeight = picture->height;
        opFreeImage(picture);
        clearCropOutside(keyframe, sourceWidth, sourceHeight);
        return;
    }
    }
    // Any other kind keeps its crop.
}
