#include <gtest/gtest.h>

#include "common/fixture.h"
#include "host/logger.h"
#include "model/memory.h"
#include "model/state.h"
#include "render/test_pictures.h"
#include "render/text_picture.h"

namespace {

class TextPictureTest : public HostTest {
protected:
    // Owned by the fixture and freed in TearDown; a test that calls makeLayer again must free the
    // earlier layer first, since the pointer is simply overwritten.
    Layer* layer = nullptr;

    // The layer goes before the base teardown, while the host fixture is still up.
    void TearDown() override {
        if (layer) freeLayer(layer);
        HostTest::TearDown();
    }
    // A layer of the kind with a text and keyframes of these widths (0 in
    // kinds marks a path keyframe).
    void makeLayer(int32_t kind, const char16_t* text = u"Title") {
        layer = newDefaultLayer(LayerSourceKind(kind), 720, 576, 25);
        ASSERT_NE(layer, nullptr);
        int i = 0;
        // Longer texts are cut so that the terminating zero still fits in the array.
        for (; text[i] && i < LAYER_TEXT_LENGTH - 1; ++i) layer->text[i] = text[i];
        layer->text[i] = 0;
    }
    // Appends behind the keyframe a new default layer already has, so that one stays the first in
    // the list.
    void addKeyframe(int16_t width, int32_t kind) {
        Keyframe* k = allocRecordOf<Keyframe>();
        ASSERT_NE(k, nullptr);
        k->kind = KeyframeKind(kind);
        k->width = width;
        k->height = 100;
        lstAddTail(&layer->keyframes, k);
    }
    // The requested percents in call order, accumulated over the whole test rather than since the
    // last call.
    std::vector<uint32_t> percents() {
        std::vector<uint32_t> out;
        for (const HsTitleRequest& r : hsTitleRequests()) out.push_back(r.percent);
        return out;
    }
};

using Percents = std::vector<uint32_t>;

// The widest timed keyframe is 400, and 400 * 100 / 250 gives 160. Counting the path keyframe of
// 500 would give 200, stopping at the first keyframe 120.
TEST_F(TextPictureTest, FitPercentTakesTheWidestTimedKeyframe) {
    hsSetTitleBoxSize(250, 40);
    makeLayer(SOURCE_TEXT);
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    first->width = 300;
    addKeyframe(500, KEYFRAME_PATH);
    addKeyframe(400, KEYFRAME_TIMED);
    const int aborts = hsCallCount("opChkAbort");
    EXPECT_EQ(computeTextFitPercent(layer), 160u);
    EXPECT_EQ(percents(), Percents{100});
    EXPECT_EQ(hsCallCount("opChkAbort"), aborts + 1);
    EXPECT_EQ(hsTitleRequests()[0].text, "Title");
    EXPECT_EQ(hsTitleRequests()[0].font, "DejaVu Sans");
}

// With a box 100 wide the first keyframe's 300 gives 300 percent; skipping it for its kind would
// leave 200.
TEST_F(TextPictureTest, AFirstPathKeyframeStillCounts) {
    hsSetTitleBoxSize(100, 40);
    makeLayer(SOURCE_TEXT);
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    first->kind = KEYFRAME_PATH;
    first->width = 300;
    addKeyframe(200, KEYFRAME_TIMED);
    EXPECT_EQ(computeTextFitPercent(layer), 300u);
}

TEST_F(TextPictureTest, FitPercentIsZeroWithoutATextOrAWidth) {
    hsSetTitleBoxSize(250, 40);
    EXPECT_EQ(computeTextFitPercent(nullptr), 0u);
    makeLayer(SOURCE_COLOUR);
    EXPECT_EQ(computeTextFitPercent(layer), 0u) << "not a text layer";
    // Both refusals come before any title is requested.
    EXPECT_TRUE(hsTitleRequests().empty());
    freeLayer(layer);
    makeLayer(SOURCE_TEXT, u"");
    EXPECT_EQ(computeTextFitPercent(layer), 0u) << "an empty text renders nothing";
    freeLayer(layer);
    makeLayer(SOURCE_TEXT);
    // Makes the next title call fail, which is the measuring one.
    hsFailCall("vtTextImageStyle", 1);
    EXPECT_EQ(computeTextFitPercent(layer), 0u) << "no picture";
}

TEST_F(TextPictureTest, TextLayerIsFittedToTheTargetWidth) {
    hsSetTitleBoxSize(200, 40);
    makeLayer(SOURCE_TEXT);
    int32_t v1 = 0, v2 = 0, v3 = 0;
    int16_t box[4] = {0, 0, 0, 0};
    Picture picture(renderLayerText(layer, &v1, &v2, &v3, box, 1, 300, 720));
    ASSERT_NE(picture, nullptr);
    // Measured at 100 percent the text is 200 wide, so a target of 300 needs 300 * 100 / 200 =
    // 150, and the height grows from 40 to 60.
    EXPECT_EQ(percents(), (Percents{100, 150}));
    EXPECT_EQ(picture->width, 300);
    EXPECT_EQ(picture->height, 60);
    // The stand-in reports the box's height as baseline and ascent.
    EXPECT_EQ(v1, 60);
    EXPECT_EQ(v2, 60);
    EXPECT_EQ(v3, 0);
    const int16_t expectedBox[4] = {0, 0, 300, 60};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], expectedBox[i]);
}

TEST_F(TextPictureTest, AbsoluteCaptionsArePercentsAtAWidthOf4096) {
    hsSetTitleBoxSize(200, 40);
    makeLayer(SOURCE_STILL);
    layer->textSizeRelative = 0;
    layer->textAbsoluteSize = 50;
    struct Case {
        uint32_t divisor;
        int reference;
        uint32_t percent;
        int width, height;
    };
    // The percent is 50 over the divisor, with 0 acting as 1; the rendering is then scaled by
    // reference / 4096. For {2, 2048} that is 25 percent, a box of 50 x 10, halved to 25 x 5.
    const Case cases[] = {{1, 4096, 50, 100, 20}, {1, 2048, 50, 50, 10}, {2, 2048, 25, 25, 5}, {0, 1024, 50, 25, 5}};
    for (const Case& c : cases) {
        int16_t box[4];
        const size_t asked = hsTitleRequests().size();
        Picture picture(renderLayerText(layer, nullptr, nullptr, nullptr, box, c.divisor, 300, c.reference));
        ASSERT_NE(picture, nullptr) << c.reference;
        // One request per case: an absolute size needs no measuring pass, and the target width of
        // 300 has no effect.
        ASSERT_EQ(hsTitleRequests().size(), asked + 1);
        EXPECT_EQ(hsTitleRequests().back().percent, c.percent);
        EXPECT_EQ(picture->width, c.width) << "reference " << c.reference;
        EXPECT_EQ(picture->height, c.height) << "reference " << c.reference;
        EXPECT_EQ(box[2], c.percent * 2) << "the box of the rendering, before scaling";
    }
    // Starts at zero so that the -1 below must have been written by the call.
    int16_t box[4] = {0, 0, 0, 0};
    EXPECT_EQ(renderLayerText(layer, nullptr, nullptr, nullptr, box, 1, 300, 0), nullptr) << "no reference width";
    EXPECT_EQ(box[0], -1);
    // A width of 100 * 1 / 4096 truncates to 0.
    EXPECT_EQ(renderLayerText(layer, nullptr, nullptr, nullptr, nullptr, 1, 300, 1), nullptr)
        << "scaled to less than a pixel";
}

TEST_F(TextPictureTest, RelativeCaptionsTakeAShareOfTheWidth) {
    hsSetTitleBoxSize(100, 40);
    makeLayer(SOURCE_COLOUR);
    layer->textSizeRelative = 1;
    layer->textRelativeSize = 50;
    Picture picture(renderLayerText(layer, nullptr, nullptr, nullptr, nullptr, 1, 400, 720));
    ASSERT_NE(picture, nullptr);
    // Half of 400 is 200 pixels; the measured width is 100, hence 200 percent.
    EXPECT_EQ(percents(), (Percents{100, 200}));
    EXPECT_EQ(picture->width, 200);
}

TEST_F(TextPictureTest, NothingRenderedLeavesTheBoxAtMinusOne) {
    int32_t v1 = 5;
    int16_t box[4] = {1, 2, 3, 4};
    EXPECT_EQ(renderLayerText(nullptr, &v1, nullptr, nullptr, box, 1, 300, 720), nullptr);
    for (int16_t v : box) EXPECT_EQ(v, -1);
    // Unlike the box, the other outputs are left as they were when nothing is rendered.
    EXPECT_EQ(v1, 5);

    hsSetTitleBoxSize(200, 40);
    makeLayer(SOURCE_TEXT, u"");
    EXPECT_EQ(renderLayerText(layer, nullptr, nullptr, nullptr, box, 1, 300, 720), nullptr) << "empty text";
    EXPECT_EQ(percents(), Percents{100}) << "no second rendering at a percent without meaning";
    for (int16_t v : box) EXPECT_EQ(v, -1);
}

TEST_F(TextPictureTest, FailuresFreeWhatTheyHold) {
    hsSetTitleBoxSize(200, 40);
    makeLayer(SOURCE_TEXT);
    // The second title call is the fitted one, so the failure comes after the measuring pass has
    // succeeded.
    hsFailCall("vtTextImageStyle", 2);
    EXPECT_EQ(renderLayerText(layer, nullptr, nullptr, nullptr, nullptr, 1, 300, 720), nullptr);
    // An absolute caption takes the path with a scaling step, where an allocation or the scaling
    // itself can fail.
    layer->sourceKind = SOURCE_STILL;
    layer->textSizeRelative = 0;
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(renderLayerText(layer, nullptr, nullptr, nullptr, nullptr, 1, 300, 720), nullptr);
    hsFailCall("opScaleImage", 1);
    EXPECT_EQ(renderLayerText(layer, nullptr, nullptr, nullptr, nullptr, 1, 300, 720), nullptr);
    // Checked once for all three failures: a picture leaked by any of them would still be counted
    // here.
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(TextPictureTest, OutputTextUsesThePercentOfItsPosition) {
    hsSetTitleBoxSize(200, 40);
    makeLayer(SOURCE_TEXT);
    // The last argument of renderLayerTextForOutput indexes this table. Entry 0 is never set here
    // and reads as percent 0.
    renderTables.layerTextPercents = static_cast<uint32_t*>(allocRecord(2 * sizeof(uint32_t)));
    ASSERT_NE(renderTables.layerTextPercents, nullptr);
    renderTables.layerTextPercentCount = 2;
    renderTables.layerTextPercents[1] = 75;
    int16_t box[4];
    Picture picture(renderLayerTextForOutput(layer, nullptr, nullptr, nullptr, box, 1));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 150);
    // The stored percent is used directly, without measuring: 200 * 75 / 100 = 150 wide.
    EXPECT_EQ(percents(), Percents{75});
    EXPECT_EQ(box[2], 150);
    EXPECT_EQ(renderLayerTextForOutput(layer, nullptr, nullptr, nullptr, box, 0), nullptr) << "percent 0";
    EXPECT_EQ(box[0], -1);
    EXPECT_EQ(renderLayerTextForOutput(layer, nullptr, nullptr, nullptr, box, 2), nullptr);
    EXPECT_EQ(renderLayerTextForOutput(layer, nullptr, nullptr, nullptr, box, -1), nullptr);
    // Only position 2, equal to the count, and position -1 are logged; a percent of 0 gives no
    // picture but is no error.
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 2) << "positions outside the table";
}

}  // namespace
