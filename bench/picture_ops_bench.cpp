// The heavy per-layer picture operations on a 1920 x 1080 picture, each
// beside the nearest OpenCV operation on the same data.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "host/op.h"
#include "render/box_blur.h"
#include "render/composite.h"
#include "render/rotation.h"

namespace {

constexpr int WIDTH = 1920, HEIGHT = 1080;
constexpr int BLUR_RADIUS = 10;
constexpr double ANGLE = 30.0;

// A picture of random words whose alpha runs over every value, so that the
// compositing takes all three of its paths.
OpImage* randomPicture() {
    OpImage* picture = opAllocImage(WIDTH, HEIGHT, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    std::mt19937 random(7);
    uint32_t* words = static_cast<uint32_t*>(picture->data);
    for (int i = 0; i < WIDTH * HEIGHT; ++i) words[i] = random();
    return picture;
}

cv::Mat matOf(OpImage* picture) { return cv::Mat(picture->height, picture->width, CV_8UC4, picture->data); }

void BM_BoxBlurFilter(benchmark::State& state) {
    OpImage* picture = randomPicture();
    for (auto _ : state) {
        boxBlurFilter(picture, BLUR_RADIUS);
        benchmark::DoNotOptimize(picture->data);
    }
    opFreeImage(picture);
}
BENCHMARK(BM_BoxBlurFilter)->Unit(benchmark::kMillisecond);

void BM_CvBlur(benchmark::State& state) {
    OpImage* picture = randomPicture();
    cv::Mat in = matOf(picture), out(in.size(), in.type());
    const int window = 2 * BLUR_RADIUS + 1;
    for (auto _ : state) {
        cv::blur(in, out, cv::Size(window, window), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
    opFreeImage(picture);
}
BENCHMARK(BM_CvBlur)->Unit(benchmark::kMillisecond);

void BM_RotateImage(benchmark::State& state) {
    OpImage* picture = randomPicture();
    picture->aspect = 1000;
    for (auto _ : state) {
        const Picture rotated = rotatedPicture(picture, ANGLE, WIDTH * 0.5, HEIGHT * 0.5);
        benchmark::DoNotOptimize(rotated->data);
    }
    opFreeImage(picture);
}
BENCHMARK(BM_RotateImage)->Unit(benchmark::kMillisecond);

void BM_CvWarpAffine(benchmark::State& state) {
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
BENCHMARK(BM_CvWarpAffine)->Unit(benchmark::kMillisecond);

// Runs `draw` (layer, canvas) on two random pictures.
template <typename Draw>
void drawLayerOverCanvas(benchmark::State& state, Draw draw) {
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
BENCHMARK(BM_CompositeLayer)->Unit(benchmark::kMillisecond);

void BM_CvAddWeighted(benchmark::State& state) {
    drawLayerOverCanvas(state, [](OpImage* layer, OpImage* canvas) {
        cv::Mat b = matOf(canvas);
        cv::addWeighted(matOf(layer), 0.5, b, 0.5, 0.0, b);
    });
}
BENCHMARK(BM_CvAddWeighted)->Unit(benchmark::kMillisecond);

}  // namespace

// OpenCV runs single-threaded, like the plug-in's own operations.
int main(int argc, char** argv) {
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
