// Least definition until the list is built: nothing is chosen.
#include "gui/layer_list.h"

uint32_t pickLayerFromList() { return 0; }
