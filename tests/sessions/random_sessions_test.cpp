// Random editing sessions run by `vorhost edit --script` as a person would
// edit: every start project, every tab and tool bar, and what each session
// leaves is checked (see session_run.h). A fixed set of seeds runs here;
// scripts/random-sessions.sh runs as many more as asked through
// VOR_RANDOM_SESSIONS (a count) and VOR_RANDOM_SEED (the first seed). A
// failing seed prints its script cut down to the fewest steps that still fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "sessions/session_run.h"
#include "sessions/session_shrink.h"

namespace {

std::string newFolder() {
    char name[] = "/tmp/vor-session-XXXXXX";
    return mkdtemp(name) ? name : "/tmp/vor-session";
}

std::string stepsOnLines(const nlohmann::json& script) {
    std::string text = "[";
    for (size_t i = 0; i < script.size(); ++i) text += (i ? ",\n " : "") + script[i].dump();
    return text + "]";
}

// Runs the seed's session; on a fault, also its shrunk script. True when clean.
bool sessionOfSeedIsClean(uint32_t seed) {
    const StartProject& start = startOfSeed(seed);
    const SessionUnits units = generateSession(seed, start);
    const std::string folder = newFolder();
    const SessionOutcome outcome = runSession(start, units, folder);
    if (outcome.fault.empty()) {
        std::system(("rm -rf " + folder).c_str());
        return true;
    }
    const SessionUnits fewest =
        shrinkSession(units, [&](const SessionUnits& candidate) { return runSession(start, candidate, folder).fault; });
    const SessionOutcome shrunk = runSession(start, fewest, folder);
    std::system(("rm -rf " + folder).c_str());
    ADD_FAILURE() << "seed " << seed << " (start: " << start.name << "): " << outcome.fault
                  << "\nscript as carried out:\n"
                  << stepsOnLines(outcome.script) << "\nshrunk to " << shrunk.script.size() << " steps ("
                  << shrunk.fault.substr(0, shrunk.fault.find('\n')) << "):\n"
                  << stepsOnLines(shrunk.script);
    return false;
}

class RandomSessions : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomSessions, LeaveAProjectThatKeepsEveryRule) { sessionOfSeedIsClean(GetParam()); }

// A seed of every start project but three (a seed visits start seed % 13, in
// the order of startProjects()): the example stands for the layer of every
// source kind, and one shorter and one longer length answer for the other
// four. About two minutes on 2 cores under the sanitizers; the
// script runs the rest.
INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomSessions, ::testing::Values(0u, 1u, 2u, 3u, 4u, 6u, 7u, 11u));

// As many sessions as VOR_RANDOM_SESSIONS asks, from seed VOR_RANDOM_SEED on;
// skipped without them. Prints one line per fault and the count at the end.
TEST(RandomSessionsAsAsked, FromTheEnvironment) {
    const char* count = std::getenv("VOR_RANDOM_SESSIONS");
    const char* seed = std::getenv("VOR_RANDOM_SEED");
    if (!count || !seed) GTEST_SKIP() << "VOR_RANDOM_SESSIONS and VOR_RANDOM_SEED not set";
    const uint32_t first = uint32_t(std::strtoul(seed, nullptr, 0));
    int clean = 0, faults = 0;
    for (int i = 0; i < std::atoi(count); ++i) {
        if (sessionOfSeedIsClean(first + uint32_t(i))) ++clean;
        else ++faults;
    }
    std::printf("random sessions from seed %u: %d clean, %d with a fault\n", first, clean, faults);
}

}  // namespace
