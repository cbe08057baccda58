// The plug-in's version: the editor's extras tab shows it and the tag list's
// version text names it, both from these two numbers.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#define VORNIMATE4_VERSION_MAJOR 1
#define VORNIMATE4_VERSION_MINOR 0
