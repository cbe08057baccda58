// Writing and deleting archives, and the message of a failed save.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/res.h"
#include "host/tx.h"
#include "host/vreq.h"
#include "model/archive_names.h"
#include "model/archive_records.h"
#include "model/archive_save.h"
#include "model/byte_io.h"
#include "model/catalog_numbers.h"
#include "model/catalog_text.h"
#include "model/home_path.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/opened_below_home.h"
#include "model/save_temporaries.h"
#include "model/state.h"

namespace {

// Both save requests pass this as the size argument where deletion passes REQUEST_NAME_SIZE; the
// name buffers have REQUEST_NAME_SIZE entries either way.
enum { SAVE_SECOND_SIZE = 40 };

double ratioOf(double whole, int value) { return archiveRatio(whole, value); }
// The same where a value 0 is stored as 0.0.
double ratioOrZero(double whole, int value) { return value == 0 ? 0.0 : archiveRatio(whole, value); }

// Positions and sizes become ratios of the frame, the time a ratio of the layer's duration, and
// crop edges ratios of the source picture; the remaining fields are copied unchanged.
void storeKeyframe(const Keyframe* k, const Layer* layer, int sourceWidth, int sourceHeight, ArchiveKeyframe* out) {
    const double w = frameWidth, h = frameHeight;
    // Both end frames count: a layer from frame 10 to 19 lasts 19 - 10 + 1 = 10 frames.
    const double duration = double(layer->endFrame) - double(layer->startFrame) + 1.0;
    out->kind = k->kind;
    out->x = ratioOf(w, k->x);
    out->y = ratioOf(h, k->y);
    // The time counts from the layer's start: with startFrame 10, a timed keyframe at frame 15
    // stores 5 against the duration, and one at frame 10 stores 0.0. Other kinds store 0.0
    // whatever their frame.
    out->frame = k->kind == KEYFRAME_TIMED ? ratioOrZero(duration, k->frame - layer->startFrame) : 0.0;
    out->segmentShape = k->segmentShape;
    out->easeOut = k->easeOut;
    out->easeIn = k->easeIn;
    // A -1 in the first edge decides for all four: they are stored as -1.0 itself, not as ratios,
    // so the mark does not depend on the source size.
    if (k->crop[0] == -1) {
        for (double& edge : out->crop) edge = -1.0;
    } else {
        // Edges 0 and 2 go against the width, 1 and 3 against the height. An edge of 0 gives 0.0
        // without a ratio being taken, also for sources whose size is 0 x 0.
        out->crop[0] = ratioOrZero(sourceWidth, k->crop[0]);
        out->crop[1] = ratioOrZero(sourceHeight, k->crop[1]);
        out->crop[2] = ratioOrZero(sourceWidth, k->crop[2]);
        out->crop[3] = ratioOrZero(sourceHeight, k->crop[3]);
    }
    out->width = ratioOf(w, k->width);
    out->height = ratioOf(h, k->height);
    out->keepAspect = k->keepAspect;
    out->opacity = k->opacity;
    out->rotation = k->rotation;
    out->rotationDirection = k->rotationDirection;
    out->extraTurns = k->extraTurns;
}

// Appends the stored form of the layer's keyframes to `list`; false when out of memory.
bool storeKeyframes(const Layer* layer, int sourceWidth, int sourceHeight, ListHead* list) {
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k))) {
        ArchiveKeyframe* stored = allocRecordOf<ArchiveKeyframe>();
        // Records appended so far stay on `list` and go with the archive when the caller frees it.
        if (!stored) return false;
        storeKeyframe(k, layer, sourceWidth, sourceHeight, stored);
        lstAddTail(list, stored);
    }
    return true;
}

// The settings block's fields of a layer, without its lists.
void storeSettings(const Layer* layer, Layer* settings) {
    *settings = *layer;
    // The struct copy also took over the list heads and pointers of the live layer. Resetting them
    // keeps the archive from sharing the project's keyframes, tracking results, motion path and
    // marks.
    lstInit(&settings->keyframes);
    lstInit(&settings->trackingResults);
    settings->motionPath = nullptr;
    settings->markA = settings->markB = nullptr;
}

// Builds the composition archive of the project; false (an error record)
// when a source size cannot be had or memory runs out. The caller frees it.
bool buildComposition(CompositionArchive* archive) {
    // Zeroing and the empty list come before any step that can fail, so the caller can free the
    // archive even after an early false.
    std::memset(archive, 0, sizeof *archive);
    lstInit(&archive->layers);
    archive->version = ARCHIVE_FORMAT_VERSION;
    archive->background = project.background;
    const double length = effectLength;
    for (const Layer* layer = static_cast<const Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<const Layer*>(lstGetNext(layer))) {
        int sourceWidth = 0, sourceHeight = 0;
        // Asked before the record is allocated, so a failure here leaves no record outside the
        // archive's list.
        if (!archiveSourceSize(layer, &sourceWidth, &sourceHeight)) return false;
        ArchiveLayer* stored = allocRecordOf<ArchiveLayer>();
        if (!stored) {
            LOG_ERROR();
            return false;
        }
        storeSettings(layer, &stored->settings);
        lstInit(&stored->keyframes);
        // Linked in before its keyframes are built, so that when storeKeyframes fails, this record
        // and its partial list are still reached by the caller's free.
        lstAddTail(&archive->layers, stored);
        // Layer times are ratios of the whole effect, while the keyframe times stored below are
        // ratios of their layer's duration.
        stored->start = ratioOrZero(length, layer->startFrame);
        stored->end = ratioOrZero(length, layer->endFrame);
        if (!storeKeyframes(layer, sourceWidth, sourceHeight, &stored->keyframes)) {
            LOG_ERROR();
            return false;
        }
    }
    return true;
}

// Builds the archive of a single layer, whose length goes in as a frame count rather than as
// ratios of the effect. False when memory runs out; the caller frees the archive in either case.
bool buildMovement(const Layer* layer, int sourceWidth, int sourceHeight, MovementArchive* archive) {
    std::memset(archive, 0, sizeof *archive);
    lstInit(&archive->keyframes);
    archive->version = ARCHIVE_FORMAT_VERSION;
    storeSettings(layer, &archive->settings);
    archive->duration = uint32_t(layer->endFrame - layer->startFrame + 1);
    if (!storeKeyframes(layer, sourceWidth, sourceHeight, &archive->keyframes)) {
        LOG_ERROR();
        return false;
    }
    return true;
}

// Why the loaders' reader refuses the archive in `file`, or null.
const char* compositionRefusal(FILE* file) {
    ByteReader in(file);
    CompositionArchive archive;
    std::memset(&archive, 0, sizeof archive);
    const char* reason = nullptr;
    const RecordReadResult result = readCompositionArchive(in, &archive, &reason);
    // What was read serves only the check, so it is freed whatever the result.
    freeCompositionArchive(&archive);
    return readRefusal(result, reason);
}

// The movement counterpart of compositionRefusal, handed to writeReplacing in the same way.
const char* movementRefusal(FILE* file) {
    ByteReader in(file);
    MovementArchive archive;
    std::memset(&archive, 0, sizeof archive);
    const char* reason = nullptr;
    const RecordReadResult result = readMovementArchive(in, &archive, &reason);
    freeMovementArchive(&archive);
    return readRefusal(result, reason);
}

// Writes `record` to `path`, replacing the file only once it is complete and
// `refusal` reads it back.
int writeReplacing(const char* path, const RecordDescription& description, const void* record,
                   ReadBackRefusal refusal) {
    // The callback captures nothing and gets its data through one context pointer, so the
    // description and the record travel together in this struct, which lives only for this call.
    struct Content {
        const RecordDescription* description;
        const void* record;
    } content{&description, record};
    return writeFileReplacing(
        path,
        [](ByteWriter& out, const void* context) {
            const Content* c = static_cast<const Content*>(context);
            writeRecord(out, *c->description, c->record);
        },
        &content, refusal);
}

// Only a failed request gives -1. A cancelled one, a name that yields no path and any outcome of
// the removal all give 0.
int deleteArchive(const char* folder, const char* extension) {
    char name[REQUEST_NAME_SIZE];
    RequestOutcome outcome =
        requestArchiveName(folder, STRING_DELETE_TITLE, FILE_REQUEST_DELETE, REQUEST_NAME_SIZE, name);
    if (outcome == REQUEST_FAILED) return -1;
    if (outcome == REQUEST_CANCELLED) return 0;
    ArchivePath path;
    // The folder is checked once open, so that one swapped for a link after
    // the requester checked the answer removes nothing outside the home.
    if (archivePath(name, extension, path)) removeBelowHome(path);
    return 0;
}

}  // namespace

// Both sizes are set to 0 first, so they are defined even when the answer is false.
bool archiveSourceSize(const Layer* layer, int* width, int* height) {
    *width = *height = 0;
    switch (layer->sourceKind) {
    case SOURCE_CLIP:
        *width = frameWidth;
        *height = frameHeight;
        return true;
    case SOURCE_STILL: {
        OpImage* picture = txGetOpImage(&layer->still, OP_KIND_COLOUR, 0);
        if (!picture) {
            LOG_ERROR();
            return false;
        }
        *width = picture->width;
        *height = picture->height;
        // Only the dimensions are needed, and the picture is this function's to free once they are
        // read.
        opFreeImage(picture);
        return true;
    }
    case SOURCE_ANIMATION: {
        TxAnim* animation = txOpenAnim(&layer->animation, 0);
        if (!animation) {
            LOG_ERROR();
            return false;
        }
        OpImage* picture = txGetAnimImage(animation, OP_KIND_COLOUR, 1, 0);
        // Closed before the picture is checked, so the animation is released on both outcomes; the
        // picture is freed separately below.
        txCloseAnim(animation, 0);
        if (!picture) {
            LOG_ERROR();
            return false;
        }
        *width = picture->width;
        *height = picture->height;
        opFreeImage(picture);
        return true;
    }
    case SOURCE_COLOUR:
    case SOURCE_TEXT:
    case SOURCE_FILTER: break;
    }
    return true;  // 0 x 0, for these kinds and any other
}

int writeCompositionArchive(const char* path) {
    CompositionArchive archive;
    // A failed build skips the write, so the file at `path` is not touched.
    int result = buildComposition(&archive)
                     ? writeReplacing(path, COMPOSITION_ARCHIVE_RECORD, &archive, compositionRefusal)
                     : -1;
    freeCompositionArchive(&archive);
    return result;
}

int writeMovementArchive(const char* path, const Layer* layer) {
    int sourceWidth = 0, sourceHeight = 0;
    // Returns before the archive exists, so there is nothing to free yet.
    if (!archiveSourceSize(layer, &sourceWidth, &sourceHeight)) return -1;
    MovementArchive archive;
    // buildMovement zeroes the archive before anything else, which the free below relies on when
    // the build fails.
    int result = buildMovement(layer, sourceWidth, sourceHeight, &archive)
                     ? writeReplacing(path, MOVEMENT_ARCHIVE_RECORD, &archive, movementRefusal)
                     : -1;
    freeMovementArchive(&archive);
    return result;
}

int saveCompositionArchive() {
    char name[REQUEST_NAME_SIZE];
    RequestOutcome outcome =
        requestArchiveName(COMPOSITION_ARCHIVE_FOLDER, STRING_SAVE_TITLE, FILE_REQUEST_SAVE, SAVE_SECOND_SIZE, name);
    // Cancelling is no error, so it leaves before the message.
    if (outcome == REQUEST_CANCELLED) return 0;
    ArchivePath path;
    // The order matters: `name` is used only after the request succeeded, and `path` only after
    // archivePath accepted it. Any failure ends in the one message.
    if (outcome == REQUEST_FAILED || !archivePath(name, COMPOSITION_ARCHIVE_EXTENSION, path) ||
        writeCompositionArchive(path) != 0) {
        showArchiveError(ARCHIVE_COMPOSITION);
        return -1;
    }
    return 0;
}

int saveMovementArchive(const Layer* layer) {
    char name[REQUEST_NAME_SIZE];
    RequestOutcome outcome =
        requestArchiveName(MOVEMENT_ARCHIVE_FOLDER, STRING_SAVE_TITLE, FILE_REQUEST_SAVE, SAVE_SECOND_SIZE, name);
    if (outcome == REQUEST_CANCELLED) return 0;
    ArchivePath path;
    // A null layer is caught before writeMovementArchive, which reads its source kind at once. The
    // requester has already been shown by then, and the user gets the error message.
    if (outcome == REQUEST_FAILED || !layer || !archivePath(name, MOVEMENT_ARCHIVE_EXTENSION, path) ||
        writeMovementArchive(path, layer) != 0) {
        showArchiveError(ARCHIVE_MOVEMENT);
        return -1;
    }
    return 0;
}

int deleteCompositionArchive() { return deleteArchive(COMPOSITION_ARCHIVE_FOLDER, COMPOSITION_ARCHIVE_EXTENSION); }
int deleteMovementArchive() { return deleteArchive(MOVEMENT_ARCHIVE_FOLDER, MOVEMENT_ARCHIVE_EXTENSION); }

void removeStaleArchiveTemporaries() {
    const std::pair<const char*, const char*> kinds[] = {{COMPOSITION_ARCHIVE_FOLDER, COMPOSITION_ARCHIVE_EXTENSION},
                                                         {MOVEMENT_ARCHIVE_FOLDER, MOVEMENT_ARCHIVE_EXTENSION}};
    for (auto [folder, extension] : kinds) {
        char path[MODULE_PATH_SIZE];
        // A folder whose path cannot be made is skipped, and the other is still cleaned.
        if (makeHomePath(path, sizeof path, folder)) removeStaleTemporariesOfKind(path, extension);
    }
}

void showArchiveError(int kind) {
    TextRequestRecord record = {};
    // catalogText turns a missing entry into an empty text, so the request gets no null pointer
    // here or below.
    record.title = catalogText(STRING_ERROR_TITLE);
    record.text = catalogText(kind == ARCHIVE_COMPOSITION ? STRING_COMPOSITION_ERROR : STRING_MOVEMENT_ERROR);
    record.flags = 1;
    vreqTextRequest(&record);
}
