/*
 * Looks up a catalog string, turning null into empty text.
 */
#include "model/catalog_text.h"

#include "host/res.h"
#include "model/state.h"

const char16_t* catalogText(int number) {
    const char16_t* text = resGetString(renderTables.stringCatalog, number);
    return text ? text : u"";
}
