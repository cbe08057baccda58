#include "render/row_bands.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <opencv2/core.hpp>

namespace {

// The cap on workers; a split never asks for more bands than this.
constexpr int MAX_WORKERS = 256;

std::atomic<int> chosenWorkers{0};

int workersFromEnvironment() {
    const char* text = std::getenv("VOR_THREADS");
    if (!text || !*text) return 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != 0 || value < 1) return 0;
    return int(std::min<long>(value, MAX_WORKERS));
}

}  // namespace

int rowBandWorkers() {
    int chosen = chosenWorkers.load(std::memory_order_relaxed);
    if (chosen > 0) return chosen;
    static const int fromEnvironment = workersFromEnvironment();
    if (fromEnvironment > 0) return fromEnvironment;
    return std::clamp(cv::getNumThreads(), 1, MAX_WORKERS);
}

void setRowBandWorkers(int workers) {
    chosenWorkers.store(std::clamp(workers, 0, MAX_WORKERS), std::memory_order_relaxed);
}

int rowBandCount(int rows) {
    if (rows <= 0) return 0;
    return std::min(rows, rowBandWorkers());
}

void forEachRowBand(int rows, const std::function<void(int firstRow, int endRow)>& work) {
    const int bands = rowBandCount(rows);
    if (bands == 0) return;
    if (bands == 1) {
        work(0, rows);
        return;
    }
    // One stripe per band, so that at most `bands` workers (the calling thread
    // among them) are busy; parallel_for_ returns when every stripe is done.
    auto bandRows = [rows, bands](int band) { return int(int64_t(rows) * band / bands); };
    cv::parallel_for_(
        cv::Range(0, bands),
        [&](const cv::Range& range) {
            for (int band = range.start; band < range.end; ++band) work(bandRows(band), bandRows(band + 1));
        },
        double(bands));
}
