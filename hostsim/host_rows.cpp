#include "hostsim/host_rows.h"

#include <algorithm>
#include <cstdint>
#include <opencv2/core.hpp>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace {

// OpenCV's pool (TBB) hands work to its threads with synchronisation that
// ThreadSanitizer cannot see; in that build the hand-over and the wait are
// declared to it.
#if defined(__SANITIZE_THREAD__)
void handOver(void* token) { __tsan_release(token); }
void takeOver(void* token) { __tsan_acquire(token); }
#else
void handOver(void*) {}
void takeOver(void*) {}
#endif

// Below this many bytes in all the rows run on the calling thread, and no
// band holds fewer than BAND_BYTES: waking a worker costs more than that.
constexpr size_t SPLIT_BYTES = 256 * 1024;
constexpr size_t BAND_BYTES = 64 * 1024;

// The bands as OpenCV's loop body (its own class, so that a worker reads it
// only after the hand-over).
class HostBands : public cv::ParallelLoopBody {
public:
    HostBands(const std::function<void(int, int)>& bandWork, int rowCount, int bandCount)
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

}  // namespace

void forEachHostRowBand(int rows, size_t rowBytes, const std::function<void(int firstRow, int endRow)>& work) {
    if (rows <= 0) return;
    const size_t bytes = size_t(rows) * rowBytes;
    const int bands = int(std::min<size_t>(
        {size_t(rows), size_t(std::max(1, cv::getNumThreads())), std::max<size_t>(1, bytes / BAND_BYTES)}));
    if (bands == 1 || bytes < SPLIT_BYTES) {
        work(0, rows);
        return;
    }
    HostBands body(work, rows, bands);
    handOver(&body.started);
    cv::parallel_for_(cv::Range(0, bands), body, bands);
    takeOver(&body.finished);
}
