// Loading composition and movement archives. The whole archive is read and
// turned into new records first; only when every value was read and checked
// is one undo snapshot pushed and the project changed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/nsl.h"
#include "host/op.h"
#include "host/res.h"
#include "host/tx.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "host/xcs.h"
#include "model/archive_names.h"
#include "model/archive_records.h"
#include "model/archive_save.h"
#include "model/byte_io.h"
#include "model/catalog_numbers.h"
#include "model/catalog_text.h"
#include "model/editor_state.h"
#include "model/home_path.h"
#include "model/layer_kinds.h"
#include "model/layer_rules.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/opened_below_home.h"
#include "model/project_records.h"
#include "model/regular_file.h"
#include "model/state.h"
#include "plugin/archive_load.h"
#include "plugin/validation.h"
#include "render/keyframe_helpers.h"
#include "render/keyframe_rules.h"
#include "render/layer_sources.h"
#include "render/undo_history.h"

namespace {

constexpr uint32_t OPAQUE_GREEN_RGBA = 0x00FF00FFu;

// A progress meter that is closed when it goes out of scope.
class Meter {
public:
    Meter(int title, uint32_t steps) {
        static const char16_t empty[] = u"";
        record_.title = catalogText(title);
        record_.text = nullptr;
        record_.width = uint16_t(2 * vgConvertWidth(4) + vgTextLength(empty));
        record_.steps = steps;
        record_.flags = 6;
        open_ = vreqOpenMeter(&record_) == 0;
    }
    ~Meter() {
        if (open_) vreqCloseMeter(&record_);
    }
    void advance() {
        ++step_;
        if (open_) vreqUpdateMeter(&record_, 3, step_);
    }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

private:
    MeterRecord record_ = {};
    bool open_ = false;
    uint32_t step_ = 0;
};

// whole / ratio truncated toward zero, except where the ratio is exactly
// what the saver stored for a whole value. The saver stores whole / value,
// and dividing that back may land just short of the value (576 / (576 / 56)
// is 55.999...), which truncation alone would turn into one less. So the
// nearest integer n is taken when the saver's own division (archiveRatio) gives
// the stored ratio bit for bit; any other quotient truncates, however close
// it lies to a whole number (34154 / (34161 / 29281) is 29274.99997...).
double truncatedQuotient(double whole, double ratio) {
    const double quotient = whole / ratio;
    const double nearest = std::round(quotient);
    const bool storable = nearest != 0.0 && std::fabs(nearest) <= double(INT32_MAX);
    if (storable && archiveRatio(whole, int32_t(nearest)) == ratio) return nearest;
    return std::trunc(quotient);
}

// whole / ratio truncated toward zero into a 16-bit value; an infinite
// ratio gives 0. False when the result is not a finite 16-bit value.
bool pixelsFromRatio(double whole, double ratio, int16_t* out) {
    const double value = truncatedQuotient(whole, ratio);
    if (!std::isfinite(value)) return false;
    if (value < -32768.0 || value > 32767.0) return false;
    *out = int16_t(value);
    return true;
}

// `offset` frames of a range of `from` frames in one of `to` frames,
// truncated, in integers: exact at every length (offset and both lengths
// are below 2^32, so the product stays within 64 bits).
uint64_t scaledOffset(uint64_t offset, uint64_t from, uint64_t to) { return offset * to / from; }

// The offset a keyframe was saved at in a layer of `savedDuration` frames,
// as a movement archive stores that duration: the whole n whose ratio, as
// the saver divides it, is the stored `ratio`. No two such n give the same
// double, so the nearest one to the quotient is the only one to try. 0
// when there is none (a ratio not made by the saver).
uint64_t savedOffset(uint32_t savedDuration, double ratio) {
    if (savedDuration == 0 || !(ratio > 0.0) || !std::isfinite(ratio)) return 0;
    const double nearest = std::round(double(savedDuration) / ratio);
    if (!(nearest >= 1.0 && nearest <= double(UINT32_MAX))) return 0;
    return double(savedDuration) / nearest == ratio ? uint64_t(nearest) : 0;
}

// A frame `duration / ratio` after `start`; false when it lies beyond any
// effect. With the duration the ratio was saved for (`savedDuration`, 0
// when the archive does not store it) a saver's ratio is turned back into
// its offset and scaled in integers; any other ratio is divided in doubles.
bool frameFromRatio(int32_t start, double duration, double ratio, uint32_t savedDuration, int32_t* out) {
    if (ratio == 0.0) {
        *out = start;
        return true;
    }
    const uint64_t saved = savedOffset(savedDuration, ratio);
    const double offset =
        saved ? double(scaledOffset(saved, savedDuration, uint64_t(duration))) : truncatedQuotient(duration, ratio);
    if (!std::isfinite(offset) || offset < 0.0 || offset > 1.0e9) return false;
    *out = start + int32_t(offset);
    return true;
}

// A new layer record for an archive's settings: the settings with the
// tracking defaults, empty lists, no motion path.
Layer* newArchiveLayer(const Layer& settings) {
    Layer* layer = allocRecordOf<Layer>();
    if (!layer) {
        LOG_ERROR();
        return nullptr;
    }
    *layer = settings;
    layer->uniqueId = 0;
    lstInit(&layer->keyframes);
    lstInit(&layer->trackingResults);
    layer->motionPath = nullptr;
    layer->markA = layer->markB = nullptr;
    layer->selectionValid = 0;
    layer->trackingRegion[0] = layer->trackingRegion[1] = -1;
    layer->trackingRegion[2] = layer->trackingRegion[3] = 0;
    std::memset(&layer->trackingAnchor, 0, sizeof layer->trackingAnchor);
    layer->trackingAnchor.x = layer->trackingAnchor.y = -1;
    layer->trackingFirstFrame = 0;
    layer->trackingLastFrame = int32_t(effectLength) - 1;
    layer->trackerKind = TRACKER_MIL;
    layer->trackingSmoothing = 2;
    layer->trackingInterval = 1;
    return layer;
}

void freeLayerList(ListHead* layers) {
    while (Layer* layer = static_cast<Layer*>(lstGetFirst(layers))) {
        lstRemove(layers, layer);
        freeLayer(layer);
    }
}

void freeKeyframeList(ListHead* keyframes) {
    while (void* k = lstGetFirst(keyframes)) {
        lstRemove(keyframes, k);
        freeRecord(k);
    }
}

// How a stored layer becomes a project layer: by the movement loader's
// rules (fitted to the source) or the composition loader's, and the
// duration the layer's frame ratios were saved for, when the archive stores
// it (a movement archive does; 0 for a composition).
struct ConversionRules {
    bool movement;
    uint32_t savedDuration;
};

// A composition archive does not store the lengths it was saved at.
constexpr ConversionRules COMPOSITION_RULES = {false, 0};

// Turns a stored keyframe into one of `layer` (range set, source size sw x
// sh). False when a value does not convert.
bool convertKeyframe(const ArchiveKeyframe& stored, Layer* layer, int sw, int sh, ConversionRules rules) {
    Keyframe* k = allocRecordOf<Keyframe>();
    if (!k) {
        LOG_ERROR();
        return false;
    }
    const double duration = double(layer->endFrame) - double(layer->startFrame) + 1.0;
    bool ok = pixelsFromRatio(frameWidth, stored.x, &k->x) && pixelsFromRatio(frameHeight, stored.y, &k->y) &&
              frameFromRatio(layer->startFrame, duration, stored.frame, rules.savedDuration, &k->frame) &&
              pixelsFromRatio(frameWidth, stored.width, &k->width) &&
              pixelsFromRatio(frameHeight, stored.height, &k->height);
    if (ok && stored.crop[0] == -1.0) {
        for (int16_t& edge : k->crop) edge = -1;
    } else if (ok) {
        const double size[4] = {double(sw), double(sh), double(sw), double(sh)};
        for (int e = 0; e < 4 && ok; ++e) {
            if (stored.crop[e] == 0.0) k->crop[e] = 0;
            else ok = pixelsFromRatio(size[e], stored.crop[e], &k->crop[e]);
        }
    }
    if (!ok) {
        freeRecord(k);
        LOG_ERROR();
        return false;
    }
    k->kind = stored.kind;
    k->segmentShape = stored.segmentShape;
    k->easeOut = stored.easeOut;
    k->easeIn = stored.easeIn;
    k->keepAspect = stored.keepAspect;
    k->opacity = stored.opacity;
    k->rotation = stored.rotation;
    k->rotationDirection = stored.rotationDirection;
    k->extraTurns = stored.extraTurns;
    if (k->crop[0] != -1) validateKeyframeCrop(layer, k);
    if (rules.movement) {
        if (!layerKindFacts(layer->sourceKind).hasOwnAspect) k->keepAspect = 0;
        if (k->keepAspect == 1) fitKeyframeToSourceAspect(layer, k);
    }
    lstAddTail(&layer->keyframes, k);
    return true;
}

// Whether a timed keyframe lies before the timed keyframe ahead of it.
bool timedFramesRunBackwards(const Layer* layer) {
    const Keyframe* previous = nullptr;
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k))) {
        if (k->kind != KEYFRAME_TIMED) continue;
        if (previous && k->frame < previous->frame) return true;
        previous = k;
    }
    return false;
}

// Pins the first and last keyframe to the range, normalises the list and
// checks that the layer keeps every layer rule; false (an error record)
// when not. Path keyframes before the first timed keyframe and after the
// last go first, so the ends pinned are timed. An archive whose timed frames
// run backwards once the ends are pinned is damaged and refused (normalising
// would drop keyframes to repair it); keyframes on one frame are merged.
bool finishLayer(Layer* layer) {
    trimPathKeyframesToTimed(layer);
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    Keyframe* last = static_cast<Keyframe*>(lstGetLast(&layer->keyframes));
    if (first) first->frame = layer->startFrame;
    if (last && last != first) last->frame = layer->endFrame;
    if (timedFramesRunBackwards(layer)) {
        LOG_ERROR();
        return false;
    }
    normaliseKeyframes(layer);
    if (const char* reason = layerRuleBreak(layer, effectLength)) {
        LOG_ERROR_SAYING(reason);
        return false;
    }
    return true;
}

// A new layer of `settings` over start..end with the converted keyframes,
// appended to `out`; false when anything cannot be converted.
bool convertLayer(const Layer& settings, const ListHead* storedKeyframes, int32_t start, int32_t end,
                  ConversionRules rules, ListHead* out, Meter* meter) {
    Layer* layer = newArchiveLayer(settings);
    if (!layer) return false;
    lstAddTail(out, layer);
    layer->startFrame = start;
    layer->endFrame = end;
    validateLayerReferences(layer);
    int sw = 0, sh = 0;
    if (!archiveSourceSize(layer, &sw, &sh)) return false;
    for (const ArchiveKeyframe* k = static_cast<const ArchiveKeyframe*>(lstGetFirst(storedKeyframes)); k;
         k = static_cast<const ArchiveKeyframe*>(lstGetNext(k))) {
        if (!convertKeyframe(*k, layer, sw, sh, rules)) return false;
        if (meter) meter->advance();
    }
    return finishLayer(layer);
}

// A stored range ratio as a frame of the current effect, held to low..high.
int32_t rangeFrame(double ratio, int32_t low, int32_t high) {
    if (ratio == 0.0) return low;  // frame 0, held to the lowest allowed
    // Truncating before holding to the integer bounds gives what holding
    // the exact quotient and then truncating would.
    const double value = truncatedQuotient(double(effectLength), ratio);
    if (!(value >= double(low))) return low;  // also a -infinity
    if (value > double(high)) return high;
    return int32_t(value);
}

// The copy of a keyframe that applying archive keyframes to `target` gives.
Keyframe* appliedCopy(const Keyframe& source, const Layer* target) {
    Keyframe* copy = allocRecordOf<Keyframe>();
    if (!copy) return nullptr;
    copy->kind = source.kind;
    copy->x = source.x;
    copy->y = source.y;
    for (int16_t& edge : copy->crop) edge = -1;
    if (source.kind != KEYFRAME_TIMED) return copy;
    copy->frame = source.frame;
    copy->segmentShape = source.segmentShape;
    copy->easeOut = source.easeOut;
    copy->easeIn = source.easeIn;
    copy->width = source.width;
    copy->height = source.height;
    copy->keepAspect = source.keepAspect;
    copy->opacity = source.opacity;
    copy->rotation = source.rotation;
    copy->rotationDirection = source.rotationDirection;
    copy->extraTurns = source.extraTurns;
    if (!layerKindFacts(target->sourceKind).hasOwnAspect) copy->keepAspect = 0;
    if (copy->keepAspect == 1) fitKeyframeToSourceAspect(target, copy);
    return copy;
}

// The copies of `source`'s keyframes for `target` into `out`; false when out of memory.
bool appliedCopies(const Layer* source, const Layer* target, ListHead* out) {
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&source->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k))) {
        Keyframe* copy = appliedCopy(*k, target);
        if (!copy) {
            LOG_ERROR();
            return false;
        }
        lstAddTail(out, copy);
    }
    return true;
}

// Replaces the layer's keyframes by those of `replacement` (emptied).
void replaceKeyframes(Layer* layer, ListHead* replacement, Meter* meter) {
    while (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes))) {
        forgetKeyframe(k);
        lstRemove(&layer->keyframes, k);
        freeRecord(k);
    }
    layer->markA = layer->markB = nullptr;
    while (void* k = lstGetFirst(replacement)) {
        lstRemove(replacement, k);
        lstAddTail(&layer->keyframes, k);
        if (meter) meter->advance();
    }
    normaliseKeyframes(layer);
}

// A copy of an archive layer's keyframes for a project layer's range, the
// timed frames rescaled from the archive layer's range.
bool repeatedLayer(const Layer* source, const Layer* target, ListHead* out) {
    Layer* layer = newArchiveLayer(*source);
    if (!layer) return false;
    lstAddTail(out, layer);
    layer->startFrame = target->startFrame;
    layer->endFrame = target->endFrame;
    const uint64_t sourceDuration = uint64_t(int64_t(source->endFrame) - source->startFrame + 1);
    const uint64_t newDuration = uint64_t(int64_t(target->endFrame) - target->startFrame + 1);
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&source->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k))) {
        Keyframe* copy = allocRecordOf<Keyframe>();
        if (!copy) {
            LOG_ERROR();
            return false;
        }
        *copy = *k;
        // A timed frame keeps its place in the range: the archive layer's
        // frames lie within its range, so the offset is never negative.
        if (k->kind == KEYFRAME_TIMED)
            copy->frame = layer->startFrame + int32_t(scaledOffset(uint64_t(int64_t(k->frame) - source->startFrame),
                                                                   sourceDuration, newDuration));
        lstAddTail(&layer->keyframes, copy);
    }
    return finishLayer(layer);
}

// Whether the loaded background lost its source: a clip, still or animation
// that is gone (what can be kept is kept). The storyboard, as any other
// value, exists under a long effect only and elsewhere becomes `green`.
bool loadedBackgroundLost(uint32_t green) {
    switch (project.background.kind) {
    case BACKGROUND_CLIP: {
        if (findClipById(project.background.clipId)) return false;
        AVRecord* first = nslGetFirstScene();
        project.background.clipId = first ? nslAVRecordGetUniqueID(first) : 0;
        return !first;
    }
    case BACKGROUND_STILL:
        if (OpImage* picture = txGetOpImage(&project.background.still, OP_KIND_COLOUR, 0)) {
            opFreeImage(picture);
            return false;
        }
        project.background.stillChosen = 0;
        return true;
    case BACKGROUND_ANIMATION:
        if (animationFileExists(&project.background.animation)) return false;
        project.background.animationChosen = 0;
        return true;
    case BACKGROUND_COLOUR: return false;
    case BACKGROUND_STORYBOARD: break;
    }
    if (!isLongEffect) {
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = green;
    }
    return false;
}

// Background check of a loaded background.
void checkLoadedBackground() {
    const uint32_t green = vgRGB2YUV(OPAQUE_GREEN_RGBA);
    if (!loadedBackgroundLost(green)) return;
    project.background.fit = FIT_COVER;
    project.background.zoom = 0;
    project.background.pan[0] = project.background.pan[1] = -1;
    project.background.colour = green;
    project.background.kind = BACKGROUND_COLOUR;
}

void applyBackground(const CompositionArchive& archive) {
    project.background = archive.background;
    checkLoadedBackground();
}

void selectLayer(Layer* layer) {
    editorState.currentLayer = layer;
    editorState.currentKeyframe = layer ? static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)) : nullptr;
    editorState.currentFrame = editorState.currentKeyframe ? editorState.currentKeyframe->frame : 0;
}

// Shows the file requester for loading; on 1 `path` holds the chosen
// archive's path with `extension`; 0 cancelled; -1 failed.
int requestArchiveToLoad(const char* folder, const char* extension, ArchivePath& path) {
    char name[REQUEST_NAME_SIZE];
    switch (requestArchiveName(folder, STRING_LOAD_TITLE, FILE_REQUEST_LOAD, REQUEST_NAME_SIZE, name)) {
    case REQUEST_CANCELLED: return 0;
    case REQUEST_FAILED: return -1;
    case REQUEST_CHOSEN: break;
    }
    return archivePath(name, extension, path) ? 1 : -1;
}

// Reads an archive opened for reading only, so that a read-only archive loads.
template <typename Archive>
bool readArchiveFile(const char* path, Archive* archive,
                     RecordReadResult (*read)(ByteReader&, Archive*, const char** refusal)) {
    FILE* file = nullptr;
    switch (openRegularFile(path, "rb", &file)) {
    case FileOpening::OPENED: break;
    case FileOpening::MISSING: return false;
    case FileOpening::NOT_REGULAR: LOG_ERROR_SAYING("the archive is not a regular file"); return false;
    }
    // The open file is what is checked and read: a name or folder swapped
    // for a link out of the home after the requester checked the answer
    // loads nothing from outside.
    if (!openedBelowHome(::fileno(file))) {
        std::fclose(file);
        return false;
    }
    ByteReader in(file);
    RecordReadResult result = read(in, archive, nullptr);
    std::fclose(file);
    if (result != RecordReadResult::READ) {
        LOG_ERROR();
        return false;
    }
    return true;
}

// True when the user agrees to repeat n archive layers over m project layers.
bool askRepeat(uint32_t n, uint32_t m) {
    char16_t text[512];
    sxprintf(text, catalogText(STRING_REPEAT_QUESTION), int(n), int(m));
    TextRequestRecord record = {};
    record.title = catalogText(STRING_LOAD_TITLE);
    record.text = text;
    record.flags = 0x43;
    return vreqTextRequest(&record) == 0 && record.answer == 1;
}

// Mode 3: the archive layers for the project layers from the first, one
// each, then (when `repeat`) again from the first for the layers left.
bool buildAppliedLayers(const CompositionArchive& archive, bool repeat, ListHead* temporary) {
    const Layer* cursor = static_cast<const Layer*>(lstGetFirst(&project.layers));
    for (const ArchiveLayer* stored = static_cast<const ArchiveLayer*>(lstGetFirst(&archive.layers)); stored && cursor;
         stored = static_cast<const ArchiveLayer*>(lstGetNext(stored)),
                             cursor = static_cast<const Layer*>(lstGetNext(cursor))) {
        if (!convertLayer(stored->settings, &stored->keyframes, cursor->startFrame, cursor->endFrame, COMPOSITION_RULES,
                          temporary, nullptr))
            return false;
    }
    if (!repeat || !cursor || !lstGetFirst(temporary)) return true;
    const Layer* source = static_cast<const Layer*>(lstGetFirst(temporary));
    const uint32_t read = uint32_t(lstCount(temporary));
    for (uint32_t used = 0; cursor; cursor = static_cast<const Layer*>(lstGetNext(cursor)), ++used) {
        if (used == read) {
            used = 0;
            source = static_cast<const Layer*>(lstGetFirst(temporary));
        }
        if (!repeatedLayer(source, cursor, temporary)) return false;
        source = static_cast<const Layer*>(lstGetNext(source));
    }
    return true;
}

}  // namespace

int loadCompositionArchiveFile(const char* path, CompositionLoadMode mode) {
    CompositionArchive archive;
    std::memset(&archive, 0, sizeof archive);
    if (!readArchiveFile(path, &archive, readCompositionArchive)) {
        freeCompositionArchive(&archive);
        return -1;
    }
    const uint32_t n = uint32_t(lstCount(&archive.layers));
    const uint32_t m = uint32_t(lstCount(&project.layers));
    ListHead temporary;
    lstInit(&temporary);
    bool ok = true;
    if (mode == LOAD_APPLY_KEYFRAMES) {
        bool repeat = n < m && askRepeat(n, m);
        ok = buildAppliedLayers(archive, repeat, &temporary);
    } else {
        const int32_t last = int32_t(effectLength) - 1;
        for (const ArchiveLayer* stored = static_cast<const ArchiveLayer*>(lstGetFirst(&archive.layers)); stored && ok;
             stored = static_cast<const ArchiveLayer*>(lstGetNext(stored))) {
            int32_t start = rangeFrame(stored->start, 0, last - 1);
            int32_t end = rangeFrame(stored->end, 1, last);
            if (stored->start == stored->end) end = start + 1;
            ok = convertLayer(stored->settings, &stored->keyframes, start, end, COMPOSITION_RULES, &temporary, nullptr);
        }
    }
    // In mode 3 every project layer given keyframes gets its copies now, so
    // that running out of memory changes nothing.
    ListHead* copyLists = nullptr;
    uint32_t copyCount = 0, keyframeCount = 0;
    if (ok && mode == LOAD_APPLY_KEYFRAMES) {
        copyCount = uint32_t(lstCount(&temporary));
        copyLists = static_cast<ListHead*>(allocRecord(sizeof(ListHead) * (copyCount ? copyCount : 1)));
        ok = copyLists != nullptr;
        Layer* target = static_cast<Layer*>(lstGetFirst(&project.layers));
        uint32_t i = 0;
        for (const Layer* source = static_cast<const Layer*>(lstGetFirst(&temporary)); ok && source && target;
             source = static_cast<const Layer*>(lstGetNext(source)), target = static_cast<Layer*>(lstGetNext(target)),
                          ++i) {
            lstInit(&copyLists[i]);
            ok = appliedCopies(source, target, &copyLists[i]);
            keyframeCount += uint32_t(lstCount(&copyLists[i]));
        }
    }
    if (!ok) {
        if (copyLists) {
            for (uint32_t i = 0; i < copyCount; ++i) freeKeyframeList(&copyLists[i]);
            freeRecord(copyLists);
        }
        freeLayerList(&temporary);
        freeCompositionArchive(&archive);
        return -1;
    }

    pushUndoSnapshot();
    applyBackground(archive);
    editorState.projectModified = 1;
    freeCompositionArchive(&archive);
    if (mode == LOAD_REPLACE_LAYERS) {
        editorState.currentLayer = nullptr;
        editorState.currentKeyframe = nullptr;
        editorState.savedKeyframe = nullptr;
        freeProjectLayers(&project);
    }
    if (mode == LOAD_APPLY_KEYFRAMES) {
        Meter meter(STRING_APPLY_METER, keyframeCount);
        Layer* target = static_cast<Layer*>(lstGetFirst(&project.layers));
        for (uint32_t i = 0; i < copyCount && target; ++i, target = static_cast<Layer*>(lstGetNext(target)))
            replaceKeyframes(target, &copyLists[i], &meter);
        freeRecord(copyLists);
        freeLayerList(&temporary);
    } else {
        while (void* layer = lstGetFirst(&temporary)) {
            lstRemove(&temporary, layer);
            lstAddTail(&project.layers, layer);
        }
    }
    selectLayer(static_cast<Layer*>(lstGetFirst(&project.layers)));
    return 0;
}

int loadMovementArchiveFile(const char* path, Layer* layer, int into) {
    MovementArchive* archive = allocRecordOf<MovementArchive>();
    if (!archive) {
        LOG_ERROR();
        return -1;
    }
    if (!readArchiveFile(path, archive, readMovementArchive)) {
        freeMovementArchive(archive);
        freeRecord(archive);
        return -1;
    }
    const bool intoLayer = into == 1 && layer;
    const uint32_t k = uint32_t(lstCount(&archive->keyframes));
    Meter meter(intoLayer ? STRING_INTO_LAYER_METER : STRING_NEW_LAYER_METER, intoLayer ? 2 * k : k);
    ListHead temporary;
    lstInit(&temporary);
    int32_t start = intoLayer ? layer->startFrame : 0;
    int32_t end = intoLayer ? layer->endFrame : int32_t(effectLength) - 1;
    bool ok = convertLayer(archive->settings, &archive->keyframes, start, end, ConversionRules{true, archive->duration},
                           &temporary, &meter);
    freeMovementArchive(archive);
    freeRecord(archive);
    Layer* loaded = static_cast<Layer*>(lstGetFirst(&temporary));
    ListHead copies;
    lstInit(&copies);
    if (ok && intoLayer) ok = appliedCopies(loaded, layer, &copies);
    if (!ok) {
        freeKeyframeList(&copies);
        freeLayerList(&temporary);
        return -1;
    }
    pushUndoSnapshot();
    editorState.projectModified = 1;
    if (intoLayer) {
        replaceKeyframes(layer, &copies, &meter);
        freeLayerList(&temporary);
        selectLayer(layer);
    } else {
        lstRemove(&temporary, loaded);
        lstAddTail(&project.layers, loaded);
        selectLayer(loaded);
    }
    return 0;
}

int loadCompositionArchive(CompositionLoadMode mode) {
    ArchivePath path;
    int chosen = requestArchiveToLoad(COMPOSITION_ARCHIVE_FOLDER, COMPOSITION_ARCHIVE_EXTENSION, path);
    if (chosen <= 0) return chosen;
    return loadCompositionArchiveFile(path, mode);
}

int loadMovementArchive(Layer* layer, int into) {
    ArchivePath path;
    int chosen = requestArchiveToLoad(MOVEMENT_ARCHIVE_FOLDER, MOVEMENT_ARCHIVE_EXTENSION, path);
    if (chosen <= 0) return chosen;
    return loadMovementArchiveFile(path, layer, into);
}
