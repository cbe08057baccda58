#pragma once
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

// A layer's keyframes for a project's readable form, written as words such as
// "T5 P T40s T69": T is a timed keyframe on a frame, P a path keyframe, a
// trailing s a straight stretch to the next keyframe. `place` gives the n-th
// keyframe's (x, y); every keyframe is 160 x 120.
nlohmann::json keyframesFromWords(const std::string& words, const std::function<std::pair<int, int>(int)>& place);

// One case of a table over a layer's range and its keyframes in words:
// what is stored or given, and what is expected after the step under test.
struct KeyframesInRange {
    int32_t start, end;
    const char* before;
    const char* after;
};
