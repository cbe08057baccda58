/*
 * Builds layers with chosen keyframes for tests, turns them back into words and checks them
 * against the keyframe rules. Layers can be given as a list of timed frames or as words such as
 * "T5 P T40s T69"; both ways start from a default layer and reuse the keyframe it comes with.
 * Layers added to the project are freed with it, while a layer that is only built stays with the
 * caller.
 */
#include "common/layer_builder.h"

#include <sstream>

#include "model/memory.h"
#include "model/state.h"

void PalFrameTest::SetUp() {
    // Must run first: it resets the module state, which would undo the sizes set below.
    HostTest::SetUp();
    frameWidth = 720;
    frameHeight = 576;
    frameAspect = 1067;
}

Keyframe* insertTestKeyframe(Layer* layer, Keyframe* after, KeyframeKind kind, int32_t frame) {
    Keyframe* keyframe = allocRecordOf<Keyframe>();
    initNewKeyframe(keyframe, 720, 576, frame);
    keyframe->kind = kind;
    lstInsert(&layer->keyframes, after, keyframe);
    return keyframe;
}

// Frames 0, 10 and 24 move the default keyframe to 0 and append timed ones at 10 and 24. Without
// frames, the single keyframe sits on the start. The frames are taken as given, neither sorted nor
// checked against the range.
Layer* buildLayer(LayerSourceKind sourceKind, int32_t start, int32_t end, const std::vector<int32_t>& frames) {
    Layer* layer = newDefaultLayer(sourceKind, 720, 576, uint32_t(end + 1));
    layer->startFrame = start;
    layer->endFrame = end;
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    first->frame = frames.empty() ? start : frames[0];
    for (size_t i = 1; i < frames.size(); ++i)
        insertTestKeyframe(layer, static_cast<Keyframe*>(lstGetLast(&layer->keyframes)), KEYFRAME_TIMED, frames[i]);
    return layer;
}

Layer* addProjectLayer(int32_t start, int32_t end, const std::vector<int32_t>& frames, LayerSourceKind sourceKind) {
    Layer* layer = buildLayer(sourceKind, start, end, frames);
    lstAddTail(&project.layers, layer);
    return layer;
}

// The index counts from 0 and the list from 1, hence the added one.
Keyframe* keyframeAt(const Layer* layer, int index) {
    return static_cast<Keyframe*>(lstGetNth(&layer->keyframes, index + 1));
}

Layer* projectLayerAt(int index) { return static_cast<Layer*>(lstGetNth(&project.layers, index + 1)); }

// Path keyframes appear as -1, so their places in the order can be compared too.
std::vector<int32_t> keyframeFrames(const Layer* layer) {
    std::vector<int32_t> frames;
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k)))
        frames.push_back(k->kind == KEYFRAME_TIMED ? k->frame : -1);
    return frames;
}

// The first word rewrites the keyframe the layer already has and each later one is inserted after
// the previous, so the count matches the words. Empty text leaves one timed keyframe at the start.
// As the list grows by one per word, x runs 140, 180, 220 and so on.
Layer* addDescribedLayer(int32_t start, int32_t end, const std::string& described, LayerSourceKind sourceKind) {
    Layer* layer = addProjectLayer(start, end, {start}, sourceKind);
    std::istringstream words(described);
    std::string word;
    Keyframe* last = nullptr;
    while (words >> word) {
        // The size test keeps a lone "s" from being stripped to an empty word, whose first letter
        // is read next.
        const bool straight = word.size() > 1 && word.back() == 's';
        if (straight) word.pop_back();
        const bool timed = word[0] == 'T';
        const int32_t frame = timed ? std::stoi(word.substr(1)) : 0;
        Keyframe* k = last ? insertTestKeyframe(layer, last, timed ? KEYFRAME_TIMED : KEYFRAME_PATH, frame)
                           : keyframeAt(layer, 0);
        k->kind = timed ? KEYFRAME_TIMED : KEYFRAME_PATH;
        k->frame = frame;
        k->segmentShape = straight ? SEGMENT_STRAIGHT : SEGMENT_CURVE;
        // Apart on the canvas, so that every stretch has a length.
        k->x = int16_t(100 + 40 * lstCount(&layer->keyframes));
        last = k;
    }
    return layer;
}

// Gives words that addDescribedLayer can read back. The straight mark is written for timed
// keyframes only, so "Ps" comes back as "P".
std::string describeKeyframes(const Layer* layer) {
    std::string out;
    for (const Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<const Keyframe*>(lstGetNext(k))) {
        if (!out.empty()) out += ' ';
        out += k->kind == KEYFRAME_TIMED ? "T" + std::to_string(k->frame) : "P";
        if (k->kind == KEYFRAME_TIMED && k->segmentShape == SEGMENT_STRAIGHT) out += 's';
    }
    return out;
}

// Returns the first broken rule, or an empty string when all hold. The range needs at least two
// frames inside the effect: with 25 effect frames, 0..24 passes and 0..25 does not.
std::string brokenKeyframeRule(const Layer* layer, int32_t effectFrames) {
    if (!(0 <= layer->startFrame && layer->startFrame < layer->endFrame && layer->endFrame < effectFrames))
        return "the range " + std::to_string(layer->startFrame) + ".." + std::to_string(layer->endFrame);
    const Keyframe* first = keyframeAt(layer, 0);
    if (!first) return "no keyframe";
    if (first->kind != KEYFRAME_TIMED || first->frame != layer->startFrame) return "the first keyframe";
    const Keyframe* last = static_cast<const Keyframe*>(lstGetLast(&layer->keyframes));
    // A single keyframe need only sit on the start; with more, the last must be timed and on the
    // end frame.
    if (last != first && (last->kind != KEYFRAME_TIMED || last->frame != layer->endFrame)) return "the last keyframe";
    int32_t previousFrame = -1;
    for (const Keyframe* k = first; k; k = static_cast<const Keyframe*>(lstGetNext(k))) {
        if (k->kind != KEYFRAME_TIMED) continue;
        // Path keyframes were skipped above, so the comparison reaches across them: "T5 P T5"
        // fails with frames 5 after 5.
        if (k != first && k->frame <= previousFrame)
            return "timed frames " + std::to_string(k->frame) + " after " + std::to_string(previousFrame);
        previousFrame = k->frame;
        const Keyframe* next = static_cast<const Keyframe*>(lstGetNext(k));
        // A straight last keyframe passes, as no stretch follows it.
        if (k->segmentShape == SEGMENT_STRAIGHT && next && next->kind != KEYFRAME_TIMED)
            return "a straight stretch from frame " + std::to_string(k->frame) + " into a path keyframe";
    }
    return "";
}
