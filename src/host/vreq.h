/* The host's requester library: ready-made requesters. */
#ifndef HOST_VREQ_H
#define HOST_VREQ_H

#include "host_common.h"
#include "op.h"

/* The crop requester's record: shows a picture and lets the user choose a
 * rectangle of it. The host's field order. */
typedef struct ImageRequestRecord {
    uint16_t hostSetting1[2];  /* passed as 10, 10; their meaning is the requester's */
    uint16_t hostSetting2[2];  /* passed as 999, 999 */
    uint16_t x;                /* left edge, in and out */
    uint16_t y;                /* top edge, in and out */
    uint16_t width;            /* crop width, in and out */
    uint16_t height;           /* crop height, in and out */
    OpImage *picture;          /* the picture to crop */
    int32_t pictureAspect;     /* its pixel aspect x 1000 */
    int32_t displayAspect;     /* the display's pixel aspect */
    int32_t accepted;          /* out: 1 when the user accepted */
} ImageRequestRecord;

/* Shows the crop requester; 0 once it was shown, -1 when it could not be. */
HOST_API int vreqImageRequest(ImageRequestRecord *record);

#endif
