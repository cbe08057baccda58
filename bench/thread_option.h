// The benchmarks' "--threads N" option: the plug-in's row-band workers,
// OpenCV's pool and the stand-in host all take N (by default every thread of
// OpenCV's pool; one thread also reads no clip frames ahead).
#pragma once

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "render/row_bands.h"

// Takes a leading "--threads N" off the command line and sets every pool to
// it; answers the thread count.
inline int takeThreadOption(int* argc, char*** argv) {
    int threads = cv::getNumThreads();
    if (*argc >= 3 && std::string((*argv)[1]) == "--threads") {
        threads = std::max(1, std::atoi((*argv)[2]));
        (*argv)[2] = (*argv)[0];  // the benchmark library reports argv[0] as the program
        *argc -= 2;
        *argv += 2;
    }
    cv::setNumThreads(threads);
    setRowBandWorkers(threads);
    setenv("VOR_THREADS", std::to_string(threads).c_str(), 1);
    return threads;
}
