/* The host's support library: folder listings. The support library's
 * opendir, readdir and closedir are exported with the prefix "sup" so that
 * they never stand in for the C library's functions of the same names. */
#ifndef HOST_SUP_H
#define HOST_SUP_H

#include "host_common.h"

typedef struct SupDir SupDir;

/* One entry of a listing: the file name (8-bit, NUL-ended) starts 16 bytes
 * into the record. */
enum { SUP_DIR_NAME_SIZE = 256 };
typedef struct SupDirEntry {
    uint8_t hostReserved[16];
    char name[SUP_DIR_NAME_SIZE];
} SupDirEntry;

/* The listing of a folder, or NULL when it cannot be listed. */
HOST_API SupDir* supOpendir(const char* path);
/* The next entry, or NULL at the end; valid until the next call. */
HOST_API SupDirEntry* supReaddir(SupDir* listing);
HOST_API int supClosedir(SupDir* listing);

/* The address of the host function `name`, or NULL when this host has none.
 * `module` 0 searches the host itself. */
HOST_API void* kdsSymFind(void* module, const char* name);

#endif
