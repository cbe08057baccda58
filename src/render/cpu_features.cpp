#include "render/cpu_features.h"

#include <atomic>

namespace {

// Runs as a static initialiser, which must set up the processor check first.
bool detectAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool hasAvx2 = detectAvx2();
std::atomic<bool> plainBuildsOnly{false};

}  // namespace

bool processorHasAvx2() { return hasAvx2 && !plainBuildsOnly.load(std::memory_order_relaxed); }

void usePlainBuildsOnly(bool plainOnly) { plainBuildsOnly.store(plainOnly, std::memory_order_relaxed); }
