// Reading image files into host pictures.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "host/op.h"

// True when `path` names a regular file (no folder).
bool isRegularFile(const std::string& path);
// The image file at `path` as a picture of `kind` (1 colour words from its
// RGB(A), 3 its grey values), pixel aspect 1000; null when unreadable.
OpImage* readImageFile(const std::string& path, int kind);
// The same from a decoded image (8 or 16 bits, grey, BGR or BGRA).
OpImage* pictureFromImage(const cv::Mat& image, int kind);
// One row of 8-bit grey, BGR or BGRA pixels (channels 1, 3 or 4) as colour
// words; pixels without alpha are opaque.
void writeColourRow(const uint8_t* pixels, int channels, int width, uint32_t* out);
