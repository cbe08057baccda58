// The steps a session's runner dropped, counted by kind of step: a kind
// that every session making it had to drop whole is a step the generator
// writes wrong (a popup driven as a slider, a gadget on no tab it visits),
// which would otherwise leave what it meant to test untested.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// A step's kind: what it does, to which gadget, on the tab the script showed
// last, e.g. "motion: choose key:v" or "keyframe: hold key:a". `tab` is
// that tab's name ("" before the script shows one); a step that shows a tab
// sets it first.
std::string stepKind(const nlohmann::json& step, std::string* tab);
// The kinds of a script's steps, in order.
std::vector<std::string> stepKinds(const nlohmann::json& script);

// One session's steps of one kind: how many it made and how many it dropped.
struct StepCount {
    int made = 0;
    int dropped = 0;
};
using StepCounts = std::map<std::string, StepCount>;

// A step can meet a state in which its gadget cannot act (a border width
// with the border off, a text size on a picture layer) and be dropped for
// it; a kind is taken as written wrong only when at least this many
// sessions made it and every one dropped it. The fixed seeds always make
// the same sessions, so three tell; a run of random seeds needs more, or a
// kind that acts in only some states (a keyframe's frame, which only a
// middle timed keyframe has) is dropped whole in a few sessions by chance.
constexpr int SESSIONS_TO_TELL = 3;
constexpr int RANDOM_SESSIONS_TO_TELL = 20;

// The counts of many sessions.
class StepDrops {
public:
    void add(const StepCounts& session);
    // The kinds that every session making them dropped whole, made in at
    // least `sessionsToTell` sessions, each with the number of those
    // sessions ("motion: slide key:v (in 12 sessions)").
    std::vector<std::string> alwaysDropped(int sessionsToTell = SESSIONS_TO_TELL) const;

private:
    struct Sessions {
        int made = 0;          // sessions that made the kind
        int droppedWhole = 0;  // of them, those that dropped every step of it
    };
    std::map<std::string, Sessions> kinds_;
};
