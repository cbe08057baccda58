#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

// A layer's keyframes for a project's readable form, written as words such as
// "T5 P T40s T69": T is a timed keyframe on a frame, P a path keyframe, a
// trailing s a straight stretch to the next keyframe. `place` gives the n-th
// keyframe's (x, y); every keyframe is 160 x 120.
nlohmann::json keyframesFromWords(const std::string& words, const std::function<std::pair<int, int>(int)>& place);
