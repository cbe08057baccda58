// One random editing session carried out by `vorhost edit --script` in a
// folder of its own, and every check of what it left: the exit, the log, the
// project folder, the saved file and its keyframe rules, the next start-up
// and render, an empty session after it, and undoing every edit.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "sessions/session_generator.h"
#include "sessions/step_drops.h"

struct SessionOutcome {
    std::string fault;      // empty when every check held; else which and why
    nlohmann::json script;  // the script as carried out (steps dropped or answered)
    int repairs = 0;        // steps dropped or answers put in before it ran
    StepCounts steps;       // the session's steps by kind: made, and dropped as not carried out
};

// Runs the session in `folder` (made afresh, left behind).
SessionOutcome runSession(const StartProject& start, const SessionUnits& units, const std::string& folder);

// The first keyframe rule or path invariant a saved layer breaks in an effect
// of `effectFrames` frames; empty when it keeps them all.
std::string brokenKeyframeRule(const nlohmann::json& layer, int effectFrames);
