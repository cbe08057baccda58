// Reading image files into host pictures.
#pragma once

#include <string>

#include "host/op.h"

// The image file at `path` as a picture of `kind` (1 colour words from its
// RGB(A), 3 its grey values), pixel aspect 1000; null when unreadable.
OpImage* readImageFile(const std::string& path, int kind);
