#include "gui/refresh.h"

// The editor panels are not built yet: while no panel exists there is
// nothing to bring up to date.
void refreshToolBar() {}
void refreshMotionTab() {}
