/*
 * Looks up catalogue strings, giving an empty string when the lookup returns null.
 */
#include "vornimate4/catalog_text.h"

#include "host/res.h"
#include "vornimate4/state.h"

const char16_t* catalogText(int number) {
    const char16_t* text = resGetString(renderTables.stringCatalog, number);
    return text ? text : u"";
}
