#include "model/state.h"

#include <cstring>

ProjectState project;
uint32_t operatorId = 0;
uint32_t isLongEffect = 0;
uint32_t longEffectPosition = 0;
char projectFileName[PROJECT_FILE_NAME_SIZE] = "";
uint32_t storedEffectLength = 0;
int16_t frameWidth = 0;
int16_t frameHeight = 0;
uint16_t frameAspect = 1000;
uint32_t effectLength = 0;
uint32_t noDeinterlace = 0;
int16_t renderWidth = 0;
int16_t renderHeight = 0;
PreviewMode previewMode = PREVIEW_CURRENT_IN_FULL;
uint32_t editorOpen = 0;
RenderTables renderTables;

void resetModuleState() {
    std::memset(&project, 0, sizeof project);
    lstInit(&project.layers);
    operatorId = 0;
    isLongEffect = 0;
    longEffectPosition = 0;
    projectFileName[0] = 0;
    storedEffectLength = 0;
    frameWidth = frameHeight = 0;
    frameAspect = 1000;
    effectLength = 0;
    noDeinterlace = 0;
    renderWidth = renderHeight = 0;
    previewMode = PREVIEW_CURRENT_IN_FULL;
    editorOpen = 0;
    renderTables = RenderTables{};
}
