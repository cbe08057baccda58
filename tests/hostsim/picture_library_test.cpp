// The stand-in host's picture library: allocation formats, copies, scaling,
// frames and fields, size fitting.
#include <opencv2/imgproc.hpp>

#include "common/fixture.h"
#include "host/op.h"
#include "hostsim/picture_memory.h"

namespace {

// Checks the calls that make, copy, resize, split and join pictures, often with pixel values
// derived from their position, so that a misplaced pixel shows. The tests hold raw OpImage
// pointers and reach pixels through wordAt for four-byte pixels and byteAt for masks; both step
// from row to row by rowStep, in bytes, because rows may carry padding. What a test allocates it
// gives back with opFreeImage, and hsLivePictures tells what is still alive. Planned failures,
// call counts, row padding and kept memory belong to the host, so the order of calls within a test
// matters.
uint32_t& wordAt(OpImage* p, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(p->data) + y * p->rowStep)[x];
}
uint8_t& byteAt(OpImage* p, int x, int y) { return static_cast<uint8_t*>(p->data)[y * p->rowStep + x]; }

class PictureLibrary : public HostTest {};

// A size of -1 by -1 asks for a default, which depends on the flags: 720x576 with 0, 360x144 with
// 4.
TEST_F(PictureLibrary, AllocationFormats) {
    struct Case {
        int width, height, kind, flags;
        int wantWidth, wantHeight, wantAspect, pixelStep;
        bool pixels;
    } cases[] = {
        {100, 50, 1, 0, 100, 50, 1067, 4, true},       {-1, -1, 1, 0, 720, 576, 1067, 4, true},  // project frame format
        {-1, -1, 1, 4, 360, 144, 1067, 4, true},                                                 // render field format
        {33, 7, 3, 0, 33, 7, 1067, 1, true},           {10, 10, 8, 0, 10, 10, 1067, 2, true},
        {64, 32, 1, 8, 64, 32, 1067, 4, false},         // header only
        {16, 16, 0x62, 0x108, 16, 16, 1000, 4, false},  // the screen aspect
    };
    for (const Case& c : cases) {
        OpImage* p = opAllocImage(c.width, c.height, c.kind, c.flags);
        ASSERT_NE(p, nullptr) << c.width << "x" << c.height << " flags " << c.flags;
        EXPECT_EQ(p->width, c.wantWidth);
        EXPECT_EQ(p->height, c.wantHeight);
        EXPECT_EQ(p->kind, uint32_t(c.kind));
        EXPECT_EQ(p->aspect, c.wantAspect);
        EXPECT_EQ(p->pixelStep, c.pixelStep);
        // Padding is added just where there is pixel memory: the 33 wide mask has rows of 33 bytes
        // plus padding, the 64 wide header rows of exactly 64 x 4 = 256.
        EXPECT_EQ(p->rowStep, c.pixelStep * c.wantWidth + (c.pixels ? hsRowPadding() : 0));
        EXPECT_EQ(p->data != nullptr, c.pixels);
        opFreeImage(p);
    }
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(PictureLibrary, RefusesImpossibleSizes) {
    EXPECT_EQ(opAllocImage(0, 10, 1, 0), nullptr);
    EXPECT_EQ(opAllocImage(10, -5, 1, 0), nullptr);
    EXPECT_EQ(opAllocImage(10, 10, 77, 0), nullptr);
    EXPECT_EQ(opAllocImage(10, 10, 1, 0x108), nullptr);  // GUI header needs kind 0x62
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(PictureLibrary, HeaderOnlyPictureLeavesCallerMemoryAlone) {
    uint32_t own[4] = {1, 2, 3, 4};
    // Flag 8 gives a header without pixels and with unpadded rows of 2 x 4 = 8 bytes, which suits
    // the dense array own: pixel (1, 1) is two words plus one in, own[3].
    OpImage* p = opAllocImage(2, 2, 1, 8);
    ASSERT_NE(p, nullptr);
    p->data = own;
    EXPECT_EQ(wordAt(p, 1, 1), 4u);
    // The array is on the stack, so the picture must let go of it before it is freed.
    p->data = nullptr;
    opFreeImage(p);  // ASan would catch a free of `own`
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(PictureLibrary, CloneCopiesEverything) {
    OpImage* p = opAllocImage(5, 3, 1, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) wordAt(p, x, y) = uint32_t(y * 100 + x);
    // A new picture gets 1067, so another value shows that the clone takes its aspect from the
    // source and not from the allocation.
    p->aspect = 1500;
    OpImage* c = opCloneImage(p, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->data, p->data);
    EXPECT_EQ(c->aspect, 1500);
    EXPECT_EQ(wordAt(c, 4, 2), 204u);
    opFreeImage(p);
    opFreeImage(c);
}

TEST_F(PictureLibrary, ScaleResamplesColourAndMasks) {
    // A 4x4 colour picture of two halves, scaled down to 2x2 and up to 8x8.
    OpImage* src = opAllocImage(4, 4, 1, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) wordAt(src, x, y) = x < 2 ? 0x10808000u : 0xEB8080FFu;
    OpImage* small = opAllocImage(2, 2, 1, 0);
    ASSERT_EQ(opScaleImage(src, small, 0), 0);
    // Each small pixel covers a 2x2 block of one colour, so the result is exact and needs no
    // tolerance.
    EXPECT_EQ(wordAt(small, 0, 0), 0x10808000u);
    EXPECT_EQ(wordAt(small, 1, 1), 0xEB8080FFu);
    OpImage* big = opAllocImage(8, 8, 1, 0);
    ASSERT_EQ(opScaleImage(src, big, 0), 0);
    EXPECT_EQ(wordAt(big, 0, 0), 0x10808000u);
    EXPECT_EQ(wordAt(big, 7, 7), 0xEB8080FFu);

    OpImage* mask = opAllocImage(3, 3, 3, 0);
    for (int i = 0; i < 9; ++i) byteAt(mask, i % 3, i / 3) = 255;
    OpImage* mask6 = opAllocImage(6, 6, 3, 0);
    ASSERT_EQ(opScaleImage(mask, mask6, 0), 0);
    EXPECT_EQ(byteAt(mask6, 0, 0), 255);
    EXPECT_EQ(byteAt(mask6, 5, 5), 255);

    EXPECT_EQ(opScaleImage(src, mask6, 0), -1);  // kinds differ
    hsFailCall("opScaleImage", 1);
    EXPECT_EQ(opScaleImage(src, small, 0), -1);
    for (OpImage* p : {src, small, big, mask, mask6}) opFreeImage(p);
}

// A freed picture's memory serves the next picture of the same size (and
// only of that size), starting as every new picture does; the memory kept
// stays within its bound however many pictures come and go.
TEST_F(PictureLibrary, FreedPictureMemoryServesTheNextPictureOfItsSize) {
    const int live = hsLivePictures();
    OpImage* first = opAllocImage(100, 50, OP_KIND_COLOUR, 0);
    ASSERT_NE(first, nullptr);
    void* memory = first->data;
    wordAt(first, 3, 3) = 0x12345678u;
    opFreeImage(first);
    // Asked for while the freed block is waiting to be used again, so it is the one extra column
    // that keeps the block from being taken.
    OpImage* other = opAllocImage(101, 50, OP_KIND_COLOUR, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->data, memory) << "another size takes other memory";
    OpImage* again = opAllocImage(100, 50, OP_KIND_COLOUR, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->data, memory);
    if (hsFillsNewPictures()) {
        // Bytes 12 to 15 of row 3 are the word written at (3, 3) above, so this shows that reused
        // memory is filled afresh.
        EXPECT_EQ(byteAt(again, 12, 3), hsNewPictureByte());
    }
    opFreeImage(other);
    opFreeImage(again);
    EXPECT_EQ(hsLivePictures(), live);

    // 200 pictures of 200 sizes alive at once, then freed: a bounded few kept.
    std::vector<OpImage*> many;
    // Widths 65 to 264 give 200 different sizes, so none of the freed blocks could stand in for
    // another.
    for (int i = 1; i <= 200; ++i) many.push_back(opAllocImage(64 + i, 64, OP_KIND_COLOUR, 0));
    for (OpImage* p : many) opFreeImage(p);
    EXPECT_LE(keptPixelBlocks(), 48u);
    // Large ones: no more than 256 MB kept.
    many.clear();
    // These 40 pictures stay below the limit of 48 blocks but hold about 344 MB of pixels together
    // (the first has 2048 x 1080 x 4 bytes, about 8.4 MB), so here the limit in bytes must act.
    for (int i = 0; i < 40; ++i) many.push_back(opAllocImage(2048 + 2 * i, 1080, OP_KIND_COLOUR, 0));
    for (OpImage* p : many) opFreeImage(p);
    EXPECT_LE(keptPixelBytes(), size_t(256) << 20);
    EXPECT_GT(keptPixelBytes(), 0u);
}

TEST_F(PictureLibrary, SameSizeScaleCopiesEveryPixelBetweenRowSteps) {
    // Padding applies to pictures allocated afterwards: this one has rows of 37 x 4 + 12 = 160
    // bytes, the next one rows of 148. Copying the memory as one block would shift each further
    // row by another 12 bytes.
    ASSERT_TRUE(hsSetRowPadding(12));
    OpImage* padded = opAllocImage(37, 300, OP_KIND_COLOUR, 0);
    hsSetRowPadding(0);
    OpImage* dense = opAllocImage(37, 300, OP_KIND_COLOUR, 0);
    ASSERT_NE(padded, nullptr);
    ASSERT_NE(dense, nullptr);
    // The multiplier is odd, so different positions give different words modulo 2^32 and a pixel
    // from elsewhere can't pass.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 37; ++x) wordAt(padded, x, y) = uint32_t(y * 37 + x) * 2654435761u;
    ASSERT_EQ(opScaleImage(padded, dense, 0), 0);
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 37; ++x)
            if (wordAt(dense, x, y) != uint32_t(y * 37 + x) * 2654435761u) ++wrong;
    EXPECT_EQ(wrong, 0);
    opFreeImage(padded);
    opFreeImage(dense);
}

TEST_F(PictureLibrary, FrameAndFieldRoundTripBothParities) {
    OpImage* frame = opAllocImage(6, 8, 1, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) wordAt(frame, x, y) = uint32_t(y << 8 | x);
    OpImage* even = opMakeField(frame, 0, 0);
    OpImage* odd = opMakeField(frame, 0, 1);
    ASSERT_NE(even, nullptr);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(even->height, 4);
    EXPECT_EQ(odd->height, 4);
    // Field row y is frame row 2y for parity 0 and 2y + 1 for parity 1, so row 2 of odd is frame
    // row 5.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(wordAt(even, 3, y), uint32_t((2 * y) << 8 | 3));
        EXPECT_EQ(wordAt(odd, 3, y), uint32_t((2 * y + 1) << 8 | 3));
    }
    OpImage* woven = opMakeFrame(even, odd, 0, 0);
    ASSERT_NE(woven, nullptr);
    ASSERT_EQ(woven->height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(wordAt(woven, x, y), wordAt(frame, x, y));
    OpImage* swapped = opMakeFrame(odd, even, 0, 0);  // the first argument's rows come first
    EXPECT_EQ(wordAt(swapped, 0, 0), wordAt(frame, 0, 1));
    for (OpImage* p : {frame, even, odd, woven, swapped}) opFreeImage(p);
}

// A frame of another pixel aspect becomes fields of the project's (720x576 at
// 1067): one of the project's size keeps its rows, another is resampled to it.
TEST_F(PictureLibrary, FieldsOfAFrameOfAnotherAspectTakeTheProjectFormat) {
    struct Case {
        int width, height;
    } cases[] = {{720, 576}, {360, 288}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        OpImage* frame = opAllocImage(c.width, c.height, OP_KIND_COLOUR, 0);
        ASSERT_NE(frame, nullptr);
        frame->aspect = 1000;
        cv::Mat rgba(c.height, c.width, CV_8UC4);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t word = uint32_t(x * 7 + y * 13) * 2654435761u;
                wordAt(frame, x, y) = word;
                rgba.at<uint32_t>(y, x) = word;
            }
        cv::Mat reference;
        // The whole frame is resampled first and split afterwards: field row y is row 2y + parity
        // of this reference. Resampling a single field would mix other rows. For the 720x576 case
        // the resize changes no pixel.
        cv::resize(rgba, reference, cv::Size(720, 576), 0, 0, cv::INTER_LINEAR);
        for (int parity = 0; parity < 2; ++parity) {
            OpImage* field = opMakeField(frame, 0, parity);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->width, 720);
            EXPECT_EQ(field->height, 288);
            EXPECT_EQ(field->aspect, 1067);
            int wrong = 0;
            for (int y = 0; y < 288; ++y)
                for (int x = 0; x < 720; ++x)
                    if (wordAt(field, x, y) != reference.at<uint32_t>(2 * y + parity, x)) ++wrong;
            EXPECT_EQ(wrong, 0);
            opFreeImage(field);
        }
        opFreeImage(frame);
    }
}

// In a mask one pixel wide a row is a single byte. With these arguments rows 0 and 2 are kept and
// rows 1 and 3 are rebuilt from them, so both 200s must vanish.
TEST_F(PictureLibrary, DeInterlaceReplacesSecondFieldRows) {
    OpImage* frame = opAllocImage(1, 4, 3, 0);
    uint8_t rows[4] = {10, 200, 30, 200};
    for (int y = 0; y < 4; ++y) byteAt(frame, 0, y) = rows[y];
    ASSERT_EQ(opDeInterlace(frame, 0, 0), 0);
    EXPECT_EQ(byteAt(frame, 0, 0), 10);
    EXPECT_EQ(byteAt(frame, 0, 1), 20);  // mean of 10 and 30
    EXPECT_EQ(byteAt(frame, 0, 3), 30);  // last row copies the row above
    opFreeImage(frame);
}

TEST_F(PictureLibrary, CalcDimsKeepsTheShapeWithinTheMaximum) {
    struct Case {
        int16_t w, h;
        int srcAspect, maxW, maxH, dstAspect;
        int16_t wantW, wantH;
    } cases[] = {
        {200, 100, 1000, 100, 100, 1000, 100, 50},  // wide into a square
        {100, 200, 1000, 100, 100, 1000, 50, 100},  // tall into a square
        {10, 10, 1000, 300, 200, 1000, 200, 200},   // grows to fit
        {720, 576, 1067, 1920, 1080, 1000, 1440, 1080},
        {100, 100, 2000, 400, 400, 1000, 400, 200},  // wide pixels show twice as wide
    };
    for (const Case& c : cases) {
        int16_t w = c.w, h = c.h;
        opCalcDims(&w, &h, c.srcAspect, c.maxW, c.maxH, c.dstAspect, 4);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
        EXPECT_LE(w, c.maxW);
        EXPECT_LE(h, c.maxH);
    }
}

TEST_F(PictureLibrary, ConvertTurnsGuiPixelsIntoColourWords) {
    // GUI pixels carry alpha in the top byte, colour words in the lowest, so 0x80 moves from one
    // end to the other. White gets luma 0xEB and black 0x10, both with neutral 0x80 colour bytes.
    uint32_t argb[2] = {0xFFFFFFFFu, 0x80000000u};  // opaque white, half-transparent black
    OpImage* header = opAllocImage(2, 1, 0x62, 0x108);
    header->data = argb;
    OpImage* colour = opConvertImage(header, 1, 1);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->kind, 1u);
    EXPECT_EQ(wordAt(colour, 0, 0), 0xEB8080FFu);
    EXPECT_EQ(wordAt(colour, 1, 0), 0x10808080u);
    header->data = nullptr;
    opFreeImage(header);
    opFreeImage(colour);
}

TEST_F(PictureLibrary, FailurePlansCountFromNow) {
    OpImage* a = opAllocImage(2, 2, 1, 0);
    // The count starts here, so a doesn't matter to it: b is the first call, c the second and
    // fails, and d works because the plan is spent. hsCallCount below does include a and the
    // refused call.
    hsFailCall("opAllocImage", 2);
    OpImage* b = opAllocImage(2, 2, 1, 0);
    OpImage* c = opAllocImage(2, 2, 1, 0);
    OpImage* d = opAllocImage(2, 2, 1, 0);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(hsCallCount("opAllocImage"), 4);
    EXPECT_EQ(hsLivePictures(), 3);
    for (OpImage* p : {a, b, d}) opFreeImage(p);
}

TEST_F(PictureLibrary, PutFieldsAreCapturedInOrder) {
    OpImage* a = opAllocImage(2, 2, 1, 0);
    OpImage* b = opAllocImage(3, 3, 1, 0);
    opPutField(a);
    opPutField(b);
    // Taking the list empties it and hands the pictures over: the same pointers come back, and the
    // test frees them.
    auto put = hsTakePutFields();
    ASSERT_EQ(put.size(), 2u);
    EXPECT_EQ(put[0], a);
    EXPECT_EQ(put[1], b);
    EXPECT_TRUE(hsTakePutFields().empty());
    for (OpImage* p : put) opFreeImage(p);
}

TEST_F(PictureLibrary, CustomPrefsNameComesFromTheHostProject) {
    EXPECT_EQ(opGetCustomPrefsName(7, "/programs/vornimate4/prefs/", ".vo4", 0), nullptr);
    // JSON keys are strings, so effect 7 is listed as "7". The host sees the entry after loadHost.
    hostJson["effectNames"] = {{"7", "longfx_0007"}};
    loadHost();
    const char* name = opGetCustomPrefsName(7, "/programs/vornimate4/prefs/", ".vo4", 0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "/programs/vornimate4/prefs/longfx_0007.vo4");
}

}  // namespace
