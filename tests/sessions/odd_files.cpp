#include "sessions/odd_files.h"

#include <algorithm>
#include <random>

namespace {

using Random = std::mt19937;

int32_t between(Random& random, int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
}

bool chance(Random& random, int percent) { return between(random, 1, 100) <= percent; }

// A range of one of the shapes that end cases hide in.
void chooseRange(Random& random, int32_t frames, OddLayer* layer) {
    switch (between(random, 0, 3)) {
    case 0:  // two frames
        layer->start = between(random, 0, frames - 2);
        layer->end = layer->start + 1;
        return;
    case 1:  // the whole effect
        layer->start = 0;
        layer->end = frames - 1;
        return;
    case 2:  // up to the effect's last frame
        layer->start = between(random, 0, frames - 2);
        layer->end = frames - 1;
        return;
    default: break;
    }
    layer->start = between(random, 0, frames - 2);
    layer->end = between(random, layer->start + 1, frames - 1);
}

// Strictly rising timed frames inside the effect (what the reader takes),
// often on the range's ends, sometimes outside the range.
std::vector<int32_t> timedFrames(Random& random, int32_t frames, const OddLayer& layer) {
    const int count = between(random, 1, std::min(5, int(frames)));
    std::vector<int32_t> all(static_cast<size_t>(frames));
    for (int32_t f = 0; f < frames; ++f) all[size_t(f)] = f;
    std::shuffle(all.begin(), all.end(), random);
    std::vector<int32_t> chosen(all.begin(), all.begin() + count);
    if (chance(random, 50)) chosen.front() = layer.start;
    if (count > 1 && chance(random, 50)) chosen.back() = layer.end;
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

std::string timedWord(Random& random, int32_t frame) {
    return "T" + std::to_string(frame) + (chance(random, 25) ? "s" : "");
}

std::string paths(Random& random, int most) {
    std::string words;
    for (int i = between(random, 1, most); i > 0; --i) words += "P ";
    return words;
}

// The keyframes of one of the families the reader takes.
std::string keyframeWords(Random& random, int32_t frames, const OddLayer& layer) {
    const std::vector<int32_t> timed = timedFrames(random, frames, layer);
    std::string words;
    switch (between(random, 0, 5)) {
    case 0:  // paths first
        words = paths(random, 3);
        for (int32_t f : timed) words += timedWord(random, f) + " ";
        break;
    case 1:  // paths last
        for (int32_t f : timed) words += timedWord(random, f) + " ";
        words += paths(random, 3);
        break;
    case 2:  // paths only
        words = paths(random, 3);
        break;
    case 3:  // one timed keyframe followed by paths
        words = timedWord(random, timed.front()) + " " + paths(random, 2);
        break;
    case 4:  // paths anywhere, first and last among them
        if (chance(random, 50)) words += "P ";
        for (int32_t f : timed) {
            words += timedWord(random, f) + " ";
            if (chance(random, 40)) words += paths(random, 2);
        }
        if (chance(random, 50)) words += "P ";
        break;
    default:  // only timed keyframes, maybe off the ends
        for (int32_t f : timed) words += timedWord(random, f) + " ";
    }
    words.pop_back();
    return words;
}

}  // namespace

OddFile oddFileOfSeed(uint32_t seed) {
    Random random(seed);
    OddFile file;
    file.storedFrames = between(random, 4, 60);
    const int layers = between(random, 1, 4);
    for (int i = 0; i < layers; ++i) {
        OddLayer layer;
        layer.kind = LayerSourceKind(between(random, 1, LAYER_SOURCE_KIND_COUNT));
        chooseRange(random, file.storedFrames, &layer);
        layer.keyframes = keyframeWords(random, file.storedFrames, layer);
        file.layers.push_back(layer);
    }
    file.currentLayer = between(random, 0, layers - 1);
    return file;
}

std::string describeOddFile(const OddFile& file) {
    std::string text = "stored " + std::to_string(file.storedFrames) + " frames, current layer " +
                       std::to_string(file.currentLayer) + ":";
    for (const OddLayer& layer : file.layers)
        text += " [kind " + std::to_string(int(layer.kind)) + " " + std::to_string(layer.start) + ".." +
                std::to_string(layer.end) + ": " + layer.keyframes + "]";
    return text;
}
