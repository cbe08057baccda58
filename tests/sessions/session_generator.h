// Random editing sessions: a seed makes a list of units, each a few script
// steps that belong together (a tab and the command on it, a dialog opened
// and answered, a drag started and ended), so that a session cut down to
// fewer units still asks for nothing it does not answer.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "sessions/start_projects.h"

using SessionUnits = std::vector<nlohmann::json>;  // each a JSON array of steps

// The start a seed's session begins from (the seeds in turn visit every one).
const StartProject& startOfSeed(uint32_t seed);

// 5 to 40 steps of random editing for `start`, made from `seed` alone.
SessionUnits generateSession(uint32_t seed, const StartProject& start);

// The units' steps in one script, after the start's first steps.
nlohmann::json scriptOf(const StartProject& start, const SessionUnits& units);
