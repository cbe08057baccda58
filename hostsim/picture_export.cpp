// Turning host pictures into ordinary images for files and tests.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "host/vg.h"
#include "hostsim/control.h"
#include "hostsim/pictures.h"

bool hsPictureToBgra(const OpImage* picture, cv::Mat* out) {
    if (!picture || !picture->data || !out) return false;
    if (picture->kind == OP_KIND_MASK) {
        pictureMat(picture).copyTo(*out);
        return true;
    }
    if (picture->kind != OP_KIND_COLOUR) return false;
    out->create(picture->height, picture->width, CV_8UC4);
    for (int y = 0; y < picture->height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->data) +
                                                                size_t(y) * size_t(picture->rowStep));
        uint8_t* o = out->ptr<uint8_t>(y);
        for (int x = 0; x < picture->width; ++x, o += 4) {
            uint32_t rgba = vgYUV2RGB(row[x]);
            o[0] = uint8_t(rgba >> 8);
            o[1] = uint8_t(rgba >> 16);
            o[2] = uint8_t(rgba >> 24);
            o[3] = uint8_t(rgba);
        }
    }
    return true;
}

bool hsWritePicturePng(const OpImage* picture, const std::string& path) {
    cv::Mat image;
    if (!hsPictureToBgra(picture, &image)) return false;
    return cv::imwrite(path, image);
}
