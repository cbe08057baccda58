// Per-field render time of the example composition (examples/) through the
// output composer and the preview composer, the editor's redraw of the same
// composition beside them, and, when ffmpeg is installed,
// the time of an ffmpeg filter graph that does comparable work on the same
// media (scale, crop, mask, rotate, box blur and overlay of the same layers).
//
// The comparison runs in rounds: each round renders a run of fields with the
// composer and then the graph, at each frame size, so both see the same
// machine load; the medians of the rounds are reported per field and per
// frame (two fields; the graph makes whole frames) with their ratio. Both run
// on the same thread count ("--threads N", default every thread of OpenCV's
// pool). A scaling table follows: the output composer's time per field for
// 0, 8, 16 and 32 layers (the example's eight, repeated) at 720 x 576,
// 1920 x 1080 and 3840 x 2160.
//
// The example's media are drawn into a temporary folder with
// make_example_media, and its description is scaled to each frame size and
// written as a project file with vorproject.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "editor/screen.h"
#include "example_setup.h"
#include "hostsim/control.h"
#include "model/editor_state.h"
#include "model/project.h"
#include "model/state.h"
#include "plugin/entry.h"
#include "render/canvas_overlay.h"
#include "render/compositor.h"
#include "render/editor_composers.h"
#include "render/row_bands.h"
#include "thread_option.h"

namespace {

constexpr int COMPARED_SIZES = 2;  // the comparison runs at 720 x 576 and 1920 x 1080
const int LAYER_COUNTS[] = {0, 8, 16, 32};
constexpr int ROUNDS = 5;

int threads = 1;  // for the composer and for ffmpeg

// One field per iteration, striding through the whole effect so that a few
// iterations already sample all of it. A stride of 1 renders the fields in
// the order the host asks for them when it renders the effect: both fields
// of a frame one after the other, so a clip frame is read once per frame.
constexpr uint32_t FIELD_STRIDE = 37;
// Milliseconds per field of the output composer (or the preview composer)
// over `fields` fields (every field of the effect when 0 without `state`),
// or of the benchmark's iterations when `state` is given; negative when
// render start-up is refused.
double renderFields(benchmark::State* state, const FrameSize& size, int layers, bool preview, int fields = 0,
                    uint32_t stride = FIELD_STRIDE) {
    if (!startUp(size, layers)) {
        if (state) state->SkipWithError("render start-up refused");
        return -1;
    }
    // The preview as the editor plays it: the clip layer current, the others
    // as outlines.
    if (preview) editorState.currentLayer = static_cast<Layer*>(lstGetNth(&project.layers, 5));
    const uint32_t effectFields = hsEffect().fields;
    uint32_t field = 0;
    long rendered = 0;
    auto one = [&] {
        OperatorCall call = hsMakeCall(OP_ACTION_RENDER, field);
        const Picture picture = preview ? composePreviewField(&call) : composeOutputFrame(&call);
        benchmark::DoNotOptimize(picture.get());
        field = (field + stride) % effectFields;
        ++rendered;
    };
    const auto start = std::chrono::steady_clock::now();
    if (state)
        for (auto _ : *state) one();
    else
        for (long i = 0, n = fields > 0 ? fields : long(effectFields); i < n; ++i) one();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    endUp();
    if (state) state->SetLabel(sizeName(size) + ", " + std::to_string(layers) + " layers");
    return rendered ? spent.count() / double(rendered) : -1;
}

void BM_OutputComposer(benchmark::State& state) { renderFields(&state, SIZES[state.range(0)], EXAMPLE_LAYERS, false); }
void BM_PreviewComposer(benchmark::State& state) { renderFields(&state, SIZES[state.range(0)], EXAMPLE_LAYERS, true); }
// The editor's redraw of the same composition on the example's 1920 x 1080
// screen, as editor_screen_bench times it: the keyframe canvas composed with
// every layer at its first keyframe, the first layer current, and shown.
void BM_EditorRedraw(benchmark::State& state) {
    const FrameSize& size = SIZES[state.range(0)];
    if (!startUp(size)) {
        state.SkipWithError("render start-up refused");
        return;
    }
    editorState.editorMode = MODE_LAYERS;
    editorState.currentLayer = static_cast<Layer*>(lstGetFirst(&project.layers));
    if (!editorState.currentLayer) {
        endUp();
        state.SkipWithError("the composition has no layers");
        return;
    }
    editorState.currentKeyframe = static_cast<Keyframe*>(lstGetFirst(&editorState.currentLayer->keyframes));
    const EditorView view = currentEditorView();
    for (auto _ : state) {
        OpImage* picture = composeCanvasAtKeyframe(ALL_LAYERS, 0, view);
        showPictureOnScreen(picture, nullptr);
        opFreeImage(picture);
    }
    endUp();
    state.SetLabel(sizeName(size) + " frame on the 1920x1080 screen");
}
BENCHMARK(BM_OutputComposer)->Arg(0)->Arg(1)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewComposer)->Arg(0)->Arg(1)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorRedraw)->Arg(0)->Arg(1)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The scaling table: per-field time against layers and frame size.
void BM_Scaling(benchmark::State& state) { renderFields(&state, SIZES[state.range(1)], int(state.range(0)), false); }
BENCHMARK(BM_Scaling)
    ->ArgsProduct({{0, 8, 16, 32}, {0, 1, 2}})
    ->ArgNames({"layers", "size"})
    ->MinTime(1.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- the same composition as an ffmpeg filter graph -----------------------------

// The ffmpeg program: $FFMPEG, or ffmpeg on the PATH; empty when neither runs.
std::string ffmpegProgram() {
    const char* named = std::getenv("FFMPEG");
    const std::string program = named && *named ? named : "ffmpeg";
    return run(program + " -version") ? program : std::string();
}

// The example's layers as filters: the background scaled to cover and
// panned; the blur, mosaic and tint regions; the colour layer with its
// border, shadow and rotation; the animation with its shadow; the star-masked
// still with a soft edge, shadow and rotation; the bordered clip turning with
// its shadow; the title. Positions move linearly over the 3 seconds.
std::string filterGraph(const FrameSize& size) {
    const double fx = size.width / 720.0, fy = size.height / 576.0;
    auto X = [fx](double v) { return std::to_string(int(v * fx)); };
    auto Y = [fy](double v) { return std::to_string(int(v * fy)); };
    auto even = [](double v) { return std::to_string(int(v) & ~1); };
    auto shadow = [](int radius, const std::string& alpha) {
        return "colorchannelmixer=rr=0:gg=0:bb=0:aa=" + alpha + ",boxblur=luma_radius=" + std::to_string(radius) +
               ":alpha_radius=" + std::to_string(radius);
    };
    auto turn = [](const std::string& angle, const std::string& limit) {
        return "rotate=a='" + angle + "':c=black@0:ow=rotw(" + limit + "):oh=roth(" + limit + ")";
    };
    std::string g;
    // The stills are decoded once and their one picture repeated by the
    // graph (as the composer keeps its pictures), not decoded afresh every
    // frame as "-loop 1" would.
    const std::string still = "loop=loop=-1:size=1:start=0,";
    g += "[0:v]" + still + "scale=-2:" + std::to_string(size.height) + ",crop=" + std::to_string(size.width) + ":" +
         std::to_string(size.height) + ":" + X(150) + ":0,format=yuva420p,split=3[bg0][bg1][bg2];";
    g += "[bg1]crop=" + X(180) + ":" + Y(130) + ":" + X(530) + ":" + Y(85) + ",boxblur=" + X(15) + "[blurred];";
    g += "[bg2]crop=" + X(150) + ":" + Y(110) + ":" + X(55) + ":" + Y(245) + ",scale=iw/6:ih/6,scale=" + X(150) + ":" +
         Y(110) + ":flags=neighbor[mosaic];";
    g += "[bg0][blurred]overlay=" + X(530) + ":" + Y(85) + "[s1];";
    g += "[s1][mosaic]overlay=x='" + X(55) + "+" + X(460) + "*t/3':y=" + Y(245) + "[s2];";
    g += "color=c=0x285adc:s=" + even(200 * fx) + "x" + even(120 * fy) + ":r=25,format=yuva420p,pad=w=iw+" +
         even(32 * fx) + ":h=ih+" + even(32 * fx) + ":x=" + X(16) + ":y=" + X(16) + ":color=0xf0d040,split[c1][c2];";
    g += "[c2]" + shadow(8, "0.43") + "," + turn("-0.35*t/3", "0.35") + "[csh];";
    g += "[c1]" + turn("-0.35*t/3", "0.35") + "[cl];";
    g += "[s2][csh]overlay=x='" + X(5) + "+" + X(470) + "*t/3':y='" + Y(50) + "+" + Y(110) + "*t/3'[s3];";
    g += "[s3][cl]overlay=x='" + X(-20) + "+" + X(470) + "*t/3':y='" + Y(30) + "+" + Y(110) + "*t/3'[s4];";
    g += "[4:v]scale=" + even(140 * fx) + ":" + even(140 * fy) + ",format=yuva420p,split[a1][a2];";
    g += "[a2]" + shadow(3, "1") + "[ash];";
    g += "[s4][ash]overlay=x='" + X(52) + "+" + X(550) + "*t/3':y='" + Y(388) + "-" + Y(360) + "*t/3'[s5];";
    g += "[s5][a1]overlay=x='" + X(40) + "+" + X(550) + "*t/3':y='" + Y(400) + "-" + Y(360) + "*t/3'[s6];";
    g += "[2:v]" + still + "crop=360:360:60:0,scale=" + even(200 * fx) + ":" + even(200 * fy) + ",format=yuva420p[f0];";
    g += "[3:v]" + still + "scale=" + even(200 * fx) + ":" + even(200 * fy) + ",format=gray[m0];";
    g += "[f0][m0]alphamerge,boxblur=luma_radius=0:chroma_radius=0:alpha_radius=6,split[f1][f2];";
    g += "[f2]" + shadow(4, "0.43") + "," + turn("0.78*t/3", "0.78") + "[fsh];";
    g += "[f1]" + turn("0.78*t/3", "0.78") + "[fl];";
    g += "[s6][fsh]overlay=x=" + X(456) + ":y=" + Y(306) + "[s7];";
    g += "[s7][fl]overlay=x=" + X(440) + ":y=" + Y(306) + "[s8];";
    g += "[1:v]scale=" + even(240 * fx) + ":" + even(192 * fy) + ",format=yuva420p,pad=w=iw+" + even(28 * fx) +
         ":h=ih+" + even(28 * fx) + ":x=" + X(14) + ":y=" + X(14) + ":color=0xd0a020,split[v1][v2];";
    g += "[v2]" + shadow(6, "0.43") + ",rotate=a='2*PI*t/1.4':c=black@0:ow=hypot(iw\\,ih):oh=ow[vsh];";
    g += "[v1]rotate=a='2*PI*t/1.4':c=black@0:ow=hypot(iw\\,ih):oh=ow[vl];";
    g += "[s8][vsh]overlay=x='" + X(30) + "+" + X(200) + "*t/3':y='" + Y(40) + "+" + Y(150) + "*t/3'[s9];";
    g += "[s9][vl]overlay=x='" + X(10) + "+" + X(200) + "*t/3':y='" + Y(20) + "+" + Y(150) + "*t/3'[s10];";
    g += "[s10]drawbox=x=0:y=" + Y(520) + ":w=" + std::to_string(size.width) + ":h=" + Y(56) +
         ":color=0xff8c28@0.43:t=fill,drawtext=text=vornimate4:fontsize=" + Y(64) +
         ":fontcolor=white:borderw=2:shadowx=2:shadowy=2:x=(w-tw)/2:y=" + Y(30) + ",format=yuv420p[out]";
    return g;
}

// The processor time (user and system) of the ended child processes so far.
double childProcessorSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Seconds ffmpeg takes for `frames` frames of the graph on the benchmark's
// thread count, and the processor seconds it used; negative when it fails.
double ffmpegSeconds(const std::string& program, const FrameSize& size, int frames, double* processor = nullptr) {
    const std::string media = folderFor(size) + "/home/media/";
    const std::string graph = folderFor(size) + "/graph.txt";
    std::ofstream(graph) << filterGraph(size);
    const std::string still = " -framerate 25 -i " + media;
    const std::string count = std::to_string(threads);
    const std::string command = program + " -hide_banner -loglevel error -threads " + count + " -filter_threads " +
                                count + " -filter_complex_threads " + count + still + "landscape.png -i " + media +
                                "street.avi" + still + "flower.png" + still + "star.png" +
                                " -stream_loop -1 -framerate 25 -start_number 1 -i " + media + "spin/spin%04d.png" +
                                " -filter_complex_script " + graph + " -map '[out]' -frames:v " +
                                std::to_string(frames) + " -f null -";
    const double processorBefore = childProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!run(command)) return -1.0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (processor) *processor = childProcessorSeconds() - processorBefore;
    return seconds;
}

// The graph's time per frame, its start-up taken off (a run of one frame),
// and the cores it kept busy meanwhile (processor time over wall time).
double ffmpegMsPerFrame(const std::string& program, const FrameSize& size, double* cores) {
    constexpr int FRAMES = 75;
    double oneProcessor = 0, allProcessor = 0;
    const double one = ffmpegSeconds(program, size, 1, &oneProcessor);
    const double all = ffmpegSeconds(program, size, FRAMES, &allProcessor);
    if (one < 0 || all < 0) return -1;
    *cores = all > one ? (allProcessor - oneProcessor) / (all - one) : 0;
    return 1e3 * (all - one) / (FRAMES - 1);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The interleaved comparison: every round renders the whole effect with the
// composer, field by field in the host's order (as the graph makes its
// frames in order), then a strided sample of fields (each one from another
// frame, so every field reads its clip frames afresh), then the graph's
// frames, size by size. The ratio is the in-order run's.
void compareWithFfmpeg() {
    const std::string program = ffmpegProgram();
    std::vector<double> composer[COMPARED_SIZES], strided[COMPARED_SIZES], graph[COMPARED_SIZES],
        graphCores[COMPARED_SIZES];
    for (int round = 1; round <= ROUNDS; ++round) {
        for (int s = 0; s < COMPARED_SIZES; ++s) {
            composer[s].push_back(renderFields(nullptr, SIZES[s], EXAMPLE_LAYERS, false, 0, 1));
            strided[s].push_back(renderFields(nullptr, SIZES[s], EXAMPLE_LAYERS, false, s == 0 ? 60 : 30));
            if (!program.empty()) {
                double cores = 0;
                graph[s].push_back(ffmpegMsPerFrame(program, SIZES[s], &cores));
                graphCores[s].push_back(cores);
            }
        }
        std::fprintf(stderr, "render_bench: comparison round %d of %d done\n", round, ROUNDS);
    }
    std::printf("\nOutput composer against the ffmpeg graph, %d threads, medians of %d interleaved rounds\n", threads,
                ROUNDS);
    std::printf(
        "(the composer renders every field of the effect in order; \"strided\" is a sample of fields\n"
        " from different frames, each reading its clip frames afresh. A composition is one whole\n"
        " picture of the effect: the composer composes one per field, the graph one per frame.\n"
        " \"cores\" is the graph's processor time over its wall time: its chain of overlays runs on\n"
        " about one core whatever its thread settings; each still is decoded once)\n");
    std::printf("%-10s %10s %10s %16s %16s %8s %10s %12s\n", "size", "ms/field", "ms/frame", "strided ms/field",
                "ffmpeg ms/frame", "cores", "per frame", "per compos.");
    for (int s = 0; s < COMPARED_SIZES; ++s) {
        const double field = median(composer[s]), sample = median(strided[s]);
        const bool graphRan =
            !graph[s].empty() && std::none_of(graph[s].begin(), graph[s].end(), [](double v) { return v < 0; });
        if (!graphRan) {
            std::printf("%-10s %10.2f %10.2f %16.2f %16s %8s %10s %12s\n", sizeName(SIZES[s]).c_str(), field, 2 * field,
                        sample, program.empty() ? "no ffmpeg" : "failed", "-", "-", "-");
            continue;
        }
        const double frame = median(graph[s]);
        std::printf("%-10s %10.2f %10.2f %16.2f %16.2f %8.2f %9.2fx %11.2fx\n", sizeName(SIZES[s]).c_str(), field,
                    2 * field, sample, frame, median(graphCores[s]), 2 * field / frame, field / frame);
    }
    std::printf(
        "(ms per composition: the composer's ms/field, the graph's ms/frame; \"per compos.\" is their ratio)\n");
    if (program.empty()) std::printf("(ffmpeg not found: set FFMPEG or put it on the PATH for the comparison)\n");
    std::printf("each round:");
    for (int s = 0; s < COMPARED_SIZES; ++s) {
        std::printf(" %s composer", sizeName(SIZES[s]).c_str());
        for (double v : composer[s]) std::printf(" %.1f", v);
        std::printf(", strided");
        for (double v : strided[s]) std::printf(" %.1f", v);
        if (!graph[s].empty()) std::printf(", ffmpeg");
        for (double v : graph[s]) std::printf(" %.1f", v);
        std::printf(";");
    }
    std::printf("\n");
}

}  // namespace

static int runBench(int argc, char** argv) {
    // "--threads N" also sets ffmpeg's threads.
    threads = takeThreadOption(&argc, &argv);
    char pattern[] = "/tmp/vorbench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    scratch = pattern;
    auto prepared = [](const FrameSize& size, int layers) {
        if (prepare(size, layers)) return true;
        std::fprintf(stderr, "render_bench: cannot prepare the example at %dx%d\n", size.width, size.height);
        return false;
    };
    // "--profile N S": N output fields at frame size S (0 720 x 576, 1 1920 x
    // 1080, 2 3840 x 2160) without the benchmark library, for a profiler;
    // prints the time per field. "--profile N S STRIDE" steps through the
    // fields by STRIDE (1: in the host's order). Only that size is prepared.
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--profile") {
        const int s = std::clamp(std::atoi(argv[3]), 0, 2);
        const uint32_t stride = argc == 5 ? uint32_t(std::max(1, std::atoi(argv[4]))) : FIELD_STRIDE;
        if (!prepared(SIZES[s], EXAMPLE_LAYERS)) return 1;
        const double ms = renderFields(nullptr, SIZES[s], EXAMPLE_LAYERS, false, std::atoi(argv[2]), stride);
        std::fprintf(stderr, "render_bench: %.2f ms per field\n", ms);
        std::filesystem::remove_all(scratch);
        return 0;
    }
    for (const FrameSize& size : SIZES)
        for (int layers : LAYER_COUNTS)
            if (!prepared(size, layers)) return 1;
    // "--compare": the interleaved comparison only.
    const bool compareOnly = argc >= 2 && std::string(argv[1]) == "--compare";
    if (compareOnly) {
        --argc;
        ++argv;
    }
    std::printf("render_bench: %d threads\n", threads);
    if (!compareOnly) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    compareWithFfmpeg();
    std::filesystem::remove_all(scratch);
    return 0;
}

int main(int argc, char** argv) {
    const int status = runBench(argc, argv);
    hsStopHostThreads();  // before the exit tears the libraries down
    return status;
}
