/*
 * Wraps the C heap and can make one chosen allocation fail.
 */
#include "model/memory.h"

#include <cstdlib>

namespace {
int allocationsUntilFailure = 0;
}

void* allocRecord(size_t size) {
    // Set to 2, the next call succeeds, the second returns null and later ones succeed again.
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return nullptr;
    return std::calloc(1, size == 0 ? 1 : size);
}

void freeRecord(void* record) { std::free(record); }

void failNthRecordAllocation(int n) { allocationsUntilFailure = n > 0 ? n : 0; }
