// The stand-in's title library: real text through FreeType and fontconfig.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/fixture.h"
#include "host/vt.h"
#include "model/project.h"

namespace {

// Renders short texts through the title library and checks the pictures and the metrics written
// back into the request. The fixture holds one style that render() passes by pointer to each
// request, so a test sets the style first, renders, then reads picture and request together. Each
// Rendering owns its picture and frees it at scope end, so it is filled once and not copied; a
// null picture, the sign of a refused request, is skipped.
struct Rendering {
    OpImage* picture = nullptr;
    VtTextRequest request{};
    ~Rendering() {
        if (picture) opFreeImage(picture);
    }
};

class TitleLibraryTest : public HostTest {
protected:
    // Shared by all renders of a test: a changed field affects only later calls, since finished
    // pictures hold their own pixels.
    TitleStyle style;
    void SetUp() override {
        HostTest::SetUp();
        initTitleStyle(&style);
    }
    // The request is zeroed first so that metrics read afterwards come from this call. It keeps
    // pointers to the text, the font name and the fixture's style, so these must outlive it;
    // string literals do.
    void render(Rendering* out, const char16_t* text, const char16_t* font, uint32_t percent) {
        std::memset(&out->request, 0, sizeof out->request);
        out->request.size = sizeof out->request;
        out->request.text = text;
        out->request.fontName = font;
        out->request.percent = percent;
        out->request.mode = 1;
        out->request.style = &style;
        out->picture = vtTextImageStyle(&out->request);
    }
    void setStyle(int offset, uint32_t value) { writeRecordU32(style.bytes, offset, value); }
};

uint32_t pixel(const OpImage* p, int x, int y) {
    // rowStep counts bytes, so the row is found on a byte pointer before the cast to 32-bit words.
    // With a rowStep of 64, pixel (3, 2) lies at byte 2 * 64 + 3 * 4 = 140.
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(p->data) + size_t(y) * size_t(p->rowStep))[x];
}

// Every pixel, row after row, without the rows' padding.
std::vector<uint32_t> pixels(const OpImage* p) {
    std::vector<uint32_t> all;
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) all.push_back(pixel(p, x, y));
    return all;
}

TEST_F(TitleLibraryTest, TheInkOfAnIStandsOnTheBaselineInTheMiddle) {
    // Without an outline the ink box holds the bare stem, which the width and height limits below
    // rely on.
    setStyle(TITLE_STYLE_OUTLINE_WIDTH, 0);
    setStyle(TITLE_STYLE_FACE_COLOUR, 0x515AF0FFu);  // opaque red
    Rendering r;
    render(&r, u"I", u"DejaVu Sans", 100);
    ASSERT_NE(r.picture, nullptr);
    const OpImage* p = r.picture;
    EXPECT_EQ(p->kind, uint32_t(OP_KIND_COLOUR));
    // 32 pixels at 100 percent: DejaVu Sans's line is about 38 pixels high.
    EXPECT_GE(p->height, 34);
    EXPECT_LE(p->height, 42);
    const int baseline = r.request.baseline;
    EXPECT_EQ(r.request.ascent + r.request.descent, p->height);
    EXPECT_GT(baseline, p->height / 2);
    // The ink box: a narrow stem whose foot is on the baseline and whose top
    // is at the cap height (about 0.73 of 32).
    const int16_t* box = r.request.inkBox;
    // The box is x, y, width, height, so y + height is the first row below the ink, and that row
    // must be the baseline itself.
    EXPECT_EQ(box[1] + box[3], baseline);
    // 0.73 * 32 is about 23.4, hence 23 give or take 2.
    EXPECT_NEAR(box[3], 23, 2);
    EXPECT_LE(box[2], 6);
    EXPECT_NEAR(box[0] + box[2] / 2.0, p->width / 2.0, 2.0);
    // Inside the stem the letters' colour, outside transparent black.
    const int stemX = box[0] + box[2] / 2;
    // Ten rows up is well inside a stem about 23 high, two up is just above its foot, and two down
    // is already below the letter.
    EXPECT_EQ(pixel(p, stemX, baseline - 10), 0x515AF0FFu);
    EXPECT_EQ(pixel(p, stemX, baseline - 2), 0x515AF0FFu);
    EXPECT_EQ(pixel(p, stemX, baseline + 2), 0x10808000u);
    EXPECT_EQ(pixel(p, 0, 0), 0x10808000u);
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) {
            // Right and bottom edges are exclusive: x = 10 with width 4 covers columns 10 to 13.
            bool inBox = x >= box[0] && x < box[0] + box[2] && y >= box[1] && y < box[1] + box[3];
            if (!inBox) {
                // The low byte is the alpha, so faint smoothed edges must lie inside the box too.
                ASSERT_EQ(pixel(p, x, y) & 0xFF, 0u) << "ink outside the box at " << x << "," << y;
            }
        }
}

TEST_F(TitleLibraryTest, TheOutlineSurroundsTheLetters) {
    Rendering r;
    render(&r, u"I", u"DejaVu Sans", 100);  // the default style: 2 pixels of black at alpha 153
    ASSERT_NE(r.picture, nullptr);
    const int16_t* box = r.request.inkBox;
    const int stemX = box[0] + box[2] / 2, middle = r.request.baseline - 10;
    EXPECT_EQ(pixel(r.picture, stemX, middle), 0xEB8080FFu) << "white letters";
    // Beside the stem on both sides: the outline's own colour and alpha.
    int left = 0, right = 0;
    for (int x = 0; x < r.picture->width; ++x)
        if (pixel(r.picture, x, middle) == 0x10808099u) {
            // The conditional picks which counter is incremented. Only exact matches count (0x99
            // is alpha 153), so blended edge pixels are left out and one match a side is enough.
            ++(x < stemX ? left : right);
        }
    EXPECT_GE(left, 1);
    EXPECT_GE(right, 1);
    EXPECT_GE(r.request.inkBox[2], 6) << "the outline widens the ink";
}

TEST_F(TitleLibraryTest, SizeFollowsThePercentAndTheStyleHeight) {
    setStyle(TITLE_STYLE_OUTLINE_WIDTH, 0);
    Rendering normal, doubled, tall;
    render(&normal, u"Hello", u"DejaVu Sans", 100);
    render(&doubled, u"Hello", u"DejaVu Sans", 200);
    // 32 pixels at 200 percent and 64 at 100 percent both come to 64, so these two pictures must
    // agree exactly, while doubling the first is only compared within a few pixels.
    setStyle(TITLE_STYLE_HEIGHT, 64);
    render(&tall, u"Hello", u"DejaVu Sans", 100);
    ASSERT_NE(normal.picture, nullptr);
    ASSERT_NE(doubled.picture, nullptr);
    ASSERT_NE(tall.picture, nullptr);
    EXPECT_NEAR(doubled.picture->width, 2 * normal.picture->width, 6);
    EXPECT_NEAR(doubled.request.ascent, 2 * normal.request.ascent, 2);
    EXPECT_EQ(tall.picture->width, doubled.picture->width);
    EXPECT_EQ(tall.picture->height, doubled.picture->height);
}

TEST_F(TitleLibraryTest, AnUnknownFontFallsBackToDejaVuSans) {
    Rendering known, unknown, serif;
    render(&known, u"Ag", u"DejaVu Sans", 100);
    render(&unknown, u"Ag", u"No Such Family 42", 100);
    render(&serif, u"Ag", u"DejaVu Serif", 100);
    ASSERT_NE(known.picture, nullptr);
    ASSERT_NE(unknown.picture, nullptr);
    ASSERT_NE(serif.picture, nullptr);
    // Equal sizes are required first, because the flat pixel lists compared next no longer show
    // where rows end.
    ASSERT_EQ(known.picture->width, unknown.picture->width);
    ASSERT_EQ(known.picture->height, unknown.picture->height);
    EXPECT_EQ(pixels(known.picture), pixels(unknown.picture));
    // Without this check, a library that drew everything in DejaVu Sans would pass the comparison
    // above.
    bool differs = serif.picture->width != known.picture->width || serif.picture->height != known.picture->height ||
                   pixels(known.picture) != pixels(serif.picture);
    EXPECT_TRUE(differs) << "another installed family is used when asked for";
}

TEST_F(TitleLibraryTest, NothingToRenderGivesNull) {
    Rendering empty, zero, huge, failed, badSize;
    render(&empty, u"", u"DejaVu Sans", 100);
    render(&zero, u"Text", u"DejaVu Sans", 0);
    render(&huge, u"Text", u"DejaVu Sans", 100000);
    // The 1 counts from here, not from the start of the test: the next call fails although three
    // came before it.
    hsFailCall("vtTextImageStyle", 1);
    render(&failed, u"Text", u"DejaVu Sans", 100);
    EXPECT_EQ(empty.picture, nullptr);
    EXPECT_EQ(zero.picture, nullptr);
    EXPECT_EQ(huge.picture, nullptr);
    EXPECT_EQ(failed.picture, nullptr);
    // Called directly, because render() would fill in the right size.
    badSize.request.size = 12;
    EXPECT_EQ(vtTextImageStyle(&badSize.request), nullptr);
    EXPECT_EQ(vtTextImageStyle(nullptr), nullptr);
}

// Unlike the empty text, spaces take up width: a picture is made, but its ink box is 0 wide. The
// null font name must be accepted as well.
TEST_F(TitleLibraryTest, SpacesAloneGiveATransparentPicture) {
    Rendering r;
    render(&r, u"   ", nullptr, 100);
    ASSERT_NE(r.picture, nullptr);
    EXPECT_GT(r.picture->width, 4);
    for (uint32_t word : pixels(r.picture)) ASSERT_EQ(word, 0x10808000u);
    EXPECT_EQ(r.request.inkBox[2], 0);
}

// A text drawn before is handed out again as it was drawn, but only while
// nothing that shapes it changed: each change below must show in the
// picture or its metrics, also when changed back and forth.
TEST_F(TitleLibraryTest, AKeptTextFollowsEveryChangeThatShapesIt) {
    // Look 0 is the base and look 1 repeats it. Looks 2 to 7 each change one thing: percent,
    // height, face colour, outline, text, font. Look 8 returns to the base. The checks below use
    // these positions, so a new look belongs between 5 and the last.
    struct Look {
        const char16_t* text;
        const char16_t* font;
        uint32_t percent, height, face, outline;
    } looks[] = {
        {u"Ag", u"DejaVu Sans", 100, 32, 0x515AF0FFu, 2}, {u"Ag", u"DejaVu Sans", 100, 32, 0x515AF0FFu, 2},
        {u"Ag", u"DejaVu Sans", 150, 32, 0x515AF0FFu, 2}, {u"Ag", u"DejaVu Sans", 100, 40, 0x515AF0FFu, 2},
        {u"Ag", u"DejaVu Sans", 100, 32, 0x29F06EFFu, 2}, {u"Ag", u"DejaVu Sans", 100, 32, 0x515AF0FFu, 0},
        {u"Ax", u"DejaVu Sans", 100, 32, 0x515AF0FFu, 2}, {u"Ag", u"DejaVu Serif", 100, 32, 0x515AF0FFu, 2},
        {u"Ag", u"DejaVu Sans", 100, 32, 0x515AF0FFu, 2},
    };
    std::vector<std::vector<uint32_t>> pictures;
    std::vector<std::vector<int>> metrics;
    for (const Look& look : looks) {
        // All three fields are set for every look, so nothing carries over from the one before.
        setStyle(TITLE_STYLE_HEIGHT, look.height);
        setStyle(TITLE_STYLE_FACE_COLOUR, look.face);
        setStyle(TITLE_STYLE_OUTLINE_WIDTH, look.outline);
        Rendering r;
        render(&r, look.text, look.font, look.percent);
        ASSERT_NE(r.picture, nullptr);
        std::vector<uint32_t> words;
        for (int y = 0; y < r.picture->height; ++y)
            for (int x = 0; x < r.picture->width; ++x) words.push_back(pixel(r.picture, x, y));
        // The words are copied because the picture is freed at the end of each pass.
        pictures.push_back(words);
        // Width and height are kept here because the flat word list loses the picture's shape.
        metrics.push_back({r.picture->width, r.picture->height, r.request.baseline, r.request.ascent, r.request.descent,
                           r.request.inkBox[0], r.request.inkBox[1], r.request.inkBox[2], r.request.inkBox[3]});
    }
    const size_t last = pictures.size() - 1;
    for (size_t i : {size_t(1), last}) {
        EXPECT_EQ(pictures[i], pictures[0]) << "look " << i;
        EXPECT_EQ(metrics[i], metrics[0]) << "look " << i;
    }
    // Either difference is enough, as a change may show in the pixels or only in the metrics.
    for (size_t i = 2; i < last; ++i)
        EXPECT_TRUE(pictures[i] != pictures[0] || metrics[i] != metrics[0]) << "look " << i << " came out as look 0";
    // A face colour of its own shows in the picture itself.
    EXPECT_NE(std::find(pictures[4].begin(), pictures[4].end(), 0x29F06EFFu), pictures[4].end());
    // The base must lack this colour, or finding it in look 4 would prove nothing.
    EXPECT_EQ(std::find(pictures[0].begin(), pictures[0].end(), 0x29F06EFFu), pictures[0].end());
}

TEST_F(TitleLibraryTest, SavedStylesAreHandedOutAndBack) {
    TitleStyle* a = vtAllocSaveStyle();
    ASSERT_NE(a, nullptr);
    // Five bytes: the four letters and the zero that ends them.
    EXPECT_EQ(std::memcmp(a->bytes, "SAH1", 5), 0);
    EXPECT_EQ(readRecordU32(a->bytes, TITLE_STYLE_HEIGHT), 32u);
    EXPECT_EQ(hsLiveTitleStyles(), 1);
    hsFailCall("vtAllocSaveStyle", 1);
    EXPECT_EQ(vtAllocSaveStyle(), nullptr);
    vtFreeSaveStyle(a);
    // Freeing null must be harmless and leave the live count at 0 rather than take it below.
    vtFreeSaveStyle(nullptr);
    EXPECT_EQ(hsLiveTitleStyles(), 0);
}

}  // namespace
