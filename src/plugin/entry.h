// The module's face to the host: the tag list and the action dispatch.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PLUGIN
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"

#define VOR_EXPORT extern "C" __attribute__((visibility("default")))

VOR_EXPORT const OperatorTag* GetOperatorInfo(void);
VOR_EXPORT int32_t OperatorAction(OperatorCall* call);

// OP_ACTION_EDIT: editor start-up, loop and clean-up.
int runEditorSession(const OperatorCall* call);
