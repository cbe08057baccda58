// One field of the editor's preview as the window plays it, with the
// example composition (examples/) at 720 x 576 and scaled to 1920 x 1080,
// on the example's 1920 x 1080 screen:
//   BM_PreviewCompose  the plug-in's preview composer alone (the clip layer
//                      current, the others as outlines, as the editor plays it);
//   BM_PreviewShow     the host's part alone: the composed picture converted,
//                      scaled into the window's texture and shown (SDL's
//                      offscreen driver, software renderer);
//   BM_PreviewField    both, field after field as the preview plays them.
// The window's pacing is left out (every field is due at once). Its targets
// at the effect's rate: 20 ms a field at 720 x 576 and 40 ms at 1920 x 1080,
// on two cores (taskset -c 0,1); the showing's, 2 ms and 6 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "example_setup.h"
#include "hostsim/control.h"
#include "model/editor_state.h"
#include "model/project.h"
#include "model/state.h"
#include "render/compositor.h"
#include "thread_option.h"
#include "tools/gui_window.h"

namespace {

constexpr int PREVIEW_SIZES = 2;  // 720 x 576 and 1920 x 1080

// Render start-up with the clip layer current and the window open over the
// host's screen; false (the benchmark skipped) when either fails.
bool startPreview(benchmark::State& state, const FrameSize& size) {
    if (!startUp(size)) {
        state.SkipWithError("render start-up refused");
        return false;
    }
    editorState.currentLayer = static_cast<Layer*>(lstGetNth(&project.layers, 5));
    // An empty list of test events opens the window on the offscreen driver.
    const std::string events = scratch + "/events.json";
    std::ofstream(events) << "[]";
    std::string error;
    if (!openGuiWindow(events, "", &error)) {
        endUp();
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void endPreview(benchmark::State& state, const FrameSize& size) {
    hsShowPreviewPicture(nullptr, 0, 0);
    closeGuiWindow();
    endUp();
    state.SetLabel(sizeName(size) + " on the 1920x1080 screen");
}

Picture composeField(uint32_t field) {
    OperatorCall call = hsMakeCall(OP_ACTION_RENDER, field);
    return composePreviewField(&call);
}

// The host's part of one field: the picture shown over the screen and the
// window's texture drawn and shown, due at once.
void showField(const OpImage* picture, uint32_t field) {
    hsShowPreviewPicture(picture, field, hsEffect().fields);
    playPreviewField(HsPreviewFrame{field, std::numeric_limits<uint32_t>::max(), 0.0});
}

void BM_PreviewCompose(benchmark::State& state) {
    const FrameSize& size = SIZES[state.range(0)];
    if (!startPreview(state, size)) return;
    uint32_t field = 0;
    for (auto _ : state) {
        Picture picture = composeField(field);
        benchmark::DoNotOptimize(picture.get());
        field = (field + 1) % hsEffect().fields;
    }
    endPreview(state, size);
}

void BM_PreviewShow(benchmark::State& state) {
    const FrameSize& size = SIZES[state.range(0)];
    if (!startPreview(state, size)) return;
    Picture picture = composeField(0);
    uint32_t field = 0;
    for (auto _ : state) showField(picture.get(), field++);
    picture.reset();
    endPreview(state, size);
}

void BM_PreviewField(benchmark::State& state) {
    const FrameSize& size = SIZES[state.range(0)];
    if (!startPreview(state, size)) return;
    uint32_t field = 0;
    for (auto _ : state) {
        Picture picture = composeField(field % hsEffect().fields);
        showField(picture.get(), field++);
    }
    endPreview(state, size);
}

BENCHMARK(BM_PreviewCompose)
    ->DenseRange(0, PREVIEW_SIZES - 1)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewShow)->DenseRange(0, PREVIEW_SIZES - 1)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewField)
    ->DenseRange(0, PREVIEW_SIZES - 1)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int runBench(int argc, char** argv) {
    const int threads = takeThreadOption(&argc, &argv);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    char pattern[] = "/tmp/vorbench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    scratch = pattern;
    for (int s = 0; s < PREVIEW_SIZES; ++s)
        if (!prepare(SIZES[s], EXAMPLE_LAYERS)) {
            std::fprintf(stderr, "preview_bench: cannot prepare the example at %s\n", sizeName(SIZES[s]).c_str());
            return 1;
        }
    std::printf("preview_bench: %d threads\n", threads);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = runBench(argc, argv);
    hsStopHostThreads();  // before the exit tears the libraries down
    return status;
}
