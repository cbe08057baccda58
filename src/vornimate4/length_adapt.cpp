#include "vornimate4/length_adapt.h"

// Length adaptation is not built yet: the project is left as it is.
void growProject(uint32_t, uint32_t, int) {}
void shrinkProject(uint32_t, uint32_t, int) {}
