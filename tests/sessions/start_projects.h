// The projects a random editing session starts from: a host project (the
// effect, the clip) and the plug-in's project as the description vorproject
// reads, with the steps that answer the editor's start-up question when the
// stored length differs from the effect's.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct StartProject {
    std::string name;
    nlohmann::json host;              // the host project, "home" filled in by the session
    nlohmann::json project;           // vorproject's description of the project file
    std::string projectFile;          // below the home folder
    nlohmann::json firstSteps;        // steps every session of this start begins with
    int effectFrames;                 // the effect's length in frames
    std::vector<int> keyframeFrames;  // timed frames of the start, for sliders to land on
};

// Every start: the example, one layer, none, a long effect, keyframe-heavy
// layers, a layer of every source kind, a 2-frame effect, and a stored
// length shorter and longer than the effect's with each answer.
const std::vector<StartProject>& startProjects();

// Writes a colour layer's keyframes from words such as "T5 P T40s T69": T is a
// timed keyframe on a frame, P a path keyframe, a trailing s a straight
// stretch to the next keyframe.
nlohmann::json keyframesFromWords(const std::string& words);
