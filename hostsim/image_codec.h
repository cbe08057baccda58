// Reading and writing image files for the stand-in host and its tools.
//
// PNG files go through libpng here and come out as OpenCV's imread and
// imwrite make them. Every other format goes through OpenCV's image codecs,
// which a small module of ours loads on first need: with the libraries they
// depend on (GDAL, OpenEXR, DICOM, ...) they take longer to load than a whole
// render of the example, and a process that reads and writes only PNG files
// never loads them.
#pragma once

#include <opencv2/core.hpp>
#include <string>

// How a file is read, as OpenCV's IMREAD_COLOR, IMREAD_UNCHANGED and
// IMREAD_GRAYSCALE: 8-bit BGR; the file's own channels (1, 3 or 4, BGR
// order) and depth (8 or 16 bits); 8-bit grey.
enum class ImageRead { COLOUR, UNCHANGED, GREY };

// The file's pixels; empty when it cannot be read (missing, not an image,
// truncated or corrupt, or larger than 2^20 pixels a side or 2^30 in all).
cv::Mat readImage(const std::string& path, ImageRead mode);

// Writes `image` in the format its extension names; false on failure. A PNG
// is compressed at `pngLevel` (0 to 9), or with OpenCV's fast setting when
// it is negative.
bool writeImage(const std::string& path, const cv::Mat& image, int pngLevel = -1);
