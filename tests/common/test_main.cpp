// The tests' main: runs every test, then ends the stand-in's own threads
// before the exit tears down the libraries they call.
#include <gtest/gtest.h>

#include "hostsim/control.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    hsStopHostThreads();
    return result;
}
