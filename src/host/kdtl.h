/* The host's tool library. */
#ifndef HOST_KDTL_H
#define HOST_KDTL_H

#include "host_common.h"

HOST_API uint32_t kdtlGetUniqueID(void);

/* The host's hardware status byte. */
HOST_API uint32_t kdtlGetHardwareStatus(void);

/* User-visible names of archives. Beside each archive file <base>.<ext> in a
 * folder the host keeps a name file <base>.ucn holding the name the user gave
 * it. All three return 0 on success, -1 otherwise. `folder` is a full path
 * ending in '/'; a base name is a plain file name without extension. */
enum { KDTL_UCN_NAME_SIZE = 256, KDTL_UCN_BASE_SIZE = 64 };
/* Reads the name kept for `baseName` into `name` (room for KDTL_UCN_NAME_SIZE
 * characters, NUL-ended). */
HOST_API int kdtlUcFnReadUcn(const char* folder, const char* baseName, char16_t* name);
/* Chooses a base name not yet used in `folder` for an archive to be called
 * `name`, into `baseName` (room for KDTL_UCN_BASE_SIZE bytes). Writes nothing. */
HOST_API int kdtlUcFnMakeUcn(const char* folder, const char16_t* name, char* baseName);
/* Writes the name file of `baseName` in `folder`, replacing one there. */
HOST_API int kdtlUcFnWriteUcn(const char* folder, const char* baseName, const char16_t* name);

#endif
