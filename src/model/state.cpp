/*
 * Holds the module's global records and their reset.
 */
#include "model/state.h"

#include <cstring>

ProjectState project;
EffectInstance effectInstance;
RenderTables renderTables;

void resetModuleState() {
    std::memset(&project, 0, sizeof project);
    // Must follow the memset, which clears this list head too.
    lstInit(&project.layers);
    effectInstance = EffectInstance{};
    renderTables = RenderTables{};
}
