// Failure records through the host logger: level, source line and file, the
// module id and the text " " (or the reason, for a save the user is told
// to look up in the log).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "host/logger.h"

constexpr uint32_t LOG_MODULE_ID = 0x3780000;

#define LOG_ERROR() loggerMessage(LOG_LEVEL_ERROR, __LINE__, __FILE__, LOG_MODULE_ID, " ")
#define LOG_WARNING() loggerMessage(LOG_LEVEL_WARNING, __LINE__, __FILE__, LOG_MODULE_ID, " ")
// An error whose text says why, where the user is sent to the log for it.
#define LOG_ERROR_SAYING(text) loggerMessage(LOG_LEVEL_ERROR, __LINE__, __FILE__, LOG_MODULE_ID, text)
