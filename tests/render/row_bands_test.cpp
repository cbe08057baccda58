// Row bands: every row in exactly one band whatever the worker count, one
// band on the calling thread, and compositions that come out byte for byte
// the same on one worker and on eight.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "render/compositor.h"
#include "render/render_fixture.h"
#include "render/row_bands.h"

namespace {

// Restores the worker setting and OpenCV's pool size a test changed.
class RowBands : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        poolThreads = cv::getNumThreads();
        // The pool needs threads to spread over, even on a small machine.
        cv::setNumThreads(std::max(poolThreads, 8));
    }
    void TearDown() override {
        setRowBandWorkers(0);
        setMinBandPixels(0);
        cv::setNumThreads(poolThreads);
        RenderTest::TearDown();
    }
    int poolThreads = 0;
};

TEST_F(RowBands, EveryRowInExactlyOneBand) {
    for (int workers : {1, 2, 3, 8, 16}) {
        setRowBandWorkers(workers);
        for (int rows : {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 100, 1081}) {
            SCOPED_TRACE(testing::Message() << rows << " rows on " << workers << " workers");
            std::vector<std::atomic<int>> visits(size_t(rows) + 1);
            std::atomic<int> bands{0}, emptyBands{0};
            forEachRowBand(rows, [&](int first, int end) {
                ++bands;
                if (end <= first) ++emptyBands;
                for (int y = std::max(first, 0); y < std::min(end, rows + 1); ++y) ++visits[size_t(y)];
            });
            // Nothing may still be running once the split has returned.
            for (int y = 0; y < rows; ++y) ASSERT_EQ(visits[size_t(y)].load(), 1) << "row " << y;
            EXPECT_EQ(visits[size_t(rows)].load(), 0) << "a row past the end";
            EXPECT_EQ(bands.load(), std::min(rows, workers));
            EXPECT_EQ(bands.load(), rowBandCount(rows));
            EXPECT_EQ(emptyBands.load(), 0);
        }
    }
}

TEST_F(RowBands, OneWorkerRunsOnTheCallingThread) {
    setRowBandWorkers(1);
    std::set<std::thread::id> threads;
    forEachRowBand(500, [&](int first, int end) {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(end, 500);
        threads.insert(std::this_thread::get_id());
    });
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
}

// A split by pixels: no band below the smallest worthwhile band, at most one
// per worker and per row; a small picture runs on the calling thread.
TEST_F(RowBands, BandsAreNoSmallerThanWorthwhile) {
    setRowBandWorkers(8);
    ASSERT_EQ(MIN_BAND_PIXELS, 16384);
    struct Case {
        int rows, rowPixels, bands;
    } cases[] = {
        {0, 500, 0},   {100, 100, 1}, {128, 128, 1},  {128, 256, 2}, {200, 240, 2},
        {192, 256, 3}, {576, 720, 8}, {3, 100000, 3}, {1000, 0, 1},  {1080, 1920, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows of " << c.rowPixels);
        EXPECT_EQ(rowBandCount(c.rows, c.rowPixels), c.bands);
        std::mutex lock;
        std::vector<std::pair<int, int>> seen;
        std::set<std::thread::id> threads;
        forEachRowBand(c.rows, c.rowPixels, [&](int first, int end) {
            std::lock_guard<std::mutex> hold(lock);
            seen.emplace_back(first, end);
            threads.insert(std::this_thread::get_id());
        });
        ASSERT_EQ(int(seen.size()), c.bands);
        std::sort(seen.begin(), seen.end());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].first, i == 0 ? 0 : seen[i - 1].second);
            EXPECT_LT(seen[i].first, seen[i].second);
        }
        if (!seen.empty()) {
            EXPECT_EQ(seen.back().second, c.rows);
        }
        if (c.bands == 1) {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
    // A smaller smallest band splits the small picture too.
    setMinBandPixels(1000);
    EXPECT_EQ(rowBandCount(100, 100), 8);
    EXPECT_EQ(rowBandCount(100, 25), 2);
}

// Work whose bands each first read lead rows of their own (a running sum's
// start) gets no band with fewer rows than that, and never fewer than one
// band; the split still covers every row once.
TEST_F(RowBands, BandsHoldAtLeastTheRowsTheirStartReads) {
    setRowBandWorkers(8);
    struct Case {
        int rows, rowPixels, leadRows, bands;
    } cases[] = {
        {1080, 1920, 0, 8},   {1080, 1920, 1, 8},   {1080, 1920, 13, 8},  {1080, 1920, 135, 8},
        {1080, 1920, 136, 7}, {1080, 1920, 201, 5}, {1080, 1920, 541, 1}, {1080, 1920, 1080, 1},
        {100, 100, 3, 1},     {0, 500, 7, 0},       {300, 700, 100, 3},   {300, 700, 301, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows of " << c.rowPixels << ", lead " << c.leadRows);
        EXPECT_EQ(rowBandCount(c.rows, c.rowPixels, c.leadRows), c.bands);
        std::mutex lock;
        std::vector<std::pair<int, int>> seen;
        forEachRowBand(c.rows, c.rowPixels, c.leadRows, [&](int first, int end) {
            std::lock_guard<std::mutex> hold(lock);
            seen.emplace_back(first, end);
        });
        ASSERT_EQ(int(seen.size()), c.bands);
        std::sort(seen.begin(), seen.end());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].first, i == 0 ? 0 : seen[i - 1].second);
            if (c.bands > 1) {
                EXPECT_GE(seen[i].second - seen[i].first, c.leadRows);
            }
        }
        if (!seen.empty()) {
            EXPECT_EQ(seen.back().second, c.rows);
        }
    }
}

TEST_F(RowBands, ManyWorkersUseThePool) {
    setRowBandWorkers(8);
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<int> waiting{0};
    forEachRowBand(8, [&](int, int) {
        {
            std::lock_guard<std::mutex> hold(lock);
            threads.insert(std::this_thread::get_id());
        }
        // Hold each band until a second one has started, however slow the
        // machine (bounded at a minute, so a pool that runs the bands one by
        // one still ends).
        ++waiting;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (waiting.load() < 2 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_GT(threads.size(), 1u);
}

// Compositions of the layer pipeline's heavy steps, rendered on one worker
// and on eight: the frames must be the same bytes.
TEST_F(RowBands, CompositionsAreTheSameOnOneWorkerAndOnEight) {
    useFrame(360, 288);
    hostJson["clips"] = {clipEntry(0x50, 100, 0, 0, {{"kind", "pattern"}})};
    loadHost();
    const char* const cases[] = {"turned colour layer with border, soft edge, shadow and opacity",
                                 "blur and mosaic regions over a clip background",
                                 "screen-blended layers turned over each other"};
    auto build = [this](int which) {
        if (which == 0) {
            Layer* layer = addColourLayer(RED, 150, 130, 160, 100);
            firstKey(layer)->rotation = 33.0;
            firstKey(layer)->opacity = 180;
            layer->style.border.on = 1;
            layer->style.softness.edge = 6;
            layer->style.shadow.on = 1;
            layer->style.softness.shadow = 4;
            addKey(layer, 20, 220, 160)->rotation = 80.0;
        } else if (which == 1) {
            project.background.kind = BACKGROUND_CLIP;
            project.background.clipId = 0x50;
            Layer* blur = addLayer(SOURCE_FILTER, 120, 100, 150, 110);
            blur->filterKind = FILTER_BLUR;
            blur->filterStrength = 12;
            Layer* mosaic = addLayer(SOURCE_FILTER, 250, 200, 120, 90);
            mosaic->filterKind = FILTER_MOSAIC;
            mosaic->filterStrength = 9;
            mosaic->style.border.on = 1;
        } else {
            for (int i = 0; i < 4; ++i) {
                Layer* layer = addColourLayer(i % 2 ? BLUE : WHITE, 80 + 60 * i, 90 + 30 * i, 120, 90);
                firstKey(layer)->rotation = 15.0 * i;
                layer->style.screenBlend = uint32_t(i % 2);
                layer->style.shadow.on = i % 2 ? 0 : 1;
            }
        }
    };
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(cases[which]);
        freeProjectLayers(&project);
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = GREY;
        project.background.zoom = 100;
        build(which);
        finishLayers();
        for (uint32_t field : {0u, 9u, 31u}) {
            std::vector<uint32_t> frames[2];
            const int workers[2] = {1, 8};
            // Bands of any size, so that the layers' pictures are split too.
            setMinBandPixels(1);
            for (int i = 0; i < 2; ++i) {
                setRowBandWorkers(workers[i]);
                OperatorCall call = hsMakeCall(OP_ACTION_RENDER, field);
                Picture frame(composeOutputFrame(&call));
                ASSERT_NE(frame, nullptr);
                for (int y = 0; y < frame->height; ++y) {
                    const uint32_t* row = colourRow(frame.get(), y);
                    frames[i].insert(frames[i].end(), row, row + frame->width);
                }
            }
            // The layers drew something, and the same on both.
            EXPECT_GT(std::count_if(frames[0].begin(), frames[0].end(), [](uint32_t w) { return w != GREY; }), 1000);
            EXPECT_TRUE(frames[0] == frames[1]) << "field " << field;
        }
    }
}

}  // namespace
