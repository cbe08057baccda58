// The stand-in's composition, fill and scaling of pictures, and 8-bit
// pictures read from image files.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "common/fixture.h"
#include "host/fx.h"
#include "host/gx.h"
#include "host/tx.h"
#include "render/test_pictures.h"
#include "vornimate4/project.h"

namespace {

class PictureCompositionTest : public HostTest {};

TEST_F(PictureCompositionTest, ComposeBlendsByAlphaAndClips) {
    Picture destination = colourPicture(4, 3, yuva(16, 128, 128, 255));
    Picture source = colourPicture(2, 2, yuva(235, 128, 128, 255));
    word(source.get(), 1, 1) = yuva(235, 128, 128, 0);
    word(source.get(), 0, 1) = yuva(235, 128, 128, 51);
    EXPECT_EQ(fxComposeSP(source.get(), destination.get(), -1.0, 1.0, 255.0, 1), 0);
    // Source column 1 lands on destination column 0, rows 1 and 2.
    EXPECT_EQ(word(destination, 0, 1), yuva(235, 128, 128, 255));
    EXPECT_EQ(word(destination, 0, 2), yuva(16, 128, 128, 255)) << "alpha 0 leaves the destination";
    EXPECT_EQ(word(destination, 1, 1), yuva(16, 128, 128, 255));
    EXPECT_EQ(fxComposeSP(source.get(), destination.get(), 3.0, 0.0, 255.0, 1), 0);
    EXPECT_EQ(word(destination, 3, 0), yuva(235, 128, 128, 255));
    EXPECT_EQ(word(destination, 3, 1), yuva(60, 128, 128, 255));
    EXPECT_EQ(fxComposeSP(source.get(), destination.get(), 0, 0, 255.0, 2), -1);
    Picture mask = maskPicture(2, 2);
    EXPECT_EQ(fxComposeSP(mask.get(), destination.get(), 0, 0, 255.0, 1), -1);
}

TEST_F(PictureCompositionTest, ScaleDrawsTheSourceScaledAtAnOffset) {
    Picture destination = colourPicture(6, 4, 7);
    Picture source = colourPicture(2, 1, yuva(100, 128, 128, 255));
    EXPECT_EQ(fxScaleSP(source.get(), destination.get(), 1.0, 1.0, 2.0, 2.0, 0), 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 5; ++x) EXPECT_EQ(word(destination, x, y), yuva(100, 128, 128, 255)) << x << "," << y;
    EXPECT_EQ(word(destination, 0, 0), 7u);
    EXPECT_EQ(word(destination, 5, 3), 7u);
    EXPECT_EQ(fxScaleSP(source.get(), destination.get(), 0, 0, 0.0, 1.0, 0), -1);
}

TEST_F(PictureCompositionTest, SetImageFillsColourAndMasks) {
    Picture colour = colourPicture(3, 2, 0);
    EXPECT_EQ(gxSetImage(colour.get(), 0xEB8080FFu, 0), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(word(colour.get(), i % 3, i / 3), 0xEB8080FFu);
    Picture mask = maskPicture(3, 2, 0);
    EXPECT_EQ(gxSetImage(mask.get(), 0x12345678u, 0), 0);
    EXPECT_EQ(byte(mask.get(), 2, 1), 0x78);
    hsFailCall("gxSetImage", 1);
    EXPECT_EQ(gxSetImage(colour.get(), 0, 0), -1);
    EXPECT_EQ(gxSetImage(nullptr, 0, 0), -1);
}

TEST_F(PictureCompositionTest, MasksScaleAsMasks) {
    Picture mask = maskPicture(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 2; x < 4; ++x) byte(mask.get(), x, y) = 255;
    Picture larger = maskPicture(8, 8, 9);
    EXPECT_EQ(opScaleImage(mask.get(), larger.get(), 0), 0);
    EXPECT_EQ(byte(larger.get(), 0, 0), 0);
    EXPECT_EQ(byte(larger.get(), 7, 7), 255);
    EXPECT_EQ(byte(larger.get(), 1, 4), 0);
    EXPECT_EQ(byte(larger.get(), 6, 4), 255);
    Picture smaller = maskPicture(2, 2, 9);
    EXPECT_EQ(opScaleImage(mask.get(), smaller.get(), 0), 0);
    EXPECT_EQ(byte(smaller.get(), 0, 1), 0);
    EXPECT_EQ(byte(smaller.get(), 1, 1), 255);
    Picture colour = colourPicture(2, 2);
    EXPECT_EQ(opScaleImage(mask.get(), colour.get(), 0), -1) << "kinds must match";
}

TEST_F(PictureCompositionTest, TexturesReadAsEightBitPictures) {
    cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(0));
    grey.at<uint8_t>(1, 2) = 240;
    ASSERT_TRUE(cv::imwrite(homePath("/grey.png"), grey));
    cv::Mat colour(1, 1, CV_8UC3, cv::Scalar(255, 255, 255));  // white, in OpenCV's order
    ASSERT_TRUE(cv::imwrite(homePath("/white.png"), colour));
    auto prefsFor = [](const char* path) {
        TexturePrefs prefs;
        initTexturePrefs(&prefs);
        std::memset(prefs.bytes + TEXTURE_PREFS_PATH, 0, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
        std::strcpy(reinterpret_cast<char*>(prefs.bytes + TEXTURE_PREFS_PATH), path);
        return prefs;
    };
    TexturePrefs greyPrefs = prefsFor("/grey.png"), whitePrefs = prefsFor("/white.png");
    Picture mask(txGetOpImage(&greyPrefs, OP_KIND_MASK, 0));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->kind, uint32_t(OP_KIND_MASK));
    EXPECT_EQ(mask->width, 3);
    EXPECT_EQ(mask->height, 2);
    EXPECT_EQ(mask->rowStep, 3 + hsRowPadding());
    EXPECT_EQ(byte(mask.get(), 2, 1), 240);
    EXPECT_EQ(byte(mask.get(), 1, 1), 0);
    Picture white(txGetOpImage(&whitePrefs, OP_KIND_MASK, 0));
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(byte(white.get(), 0, 0), 255) << "colour files give their grey values";
    TexturePrefs outside = prefsFor("/../grey.png");
    EXPECT_EQ(txGetOpImage(&outside, OP_KIND_MASK, 0), nullptr);
}

}  // namespace
