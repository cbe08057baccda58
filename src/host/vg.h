/* The host's GUI library (the parts in use so far). */
#ifndef HOST_VG_H
#define HOST_VG_H

#include "host_common.h"

/* RGB in the form R<<24 | G<<16 | B<<8 | A to a colour pixel word, and back. */
HOST_API uint32_t vgRGB2YUV(uint32_t rgba);
HOST_API uint32_t vgYUV2RGB(uint32_t yuva);

#endif
