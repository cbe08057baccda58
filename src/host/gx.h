/* The host's fill library. */
#ifndef HOST_GX_H
#define HOST_GX_H

#include "host_common.h"
#include "op.h"

/* Fills the whole picture with one colour word (a kind-3 picture with its
 * low byte). 0, or -1 for an unusable picture. */
HOST_API int gxSetImage(OpImage* picture, uint32_t colour, int flags);

#endif
