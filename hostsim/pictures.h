// The stand-in's one picture allocator, used by every library that hands
// out pictures, so that opFreeImage frees them all.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "host/op.h"

// The widest (and highest) picture the library makes: a colour row of 8191
// pixels is the longest whose byte step fits a 16-bit row step.
constexpr int MAX_PICTURE_SIDE = 8191;

// Bytes per pixel of a pixel kind, 0 for an unknown kind.
int pixelSizeOfKind(int kind);
// A picture of the given size, kind and aspect, or null. Its pixels are not
// cleared, and its rows are padded as hsSetRowPadding asks.
OpImage* newPicture(int width, int height, int kind, int aspect);
// Frees a picture of the allocator (null is ignored). opFreeImage is this
// counted as a host call; the stand-in's own frees are not.
void freePicture(OpImage* picture);
// The bytes of a row's pixels (without the padding).
inline size_t rowBytesOf(const OpImage* picture) { return size_t(picture->width) * size_t(picture->pixelStep); }
// A cv::Mat header over a picture's pixels (colour words as 4 bytes, masks as
// 1, 16-bit words as one 16-bit channel). No copy.
cv::Mat pictureMat(const OpImage* picture);

// The pictures handed over with opPutField so far, and taking those from the
// `first`-th on (older ones stay for hsTakePutFields).
size_t putFieldCount();
std::vector<OpImage*> takePutFieldsFrom(size_t first);
