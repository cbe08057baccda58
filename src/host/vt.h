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

/* What the host's title library reads of a TitleStyle (all u32, little-endian);
 * every other byte is handed on untouched. A style that does not start with
 * "SAH1" is rendered with the library's defaults (the values in brackets). */
enum {
    TITLE_STYLE_HEIGHT = 8,         /* text height in pixels at 100 percent (32); 1..1000 */
    TITLE_STYLE_FACE_COLOUR = 12,   /* colour word of the letters (opaque white) */
    TITLE_STYLE_OUTLINE_WIDTH = 20, /* outline width in pixels at 100 percent (2); 0 none, at most 100 */
    TITLE_STYLE_OUTLINE_COLOUR = 40 /* colour word of the outline (black at alpha 153) */
};

/* The request of vtTextImageStyle: the caller zero-fills it and sets the
 * fields up to style; the library fills in the rest. */
typedef struct VtTextRequest {
    uint32_t size;            /* sizeof(VtTextRequest) */
    const char16_t* text;     /* NUL-terminated */
    const char16_t* fontName; /* font family; the library's default face when not found */
    uint32_t percent;         /* size in percent of the style's height */
    uint32_t mode;            /* 1 */
    const TitleStyle* style;
    uint32_t hostReserved0;
    int32_t baseline;  /* filled in: rows from the picture's top to the baseline */
    int32_t ascent;    /* filled in: the line's height above the baseline */
    int32_t descent;   /* filled in: the line's depth below the baseline */
    int16_t inkBox[4]; /* filled in: x, y, width, height of the inked pixels */
    uint32_t hostReserved1[6];
} VtTextRequest;

/* Renders the request's text as a kind-1 picture (letters over transparent
 * black) that the caller frees; NULL for an empty text, a percent of 0, a
 * size the library cannot render, or when no font can be loaded. */
HOST_API OpImage* vtTextImageStyle(VtTextRequest* request);
/* A TitleStyle buffer of the host's, holding its saved style, or NULL. Given
 * back with vtFreeSaveStyle. */
HOST_API TitleStyle* vtAllocSaveStyle(void);
HOST_API void vtFreeSaveStyle(TitleStyle* style);

/* The title style requester. The caller zeroes the record and fills it in;
 * the host edits `style` in place. The host's field order. */
typedef struct VtStyleRequest {
    uint32_t size;            /* sizeof(VtStyleRequest) */
    const char16_t* text;     /* the text shown, NUL-terminated */
    const char16_t* fontName; /* its font family */
    uint32_t textSize;        /* its size */
    uint32_t mode;            /* 1 */
    TitleStyle* style;        /* in and out */
    uint32_t hostSetting24;   /* passed as 0 */
    uint32_t hostSetting28;   /* passed as 1 */
    uint32_t outFlags;        /* out: bit 0 set when the user cancelled */
    uint32_t hostReserved[3];
} VtStyleRequest;
enum { VT_STYLE_CANCELLED = 1 };
/* Shows the requester: 0 once it was shown, nonzero when it could not be. */
HOST_API int vtStyleRequest(VtStyleRequest* request);

#endif
