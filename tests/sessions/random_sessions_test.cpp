// Random editing sessions run by `vorhost edit --script` as a person would
// edit: every start project, every tab and tool bar, and what each session
// leaves is checked (see session_run.h). A fixed set of seeds runs here;
// scripts/random-sessions.sh runs as many more as asked through
// VOR_RANDOM_SESSIONS (a count) and VOR_RANDOM_SEED (the first seed). A
// failing seed prints its script cut down to the fewest steps that still
// fail. Over the sessions of a run, a kind of step that every session making
// it had to drop whole fails too: the generator writes it wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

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

// Runs the seed's session; on a fault, also its shrunk script. True when
// clean. `steps` gets the session's steps by kind.
bool sessionOfSeedIsClean(uint32_t seed, StepCounts* steps) {
    const StartProject& start = startOfSeed(seed);
    const SessionUnits units = generateSession(seed, start);
    const std::string folder = newFolder();
    const SessionOutcome outcome = runSession(start, units, folder);
    *steps = outcome.steps;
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

struct RunOfSeeds {
    int clean = 0, faults = 0;
    StepDrops drops;
};

// The sessions of `seeds`, `threads` of them side by side (each session has
// a folder of its own).
RunOfSeeds runSeeds(const std::vector<uint32_t>& seeds, unsigned threads) {
    RunOfSeeds run;
    std::mutex runMutex;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < seeds.size(); i = next++) {
            StepCounts steps;
            const bool clean = sessionOfSeedIsClean(seeds[i], &steps);
            const std::lock_guard<std::mutex> lock(runMutex);
            ++(clean ? run.clean : run.faults);
            run.drops.add(steps);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return run;
}

void expectNoKindDroppedWhole(const StepDrops& drops, int sessionsToTell) {
    for (const std::string& kind : drops.alwaysDropped(sessionsToTell))
        ADD_FAILURE() << "every session that made a step of kind \"" << kind
                      << "\" dropped it: the stand-in could not carry it out";
}

// A seed of every start project but three (a seed visits start seed % 13, in
// the order of startProjects()): the example stands for the layer of every
// source kind, and one shorter and one longer length answer for the other
// four. One a core, up to four at a time: about two minutes on 2 cores
// under the sanitizers; the script runs the rest.
const std::vector<uint32_t> FIXED_SEEDS = {0u, 1u, 2u, 3u, 17u, 6u, 7u, 11u};

TEST(RandomSessions, LeaveProjectsThatKeepEveryRuleAndDropNoKindOfStepWhole) {
    const RunOfSeeds run = runSeeds(FIXED_SEEDS, std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    EXPECT_EQ(run.faults, 0);
    expectNoKindDroppedWhole(run.drops, SESSIONS_TO_TELL);
}

// The fixed seeds make the steps that once went untested: an ease chosen
// from its popup, and a slider held while another gadget or key acts.
TEST(RandomSessions, FixedSeedsMakeTheEaseAndHeldSliderSteps) {
    bool ease = false, heldThenOther = false;
    for (uint32_t seed : FIXED_SEEDS) {
        const nlohmann::json script = scriptOf(startOfSeed(seed), generateSession(seed, startOfSeed(seed)));
        const std::vector<std::string> kinds = stepKinds(script);
        for (size_t i = 0; i < script.size(); ++i) {
            const std::string& kind = kinds[i];
            ease = ease || kind == "motion: choose key:v" || kind == "motion: choose key:w";
            heldThenOther = heldThenOther || (script[i].contains("hold") && i + 1 < script.size());
        }
    }
    EXPECT_TRUE(ease);
    EXPECT_TRUE(heldThenOther);
}

// As many sessions as VOR_RANDOM_SESSIONS asks, from seed VOR_RANDOM_SEED on;
// skipped without them. Prints one line per fault and the count at the end.
TEST(RandomSessionsAsAsked, FromTheEnvironment) {
    const char* count = std::getenv("VOR_RANDOM_SESSIONS");
    const char* seed = std::getenv("VOR_RANDOM_SEED");
    if (!count || !seed) GTEST_SKIP() << "VOR_RANDOM_SESSIONS and VOR_RANDOM_SEED not set";
    const uint32_t first = uint32_t(std::strtoul(seed, nullptr, 0));
    std::vector<uint32_t> seeds;
    for (int i = 0; i < std::atoi(count); ++i) seeds.push_back(first + uint32_t(i));
    const RunOfSeeds run = runSeeds(seeds, 1);
    expectNoKindDroppedWhole(run.drops, RANDOM_SESSIONS_TO_TELL);
    std::printf("random sessions from seed %u: %d clean, %d with a fault\n", first, run.clean, run.faults);
}

}  // namespace
