// The editor's screen at 1920 x 1080: one full redraw (the keyframe canvas
// composed and shown) and its composing alone, the display step alone with and without a panel
// beside it, and one drag step (the current layer drawn over a copy of the
// cached canvas and shown); beside them the nearest OpenCV operation, a
// colour conversion of the same picture into a BGRA screen copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <string>

#include "editor/screen.h"
#include "host/res.h"
#include "host/vg.h"
#include "hostsim/control.h"
#include "hostsim/image_codec.h"
#include "model/editor_state.h"
#include "model/motion_path.h"
#include "model/project.h"
#include "model/state.h"
#include "render/canvas_overlay.h"
#include "render/compositor.h"
#include "render/editor_composers.h"
#include "render/path/path_build.h"
#include "render/row_bands.h"
#include "thread_option.h"

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;
// Path of the temporary folder that prepare makes. It serves as the host project's home, so the
// still layers' paths are relative to it, and runBench deletes it at the end.
std::string home;

// Starts from the default texture settings and replaces only the path area. The relative path must
// be shorter than TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH, since its length is not checked here.
TexturePrefs fileTexture(const std::string& relative) {
    TexturePrefs prefs{};
    initTexturePrefs(&prefs);
    // Clearing the area first also supplies the closing zero: the copy below takes relative.size()
    // bytes, which leaves the terminator out.
    std::memset(prefs.bytes + TEXTURE_PREFS_PATH, 0, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
    std::memcpy(prefs.bytes + TEXTURE_PREFS_PATH, relative.c_str(), relative.size());
    return prefs;
}

// Places a new layer by overwriting its first keyframe, then appends it to project.layers. The
// list holds the layer from then on, and the returned pointer lets prepare go on styling it.
// Values are narrowed to int16_t, so they must fit that range.
Layer* addLayer(LayerSourceKind kind, int x, int y, int width, int height) {
    Layer* layer = newDefaultLayer(kind, WIDTH, HEIGHT, 100);
    auto* key = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    key->x = int16_t(x);
    key->y = int16_t(y);
    key->width = int16_t(width);
    key->height = int16_t(height);
    lstAddTail(&project.layers, layer);
    return layer;
}

// A 1920 x 1080 project on a 1920 x 1080 screen: a cover-fitted still
// background, four colour layers (one bordered, one with a shadow, one
// turned) and two still layers, the first layer current.
bool prepare() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vorbench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    home = pattern;
    std::filesystem::create_directories(home + "/media");
    cv::Mat background(HEIGHT, WIDTH, CV_8UC3), still(400, 600, CV_8UC3);
    // A smooth gradient that never wraps a byte: x / 8 ends at 1919 / 8 = 239 and y / 5 at 1079 /
    // 5 = 215.
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) background.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x / 8), uchar(y / 5), 90);
    cv::randu(still, 0, 255);
    writeImage(home + "/media/background.png", background);
    writeImage(home + "/media/still.png", still);
    // The 200 fields here must agree with effectLength below (100 frames of two fields) and with
    // the wrap in outputField. The render field has half the frame's height, 540 of 1080 lines.
    const std::string host = R"({"home": ")" + home + R"(", "frame": {"width": 1920, "height": 1080, "aspect": 1000},
        "renderField": {"width": 1920, "height": 540, "aspect": 1000},
        "screen": {"width": 1920, "height": 1080, "aspect": 1000}, "clips": [], "storyboard": [],
        "effect": {"operatorId": 7, "fields": 200, "long": false, "flags": 0}})";
    std::string error;
    hsReset();
    if (!hsLoadHostProjectText(host, home, &error)) return false;
    resetModuleState();
    // Cleared before the mode, current layer and current keyframe are set at the end of prepare;
    // clearing it later would lose them.
    editorState = EditorState{};
    canvasOverlay = CanvasOverlayState{};
    frameWidth = WIDTH;
    frameHeight = HEIGHT;
    frameAspect = 1000;
    effectLength = 100;
    // runBench frees these images and clears the pointer after the last benchmark.
    renderTables.catalogImages = resLoadImages("vornimate4");
    project.background.kind = BACKGROUND_STILL;
    project.background.fit = FIT_COVER;
    project.background.still = fileTexture("/media/background.png");
    project.showLayerNumbers = 1;
    Layer* current = addLayer(SOURCE_COLOUR, 500, 400, 480, 320);
    current->colour = vgRGB2YUV(0xD03030FFu);
    current->style.border.on = 1;
    current->style.border.fill = BORDER_COLOUR;
    current->style.border.width = 5;
    Layer* shadowed = addLayer(SOURCE_COLOUR, 1300, 300, 400, 300);
    shadowed->style.shadow.on = 1;
    shadowed->style.softness.shadow = 6;
    Layer* turned = addLayer(SOURCE_COLOUR, 900, 800, 500, 240);
    static_cast<Keyframe*>(lstGetFirst(&turned->keyframes))->rotation = 20.0;
    addLayer(SOURCE_COLOUR, 1600, 850, 300, 200);
    // The two pictures stand side by side, at x = 300 and x = 1000, and read the same file.
    for (int i = 0; i < 2; ++i) {
        Layer* picture = addLayer(SOURCE_STILL, 300 + 700 * i, 850, 360, 240);
        picture->still = fileTexture("/media/still.png");
    }
    // Runs once the last layer is in the list and the turned layer has its rotation, so the paths
    // are built from the finished keyframes.
    rebuildAllPaths();
    editorState.editorMode = MODE_LAYERS;
    // dragStep relies on this choice: it moves the first keyframe of the current layer. The
    // keyframe set below must belong to this same layer.
    editorState.currentLayer = current;
    editorState.currentKeyframe = static_cast<Keyframe*>(lstGetFirst(&current->keyframes));
    return true;
}

// The view is read once, outside the timing. Each pass composes a new picture and frees it, and
// that freeing is part of the measured time.
void redraw(benchmark::State& state) {
    const EditorView view = currentEditorView();
    for (auto _ : state) {
        OpImage* picture = composeCanvasAtKeyframe(ALL_LAYERS, 0, view);
        showPictureOnScreen(picture, nullptr);
        opFreeImage(picture);
    }
}

// The redraw's first half alone: the keyframe canvas composed, not shown.
void composeOnly(benchmark::State& state) {
    const EditorView view = currentEditorView();
    // The freeing is timed here as in redraw, so the difference between the two results is the
    // display step.
    for (auto _ : state) opFreeImage(composeCanvasAtKeyframe(ALL_LAYERS, 0, view));
}

// Composes once and shows a fresh clone on each pass, so nothing the display step may do to its
// picture carries over to the next pass. The flag comes from the registration in runBench.
void showOnly(benchmark::State& state, bool besidePanel) {
    OpImage* composed = composeCanvasAtKeyframe(ALL_LAYERS, 0, currentEditorView());
    const PanelRect panel{1500, 100, 400, 880};
    for (auto _ : state) {
        // Cloning and freeing happen with the clock stopped, which leaves only showPictureOnScreen
        // in the result.
        state.PauseTiming();
        OpImage* picture = opCloneImage(composed, 0);
        state.ResumeTiming();
        showPictureOnScreen(picture, besidePanel ? &panel : nullptr);
        state.PauseTiming();
        opFreeImage(picture);
        state.ResumeTiming();
    }
    opFreeImage(composed);
}

void dragStep(benchmark::State& state) {
    // Composed once before the loop, as a drag keeps the other layers still. Each step draws on a
    // clone so that the cache stays free of the moving layer, and the cloning counts as part of
    // the step.
    OpImage* cached = composeCanvasWithoutCurrentLayer();
    auto* key = static_cast<Keyframe*>(lstGetFirst(&editorState.currentLayer->keyframes));
    int step = 0;
    for (auto _ : state) {
        // x runs from 500 to 696 in steps of 4 (step 49 gives 500 + 196), then jumps back to 500
        // at step 50.
        key->x = int16_t(500 + (step++ % 50) * 4);  // the pointer moves
        drawCurrentLayerCanvas(opCloneImage(cached, 0), 0);
    }
    // Puts back the position set by prepare, since the benchmarks that run later use the same
    // project.
    key->x = 500;
    opFreeImage(cached);
}

// The output composer's field of the same composition at 1920 x 1080.
void outputField(benchmark::State& state) {
    uint32_t field = 0;
    for (auto _ : state) {
        OperatorCall call = hsMakeCall(OP_ACTION_RENDER, field);
        const Picture picture = composeOutputFrame(&call);
        benchmark::DoNotOptimize(picture.get());
        // Wraps after field 199, the last of the effect's 200 fields, however many passes are run.
        field = (field + 1) % 200;
    }
}

// The nearest OpenCV operation to the display step: a 1920 x 1080 4:4:4
// YCrCb picture converted to BGRA screen pixels.
void openCvConversion(benchmark::State& state) {
    // bgr and bgra are allocated by the first pass and reused afterwards, because their size and
    // type stay the same.
    cv::Mat yuv(HEIGHT, WIDTH, CV_8UC3), bgr, bgra;
    cv::randu(yuv, 16, 235);
    for (auto _ : state) {
        cv::cvtColor(yuv, bgr, cv::COLOR_YCrCb2BGR);
        cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
        benchmark::DoNotOptimize(bgra.data);
    }
}

}  // namespace

static int runBench(int argc, char** argv) {
    // The last argument, 0, keeps a value that the caller has already set in the environment.
    setenv("HOSTSIM_LOG_FILE", "/dev/null", 0);
    // Gets argc and argv by address and runs before benchmark::Initialize reads them.
    const int threads = takeThreadOption(&argc, &argv);
    if (!prepare()) return 1;
    std::printf("editor_screen_bench: %d threads\n", threads);
    // Registered for wall-clock time, because processor time is by default that of the main thread
    // alone and would miss work done on other threads.
    benchmark::RegisterBenchmark("redraw/compose+show/1920x1080", redraw)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("redraw/composeOnly/1920x1080", composeOnly)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("show/whole/1920x1080", showOnly, false)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("show/besidePanel/1920x1080", showOnly, true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dragStep/currentLayerOverCache/1920x1080", dragStep)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("outputComposer/field/1920x1080", outputField)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("opencv/YCrCb2BGRA/1920x1080", openCvConversion)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    freeProjectLayers(&project);
    if (renderTables.catalogImages) resFreeImages(renderTables.catalogImages);
    renderTables.catalogImages = nullptr;
    std::filesystem::remove_all(home);
    return 0;
}

int main(int argc, char** argv) {
    // The status is held so that the host threads are stopped on both ways out, also when prepare
    // fails.
    const int status = runBench(argc, argv);
    hsStopHostThreads();  // before the exit tears the libraries down
    return status;
}
