// Turning host pictures into ordinary images for files and tests.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "host/vg.h"
#include "hostsim/colour_words.h"
#include "hostsim/control.h"
#include "hostsim/host_rows.h"
#include "hostsim/image_codec.h"
#include "hostsim/pictures.h"

namespace {

// A colour picture's words as B, G, R (and A with four channels, 255 when
// `opaque`) bytes, in integers (the host's conversion) and over the host's
// threads. An `out` of the picture's size and type is written in place.
void colourPictureToBytes(const OpImage* picture, int channels, cv::Mat* out, bool onHostThreads = true,
                          bool opaque = false) {
    out->create(picture->height, picture->width, channels == 4 ? CV_8UC4 : CV_8UC3);
    const int width = picture->width;
    const uint8_t alphaBits = opaque ? 0xFF : 0;
    const auto convertRows = [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->data) +
                                                                    size_t(y) * size_t(picture->rowStep));
            uint8_t* o = out->ptr<uint8_t>(y);
            for (int x = 0; x < width; ++x, o += channels) {
                const uint32_t rgba = rgbOfColourWord(row[x]);
                o[0] = uint8_t(rgba >> 8);
                o[1] = uint8_t(rgba >> 16);
                o[2] = uint8_t(rgba >> 24);
                if (channels == 4) o[3] = uint8_t(rgba) | alphaBits;
            }
        }
    };
    if (onHostThreads) forEachHostRowBand(picture->height, rowBytesOf(picture), convertRows);
    else convertRows(0, picture->height);
}

}  // namespace

bool hsPictureToBgra(const OpImage* picture, cv::Mat* out) {
    if (!picture || !picture->data || !out) return false;
    if (picture->kind == OP_KIND_MASK) {
        pictureMat(picture).copyTo(*out);
        return true;
    }
    if (picture->kind != OP_KIND_COLOUR) return false;
    colourPictureToBytes(picture, 4, out);
    return true;
}

bool hsColourPictureToOpaqueBgra(const OpImage* picture, cv::Mat* out) {
    if (!picture || !picture->data || !out || picture->kind != OP_KIND_COLOUR) return false;
    colourPictureToBytes(picture, 4, out, true, true);
    return true;
}

bool hsPictureToBgr(const OpImage* picture, cv::Mat* out, bool onHostThreads) {
    if (!picture || !picture->data || !out) return false;
    if (picture->kind == OP_KIND_MASK) {
        cv::cvtColor(pictureMat(picture), *out, cv::COLOR_GRAY2BGR);
        return true;
    }
    if (picture->kind != OP_KIND_COLOUR) return false;
    colourPictureToBytes(picture, 3, out, onHostThreads);
    return true;
}

bool hsWritePicturePng(const OpImage* picture, const std::string& path) {
    cv::Mat image;
    if (!hsPictureToBgra(picture, &image)) return false;
    return writeImage(path, image);
}
