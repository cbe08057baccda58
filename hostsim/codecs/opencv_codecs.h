// The module that holds OpenCV's image codecs for the formats the host does
// not read or write itself, loaded by image_codec.cpp on first need.
#pragma once

#include <opencv2/core.hpp>

#define OPENCV_CODECS_MODULE "libhostsim_opencv_codecs.so"
#define OPENCV_READ_IMAGE "hsOpenCvReadImage"
#define OPENCV_WRITE_IMAGE "hsOpenCvWriteImage"

// imread with these flags into *image; false when it gives nothing.
using OpenCvReadImage = bool (*)(const char* path, int flags, cv::Mat* image);
// imwrite; a PNG at `pngLevel` when it is 0 to 9.
using OpenCvWriteImage = bool (*)(const char* path, const cv::Mat* image, int pngLevel);
