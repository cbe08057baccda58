// The host's image files: PNG files of every colour type, bit depth,
// transparency and interlacing read as OpenCV's imread reads them, in each
// of the three modes; PNG files written byte for byte as OpenCV's imwrite
// writes them; other formats through OpenCV's codecs; damaged and oversized
// files refused without a crash.
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "hostsim/image_codec.h"

namespace {

// Checks readImage and writeImage against OpenCV itself rather than against stored pictures.
// writePngOfKind turns a PngKind into a small file in the test's home folder; the reading tests
// decode one file with readImage and with cv::imread and hand both results to sameImage. Writing
// is checked by encoding one picture with both sides, comparing the file bytes and reading it
// back. The last test damages a good file at chosen offsets and expects an empty picture for each.
struct PngKind {
    const char* name;
    int colourType;
    int bitDepth;
    bool transparency;  // a tRNS chunk
    bool interlaced;
};

// A PNG of that kind, 37 x 23 pixels of random samples, written with libpng
// itself so that every kind the format has can be made.
void writePngOfKind(const std::string& path, const PngKind& kind, const std::vector<uint8_t>* exif = nullptr) {
    const int width = 37, height = 23;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion needs a function that returns void, and it leaves only this function: the
    // calling test goes on.
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, kind.bitDepth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The fixed seed gives the same picture on each run. Kinds that differ only in the colour key
    // or in interlacing share their samples: the three rgb 8 kinds all use seed 208.
    std::mt19937 random(uint32_t(kind.colourType * 100 + kind.bitDepth));
    // One entry for each index the depth can express, 4 at 2 bits and 256 at 8, so no random
    // sample can point past the palette. The cap keeps the 16-bit kinds, which have no palette,
    // from allocating 65536 entries.
    const int entries = 1 << std::min(kind.bitDepth, 8);
    std::vector<png_color> palette(static_cast<size_t>(entries));
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (png_color& c : palette) c = {png_byte(random()), png_byte(random()), png_byte(random())};
        png_set_PLTE(png, info, palette.data(), entries);
    }
    if (kind.transparency) {
        if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
            std::vector<png_byte> alphas(static_cast<size_t>(entries));
            for (png_byte& a : alphas) a = png_byte(random());
            png_set_tRNS(png, info, alphas.data(), entries, nullptr);
        } else {
            png_color_16 key{};
            key.red = key.green = key.blue = key.gray = 3;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    if (exif) png_set_eXIf_1(png, info, png_uint_32(exif->size()), const_cast<png_bytep>(exif->data()));
    // The header and the chunks set above are written here, ahead of the image data, so the
    // palette, the transparency and the Exif block have to be set before this call.
    png_write_info(png, info);
    // libpng then takes full rows and splits them into the seven Adam7 passes itself.
    if (kind.interlaced) png_set_interlace_handling(png);
    // Depths below 8 pack several pixels into a byte: 37 pixels of 1 bit take 5 bytes, whose last
    // 3 bits are padding and get random values too.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows) {
        // In grey a single byte of 3 makes a keyed pixel. In rgb all three samples must be 3,
        // which happens for roughly one pixel in 320, so for two or three of the 851.
        for (png_byte& b : row) b = png_byte(random() % 7 == 0 ? 3 : random());  // some pixels on the key
        // The outer vector already has its full size, so these pointers stay valid until the rows
        // are written.
        rowPointers.push_back(row.data());
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Type and size are compared first because cv::norm throws on pictures that differ in them. A
// largest difference of 0 means that all samples are equal. Two empty pictures of one type also
// count as the same, so a test that must have a picture checks that separately.
bool sameImage(const cv::Mat& a, const cv::Mat& b) {
    return a.type() == b.type() && a.size() == b.size() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
}

// Paired by index with OPENCV_FLAGS: a mode added or moved here needs the same change there, and
// the loops that run to 3 have to follow.
const ImageRead MODES[] = {ImageRead::COLOUR, ImageRead::UNCHANGED, ImageRead::GREY};
const int OPENCV_FLAGS[] = {cv::IMREAD_COLOR, cv::IMREAD_UNCHANGED, cv::IMREAD_GRAYSCALE};

class ImageCodecTest : public HostTest {};

TEST_F(ImageCodecTest, EveryKindOfPngReadsAsOpenCvReadsIt) {
    const PngKind kinds[] = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, false},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false, false},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey 8 keyed", PNG_COLOR_TYPE_GRAY, 8, true, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb 8 keyed", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette 8 transparent", PNG_COLOR_TYPE_PALETTE, 8, true, false},
    };
    for (const PngKind& kind : kinds) {
        const std::string path = homePath("/kind.png");
        writePngOfKind(path, kind);
        for (int m = 0; m < 3; ++m) {
            SCOPED_TRACE(std::string(kind.name) + ", mode " + std::to_string(m));
            const cv::Mat expected = cv::imread(path, OPENCV_FLAGS[m]);
            // Without this check a file that neither side can read would pass, since sameImage
            // accepts two empty pictures.
            ASSERT_FALSE(expected.empty());
            const cv::Mat read = readImage(path, MODES[m]);
            // sameImage covers channels and depth as well; testing them on their own makes a
            // failure show which of them is off.
            EXPECT_EQ(read.channels(), expected.channels());
            EXPECT_EQ(read.depth(), expected.depth());
            EXPECT_TRUE(sameImage(read, expected));
        }
    }
}

TEST_F(ImageCodecTest, APngWithExifReadsAsOpenCvReadsIt) {
    // A little-endian TIFF block with one entry: orientation 6 (turned a
    // quarter clockwise), which OpenCV applies when it reads colour or grey.
    const std::vector<uint8_t> exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0,
                                       1,   0,   0,  0, 6, 0, 0, 0, 0, 0, 0,    0,    0, 0};
    const std::string path = homePath("/turned.png");
    // Where the orientation is applied, the 37 x 23 picture comes back as 23 x 37, so ignoring it
    // already fails on size. In the unchanged mode imread leaves the picture as stored.
    writePngOfKind(path, {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false}, &exif);
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(sameImage(readImage(path, MODES[m]), cv::imread(path, OPENCV_FLAGS[m])));
    }
}

TEST_F(ImageCodecTest, PngFilesAreWrittenAsOpenCvWritesThem) {
    std::mt19937 random(7);
    const int types[] = {CV_8UC1, CV_8UC3, CV_8UC4, CV_16UC1, CV_16UC3, CV_16UC4};
    for (int type : types) {
        cv::Mat image(29, 41, type);
        // The upper bound is exclusive, so 256 and 65536 let the samples take the full range of
        // their depth.
        cv::randu(image, 0, image.depth() == CV_8U ? 256 : 65536);
        for (int level : {-1, 0, 3, 9}) {
            SCOPED_TRACE("type " + std::to_string(type) + ", level " + std::to_string(level));
            const std::string ours = homePath("/ours.png"), theirs = homePath("/theirs.png");
            ASSERT_TRUE(writeImage(ours, image, level));
            std::vector<int> settings;
            // Level -1 leaves the settings empty, which compares writeImage's default with the one
            // imwrite uses when no level is given.
            if (level >= 0) settings = {cv::IMWRITE_PNG_COMPRESSION, level};
            ASSERT_TRUE(cv::imwrite(theirs, image, settings));
            EXPECT_EQ(readFile(ours), readFile(theirs));
            // Equal bytes show only that both files match; reading one back shows that PNG kept
            // the type and each sample.
            EXPECT_TRUE(sameImage(readImage(ours, ImageRead::UNCHANGED), image));
        }
    }
}

TEST_F(ImageCodecTest, OtherFormatsGoThroughOpenCv) {
    cv::Mat image(30, 40, CV_8UC3);
    cv::randu(image, 0, 256);
    for (const char* name : {"/picture.bmp", "/picture.jpg", "/picture.tif"}) {
        SCOPED_TRACE(name);
        const std::string path = homePath(name);
        ASSERT_TRUE(writeImage(path, image));
        ASSERT_TRUE(fileExists(path));
        // Both sides decode the same file, so this holds for JPEG too, although its pixels are no
        // longer those of the image that was written.
        for (int m = 0; m < 3; ++m)
            EXPECT_TRUE(sameImage(readImage(path, MODES[m]), cv::imread(path, OPENCV_FLAGS[m])));
    }
    // A PNG file under another name is still read as a PNG.
    ASSERT_TRUE(writeImage(homePath("/named.png"), image));
    writeFile(homePath("/named.dat"), readFile(homePath("/named.png")));
    EXPECT_TRUE(sameImage(readImage(homePath("/named.dat"), ImageRead::COLOUR), image));
    // A type PNG cannot hold, and a name no format has.
    EXPECT_FALSE(writeImage(homePath("/two.png"), cv::Mat(4, 4, CV_8UC2, cv::Scalar(1, 2))));
    // cv::imwrite throws for an extension it has no encoder for; writeImage has to answer false
    // instead.
    EXPECT_FALSE(writeImage(homePath("/picture.nothing"), image));
    EXPECT_FALSE(writeImage(homePath("/no/such/folder/picture.png"), image));
}

TEST_F(ImageCodecTest, DamagedMissingAndOversizedFilesGiveNothing) {
    const std::string good = homePath("/good.png");
    writePngOfKind(good, {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
    const std::string bytes = readFile(good);
    // Cut short in the signature, the header, the data and before the end.
    for (size_t length : {size_t(4), size_t(20), size_t(40), bytes.size() / 2, bytes.size() - 12}) {
        SCOPED_TRACE(length);
        // The signature takes 8 bytes and the header chunk runs to byte 33. The last length drops
        // just the 12-byte end chunk, so even a file with all its image data is refused when its
        // end is missing.
        writeFile(homePath("/cut.png"), bytes.substr(0, length));
        for (ImageRead mode : MODES) EXPECT_TRUE(readImage(homePath("/cut.png"), mode).empty());
    }
    // The image data's bytes garbled.
    std::string garbled = bytes;
    // Starts well past the header and stops short of the data's checksum and the end chunk. XOR
    // with a value other than 0 is sure to change the byte.
    for (size_t i = 60; i < garbled.size() - 20; i += 3) garbled[i] = char(garbled[i] ^ 0x5a);
    writeFile(homePath("/garbled.png"), garbled);
    EXPECT_TRUE(readImage(homePath("/garbled.png"), ImageRead::UNCHANGED).empty());
    // A header that claims a picture 2^21 pixels wide (its checksum mended).
    std::string wide = bytes;
    // The width is a big-endian number at offset 16, after 8 bytes of signature, 4 of chunk length
    // and 4 of chunk type: 0x00200000 is 2^21.
    wide[16] = 0, wide[17] = 0x20, wide[18] = 0, wide[19] = 0;
    // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. With the old checksum the file could be refused for that and not for its width.
    const uLong check = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(wide.data() + 12), 17);
    // The checksum follows at 12 + 17 = 29, highest byte first.
    for (int i = 0; i < 4; ++i) wide[29 + i] = char((check >> (24 - 8 * i)) & 0xff);
    writeFile(homePath("/wide.png"), wide);
    EXPECT_TRUE(readImage(homePath("/wide.png"), ImageRead::UNCHANGED).empty());
    EXPECT_TRUE(readImage(homePath("/missing.png"), ImageRead::COLOUR).empty());
    // The name promises a PNG but the content has no signature of any format.
    writeFile(homePath("/text.png"), "not a picture at all");
    EXPECT_TRUE(readImage(homePath("/text.png"), ImageRead::COLOUR).empty());
}

}  // namespace
