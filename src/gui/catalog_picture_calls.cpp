#include "gui/catalog_picture_calls.h"

// Not built yet: the picture box stays empty until the small panels' picture
// helpers exist.
void drawResourceImage(GuiPanel*, const CatalogPicture*, int, int, int, int) {}
