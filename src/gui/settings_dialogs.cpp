// Least definitions until the dialogs are built: nothing is shown.
#include "gui/settings_dialogs.h"

int editFilterSettings(int32_t&, int32_t&, uint32_t&, uint32_t&) { return 2; }
void editSnapSettings() {}
uint32_t askBetweenMarks(Layer*, uint32_t&, uint32_t&) { return 0; }
