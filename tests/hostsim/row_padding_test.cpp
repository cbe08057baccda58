// Padded picture rows: every library of the stand-in host hands out the same
// pixels whether its pictures' rows are dense or padded, and new pictures
// are not cleared.
#include <gtest/gtest.h>

#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "common/test_media.h"
#include "host/fx.h"
#include "host/gx.h"
#include "host/tx.h"
#include "host/vg.h"
#include "host/vm.h"
#include "host/vt.h"

namespace {

// Runs a list of picture-making recipes twice each, once with 64 bytes of row padding and once
// with none, and compares the visible bytes of the two results. The padding is a host-wide setting
// read when a picture is allocated, so it has to be set before a recipe runs. Recipes build their
// inputs from a computed pattern or from media and clips set up by the fixture, and return a
// picture the caller frees, or null on failure. Two further tests check which paddings are
// accepted and what bytes a new picture holds.
constexpr int PADDING = 64;

// Steps by rowStep, not by width times pixelStep, since the two differ as soon as rows are padded.
uint8_t* rowOf(OpImage* p, int y) { return static_cast<uint8_t*>(p->data) + size_t(y) * size_t(p->rowStep); }

// Every pixel's bytes, row after row, without the rows' padding.
std::vector<uint8_t> pixelBytes(OpImage* p) {
    std::vector<uint8_t> bytes;
    // Padding bytes must stay out of the comparison: they are no part of the picture, and their
    // number differs between the two runs.
    const size_t rowBytes = size_t(p->width) * size_t(p->pixelStep);
    for (int y = 0; y < p->height; ++y) bytes.insert(bytes.end(), rowOf(p, y), rowOf(p, y) + rowBytes);
    return bytes;
}

// A picture whose every byte tells its place.
OpImage* patterned(int width, int height, int kind) {
    OpImage* p = opAllocImage(width, height, kind, OP_ALLOC_PLAIN);
    if (!p) return nullptr;
    const int rowBytes = width * p->pixelStep;
    // Stops at the visible bytes, so padding keeps whatever the allocation left there. Values wrap
    // at 256: row 3, byte 5 gives 35 + 93 + 1 = 129.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < rowBytes; ++x) rowOf(p, y)[x] = uint8_t(x * 7 + y * 31 + 1);
    // A colour pixel's first byte is its alpha. Two columns in three become opaque; the others
    // vary with x, wrapping at 256: column 3 gets 120, column 6 gets 240, column 9 gets 104.
    if (kind == OP_KIND_COLOUR)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) rowOf(p, y)[4 * x] = uint8_t(x % 3 ? 255 : x * 40);  // alpha
    return p;
}

class RowPadding : public HostTest {
protected:
    // The settings and media files are all prepared before loadHost, which comes last so that the
    // host starts with them in place.
    void SetUp() override {
        HostTest::SetUp();
        hostJson["frame"] = {{"width", 40}, {"height", 30}, {"aspect", 1000}};
        // Half the frame's 30 lines, as two fields make up one frame.
        hostJson["renderField"] = {{"width", 40}, {"height", 15}, {"aspect", 1000}};
        makeFolders(homePath("/media"));
        cv::Mat still(9, 13, CV_8UC3);
        cv::randu(still, 0, 255);
        cv::imwrite(homePath("/media/still.png"), still);
        writePngSequence(homePath("/media/seq"), 2, 0, {cv::Scalar(20, 120, 220), cv::Scalar(200, 90, 10)}, 40, 30);
        hostJson["clips"] = nlohmann::json::array(
            {clipEntry(0x10, 4, 0, 0, {{"kind", "pattern"}}),
             clipEntry(0x11, 2, 4, 0, {{"kind", "sequence"}, {"pattern", homePath("/media/seq%02d.png")}})});
        loadHost();
    }
};

struct Maker {
    const char* name;
    std::function<OpImage*()> make;
};

// The caller owns the returned field; when the read fails it is freed here and null is returned.
OpImage* readField(int32_t fieldNumber) {
    OpImage* field = opAllocImage(-1, -1, OP_KIND_COLOUR, OP_ALLOC_FIELD);
    if (field && vmGetField(vmOpen(0, 0), field, 0, fieldNumber) != 0) {
        opFreeImage(field);
        return nullptr;
    }
    return field;
}

OpImage* composed(bool scale) {
    OpImage* source = patterned(9, 7, OP_KIND_COLOUR);
    // The destination carries the pattern too, so pixels the source doesn't cover have known
    // values and can be compared.
    OpImage* destination = patterned(20, 16, OP_KIND_COLOUR);
    int result = scale ? fxScaleSP(source, destination, 2.5, 1.0, 1.7, 1.3, 0)
                       : fxComposeSP(source, destination, 3.0, -2.0, 180.0, 1);
    opFreeImage(source);
    if (result != 0) {
        opFreeImage(destination);
        return nullptr;
    }
    return destination;
}

OpImage* text(bool box) {
    static const char16_t words[] = u"Row Ag";
    TitleStyle* style = vtAllocSaveStyle();
    VtTextRequest request{};
    request.size = sizeof request;
    request.text = words;
    request.percent = 100;
    request.mode = 1;
    request.style = style;
    if (box) hsSetTitleBoxSize(11, 5);
    OpImage* picture = vtTextImageStyle(&request);
    // The box size is host-wide state, so it is put back to 0 x 0 before returning; otherwise a
    // later plain text would inherit the 11 x 5 box.
    hsSetTitleBoxSize(0, 0);
    vtFreeSaveStyle(style);
    return picture;
}

std::vector<Maker> makers() {
    // Static because the recipes capture nothing and pass its address on after this function has
    // returned.
    static TexturePrefs still;
    still = prefsNaming("/media/still.png");
    return {
        {"a new picture filled by the fill library",
         [] {
             OpImage* p = opAllocImage(13, 5, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
             // The fill has to reach every pixel, since a new picture isn't cleared and a missed
             // one would keep its old bytes.
             if (p) gxSetImage(p, 0x51A0B0C0u, 0);
             return p;
         }},
        {"a copy",
         [] {
             OpImage* source = patterned(13, 5, OP_KIND_COLOUR);
             OpImage* copy = opCloneImage(source, 0);
             opFreeImage(source);
             return copy;
         }},
        {"a scaled-down colour picture",
         [] {
             OpImage* source = patterned(31, 23, OP_KIND_COLOUR);
             OpImage* scaled = opAllocImage(12, 9, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
             opScaleImage(source, scaled, 0);
             opFreeImage(source);
             return scaled;
         }},
        {"a scaled-up mask",
         [] {
             OpImage* source = patterned(7, 5, OP_KIND_MASK);
             OpImage* scaled = opAllocImage(17, 11, OP_KIND_MASK, OP_ALLOC_PLAIN);
             opScaleImage(source, scaled, 0);
             opFreeImage(source);
             return scaled;
         }},
        {"a frame woven from two fields, de-interlaced",
         [] {
             OpImage* first = patterned(40, 15, OP_KIND_COLOUR);
             OpImage* second = patterned(40, 15, OP_KIND_COLOUR);
             // The two fields are otherwise identical; this byte, 129 in the pattern, becomes 119
             // so that they differ in one place.
             rowOf(second, 3)[5] = 0x77;
             OpImage* frame = opMakeFrame(first, second, 0, 0);
             opFreeImage(first);
             opFreeImage(second);
             if (frame) opDeInterlace(frame, 0, 0);
             return frame;
         }},
        {"a field of a frame",
         [] {
             OpImage* frame = patterned(40, 30, OP_KIND_COLOUR);
             OpImage* field = opMakeField(frame, 0, 1);
             opFreeImage(frame);
             return field;
         }},
        {"a field of a frame of another pixel aspect",
         [] {
             OpImage* frame = patterned(50, 30, OP_KIND_COLOUR);
             // 50 pixels at aspect 800 span as much as 40 at 1000 (both 40000), so the width has
             // to be resampled to reach a 40-wide field.
             frame->aspect = 800;
             OpImage* field = opMakeField(frame, 0, 0);
             opFreeImage(frame);
             return field;
         }},
        {"GUI pixels converted",
         [] {
             static uint32_t argb[3 * 2] = {0xFFFFFFFFu, 0x80102030u, 0xFF00FF00u,
                                            0x00000000u, 0xFF804020u, 0x40FFFFFFu};
             OpImage* header = opAllocImage(3, 2, OP_KIND_GUI, OP_ALLOC_GUI_HEADER);
             header->data = argb;
             OpImage* colour = opConvertImage(header, OP_KIND_COLOUR, 1);
             // The pixels belong to the static array, so the header lets go of them before it is
             // freed.
             header->data = nullptr;
             opFreeImage(header);
             return colour;
         }},
        {"a picture placed by the composition library", [] { return composed(false); }},
        {"a picture scaled by the composition library", [] { return composed(true); }},
        {"a text", [] { return text(false); }},
        {"a text drawn as a box", [] { return text(true); }},
        {"a still decoded", [] { return txGetOpImage(&still, OP_KIND_COLOUR, 0); }},
        {"a still from the texture cache", [] { return txGetOpImage(&still, OP_KIND_COLOUR, 0); }},
        {"a mask texture", [] { return txGetOpImage(&still, OP_KIND_MASK, 0); }},
        {"a test-pattern field of the video store", [] { return readField(3); }},
        {"a field of an image sequence in the video store", [] { return readField(2 * 5 + 1); }},
    };
}

TEST_F(RowPadding, EveryLibraryGivesTheSamePixelsWithPaddedRows) {
    for (const Maker& maker : makers()) {
        SCOPED_TRACE(maker.name);
        // Padded first, so that the texture cache is filled from a padded picture.
        ASSERT_TRUE(hsSetRowPadding(PADDING));
        OpImage* padded = maker.make();
        // Affects only pictures allocated from here on; the padded one keeps its row step, as
        // checked below.
        ASSERT_TRUE(hsSetRowPadding(0));
        OpImage* dense = maker.make();
        ASSERT_NE(padded, nullptr);
        ASSERT_NE(dense, nullptr);
        EXPECT_EQ(dense->rowStep, dense->width * dense->pixelStep);
        // For a colour picture 13 wide, 52 bytes dense and 116 padded.
        EXPECT_EQ(padded->rowStep, padded->width * padded->pixelStep + PADDING);
        ASSERT_EQ(padded->width, dense->width);
        ASSERT_EQ(padded->height, dense->height);
        // Compared as a plain truth value, so a failure doesn't print both byte arrays.
        EXPECT_TRUE(pixelBytes(padded) == pixelBytes(dense));
        opFreeImage(padded);
        opFreeImage(dense);
    }
}

TEST_F(RowPadding, PaddingIsAMultipleOfFourWithinALimit) {
    // -4 is negative, 2 and 6 aren't multiples of four, 1025 is just over the limit, and 2048 is a
    // multiple of four but too large.
    for (int refused : {-4, 2, 6, 1025, 2048}) EXPECT_FALSE(hsSetRowPadding(refused)) << refused;
    // A refused value leaves the earlier setting in force.
    EXPECT_EQ(hsRowPadding(), 0);
    ASSERT_TRUE(hsSetRowPadding(1024));
    // A row that would pass the 16-bit row step is padded less.
    OpImage* wide = opAllocImage(8000, 2, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    ASSERT_NE(wide, nullptr);
    // 8000 pixels take 32000 bytes; the full 1024 would make 33024, past 32767, so at most 764
    // bytes of padding fit in steps of four.
    EXPECT_GE(wide->rowStep, 32000);
    EXPECT_LE(wide->rowStep, 32767);
    EXPECT_EQ(wide->rowStep % 4, 0);
    opFreeImage(wide);
    // A header's pixels are the caller's: its rows stay dense.
    OpImage* header = opAllocImage(10, 4, OP_KIND_COLOUR, OP_ALLOC_HEADER);
    ASSERT_NE(header, nullptr);
    // 10 pixels of 4 bytes, although the padding of 1024 is still set.
    EXPECT_EQ(header->rowStep, 40);
    opFreeImage(header);
}

TEST_F(RowPadding, NewPicturesAreNotCleared) {
    if (!hsFillsNewPictures()) GTEST_SKIP() << "only the test build fills new pictures";
    // A zero fill byte couldn't be told from cleared memory.
    ASSERT_NE(hsNewPictureByte(), 0);
    ASSERT_TRUE(hsSetRowPadding(8));
    for (int kind : {OP_KIND_COLOUR, OP_KIND_MASK, OP_KIND_WORD16}) {
        OpImage* p = opAllocImage(5, 3, kind, OP_ALLOC_PLAIN);
        ASSERT_NE(p, nullptr);
        const uint8_t* bytes = static_cast<const uint8_t*>(p->data);
        // Covers the padding as well: a colour picture has rows of 5 * 4 + 8 = 28 bytes, 84 in
        // all.
        for (int i = 0; i < p->rowStep * p->height; ++i)
            ASSERT_EQ(bytes[i], hsNewPictureByte()) << "kind " << kind << " byte " << i;
        opFreeImage(p);
    }
}

}  // namespace
