// Cuts a failing session down to the fewest units that still fail the same
// way (delta debugging: drop ever smaller pieces while the fault stays).
#pragma once

#include <functional>
#include <string>

#include "sessions/session_generator.h"

// `faultOf` runs units and tells their fault (empty when none); the units
// returned still give a fault of the same kind as `units` gave (the word
// before the first colon).
SessionUnits shrinkSession(const SessionUnits& units, const std::function<std::string(const SessionUnits&)>& faultOf);
