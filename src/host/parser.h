/* The host's command parser: the host's current screen. */
#ifndef HOST_PARSER_H
#define HOST_PARSER_H

#include "host_common.h"

HOST_API void parserGetCurrentScreen(uint32_t* first, uint32_t* second);
HOST_API void parserSetCurrentScreen(uint32_t first, uint32_t second);

#endif
