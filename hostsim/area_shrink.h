// The stand-in's shrinking of pictures by area (each destination pixel the
// mean of the source area it covers), byte for byte as OpenCV's INTER_AREA
// resampling computes it, but spread over the host's threads: OpenCV splits
// a picture the size of a layer over only one or two.
#pragma once

#include <opencv2/core.hpp>

// `from` shrunk into `to` (8-bit, 1 or 4 channels, `to` smaller on both
// axes). False when the pictures are not of that form (nothing is written).
bool shrinkByArea(const cv::Mat& from, cv::Mat& to);
