// Module-wide state of the host entry and the project: one instance each, no
// lock (the host calls one request at a time).
#pragma once

#include <cstdint>

#include "host/op.h"
#include "host/res.h"
#include "host/tx.h"
#include "vornimate4/project.h"

enum { PROJECT_FILE_NAME_SIZE = 3000, MODULE_PATH_SIZE = 2000 };
constexpr uint32_t LOG_MODULE_ID = 0x3780000;

extern ProjectState project;
extern uint32_t operatorId;
extern uint32_t isLongEffect;
extern uint32_t longEffectPosition;
extern char projectFileName[PROJECT_FILE_NAME_SIZE];
extern uint32_t storedEffectLength;
extern int16_t frameWidth;
extern int16_t frameHeight;
extern uint16_t frameAspect;
extern uint32_t effectLength;
extern uint32_t noDeinterlace;
extern int16_t renderWidth;
extern int16_t renderHeight;
extern uint32_t previewMode;
// Open animations by layer position (head = 0), and their count.
extern TxAnim** layerAnimationHandles;
extern int layerAnimationCount;
// Text fit percents by layer position, or none.
extern uint32_t* layerTextPercents;
extern int layerTextPercentCount;
extern TxAnim* backgroundAnimationHandle;
extern OpImage* brushMask;
extern ResImages* catalogImages;
extern ResStrings* stringCatalog;
extern uint32_t editorOpen;

// Puts every value above back to its state when the module loads, freeing
// nothing (tests free what they made first).
void resetModuleState();
