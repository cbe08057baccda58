/* The host's operator and picture library: pictures (OpImage), the call
 * record of an operator request, fields and frames, the finished-field hand
 * over, the abort check and the host-kept project file names. */
#ifndef HOST_OP_H
#define HOST_OP_H

#include "host_common.h"

/* Pixel kinds of an OpImage. */
enum {
    OP_KIND_COLOUR = 1, /* 32-bit colour words, Y Cb Cr A from the high byte down */
    OP_KIND_MASK = 3,   /* one 8-bit plane */
    OP_KIND_WORD16 = 8, /* 16-bit words, accepted only by the rotation */
    OP_KIND_GUI = 0x62  /* the GUI's resource pixels, only ever converted to kind 1 */
};

/* opAllocImage flags. */
enum {
    OP_ALLOC_PLAIN = 0,         /* the given size; -1,-1 gives the project frame format */
    OP_ALLOC_FIELD = 4,         /* render field format; -1,-1 gives the field size too */
    OP_ALLOC_HEADER = 8,        /* header only: the caller supplies the pixel memory */
    OP_ALLOC_GUI_HEADER = 0x108 /* header over GUI resource pixels (kind 0x62) */
};

/* A host picture. The host's field order; the plug-in uses field names only. */
typedef struct OpImage {
    void* data; /* first pixel */
    int16_t width;
    int16_t height;
    uint32_t hostReserved0;
    uint32_t hostReserved1;
    uint32_t kind; /* OP_KIND_... */
    uint32_t hostReserved2;
    uint32_t hostReserved3;
    uint32_t hostReserved4;
    int16_t pixelStep;  /* bytes from one pixel to the next */
    int16_t rowStep;    /* bytes from one row to the next */
    uint16_t aspect;    /* pixel aspect x 1000 */
    uint16_t hostFlags; /* the host's own bookkeeping */
} OpImage;

/* OperatorCall action codes: what the host asks of the operator. */
enum {
    OP_ACTION_INIT = 1,           /* start a render (or a preview playback) */
    OP_ACTION_EXIT = 2,           /* end it */
    OP_ACTION_RENDER = 3,         /* render one field */
    OP_ACTION_EDIT = 4,           /* open the editor */
    OP_ACTION_NOTHING = 5,        /* a call the operator answers without doing anything */
    OP_ACTION_DELETE_PROJECT = 6, /* the effect instance is gone: drop its project file */
    OP_ACTION_EDITOR_CLOSED = 7   /* the host closed the editor */
};

/* OperatorCall flag bits. */
enum {
    OP_CALL_PREVIEW = 0x1,         /* the preview composer renders, not the output one */
    OP_CALL_SECOND_FIELD = 0x2,    /* the field of parity 1 */
    OP_CALL_NO_DEINTERLACE = 0x100 /* clip frames are used without de-interlacing */
};

/* The call record the host hands to OperatorAction. Only the named fields
 * are the plug-in's to read; the reserved ones are the host's. */
typedef struct OperatorCall {
    uint16_t action; /* OP_ACTION_... */
    uint16_t hostReserved0;
    uint32_t flags;        /* OP_CALL_... bits */
    uint32_t effectFields; /* effect length in fields */
    uint32_t fieldNumber;  /* field to render (OP_ACTION_RENDER) */
    uint32_t operatorId;   /* the host's id of this effect instance */
    uint32_t hostReserved1[7];
    uint32_t longEffectWord; /* 0: the effect is a storyboard long effect */
    uint32_t hostReserved2[3];
} OperatorCall;

/* One pair of an operator module's tag list; the list ends with a pair whose
 * tag is 0. Values are pointer-sized so that addresses fit. */
typedef struct OperatorTag {
    uint32_t tag;
    uintptr_t value;
} OperatorTag;

/* The module's two entry points as the host calls them: GetOperatorInfo,
 * found by its name, and OperatorAction, found in the tag list. */
typedef const OperatorTag* (*OperatorInfoFunction)(void);
typedef int32_t (*OperatorActionFunction)(OperatorCall* call);

HOST_API OpImage* opAllocImage(int width, int height, int kind, int flags);
HOST_API void opFreeImage(OpImage* picture);
HOST_API OpImage* opCloneImage(const OpImage* picture, int flags);
HOST_API int opScaleImage(const OpImage* source, OpImage* destination, int flags);
HOST_API OpImage* opConvertImage(const OpImage* source, int kind, int flags);
/* Replaces *width, *height (pixels of sourceAspect) by the largest size within
 * maxWidth x maxHeight that shows the same shape with pixels of destAspect. */
HOST_API void opCalcDims(int16_t* width, int16_t* height, int sourceAspect, int maxWidth, int maxHeight, int destAspect,
                         int flags);
HOST_API OpImage* opMakeFrame(const OpImage* firstField, const OpImage* secondField, int flags, int reserved);
/* A field (rows of parity 0 or 1) of a frame in the project's video format:
 * a frame of another pixel aspect is resampled to the project frame first. */
HOST_API OpImage* opMakeField(const OpImage* frame, int flags, int parity);
HOST_API int opDeInterlace(OpImage* frame, int flags, int reserved);
/* Hands a finished field (or preview picture) to the host, which takes it over. */
HOST_API void opPutField(OpImage* picture);
/* The host's abort check: nonzero when the user asked to stop. */
HOST_API int opChkAbort(void);
/* The project file name the host keeps for an effect instance (relative to
 * the home directory), or NULL when it keeps none. The text is the host's. */
HOST_API const char* opGetCustomPrefsName(uint32_t operatorId, const char* folder, const char* extension, int flags);
/* The host's preview: plays the effect by calling the operator itself
 * (init, render every field, exit) and shows what it composes; returns when
 * the playback ends. 0, or -1 when the host could not play it. */
HOST_API int opPreview(int flags);

#endif
