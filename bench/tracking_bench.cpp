// The tracking task per frame against the raw OpenCV tracker on the same
// frames, at 720 x 576 and 1920 x 1080: the whole task (compose the
// background, convert it, track, draw the box, fit it to the screen and
// show it), the task's own work without the tracker, the compose and the
// conversion alone, and the tracker's init and updates alone on frames
// already in BGR. Each iteration of the task, tracker and compose
// benchmarks is one run over the clip's 20 frames, and every such iteration
// starts with the host's video store emptied (its frames read ahead and its
// caches dropped, outside the timing), so that it costs what a first run
// over new frames costs; "composeFirstRead" empties the store before every
// frame (a read that finds nothing ahead). The conversion times one frame.
// At the end a summary gives each per frame and the task's overhead over
// the raw tracker as a share of the tracker's update.
//
// OpenCV runs on one thread unless VOR_THREADS asks for more (the task's
// conversion splits its rows over that many; the trackers get as many).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <opencv2/tracking.hpp>
#include <opencv2/tracking/tracking_legacy.hpp>
#include <set>
#include <string>
#include <vector>

#include "../tests/common/tracking_clip.h"
#include "editor/tracking_run.h"
#include "host/vg.h"
#include "hostsim/control.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/project.h"
#include "model/state.h"
#include "render/canvas_overlay.h"
#include "render/editor_composers.h"
#include "render/picture.h"
#include "render/tracking_task.h"

namespace {

constexpr int FRAMES = 20;
constexpr int CLIP = 0x70;
const char* const KIND_NAMES[] = {"MIL", "KCF", "MedianFlow"};

std::string home;
Layer* layer = nullptr;
int currentWidth = 0, currentHeight = 0;
std::vector<cv::Mat> bgrFrames;

// A project of width x height on a screen of the same size whose clip
// background shows the moving square; the layer tracks it.
bool prepare(int width, int height) {
    if (currentWidth == width && currentHeight == height) return true;
    if (!home.empty()) std::filesystem::remove_all(home);
    char pattern[] = "/tmp/vortrackbench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    home = pattern;
    std::filesystem::create_directories(home + "/track");
    writeTrackedSquareClip(home + "/track/f_", FRAMES, width, height);
    const std::string w = std::to_string(width), h = std::to_string(height), fh = std::to_string(height / 2);
    const std::string host = R"({"home": ")" + home + R"(", "frame": {"width": )" + w + R"(, "height": )" + h +
                             R"(, "aspect": 1000}, "renderField": {"width": )" + w + R"(, "height": )" + fh +
                             R"(, "aspect": 1000}, "screen": {"width": )" + w + R"(, "height": )" + h +
                             R"(, "aspect": 1000}, "clips": [{"id": )" + std::to_string(CLIP) +
                             R"(, "name": "clip", "trimmedLength": )" + std::to_string(FRAMES) +
                             R"(, "videoFrameOffset": 0, "referenceFrame": 0, "media": {"kind": "sequence",
                             "pattern": "track/f_%03d.png", "first": 0}}], "storyboard": [],
                             "effect": {"operatorId": 7, "fields": 200, "long": false, "flags": 0}})";
    std::string error;
    if (layer) freeProjectLayers(&project);
    hsReset();
    if (!hsLoadHostProjectText(host, home, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    resetModuleState();
    editorState = EditorState{};
    canvasOverlay = CanvasOverlayState{};
    frameWidth = int16_t(width);
    frameHeight = int16_t(height);
    frameAspect = 1000;
    effectLength = FRAMES;
    project.background.kind = BACKGROUND_CLIP;
    project.background.clipId = CLIP;
    project.background.fit = FIT_STRETCH;
    project.background.zoom = 100;
    layer = newDefaultLayer(SOURCE_COLOUR, width, height, FRAMES);
    lstAddTail(&project.layers, layer);
    const cv::Point at = trackedSquareAt(0, width, height);
    layer->trackingRegion[0] = int16_t(at.x);
    layer->trackingRegion[1] = int16_t(at.y);
    layer->trackingRegion[2] = TRACKED_SQUARE_SIDE;
    layer->trackingRegion[3] = TRACKED_SQUARE_SIDE;
    layer->trackingFirstFrame = 0;
    layer->trackingLastFrame = FRAMES - 1;
    editorState.currentLayer = layer;
    // The frames shown on the screen as the editor shows them; no panels.
    editorCallbacks = EditorCallbacks{};
    editorCallbacks.showTrackingFrame = showTrackingFrame;
    // The trackers' input as the task makes it, for the raw tracker.
    bgrFrames.clear();
    for (int f = 0; f < FRAMES; ++f) {
        Picture picture(composeBackgroundFrame(f));
        if (!picture) return false;
        cv::Mat bgr;
        colourPictureToBgr(picture.get(), &bgr);
        bgrFrames.push_back(bgr);
    }
    currentWidth = width;
    currentHeight = height;
    return true;
}

// Empties the host's video store between runs, outside the timing.
void dropStoredFrames(benchmark::State& state) {
    state.PauseTiming();
    hsDropVideoStoreFrames();
    state.ResumeTiming();
}

cv::Ptr<cv::legacy::Tracker> createTracker(int kind) {
    if (kind == 0) return cv::legacy::TrackerMIL::create();
    if (kind == 1) return cv::legacy::TrackerKCF::create();
    return cv::legacy::TrackerMedianFlow::create();
}

void wholeTask(benchmark::State& state, int width, int height, int kind) {
    if (!prepare(width, height)) {
        state.SkipWithError("no clip");
        return;
    }
    layer->trackerKind = TrackerKind(kind);
    for (auto _ : state) {
        dropStoredFrames(state);
        trackingRunning = 1;
        trackingStopRequested = 0;
        trackerAnalyzeTask(nullptr, 1);
        if (lstCount(&layer->trackingResults) != FRAMES) state.SkipWithError("the run did not finish");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FRAMES);
}

// Everything the task does per frame but the tracker.
void taskWithoutTracker(benchmark::State& state, int width, int height) {
    if (!prepare(width, height)) {
        state.SkipWithError("no clip");
        return;
    }
    const int16_t* r = layer->trackingRegion;
    for (auto _ : state) {
        dropStoredFrames(state);
        for (int f = 0; f < FRAMES; ++f) {
            Picture picture(composeBackgroundFrame(f));
            cv::Mat bgr;
            colourPictureToBgr(picture.get(), &bgr);
            benchmark::DoNotOptimize(bgr.data);
            drawTrackingRect(picture.get(), r[0], r[1], r[2], r[3]);
            int16_t w = frameWidth, h = frameHeight;
            opCalcDims(&w, &h, frameAspect, vgGetScreenWidth(), vgGetScreenHeight(), vgGetPixelAspect(4), 4);
            Picture screen(opAllocImage(w, h, OP_KIND_COLOUR, 0));
            screen->aspect = 1000;
            opScaleImage(picture.get(), screen.get(), 0);
            picture.reset();
            showTrackingFrame(screen.get());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FRAMES);
}

// The background composed alone (most of it the host's clip frame read),
// frame after frame as a run reads them; with `firstRead` the store is
// emptied before every frame, so nothing is read ahead and each frame is
// decoded on the reading thread.
void composeFrames(benchmark::State& state, int width, int height, bool firstRead) {
    if (!prepare(width, height)) {
        state.SkipWithError("no clip");
        return;
    }
    for (auto _ : state) {
        if (!firstRead) dropStoredFrames(state);
        for (int f = 0; f < FRAMES; ++f) {
            if (firstRead) dropStoredFrames(state);
            Picture picture(composeBackgroundFrame(f));
            benchmark::DoNotOptimize(picture.get());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FRAMES);
}
void composeOnly(benchmark::State& state, int width, int height) { composeFrames(state, width, height, false); }
void composeFirstRead(benchmark::State& state, int width, int height) { composeFrames(state, width, height, true); }

// The conversion alone.
void conversionOnly(benchmark::State& state, int width, int height) {
    if (!prepare(width, height)) {
        state.SkipWithError("no clip");
        return;
    }
    Picture picture(composeBackgroundFrame(0));
    cv::Mat bgr;
    for (auto _ : state) {
        colourPictureToBgr(picture.get(), &bgr);
        benchmark::DoNotOptimize(bgr.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void rawTracker(benchmark::State& state, int width, int height, int kind) {
    if (!prepare(width, height)) {
        state.SkipWithError("no clip");
        return;
    }
    const int16_t* r = layer->trackingRegion;
    for (auto _ : state) {
        dropStoredFrames(state);  // as the task's run does, so both pay the same
        cv::Ptr<cv::legacy::Tracker> tracker = createTracker(kind);
        cv::Rect2d box(r[0], r[1], r[2], r[3]);
        tracker->init(bgrFrames[0], box);
        for (int f = 1; f < FRAMES; ++f) tracker->update(bgrFrames[size_t(f)], box);
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * FRAMES);
}

// The console's table, and per frame times kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the summary takes their median.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) continue;
            std::string name = run.run_name.str();
            const std::string suffix = "/real_time";
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.erase(name.size() - suffix.size());
            if (!median && medians.count(name)) continue;
            if (median) medians.insert(name);
            const double frames = name.find("conversionOnly") != std::string::npos ? 1.0 : double(FRAMES);
            const double ms = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
            perFrameMs[name] = ms / frames;
        }
    }
    // One line per size and tracker: raw update, task, overhead and its share.
    void printSummary(const std::vector<std::string>& sizes) const {
        std::printf("\nper frame (ms, wall clock)\n");
        std::printf("%-10s %-11s %8s %8s %9s %7s\n", "size", "tracker", "raw", "task", "overhead", "share");
        for (const std::string& size : sizes) {
            for (const char* kind : KIND_NAMES) {
                const double raw = find("opencv/" + std::string(kind) + "/" + size);
                const double task = find("task/" + std::string(kind) + "/" + size);
                if (raw <= 0 || task <= 0) continue;
                std::printf("%-10s %-11s %8.2f %8.2f %9.2f %6.0f%%\n", size.c_str(), kind, raw, task, task - raw,
                            100.0 * (task - raw) / raw);
            }
            for (const char* part : {"withoutTracker", "composeOnly", "composeFirstRead", "conversionOnly"}) {
                const double ms = find("task/" + std::string(part) + "/" + size);
                if (ms > 0) std::printf("%-10s %-20s %8.2f\n", size.c_str(), part, ms);
            }
        }
    }

private:
    double find(const std::string& name) const {
        auto at = perFrameMs.find(name);
        return at == perFrameMs.end() ? -1.0 : at->second;
    }
    std::map<std::string, double> perFrameMs;
    std::set<std::string> medians;  // names whose time is a median
};

}  // namespace

static int runBench(int argc, char** argv) {
    setenv("HOSTSIM_LOG_FILE", "/dev/null", 0);
    const char* threads = std::getenv("VOR_THREADS");
    cv::setNumThreads(threads && std::atoi(threads) > 0 ? std::atoi(threads) : 1);
    std::vector<std::string> sizes;
    for (const auto& [w, h] : {std::pair<int, int>{720, 576}, std::pair<int, int>{1920, 1080}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        sizes.push_back(size);
        // Wall-clock times and rates: the store's read-ahead threads work
        // beside the timed one.
        for (int kind = 0; kind < 3; ++kind) {
            benchmark::RegisterBenchmark(("task/" + std::string(KIND_NAMES[kind]) + "/" + size).c_str(), wholeTask, w,
                                         h, kind)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("opencv/" + std::string(KIND_NAMES[kind]) + "/" + size).c_str(), rawTracker,
                                         w, h, kind)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(("task/withoutTracker/" + size).c_str(), taskWithoutTracker, w, h)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("task/composeOnly/" + size).c_str(), composeOnly, w, h)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("task/composeFirstRead/" + size).c_str(), composeFirstRead, w, h)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("task/conversionOnly/" + size).c_str(), conversionOnly, w, h)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(sizes);
    benchmark::Shutdown();
    freeProjectLayers(&project);
    hsReset();
    if (!home.empty()) std::filesystem::remove_all(home);
    return 0;
}

int main(int argc, char** argv) {
    const int status = runBench(argc, argv);
    hsStopHostThreads();  // before the exit tears the libraries down
    return status;
}
