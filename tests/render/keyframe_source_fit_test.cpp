// Fitting keyframes to the layer's source: the crop requester, the crop
// check, the size fit and the source's aspect.
#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/test_media.h"
#include "host/tx.h"
#include "host/vg.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/text_picture.h"

namespace {

// Checks how keyframes follow the picture behind a layer, using a 64 x 48 project, a 200 x 100
// still, a 26 x 14 animation and a pattern clip. The crop tests queue an answer for the host's
// requester, run the editor and inspect both the stored crop and the question asked. The fitting
// tests compare sizes with the host's own dimension calculation. A crop is stored as left, top,
// right and bottom, with the last pixel included, and four times -1 means none.
constexpr int W = 64, H = 48;

class KeyframeSourceFit : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The host reads this description in loadHost, so the frame and clip have to be entered
        // before that call.
        hostJson["frame"] = {{"width", W}, {"height", H}, {"aspect", 1000}};
        hostJson["clips"] = {clipEntry(0x51, 3, 100, 1, {{"kind", "pattern"}})};
        loadHost();
        frameWidth = W;
        frameHeight = H;
        frameAspect = 1000;
        makeFolders(home + "/pics");
        writePngSequence(home + "/pics/still", 1, 1, {{10, 20, 200}}, 200, 100);
        writePngSequence(home + "/pics/anim", 2, 1, {{200, 20, 10}}, 26, 14);
        TexturePrefs prefs = prefsNaming("/pics/still1.png");
        // The still's pixel aspect is read from the loaded picture instead of being assumed, since
        // the fit and the requester both depend on it.
        OpImage* picture = txGetOpImage(&prefs, 1, 0);
        ASSERT_NE(picture, nullptr);
        stillAspect = picture->aspect;
        opFreeImage(picture);
        // Log counts in the tests start from zero, whatever the preparation has logged.
        hsClearLog();
    }
    void TearDown() override {
        freeProjectLayers(&project);
        HostTest::TearDown();
    }
    Layer* layer(int32_t kind) {
        Layer* made = addProjectLayer(0, 20, {0, 20}, LayerSourceKind(kind));
        // Clip, still and animation are filled in for each layer, so the source kind alone decides
        // which of them is used.
        made->clipId = 0x51;
        made->still = prefsNaming("/pics/still1.png");
        made->animation = prefsNaming("/pics/anim01.png");
        return made;
    }
    Keyframe* keyframe(Layer* l) { return keyframeAt(l, 0); }
    static void setCrop(Keyframe* k, std::initializer_list<int16_t> edges) {
        int i = 0;
        for (int16_t e : edges) k->crop[i++] = e;
    }
    static std::vector<int16_t> cropOf(const Keyframe* k) { return {k->crop[0], k->crop[1], k->crop[2], k->crop[3]}; }
    int stillAspect = 0;
};

const std::vector<int16_t> NONE = {-1, -1, -1, -1};

// The answer holds the return code, whether it was accepted, and then x, y, width and height. The
// `asked` fields are the rectangle the requester is expected to open with.
struct CropCase {
    const char* name;
    std::vector<int16_t> before;
    HsCropAnswer answer;
    std::vector<int16_t> after;
    int result;
    int askedX, askedY, askedWidth, askedHeight;
};

TEST_F(KeyframeSourceFit, CropRequesterTable) {
    // The answer 3, 5, 101, 51 is lowered to 2, 4, 100, 50, and the stored edges become 2, 4, 2 +
    // 100 - 1 = 101 and 4 + 50 - 1 = 53. The whole picture is stored as no crop. An answer
    // reaching to 150 + 100 = 250 on a width of 200 is dropped, and the old crop stays.
    const CropCase cases[] = {
        {"whole picture, no crop before", NONE, {0, true, 0, 0, 200, 100}, NONE, 0, 0, 0, 200, 100},
        {"whole picture, crop before", {10, 10, 109, 89}, {0, true, 0, 0, 200, 100}, NONE, 1, 10, 10, 100, 80},
        {"odd values lowered", NONE, {0, true, 3, 5, 101, 51}, {2, 4, 101, 53}, 1, 0, 0, 200, 100},
        {"the same crop again", {2, 4, 101, 53}, {0, true, 2, 4, 100, 50}, {2, 4, 101, 53}, 0, 2, 4, 100, 50},
        {"cancelled", {10, 10, 109, 89}, {0, false, 0, 0, 50, 50}, {10, 10, 109, 89}, 0, 10, 10, 100, 80},
        {"requester failed", {10, 10, 109, 89}, {-1, true, 0, 0, 50, 50}, {10, 10, 109, 89}, 0, 10, 10, 100, 80},
        {"beyond the picture", NONE, {0, true, 150, 0, 100, 100}, NONE, 0, 0, 0, 200, 100},
        {"narrower than two", {10, 10, 109, 89}, {0, true, 4, 4, 1, 40}, {10, 10, 109, 89}, 0, 10, 10, 100, 80},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with a fresh host, so exactly one question is recorded and no answer is
        // left over from the case before.
        hsReset();
        loadHost();
        Layer* still = layer(SOURCE_STILL);
        Keyframe* k = keyframe(still);
        for (int i = 0; i < 4; ++i) k->crop[i] = c.before[i];
        hsQueueCropAnswer(c.answer);
        // The result is 1 only when the stored crop changed, so accepting the same crop again
        // gives 0.
        EXPECT_EQ(editKeyframeCrop(still, k), c.result);
        EXPECT_EQ(cropOf(k), c.after);
        const std::vector<HsCropQuestion> asked = hsCropQuestions();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].x, c.askedX);
        EXPECT_EQ(asked[0].y, c.askedY);
        // The stored edges 10 and 109 are asked as a width of 109 - 10 + 1 = 100. Without a crop
        // the requester opens on the whole 200 x 100.
        EXPECT_EQ(asked[0].width, c.askedWidth);
        EXPECT_EQ(asked[0].height, c.askedHeight);
        EXPECT_EQ(asked[0].setting1[0], 10);
        EXPECT_EQ(asked[0].setting1[1], 10);
        EXPECT_EQ(asked[0].setting2[0], 999);
        EXPECT_EQ(asked[0].setting2[1], 999);
        EXPECT_EQ(asked[0].pictureWidth, 200);
        EXPECT_EQ(asked[0].pictureHeight, 100);
        EXPECT_EQ(asked[0].pictureAspect, stillAspect);
        EXPECT_EQ(asked[0].displayAspect, vgGetPixelAspect(4));
        freeProjectLayers(&project);
    }
}

TEST_F(KeyframeSourceFit, CropRequesterSources) {
    // A clip shows its reference frame at the project size.
    Layer* clip = layer(SOURCE_CLIP);
    hsQueueCropAnswer({0, true, 2, 2, 20, 20});
    // Position 2 and size 20 end at pixel 21, as the last pixel is included.
    EXPECT_EQ(editKeyframeCrop(clip, keyframe(clip)), 1);
    EXPECT_EQ(cropOf(keyframe(clip)), (std::vector<int16_t>{2, 2, 21, 21}));
    Layer* animation = layer(SOURCE_ANIMATION);
    // No answer is queued here, which acts like a requester that was closed, so the crop stays as
    // it is.
    EXPECT_EQ(editKeyframeCrop(animation, keyframe(animation)), 0);  // closed without an answer
    std::vector<HsCropQuestion> asked = hsCropQuestions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].pictureWidth, W);
    EXPECT_EQ(asked[0].pictureHeight, H);
    EXPECT_EQ(asked[1].pictureWidth, 26);
    EXPECT_EQ(hsLogCount(4), 0);

    // No picture: nothing asked; a missing clip is not logged, the rest is.
    Layer* gone = layer(SOURCE_CLIP);
    // This id is not among the host's clips, so no reference frame can be fetched.
    gone->clipId = 0x99;
    Layer* missingStill = layer(SOURCE_STILL);
    missingStill->still = prefsNaming("/pics/none.png");
    for (Layer* l : {gone, layer(SOURCE_COLOUR), layer(SOURCE_TEXT), layer(SOURCE_FILTER)})
        EXPECT_EQ(editKeyframeCrop(l, keyframe(l)), 0);
    EXPECT_EQ(hsLogCount(4), 0);
    EXPECT_EQ(editKeyframeCrop(missingStill, keyframe(missingStill)), 0);
    EXPECT_EQ(hsLogCount(4), 1);
    // Here the animation file exists but the host call for its picture fails, which is logged like
    // the missing still.
    hsFailCall("txGetAnimImage", 1);
    EXPECT_EQ(editKeyframeCrop(animation, keyframe(animation)), 0);
    EXPECT_EQ(hsLogCount(4), 2);
    // Still the two questions from the start of the test: without a picture the requester was not
    // opened.
    EXPECT_EQ(hsCropQuestions().size(), 2u);
    EXPECT_EQ(editKeyframeCrop(nullptr, nullptr), 0);
}

struct CheckCase {
    const char* name;
    int32_t kind;
    std::vector<int16_t> crop;
    bool kept;
};

TEST_F(KeyframeSourceFit, CropCheckTable) {
    // Edges include the last pixel, so on a width of 200 the largest right edge is 199. A clip is
    // measured against the 64 x 48 frame. Text, colour and filter layers lose even a small,
    // well-formed crop.
    const CheckCase cases[] = {
        {"still, right edge on the width", SOURCE_STILL, {0, 0, 200, 99}, false},
        {"still, right edge on the width - 1", SOURCE_STILL, {0, 0, 199, 99}, true},
        {"still, bottom edge on the height", SOURCE_STILL, {0, 0, 199, 100}, false},
        {"animation inside", SOURCE_ANIMATION, {2, 2, 25, 13}, true},
        {"animation beyond", SOURCE_ANIMATION, {2, 2, 26, 13}, false},
        {"clip inside the frame", SOURCE_CLIP, {0, 0, W - 1, H - 1}, true},
        {"clip beyond the frame", SOURCE_CLIP, {0, 0, W, H - 1}, false},
        {"text", SOURCE_TEXT, {0, 0, 9, 9}, false},
        {"colour", SOURCE_COLOUR, {0, 0, 9, 9}, false},
        {"filter", SOURCE_FILTER, {0, 0, 9, 9}, false},
        {"edges crossed", SOURCE_STILL, {50, 0, 40, 99}, false},
        {"negative top", SOURCE_STILL, {0, -4, 40, 99}, false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* l = layer(c.kind);
        Keyframe* k = keyframe(l);
        for (int i = 0; i < 4; ++i) k->crop[i] = c.crop[i];
        validateKeyframeCrop(l, k);
        // A crop is kept whole or dropped whole; edges that are out of range are not trimmed to
        // fit.
        EXPECT_EQ(cropOf(k), c.kept ? c.crop : NONE);
    }
    Layer* missing = layer(SOURCE_STILL);
    missing->still = prefsNaming("/pics/none.png");
    setCrop(keyframe(missing), {0, 0, 9, 9});
    // A picture that cannot be loaded also costs the crop, but quietly, unlike in the crop
    // requester, which logs an error.
    validateKeyframeCrop(missing, keyframe(missing));
    EXPECT_EQ(cropOf(keyframe(missing)), NONE);
    EXPECT_EQ(hsLogCount(4), 0);
}

// The host's fit of a source shape into a keyframe, as the reference.
std::pair<int16_t, int16_t> hostFit(int width, int height, int aspect, int maxWidth, int maxHeight) {
    int16_t w = int16_t(width), h = int16_t(height);
    // The width and height go in as the source's size and come back as the fitted size, limited by
    // the two maximums.
    opCalcDims(&w, &h, aspect, maxWidth, maxHeight, 1000, 4);
    return {w, h};
}
// Lowers an odd size by one, as in 241 to 240, and leaves an even one alone.
int16_t even(int16_t v) { return int16_t(v & 1 ? v - 1 : v); }

TEST_F(KeyframeSourceFit, FittingTheSizeToTheSource) {
    Layer* still = layer(SOURCE_STILL);
    Keyframe* k = keyframe(still);
    k->width = 241;
    k->height = 193;
    // The keyframe's present size is the box the source is fitted into, and the fitted size is
    // then lowered to even numbers.
    auto want = hostFit(200, 100, stillAspect, 241, 193);
    fitKeyframeToSourceAspect(still, k);
    EXPECT_EQ(k->width, even(want.first));
    EXPECT_EQ(k->height, even(want.second));

    // A crop's extent takes the place of the picture's size.
    k->width = 120;
    k->height = 60;
    // Edges 0 to 49 make a 50 x 50 source, while the pixel aspect is still that of the full
    // picture.
    setCrop(k, {0, 0, 49, 49});
    want = hostFit(50, 50, stillAspect, 120, 60);
    fitKeyframeToSourceAspect(still, k);
    EXPECT_EQ(k->width, even(want.first));
    EXPECT_EQ(k->height, even(want.second));

    Layer* clip = layer(SOURCE_CLIP);
    keyframe(clip)->width = 30;
    keyframe(clip)->height = 30;
    want = hostFit(W, H, 1000, 30, 30);
    fitKeyframeToSourceAspect(clip, keyframe(clip));
    EXPECT_EQ(keyframe(clip)->width, even(want.first));
    EXPECT_EQ(keyframe(clip)->height, even(want.second));

    Layer* missing = layer(SOURCE_STILL);
    missing->still = prefsNaming("/pics/none.png");
    // An odd width shows that nothing ran: even the lowering to an even size is skipped when the
    // picture is missing.
    keyframe(missing)->width = 31;
    fitKeyframeToSourceAspect(missing, keyframe(missing));
    EXPECT_EQ(keyframe(missing)->width, 31);
    EXPECT_EQ(hsLogCount(4), 0);

    // These kinds have no picture whose shape could be kept, so the keep-aspect flag is cleared
    // and the size is not touched.
    for (int32_t kind : {SOURCE_COLOUR, SOURCE_FILTER}) {
        Layer* l = layer(kind);
        keyframe(l)->keepAspect = 1;
        keyframe(l)->width = 33;
        fitKeyframeToSourceAspect(l, keyframe(l));
        EXPECT_EQ(keyframe(l)->keepAspect, 0u);
        EXPECT_EQ(keyframe(l)->width, 33);
    }
    fitKeyframeToSourceAspect(nullptr, nullptr);
}

TEST_F(KeyframeSourceFit, TextIsFittedToTheKeyframeWidth) {
    Layer* text = layer(SOURCE_TEXT);
    Keyframe* k = keyframe(text);
    k->width = 300;
    k->height = 7;
    int32_t v1, v2, v3;
    int16_t box[4];
    // A direct rendering at the same width of 300 serves as the reference. Its size is copied
    // before the picture is freed.
    OpImage* rendered = renderLayerText(text, &v1, &v2, &v3, box, 1, 300, W);
    ASSERT_NE(rendered, nullptr);
    const int16_t renderedWidth = rendered->width, renderedHeight = rendered->height;
    opFreeImage(rendered);
    fitKeyframeToSourceAspect(text, k);
    // Text keeps its width and takes its height from the rendered lines, so the starting height of
    // 7 has no effect.
    EXPECT_EQ(k->width, 300);
    EXPECT_EQ(k->height, even(renderedHeight));
    k->width = 301;
    // Asking for the aspect also changes the keyframe: the width of 301 is lowered to 300. The
    // ratio uses the rendered height before it is made even.
    EXPECT_DOUBLE_EQ(getSourceAspect(text, k), double(renderedWidth) / renderedHeight);
    EXPECT_EQ(k->width, 300);
}

TEST_F(KeyframeSourceFit, AspectOfTheFittedSource) {
    Layer* clip = layer(SOURCE_CLIP);
    keyframe(clip)->width = 31;
    keyframe(clip)->height = 31;
    auto fit = hostFit(W, H, 1000, 31, 31);
    // For a clip the ratio is formed from the even sizes, while the still below uses the fitted
    // size before lowering.
    EXPECT_DOUBLE_EQ(getSourceAspect(clip, keyframe(clip)), double(even(fit.first)) / even(fit.second));
    EXPECT_EQ(keyframe(clip)->width, 31);  // a clip's keyframe is left alone

    Layer* still = layer(SOURCE_STILL);
    keyframe(still)->width = 241;
    keyframe(still)->height = 193;
    fit = hostFit(200, 100, stillAspect, 241, 193);
    EXPECT_DOUBLE_EQ(getSourceAspect(still, keyframe(still)), double(fit.first) / fit.second);
    // For a still the call also writes to the keyframe, lowering 241 x 193 to 240 x 192.
    EXPECT_EQ(keyframe(still)->width, 240);
    EXPECT_EQ(keyframe(still)->height, 192);

    Layer* missing = layer(SOURCE_ANIMATION);
    missing->animation = prefsNaming("/pics/none.png");
    // With no picture to measure, the answer falls back to a square 1.0.
    EXPECT_EQ(getSourceAspect(missing, keyframe(missing)), 1.0);
    EXPECT_EQ(getSourceAspect(layer(SOURCE_COLOUR), keyframe(projectLayerAt(lstCount(&project.layers) - 1))), 1.0);
    Layer* filter = layer(SOURCE_FILTER);
    keyframe(filter)->keepAspect = 1;
    // The filter also gets 1.0, and its keep-aspect flag is cleared by this query just as by the
    // fit.
    EXPECT_EQ(getSourceAspect(filter, keyframe(filter)), 1.0);
    EXPECT_EQ(keyframe(filter)->keepAspect, 0u);
    EXPECT_EQ(getSourceAspect(nullptr, nullptr), 1.0);
}

}  // namespace
