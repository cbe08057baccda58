/* The host's video store: the fields of the project's clips, addressed by
 * field number (a frame at video-store position p is fields 2p and 2p + 1). */
#ifndef HOST_VM_H
#define HOST_VM_H

#include "host_common.h"
#include "op.h"

typedef struct VmStore VmStore;

/* A handle of the video store, NULL on failure. The host keeps it; nothing
 * closes it. */
HOST_API VmStore* vmOpen(int reserved0, int reserved1);
/* Fills a kind-1 field picture (its width and height given by the caller)
 * with the field of that number; mode 0 or 2. 0, or -1 on failure. */
HOST_API int vmGetField(VmStore* store, OpImage* field, int mode, int32_t fieldNumber);
/* Nonzero when the second field of a frame's pair (2p + 1) holds the frame's
 * first rows. */
HOST_API int vmGetFirstFieldStatus(void);

#endif
