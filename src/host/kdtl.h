/* The host's tool library. */
#ifndef HOST_KDTL_H
#define HOST_KDTL_H

#include "host_common.h"

HOST_API uint32_t kdtlGetUniqueID(void);

/* The host's hardware status byte. */
HOST_API uint32_t kdtlGetHardwareStatus(void);

#endif
