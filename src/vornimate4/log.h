// Failure records through the host logger: level, source line and file, the
// module id and the text " ".
#pragma once

#include "host/logger.h"
#include "vornimate4/state.h"

#define LOG_ERROR() loggerMessage(LOG_LEVEL_ERROR, __LINE__, __FILE__, LOG_MODULE_ID, " ")
#define LOG_WARNING() loggerMessage(LOG_LEVEL_WARNING, __LINE__, __FILE__, LOG_MODULE_ID, " ")
