// Clip frames from the video store, the clip of a layer at a field, a
// layer's source picture and size, and the keyframe counts.
#include "render/layer_sources.h"

#include "common/fixture.h"
#include "common/test_media.h"
#include "host/logger.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/state.h"

namespace {

// The clips below play at this size, so a fetch at W x H needs no resampling, while a change in
// either direction does.
constexpr int W = 64, H = 48;
// Luma of the test pattern's rows by field: even rows carry Y_FIRST and odd rows Y_SECOND, so a
// swapped or lost field shows up in a single pixel.
constexpr uint32_t Y_FIRST = 0x40, Y_SECOND = 0xC0;

// The clip frame number the test pattern writes into Cb (frames below 256).
int patternFrame(const OpImage* picture, int x = 0, int y = 0) { return int((pixelAt(picture, x, y) >> 16) & 0xFF); }
// A picture word holds luma in its top byte, then Cb; patternFrame reads the byte just below this
// one.
uint32_t lumaAt(const OpImage* picture, int x, int y) { return pixelAt(picture, x, y) >> 24; }

// Every test starts with the four clips of SetUp loaded into the host. A test that needs other
// host data edits hostJson and must call loadHost afterwards, because the edit alone changes only
// the JSON.
class LayerSourcesTest : public HostTest {
protected:
    // The arguments after the id are the trimmed length, the first video-store frame and the
    // reference frame. 0x51 is an ordinary clip of 3 frames at store frame 100, 0x52 and 0x53 have
    // lengths 0 and -4, and the reference frame 25 of 0x54 lies beyond its 20 frames. The frame
    // size is set before setClips, whose loadHost hands both over together.
    void SetUp() override {
        HostTest::SetUp();
        hostJson["frame"] = {{"width", W}, {"height", H}, {"aspect", 1000}};
        frameWidth = W;
        frameHeight = H;
        setClips({clipEntry(0x51, 3, 100, 1, {{"kind", "pattern"}}), clipEntry(0x52, 0, 200, 0, {{"kind", "pattern"}}),
                  clipEntry(0x53, -4, 300, 0, {{"kind", "pattern"}}), clipEntry(0x54, 20, 400, 25, nullptr)});
    }
    void TearDown() override {
        for (Layer* layer : layers) freeLayer(layer);
        HostTest::TearDown();
    }
    // Replaces the whole clip list rather than adding to it; an empty list leaves the host with no
    // clips.
    void setClips(std::initializer_list<nlohmann::json> clips) {
        hostJson["clips"] = nlohmann::json::array();
        for (const auto& clip : clips) hostJson["clips"].push_back(clip);
        loadHost();
    }
    // The fixture keeps every layer it makes and frees it in TearDown, so a test can create one
    // inside an expression and must not free it itself.
    Layer* layer(int32_t kind, uint32_t clipId = 0, int32_t startFrame = 0) {
        Layer* made = newDefaultLayer(LayerSourceKind(kind), W, H, 100);
        made->clipId = clipId;
        made->startFrame = startFrame;
        layers.push_back(made);
        return made;
    }
    std::vector<Layer*> layers;
};

TEST_F(LayerSourcesTest, FieldOfALayerLoopsOverItsClip) {
    // A layer from frame 10 over a clip of trimmed length 3 at video-store frame 100.
    Layer* clipLayer = layer(SOURCE_CLIP, 0x51, 10);
    // A frame has two fields, so the layer's frame 10 begins at field 20. The clip frame is the
    // distance from there, halved and wrapped at length 3: field 26 gives 6 / 2 = 3, which wraps
    // to 0, and field 31 gives 11 / 2 = 5, which wraps to 2. The last case is 6003 fields in: 3001
    // frames, leaving 1 after a thousand loops.
    struct Case {
        int64_t field;
        int clipFrame;
    } cases[] = {{20, 0}, {21, 0}, {22, 1}, {24, 2}, {25, 2}, {26, 0}, {31, 2}, {33, 0}, {20 + 6 * 1000 + 3, 1}};
    for (const Case& c : cases) {
        OpImage* frame = fetchLayerClipFrame(clipLayer, c.field, 0);
        ASSERT_NE(frame, nullptr) << c.field;
        EXPECT_EQ(frame->width, W);
        EXPECT_EQ(frame->height, H);
        EXPECT_EQ(patternFrame(frame), c.clipFrame) << "field " << c.field;
        // Row 1 belongs to the other field than row 0. Both must come from the same clip frame
        // even when the requested field is the odd one of its pair.
        EXPECT_EQ(patternFrame(frame, 5, 1), c.clipFrame) << "both fields of one frame, field " << c.field;
        opFreeImage(frame);
    }
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
}

TEST_F(LayerSourcesTest, ClipWithoutFramesIsAFailedFetchNotAnEndlessWrap) {
    // Lengths 0 and -4 cannot be used to wrap a position, so the fetch has to give up with one
    // logged error.
    for (uint32_t id : {0x52u, 0x53u}) {
        hsClearLog();
        Layer* empty = layer(SOURCE_CLIP, id, 0);
        EXPECT_EQ(fetchLayerClipFrame(empty, 40, 0), nullptr);
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
        // Preset values show whether a failed size query writes to its outputs; it must leave them
        // alone.
        int16_t w = 7, h = 7;
        EXPECT_EQ(getLayerSourceSize(empty, &w, &h), -1);
        EXPECT_EQ(w, 7);
    }
    // The length is rejected before any field is read from the store, for both clips and for both
    // calls.
    EXPECT_EQ(hsCallCount("vmGetField"), 0);
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(LayerSourcesTest, MissingClipOrFramePositionLeavesTheLayerOut) {
    // No clip in the list has the id 0x99. That counts as a normal state of a layer, unlike the
    // null layer below, which is logged as an error.
    Layer* gone = layer(SOURCE_CLIP, 0x99, 0);
    EXPECT_EQ(fetchLayerClipFrame(gone, 0, 0), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0) << "a clip that is gone is not logged";
    EXPECT_EQ(fetchLayerClipFrame(nullptr, 0, 0), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);

    Layer* present = layer(SOURCE_CLIP, 0x51, 0);
    // Makes the next call of this host function fail once. The log then stands at 2: one entry for
    // the null layer and one for this.
    hsFailCall("nslGetVideoFrameOffset", 1);
    EXPECT_EQ(fetchLayerClipFrame(present, 0, 0), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 2);
    EXPECT_EQ(fetchLayerClipFrame(present, -3, 0), nullptr) << "a field before the layer has no clip frame";
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(LayerSourcesTest, FrameKeepsItsRowOrderInBothFirstFieldStates) {
    for (int status : {0, 1}) {
        hostJson["firstFieldStatus"] = status;
        loadHost();
        // Here the field counts in the video store, not in the layer: field 204 is store frame
        // 102, which is frame 2 of the clip that starts at 100.
        OpImage* frame = fetchClipFrame(2 * 102, W, H, 0);
        ASSERT_NE(frame, nullptr);
        // The store serves the frame's first rows as field n + 1 when the status
        // is set; either way they belong on the frame's even rows.
        for (int y : {0, 2, 46}) EXPECT_EQ(lumaAt(frame, 3, y), Y_FIRST) << "status " << status << " row " << y;
        // Row 47 is the last of the 48, so the bottom edge is covered as well as the top.
        for (int y : {1, 3, 47}) EXPECT_EQ(lumaAt(frame, 3, y), Y_SECOND) << "status " << status << " row " << y;
        EXPECT_EQ(patternFrame(frame), 2);
        opFreeImage(frame);
    }
}

TEST_F(LayerSourcesTest, ReadModeFollowsHardwareStatusBitZero) {
    // Only bit 0 decides: 0x02 and 0xFE have other bits set and still read in mode 0, while 0x03
    // reads in mode 2 just like 0x01.
    const std::pair<int, int> cases[] = {{0x00, 0}, {0x01, 2}, {0x02, 0}, {0x03, 2}, {0xFE, 0}};
    for (auto [status, mode] : cases) {
        hostJson["hardwareStatus"] = status;
        loadHost();
        OpImage* frame = fetchClipFrame(200, W, H, 0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(hsLastVideoReadMode(), mode) << "status " << status;
        opFreeImage(frame);
    }
}

TEST_F(LayerSourcesTest, SizesWithAndWithoutResampling) {
    // The plain fetch resamples only if the width or the height differs from the clip's, and then
    // in one call for both directions. The scaled fetch makes its one call even when the size
    // already fits.
    struct Case {
        bool scaled;
        int16_t width, height;
        int scaleCalls;
    } cases[] = {{false, W, H, 0}, {false, 32, 24, 1}, {false, W, 24, 1}, {true, W, H, 1}, {true, 100, 60, 1}};
    for (const Case& c : cases) {
        // The call counter runs on through the whole test, so each case compares against its own
        // starting value.
        int before = hsCallCount("opScaleImage");
        OpImage* frame =
            c.scaled ? fetchClipFrameScaled(200, c.width, c.height) : fetchClipFrame(200, c.width, c.height, 0);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(frame->height, c.height);
        EXPECT_EQ(hsCallCount("opScaleImage") - before, c.scaleCalls) << c.width << "x" << c.height;
        // Cb holds the clip frame number across the whole picture, so it survives resampling;
        // field 200 is the clip's frame 0.
        EXPECT_EQ(patternFrame(frame), 0);
        opFreeImage(frame);
    }
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(LayerSourcesTest, DeinterlaceOnlyWhenAskedAndAllowed) {
    // The plain fetch de-interlaces on request and the scaled fetch without being asked. A set
    // noDeinterlace flag overrules both.
    struct Case {
        int request;
        uint32_t noDeinterlaceFlag;
        bool scaled;
        int calls;
    } cases[] = {{0, 0, false, 0}, {1, 0, false, 1}, {1, 1, false, 0}, {0, 0, true, 1}, {0, 1, true, 0}};
    for (const Case& c : cases) {
        noDeinterlace = c.noDeinterlaceFlag;
        int before = hsCallCount("opDeInterlace");
        OpImage* frame = c.scaled ? fetchClipFrameScaled(200, W, H) : fetchClipFrame(200, W, H, c.request);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(hsCallCount("opDeInterlace") - before, c.calls);
        // A de-interlaced frame has no second-field rows left.
        EXPECT_EQ(lumaAt(frame, 3, 1) == Y_SECOND, c.calls == 0);
        opFreeImage(frame);
    }
}

TEST_F(LayerSourcesTest, EveryFailedFetchFreesWhatItAllocated) {
    // Each row makes the nth call of one host function fail during a single fetch. vmGetField
    // appears twice because a frame is read as two fields. The plain rows for opScaleImage and the
    // third opAllocImage use width 32, since a W x H fetch never gets as far as resampling.
    struct Case {
        const char* call;
        int nth;
        bool scaled;
        int16_t width;
        int errors;
    } cases[] = {
        {"vmOpen", 1, false, W, 1},        {"opAllocImage", 1, false, W, 1},
        {"opAllocImage", 2, false, W, 1},  {"vmGetField", 1, false, W, 1},
        {"vmGetField", 2, false, W, 1},    {"opMakeFrame", 1, false, W, 1},
        {"opAllocImage", 3, false, 32, 1}, {"opScaleImage", 1, false, 32, 1},
        {"opAllocImage", 3, true, W, 0},  // the result picture of the scaled fetch is not logged
        {"opScaleImage", 1, true, W, 1},   {"vmGetField", 2, true, W, 1},
    };
    for (const Case& c : cases) {
        hsClearLog();
        hsFailCall(c.call, c.nth);
        OpImage* frame = c.scaled ? fetchClipFrameScaled(200, c.width, H) : fetchClipFrame(200, c.width, H, 0);
        EXPECT_EQ(frame, nullptr) << c.call << " " << c.nth;
        // A picture left over here means that the error path of this step forgot one allocated by
        // an earlier step.
        EXPECT_EQ(hsLivePictures(), 0) << c.call << " " << c.nth;
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), c.errors) << c.call << " " << c.nth;
        // The frame is null when the row passes; this only cleans up after a fetch that succeeded
        // against expectation.
        opFreeImage(frame);
        hsReset();  // drop an unused failure plan
        // The reset host needs its clips again before the next row can fetch anything.
        loadHost();
    }
}

TEST_F(LayerSourcesTest, FindsClipsByUniqueId) {
    // 0x52 has no frames but is still found: the lookup goes by id and does not look at the
    // length.
    for (uint32_t id : {0x51u, 0x52u, 0x54u}) {
        AVRecord* clip = findClipById(id);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(nslAVRecordGetUniqueID(clip), id);
    }
    EXPECT_EQ(findClipById(0x55), nullptr);
    EXPECT_EQ(findClipById(0), nullptr);
    setClips({});
    EXPECT_EQ(findClipById(0x51), nullptr);
}

TEST_F(LayerSourcesTest, CountsKeyframesAfterAndBetween) {
    // The new layer already holds one timed keyframe, the first T below, so adding five makes a
    // list of six.
    Layer* l = layer(SOURCE_COLOUR);
    // T P P T P T
    const int32_t kinds[] = {KEYFRAME_PATH, KEYFRAME_PATH, KEYFRAME_TIMED, KEYFRAME_PATH, KEYFRAME_TIMED};
    for (int32_t kind : kinds) {
        Keyframe* k = allocRecordOf<Keyframe>();
        initNewKeyframe(k, W, H, 0);
        k->kind = KeyframeKind(kind);
        lstAddTail(&l->keyframes, k);
    }
    // Positions count from 1, so nth(1) is the layer's own first keyframe and nth(6) the last one
    // added.
    auto nth = [&](int n) { return static_cast<Keyframe*>(lstGetNth(&l->keyframes, n)); };
    // The run of path keyframes ends at the next timed one: after position 1 come the two at 2 and
    // 3, and the one at 5 lies behind the timed keyframe at 4.
    EXPECT_EQ(countPathKeyframesAfter(nth(1)), 2);
    EXPECT_EQ(countPathKeyframesAfter(nth(2)), 0) << "a path keyframe";
    EXPECT_EQ(countPathKeyframesAfter(nth(4)), 1);
    EXPECT_EQ(countPathKeyframesAfter(nth(6)), 0) << "the last keyframe";
    EXPECT_EQ(countKeyframesBetween(nth(1), nth(2)), 0);
    EXPECT_EQ(countKeyframesBetween(nth(1), nth(3)), 1);
    // Both kinds count here, with neither end included: positions 2 to 5 make 4. Starting from a
    // path keyframe gives 0, as in the case after this.
    EXPECT_EQ(countKeyframesBetween(nth(1), nth(6)), 4);
    EXPECT_EQ(countKeyframesBetween(nth(2), nth(4)), 0) << "a path keyframe";
    EXPECT_EQ(countKeyframesBetween(nth(4), nullptr), 2) << "never past the end of the list";
}

// Adds picture files for still and animation layers. The still is 30 x 20, the animation 26 x 14
// and a clip W x H, so the size of a result tells which source it came from.
class LayerSourcePictureTest : public LayerSourcesTest {
protected:
    void SetUp() override {
        LayerSourcesTest::SetUp();
        makeFolders(home + "/pics");
        writePngSequence(home + "/pics/still", 1, 1, {{10, 20, 200}}, 30, 20);
        // Two digits counting from 1 give anim01.png and anim02.png. The pictures differ in
        // colour, so a test can tell that the first one was taken.
        writePngSequence(home + "/pics/anim", 2, 1, {{200, 20, 10}, {10, 200, 10}}, 26, 14);
    }
    Layer* still() {
        Layer* l = layer(SOURCE_STILL);
        l->still = prefsNaming("/pics/still1.png");
        return l;
    }
    Layer* animation() {
        Layer* l = layer(SOURCE_ANIMATION);
        l->animation = prefsNaming("/pics/anim01.png");
        return l;
    }
};

TEST_F(LayerSourcePictureTest, OutlineLayersGiveNoPictureInLayerAndTrackingModes) {
    // In MODE_TIME the picture comes whatever the layer's flag says; in the other two modes it
    // comes only with showPictureOnCanvas set. Clip and still layers follow the same rule.
    for (uint32_t mode : {MODE_LAYERS, MODE_TIME, MODE_TRACKING}) {
        for (uint32_t shown : {0u, 1u}) {
            for (Layer* l : {layer(SOURCE_CLIP, 0x51), still()}) {
                editorState.editorMode = EditorMode(mode);
                l->showPictureOnCanvas = shown;
                OpImage* picture = fetchLayerSourcePicture(l);
                bool expected = shown == 1 || mode == MODE_TIME;
                EXPECT_EQ(picture != nullptr, expected)
                    << "mode " << mode << " shown " << shown << " kind " << l->sourceKind;
                opFreeImage(picture);
            }
        }
    }
}

TEST_F(LayerSourcePictureTest, PictureOfEverySourceKind) {
    // This mode gives pictures without regard to showPictureOnCanvas, so the test does not depend
    // on that flag's default.
    editorState.editorMode = MODE_TIME;
    // Clip 0x54 starts at video-store frame 400 with its reference frame at 25
    // of 20: outside the clip, so no reference position.
    hostJson["clips"][3]["referenceFrame"] = 7;
    // Index 3 is clip 0x54. Its reference frame is now 7, inside its 20 frames, and the host has
    // to reload before the fetch sees it.
    loadHost();
    OpImage* clipPicture = fetchLayerSourcePicture(layer(SOURCE_CLIP, 0x54));
    ASSERT_NE(clipPicture, nullptr);
    EXPECT_EQ(clipPicture->width, W);
    EXPECT_EQ(clipPicture->height, H);
    EXPECT_EQ(patternFrame(clipPicture), 7) << "the clip's reference frame";
    opFreeImage(clipPicture);

    OpImage* stillPicture = fetchLayerSourcePicture(still());
    ASSERT_NE(stillPicture, nullptr);
    EXPECT_EQ(stillPicture->width, 30);
    EXPECT_EQ(pixelAt(stillPicture, 2, 2), colourWordOf({10, 20, 200}));
    opFreeImage(stillPicture);

    OpImage* animPicture = fetchLayerSourcePicture(animation());
    ASSERT_NE(animPicture, nullptr);
    EXPECT_EQ(animPicture->width, 26);
    EXPECT_EQ(pixelAt(animPicture, 2, 2), colourWordOf({200, 20, 10})) << "the first picture";
    opFreeImage(animPicture);
    // Only the animation layer may open an animation; the still fetched before it takes another
    // way.
    EXPECT_EQ(hsCallCount("txOpenAnim"), 1);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);

    // These kinds have no source picture, so null is the regular answer and nothing is logged,
    // just as for a clip that is gone.
    for (int32_t kind : {SOURCE_COLOUR, SOURCE_TEXT, SOURCE_FILTER})
        EXPECT_EQ(fetchLayerSourcePicture(layer(kind)), nullptr) << kind;
    EXPECT_EQ(fetchLayerSourcePicture(layer(SOURCE_CLIP, 0x99)), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
}

TEST_F(LayerSourcePictureTest, FailedSourcePicturesAreLoggedWhereTheyMatter) {
    editorState.editorMode = MODE_TIME;
    // Without the change made in the test above, the reference frame is 25 in a clip of 20 frames,
    // so there is no frame to show.
    EXPECT_EQ(fetchLayerSourcePicture(layer(SOURCE_CLIP, 0x54)), nullptr) << "reference frame outside the clip";
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    EXPECT_EQ(fetchLayerSourcePicture(nullptr), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 2);
    Layer* missingAnimation = animation();
    missingAnimation->animation = prefsNaming("/pics/none.png");
    EXPECT_EQ(fetchLayerSourcePicture(missingAnimation), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 3);
    Layer* missingStill = still();
    missingStill->still = prefsNaming("/pics/none.png");
    EXPECT_EQ(fetchLayerSourcePicture(missingStill), nullptr);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 3) << "a missing still is handed on as null";
    hsFailCall("txGetAnimImage", 1);
    EXPECT_EQ(fetchLayerSourcePicture(animation()), nullptr);
    // Both animation layers reached txOpenAnim: the one whose file does not exist, and the one
    // that opened but failed to give its first picture.
    EXPECT_EQ(hsCallCount("txOpenAnim"), 2);
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(LayerSourcePictureTest, SourceSizes) {
    struct Case {
        Layer* layer;
        int result;
        int16_t width, height;
        int errors;
    };
    // The size query logs an error for this layer, although fetchLayerSourcePicture returns null
    // for such a still without logging.
    Layer* badStill = still();
    badStill->still = prefsNaming("/pics/none.png");
    Layer* badAnimation = animation();
    badAnimation->animation = prefsNaming("/pics/none.png");
    const Case cases[] = {
        {layer(SOURCE_CLIP, 0x51, 4), 0, W, H, 0},
        {still(), 0, 30, 20, 0},
        {animation(), 0, 26, 14, 0},
        {layer(SOURCE_COLOUR), -1, 7, 9, 0},
        {layer(SOURCE_TEXT), -1, 7, 9, 0},
        {layer(SOURCE_FILTER), -1, 7, 9, 0},
        {layer(SOURCE_CLIP, 0x99), -1, 7, 9, 0},
        {badStill, -1, 7, 9, 1},
        {badAnimation, -1, 7, 9, 1},
    };
    for (const Case& c : cases) {
        hsClearLog();
        // Two different presets, so an output that was written or swapped on failure is noticed;
        // the failing rows expect 7 and 9 back.
        int16_t width = 7, height = 9;
        EXPECT_EQ(getLayerSourceSize(c.layer, &width, &height), c.result) << c.layer->sourceKind;
        EXPECT_EQ(width, c.width) << c.layer->sourceKind;
        EXPECT_EQ(height, c.height) << c.layer->sourceKind;
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), c.errors) << c.layer->sourceKind;
    }
    // hsClearLog empties the log but not the call counters, so this covers all rows: one open for
    // the good animation and one for the bad.
    EXPECT_EQ(hsCallCount("txOpenAnim"), 2);
    EXPECT_EQ(hsCallCount("opDeInterlace"), 1) << "a clip's size is fetched de-interlaced";

    // The first picture of an animation that opens but yields none.
    hsClearLog();
    hsFailCall("txGetAnimImage", 1);
    int16_t width = 7, height = 9;
    EXPECT_EQ(getLayerSourceSize(animation(), &width, &height), -1);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(LayerSourcesTest, VideoFileAndPngSequenceServedAsClipsFrameByFrame) {
    const std::vector<cv::Scalar> videoColours = {{40, 40, 200}, {200, 60, 40}, {60, 200, 60}};
    // The file is 96 x 64, not the host's W x H, so its frames have to be brought to frame size on
    // the way.
    ASSERT_TRUE(writeSolidVideo(home + "/clip.avi", videoColours, 96, 64));
    makeFolders(home + "/seq");
    const std::vector<cv::Scalar> seqColours = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    writePngSequence(home + "/seq/shot_", 2, 1, seqColours, W, H);
    // The paths are relative to the home directory. The pattern with first number 1 matches
    // shot_01.png to shot_04.png as written above.
    setClips({clipEntry(0x61, 3, 0, 0, {{"kind", "video"}, {"path", "clip.avi"}}),
              clipEntry(0x62, 4, 10, 0, {{"kind", "sequence"}, {"pattern", "seq/shot_%02d.png"}, {"first", 1}})});

    Layer* video = layer(SOURCE_CLIP, 0x61, 2);
    // The layer starts at frame 2, which is field 4. Ten fields are five frames, so the clip of 3
    // plays 0, 1, 2 and then wraps to 0, 1. The colours are compared with a tolerance because they
    // pass through a video encoder.
    for (int64_t field = 4; field < 4 + 2 * 5; ++field) {
        int clipFrame = int((field - 4) / 2 % 3);
        OpImage* frame = fetchLayerClipFrame(video, field, 0);
        ASSERT_NE(frame, nullptr) << field;
        for (int y : {6, 7, 40})
            EXPECT_TRUE(nearColour(pixelAt(frame, 30, y), colourWordOf(videoColours[size_t(clipFrame)]), 6))
                << std::hex << pixelAt(frame, 30, y) << " field " << std::dec << field;
        opFreeImage(frame);
    }
    Layer* sequence = layer(SOURCE_CLIP, 0x62, 0);
    // Eight fields cover the four pictures once, without a wrap. PNG keeps colours exactly, so
    // these compare for equality, on an even and an odd row.
    for (int64_t field = 0; field < 8; ++field) {
        OpImage* frame = fetchLayerClipFrame(sequence, field, 1);
        ASSERT_NE(frame, nullptr) << field;
        EXPECT_EQ(pixelAt(frame, 10, 10), colourWordOf(seqColours[size_t(field / 2)])) << field;
        EXPECT_EQ(pixelAt(frame, 10, 11), colourWordOf(seqColours[size_t(field / 2)])) << field;
        opFreeImage(frame);
    }
}

}  // namespace
