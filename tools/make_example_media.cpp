// make_example_media: draws the media of the example host project, so that
// no large picture or video has to be kept in the repository.
//
//   make_example_media FOLDER
//
// writes into FOLDER/media:
//   street.avi       a 75-frame MJPG video, 360 x 288, of a moving scene
//   landscape.png    a 1280 x 720 landscape (the background)
//   flower.png       a 480 x 360 picture (a still layer)
//   spin/spin0001.png .. spin0024.png   a turning pinwheel with alpha (an animation)
//   star.png         a 256 x 256 grey star (a shape mask)
//   gold.png         a 128 x 128 striped texture (a border)
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace {

// Draws a fixed set of pictures and one short video with OpenCV and saves them below a folder
// given on the command line. The folders are made first, since the writers only create files; then
// one writer per item draws into its own matrix, saves it and reports success as a bool, and the
// first failure ends the run. Nothing is random or read from disk, so the drawing depends on the
// loop counters and constants alone. Colours are in OpenCV's order: blue, green, red and, where
// present, alpha.
constexpr double PI = 3.14159265358979;

// mkdir makes only the last part of a path, so parents have to be made first. An existing path
// counts as success, which lets the program run again over its earlier output.
bool makeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

cv::Scalar mix(const cv::Scalar& a, const cv::Scalar& b, double t) { return a * (1 - t) + b * t; }

// Fills the rows from `from` up to but not including `to`. Dividing by the row count less one
// gives the last row exactly `bottom`: for 0 to 192, row 191 gets 191 / 191 = 1. The max keeps a
// band of one row from dividing by zero.
void verticalGradient(cv::Mat& picture, const cv::Scalar& top, const cv::Scalar& bottom, int from, int to) {
    for (int y = from; y < to; ++y)
        picture.row(y).setTo(mix(top, bottom, double(y - from) / std::max(1, to - from - 1)));
}

bool writeStreet(const std::string& path) {
    const int w = 360, h = 288, frames = 75;
    // 75 frames at 25 a second make three seconds. Frames must have the size given here, and the
    // file is completed when `video` is destroyed on return.
    cv::VideoWriter video(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0, cv::Size(w, h));
    if (!video.isOpened()) return false;
    for (int k = 0; k < frames; ++k) {
        cv::Mat frame(h, w, CV_8UC3);
        // A new matrix has undefined content; the two gradients cover rows 0 to 191 and 192 to
        // 287, so every pixel is set.
        verticalGradient(frame, cv::Scalar(235, 190, 120), cv::Scalar(250, 230, 200), 0, h * 2 / 3);
        verticalGradient(frame, cv::Scalar(70, 70, 70), cv::Scalar(40, 40, 40), h * 2 / 3, h);
        // Houses drift to the left, the ball bounces, the road marks run.
        for (int i = -1; i < 6; ++i) {
            // The shift wraps at 80, the distance between houses. At the largest shift, 79, house
            // 5 stands at 321 and still fills the right edge; OpenCV clips what lies outside.
            int x = i * 80 - (k * 3) % 80;
            // Adding 7 keeps the operand of % positive for i = -1, which would otherwise give a
            // negative remainder.
            cv::Scalar colour(60 + 30 * ((i + 7) % 4), 90 + 25 * ((i + 7) % 3), 160 + 20 * ((i + 7) % 5));
            int top = h * 2 / 3 - 60 - 20 * ((i + 7) % 3);
            cv::rectangle(frame, cv::Rect(x, top, 60, h * 2 / 3 - top), colour, cv::FILLED);
            // Taller houses get more rows of windows: a top of 132 gives rows at 142 and 164, a
            // top of 92 gives four.
            for (int wy = top + 10; wy < h * 2 / 3 - 15; wy += 22)
                cv::rectangle(frame, cv::Rect(x + 12, wy, 12, 12), cv::Scalar(120, 230, 250), cv::FILLED);
        }
        // The minus applies before %, and the remainder keeps its sign, so the first mark starts
        // between -59 and 0: for k = 7, -63 % 60 is -3. This leaves no gap at the left edge.
        for (int x = -(k * 9) % 60; x < w; x += 60)
            cv::rectangle(frame, cv::Rect(x, h * 5 / 6, 30, 6), cv::Scalar(230, 230, 230), cv::FILLED);
        // The absolute sine makes one bounce every 18 frames. Rows count downwards, so the ball is
        // lowest at k = 0 (row 158) and highest at k = 9 (row 88).
        int ballY = int(h * 0.55 - 70 * std::fabs(std::sin(k * PI / 18)));
        cv::circle(frame, cv::Point(60 + k * 3, ballY), 16, cv::Scalar(40, 60, 230), cv::FILLED, cv::LINE_AA);
        cv::putText(frame, "clip frame " + std::to_string(k), cv::Point(10, 26), cv::FONT_HERSHEY_SIMPLEX, 0.7,
                    cv::Scalar(20, 20, 20), 2, cv::LINE_AA);
        video.write(frame);
    }
    return true;
}

bool writeLandscape(const std::string& path) {
    cv::Mat picture(720, 1280, CV_8UC3);
    verticalGradient(picture, cv::Scalar(180, 110, 40), cv::Scalar(230, 200, 150), 0, 430);
    verticalGradient(picture, cv::Scalar(150, 120, 40), cv::Scalar(90, 60, 20), 430, 720);
    cv::circle(picture, cv::Point(980, 180), 70, cv::Scalar(120, 230, 255), cv::FILLED, cv::LINE_AA);
    std::vector<cv::Point> far = {{0, 430},    {180, 250},  {340, 380},  {520, 220}, {760, 400},
                                  {1000, 280}, {1280, 420}, {1280, 440}, {0, 440}};
    std::vector<cv::Point> near = {{0, 470}, {260, 360}, {560, 470}, {860, 340}, {1280, 480}, {1280, 520}, {0, 520}};
    cv::fillPoly(picture, std::vector<std::vector<cv::Point>>{far}, cv::Scalar(120, 100, 110), cv::LINE_AA);
    // Drawn after the far hills so that it covers their lower part.
    cv::fillPoly(picture, std::vector<std::vector<cv::Point>>{near}, cv::Scalar(60, 120, 60), cv::LINE_AA);
    for (int x = 40; x < 1280; x += 150)
        cv::line(picture, cv::Point(x, 600), cv::Point(x + 80, 600), cv::Scalar(220, 200, 170), 3, cv::LINE_AA);
    return cv::imwrite(path, picture);
}

bool writeFlower(const std::string& path) {
    cv::Mat picture(360, 480, CV_8UC3, cv::Scalar(90, 160, 80));
    const cv::Point centre(240, 180);
    for (int i = 0; i < 10; ++i) {
        double a = i * 36.0;
        // The axes are half lengths, so each ellipse is 260 pixels long and reaches out on both
        // sides of the centre.
        cv::ellipse(picture, centre, cv::Size(130, 40), a, 0, 360, cv::Scalar(180, 80 + 10 * i, 240), cv::FILLED,
                    cv::LINE_AA);
    }
    cv::circle(picture, centre, 45, cv::Scalar(40, 200, 250), cv::FILLED, cv::LINE_AA);
    // The 8-pixel line is centred on the picture's edge, so about half its width falls outside and
    // is clipped.
    cv::rectangle(picture, cv::Rect(0, 0, 480, 360), cv::Scalar(30, 60, 30), 8);
    return cv::imwrite(path, picture);
}

bool writeSpin(const std::string& folder) {
    for (int k = 0; k < 24; ++k) {
        // Alpha 0 leaves the ground transparent; the blades and the hub are drawn with alpha 255.
        cv::Mat picture(160, 160, CV_8UC4, cv::Scalar(0, 0, 0, 0));
        const cv::Point2f centre(80, 80);
        for (int blade = 0; blade < 4; ++blade) {
            // 24 pictures of 15 degrees make a full turn, so the first follows the last without a
            // jump. The blades differ in colour, so a quarter turn would not be enough.
            double a = (k * 15 + blade * 90) * PI / 180;
            std::vector<cv::Point> tri = {
                centre, cv::Point(int(80 + 74 * std::cos(a)), int(80 + 74 * std::sin(a))),
                cv::Point(int(80 + 52 * std::cos(a + 0.8)), int(80 + 52 * std::sin(a + 0.8)))};
            static const cv::Scalar colours[4] = {
                {40, 40, 230, 255}, {40, 200, 250, 255}, {60, 180, 60, 255}, {220, 120, 40, 255}};
            cv::fillConvexPoly(picture, tri, colours[blade], cv::LINE_AA);
        }
        cv::circle(picture, centre, 9, cv::Scalar(250, 250, 250, 255), cv::FILLED, cv::LINE_AA);
        char name[32];
        // Files count from 1 while k counts from 0. The name brings its own slash because it is
        // appended straight to the folder.
        std::snprintf(name, sizeof name, "/spin%04d.png", k + 1);
        if (!cv::imwrite(folder + name, picture)) return false;
    }
    return true;
}

bool writeStar(const std::string& path) {
    cv::Mat mask(256, 256, CV_8UC1, cv::Scalar(0));
    std::vector<cv::Point> star;
    for (int i = 0; i < 10; ++i) {
        // Even points lie on the outer radius and odd ones on the inner, 36 degrees apart.
        // Starting at -PI / 2 puts the first tip on top, at (128, 6).
        double r = i % 2 ? 52 : 126, a = -PI / 2 + i * PI / 5;
        star.emplace_back(int(128 + r * std::cos(a)), int(132 + r * std::sin(a)));
    }
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{star}, cv::Scalar(255), cv::LINE_AA);
    return cv::imwrite(path, mask);
}

bool writeGold(const std::string& path) {
    cv::Mat picture(128, 128, CV_8UC3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // The value depends on x + y, which gives diagonal stripes that repeat every 32
            // pixels. 128 is four such periods, so the texture joins itself without a seam when
            // tiled.
            double t = 0.5 + 0.5 * std::sin((x + y) * PI / 16);
            picture.at<cv::Vec3b>(y, x) = cv::Vec3b(uint8_t(30 + 40 * t), uint8_t(150 + 70 * t), uint8_t(200 + 50 * t));
        }
    return cv::imwrite(path, picture);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example_media FOLDER\n");
        return 2;
    }
    const std::string media = std::string(argv[1]) + "/media";
    if (!makeFolder(argv[1]) || !makeFolder(media) || !makeFolder(media + "/spin")) {
        std::fprintf(stderr, "make_example_media: cannot make the folder %s\n", media.c_str());
        return 1;
    }
    // && stops at the first writer that fails; files written before it stay in place.
    const bool ok = writeStreet(media + "/street.avi") && writeLandscape(media + "/landscape.png") &&
                    writeFlower(media + "/flower.png") && writeSpin(media + "/spin") &&
                    writeStar(media + "/star.png") && writeGold(media + "/gold.png");
    if (!ok) {
        std::fprintf(stderr, "make_example_media: cannot write the media into %s\n", media.c_str());
        return 1;
    }
    return 0;
}
