#include "render/layer_sources.h"

#include <climits>
#include <utility>

#include "host/kdtl.h"
#include "host/tx.h"
#include "host/vm.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/state.h"
#include "render/picture.h"

namespace {

constexpr int READ_MODE_PLAIN = 0;
constexpr int READ_MODE_HARDWARE = 2;

OpImage* allocFieldPicture() {
    return opAllocImage(frameWidth, int16_t(frameHeight / 2), OP_KIND_COLOUR, OP_ALLOC_PLAIN);
}

// Reads one field into a new field picture; null (logged) on failure.
OpImage* readField(VmStore* store, int mode, int32_t fieldNumber) {
    OpImage* field = allocFieldPicture();
    if (!field) {
        LOG_ERROR();
        return nullptr;
    }
    if (vmGetField(store, field, mode, fieldNumber) != 0) {
        LOG_ERROR();
        opFreeImage(field);
        return nullptr;
    }
    return field;
}

// The project-size frame of fields n and n + 1 in the frame's own row order,
// de-interlaced on request; null (logged) on failure.
OpImage* makeClipFrame(int32_t firstField, int deinterlace) {
    VmStore* store = vmOpen(0, 0);
    if (!store) {
        LOG_ERROR();
        return nullptr;
    }
    if (firstField < 0 || firstField == INT32_MAX) {
        LOG_ERROR();
        return nullptr;
    }
    int mode = (kdtlGetHardwareStatus() & 1) ? READ_MODE_HARDWARE : READ_MODE_PLAIN;
    OpImage* fieldN = readField(store, mode, firstField);
    if (!fieldN) return nullptr;
    OpImage* fieldAfter = readField(store, mode, firstField + 1);
    if (!fieldAfter) {
        opFreeImage(fieldN);
        return nullptr;
    }
    OpImage* frame =
        vmGetFirstFieldStatus() ? opMakeFrame(fieldAfter, fieldN, 0, 0) : opMakeFrame(fieldN, fieldAfter, 0, 0);
    opFreeImage(fieldN);
    opFreeImage(fieldAfter);
    if (!frame) {
        LOG_ERROR();
        return nullptr;
    }
    // A frame that could not be de-interlaced is still a whole frame.
    if (deinterlace == 1 && noDeinterlace == 0 && opDeInterlace(frame, 0, 0) != 0) LOG_ERROR();
    return frame;
}

// The frame replaced by it resampled to width x height. False when the new
// picture cannot be made (logged, a failed allocation only when asked to):
// the frame is then left as it was.
bool resampleFrame(Picture& frame, int16_t width, int16_t height, bool logAllocation) {
    Picture scaled(opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN));
    if (!scaled) {
        if (logAllocation) LOG_ERROR();
        return false;
    }
    if (opScaleImage(frame.get(), scaled.get(), 0) != 0) {
        LOG_ERROR();
        return false;
    }
    frame = std::move(scaled);
    return true;
}

// Both fields of a video-store frame position are fetched from field 2p.
OpImage* fetchFramePosition(int32_t position, int16_t width, int16_t height, int deinterlace, bool alwaysResample) {
    if (position < 0 || position > INT32_MAX / 2 - 1) {
        LOG_ERROR();
        return nullptr;
    }
    if (alwaysResample) return fetchClipFrameScaled(2 * position, width, height);
    return fetchClipFrame(2 * position, width, height, deinterlace);
}

// The clip frame shown at field index i of a layer over `clip` (i counted
// from the layer's first frame; past the clip's end it loops).
OpImage* fetchClipFrameAtIndex(AVRecord* clip, int64_t index, int deinterlace) {
    int64_t length = nslGetTrimmedAVRecordLength(clip);
    if (length <= 0) {
        // No frame to loop over: a failed fetch, not an endless wrap.
        LOG_ERROR();
        return nullptr;
    }
    if (index > 2 * length - 1) index %= 2 * length;
    int64_t clipFrame = index / 2;
    if (clipFrame < INT32_MIN) {
        LOG_ERROR();
        return nullptr;
    }
    int32_t position = nslGetVideoFrameOffset(clip, int32_t(clipFrame));
    if (position == -1) {
        LOG_ERROR();
        return nullptr;
    }
    return fetchFramePosition(position, frameWidth, frameHeight, deinterlace, false);
}

}  // namespace

OpImage* firstAnimationPicture(const TexturePrefs* animation, bool* opened) {
    TxAnim* anim = txOpenAnim(animation, 0);
    *opened = anim != nullptr;
    if (!anim) {
        LOG_ERROR();
        return nullptr;
    }
    OpImage* picture = txGetAnimImage(anim, OP_KIND_COLOUR, 1, 0);
    txCloseAnim(anim, 0);
    return picture;
}

namespace {

int takeSize(OpImage* picture, int16_t* width, int16_t* height) {
    if (!picture) {
        LOG_ERROR();
        return -1;
    }
    *width = picture->width;
    *height = picture->height;
    opFreeImage(picture);
    return 0;
}

}  // namespace

OpImage* fetchClipFrame(int32_t firstField, int16_t width, int16_t height, int deinterlace) {
    Picture frame(makeClipFrame(firstField, deinterlace));
    if (!frame) return nullptr;
    if (width == frameWidth && height == frameHeight) return frame.release();
    return resampleFrame(frame, width, height, true) ? frame.release() : nullptr;
}

OpImage* fetchClipFrameScaled(int32_t firstField, int16_t width, int16_t height) {
    Picture frame(makeClipFrame(firstField, 1));
    if (!frame) return nullptr;
    return resampleFrame(frame, width, height, false) ? frame.release() : nullptr;
}

AVRecord* findClipById(uint32_t uniqueId) {
    for (AVRecord* clip = nslGetFirstScene(); clip; clip = nslGetNextScene(clip))
        if (nslAVRecordGetUniqueID(clip) == uniqueId) return clip;
    return nullptr;
}

OpImage* fetchLayerClipFrame(const Layer* layer, int64_t field, int deinterlace) {
    if (!layer) {
        LOG_ERROR();
        return nullptr;
    }
    AVRecord* clip = findClipById(layer->clipId);
    if (!clip) return nullptr;
    return fetchClipFrameAtIndex(clip, field - 2 * int64_t(layer->startFrame), deinterlace);
}

int countPathKeyframesAfter(const Keyframe* keyframe) {
    if (!keyframe || keyframe->kind != KEYFRAME_TIMED) return 0;
    int count = 0;
    for (auto* next = static_cast<const Keyframe*>(lstGetNext(keyframe)); next && next->kind != KEYFRAME_TIMED;
         next = static_cast<const Keyframe*>(lstGetNext(next)))
        ++count;
    return count;
}

int countKeyframesBetween(const Keyframe* keyframe, const Keyframe* later) {
    if (!keyframe || keyframe->kind != KEYFRAME_TIMED) return 0;
    int count = 0;
    for (auto* next = static_cast<const Keyframe*>(lstGetNext(keyframe)); next && next != later;
         next = static_cast<const Keyframe*>(lstGetNext(next)))
        ++count;
    return count;
}

OpImage* fetchLayerSourcePicture(const Layer* layer) {
    if (!layer) {
        LOG_ERROR();
        return nullptr;
    }
    if ((editorState.editorMode == MODE_LAYERS || editorState.editorMode == MODE_TRACKING) &&
        layer->showPictureOnCanvas == 0)
        return nullptr;
    switch (layer->sourceKind) {
    case SOURCE_CLIP: {
        AVRecord* clip = findClipById(layer->clipId);
        if (!clip) return nullptr;
        int32_t position = nslAVRecordGetReferenceFrame(clip);
        if (position == -1) {
            LOG_ERROR();
            return nullptr;
        }
        return fetchFramePosition(position, frameWidth, frameHeight, 1, true);
    }
    case SOURCE_STILL: return txGetOpImage(&layer->still, OP_KIND_COLOUR, 0);
    case SOURCE_ANIMATION: {
        bool opened;
        return firstAnimationPicture(&layer->animation, &opened);
    }
    case SOURCE_COLOUR:
    case SOURCE_TEXT:
    case SOURCE_FILTER: break;
    }
    return nullptr;  // no picture, for these kinds and any other
}

int getLayerSourceSize(const Layer* layer, int16_t* width, int16_t* height) {
    if (!layer || !width || !height) {
        LOG_ERROR();
        return -1;
    }
    switch (layer->sourceKind) {
    case SOURCE_CLIP: {
        AVRecord* clip = findClipById(layer->clipId);
        if (!clip) return -1;
        OpImage* frame = fetchClipFrameAtIndex(clip, 0, 1);
        if (!frame) return -1;  // logged by the fetch
        *width = frame->width;
        *height = frame->height;
        opFreeImage(frame);
        return 0;
    }
    case SOURCE_STILL: return takeSize(txGetOpImage(&layer->still, OP_KIND_COLOUR, 0), width, height);
    case SOURCE_ANIMATION: {
        bool opened;
        OpImage* picture = firstAnimationPicture(&layer->animation, &opened);
        return opened ? takeSize(picture, width, height) : -1;
    }
    case SOURCE_COLOUR:
    case SOURCE_TEXT:
    case SOURCE_FILTER: break;
    }
    return -1;  // no size, for these kinds and any other
}
