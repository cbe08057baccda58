/* The host's scene list: clips and the storyboard. */
#ifndef HOST_NSL_H
#define HOST_NSL_H

#include "host_common.h"

typedef struct SBScene SBScene;
/* A clip of the host project (an AV record of the scene list). */
typedef struct AVRecord AVRecord;

/* Information about one storyboard scene. */
typedef struct SceneInfo {
    uint32_t hostReserved0[5];
    uint32_t longEffect; /* long-effect handle, 0 when the scene has none */
    uint32_t hostReserved1[10];
} SceneInfo;

HOST_API SBScene* nslSBAllocScene(void);
HOST_API void nslSBFreeScene(SBScene* cursor);
/* Moves the cursor to the first scene; -1 for an empty storyboard. */
HOST_API int nslSBGetFirstScene(SBScene* cursor);
/* Moves `to` to the scene after `from`; -1 at the end. */
HOST_API int nslSBGetNextScene(SBScene* from, SBScene* to);
HOST_API int nslSBGetSceneInfo(SBScene* cursor, SceneInfo* info);
HOST_API uint32_t nslSBLongFXGetOperator(uint32_t longEffect);
/* Absolute storyboard position of a long effect, in frames. */
HOST_API uint32_t nslSBLongFXGetAbsolutePos(uint32_t longEffect);
/* The video-store field at which the finished storyboard picture of an
 * absolute storyboard frame starts (that field and the next one make the
 * frame); -1 when the storyboard has no picture there. */
HOST_API int32_t nslSBGetFinalFrame(uint32_t absoluteFrame, int32_t flags);

/* The project's clips in the host's order; NULL at the end. */
HOST_API AVRecord* nslGetFirstScene(void);
HOST_API AVRecord* nslGetNextScene(const AVRecord* clip);
HOST_API uint32_t nslAVRecordGetUniqueID(const AVRecord* clip);
/* The clip's trimmed length in frames. */
HOST_API int32_t nslGetTrimmedAVRecordLength(const AVRecord* clip);
/* The video-store frame position of a frame of the clip; -1 on failure. */
HOST_API int32_t nslGetVideoFrameOffset(const AVRecord* clip, int32_t frame);
/* The video-store frame position of the clip's reference frame; -1 on failure. */
HOST_API int32_t nslAVRecordGetReferenceFrame(const AVRecord* clip);
/* The clip's name; the text is the host's and stays valid while the host
 * project is loaded. */
HOST_API const char16_t* nslGetAVRecordName(const AVRecord* clip);

#endif
