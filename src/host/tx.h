/* The host's texture library: still pictures, textures and animations. */
#ifndef HOST_TX_H
#define HOST_TX_H

#include "host_common.h"
#include "op.h"

/* The host's texture settings record, stored whole in the plug-in's files.
 * Bytes 0..3 hold "XTp" and a NUL; byte 48 starts the 8-bit file path below
 * the host's home directory. The rest is the host's. */
enum { TEXTURE_PREFS_SIZE = 112, TEXTURE_PREFS_PATH = 48 };
typedef struct TexturePrefs {
    uint8_t bytes[TEXTURE_PREFS_SIZE];
} TexturePrefs;

typedef struct TxAnim TxAnim;

/* Opens an animation; NULL when it cannot be opened. */
HOST_API TxAnim* txOpenAnim(const TexturePrefs* prefs, int flags);
HOST_API void txCloseAnim(TxAnim* anim, int flags);
/* A picture of an open animation as a kind-1 colour or kind-3 8-bit picture:
 * the first picture when `first` is 1, else the one after the picture last
 * taken (after the last picture the animation starts again); NULL on failure. */
HOST_API OpImage* txGetAnimImage(TxAnim* anim, int kind, int first, int flags);
/* The picture a TexturePrefs names, as a kind-1 colour picture or a kind-3
 * 8-bit picture (its grey values); NULL when it cannot be read. */
HOST_API OpImage* txGetOpImage(const TexturePrefs* prefs, int kind, int flags);

/* The picture and texture requester. A request is allocated for stills and
 * textures (kind 0) or animations (kind 2), set up, shown with txRequest and
 * read back; txFreeRequest gives it back in every case. */
typedef struct TxRequest TxRequest;
HOST_API TxRequest* txAllocRequest(int kind);
HOST_API void txFreeRequest(TxRequest* request);
/* The settings shown first (a zeroed record: nothing chosen yet). 0, -1 on failure. */
HOST_API int txSetPrefs(TxRequest* request, const TexturePrefs* prefs);
/* The calling application's number, under which the host keeps its folders. */
HOST_API int txSetAppProdNum(TxRequest* request, uint32_t number, int flags);
/* Restricts the files offered (4: shape masks). */
HOST_API int txSetTypes(TxRequest* request, int types);
/* Adds requester options (1: a border texture, 0x80: a shape mask). */
HOST_API int txAddOptions(TxRequest* request, uint32_t options);
/* Shows the requester: 0 once it was shown, nonzero when it could not be. */
HOST_API int txRequest(TxRequest* request, int flags);
/* 1 when the user chose a picture, 0 when the requester was cancelled. */
HOST_API int txGetStatus(TxRequest* request);
/* Copies `size` bytes (at most 112) of the chosen settings: 0, -1 when
 * nothing was chosen. */
HOST_API int txGetPrefs(TxRequest* request, TexturePrefs* target, int size);
/* The chosen picture's name: at most `length` characters and a NUL (the
 * buffer holds length + 1). 0, -1 when nothing was chosen. */
HOST_API int txGetImageName(TxRequest* request, char16_t* name, int length);

#ifdef __cplusplus
static_assert(sizeof(TexturePrefs) == 112, "TexturePrefs is a 112-byte host record");
#endif

#endif
