// What the title library and its style requester share about TitleStyle.
#pragma once

#include <cstdint>

#include "host/op.h"
#include "host/vt.h"

// "SAH1" and the library's default values.
void writeDefaultTitleStyle(TitleStyle* style);
// The text in the font and style as the library renders it, for the
// requesters' samples (not recorded as a request). Freed with opFreeImage.
OpImage* titleSamplePicture(const char16_t* text, const char16_t* font, const TitleStyle* style);
// One of the style's u32 values (little-endian) at `offset`.
void writeStyleValue(TitleStyle* style, int offset, uint32_t value);
