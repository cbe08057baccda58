// The object tracking task: the three trackers on a clip with a textured
// square on a known path, how each way a run ends leaves the results, the
// calls it makes to the editor, the tracked box drawing, and the colour
// conversion that feeds the trackers.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/tracking_clip.h"
#include "host/logger.h"
#include "host/task.h"
#include "host/vg.h"
#include "model/editor_callbacks.h"
#include "render/canvas_overlay.h"
#include "render/render_fixture.h"
#include "render/row_bands.h"
#include "render/tracking_task.h"

namespace {

constexpr int W = 320, H = 240, FRAMES = 50, CLIP = 0x70;

// What the task asked of the editor.
struct EditorCalls {
    std::vector<uint32_t> progress;
    int framesShown = 0;
    int shownWidth = 0, shownHeight = 0;
    int ends = 0;
    RequestRecord* endRequest = nullptr;
    uint32_t endPlacement = 99;
    uint32_t runningAtEnd = 0;
    // The progress count at which the editor asks the run to stop (0 never).
    uint32_t stopAt = 0;
};
EditorCalls calls;

class TrackingTask : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        hostJson["screen"] = {{"width", W}, {"height", H}, {"aspect", 1000}};
        useFrame(W, H);
        makeFolders(homePath("/track"));
        writeTrackedSquareClip(homePath("/track/f_"), FRAMES, W, H);
        hostJson["clips"] = nlohmann::json::array(
            {clipEntry(CLIP, FRAMES, 0, 0, {{"kind", "sequence"}, {"pattern", "track/f_%03d.png"}, {"first", 0}})});
        loadHost();
        project.background.kind = BACKGROUND_CLIP;
        project.background.clipId = CLIP;
        project.background.fit = FIT_STRETCH;
        project.background.zoom = 100;
        layer = addColourLayer(RED, 100, 100, 40, 40);
        finishLayers();
        editorState.currentLayer = layer;
        setRange(0, FRAMES - 1);
        calls = EditorCalls{};
        editorCallbacks.showTrackingProgress = [](uint32_t count) {
            calls.progress.push_back(count);
            if (calls.stopAt && count == calls.stopAt) trackingStopRequested = 1;
        };
        editorCallbacks.showTrackingFrame = [](OpImage* picture) {
            ++calls.framesShown;
            calls.shownWidth = picture->width;
            calls.shownHeight = picture->height;
        };
        editorCallbacks.endTrackingRun = [](RequestRecord* record, uint32_t placement) {
            ++calls.ends;
            calls.endRequest = record;
            calls.endPlacement = placement;
            calls.runningAtEnd = trackingRunning;
        };
    }
    void TearDown() override {
        trackingRunning = 0;
        trackingStopRequested = 0;
        RenderTest::TearDown();
    }
    // The range, and the region on the square where it stands at the first frame.
    void setRange(int32_t first, int32_t last) {
        layer->trackingFirstFrame = first;
        layer->trackingLastFrame = last;
        const cv::Point at = trackedSquareAt(first < 0 ? 0 : first, W, H);
        layer->trackingRegion[0] = int16_t(at.x);
        layer->trackingRegion[1] = int16_t(at.y);
        layer->trackingRegion[2] = TRACKED_SQUARE_SIDE;
        layer->trackingRegion[3] = TRACKED_SQUARE_SIDE;
    }
    // A run as the editor starts it: the running flag set, no stop request.
    void run(uint32_t placement = 1) {
        const uint32_t stopAt = calls.stopAt;
        calls = EditorCalls{};
        calls.stopAt = stopAt;
        trackingRunning = 1;
        trackingStopRequested = 0;
        EXPECT_EQ(trackerAnalyzeTask(&request, placement), 0);
    }
    std::vector<TrackingResult> results() const {
        std::vector<TrackingResult> out;
        for (auto* r = static_cast<TrackingResult*>(lstGetFirst(&layer->trackingResults)); r;
             r = static_cast<TrackingResult*>(lstGetNext(r)))
            out.push_back(*r);
        return out;
    }
    void expectFirstIsTheRegion() const {
        const std::vector<TrackingResult> r = results();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0].x, layer->trackingRegion[0]);
        EXPECT_EQ(r[0].y, layer->trackingRegion[1]);
        EXPECT_EQ(r[0].width, layer->trackingRegion[2]);
        EXPECT_EQ(r[0].height, layer->trackingRegion[3]);
    }
    // The host pictures one frame of a run allocates: its background and its
    // screen picture, counted on a one-frame run.
    int allocationsPerFrame() {
        const int32_t first = layer->trackingFirstFrame, last = layer->trackingLastFrame;
        setRange(0, 0);
        const int before = hsCallCount("opAllocImage");
        run();
        const int perFrame = hsCallCount("opAllocImage") - before;
        clearTrackingResults(layer);
        setRange(first, last);
        return perFrame;
    }
    Layer* layer = nullptr;
    RequestRecord request{};
};

TEST_F(TrackingTask, EachTrackerFollowsTheSquareFrameByFrame) {
    for (int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        layer->trackerKind = TrackerKind(kind);
        run(0);
        const std::vector<TrackingResult> r = results();
        ASSERT_EQ(r.size(), size_t(FRAMES));
        expectFirstIsTheRegion();
        // The box centre stays within 4 pixels of the square's on each axis.
        double worstX = 0, worstY = 0;
        for (int t = 0; t < FRAMES; ++t) {
            const cv::Point at = trackedSquareAt(t, W, H);
            const TrackingResult& box = r[size_t(t)];
            worstX = std::max(worstX, std::abs(box.x + box.width / 2 - (at.x + TRACKED_SQUARE_SIDE / 2.0)));
            worstY = std::max(worstY, std::abs(box.y + box.height / 2 - (at.y + TRACKED_SQUARE_SIDE / 2.0)));
        }
        EXPECT_LE(worstX, 4.0);
        EXPECT_LE(worstY, 4.0);
        // The editor was told of every frame and of the end, before the
        // running flag went down.
        std::vector<uint32_t> counts(FRAMES);
        for (int i = 0; i < FRAMES; ++i) counts[size_t(i)] = uint32_t(i + 1);
        EXPECT_EQ(calls.progress, counts);
        EXPECT_EQ(calls.framesShown, FRAMES);
        EXPECT_EQ(calls.shownWidth, W);
        EXPECT_EQ(calls.shownHeight, H);
        EXPECT_EQ(calls.ends, 1);
        EXPECT_EQ(calls.endRequest, &request);
        EXPECT_EQ(calls.endPlacement, 0u);
        EXPECT_EQ(calls.runningAtEnd, 1u);
        EXPECT_EQ(trackingRunning.load(), 0u);
        EXPECT_EQ(hsLogRecords().size(), 0u);
    }
}

// How each way a run ends leaves the layer's results, what it logs and how
// far it got; the editor is told of the end every time and the running flag
// is down afterwards.
TEST_F(TrackingTask, EveryWayARunEnds) {
    const int perFrame = allocationsPerFrame();
    ASSERT_GE(perFrame, 2);
    struct Case {
        const char* name;
        int32_t first, last, kind;
        uint32_t stopAt;
        int failAllocation;  // the nth opAllocImage of the run fails (0 none)
        bool regionOutside;
        size_t results;
        int warnings, errors, framesShown;
    };
    const Case cases[] = {
        {"the whole range", 0, 9, 2, 0, 0, false, 10, 0, 0, 10},
        {"a range of one frame", 7, 7, 0, 0, 0, false, 1, 0, 0, 1},
        {"a first frame after the last", 10, 9, 0, 0, 0, false, 0, 0, 0, 0},
        {"a stop request during a middle frame", 0, 9, 1, 3, 0, false, 0, 0, 0, 3},
        {"a stop request during the last frame", 0, 4, 1, 5, 0, false, 0, 0, 0, 5},
        // The composer logs its failed picture as an error of its own.
        {"the third background frame cannot be composed", 0, 9, 2, 0, 2 * perFrame + 1, false, 0, 1, 1, 2},
        {"the first screen picture cannot be made", 0, 9, 2, 0, perFrame, false, 0, 0, 1, 0},
        {"MIL cannot start outside the frame", 0, 9, 0, 0, 0, true, 0, 0, 1, 0},
        {"KCF cannot start outside the frame", 0, 9, 1, 0, 0, true, 0, 0, 1, 0},
    };
    const int livePictures = hsLivePictures();  // the fixture's brush
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRange(c.first, c.last);
        if (c.regionOutside) {
            layer->trackingRegion[0] = -200;
            layer->trackingRegion[1] = -200;
        }
        layer->trackerKind = TrackerKind(c.kind);
        calls.stopAt = c.stopAt;
        if (c.failAllocation) hsFailCall("opAllocImage", c.failAllocation);
        hsClearLog();
        run();
        EXPECT_EQ(results().size(), c.results);
        if (c.results) expectFirstIsTheRegion();
        EXPECT_EQ(hsLogCount(LOG_LEVEL_WARNING), c.warnings);
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), c.errors);
        EXPECT_EQ(calls.framesShown, c.framesShown);
        EXPECT_EQ(calls.ends, 1);
        EXPECT_EQ(trackingRunning.load(), 0u);
        EXPECT_EQ(hsLivePictures(), livePictures);
        calls.stopAt = 0;
    }
}

TEST_F(TrackingTask, ASecondRunStartsFromAnEmptyList) {
    for (int i = 0; i < 7; ++i) {
        auto* stale = allocRecordOf<TrackingResult>();
        stale->x = 1000 + i;
        lstAddTail(&layer->trackingResults, stale);
    }
    setRange(0, 9);
    layer->trackerKind = TrackerKind(1);
    run();
    EXPECT_EQ(results().size(), 10u);
    setRange(3, 7);
    run();
    EXPECT_EQ(results().size(), 5u);
    expectFirstIsTheRegion();
}

TEST_F(TrackingTask, WithoutACurrentLayerTheRunEndsAtOnce) {
    editorState.currentLayer = nullptr;
    run();
    EXPECT_EQ(calls.progress.size(), 0u);
    EXPECT_EQ(calls.ends, 1);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    EXPECT_EQ(trackingRunning.load(), 0u);
}

// Started as the editor starts it, on a host task: an error inside OpenCV
// ends the run in the task and never leaves it.
TEST_F(TrackingTask, OnAHostTaskAnOpenCvErrorStaysInsideTheTask) {
    setRange(0, 9);
    layer->trackingRegion[0] = 5000;
    layer->trackerKind = TrackerKind(0);
    trackingRunning = 1;
    const int32_t id = taskSpawn(TRACKER_TASK_NAME, 256, 8, 100000, trackerAnalyzeTaskEntry, uintptr_t(&request), 1, 0,
                                 0, 0, 0, 0, 0, 0, 0);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(hsWaitForTasks(60000));
    const std::vector<HsTask> tasks = hsTasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_TRUE(tasks[0].finished);
    EXPECT_FALSE(tasks[0].exceptionEscaped);
    EXPECT_EQ(tasks[0].answer, 0);
    EXPECT_EQ(results().size(), 0u);
    EXPECT_EQ(calls.ends, 1);
    EXPECT_EQ(calls.endRequest, &request);
    EXPECT_EQ(calls.endPlacement, 1u);
    EXPECT_EQ(trackingRunning.load(), 0u);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
}

// The box: four edges from the top-left corner clockwise, in dashes of
// 20 white pixels first, then black, running on around the corners.
TEST_F(TrackingTask, TrackedBoxIsDashedWhiteThenBlack) {
    Picture p(opAllocImage(60, 40, OP_KIND_COLOUR, 0));
    ASSERT_NE(p, nullptr);
    fillWords(p.get(), GREY);
    canvasOverlay.overlaySizeClass = 1;
    drawTrackingRect(p.get(), 10, 5, 30, 20);
    const uint32_t white = vgRGB2YUV(0xFFFFFFFFu), black = vgRGB2YUV(255);
    struct Point {
        int x, y;
        uint32_t colour;
    };
    // Top 10..39: 20 white, then black; the right edge runs on in black
    // to (39, 15), then white; the bottom turns black after (28, 24), the
    // left edge white again after (10, 22).
    for (const Point& pt :
         {Point{10, 5, white}, Point{29, 5, white}, Point{30, 5, black}, Point{39, 5, black}, Point{39, 15, black},
          Point{39, 16, white}, Point{39, 24, white}, Point{28, 24, white}, Point{27, 24, black}, Point{10, 24, black},
          Point{10, 22, black}, Point{10, 21, white}, Point{10, 15, white}, Point{9, 5, GREY}, Point{40, 5, GREY},
          Point{20, 15, GREY}, Point{10, 25, GREY}}) {
        SCOPED_TRACE(std::to_string(pt.x) + "," + std::to_string(pt.y));
        EXPECT_EQ(pixelAt(p.get(), pt.x, pt.y), pt.colour);
    }
    drawTrackingRect(nullptr, 0, 0, 10, 10);
}

// The conversion gives the host's vgYUV2RGB for every colour word, and a
// picture converts pixel by pixel in BGR order whatever its row step.
TEST_F(TrackingTask, ConversionIsTheHostsForEveryWord) {
    int wrong = 0;
    for (uint32_t w = 0; w < (1u << 24); ++w) {
        const uint32_t word = w << 8 | 0xFF;
        if (colourWordToRgb(word) != (vgYUV2RGB(word) & 0xFFFFFF00u) && ++wrong < 5)
            ADD_FAILURE() << std::hex << word << ": " << colourWordToRgb(word) << " host " << vgYUV2RGB(word);
    }
    EXPECT_EQ(wrong, 0);

    Picture p(opAllocImage(7, 5, OP_KIND_COLOUR, 0));
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            word(p.get(), x, y) = uint32_t(0x10 + 30 * x) << 24 | uint32_t(40 * y) << 16 | uint32_t(0x80 + 9 * x) << 8;
    cv::Mat bgr;
    colourPictureToBgr(p.get(), &bgr);
    ASSERT_EQ(bgr.type(), CV_8UC3);
    ASSERT_EQ(bgr.cols, 7);
    ASSERT_EQ(bgr.rows, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint32_t rgb = vgYUV2RGB(pixelAt(p.get(), x, y));
            const cv::Vec3b px = bgr.at<cv::Vec3b>(y, x);
            EXPECT_EQ(px[0], (rgb >> 8) & 0xFF) << x << "," << y;
            EXPECT_EQ(px[1], (rgb >> 16) & 0xFF) << x << "," << y;
            EXPECT_EQ(px[2], rgb >> 24) << x << "," << y;
        }
}

// Split into row bands over any number of workers, every row of a picture
// converts as the host converts it (rows taken by their step, so padded
// rows too).
TEST_F(TrackingTask, ConversionInRowBandsGivesEveryRow) {
    const struct {
        int width, height, workers;
    } cases[] = {{1, 1, 4}, {5, 3, 8}, {257, 131, 1}, {257, 131, 2}, {257, 131, 3}, {64, 200, 7}};
    cv::RNG rng(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " on " + std::to_string(c.workers));
        setRowBandWorkers(c.workers);
        Picture p(opAllocImage(c.width, c.height, OP_KIND_COLOUR, 0));
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) word(p.get(), x, y) = uint32_t(rng.next()) | 0xFF;
        cv::Mat bgr(c.height, c.width, CV_8UC3, cv::Scalar::all(0xCD));
        colourPictureToBgr(p.get(), &bgr);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t rgb = vgYUV2RGB(pixelAt(p.get(), x, y));
                const cv::Vec3b px = bgr.at<cv::Vec3b>(y, x);
                wrong += px[0] != ((rgb >> 8) & 0xFF) || px[1] != ((rgb >> 16) & 0xFF) || px[2] != rgb >> 24;
            }
        EXPECT_EQ(wrong, 0);
    }
    setRowBandWorkers(0);
}

}  // namespace
