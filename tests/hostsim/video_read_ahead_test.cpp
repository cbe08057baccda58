// The video store's read-ahead: frames decoded ahead on the store's threads
// give the same words as a plain read of the file (checked against OpenCV's
// decode, resize and the host's colour conversion), in any order of reads
// and sizes, from two threads at once; a frame file that vanishes, turns
// corrupt or is replaced after its frame was read ahead is read as it is
// now; dropping the store while decodes are under way ends them cleanly.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "common/fixture.h"
#include "common/test_media.h"
#include "host/task.h"
#include "host/vm.h"

namespace {

constexpr int FRAMES = 12, WIDTH = 96, HEIGHT = 64;

std::atomic<bool> taskReleased{false};

int waitingBody(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                uintptr_t) {
    while (!taskReleased) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

class ReadAheadTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        makeFolders(homePath("/seq"));
        for (int k = 0; k < FRAMES; ++k) writeFrame(k, 10 + k);
        useSequence(FRAMES);
    }
    void TearDown() override {
        hsHoldVideoReadAhead(false);
        HostTest::TearDown();
    }
    std::string framePath(int k) const {
        char name[32];
        std::snprintf(name, sizeof name, "/seq/r%02d.png", k);
        return homePath(name);
    }
    // Frame k: random texture from `seed`, so that no two frames are alike.
    void writeFrame(int k, int seed, int width = WIDTH, int height = HEIGHT) {
        cv::Mat frame(height, width, CV_8UC3);
        cv::RNG rng{uint64_t(seed)};
        rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
        ASSERT_TRUE(cv::imwrite(framePath(k), frame));
    }
    void useSequence(int frames) {
        hostJson["clips"] =
            nlohmann::json::array({clipEntry(1, frames, 0, 0, {{"kind", "sequence"}, {"pattern", "seq/r%02d.png"}})});
        loadHost();
    }
    // Field `parity` of frame k read into a width x height field; null when
    // the read fails.
    OpImage* readField(int k, int parity, int width, int height) {
        OpImage* picture = opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
        if (picture && vmGetField(vmOpen(0, 0), picture, 0, 2 * k + parity) != 0) {
            opFreeImage(picture);
            return nullptr;
        }
        return picture;
    }
    // Words of the field that differ from the reference: `frame` scaled to
    // the field's frame as the store scales (area when shrinking, bilinear
    // otherwise), its rows of the parity, converted by the host.
    static int differingWords(const OpImage* picture, const cv::Mat& frame, int parity) {
        const cv::Size size(picture->width, 2 * picture->height);
        cv::Mat scaled = frame;
        if (size != frame.size())
            cv::resize(frame, scaled, size, 0, 0,
                       size.width < frame.cols && size.height < frame.rows ? cv::INTER_AREA : cv::INTER_LINEAR);
        int differing = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                const cv::Vec3b bgr = scaled.at<cv::Vec3b>(2 * y + parity, x);
                differing += pixelAt(picture, x, y) != colourWordOf(cv::Scalar(bgr[0], bgr[1], bgr[2]));
            }
        return differing;
    }
    // Reads both fields of frame k and compares them with the file as it is
    // on disk; false when a read failed.
    bool readMatchesFile(int k, int width, int height) {
        const cv::Mat file = cv::imread(framePath(k), cv::IMREAD_COLOR);
        for (int parity : {0, 1}) {
            OpImage* picture = readField(k, parity, width, height);
            if (!picture) return false;
            EXPECT_EQ(differingWords(picture, file, parity), 0)
                << "frame " << k << " parity " << parity << " at " << width << "x" << height;
            opFreeImage(picture);
        }
        return true;
    }
};

// Read in order, each frame after the one before was read ahead, at the
// file's size, enlarged and shrunk: every frame but the first comes from a
// read-ahead thread, word for word what the file gives.
TEST_F(ReadAheadTest, SequentialReadsAreServedAheadWordForWord) {
    const struct {
        int width, height;  // the field's size
    } sizes[] = {{WIDTH, HEIGHT / 2}, {150, 61}, {40, 16}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        hsReset();
        loadHost();
        for (int k = 0; k < FRAMES; ++k) {
            ASSERT_TRUE(readMatchesFile(k, size.width, size.height)) << k;
            hsWaitForVideoReadAhead();
        }
        const HsVideoStoreCounts counts = hsVideoStoreCounts();
        EXPECT_EQ(counts.framesDecodedHere, 1);
        EXPECT_EQ(counts.framesTakenAhead, FRAMES - 1);
        EXPECT_EQ(counts.framesHeldAhead, 0) << "nothing past the clip's end is read";
    }
}

// A run held to one thread reads nothing ahead: every frame is decoded by
// its reader, with the same words.
TEST_F(ReadAheadTest, OneThreadReadsNothingAhead) {
    const char* before = std::getenv("VOR_THREADS");
    const std::string kept = before ? before : "";
    setenv("VOR_THREADS", "1", 1);
    hsReset();
    loadHost();
    for (int k = 0; k < FRAMES; ++k) {
        ASSERT_TRUE(readMatchesFile(k, WIDTH, HEIGHT / 2)) << k;
        hsWaitForVideoReadAhead();
    }
    const HsVideoStoreCounts counts = hsVideoStoreCounts();
    EXPECT_EQ(counts.framesDecodedHere, FRAMES);
    EXPECT_EQ(counts.framesDecodedAhead, 0);
    EXPECT_EQ(counts.framesTakenAhead, 0);
    EXPECT_EQ(counts.framesHeldAhead, 0);
    if (before) setenv("VOR_THREADS", kept.c_str(), 1);
    else unsetenv("VOR_THREADS");
}

// Jumps, reads backwards, the same frame again, and sizes that change after
// the frames were read ahead at the size asked before.
TEST_F(ReadAheadTest, ReadsOutOfOrderAndBackwardsGiveEachFramesOwnWords) {
    const struct {
        int frame, width, height;
        bool wait;  // let the read-ahead finish first
    } reads[] = {{5, 96, 32, true},  {6, 96, 32, false}, {2, 96, 32, true},  {3, 150, 61, true}, {4, 40, 16, false},
                 {11, 96, 32, true}, {10, 96, 32, true}, {9, 96, 32, false}, {0, 96, 32, false}, {1, 96, 32, false},
                 {1, 40, 16, true},  {3, 96, 32, true},  {2, 96, 32, false}, {7, 150, 61, false}};
    for (const auto& read : reads) ASSERT_TRUE(readMatchesFile(read.frame, read.width, read.height)) << read.frame;
    EXPECT_GT(hsVideoStoreCounts().framesTakenAhead, 0);
}

// A reader thread runs forward through the clip while the host's thread
// reads it backwards: both get every frame's own words.
TEST_F(ReadAheadTest, TwoThreadsReadingAtOnceGetTheirFrames) {
    std::vector<cv::Mat> files;
    for (int k = 0; k < FRAMES; ++k) files.push_back(cv::imread(framePath(k), cv::IMREAD_COLOR));
    auto reader = [&](bool forward, int* wrong) {
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i < FRAMES; ++i) {
                const int k = forward ? i : FRAMES - 1 - i;
                OpImage* picture = readField(k, i % 2, WIDTH, HEIGHT / 2);
                *wrong += !picture || differingWords(picture, files[size_t(k)], i % 2) != 0;
                opFreeImage(picture);
            }
    };
    int wrongForward = 0, wrongBackward = 0;
    std::thread other(reader, true, &wrongForward);
    reader(false, &wrongBackward);
    other.join();
    EXPECT_EQ(wrongForward, 0);
    EXPECT_EQ(wrongBackward, 0);
}

// A frame file that vanishes, turns corrupt or is replaced after the read
// of the frame before it began its read-ahead, once after its decode ahead
// finished and once before it started: the read of that frame fails, or
// gives the new file, as a read without read-ahead would; its neighbours
// are served as before.
TEST_F(ReadAheadTest, AFrameFileChangedAfterReadAheadBeganIsReadAsItIsNow) {
    enum Change { REMOVED, CORRUPTED, REPLACED };
    const struct {
        const char* name;
        Change change;
        bool beforeDecode;
    } cases[] = {
        {"removed after its decode", REMOVED, false},     {"removed before its decode", REMOVED, true},
        {"corrupted after its decode", CORRUPTED, false}, {"corrupted before its decode", CORRUPTED, true},
        {"replaced after its decode", REPLACED, false},   {"replaced before its decode", REPLACED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hsReset();
        writeFrame(2, 12);
        loadHost();
        if (c.beforeDecode) hsHoldVideoReadAhead(true);
        ASSERT_TRUE(readMatchesFile(0, WIDTH, HEIGHT / 2));
        if (!c.beforeDecode) hsWaitForVideoReadAhead();
        EXPECT_EQ(hsVideoStoreCounts().framesHeldAhead, 4);
        if (c.change == REMOVED) std::remove(framePath(2).c_str());
        if (c.change == CORRUPTED) writeFile(framePath(2), "\x89PNG\r\n\x1a\n not a picture");
        // Another size: a file rewritten in place within the file system's
        // clock tick at the same size would look unchanged.
        if (c.change == REPLACED) writeFrame(2, 99, 2 * WIDTH, 2 * HEIGHT);
        hsHoldVideoReadAhead(false);
        hsWaitForVideoReadAhead();
        ASSERT_TRUE(readMatchesFile(1, WIDTH, HEIGHT / 2));
        if (c.change == REPLACED) {
            EXPECT_TRUE(readMatchesFile(2, WIDTH, HEIGHT / 2)) << "the new file's frame";
        } else {
            for (int parity : {0, 1}) {
                OpImage* picture = readField(2, parity, WIDTH, HEIGHT / 2);
                EXPECT_EQ(picture, nullptr) << "parity " << parity;
                opFreeImage(picture);
            }
        }
        EXPECT_TRUE(readMatchesFile(3, WIDTH, HEIGHT / 2));
    }
}

// A video clip read in order: the frames come from the read-ahead threads
// through the store's one video reader, so they are the frames a plain
// sequential read of the file gives.
TEST_F(ReadAheadTest, VideoFramesReadAheadAreTheFilesFramesInOrder) {
    std::vector<cv::Scalar> colours;
    for (int k = 0; k < 8; ++k) colours.push_back(cv::Scalar(20 + 25 * k, 200 - 20 * k, (90 * k) % 256));
    ASSERT_TRUE(writeSolidVideo(home + "/clip.avi", colours, 64, 48));
    hostJson["clips"] = nlohmann::json::array({clipEntry(1, 8, 0, 0, {{"kind", "video"}, {"path", "clip.avi"}})});
    loadHost();
    cv::VideoCapture plain(home + "/clip.avi");
    ASSERT_TRUE(plain.isOpened());
    for (int k = 0; k < 8; ++k) {
        cv::Mat file;
        ASSERT_TRUE(plain.read(file)) << k;
        for (int parity : {0, 1}) {
            OpImage* picture = readField(k, parity, 64, 24);
            ASSERT_NE(picture, nullptr) << k;
            EXPECT_EQ(differingWords(picture, file, parity), 0) << "frame " << k;
            opFreeImage(picture);
        }
        hsWaitForVideoReadAhead();
    }
    EXPECT_EQ(hsVideoStoreCounts().framesTakenAhead, 7);
}

// Dropping the store while frames are being decoded ahead (hsReset, a new
// host project, the control call): the decodes end, the threads are joined,
// nothing is held, and reads go on from the files.
TEST_F(ReadAheadTest, DroppingTheStoreWhileDecodesAreUnderWay) {
    for (int k = 0; k < FRAMES; ++k) writeFrame(k, 30 + k, 1280, 720);
    const struct {
        const char* name;
        int way;
    } ways[] = {{"hsReset", 0}, {"a new host project", 1}, {"hsDropVideoStoreFrames", 2}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        for (int round = 0; round < 3; ++round) {
            useSequence(FRAMES);
            OpImage* picture = readField(round, 0, 640, 360);
            ASSERT_NE(picture, nullptr);
            opFreeImage(picture);
            if (way.way == 0) hsReset();
            if (way.way == 1) useSequence(FRAMES - 1);
            if (way.way == 2) hsDropVideoStoreFrames();
            EXPECT_EQ(hsVideoStoreCounts().framesHeldAhead, 0);
        }
        useSequence(FRAMES);
        const HsVideoStoreCounts before = hsVideoStoreCounts();
        EXPECT_TRUE(readMatchesFile(4, 640, 360));
        EXPECT_EQ(hsVideoStoreCounts().framesDecodedHere, before.framesDecodedHere + 1)
            << "the first read after a drop decodes the file";
    }
}

// One call ends every thread of the stand-in's own before a program returns
// (left to the exit, a decode under way calls into libraries being torn
// down): the read-ahead threads with their decodes under way, and a task's
// thread once its body has ended. Reads and tasks start them again.
TEST_F(ReadAheadTest, StoppingTheHostThreadsJoinsReadAheadAndTasks) {
    for (int k = 0; k < FRAMES; ++k) writeFrame(k, 50 + k, 1280, 720);  // decodes that take a while
    useSequence(FRAMES);
    EXPECT_EQ(hsLiveHostThreads(), 0);
    OpImage* picture = readField(0, 0, 640, 360);
    ASSERT_NE(picture, nullptr);
    opFreeImage(picture);
    const int readAheadThreads = hsLiveHostThreads();
    EXPECT_GE(readAheadThreads, 1);
    EXPECT_LE(readAheadThreads, 3);
    taskReleased = false;
    ASSERT_GT(taskSpawn("wait", 1, 0, 0, waitingBody, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(hsLiveHostThreads(), readAheadThreads + 1);
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        taskReleased = true;
    });
    hsStopHostThreads();
    releaser.join();
    EXPECT_EQ(hsLiveHostThreads(), 0);
    EXPECT_EQ(hsRunningTasks(), 0);
    ASSERT_EQ(hsTasks().size(), 1u);
    EXPECT_TRUE(hsTasks()[0].finished) << "the stop waited for the task's end";
    EXPECT_EQ(hsVideoStoreCounts().framesHeldAhead, 0);

    EXPECT_TRUE(readMatchesFile(1, 640, 360)) << "reads go on after a stop";
    EXPECT_EQ(hsLiveHostThreads(), readAheadThreads) << "and read ahead again";
    hsStopHostThreads();
    EXPECT_EQ(hsLiveHostThreads(), 0);
}

}  // namespace
