// Module-wide state of the host entry and the project: one instance each, no
// lock (the host calls one request at a time).
#pragma once

#define VOR_HEADER_LAYER 1
#include "layer_guard.h"

#include <cstdint>

#include "host/op.h"
#include "host/res.h"
#include "host/tx.h"
#include "model/project.h"

enum { PROJECT_FILE_NAME_SIZE = 3000, MODULE_PATH_SIZE = 2000 };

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
// What the preview draws.
enum PreviewMode : uint32_t {
    PREVIEW_CURRENT_IN_FULL = 1,      // the current layer in full, the others as outlines
    PREVIEW_OUTLINES = 2,             // every layer as an outline
    PREVIEW_TRACKING_KEYFRAMES = 3,   // the current layer only, keyframes made from its tracking results
    PREVIEW_EVERY_TRACKING_RESULT = 4 // the current layer only, a keyframe at every tracking result
};
extern PreviewMode previewMode;
extern uint32_t editorOpen;

// What render start-up opens for the renderer and clean-up releases.
struct RenderTables {
    // Open animations by layer position (head = 0), and their count.
    TxAnim** layerAnimationHandles = nullptr;
    int layerAnimationCount = 0;
    // Text fit percents by layer position, or none.
    uint32_t* layerTextPercents = nullptr;
    int layerTextPercentCount = 0;
    TxAnim* backgroundAnimationHandle = nullptr;
    OpImage* brushMask = nullptr;
    ResImages* catalogImages = nullptr;
    ResStrings* stringCatalog = nullptr;
};
extern RenderTables renderTables;

// Puts every value above back to its state when the module loads, freeing
// nothing (tests free what they made first).
void resetModuleState();
