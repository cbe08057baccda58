// The module's face to the host: the tag list and the action dispatch.
#pragma once

#define VOR_HEADER_LAYER 2
#include "layer_guard.h"

#include <cstdint>

#include "host/op.h"

#define VOR_EXPORT extern "C" __attribute__((visibility("default")))

enum OperatorActionCode : uint16_t {
    ACTION_INIT = 1,
    ACTION_EXIT = 2,
    ACTION_RENDER = 3,
    ACTION_EDIT = 4,
    ACTION_NOTHING = 5,
    ACTION_DELETE_PROJECT = 6,
    ACTION_EDITOR_CLOSED = 7
};

VOR_EXPORT const OperatorTag* GetOperatorInfo(void);
VOR_EXPORT int32_t OperatorAction(OperatorCall* call);

// Action 4: editor start-up, loop and clean-up.
int runEditorSession(const OperatorCall* call);
