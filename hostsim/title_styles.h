// What the title library and its style requester share about TitleStyle.
#pragma once

#include <cstdint>

#include "host/vt.h"

// "SAH1" and the library's default values.
void writeDefaultTitleStyle(TitleStyle* style);
// One of the style's u32 values (little-endian) at `offset`.
void writeStyleValue(TitleStyle* style, int offset, uint32_t value);
