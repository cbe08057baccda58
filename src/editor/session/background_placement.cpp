/*
 * Works out how the project's background picture can be placed against the frame: its covering
 * size, centred pan, pan range and zoom limits. The pan and zoom functions load the picture
 * afresh, use only its dimensions and free it again. Centring and the pan range share
 * coveringSize, so a centred covering picture sits midway in its range.
 */
#include "editor/session/background_placement.h"

#include <algorithm>

#include "editor/panels/background_zoom_slider.h"
#include "host/tx.h"
#include "model/log.h"
#include "model/state.h"
#include "render/picture_access.h"

namespace {

constexpr uint32_t DEFAULT_ZOOM_MIN = 25;
constexpr uint32_t DEFAULT_ZOOM_MAX = 400;
constexpr int CALC_DIMS_FIT = 4;

// The still or the animation's first picture of the background, or null
// (any other kind, or no picture; a missing picture is logged when asked).
OpImage* backgroundPicture(bool logMissing) {
    OpImage* picture = nullptr;
    if (project.background.kind == BACKGROUND_STILL) {
        picture = txGetOpImage(&project.background.still, OP_KIND_COLOUR, 0);
    } else if (project.background.kind == BACKGROUND_ANIMATION) {
        TxAnim* animation = txOpenAnim(&project.background.animation, 0);
        if (!animation) {
            LOG_ERROR();
            return nullptr;
        }
        picture = txGetAnimImage(animation, OP_KIND_COLOUR, 1, 4);
        // The picture is used after its animation is closed, and whoever receives it must release
        // it with opFreeImage.
        txCloseAnim(animation, 0);
    } else {
        return nullptr;
    }
    if (!picture && logMissing) LOG_ERROR();
    return picture;
}

}  // namespace

void coveringSize(int width, int height, int aspect, int16_t* coverWidth, int16_t* coverHeight) {
    int16_t w = int16_t(uint16_t(width)), h = int16_t(uint16_t(height));
    opCalcDims(&w, &h, aspect, frameWidth, frameHeight, frameAspect, CALC_DIMS_FIT);
    // Scales both sides by the factor that brings the short side up to the frame. With a 720 x 576
    // frame and 720 x 288 from opCalcDims, f is 2 and the result 1440 x 576.
    double f = 1.0;
    if (w > 0 && w < frameWidth) f = double(frameWidth) / w;
    else if (h > 0 && h < frameHeight) f = double(frameHeight) / h;
    *coverWidth = truncToEvenInt16(w * f);
    *coverHeight = truncToEvenInt16(h * f);
}

void centreBackgroundOffset() {
    // Zeroed first, so that a missing picture or a fit other than FIT_COVER leaves no pan behind.
    project.background.pan[0] = 0;
    project.background.pan[1] = 0;
    OpImage* picture = backgroundPicture(false);
    if (!picture) return;
    if (project.background.fit == FIT_COVER) {
        int16_t cw, ch;
        coveringSize(picture->width, picture->height, picture->aspect, &cw, &ch);
        project.background.pan[0] = int16_t((cw - frameWidth) / 2);
        project.background.pan[1] = int16_t((ch - frameHeight) / 2);
    }
    opFreeImage(picture);
}

void updateBackgroundZoomLimits() {
    // The defaults stand when the picture can't be had or has an empty side; the stored zoom and
    // the slider are then left alone.
    backgroundZoomMin = DEFAULT_ZOOM_MIN;
    backgroundZoomMax = DEFAULT_ZOOM_MAX;
    OpImage* picture = backgroundPicture(true);
    if (!picture) return;
    const int w = picture->width, h = picture->height;
    opFreeImage(picture);
    if (w <= 0 || h <= 0) {
        LOG_ERROR();  // a picture without a side gives no zoom to speak of
        return;
    }
    // The zooms at which the picture would be twice the frame's width or height.
    const double twiceWidth = int16_t(2 * frameWidth), twiceHeight = int16_t(2 * frameHeight);
    const int64_t byWidth = int64_t(twiceWidth / w * 100), byHeight = int64_t(twiceHeight / h * 100);
    // The smaller limit wins, and the minimum drops with it so the range never inverts. For a 720
    // x 576 frame and an 11520 x 1152 picture the limits are 12 and 100, so both ends become 12.
    const int64_t maximum = std::max<int64_t>(std::min(byWidth, byHeight), 0);
    const int64_t minimum = std::min<int64_t>(DEFAULT_ZOOM_MIN, maximum);
    backgroundZoomMin = uint32_t(minimum);
    backgroundZoomMax = uint32_t(maximum);
    project.background.zoom = std::max(std::min(project.background.zoom, backgroundZoomMax), backgroundZoomMin);
    setBackgroundZoomSlider(backgroundZoomMin, backgroundZoomMax, project.background.zoom);
}

void backgroundPanRanges(int16_t* minimumX, int16_t* minimumY, int16_t* maximumX, int16_t* maximumY) {
    *minimumX = *minimumY = *maximumX = *maximumY = 0;
    // Without a picture, or with another fit, all four outputs stay 0 and leave no room to pan.
    OpImage* picture = backgroundPicture(false);
    if (!picture) return;
    if (project.background.fit == FIT_COVER) {
        int16_t cw, ch;
        coveringSize(picture->width, picture->height, picture->aspect, &cw, &ch);
        *maximumX = int16_t(cw - frameWidth);
        *maximumY = int16_t(ch - frameHeight);
    } else if (project.background.fit == FIT_ZOOM) {
        *minimumX = int16_t(-picture->width);
        *minimumY = int16_t(-picture->height);
        *maximumX = picture->width;
        *maximumY = picture->height;
    }
    opFreeImage(picture);
}
