#include "vornimate4/project_file.h"

#include <cstdio>
#include <cstring>

#include "editor/editor_state.h"
#include "host/kdtl.h"
#include "host/main.h"
#include "host/op.h"
#include "host/vg.h"
#include "vornimate4/log.h"
#include "vornimate4/state.h"

void buildProjectFileName() {
    projectFileName[0] = 0;
    if (isLongEffect) {
        const char* name = opGetCustomPrefsName(operatorId, PREFS_FOLDER, PROJECT_FILE_EXTENSION, 0);
        if (!name) return;
        if (std::strlen(name) >= sizeof projectFileName) {
            LOG_ERROR();
            return;
        }
        std::strcpy(projectFileName, name);
        return;
    }
    std::snprintf(projectFileName, sizeof projectFileName, "%s%08lx_gl.vo4", PREFS_FOLDER,
                  static_cast<unsigned long>(mainGetActSceneID()));
}

void makeDefaultProject() {
    freeProjectLayers(&project);
    project.version = PROJECT_FORMAT_VERSION;
    storedEffectLength = effectLength;
    project.uniqueId = kdtlGetUniqueID();
    project.outlineWhileScrubbing = 1;
    project.showLayerNumbers = 1;
    project.snapPosition = project.snapSize = project.snapRotation = 0;
    project.positionGrid[0] = project.positionGrid[1] = 10;
    project.sizeGrid[0] = project.sizeGrid[1] = 10;
    project.rotationStep = 10;
    if (isLongEffect) {
        project.backgroundKind = BACKGROUND_STORYBOARD;
        project.backgroundClipId = 0;
    } else {
        project.backgroundKind = BACKGROUND_CLIP;
        project.backgroundClipId = mainGetActSceneID();
    }
    project.backgroundFit = FIT_COVER;
    project.backgroundZoom = 0;
    project.backgroundPan[0] = project.backgroundPan[1] = -1;
    project.backgroundStillChosen = 0;
    project.backgroundAnimationChosen = 0;
    project.backgroundColour = vgRGB2YUV(255);
    currentLayer = nullptr;
    currentKeyframe = nullptr;
    currentFrame = 0;
}

// Reading the file comes with the project file format; until then every
// start-up works on the default project.
int loadProjectFile() {
    makeDefaultProject();
    return 0;
}

// Writing comes with the project file format; until then a save fails.
int saveProjectFile() {
    LOG_ERROR();
    return -1;
}
