#include "plugin/validation.h"

#include <cstdio>
#include <cstring>

#include "host/main.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/home_path.h"
#include "model/memory.h"
#include "model/regular_file.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/layer_sources.h"

namespace {

constexpr uint32_t OPAQUE_GREEN_RGBA = 0x00FF00FF;

// True when the host texture library can read the picture.
bool pictureExists(const TexturePrefs* prefs) {
    OpImage* picture = txGetOpImage(prefs, OP_KIND_COLOUR, 0);
    if (!picture) return false;
    opFreeImage(picture);
    return true;
}

// The unique id of the host's first clip, or 0 (false) when it has none.
bool firstClipId(uint32_t* id) {
    AVRecord* first = nslGetFirstScene();
    *id = first ? nslAVRecordGetUniqueID(first) : 0;
    return first != nullptr;
}

void makeColourLayer(Layer* layer, bool keepKeyframes) {
    layer->sourceKind = SOURCE_COLOUR;
    if (keepKeyframes) return;
    for (Keyframe* keyframe = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); keyframe;
         keyframe = static_cast<Keyframe*>(lstGetNext(keyframe))) {
        if (keyframe->kind != KEYFRAME_TIMED) continue;
        keyframe->keepAspect = 0;
        for (int16_t& edge : keyframe->crop) edge = -1;
    }
}

// Checks one layer's source, border texture and mask; true when it changed
// anything. A layer from an archive that loses its source turns opaque green
// and keeps its keyframes (the loader fits them afterwards).
bool checkLayer(Layer* layer, bool fromArchive) {
    bool changed = false;
    bool losesSource = false;
    switch (layer->sourceKind) {
    case SOURCE_CLIP:
        if (!findClipById(layer->clipId)) {
            changed = true;
            losesSource = !firstClipId(&layer->clipId);
        }
        break;
    case SOURCE_STILL:
        if (!pictureExists(&layer->still)) {
            layer->stillChosen = 0;
            losesSource = true;
        }
        break;
    case SOURCE_ANIMATION:
        if (!animationFileExists(&layer->animation)) {
            layer->animationChosen = 0;
            losesSource = true;
        }
        break;
    case SOURCE_COLOUR:
    case SOURCE_TEXT:
    case SOURCE_FILTER: break;  // as any other value: no source to lose
    }
    if (losesSource) {
        if (fromArchive) layer->colour = vgRGB2YUV(OPAQUE_GREEN_RGBA);
        makeColourLayer(layer, fromArchive);
        changed = true;
    }
    if (layer->style.border.on == 1 && layer->style.border.fill == BORDER_TEXTURE &&
        !pictureExists(&layer->style.border.texture)) {
        layer->style.border.fill = BORDER_COLOUR;
        layer->style.border.textureChosen = 0;
        changed = true;
    }
    if (layer->style.shapeMask.on == 1 && !pictureExists(&layer->style.shapeMask.texture)) {
        layer->style.shapeMask.on = 0;
        layer->style.shapeMask.chosen = 0;
        changed = true;
    }
    return changed;
}

// True when the background changed.
bool checkBackground() {
    bool lost = false;
    switch (project.background.kind) {
    case BACKGROUND_CLIP:
        if (mainGetAVRecordFromId(project.background.clipId, mainGetActiveProjectNumber(1))) return false;
        if (firstClipId(&project.background.clipId)) return true;
        lost = true;
        break;
    case BACKGROUND_STILL:
        if (pictureExists(&project.background.still)) return false;
        project.background.stillChosen = 0;
        lost = true;
        break;
    case BACKGROUND_ANIMATION:
        if (animationFileExists(&project.background.animation)) return false;
        project.background.animationChosen = 0;
        lost = true;
        break;
    case BACKGROUND_COLOUR:
    case BACKGROUND_STORYBOARD: break;
    }
    if (!lost) return false;  // a colour, the storyboard and any other value keep theirs
    // The colour fallback; the colour keeps its value.
    project.background.kind = BACKGROUND_COLOUR;
    project.background.fit = FIT_COVER;
    project.background.zoom = 0;
    project.background.pan[0] = project.background.pan[1] = -1;
    return true;
}

}  // namespace

bool animationFileExists(const TexturePrefs* animation) {
    if (!animation) return false;
    const char* stored = reinterpret_cast<const char*>(animation->bytes + TEXTURE_PREFS_PATH);
    size_t room = TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH;
    size_t length = strnlen(stored, room);
    if (length == room) return false;  // a path not ended inside the record names nothing
    char relative[TEXTURE_PREFS_SIZE];
    std::memcpy(relative, stored, length + 1);
    char path[MODULE_PATH_SIZE];
    if (!makeHomePath(path, sizeof path, relative)) return false;
    // Reading is all an animation needs: a read-only file is present; a
    // folder, FIFO or device in its place is not.
    FILE* file = nullptr;
    if (openRegularFile(path, "rb", &file) != FileOpening::OPENED) return false;
    std::fclose(file);
    return true;
}

void validateProjectReferences() {
    bool changed = checkBackground();
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<Layer*>(lstGetNext(layer)))
        changed = checkLayer(layer, false) || changed;
    if (changed) editorState.projectModified = 1;
}

void validateLayerReferences(Layer* layer) {
    if (layer) checkLayer(layer, true);
}
