/* The host's 16-bit string library (C semantics on char16_t texts). */
#ifndef HOST_XCS_H
#define HOST_XCS_H

#include "host_common.h"

HOST_API size_t xcslen(const char16_t* text);
HOST_API char16_t* xcscpy(char16_t* destination, const char16_t* source);
HOST_API char16_t* xcscat(char16_t* destination, const char16_t* source);
/* printf on 16-bit texts: the format and %s arguments are char16_t texts;
 * the numeric conversions take the C types printf takes (%ld a long). */
HOST_API int sxprintf(char16_t* destination, const char16_t* format, ...);

#endif
