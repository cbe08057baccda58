/* Common definitions of the host's libraries as the plug-in sees them. */
#ifndef HOST_COMMON_H
#define HOST_COMMON_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define HOST_API extern "C"
#else
#define HOST_API extern
#endif

#endif
