/*
 * Writes the live project through the record descriptions without testing it against the keyframe
 * rules. A project file comes straight from `project`, whereas both archives are first built as
 * temporary records, in which frames, positions and sizes become ratios, and are freed after
 * writing. The frame size and, for compositions, the effect length must therefore be set before
 * the call. The layers themselves are only read.
 */
#include "common/unchecked_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/archive_records.h"
#include "model/byte_io.h"
#include "model/memory.h"
#include "model/project_file.h"
#include "model/project_records.h"
#include "model/state.h"

namespace {

bool writeRecordTo(const std::string& path, const RecordDescription& description, const void* record) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    ByteWriter out(file);
    writeRecord(out, description, record);
    const bool written = !out.failed();
    // fclose comes first in the condition so that the file is closed even after a failed write.
    // Its result counts too, since buffered data may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

void appendArchiveKeyframes(const Layer* layer, ListHead* out) {
    // Both ends belong to the layer: frames 10 .. 59 give 50. Converting before subtracting keeps
    // the arithmetic out of 32-bit range limits.
    const double duration = double(layer->endFrame) - double(layer->startFrame) + 1.0;
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k))) {
        ArchiveKeyframe* a = allocRecordOf<ArchiveKeyframe>();
        a->kind = KeyframeKind(k->kind);
        a->x = archiveRatio(frameWidth, k->x);
        a->y = archiveRatio(frameHeight, k->y);
        // std::clamp requires startFrame <= endFrame, so that much must hold even for a layer that
        // breaks other rules.
        const int32_t frame = std::clamp(k->frame, layer->startFrame, layer->endFrame);
        // A path keyframe and one on the first frame get 0.0 directly. On a layer of 10 .. 59,
        // frame 35 is stored as the ratio for 25 of 50, and frame 80 is first held to 59 and
        // stored as 49 of 50.
        a->frame = k->kind != KEYFRAME_TIMED || frame == layer->startFrame
                       ? 0.0
                       : archiveRatio(duration, frame - layer->startFrame);
        a->segmentShape = k->segmentShape;
        a->easeOut = k->easeOut;
        a->easeIn = k->easeIn;
        // The live keyframe's crop is not read; all edges get the same value.
        for (double& edge : a->crop) edge = -1.0;
        a->width = archiveRatio(frameWidth, k->width);
        a->height = archiveRatio(frameHeight, k->height);
        a->keepAspect = k->keepAspect;
        a->opacity = k->opacity;
        a->rotation = k->rotation;
        a->rotationDirection = k->rotationDirection;
        a->extraTurns = k->extraTurns;
        lstAddTail(out, a);
    }
}

// The layer's settings as an archive stores them: no lists, no path.
Layer settingsOf(const Layer* layer) {
    // The struct copy also takes over the list heads and pointers of the live layer. They are
    // reset below so that neither writing nor freeing the archive can reach the live layer's nodes
    // through the copy.
    Layer settings = *layer;
    lstInit(&settings.keyframes);
    lstInit(&settings.trackingResults);
    settings.motionPath = nullptr;
    settings.markA = settings.markB = nullptr;
    return settings;
}

}  // namespace

bool writeProjectRecordsUnchecked(const std::string& path, uint32_t storedLength) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // This changes the live project too: its version stays set after the call.
    project.version = PROJECT_FORMAT_VERSION;
    const ProjectFileHeader header = projectFileHeader(storedLength);
    ByteWriter out(file);
    writeRecord(out, PROJECT_HEADER_RECORD, &header);
    writeRecord(out, PROJECT_LAYERS_RECORD, &project);
    const bool written = !out.failed();
    return std::fclose(file) == 0 && written;
}

bool writeCompositionArchiveUnchecked(const std::string& path) {
    CompositionArchive archive;
    std::memset(&archive, 0, sizeof archive);
    archive.version = ARCHIVE_FORMAT_VERSION;
    archive.background = project.background;
    lstInit(&archive.layers);
    for (const Layer* layer = static_cast<const Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<const Layer*>(lstGetNext(layer))) {
        ArchiveLayer* stored = allocRecordOf<ArchiveLayer>();
        stored->settings = settingsOf(layer);
        // Both frames are related to the effect length, not to the layer: in an effect of 50
        // frames, a layer of 10 .. 49 passes 10 and 49 against 50. Start frame 0 is stored as 0.0
        // without the helper.
        stored->start = layer->startFrame ? archiveRatio(effectLength, layer->startFrame) : 0.0;
        stored->end = archiveRatio(effectLength, layer->endFrame);
        lstInit(&stored->keyframes);
        appendArchiveKeyframes(layer, &stored->keyframes);
        lstAddTail(&archive.layers, stored);
    }
    const bool written = writeRecordTo(path, COMPOSITION_ARCHIVE_RECORD, &archive);
    // The archive struct is a local, so only its contents are freed. The movement archive below is
    // itself allocated and needs freeRecord as well.
    freeCompositionArchive(&archive);
    return written;
}

bool writeMovementArchiveUnchecked(const std::string& path, const Layer* layer) {
    MovementArchive* archive = allocRecordOf<MovementArchive>();
    archive->version = ARCHIVE_FORMAT_VERSION;
    archive->settings = settingsOf(layer);
    // Counts both end frames, as appendArchiveKeyframes does, so the keyframe ratios and the
    // stored duration refer to the same length.
    archive->duration = uint32_t(layer->endFrame - layer->startFrame + 1);
    lstInit(&archive->keyframes);
    appendArchiveKeyframes(layer, &archive->keyframes);
    const bool written = writeRecordTo(path, MOVEMENT_ARCHIVE_RECORD, archive);
    freeMovementArchive(archive);
    freeRecord(archive);
    return written;
}
