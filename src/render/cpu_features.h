// What the processor offers beyond plain x86-64, so that a hot loop built
// twice (for AVX2 and for any x86-64) takes the faster build where it runs.
// The check runs once when the module loads, before any worker starts, and
// the answer never changes afterwards. (A plain flag instead of the
// compiler's function multi-versioning: its resolvers run before the
// sanitizers' run-time is ready.)
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_RENDER
#include "level_guard.h"

bool processorHasAvx2();

// For tests: true makes processorHasAvx2 answer false, so that the plain
// builds of the hot loops run here too; false gives the processor's answer
// again. Set it only while no picture operation runs.
void usePlainBuildsOnly(bool plainOnly);

// Attribute for the AVX2 build of a loop.
#define VOR_TARGET_AVX2 __attribute__((target("avx2")))
// Attribute for a loop body that both builds take in whole.
#define VOR_ALWAYS_INLINE inline __attribute__((always_inline))
// The same for a lambda's body (written after its parameter list).
#define VOR_INLINE_BODY __attribute__((always_inline))

// body(args...) in a build for AVX2 and one for any x86-64, the first taken
// where the processor has it. The body is a lambda marked VOR_INLINE_BODY,
// so that each build compiles its loops for its own instructions. It is
// taken by value: a copy of its own, which no store through a picture row
// can change, so that its captures stay in registers and the loops
// vectorise.
template <class Body, class... Args>
VOR_TARGET_AVX2 void callAvx2Build(Body body, Args... args) {
    body(args...);
}
template <class Body, class... Args>
void callPlainBuild(Body body, Args... args) {
    body(args...);
}
template <class Body, class... Args>
void callBuildFor(bool avx2, const Body& body, Args... args) {
    if (avx2) callAvx2Build(body, args...);
    else callPlainBuild(body, args...);
}
