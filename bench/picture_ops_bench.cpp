// The heavy per-layer picture operations on a 1920 x 1080 picture, each
// beside the nearest OpenCV operation on the same data, on one thread and on
// eight workers (the argument: the plug-in's row-band workers and OpenCV's
// pool both get that many threads; times are wall-clock).
//
// "--compare [ROUNDS]": each operation against its OpenCV counterpart on one
// thread, interleaved: every round times a run of calls of each of the six
// operations in turn, so that all see the same machine load; the medians of
// the rounds' times and of the rounds' ratios (by wall-clock and by this
// thread's processor time) are printed (15 rounds unless given, at least 5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "host/op.h"
#include "hostsim/control.h"
#include "render/box_blur.h"
#include "render/composite.h"
#include "render/rotation.h"
#include "render/row_bands.h"

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;
constexpr int BLUR_RADIUS = 10;
constexpr double ANGLE = 30.0;

// A picture of random words whose alpha runs over every value, so that the
// compositing takes all three of its paths.
OpImage* randomPicture() {
    OpImage* picture = opAllocImage(WIDTH, HEIGHT, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    std::mt19937 random(7);
    for (int y = 0; y < HEIGHT; ++y) {
        uint32_t* words =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep));
        for (int x = 0; x < WIDTH; ++x) words[x] = uint32_t(random());  // 32-bit values in a wider type
    }
    return picture;
}

cv::Mat matOf(OpImage* picture) {
    return cv::Mat(picture->height, picture->width, CV_8UC4, picture->data, size_t(picture->rowStep));
}

// Gives the plug-in's row bands and OpenCV's pool the benchmark's thread count.
void useThreads(benchmark::State& state) {
    const int threads = int(state.range(0));
    cv::setNumThreads(threads);
    setRowBandWorkers(threads);
    state.SetLabel(threads == 1 ? "1 thread" : std::to_string(threads) + " workers");
}

void BM_BoxBlurFilter(benchmark::State& state) {
    useThreads(state);
    OpImage* picture = randomPicture();
    for (auto _ : state) {
        boxBlurFilter(picture, BLUR_RADIUS);
        benchmark::DoNotOptimize(picture->data);
    }
    opFreeImage(picture);
}
BENCHMARK(BM_BoxBlurFilter)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CvBlur(benchmark::State& state) {
    useThreads(state);
    OpImage* picture = randomPicture();
    cv::Mat in = matOf(picture), out(in.size(), in.type());
    const int window = 2 * BLUR_RADIUS + 1;
    for (auto _ : state) {
        cv::blur(in, out, cv::Size(window, window), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
    opFreeImage(picture);
}
BENCHMARK(BM_CvBlur)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RotateImage(benchmark::State& state) {
    useThreads(state);
    OpImage* picture = randomPicture();
    picture->aspect = 1000;
    for (auto _ : state) {
        const Picture rotated = rotatedPicture(picture, ANGLE, WIDTH * 0.5, HEIGHT * 0.5);
        benchmark::DoNotOptimize(rotated->data);
    }
    opFreeImage(picture);
}
BENCHMARK(BM_RotateImage)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CvWarpAffine(benchmark::State& state) {
    useThreads(state);
    OpImage* picture = randomPicture();
    cv::Mat in = matOf(picture);
    int16_t w = WIDTH, h = HEIGHT;
    rotatedBox(&w, &h, ANGLE, nullptr);
    cv::Mat transform = cv::getRotationMatrix2D(cv::Point2f(WIDTH * 0.5f, HEIGHT * 0.5f), ANGLE, 1.0);
    transform.at<double>(0, 2) += (w - WIDTH) / 2;
    transform.at<double>(1, 2) += (h - HEIGHT) / 2;
    for (auto _ : state) {
        cv::Mat out;  // a new picture each time, as the rotation makes one
        cv::warpAffine(in, out, transform, cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
    opFreeImage(picture);
}
BENCHMARK(BM_CvWarpAffine)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// Runs `draw` (layer, canvas) on two random pictures.
template <typename Draw>
void drawLayerOverCanvas(benchmark::State& state, Draw draw) {
    useThreads(state);
    OpImage* layer = randomPicture();
    OpImage* canvas = randomPicture();
    for (auto _ : state) {
        draw(layer, canvas);
        benchmark::DoNotOptimize(canvas->data);
    }
    opFreeImage(layer);
    opFreeImage(canvas);
}

void BM_CompositeLayer(benchmark::State& state) {
    drawLayerOverCanvas(state, [](OpImage* layer, OpImage* canvas) { compositeLayer(layer, canvas, 0, 0); });
}
BENCHMARK(BM_CompositeLayer)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CvAddWeighted(benchmark::State& state) {
    drawLayerOverCanvas(state, [](OpImage* layer, OpImage* canvas) {
        cv::Mat b = matOf(canvas);
        cv::addWeighted(matOf(layer), 0.5, b, 0.5, 0.0, b);
    });
}
BENCHMARK(BM_CvAddWeighted)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall-clock and processor milliseconds per call of `run`, over `calls`
// calls after one untimed call. On a loaded machine the processor time (of
// this thread, which does all the work on one thread) leaves out the time
// the thread waited for a core.
struct Timing {
    double wall, cpu;
};

Timing msPerCall(const std::function<void()>& run, int calls) {
    run();
    const double cpuStart = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) run();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return {spent.count() / calls, (threadCpuMs() - cpuStart) / calls};
}

// One of ours beside its OpenCV counterpart.
struct Pair {
    const char* ours;
    const char* theirs;
    std::function<void()> runOurs, runTheirs;
    std::vector<double> oursMs, theirsMs, ratios, cpuRatios;
};

int compareInterleaved(int rounds) {
    cv::setNumThreads(1);
    setRowBandWorkers(1);
    OpImage* picture = randomPicture();
    picture->aspect = 1000;
    OpImage* blurred = randomPicture();
    OpImage* layer = randomPicture();
    OpImage* canvas = randomPicture();
    cv::Mat blurOut(HEIGHT, WIDTH, CV_8UC4);
    int16_t w = WIDTH, h = HEIGHT;
    rotatedBox(&w, &h, ANGLE, nullptr);
    cv::Mat transform = cv::getRotationMatrix2D(cv::Point2f(WIDTH * 0.5f, HEIGHT * 0.5f), ANGLE, 1.0);
    transform.at<double>(0, 2) += (w - WIDTH) / 2;
    transform.at<double>(1, 2) += (h - HEIGHT) / 2;
    const int window = 2 * BLUR_RADIUS + 1;
    std::vector<Pair> pairs;
    pairs.push_back({"rotateImage",
                     "cv::warpAffine",
                     [&] {
                         const Picture rotated = rotatedPicture(picture, ANGLE, WIDTH * 0.5, HEIGHT * 0.5);
                         benchmark::DoNotOptimize(rotated->data);
                     },
                     [&] {
                         cv::Mat out;
                         cv::warpAffine(matOf(picture), out, transform, cv::Size(w, h), cv::INTER_LINEAR,
                                        cv::BORDER_CONSTANT);
                         benchmark::DoNotOptimize(out.data);
                     },
                     {},
                     {},
                     {},
                     {}});
    pairs.push_back({"boxBlurFilter",
                     "cv::blur",
                     [&] {
                         boxBlurFilter(blurred, BLUR_RADIUS);
                         benchmark::DoNotOptimize(blurred->data);
                     },
                     [&] {
                         cv::blur(matOf(picture), blurOut, cv::Size(window, window), cv::Point(-1, -1),
                                  cv::BORDER_REPLICATE);
                         benchmark::DoNotOptimize(blurOut.data);
                     },
                     {},
                     {},
                     {},
                     {}});
    pairs.push_back({"compositeLayer",
                     "cv::addWeighted",
                     [&] {
                         compositeLayer(layer, canvas, 0, 0);
                         benchmark::DoNotOptimize(canvas->data);
                     },
                     [&] {
                         cv::Mat b = matOf(canvas);
                         cv::addWeighted(matOf(layer), 0.5, b, 0.5, 0.0, b);
                         benchmark::DoNotOptimize(b.data);
                     },
                     {},
                     {},
                     {},
                     {}});
    constexpr int CALLS = 5;
    for (int round = 1; round <= rounds; ++round) {
        for (Pair& p : pairs) {
            const Timing ours = msPerCall(p.runOurs, CALLS);
            const Timing theirs = msPerCall(p.runTheirs, CALLS);
            p.oursMs.push_back(ours.wall);
            p.theirsMs.push_back(theirs.wall);
            p.ratios.push_back(ours.wall / theirs.wall);
            p.cpuRatios.push_back(ours.cpu / theirs.cpu);
        }
        std::fprintf(stderr, "picture_ops_bench: round %d of %d done\n", round, rounds);
    }
    std::printf("%dx%d, one thread, medians of %d interleaved rounds of %d calls each\n", WIDTH, HEIGHT, rounds, CALLS);
    std::printf("%-16s %10s %-18s %10s %10s %10s\n", "ours", "ms", "OpenCV", "ms", "ratio", "cpu ratio");
    for (const Pair& p : pairs) {
        std::printf("%-16s %10.2f %-18s %10.2f %9.2fx %9.2fx   rounds:", p.ours, median(p.oursMs), p.theirs,
                    median(p.theirsMs), median(p.ratios), median(p.cpuRatios));
        for (double r : p.ratios) std::printf(" %.2f", r);
        std::printf("  cpu:");
        for (double r : p.cpuRatios) std::printf(" %.2f", r);
        std::printf("\n");
    }
    for (OpImage* p : {picture, blurred, layer, canvas}) opFreeImage(p);
    return 0;
}

}  // namespace

static int runBench(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--compare")
        return compareInterleaved(argc >= 3 ? std::max(5, std::atoi(argv[2])) : 15);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int main(int argc, char** argv) {
    const int status = runBench(argc, argv);
    hsStopHostThreads();  // before the exit tears the libraries down
    return status;
}
