#include "render/row_bands.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <opencv2/core.hpp>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace {

// OpenCV's pool (TBB) hands a split to its threads and waits for them with
// synchronisation that ThreadSanitizer cannot see, as the library is not
// built with it. In that build the hand-over and the wait are declared to it
// here: what the calling thread did before the split happens before every
// band, and every band happens before the split returns.
#if defined(__SANITIZE_THREAD__)
void handOver(void* token) { __tsan_release(token); }
void takeOver(void* token) { __tsan_acquire(token); }
#else
void handOver(void*) {}
void takeOver(void*) {}
#endif

// The bands of one split as OpenCV's loop body. Its own class rather than a
// lambda, so that everything a worker reads of it is read after the
// hand-over.
class BandRunner : public cv::ParallelLoopBody {
public:
    BandRunner(const std::function<void(int, int)>& bandWork, int rowCount, int bandCount)
        : work(bandWork), rows(rowCount), bands(bandCount) {}
    void operator()(const cv::Range& range) const override {
        takeOver(&started);
        for (int band = range.start; band < range.end; ++band) work(bandRows(band), bandRows(band + 1));
        handOver(&finished);
    }
    mutable int started = 0, finished = 0;  // addresses the hand-over is tied to

private:
    int bandRows(int band) const { return int(int64_t(rows) * band / bands); }
    const std::function<void(int, int)>& work;
    const int rows, bands;
};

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

namespace {
std::atomic<long> chosenMinBandPixels{0};
}  // namespace

void setMinBandPixels(long pixels) { chosenMinBandPixels.store(std::max(pixels, 0L), std::memory_order_relaxed); }

int rowBandCount(int rows, int rowPixels) {
    const int most = rowBandCount(rows);
    if (most <= 1) return most;
    const long chosen = chosenMinBandPixels.load(std::memory_order_relaxed);
    const long smallest = chosen > 0 ? chosen : MIN_BAND_PIXELS;
    const long pixels = long(rows) * long(std::max(rowPixels, 1));
    return int(std::clamp(pixels / smallest, 1L, long(most)));
}

namespace {

void runBands(int rows, int bands, const std::function<void(int firstRow, int endRow)>& work) {
    if (bands == 0) return;
    if (bands == 1) {
        work(0, rows);
        return;
    }
    // One stripe per band, so that at most `bands` workers (the calling
    // thread among them) are busy; parallel_for_ returns when every stripe is
    // done.
    BandRunner runner(work, rows, bands);
    handOver(&runner.started);
    cv::parallel_for_(cv::Range(0, bands), runner, double(bands));
    takeOver(&runner.finished);
}

}  // namespace

void forEachRowBand(int rows, const std::function<void(int firstRow, int endRow)>& work) {
    runBands(rows, rowBandCount(rows), work);
}

void forEachRowBand(int rows, int rowPixels, const std::function<void(int firstRow, int endRow)>& work) {
    runBands(rows, rowBandCount(rows, rowPixels), work);
}

int rowBandCount(int rows, int rowPixels, int leadRows) {
    const int bands = rowBandCount(rows, rowPixels);
    if (leadRows <= 1 || bands <= 1) return bands;
    return std::clamp(rows / leadRows, 1, bands);
}

void forEachRowBand(int rows, int rowPixels, int leadRows, const std::function<void(int firstRow, int endRow)>& work) {
    runBands(rows, rowBandCount(rows, rowPixels, leadRows), work);
}
