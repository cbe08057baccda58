#include "hostsim/codecs/opencv_codecs.h"

#include <opencv2/imgcodecs.hpp>
#include <vector>

// OpenCV reports some failures (an unknown extension, a type the format
// cannot hold) by throwing: they are failures here too.

extern "C" __attribute__((visibility("default"))) bool hsOpenCvReadImage(const char* path, int flags, cv::Mat* image) {
    try {
        *image = cv::imread(path, flags);
    } catch (const cv::Exception&) {
        image->release();
    }
    return !image->empty();
}

extern "C" __attribute__((visibility("default"))) bool hsOpenCvWriteImage(const char* path, const cv::Mat* image,
                                                                          int pngLevel) {
    std::vector<int> settings;
    if (pngLevel >= 0 && pngLevel <= 9) settings = {cv::IMWRITE_PNG_COMPRESSION, pngLevel};
    try {
        return cv::imwrite(path, *image, settings);
    } catch (const cv::Exception&) {
        return false;
    }
}
