#include "vornimate4/editor_session.h"

#include "vornimate4/log.h"

// The editor is not built yet: its start-up refuses.
int startEditorSession(const OperatorCall*) { return -1; }

void endEditorSession() {}
