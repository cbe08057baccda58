/* The host's logger. */
#ifndef HOST_LOGGER_H
#define HOST_LOGGER_H

#include "host_common.h"

/* Values for the level argument of loggerMessage; the higher one is the error. */
enum { LOG_LEVEL_WARNING = 3, LOG_LEVEL_ERROR = 4 };

HOST_API void loggerMessage(int level, int line, const char* file, uint32_t module, const char* text);

#endif
