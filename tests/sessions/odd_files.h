// Project files the plug-in's reader takes but no save of its own writes:
// path keyframes first, last or only, a timed keyframe followed by paths,
// timed keyframes off the range's ends, straight stretches into paths, on
// two-frame and whole-effect layers and ranges that end on the effect's last
// frame, of every source kind. Each seed describes one file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/project.h"

struct OddLayer {
    LayerSourceKind kind;
    int32_t start, end;
    std::string keyframes;  // in the words of addDescribedLayer: "P T5s T40 P"
};

struct OddFile {
    int32_t storedFrames;  // the effect length the file was saved for
    std::vector<OddLayer> layers;
    int32_t currentLayer;  // the stored selection
};

OddFile oddFileOfSeed(uint32_t seed);
// The file in a line, for a failure's report.
std::string describeOddFile(const OddFile& file);
