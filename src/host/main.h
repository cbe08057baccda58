/* The host's main-program services. */
#ifndef HOST_MAIN_H
#define HOST_MAIN_H

#include "host_common.h"
#include "nsl.h"

/* The host information record. */
typedef struct HostInfo {
    uint32_t hostReserved0;
    uint16_t frameWidth;  /* project frame width */
    uint16_t fieldHeight; /* project field height (half the frame height) */
    uint32_t hostReserved1[8];
} HostInfo;

HOST_API const HostInfo* mainGetInfo(void);
/* Unique id of the host's current clip. */
HOST_API uint32_t mainGetActSceneID(void);
/* Tells the host that the effect need not be rendered again. */
HOST_API void mainDontInvalidateOperatorAfterOpactionGadgetupWithButton(void);

/* The number of the host's active project. */
HOST_API int32_t mainGetActiveProjectNumber(int32_t reserved);
/* The clip of that project with this unique id, or NULL. */
HOST_API AVRecord* mainGetAVRecordFromId(uint32_t uniqueId, int32_t projectNumber);

/* The clip requester: lets the user choose a clip of the active project.
 * `preselectedId` is the clip shown chosen (0 none); `mode` is 1. Answers
 * the chosen clip's unique id, 0 when the user cancelled. */
HOST_API uint32_t mainSelectSceneRequesterExt(uint32_t preselectedId, int32_t mode);

#endif
