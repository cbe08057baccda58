/* The host's GUI library (the parts in use so far). */
#ifndef HOST_VG_H
#define HOST_VG_H

#include "host_common.h"
#include "res.h"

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

/* The monitor the GUI draws on: 1 an RGB565 screen, 2 a UYVY 4:2:2 screen.
 * GUI text buffers have the pixel format of this monitor. */
HOST_API int vgGetDefaultMonitor(void);

/* A catalog picture scaled by the GUI for showing at `size` pixels (its
 * larger side), with GUI resource pixels (0xAARRGGBB words, the pixels of an
 * OpImage of kind 0x62). Owned by the catalog; NULL when the picture is
 * missing. The overlay passes flags 0 and mode 4. */
typedef struct GuiResPicture {
    uint16_t width;
    uint16_t height;
    uint32_t *pixels;
} GuiResPicture;
HOST_API GuiResPicture *vgGetScaledResImage2(ResImages *images, int number, int size, int flags, int mode);

#endif
