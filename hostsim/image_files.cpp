#include "hostsim/image_files.h"

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host/vg.h"
#include "hostsim/pictures.h"

OpImage* readImageFile(const std::string& path, int kind) {
    if (kind != OP_KIND_COLOUR && kind != OP_KIND_MASK) return nullptr;
    if (!std::ifstream(path)) return nullptr;
    cv::Mat file = cv::imread(path, kind == OP_KIND_MASK ? cv::IMREAD_GRAYSCALE : cv::IMREAD_UNCHANGED);
    if (file.empty() || file.cols > 8192 || file.rows > 8192) return nullptr;
    if (file.depth() != CV_8U) file.convertTo(file, CV_8U, 1.0 / 257.0);
    OpImage* picture = newPicture(file.cols, file.rows, kind, 1000);
    if (!picture) return nullptr;
    if (kind == OP_KIND_MASK) {
        file.copyTo(pictureMat(picture));
        return picture;
    }
    cv::Mat rgba;
    if (file.channels() == 1) cv::cvtColor(file, rgba, cv::COLOR_GRAY2RGBA);
    else if (file.channels() == 3) cv::cvtColor(file, rgba, cv::COLOR_BGR2RGBA);
    else cv::cvtColor(file, rgba, cv::COLOR_BGRA2RGBA);
    for (int y = 0; y < rgba.rows; ++y) {
        const uint8_t* p = rgba.ptr<uint8_t>(y);
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep));
        for (int x = 0; x < rgba.cols; ++x, p += 4)
            row[x] = vgRGB2YUV(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    }
    return picture;
}
