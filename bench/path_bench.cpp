// Motion path rebuild: every path of a project of 10 layers, each 30,000
// fields long; and one curved stretch positioned by the resumed arc-length
// walk beside the same stretch walked afresh for every field.
#include <benchmark/benchmark.h>

#include <vector>

#include "hostsim/control.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/path/path_build.h"

namespace {

constexpr int LAYERS = 10;
// Layers end at frame FRAMES - 1, as frames count from 0.
constexpr int32_t FRAMES = 15000;  // 30,000 fields

// Fills a record with the defaults, overwrites the fields that matter here and appends it. The
// list keeps the order of the calls, so timed keyframes have to be added in rising frame order.
void addKeyframe(Layer* layer, KeyframeKind kind, int16_t x, int16_t y, int32_t frame, SegmentShape shape,
                 EaseKind easeOut, EaseKind easeIn) {
    Keyframe* k = allocRecordOf<Keyframe>();
    initNewKeyframe(k, frameWidth, frameHeight, frame);
    k->kind = kind;
    k->x = x;
    k->y = y;
    k->segmentShape = shape;
    k->easeOut = easeOut;
    k->easeIn = easeIn;
    lstAddTail(&layer->keyframes, k);
}

// Seven timed keyframes with curves, straight stretches, path keyframes and
// every ease, wandering over and beyond the frame.
void makeProject() {
    resetModuleState();
    frameWidth = 720;
    frameHeight = 576;
    frameAspect = 1067;
    effectLength = FRAMES;
    for (int l = 0; l < LAYERS; ++l) {
        Layer* layer = newDefaultLayer(SOURCE_COLOUR, frameWidth, frameHeight, effectLength);
        // The default layer brings its own first keyframe. Its record is freed and the list then
        // initialised again, as the list would otherwise still point to the freed record.
        freeRecord(lstGetFirst(&layer->keyframes));
        lstInit(&layer->keyframes);
        layer->startFrame = 0;
        layer->endFrame = FRAMES - 1;
        // Shifts some coordinates by 0 to 90 from layer to layer, so the ten paths differ.
        const int16_t d = int16_t(10 * l);
        // The timed keyframes stand at frames 0, 2500, 5000, 7500, 10000, 12500 and 14999. Path
        // keyframes are given frame 0 and take their place from the list order; two of them lie
        // between 5000 and 7500.
        addKeyframe(layer, KEYFRAME_TIMED, int16_t(100 + d), 100, 0, SEGMENT_CURVE, EASE_GENTLE, EASE_NONE);
        addKeyframe(layer, KEYFRAME_PATH, 500, int16_t(-200 + d), 0, SEGMENT_CURVE, EASE_NONE, EASE_NONE);
        addKeyframe(layer, KEYFRAME_TIMED, 900, 300, 2500, SEGMENT_STRAIGHT, EASE_MEDIUM, EASE_GENTLE);
        addKeyframe(layer, KEYFRAME_TIMED, 1300, int16_t(500 + d), 5000, SEGMENT_CURVE, EASE_STRONG, EASE_MEDIUM);
        addKeyframe(layer, KEYFRAME_PATH, 600, 1000, 0, SEGMENT_CURVE, EASE_NONE, EASE_NONE);
        addKeyframe(layer, KEYFRAME_PATH, -400, 700, 0, SEGMENT_CURVE, EASE_NONE, EASE_NONE);
        addKeyframe(layer, KEYFRAME_TIMED, int16_t(-600 + d), 100, 7500, SEGMENT_CURVE, EASE_NONE, EASE_STRONG);
        addKeyframe(layer, KEYFRAME_TIMED, 360, -500, 10000, SEGMENT_CURVE, EASE_GENTLE, EASE_GENTLE);
        addKeyframe(layer, KEYFRAME_PATH, 1000, 200, 0, SEGMENT_CURVE, EASE_NONE, EASE_NONE);
        addKeyframe(layer, KEYFRAME_TIMED, int16_t(300 + d), 288, 12500, SEGMENT_CURVE, EASE_MEDIUM, EASE_NONE);
        addKeyframe(layer, KEYFRAME_TIMED, 360, 288, FRAMES - 1, SEGMENT_CURVE, EASE_NONE, EASE_GENTLE);
        lstAddTail(&project.layers, layer);
    }
}

// The project is built once, outside the timing; each pass rebuilds the paths of the same
// unchanged keyframes.
void BM_RebuildAllPaths(benchmark::State& state) {
    makeProject();
    for (auto _ : state) {
        rebuildAllPaths();
        benchmark::DoNotOptimize(static_cast<Layer*>(lstGetFirst(&project.layers))->motionPath->fieldX);
    }
    // 10 layers x 2 x 15000 frames = 300,000 fields for each pass. The rate below multiplies this
    // by the number of passes and divides by the time.
    state.counters["fields"] = double(LAYERS) * 2 * FRAMES;
    state.counters["fields/s"] =
        benchmark::Counter(double(LAYERS) * 2 * FRAMES, benchmark::Counter::kIsIterationInvariantRate);
    freeProjectLayers(&project);
}
BENCHMARK(BM_RebuildAllPaths)->Unit(benchmark::kMillisecond);

// One curved stretch of n fields through two path nodes.
MotionPath* makeStretch(int32_t frames) {
    frameWidth = 720;
    frameHeight = 576;
    MotionPath* path = createMotionPath();
    const double points[4][2] = {{100, 100}, {500, -200}, {1100, 700}, {300, 400}};
    for (int i = 0; i < 4; ++i) {
        SplineNode* n = createSplineNode(i == 0 || i == 3 ? KEYFRAME_TIMED : KEYFRAME_PATH, points[i][0], points[i][1]);
        // Only the first node carries a duration, which covers the whole stretch to the last node.
        // With 1001 frames it is 1000 frames, or 2000 fields.
        n->framesToNext = i == 0 ? frames - 1 : 0;
        n->easeOut = EASE_MEDIUM;
        n->easeIn = EASE_GENTLE;
        lstAddTail(&path->nodes, n);
    }
    return path;
}

void BM_CurvedStretchResumedWalk(benchmark::State& state) {
    // An argument of 2000 fields gives 2000 / 2 + 1 = 1001 frames, the extra one being the end
    // point.
    const int32_t frames = int32_t(state.range(0)) / 2 + 1;
    MotionPath* path = makeStretch(frames);
    for (auto _ : state) {
        computeFieldPositions(path, frames);
        benchmark::DoNotOptimize(path->fieldX);
    }
    freeMotionPath(path);
}
BENCHMARK(BM_CurvedStretchResumedWalk)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CurvedStretchWalkPerField(benchmark::State& state) {
    const int32_t fields = int32_t(state.range(0));
    MotionPath* path = makeStretch(fields / 2 + 1);
    const SplineNode* start = static_cast<const SplineNode*>(lstGetFirst(&path->nodes));
    // Sized before the loop, so no allocation is timed.
    std::vector<double> s(static_cast<size_t>(fields)), xs(s.size()), ys(s.size());
    for (auto _ : state) {
        // The same eases as makeStretch gives its nodes. The profile turns each field into a
        // distance along the curve, and the 2 is the number of path nodes between the ends.
        easeProfile(s.data(), fields, curvedStretchLength(start, 2), EASE_MEDIUM, EASE_GENTLE);
        // Each call gets only the start node and a distance, so nothing is carried over from the
        // field before.
        for (int32_t i = 0; i < fields; ++i) pointAtArcLength(start, &xs[size_t(i)], &ys[size_t(i)], 2, s[size_t(i)]);
        benchmark::DoNotOptimize(xs.data());
    }
    freeMotionPath(path);
}
// Compare this with the 2000 case of the resumed walk.
BENCHMARK(BM_CurvedStretchWalkPerField)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    hsStopHostThreads();  // before the exit tears the libraries down
    return 0;
}
