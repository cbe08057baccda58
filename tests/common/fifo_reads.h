// Reads of a FIFO by the code under test that must not wait on it.
#pragma once

#include <functional>
#include <string>

// Runs `read` (code that opens the FIFO at `path`, or might) on a thread of
// its own and waits for it to end. True when it ended by itself; false when
// it was still waiting on the FIFO after a minute, which is then given a
// writer that closes at once so that the read ends and the test goes on.
bool endsWithoutWaitingOnFifo(const std::string& path, const std::function<void()>& read);
