// The host's video reader: every frame as OpenCV's VideoCapture (FFmpeg
// backend) gives it, read in order and in any order of seeks, for a file of
// key frames only and for one of predicted frames at a size its codec pads;
// turned upright as OpenCV turns it; names that are not plain files and
// damaged files refused.
#include <unistd.h>

#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "hostsim/media_files.h"

namespace {

// A video of `frames` frames in which a gradient moves, so that every frame
// differs; false when OpenCV cannot write it.
bool writeMovingVideo(const std::string& path, int fourcc, int frames, int width, int height) {
    cv::VideoWriter writer(path, cv::CAP_FFMPEG, fourcc, 25.0, cv::Size(width, height));
    if (!writer.isOpened()) return false;
    for (int k = 0; k < frames; ++k) {
        cv::Mat frame(height, width, CV_8UC3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame.at<cv::Vec3b>(y, x) =
                    cv::Vec3b(uint8_t(x * 3 + k * 7), uint8_t(y * 5 - k * 3), uint8_t(x + y + k));
        cv::circle(frame, cv::Point(10 + 4 * k, height / 2), 12, cv::Scalar(255, 255, 255), -1);
        writer.write(frame);
    }
    return true;
}

// OpenCV's frames of the file, read in order.
std::vector<cv::Mat> openCvFrames(const std::string& path) {
    std::vector<cv::Mat> frames;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    cv::Mat frame;
    while (capture.read(frame)) frames.push_back(frame.clone());
    return frames;
}

bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.type() == b.type() && a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Reads the frames in order, then in an order of seeks back and forth and
// past the end, comparing each with OpenCV's.
void expectFramesAsOpenCvGivesThem(const std::string& path) {
    const std::vector<cv::Mat> expected = openCvFrames(path);
    ASSERT_GE(expected.size(), 24u);
    const int count = int(expected.size());
    VideoReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.path(), path);
    cv::Mat frame;
    for (int k = 0; k < count; ++k) {
        ASSERT_TRUE(reader.readFrame(k, &frame)) << k;
        EXPECT_TRUE(same(frame, expected[size_t(k)])) << "frame " << k << " in order";
    }
    EXPECT_FALSE(reader.readFrame(count, &frame));
    const int order[] = {5, 17, 3, 0, count - 1, 13, 14, 1, 22, 21, 20, 8};
    for (int k : order) {
        ASSERT_TRUE(reader.readFrame(k, &frame)) << k;
        EXPECT_TRUE(same(frame, expected[size_t(k)])) << "frame " << k << " after a seek";
    }
    EXPECT_FALSE(reader.readFrame(count + 5, &frame));
    EXPECT_FALSE(reader.readFrame(-1, &frame));
    ASSERT_TRUE(reader.readFrame(2, &frame));
    EXPECT_TRUE(same(frame, expected[2]));
    // A second reader seeks before it has read anything.
    VideoReader fresh;
    ASSERT_TRUE(fresh.open(path));
    ASSERT_TRUE(fresh.readFrame(19, &frame));
    EXPECT_TRUE(same(frame, expected[19]));
}

class VideoFileTest : public HostTest {};

TEST_F(VideoFileTest, KeyFramesOnlyReadAsOpenCvReadsThem) {
    const std::string path = homePath("/mjpeg.avi");
    ASSERT_TRUE(writeMovingVideo(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, 90, 72));
    expectFramesAsOpenCvGivesThem(path);
}

TEST_F(VideoFileTest, PredictedFramesAtAPaddedSizeReadAsOpenCvReadsThem) {
    // H.264 codes 16-pixel blocks: a 90 x 70 picture is decoded at 96 x 80,
    // and its frames come out of the decoder later than their packets go in.
    const std::string path = homePath("/h264.mp4");
    ASSERT_TRUE(writeMovingVideo(path, cv::VideoWriter::fourcc('a', 'v', 'c', '1'), 40, 90, 70));
    expectFramesAsOpenCvGivesThem(path);
    // A run limited to one thread decodes without FFmpeg's threads: the
    // same frames, in order and after seeks.
    const char* before = std::getenv("VOR_THREADS");
    const std::string kept = before ? before : "";
    setenv("VOR_THREADS", "1", 1);
    expectFramesAsOpenCvGivesThem(path);
    if (before) setenv("VOR_THREADS", kept.c_str(), 1);
    else unsetenv("VOR_THREADS");
}

TEST_F(VideoFileTest, TurnedVideosAreTurnedAsOpenCvTurnsThem) {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg to tag a video turned";
    const std::string plain = homePath("/plain.mp4");
    ASSERT_TRUE(writeMovingVideo(plain, cv::VideoWriter::fourcc('m', 'p', '4', 'v'), 24, 64, 48));
    for (int degrees : {90, 180, 270}) {
        SCOPED_TRACE(degrees);
        const std::string turned = homePath("/turned" + std::to_string(degrees) + ".mp4");
        const std::string command = "ffmpeg -v quiet -y -i '" + plain +
                                    "' -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees) + " '" + turned + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::vector<cv::Mat> expected = openCvFrames(turned);
        ASSERT_EQ(expected.size(), 24u);
        if (degrees != 180) {
            EXPECT_EQ(expected[0].cols, 48);  // OpenCV turns it
        }
        VideoReader reader;
        ASSERT_TRUE(reader.open(turned));
        cv::Mat frame;
        for (int k : {0, 1, 10, 3}) {
            ASSERT_TRUE(reader.readFrame(k, &frame));
            EXPECT_TRUE(same(frame, expected[size_t(k)])) << k;
        }
    }
}

TEST_F(VideoFileTest, NamesThatAreNotPlainFilesAndDamagedFilesDoNotOpen) {
    const std::string path = homePath("/mjpeg.avi");
    ASSERT_TRUE(writeMovingVideo(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 12, 64, 48));
    VideoReader reader;
    // A protocol prefix names a file of that name, here none.
    for (const std::string& name : {std::string("http://127.0.0.1:9/video.avi"), std::string("pipe:0"),
                                    std::string("concat:") + path + "|" + path, homePath("/frame%03d.png"),
                                    homePath("/missing.avi"), std::string()}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(reader.open(name));
        EXPECT_FALSE(reader.isOpen());
    }
    // A file whose name starts like a protocol is read as the file it is.
    char* folder = getcwd(nullptr, 0);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(chdir(home.c_str()), 0);
    writeFile(homePath("/pipe:video.avi"), readFile(path));
    EXPECT_TRUE(reader.open("pipe:video.avi"));
    cv::Mat frame;
    EXPECT_TRUE(reader.readFrame(3, &frame));
    EXPECT_EQ(chdir(folder), 0);
    std::free(folder);
    // Not a video, and a video cut short: no frames, no crash.
    writeFile(homePath("/text.avi"), "not a video");
    EXPECT_FALSE(reader.open(homePath("/text.avi")));
    const std::string bytes = readFile(path);
    writeFile(homePath("/cut.avi"), bytes.substr(0, bytes.size() / 3));
    if (reader.open(homePath("/cut.avi"))) {
        int read = 0;
        while (read < 12 && reader.readFrame(read, &frame)) ++read;
        EXPECT_LT(read, 12);
    }
}

}  // namespace
