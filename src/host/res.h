/* The host's catalog library: the module's string and picture catalogs. */
#ifndef HOST_RES_H
#define HOST_RES_H

#include "host_common.h"

/* A catalog picture: pixel words R<<24 | G<<16 | B<<8 | A, rows in order. */
typedef struct CatalogPicture {
    int16_t width;
    int16_t height;
    uint32_t* pixels;
} CatalogPicture;

typedef struct ResStrings ResStrings;
typedef struct ResImages ResImages;

HOST_API ResStrings* resLoadStrings(const char* catalog);
HOST_API void resFreeStrings(ResStrings* strings);
/* The 16-bit text of string `number`, or NULL. Owned by the catalog. */
HOST_API const char16_t* resGetString(ResStrings* strings, int number);
HOST_API ResImages* resLoadImages(const char* catalog);
HOST_API void resFreeImages(ResImages* images);
/* Picture `number`, or NULL. Owned by the catalog. */
HOST_API CatalogPicture* resGetImage(ResImages* images, int number);

#endif
