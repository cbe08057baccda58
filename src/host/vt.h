/* The host's title library. */
#ifndef HOST_VT_H
#define HOST_VT_H

#include "host_common.h"
#include "tx.h"

/* The host's text style record, stored whole in the plug-in's files.
 * "SAH1" and a NUL at byte 0, a TexturePrefs at byte 576; the rest the host's. */
enum { TITLE_STYLE_SIZE = 1360, TITLE_STYLE_TEXTURE = 576 };
typedef struct TitleStyle {
    uint8_t bytes[TITLE_STYLE_SIZE];
} TitleStyle;

#ifdef __cplusplus
static_assert(sizeof(TitleStyle) == 1360, "TitleStyle is a 1360-byte host record");
#endif

#endif
