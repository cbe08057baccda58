/* The host's requester library: ready-made requesters. */
#ifndef HOST_VREQ_H
#define HOST_VREQ_H

#include "host_common.h"
#include "op.h"
#include "vg.h"

/* The crop requester's record: shows a picture and lets the user choose a
 * rectangle of it. The host's field order. */
typedef struct ImageRequestRecord {
    uint16_t hostSetting1[2]; /* passed as 10, 10; their meaning is the requester's */
    uint16_t hostSetting2[2]; /* passed as 999, 999 */
    uint16_t x;               /* left edge, in and out */
    uint16_t y;               /* top edge, in and out */
    uint16_t width;           /* crop width, in and out */
    uint16_t height;          /* crop height, in and out */
    OpImage* picture;         /* the picture to crop */
    int32_t pictureAspect;    /* its pixel aspect x 1000 */
    int32_t displayAspect;    /* the display's pixel aspect */
    int32_t accepted;         /* out: 1 when the user accepted */
} ImageRequestRecord;

/* Shows the crop requester; 0 once it was shown, -1 when it could not be. */
HOST_API int vreqImageRequest(ImageRequestRecord* record);

/* A request window: the editor's own window or a modal dialog. The caller
 * zeroes the record and fills size, queue, flags and title; the host fills
 * in the window's panel and, for dialogs, the ids of its buttons. Flags:
 * 0x1E a dialog with an accept and a cancel button, 0x0E a dialog with an
 * accept button only, 0x20C0 a window without title or buttons. */
enum { REQUEST_OK_CANCEL = 0x1E, REQUEST_OK_ONLY = 0x0E, REQUEST_PLAIN = 0x20C0 };
typedef struct RequestRecord {
    GuiPanel* panel; /* out: the window's panel */
    uint32_t reserved4;
    uint16_t width; /* the content's size in pixels */
    uint16_t height;
    MsgQ* queue; /* receives the window's GUI messages */
    uint32_t flags;
    const char16_t* title; /* 16-bit text or NULL */
    uint32_t reserved24[6];
    uint32_t okElement;     /* out: element id of the accept button */
    uint32_t cancelElement; /* out: element id of the cancel button */
    uint32_t reserved56;
} RequestRecord;

/* Opens the window on top of the others: 0, or -1 when it cannot be made
 * (no queue, a zero size). vgMsgQReceive reads its queue from now on. */
HOST_API int vreqCreateRequest(RequestRecord* record);
/* Closes the window with its panels; the queue stays the caller's. */
HOST_API int vreqDeleteRequest(RequestRecord* record);

/* A message requester: a text with up to three answer buttons. Flags 1 a
 * message with an accept button; 0x43 a yes-or-no question; 0x807 three
 * answers whose keys are given in `keys`. `answer` out: the button chosen,
 * from 1 (1 accept or yes, 2 no or the second, 3 the third); 0 when the
 * requester was closed without an answer. */
typedef struct TextRequestRecord {
    const char16_t* title;
    const char16_t* text;
    const char16_t* firstButton; /* NULL: the host's wording */
    const char16_t* secondButton;
    const char16_t* thirdButton;
    uint32_t flags;
    uint32_t reserved24;
    int32_t answer;
    uint32_t keys[3];
} TextRequestRecord;
/* Shows the requester until answered: 0, or -1 when it cannot be shown. */
HOST_API int vreqTextRequest(TextRequestRecord* record);

/* A progress meter. The caller zeroes the record and fills title, width,
 * steps and flags (6); vreqUpdateMeter (record, 3, step) shows `step` of
 * `steps` done. */
typedef struct MeterRecord {
    const char16_t* title;
    const char16_t* text; /* a second line, or NULL */
    uint32_t reserved8;
    uint16_t width; /* extra width beyond the title */
    uint32_t steps;
    uint32_t flags;
    uint32_t hostToken; /* the host's, set by vreqOpenMeter */
} MeterRecord;
HOST_API int vreqOpenMeter(MeterRecord* record);
/* 0, or -1 for a meter that is not open. `mode` 3 sets the steps done. */
HOST_API int vreqUpdateMeter(MeterRecord* record, int mode, uint32_t step);
HOST_API int vreqCloseMeter(MeterRecord* record);

/* The file requester: lets the user choose, name or delete an archive in a
 * folder. The caller fills title, folder, mode and both buffers; the host
 * writes the chosen archive's full path without extension into `name`, and
 * `cancelled` 2 when the user cancelled. */
enum { FILE_REQUEST_LOAD = 1, FILE_REQUEST_SAVE = 2, FILE_REQUEST_DELETE = 3 };
enum { FILE_REQUEST_CANCELLED = 2 };
typedef struct FileRequestRecord {
    const char16_t* title;
    const char* folder; /* full path of the folder, ending in '/' */
    uint32_t reserved8;
    uint32_t mode;          /* FILE_REQUEST_... */
    char* name;             /* out: the chosen path without extension */
    uint16_t nameSize;      /* bytes of `name` */
    char16_t* secondBuffer; /* the host's; never read by the caller */
    uint16_t secondSize;    /* characters of `secondBuffer` */
    uint32_t cancelled;     /* out: FILE_REQUEST_CANCELLED when cancelled */
} FileRequestRecord;
/* Shows the requester until answered: 0, or -1 when it cannot be shown. */
HOST_API int vreqFileRequest(FileRequestRecord* record);

/* The archives requester: the user picks what to do with the archives. The
 * caller zeroes the record; `choice` out: ARCHIVES_LOAD, ARCHIVES_SAVE or
 * ARCHIVES_DELETE, any other value when nothing was picked. */
enum { ARCHIVES_LOAD = 4, ARCHIVES_SAVE = 5, ARCHIVES_DELETE = 6 };
typedef struct ArchivesRequestRecord {
    uint32_t mode;   /* in: 0 */
    uint32_t choice; /* out */
    uint32_t reserved[4];
} ArchivesRequestRecord;
/* Shows the requester until answered: 0, or nonzero when it cannot be shown. */
HOST_API int vreqArchivesRequest(ArchivesRequestRecord* record);
/* The colour requester. The caller zeroes the record and fills mode, colour
 * and the two settings; `accepted` out 1 when the user chose a colour, which
 * is then in `colour`. */
typedef struct PaletteRequestRecord {
    uint32_t hostReserved0; /* 0 */
    uint32_t mode;          /* 2 a layer's or the background's colour; 3 border, shadow and tint colours */
    uint32_t colour;        /* colour pixel word, in and out */
    uint8_t hostSetting[2]; /* passed as 0, 100 */
    uint16_t reserved14;
    uint32_t accepted; /* out */
} PaletteRequestRecord;
/* Shows the requester until answered: 0, or nonzero when it cannot be shown. */
HOST_API int vreqPaletteRequest(PaletteRequestRecord* record);

/* The text entry. `buffer` holds the text shown first and receives the
 * entered one: at most `length` characters and a NUL (the buffer holds
 * length + 1). `accepted` out 1 when the user accepted. */
typedef struct KeyRequestRecord {
    uint32_t hostReserved0; /* 0 */
    uint32_t mode;          /* 16 */
    char16_t* buffer;
    uint16_t length;
    uint32_t accepted; /* out */
} KeyRequestRecord;
/* Shows the requester until answered: 0, or nonzero when it cannot be shown. */
HOST_API int vreqKeyRequest(KeyRequestRecord* record);

/* The extended text entry, which shows the text in a font. Not every host
 * has it: its address comes from kdsSymFind (0, "vreqKeyRequestExt"). */
typedef struct KeyRequestExtRecord {
    uint32_t hostReserved0; /* 0 */
    uint32_t mode;          /* 16 */
    char16_t* buffer;
    uint16_t length;
    const char16_t* fontName; /* the font the text is shown in */
    uint32_t accepted;        /* out */
} KeyRequestExtRecord;
typedef int (*VreqKeyRequestExtFunction)(KeyRequestExtRecord* record);

/* The font requester. `name` receives the chosen font's family: at most
 * `nameLength` characters and a NUL (the buffer holds nameLength + 1).
 * `accepted` out 1 when the user chose one. */
typedef struct FontRequestRecord {
    uint32_t hostReserved0; /* 0 */
    uint16_t hostSetting;   /* passed as 150 */
    const char16_t* currentFont;
    uint32_t accepted; /* out */
    char16_t* name;
    uint16_t nameLength;
} FontRequestRecord;
/* Shows the requester (`mode` 1) until answered: 0, or nonzero when it
 * cannot be shown. */
HOST_API int vreqFontRequestExt(FontRequestRecord* record, int mode);

#endif
