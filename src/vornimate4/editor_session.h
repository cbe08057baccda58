// Editor start-up and clean-up around the editor loop.
#pragma once

#include "host/op.h"

// 0 when the editor can run, -1 when it cannot.
int startEditorSession(const OperatorCall* call);
// Releases what start-up set up; safe after a partial start-up.
void endEditorSession();
