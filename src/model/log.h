// Failure records through the host logger: level, source line and file, the
// module id and the text " ".
#pragma once

#define VOR_HEADER_LAYER 1
#include "layer_guard.h"

#include <cstdint>

#include "host/logger.h"

constexpr uint32_t LOG_MODULE_ID = 0x3780000;

#define LOG_ERROR() loggerMessage(LOG_LEVEL_ERROR, __LINE__, __FILE__, LOG_MODULE_ID, " ")
#define LOG_WARNING() loggerMessage(LOG_LEVEL_WARNING, __LINE__, __FILE__, LOG_MODULE_ID, " ")
