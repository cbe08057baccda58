// The module the host loads: the plug-in's code is linked in whole from its
// static libraries; only GetOperatorInfo and OperatorAction are exported.
#include "editor/editor_loop.h"
#include "plugin/entry.h"

namespace {

// The editor fills the table of upward calls as soon as the module loads.
const bool editorInstalled = (installEditorCallbacks(), true);

}  // namespace
