/* The host's picture composition library. */
#ifndef HOST_FX_H
#define HOST_FX_H

#include "host_common.h"
#include "op.h"

/* Draws a kind-1 source onto a kind-1 destination with its top-left at
 * (x, y), rounded to whole pixels, clipped to the destination (a negative x
 * or y starts inside the source). Mode 1 blends by the source's alpha scaled
 * by opacity / 255 (0..255). 0, or -1 for unusable pictures or modes. */
HOST_API int fxComposeSP(const OpImage* source, OpImage* destination, double x, double y, double opacity, int mode);
/* Resamples the source (bilinear) scaled by scaleX, scaleY with its top-left
 * at (x, y) of the destination, replacing the covered pixels; same kind, 1
 * or 3. 0, or -1 for unusable pictures or scales. */
HOST_API int fxScaleSP(const OpImage* source, OpImage* destination, double x, double y, double scaleX, double scaleY,
                       int flags);

#endif
