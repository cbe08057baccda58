// The module the host loads: the plug-in's code is linked in whole from its
// static library; only GetOperatorInfo and OperatorAction are exported.
#include "vornimate4/entry.h"
