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
HOST_API TxAnim *txOpenAnim(const TexturePrefs *prefs, int flags);
HOST_API void txCloseAnim(TxAnim *anim, int flags);
/* A picture of an open animation as a kind-1 colour or kind-3 8-bit picture:
 * the first picture when `first` is 1, else the one after the picture last
 * taken (after the last picture the animation starts again); NULL on failure. */
HOST_API OpImage *txGetAnimImage(TxAnim *anim, int kind, int first, int flags);
/* The picture a TexturePrefs names, as a kind-1 colour picture or a kind-3
 * 8-bit picture (its grey values); NULL when it cannot be read. */
HOST_API OpImage *txGetOpImage(const TexturePrefs *prefs, int kind, int flags);

#ifdef __cplusplus
static_assert(sizeof(TexturePrefs) == 112, "TexturePrefs is a 112-byte host record");
#endif

#endif
