// The frame compositors that answer a render request.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

#include "host/op.h"
#include "render/picture.h"

// A picture of the project frame with the background and the layers active
// at the call's field, or null.
Picture composeOutputFrame(const OperatorCall* call);
// A picture at the render size composed by the preview mode, or null.
Picture composePreviewField(const OperatorCall* call);
