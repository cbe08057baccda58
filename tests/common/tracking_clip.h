// A clip for the object tracker: a 40 x 40 square of coarse random texture
// moving along a known path over a smooth background, written as a PNG
// sequence. Header only, so that the benchmarks can use it too.
#pragma once

#include <cmath>
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

constexpr int TRACKED_SQUARE_SIDE = 40;

// The square's top-left corner at frame t of a width x height clip: across
// the frame from the left, up and down in a slow wave.
inline cv::Point trackedSquareAt(int t, int width, int height) {
    const double across = double(width - TRACKED_SQUARE_SIDE - 80) / 50.0;
    return cv::Point(40 + int(std::lround(across * t)),
                     height / 4 + int(std::lround(double(height) / 10.0 * std::sin(t / 8.0))));
}

// Frame t: the background and the square at its place.
inline cv::Mat trackedSquareFrame(int t, int width, int height) {
    cv::Mat frame(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(60 + x * 60 / width), uchar(70 + y * 50 / height),
                                                  uchar(110 + 20 * std::sin(x / 40.0)));
    // Cells of 4 x 4 pixels, so that a frame de-interlaced by line doubling
    // still shows the same texture.
    cv::Mat cells(TRACKED_SQUARE_SIDE / 4, TRACKED_SQUARE_SIDE / 4, CV_8UC3);
    cv::RNG rng(7);
    rng.fill(cells, cv::RNG::UNIFORM, 0, 256);
    cv::Mat square;
    cv::resize(cells, square, cv::Size(TRACKED_SQUARE_SIDE, TRACKED_SQUARE_SIDE), 0, 0, cv::INTER_NEAREST);
    const cv::Point at = trackedSquareAt(t, width, height);
    square.copyTo(frame(cv::Rect(at.x, at.y, TRACKED_SQUARE_SIDE, TRACKED_SQUARE_SIDE)));
    return frame;
}

// Writes frames 0 .. count - 1 as `prefix` + three-digit number + ".png".
inline void writeTrackedSquareClip(const std::string& prefix, int count, int width, int height) {
    for (int t = 0; t < count; ++t) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", t);
        cv::imwrite(prefix + number + ".png", trackedSquareFrame(t, width, height));
    }
}
