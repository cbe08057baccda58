// Per-field render time of the example composition (examples/) at 720 x 576
// and at 1920 x 1080, through the output composer and the preview composer,
// and, when ffmpeg is installed, the time of an ffmpeg filter graph that does
// comparable work on the same media (scale, crop, mask, rotate, box blur and
// overlay of the same layers), reported as a ratio.
//
// The example's media are drawn into a temporary folder with
// make_example_media, and its description is scaled to each frame size and
// written as a project file with vorproject.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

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

#include "editor/editor_state.h"
#include "hostsim/control.h"
#include "render/compositor.h"
#include "vornimate4/entry.h"
#include "vornimate4/state.h"

namespace {

struct FrameSize {
    int width, height, aspect;
};
const FrameSize SIZES[] = {{720, 576, 1067}, {1920, 1080, 1000}};

std::string scratch;  // the temporary folder
std::map<std::string, double> msPerFrame;

bool run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string sizeName(const FrameSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }
// The output composer's time per field by frame size, for the comparison.
double outputMsPerField[2] = {0, 0};

std::string folderFor(const FrameSize& size) {
    return scratch + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The example description with every position, size and pan scaled from
// 720 x 576 to the frame size.
nlohmann::json scaledDescription(const FrameSize& size) {
    nlohmann::json d = nlohmann::json::parse(readText(std::string(VOR_SOURCE_DIR) + "/examples/project.json"));
    const double fx = size.width / 720.0, fy = size.height / 576.0;
    d["frame"] = {{"width", size.width}, {"height", size.height}};
    d["backgroundPan"] = {int(d["backgroundPan"][0].get<int>() * fx), int(d["backgroundPan"][1].get<int>() * fy)};
    for (auto& layer : d["layers"])
        for (auto& key : layer["keyframes"]) {
            for (const char* k : {"x", "width"})
                if (key.contains(k)) key[k] = int(key[k].get<int>() * fx) & ~1;
            for (const char* k : {"y", "height"})
                if (key.contains(k)) key[k] = int(key[k].get<int>() * fy) & ~1;
        }
    return d;
}

// A home folder with the media and the project file, and a host project of
// the frame size.
bool prepare(const FrameSize& size) {
    const std::string folder = folderFor(size), home = folder + "/home";
    std::filesystem::create_directories(home + "/programs/vornimate4/prefs");
    if (!run(std::string(VOR_TOOLS_DIR) + "/make_example_media " + home)) return false;
    std::ofstream(folder + "/project.json") << scaledDescription(size).dump();
    if (!run(std::string(VOR_TOOLS_DIR) + "/vorproject from-json " + folder + "/project.json " + home +
             "/programs/vornimate4/prefs/00005001_gl.vo4"))
        return false;
    nlohmann::json host = nlohmann::json::parse(readText(std::string(VOR_SOURCE_DIR) + "/examples/host.json"));
    host["frame"] = {{"width", size.width}, {"height", size.height}, {"aspect", size.aspect}};
    host["renderField"] = {{"width", size.width}, {"height", size.height / 2}, {"aspect", size.aspect}};
    std::ofstream(folder + "/host.json") << host.dump();
    return true;
}

// Render start-up for the frame size; false when it is refused.
bool startUp(const FrameSize& size) {
    hsReset();
    resetModuleState();
    resetEditorState();
    if (!hsLoadHostProjectFile(folderFor(size) + "/host.json", nullptr)) return false;
    OperatorCall init = hsMakeCall(1);
    return OperatorAction(&init) == 0;
}

void endUp() {
    OperatorCall exitCall = hsMakeCall(2);
    OperatorAction(&exitCall);
}

// One field per iteration, striding through the whole effect so that a few
// iterations already sample all of it.
constexpr uint32_t FIELD_STRIDE = 37;
void renderFields(benchmark::State& state, bool preview) {
    const FrameSize& size = SIZES[state.range(0)];
    if (!startUp(size)) {
        state.SkipWithError("render start-up refused");
        return;
    }
    // The preview as the editor plays it: the clip layer current, the others
    // as outlines.
    if (preview) currentLayer = static_cast<Layer*>(lstGetNth(&project.layers, 5));
    const uint32_t fields = hsEffect().fields;
    uint32_t field = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        OperatorCall call = hsMakeCall(3, field);
        const Picture picture = preview ? composePreviewField(&call) : composeOutputFrame(&call);
        benchmark::DoNotOptimize(picture.get());
        field = (field + FIELD_STRIDE) % fields;
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    endUp();
    state.SetLabel(sizeName(size));
    if (!preview) outputMsPerField[state.range(0)] = spent.count() / double(state.iterations());
}

void BM_OutputComposer(benchmark::State& state) { renderFields(state, false); }
void BM_PreviewComposer(benchmark::State& state) { renderFields(state, true); }
BENCHMARK(BM_OutputComposer)->Arg(0)->Arg(1)->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewComposer)->Arg(0)->Arg(1)->MinTime(3.0)->Unit(benchmark::kMillisecond);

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
    g += "[0:v]scale=-2:" + std::to_string(size.height) + ",crop=" + std::to_string(size.width) + ":" +
         std::to_string(size.height) + ":" + X(150) + ":0,format=yuva420p,split=3[bg0][bg1][bg2];";
    g += "[bg1]crop=" + X(180) + ":" + Y(130) + ":" + X(530) + ":" + Y(85) + ",boxblur=" + X(15) + "[blurred];";
    g += "[bg2]crop=" + X(150) + ":" + Y(110) + ":" + X(55) + ":" + Y(245) + ",scale=iw/6:ih/6,scale=" + X(150) +
         ":" + Y(110) + ":flags=neighbor[mosaic];";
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
    g += "[2:v]crop=360:360:60:0,scale=" + even(200 * fx) + ":" + even(200 * fy) + ",format=yuva420p[f0];";
    g += "[3:v]scale=" + even(200 * fx) + ":" + even(200 * fy) + ",format=gray[m0];";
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

// Seconds ffmpeg takes for `frames` frames of the graph, single-threaded
// like the plug-in; negative when it fails.
double ffmpegSeconds(const std::string& program, const FrameSize& size, int frames) {
    const std::string media = folderFor(size) + "/home/media/";
    const std::string graph = folderFor(size) + "/graph.txt";
    std::ofstream(graph) << filterGraph(size);
    const std::string still = " -loop 1 -framerate 25 -i " + media;
    const std::string command = program + " -hide_banner -loglevel error -threads 1 -filter_threads 1" +
                                " -filter_complex_threads 1" + still + "landscape.png -i " + media + "street.avi" +
                                still + "flower.png" + still + "star.png" +
                                " -stream_loop -1 -framerate 25 -start_number 1 -i " + media + "spin/spin%04d.png" +
                                " -filter_complex_script " + graph + " -map '[out]' -frames:v " +
                                std::to_string(frames) + " -f null -";
    const auto start = std::chrono::steady_clock::now();
    if (!run(command)) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The graph's time per frame (its start-up taken off), and the output
// composer's time per field as a multiple of it.
void BM_FfmpegGraph(benchmark::State& state) {
    const FrameSize& size = SIZES[state.range(0)];
    const std::string program = ffmpegProgram();
    if (program.empty()) {
        state.SkipWithError("ffmpeg not found (set FFMPEG or put it on the PATH): comparison skipped");
        return;
    }
    constexpr int FRAMES = 75;
    double seconds = 0;
    for (auto _ : state) {
        const double one = ffmpegSeconds(program, size, 1), all = ffmpegSeconds(program, size, FRAMES);
        if (one < 0 || all < 0) {
            state.SkipWithError("the ffmpeg filter graph failed");
            return;
        }
        state.SetIterationTime((all - one) / (FRAMES - 1));
        seconds += (all - one) / (FRAMES - 1);
    }
    state.SetLabel(sizeName(size));
    const double ffmpegMs = 1e3 * seconds / double(state.iterations());
    if (outputMsPerField[state.range(0)] > 0 && ffmpegMs > 0)
        state.counters["composer_per_ffmpeg"] = outputMsPerField[state.range(0)] / ffmpegMs;
}
BENCHMARK(BM_FfmpegGraph)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    // A host keeps its picture memory: freed pictures are reused from the heap
    // instead of being mapped afresh (and faulted in page by page) for every
    // step of every field. "--system-allocator" leaves the C library's
    // defaults, which hand large blocks back to the system at once.
    if (argc >= 2 && std::string(argv[1]) == "--system-allocator") {
        --argc;
        ++argv;
    } else {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    }
    char pattern[] = "/tmp/vorbench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    scratch = pattern;
    for (const FrameSize& size : SIZES)
        if (!prepare(size)) {
            std::fprintf(stderr, "render_bench: cannot prepare the example at %dx%d\n", size.width, size.height);
            return 1;
        }
    // "--profile N S": N output fields at frame size S (0 720 x 576, 1 1920 x
    // 1080) without the benchmark library, for a profiler.
    if (argc == 4 && std::string(argv[1]) == "--profile") {
        if (!startUp(SIZES[std::atoi(argv[3]) == 1 ? 1 : 0])) return 1;
        const uint32_t fields = hsEffect().fields;
        for (long i = 0, n = std::atol(argv[2]); i < n; ++i) {
            OperatorCall call = hsMakeCall(3, uint32_t(i * FIELD_STRIDE % fields));
            composeOutputFrame(&call);
        }
        endUp();
        std::filesystem::remove_all(scratch);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch);
    return 0;
}
