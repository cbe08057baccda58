// Module-wide state of the host entry and the project: one instance each, no
// lock (the host calls one request at a time).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "host/op.h"
#include "host/res.h"
#include "host/tx.h"
#include "model/project.h"

enum { PROJECT_FILE_NAME_SIZE = 3000, MODULE_PATH_SIZE = 2000 };

extern ProjectState project;

// What the preview draws.
enum PreviewMode : uint32_t {
    PREVIEW_CURRENT_IN_FULL = 1,       // the current layer in full, the others as outlines
    PREVIEW_OUTLINES = 2,              // every layer as an outline
    PREVIEW_TRACKING_KEYFRAMES = 3,    // the current layer only, keyframes made from its tracking results
    PREVIEW_EVERY_TRACKING_RESULT = 4  // the current layer only, a keyframe at every tracking result
};

// The effect the host runs this module for: its identity and file, the
// frame and length that render start-up takes from the host, and the
// preview and editor flags. Reset by assigning a fresh record.
struct EffectInstance {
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
};
extern EffectInstance effectInstance;

// The fields under their own names. Each is bound to a field of a plain
// global, so it is a constant and a use compiles to a direct access.
inline constexpr uint32_t& operatorId = effectInstance.operatorId;
inline constexpr uint32_t& isLongEffect = effectInstance.isLongEffect;
inline constexpr uint32_t& longEffectPosition = effectInstance.longEffectPosition;
inline constexpr char (&projectFileName)[PROJECT_FILE_NAME_SIZE] = effectInstance.projectFileName;
inline constexpr uint32_t& storedEffectLength = effectInstance.storedEffectLength;
inline constexpr int16_t& frameWidth = effectInstance.frameWidth;
inline constexpr int16_t& frameHeight = effectInstance.frameHeight;
inline constexpr uint16_t& frameAspect = effectInstance.frameAspect;
inline constexpr uint32_t& effectLength = effectInstance.effectLength;
inline constexpr uint32_t& noDeinterlace = effectInstance.noDeinterlace;
inline constexpr int16_t& renderWidth = effectInstance.renderWidth;
inline constexpr int16_t& renderHeight = effectInstance.renderHeight;
inline constexpr PreviewMode& previewMode = effectInstance.previewMode;
inline constexpr uint32_t& editorOpen = effectInstance.editorOpen;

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

// Puts every record above back to its state when the module loads, freeing
// nothing (tests free what they made first).
void resetModuleState();
