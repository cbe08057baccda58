#include "render/cpu_features.h"

namespace {

// Runs as a static initialiser, which must set up the processor check first.
bool detectAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool hasAvx2 = detectAvx2();

}  // namespace

bool processorHasAvx2() { return hasAvx2; }
