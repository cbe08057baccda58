// The module's own heap for records (layers, keyframes, results, snapshots,
// tables). One place so that tests can make the Nth allocation fail.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstddef>

// Zeroed memory, or null when the allocation fails.
void* allocRecord(size_t size);
void freeRecord(void* record);

template <typename T>
T* allocRecordOf() {
    return static_cast<T*>(allocRecord(sizeof(T)));
}

// For tests: the Nth allocation from now (1 = the next) fails; 0 turns it off.
void failNthRecordAllocation(int n);
