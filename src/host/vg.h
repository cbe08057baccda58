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

/* Screen memory and drawing into GUI buffers. */

/* The screen's pixels: vgGetScreenWidth () x vgGetScreenHeight () 32-bit
 * ARGB words (0xAARRGGBB), rows of vgGetScreenWidth () pixels. The memory is
 * the host's; it stays valid while the host project stays loaded. */
HOST_API uint32_t *vgGetVGAScreenAddress(void);
/* Shows the screen rectangle from (x0, y0) to (x1, y1), both included, on
 * the monitor. */
HOST_API void vgRefresh(int monitor, int x0, int y0, int x1, int y1);
/* Holds the monitor's refresh off until the matching vgEnableRefresh; the
 * pairs nest. */
HOST_API void vgDisableRefresh(int monitor);
HOST_API void vgEnableRefresh(int monitor);
/* A colour pixel word as the screen's ARGB pixel (opaque). */
HOST_API uint32_t vgYUV2ARGB_ColorBoost(uint32_t yuva);
/* One of the GUI's colours by number, as a colour pixel word; 19 is the
 * colour around the editor's canvas. */
HOST_API uint32_t vgGetNewGuiColorYUV(int number);

/* Layout metrics: n gadget units as pixels, the monitor's font height, and
 * the height the GUI adds to a text line. */
HOST_API int vgConvertGadgetWidth(int units);
HOST_API int vgGetFontHeightMonitor(int monitor);
HOST_API int vgGetAddHeight(void);

/* GUI buffers: pictures of bufferWidth pixels a row, 2 bytes a pixel, in the
 * default monitor's format (RGB565 words on monitor 1, U Y0 V Y1 pairs on
 * monitor 2). The drawing colour is set with vgSetColorRGB (R<<24 | G<<16 |
 * B<<8 | A). The first three arguments of the drawing calls are the host's
 * and are passed as 0. */
HOST_API void vgSetColorRGB(uint32_t rgba);
/* The rectangle from (left, top) to (right, bottom), both included and
 * clipped to the buffer's width: mode 3 fills it, any other mode draws its
 * edge. The buffer holds at least bottom + 1 rows. */
HOST_API void vgRectFillBuffer(int reserved0, int reserved1, int reserved2, void *buffer, int bufferWidth,
                               int reserved3, int left, int top, int right, int bottom, int mode, int flags);
/* The text in the drawing colour inside the box (x, y, width, height),
 * clipped to it. Flags: 0x02 centres the line across the box, 0x10 centres
 * it down the box; otherwise it starts at the box's left and top. The buffer
 * holds at least y + height rows. */
enum { VG_TEXT_CENTRE_ACROSS = 0x02, VG_TEXT_CENTRE_DOWN = 0x10 };
HOST_API void vgBoxTextBuffer(int reserved0, int reserved1, int reserved2, void *buffer, int bufferWidth,
                              const char16_t *text, int x, int y, int width, int height, int flags);

#endif
