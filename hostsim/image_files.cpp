#include "hostsim/image_files.h"

#include <sys/stat.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host/vg.h"
#include "hostsim/pictures.h"

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

OpImage* readImageFile(const std::string& path, int kind) {
    if (kind != OP_KIND_COLOUR && kind != OP_KIND_MASK) return nullptr;
    if (!isRegularFile(path)) return nullptr;
    cv::Mat file = cv::imread(path, kind == OP_KIND_MASK ? cv::IMREAD_GRAYSCALE : cv::IMREAD_UNCHANGED);
    return pictureFromImage(file, kind);
}

void writeColourRow(const uint8_t* pixels, int channels, int width, uint32_t* out) {
    for (int x = 0; x < width; ++x, pixels += channels) {
        uint32_t r, g, b, a = 255;
        if (channels == 1) {
            r = g = b = pixels[0];
        } else {
            b = pixels[0];
            g = pixels[1];
            r = pixels[2];
            if (channels == 4) a = pixels[3];
        }
        out[x] = vgRGB2YUV(r << 24 | g << 16 | b << 8 | a);
    }
}

OpImage* pictureFromImage(const cv::Mat& image, int kind) {
    if (kind != OP_KIND_COLOUR && kind != OP_KIND_MASK) return nullptr;
    if (image.empty() || image.cols > 8192 || image.rows > 8192) return nullptr;
    int channels = image.channels();
    if (channels != 1 && channels != 3 && channels != 4) return nullptr;
    cv::Mat file = image;
    if (file.depth() != CV_8U) file.convertTo(file, CV_8U, file.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
    if (kind == OP_KIND_MASK && channels != 1)
        cv::cvtColor(file, file, channels == 3 ? cv::COLOR_BGR2GRAY : cv::COLOR_BGRA2GRAY);
    OpImage* picture = newPicture(file.cols, file.rows, kind, 1000);
    if (!picture) return nullptr;
    if (kind == OP_KIND_MASK) {
        file.copyTo(pictureMat(picture));
        return picture;
    }
    for (int y = 0; y < file.rows; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep));
        writeColourRow(file.ptr<uint8_t>(y), channels, file.cols, row);
    }
    return picture;
}
