/*
 * Saves the live project, reads the file back and compares the two states field by field. The
 * saved layers are moved to a local list instead of being copied, so the originals stay alive
 * while the reader fills `project` with new ones. Single fields are checked with EXPECT, so one
 * run reports every difference; list lengths use ASSERT, because the pairwise walks need lists of
 * equal length.
 */
#include "common/project_round_trip.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/logger.h"
#include "host/lst.h"
#include "hostsim/control.h"
#include "model/editor_state.h"
#include "model/project_file.h"
#include "model/state.h"

// The loops here count from 0 and lstGetNth is given n + 1, so index 0 asks for position 1. The
// cast is unchecked: T must be the type of the nodes in the list.
template <typename T>
static T* nthOf(const ListHead* list, int n) {
    return static_cast<T*>(lstGetNth(list, n + 1));
}

void expectKeyframesEqual(const Keyframe& a, const Keyframe& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.segmentShape, b.segmentShape);
    EXPECT_EQ(a.easeOut, b.easeOut);
    EXPECT_EQ(a.easeIn, b.easeIn);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.crop[i], b.crop[i]);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.keepAspect, b.keepAspect);
    EXPECT_EQ(a.opacity, b.opacity);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.rotationDirection, b.rotationDirection);
    EXPECT_EQ(a.extraTurns, b.extraTurns);
}

// Both macros expect two objects named `a` and `b` in scope and add the field's name to the
// failure text.
#define EXPECT_FIELD(field) EXPECT_EQ(a.field, b.field) << #field
// For arrays and whole records. All bytes count, so two texts that agree up to their terminating
// zero but differ after it are unequal. The field must be an array or a struct; for a pointer only
// the address would be compared.
#define EXPECT_BYTES(field) EXPECT_EQ(0, std::memcmp(&a.field, &b.field, sizeof a.field)) << #field

void expectLayersEqual(const Layer& a, const Layer& b) {
    EXPECT_FIELD(uniqueId);
    EXPECT_FIELD(sourceKind);
    EXPECT_FIELD(clipId);
    EXPECT_BYTES(still);
    EXPECT_FIELD(stillChosen);
    EXPECT_BYTES(animation);
    EXPECT_FIELD(animationChosen);
    EXPECT_FIELD(colour);
    EXPECT_FIELD(filterKind);
    EXPECT_FIELD(filterStrength);
    EXPECT_FIELD(tintColour);
    EXPECT_FIELD(filterOutside);
    EXPECT_FIELD(captionOn);
    EXPECT_FIELD(textSizeRelative);
    EXPECT_BYTES(text);
    EXPECT_FIELD(captionPosition);
    EXPECT_BYTES(fontName);
    EXPECT_FIELD(textAbsoluteSize);
    EXPECT_FIELD(textRelativeSize);
    EXPECT_BYTES(titleStyle);
    EXPECT_FIELD(style.border.on);
    EXPECT_FIELD(style.border.fill);
    EXPECT_FIELD(style.border.colour);
    EXPECT_BYTES(style.border.texture);
    EXPECT_FIELD(style.border.textureChosen);
    EXPECT_FIELD(style.border.width);
    EXPECT_FIELD(style.softness.edge);
    EXPECT_FIELD(style.softness.shadow);
    EXPECT_FIELD(reservedSetting);
    EXPECT_FIELD(showPictureOnCanvas);
    EXPECT_FIELD(style.shadow.on);
    EXPECT_FIELD(style.shadow.colour);
    EXPECT_FIELD(style.shadow.direction);
    EXPECT_FIELD(style.shadow.distance);
    EXPECT_FIELD(style.shadow.usesOpacity);
    EXPECT_FIELD(style.shapeMask.on);
    EXPECT_BYTES(style.shapeMask.texture);
    EXPECT_FIELD(style.shapeMask.chosen);
    EXPECT_FIELD(style.screenBlend);
    EXPECT_FIELD(startFrame);
    EXPECT_FIELD(endFrame);
    EXPECT_BYTES(trackingRegion);
    EXPECT_FIELD(trackingFirstFrame);
    EXPECT_FIELD(trackingLastFrame);
    EXPECT_FIELD(trackerKind);
    EXPECT_FIELD(trackingSmoothing);
    EXPECT_FIELD(trackingInterval);
    expectKeyframesEqual(a.trackingAnchor, b.trackingAnchor);
    // Checked against fixed values and not against `a`, which may still have a path or a
    // selection. This is why the order of the arguments matters: the layer read back has to be the
    // second.
    EXPECT_EQ(b.motionPath, nullptr);
    EXPECT_EQ(b.selectionValid, 0u);
    // A failed ASSERT leaves only this function, before the loop can ask for a keyframe that the
    // shorter list does not have. The caller goes on with the next layer.
    ASSERT_EQ(lstCount(&a.keyframes), lstCount(&b.keyframes));
    for (int i = 0; i < lstCount(&a.keyframes); ++i)
        expectKeyframesEqual(*nthOf<Keyframe>(&a.keyframes, i), *nthOf<Keyframe>(&b.keyframes, i));
    ASSERT_EQ(lstCount(&a.trackingResults), lstCount(&b.trackingResults));
    for (int i = 0; i < lstCount(&a.trackingResults); ++i) {
        const TrackingResult* ra = nthOf<TrackingResult>(&a.trackingResults, i);
        const TrackingResult* rb = nthOf<TrackingResult>(&b.trackingResults, i);
        EXPECT_EQ(ra->x, rb->x);
        EXPECT_EQ(ra->y, rb->y);
        EXPECT_EQ(ra->width, rb->width);
        EXPECT_EQ(ra->height, rb->height);
    }
}

// Taking the first node and appending it each time keeps the order. The node is removed before it
// is added, since it can be linked into one list at a time, and `from` ends empty.
void moveLayers(ListHead* from, ListHead* to) {
    while (void* layer = lstGetFirst(from)) {
        lstRemove(from, layer);
        lstAddTail(to, layer);
    }
}

// freeProjectLayers works on a ProjectState, so the layers are handed over in a temporary one. The
// caller's list head stays usable and is empty afterwards.
void freeLayers(ListHead* list) {
    ProjectState holder{};
    lstInit(&holder.layers);
    moveLayers(list, &holder.layers);
    freeProjectLayers(&holder);
}

namespace {

void expectHeadersEqual(const ProjectState& a, const ProjectState& b) {
    EXPECT_FIELD(outlineWhileScrubbing);
    EXPECT_FIELD(showLayerNumbers);
    EXPECT_FIELD(snapPosition);
    EXPECT_FIELD(snapSize);
    EXPECT_FIELD(snapRotation);
    EXPECT_BYTES(positionGrid);
    EXPECT_BYTES(sizeGrid);
    EXPECT_FIELD(rotationStep);
    EXPECT_FIELD(uniqueId);
    EXPECT_FIELD(background.kind);
    EXPECT_FIELD(background.fit);
    EXPECT_FIELD(background.zoom);
    EXPECT_BYTES(background.pan);
    EXPECT_FIELD(background.clipId);
    EXPECT_BYTES(background.still);
    EXPECT_FIELD(background.stillChosen);
    EXPECT_BYTES(background.animation);
    EXPECT_FIELD(background.animationChosen);
    EXPECT_FIELD(background.colour);
}

void expectLayerListsEqual(const ListHead* a, const ListHead* b) {
    ASSERT_EQ(lstCount(a), lstCount(b));
    for (int i = 0; i < lstCount(a); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        expectLayersEqual(*nthOf<Layer>(a, i), *nthOf<Layer>(b, i));
    }
}

}  // namespace

void expectProjectReadsBackAsSaved(const std::string& path) {
    ASSERT_GE(effectLength, 2u) << "the test sets the effect length";
    if (project.version == 0) {
        // Layers built onto a header no start-up made: start-up always
        // reads or makes one, so give them the default header first.
        ListHead built;
        lstInit(&built);
        moveLayers(&project.layers, &built);
        makeDefaultProject();
        moveLayers(&built, &project.layers);
    }
    // Counted before the write, so errors logged earlier in the test do not matter, while one from
    // either the write or the read fails the check below.
    const int errorsBefore = hsLogCount(LOG_LEVEL_ERROR);
    ASSERT_EQ(writeProjectFile(path.c_str()), 0);
    ListHead saved;
    lstInit(&saved);
    moveLayers(&project.layers, &saved);
    // Taken after the layers have moved out. Only the header fields of this copy are compared; its
    // `layers` member is not walked, the saved layers being in `saved`.
    const ProjectState header = project;
    const uint32_t tab = editorState.activeTab;
    // Wiping the project makes the comparison meaningful: a field the reader failed to set would
    // stay 0 and differ from any non-zero saved value. The list head needs lstInit again after the
    // memset.
    std::memset(&project, 0, sizeof project);
    lstInit(&project.layers);
    storedEffectLength = 0;

    EXPECT_EQ(readProjectFile(path.c_str()), PROJECT_FILE_READ) << "read back as damaged";
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), errorsBefore);
    EXPECT_EQ(storedEffectLength, effectLength);
    EXPECT_EQ(project.version, uint32_t(PROJECT_FORMAT_VERSION));
    EXPECT_EQ(editorState.activeTab, tab);
    expectHeadersEqual(header, project);
    expectLayerListsEqual(&saved, &project.layers);
    // Reached even when the layer comparison stopped at an ASSERT, as that returns only from the
    // helper. The layers read back stay in `project`.
    freeLayers(&saved);
}
