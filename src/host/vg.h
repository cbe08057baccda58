/* The host's GUI library (the parts in use so far). */
#ifndef HOST_VG_H
#define HOST_VG_H

#include "host_common.h"

/* RGB in the form R<<24 | G<<16 | B<<8 | A to a colour pixel word, and back. */
HOST_API uint32_t vgRGB2YUV(uint32_t rgba);
HOST_API uint32_t vgYUV2RGB(uint32_t yuva);

/* Screen metrics: the host screen's size in pixels, and a pixel aspect
 * (x 1000); `which` 4 asks for the display's. */
HOST_API int16_t vgGetScreenWidth(void);
HOST_API int16_t vgGetScreenHeight(void);
HOST_API int vgGetPixelAspect(int which);
/* The busy pointer while the plug-in works, and back to the standard one. */
HOST_API void vgBusyPointer(void);
HOST_API void vgStandardPointer(void);

#endif
