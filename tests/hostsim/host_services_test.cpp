// The stand-in host's smaller libraries: catalog, colour conversion, 16-bit
// strings, storyboard, unique ids, logger and the host project file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "common/fixture.h"
#include "host/kdtl.h"
#include "host/logger.h"
#include "host/main.h"
#include "host/nsl.h"
#include "host/parser.h"
#include "host/res.h"
#include "host/vg.h"
#include "host/xcs.h"
#include "hostsim/colour_words.h"
#include "hostsim/image_files.h"
#include "model/motion_path.h"

namespace {

class HostServices : public HostTest {};

TEST_F(HostServices, CatalogStringsAndBrushPicture) {
    ResStrings* strings = resLoadStrings("vornimate4");
    ASSERT_NE(strings, nullptr);
    const char16_t* title = resGetString(strings, 10);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::u16string(title), u"vornimate4");
    EXPECT_EQ(resGetString(strings, 999999), nullptr);
    resFreeStrings(strings);

    ResImages* images = resLoadImages("vornimate4");
    ASSERT_NE(images, nullptr);
    CatalogPicture* brush = resGetImage(images, 109);
    ASSERT_NE(brush, nullptr);
    ASSERT_GT(brush->width, 8);
    ASSERT_EQ(brush->width, brush->height);
    // A round brush: opaque black corners, a non-black centre.
    int n = brush->width;
    EXPECT_EQ(brush->pixels[0], 255u);
    EXPECT_EQ(brush->pixels[n * n - 1], 255u);
    EXPECT_NE(brush->pixels[(n / 2) * n + n / 2], 255u);
    EXPECT_EQ(resGetImage(images, 109), brush);  // the catalog keeps its pictures
    EXPECT_EQ(resGetImage(images, 9999), nullptr);
    resFreeImages(images);
}

TEST_F(HostServices, ScaledCatalogPicturesForTheGui) {
    ResImages* images = resLoadImages("vornimate4");
    ASSERT_NE(images, nullptr);
    CatalogPicture* original = resGetImage(images, 86);
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->width, 32);
    // At its own size the picture keeps its pixels, as 0xAARRGGBB words.
    GuiResPicture* same = vgGetScaledResImage2(images, 86, 32, 0, 4);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->width, 32);
    EXPECT_EQ(same->height, 32);
    for (int i = 0; i < 32 * 32; ++i) {
        const uint32_t rgba = original->pixels[i];
        if ((rgba & 0xFF) != 255) continue;
        ASSERT_EQ(same->pixels[i], (rgba >> 8) | 0xFF000000u) << i;
    }
    EXPECT_EQ(vgGetScaledResImage2(images, 86, 32, 0, 4), same);  // kept by the catalog
    // Smaller: the larger side becomes the size; an opaque middle stays opaque.
    GuiResPicture* small = vgGetScaledResImage2(images, 98, 12, 0, 4);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 12);
    EXPECT_EQ(small->height, 12);
    EXPECT_EQ(small->pixels[6 * 12 + 5] >> 24, 255u);
    EXPECT_EQ(small->pixels[11] >> 24, 0u);  // the top-right corner, beside the tip

    EXPECT_EQ(vgGetScaledResImage2(images, 9999, 20, 0, 4), nullptr);
    EXPECT_EQ(vgGetScaledResImage2(images, 86, 0, 0, 4), nullptr);
    EXPECT_EQ(vgGetScaledResImage2(nullptr, 86, 20, 0, 4), nullptr);
    hsFailCall("vgGetScaledResImage2", 1);
    EXPECT_EQ(vgGetScaledResImage2(images, 86, 32, 0, 4), nullptr);
    resFreeImages(images);
}

TEST_F(HostServices, DefaultMonitorComesFromTheHostProject) {
    EXPECT_EQ(vgGetDefaultMonitor(), 2);
    hostJson["monitor"] = 1;
    loadHost();
    EXPECT_EQ(vgGetDefaultMonitor(), 1);
    hostJson["monitor"] = "rgb";
    std::string error;
    EXPECT_FALSE(hsLoadHostProjectText(hostJson.dump(), home, &error));
    EXPECT_NE(error.find("monitor"), std::string::npos) << error;
}

TEST_F(HostServices, CatalogRefusesUnknownAndUnsafeNames) {
    EXPECT_EQ(resLoadStrings("nothing-here"), nullptr);
    EXPECT_EQ(resLoadImages("../vornimate4"), nullptr);
    EXPECT_EQ(resLoadStrings(""), nullptr);
    hsFailCall("resLoadImages", 1);
    EXPECT_EQ(resLoadImages("vornimate4"), nullptr);
}

TEST_F(HostServices, ColourConversionIsStudioRangeBt601) {
    struct Case {
        uint32_t rgba, yuva;
    } cases[] = {
        {0x00000000u, 0x10808000u},  // transparent black
        {0xFFFFFFFFu, 0xEB8080FFu},  // opaque white
        {0x000000FFu, 0x108080FFu},  // opaque black
        {0x0000FFFFu, 0x29F06EFFu},  // opaque blue
        {0xFF0000FFu, 0x515AF0FFu},  // opaque red
        {0x00FF00FFu, 0x913622FFu},  // opaque green
        {0x00000066u, 0x10808066u},  // black at alpha 102
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vgRGB2YUV(c.rgba), c.yuva) << std::hex << c.rgba;
        uint32_t back = vgYUV2RGB(c.yuva);
        for (int shift = 8; shift <= 24; shift += 8)
            EXPECT_NEAR(int((back >> shift) & 0xFF), int((c.rgba >> shift) & 0xFF), 1) << std::hex << c.rgba;
        EXPECT_EQ(back & 0xFF, c.rgba & 0xFF);
    }
}

// The conversion as the host has always written it, in doubles.
uint32_t doubleFormRgbToYuv(uint32_t rgba) {
    double r = (rgba >> 24) & 0xFF, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
    double y = 16.0 + 219.0 * (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
    double cb = 128.0 + 224.0 * (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255.0;
    double cr = 128.0 + 224.0 * (0.5 * r - 0.418688 * g - 0.081312 * b) / 255.0;
    auto byte = [](double v, double lo, double hi) { return uint32_t(std::clamp(v, lo, hi) + 0.5); };
    return byte(y, 16, 235) << 24 | byte(cb, 16, 240) << 16 | byte(cr, 16, 240) << 8 | (rgba & 0xFF);
}

TEST_F(HostServices, IntegerColourConversionGivesTheDoubleFormsBytesForEveryColour) {
    // Every one of the 2^24 colours, the alpha byte running along; the
    // colours whose Y is exactly a half are among them.
    long differing = 0;
    for (uint32_t rgb = 0; rgb < (1u << 24); ++rgb) {
        const uint32_t rgba = rgb << 8 | (rgb * 7 & 0xFF);
        const uint32_t expected = doubleFormRgbToYuv(rgba);
        if (vgRGB2YUV(rgba) != expected && ++differing <= 5)
            ADD_FAILURE() << std::hex << rgba << ": " << vgRGB2YUV(rgba) << " instead of " << expected;
    }
    EXPECT_EQ(differing, 0);
}

// Rows of decoded pixels (BGR for clip frames, BGRA for stills) become the
// same words as the host's conversion of each pixel, for every colour: the
// rows are converted a whole row at once, and the few colours whose Y lies
// exactly on a half are among them, at every place in a row.
TEST_F(HostServices, PixelRowsGiveTheHostsWordForEveryColour) {
    constexpr int ROW = 4093;  // not a multiple of any vector width
    std::vector<uint8_t> bgr(3 * ROW), bgra(4 * ROW);
    std::vector<uint32_t> fromBgr(ROW), fromBgra(ROW);
    long differing = 0;
    for (uint32_t first = 0; first < (1u << 24); first += ROW) {
        const int width = int(std::min<uint32_t>(ROW, (1u << 24) - first));
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = first + uint32_t(x);
            const uint8_t r = uint8_t(rgb >> 16), g = uint8_t(rgb >> 8), b = uint8_t(rgb);
            const uint8_t alpha = uint8_t(rgb * 7);
            bgr[3 * x] = b, bgr[3 * x + 1] = g, bgr[3 * x + 2] = r;
            bgra[4 * x] = b, bgra[4 * x + 1] = g, bgra[4 * x + 2] = r, bgra[4 * x + 3] = alpha;
        }
        writeColourRow(bgr.data(), 3, width, fromBgr.data());
        writeColourRow(bgra.data(), 4, width, fromBgra.data());
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = first + uint32_t(x);
            const uint32_t opaque = vgRGB2YUV(rgb << 8 | 0xFF), withAlpha = vgRGB2YUV(rgb << 8 | (rgb * 7 & 0xFF));
            if ((fromBgr[size_t(x)] != opaque || fromBgra[size_t(x)] != withAlpha) && ++differing <= 5)
                ADD_FAILURE() << std::hex << rgb << ": " << fromBgr[size_t(x)] << " / " << fromBgra[size_t(x)]
                              << " instead of " << opaque << " / " << withAlpha;
        }
    }
    EXPECT_EQ(differing, 0);
}

// Colour words to RGB as the host has always written it, in doubles.
uint32_t doubleFormYuvToRgb(uint32_t yuva) {
    const double y = (double(yuva >> 24) - 16.0) * 255.0 / 219.0;
    const double cb = (double((yuva >> 16) & 0xFF) - 128.0) * 255.0 / 224.0;
    const double cr = (double((yuva >> 8) & 0xFF) - 128.0) * 255.0 / 224.0;
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    return byte(y + 1.402 * cr) << 24 | byte(y - 0.344136 * cb - 0.714136 * cr) << 16 | byte(y + 1.772 * cb) << 8 |
           (yuva & 0xFF);
}

TEST_F(HostServices, IntegerWordToRgbGivesTheDoubleFormsBytesForEveryWord) {
    // Every Y, Cb, Cr, the alpha byte running along.
    long differing = 0;
    for (uint32_t ycc = 0; ycc < (1u << 24); ++ycc) {
        const uint32_t word = ycc << 8 | (ycc * 13 & 0xFF);
        const uint32_t expected = doubleFormYuvToRgb(word);
        if (vgYUV2RGB(word) != expected && ++differing <= 5)
            ADD_FAILURE() << std::hex << word << ": " << vgYUV2RGB(word) << " instead of " << expected;
    }
    EXPECT_EQ(differing, 0);
}

// Rows of colour words become the exact conversion's bytes (vgYUV2RGB's) for
// every Y, Cb and Cr, the alpha byte running along: rows are converted a
// whole row at once in fixed point, and the words whose sums lie near a
// rounding step (those the double form decides among them) are at every
// place in a row.
TEST_F(HostServices, WordRowsGiveTheExactBytesForEveryWord) {
    constexpr int ROW = 4093;  // not a multiple of any vector width or piece
    std::vector<uint32_t> words(ROW), bgra(ROW), opaque(ROW);
    long differing = 0;
    for (uint32_t first = 0; first < (1u << 24); first += ROW) {
        const int width = int(std::min<uint32_t>(ROW, (1u << 24) - first));
        for (int x = 0; x < width; ++x) {
            const uint32_t ycc = first + uint32_t(x);
            words[size_t(x)] = ycc << 8 | (ycc * 13 & 0xFF);
        }
        colourWordsToBgra(words.data(), width, bgra.data(), false);
        colourWordsToBgra(words.data(), width, opaque.data(), true);
        for (int x = 0; x < width; ++x) {
            const uint32_t rgba = vgYUV2RGB(words[size_t(x)]);
            const uint32_t want = (rgba >> 8 & 0xFF) | (rgba >> 16 & 0xFF) << 8 | (rgba >> 24) << 16 | rgba << 24;
            if ((bgra[size_t(x)] != want || opaque[size_t(x)] != (want | 0xFF000000u)) && ++differing <= 5)
                ADD_FAILURE() << std::hex << words[size_t(x)] << ": " << bgra[size_t(x)] << " / " << opaque[size_t(x)]
                              << " instead of " << want;
        }
    }
    EXPECT_EQ(differing, 0);
}

// A picture as BGRA, as opaque BGRA (the preview's) and as BGR bytes: every
// pixel the double form's bytes, whatever the row step, on pictures large
// enough to be split into bands.
TEST_F(HostServices, PictureToBgraAndBgrConvertEveryPixelThroughPaddedRows) {
    ASSERT_TRUE(hsSetRowPadding(36));
    OpImage* picture = opAllocImage(300, 260, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    hsSetRowPadding(0);
    ASSERT_NE(picture, nullptr);
    auto wordAt = [](int x, int y) {
        return uint32_t(x & 0xFF) << 24 | uint32_t(y & 0xFF) << 16 | uint32_t((x * 5 + y * 3) & 0xFF) << 8 |
               uint32_t((x + y) & 0xFF);
    };
    for (int y = 0; y < 260; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep));
        for (int x = 0; x < 300; ++x) row[x] = wordAt(x, y);
    }
    cv::Mat bgra, opaque, bgr;
    ASSERT_TRUE(hsPictureToBgra(picture, &bgra));
    ASSERT_TRUE(hsColourPictureToOpaqueBgra(picture, &opaque));
    ASSERT_TRUE(hsPictureToBgr(picture, &bgr));
    ASSERT_EQ(bgra.type(), CV_8UC4);
    ASSERT_EQ(opaque.type(), CV_8UC4);
    ASSERT_EQ(bgr.type(), CV_8UC3);
    long wrong = 0;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint32_t rgba = doubleFormYuvToRgb(wordAt(x, y));
            const cv::Vec4b want(uchar(rgba >> 8), uchar(rgba >> 16), uchar(rgba >> 24), uchar(rgba));
            const cv::Vec4b got = bgra.at<cv::Vec4b>(y, x);
            const cv::Vec3b got3 = bgr.at<cv::Vec3b>(y, x);
            if (got != want || got3 != cv::Vec3b(want[0], want[1], want[2])) ++wrong;
            if (opaque.at<cv::Vec4b>(y, x) != cv::Vec4b(want[0], want[1], want[2], 255)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    opFreeImage(picture);
}

TEST_F(HostServices, SixteenBitStrings) {
    char16_t buffer[64];
    xcscpy(buffer, u"abc");
    xcscat(buffer, u"de");
    EXPECT_EQ(xcslen(buffer), 5u);
    EXPECT_EQ(std::u16string(buffer), u"abcde");

    struct Case {
        const char16_t* format;
        long number;
        const char16_t* want;
    } cases[] = {
        {u"%ld", 42L, u"42"},         {u"%ld", -7L, u"-7"},
        {u"[%5ld]", 12L, u"[   12]"}, {u"%08lx_gl", 0xABCL, u"00000abc_gl"},
        {u"%ld%%", 50L, u"50%"},
    };
    for (const Case& c : cases) {
        int n = sxprintf(buffer, c.format, c.number);
        EXPECT_EQ(std::u16string(buffer), std::u16string(c.want));
        EXPECT_EQ(n, int(xcslen(buffer)));
    }
    sxprintf(buffer, u"%d/%d %s", 3, 4, u"layers");
    EXPECT_EQ(std::u16string(buffer), u"3/4 layers");
    sxprintf(buffer, u"%.2f", 1.5);
    EXPECT_EQ(std::u16string(buffer), u"1.50");
}

TEST_F(HostServices, StoryboardLongEffects) {
    hostJson["storyboard"] = {
        {{"clip", 1}},
        {{"clip", 2}, {"longEffect", {{"operatorId", 9}, {"position", 250}}}},
    };
    loadHost();
    SBScene* cursor = nslSBAllocScene();
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(nslSBGetFirstScene(cursor), 0);
    SceneInfo info;
    nslSBGetSceneInfo(cursor, &info);
    EXPECT_EQ(info.longEffect, 0u);
    ASSERT_EQ(nslSBGetNextScene(cursor, cursor), 0);
    nslSBGetSceneInfo(cursor, &info);
    ASSERT_NE(info.longEffect, 0u);
    EXPECT_EQ(nslSBLongFXGetOperator(info.longEffect), 9u);
    EXPECT_EQ(nslSBLongFXGetAbsolutePos(info.longEffect), 250u);
    EXPECT_EQ(nslSBGetNextScene(cursor, cursor), -1);
    nslSBFreeScene(cursor);

    hostJson["storyboard"] = nlohmann::json::array();
    loadHost();
    cursor = nslSBAllocScene();
    EXPECT_EQ(nslSBGetFirstScene(cursor), -1);
    nslSBFreeScene(cursor);
}

TEST_F(HostServices, HostInformationAndIds) {
    const HostInfo* info = mainGetInfo();
    EXPECT_EQ(info->frameWidth, 720);
    EXPECT_EQ(info->fieldHeight, 288);
    EXPECT_EQ(mainGetActSceneID(), 0x1234u);
    uint32_t a = kdtlGetUniqueID(), b = kdtlGetUniqueID();
    EXPECT_NE(a, b);
    uint32_t first = 0, second = 0;
    parserSetCurrentScreen(5, 6);
    parserGetCurrentScreen(&first, &second);
    EXPECT_EQ(first, 5u);
    EXPECT_EQ(second, 6u);
}

TEST_F(HostServices, LoggerKeepsEveryRecord) {
    loggerMessage(4, 120, "entry.cpp", 0x3780000, " ");
    loggerMessage(3, 7, "x.cpp", 0x3780000, " ");
    auto records = hsLogRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, 4);
    EXPECT_EQ(records[0].line, 120);
    EXPECT_EQ(records[0].file, "entry.cpp");
    EXPECT_EQ(records[0].module, 0x3780000u);
    EXPECT_EQ(hsLogCount(3), 1);
}

// The printout names plug-in sources from the repository's top and says
// when a record carries no text instead of ending the line in blanks.
TEST_F(HostServices, LoggerPrintoutNamesSourcesAndBlankTexts) {
    const std::string logFile = home + "/log.txt";
    const char* before = std::getenv("HOSTSIM_LOG_FILE");
    const std::string saved = before ? before : "";
    setenv("HOSTSIM_LOG_FILE", logFile.c_str(), 1);
    loggerMessage(4, 120, "entry.cpp", 0x3780000, " ");
    loggerMessage(3, 7, "x.cpp", 0x3780000, "disk full");
    EXPECT_EQ(freeMotionPath(nullptr), -1);  // logs an error of its own
    if (before) setenv("HOSTSIM_LOG_FILE", saved.c_str(), 1);
    else unsetenv("HOSTSIM_LOG_FILE");

    std::ifstream in(logFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[error] entry.cpp:120 module 0x03780000 (no text)");
    EXPECT_EQ(lines[1], "[warning] x.cpp:7 module 0x03780000 disk full");
    EXPECT_EQ(lines[2].rfind("[error] src/model/motion_path.cpp:", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].substr(lines[2].size() - 9), "(no text)");
    const auto records = hsLogRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, " ");  // the record itself keeps what was logged
}

TEST_F(HostServices, HostProjectErrorsAreClear) {
    std::string error;
    EXPECT_FALSE(hsLoadHostProjectText("{not json", home, &error));
    EXPECT_NE(error.find("JSON"), std::string::npos);
    EXPECT_FALSE(hsLoadHostProjectText(R"({"frame": {"width": "wide"}})", home, &error));
    EXPECT_NE(error.find("width"), std::string::npos);
    EXPECT_FALSE(hsLoadHostProjectText(R"({"frame": {"width": 0, "height": 10}})", home, &error));
    EXPECT_FALSE(hsLoadHostProjectText(R"({"clips": 5})", home, &error));
    EXPECT_FALSE(hsLoadHostProjectFile(home + "/missing.json", &error));
    EXPECT_NE(error.find("missing.json"), std::string::npos);
    // A failed load keeps the host project that was loaded before.
    EXPECT_EQ(mainGetInfo()->frameWidth, 720);
}

// Numbers that do not fit their field, fractions where whole numbers belong,
// sizes the picture library cannot make and documents nested too deep are
// each refused with a message naming the fault, and the host project loaded
// before stays.
TEST_F(HostServices, HostProjectRefusesNumbersSizesAndNestingItCannotHold) {
    auto nested = [](int levels) {
        std::string text = "{\"comment\": ";
        for (int i = 0; i < levels; ++i) text += "[";
        for (int i = 0; i < levels; ++i) text += "]";
        return text + "}";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"fields too large", R"({"effect": {"fields": 1e12}})", "\"fields\" must be a whole number"},
        {"fields beyond 32 bits", R"({"effect": {"fields": 4294967296}})", "\"fields\" is out of range"},
        {"fields negative", R"({"effect": {"fields": -1}})", "\"fields\" is out of range"},
        {"offset too large", R"({"clips": [{"id": 1, "videoFrameOffset": 1e15}]})", "\"videoFrameOffset\" must be"},
        {"offset beyond int", R"({"clips": [{"id": 1, "videoFrameOffset": 3000000000}]})", "out of range"},
        {"fraction of a frame", R"({"clips": [{"id": 1, "trimmedLength": 2.5}]})", "whole number"},
        {"fractional width", R"({"frame": {"width": 720.5, "height": 576}})", "\"width\" must be a whole number"},
        {"operator id negative", R"({"effect": {"operatorId": -7}})", "out of range"},
        {"clip id too large", R"({"currentClip": 1e300})", "whole number"},
        {"frame 8192 wide", R"({"frame": {"width": 8192, "height": 576}})", "1 to 8191 pixels"},
        {"field 8192 high", R"({"renderField": {"width": 720, "height": 8192}})", "1 to 8191 pixels"},
        {"screen 8192 wide", R"({"screen": {"width": 8192, "height": 1080}})", "1 to 8191 pixels"},
        {"pattern 8192 wide", R"({"clips": [{"id": 1, "media": {"kind": "pattern", "width": 8192, "height": 576}}]})",
         "at most 8191"},
        {"document nested 5000 deep", nested(5000), "nested deeper than 64"},
        {"document nested 65 deep", nested(64), "nested deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(hsLoadHostProjectText(c.text, home, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(mainGetInfo()->frameWidth, 720);
    }
    // The largest values that fit are taken.
    std::string error;
    EXPECT_TRUE(hsLoadHostProjectText(nested(63), home, &error)) << error;
    EXPECT_TRUE(hsLoadHostProjectText(R"({"frame": {"width": 8191, "height": 8191}, "effect": {"fields": 4294967295},
                                          "clips": [{"id": 1, "videoFrameOffset": -2147483648}],
                                          "comment": "[[[[ not nesting ]]]]"})",
                                      home, &error))
        << error;
    EXPECT_EQ(mainGetInfo()->frameWidth, 8191);
    EXPECT_EQ(hsEffect().fields, 4294967295u);
}

TEST_F(HostServices, HostProjectSetsHomeAndEffect) {
    hostJson["home"] = "sub";
    hostJson["effect"] = {{"operatorId", 11}, {"fields", 9}, {"long", true}, {"flags", 2}};
    loadHost();
    EXPECT_EQ(std::string(getenv("ZOHOME")), home + "/sub");
    OperatorCall c = hsMakeCall(OP_ACTION_RENDER, 4);
    EXPECT_EQ(c.action, OP_ACTION_RENDER);
    EXPECT_EQ(c.fieldNumber, 4u);
    EXPECT_EQ(c.operatorId, 11u);
    EXPECT_EQ(c.effectFields, 9u);
    EXPECT_EQ(c.longEffectWord, 0u);
    EXPECT_EQ(c.flags, 2u);
}

}  // namespace
