// Texts of the module's string catalog.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

// The catalog's text `number`; an empty text when the catalog is not loaded
// or lacks it, so that callers can always show what they get.
const char16_t* catalogText(int number);
