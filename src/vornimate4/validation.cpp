#include "vornimate4/validation.h"

// References are not checked yet; the project is used as loaded.
void validateProjectReferences() {}
