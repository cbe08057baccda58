// Adapting the project to a changed effect length.
#pragma once

#include <cstdint>

enum LengthAdaptMode { ADAPT_AT_START = 1, ADAPT_AT_END = 2, ADAPT_SCALE = 3 };

void growProject(uint32_t oldLength, uint32_t newLength, int mode);
void shrinkProject(uint32_t oldLength, uint32_t newLength, int mode);
