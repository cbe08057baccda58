#include "editor/session/session_state.h"

EditorSessionState editorSession;
