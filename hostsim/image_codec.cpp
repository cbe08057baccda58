/*
 * Reads and writes pictures as cv::Mat, PNG files through libpng and the rest through OpenCV's
 * codecs, which sit in a separate module loaded when first needed. readImage tries libpng first
 * and turns to OpenCV when the file is no PNG, or when it carries Exif data and the mode converts
 * the picture; writeImage chooses by extension and pixel type. A failure is reported as an empty
 * picture or false.
 */
#include "hostsim/image_codec.h"

#include <dlfcn.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <vector>

#include "hostsim/codecs/opencv_codecs.h"

namespace {

// OpenCV's limits on the pictures it decodes, so that a file's header cannot
// make us allocate more.
constexpr png_uint_32 LARGEST_SIDE = 1u << 20;
constexpr uint64_t LARGEST_PIXELS = uint64_t(1) << 30;

// ---- OpenCV's codecs, loaded on first need ----

struct OpenCvCodecs {
    OpenCvReadImage read = nullptr;
    OpenCvWriteImage write = nullptr;
};

// The module sits beside this library (the build puts them in one folder).
const OpenCvCodecs& openCvCodecs() {
    // Filled once; a failed load is not tried again and leaves the pointers null, so callers test
    // them before use. The module is not closed, so the pointers stay valid.
    static OpenCvCodecs codecs;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        Dl_info self;
        // The address of readImage lies in this library, so dladdr gives the library's own path:
        // "/opt/sim/libhost.so" leads to the folder "/opt/sim".
        if (!dladdr(reinterpret_cast<void*>(&readImage), &self) || !self.dli_fname) return;
        std::string folder = self.dli_fname;
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? "." : folder.substr(0, slash);
        // RTLD_NOW makes a missing symbol fail here instead of at a later call, and RTLD_LOCAL
        // keeps the module's symbols out of the lookup of other libraries.
        void* module = dlopen((folder + "/" OPENCV_CODECS_MODULE).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            std::fprintf(stderr, "host: cannot load OpenCV's image codecs (%s)\n", dlerror());
            return;
        }
        codecs.read = reinterpret_cast<OpenCvReadImage>(dlsym(module, OPENCV_READ_IMAGE));
        codecs.write = reinterpret_cast<OpenCvWriteImage>(dlsym(module, OPENCV_WRITE_IMAGE));
    });
    return codecs;
}

int openCvReadFlags(ImageRead mode) {
    // IMREAD_UNCHANGED, IMREAD_GRAYSCALE and IMREAD_COLOR.
    return mode == ImageRead::UNCHANGED ? -1 : mode == ImageRead::GREY ? 0 : 1;
}

cv::Mat readWithOpenCv(const std::string& path, ImageRead mode) {
    cv::Mat image;
    const OpenCvCodecs& codecs = openCvCodecs();
    if (!codecs.read || !codecs.read(path.c_str(), openCvReadFlags(mode), &image)) return cv::Mat();
    return image;
}

// ---- PNG through libpng ----

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Owns the file and libpng's structures, so every early return in readPng and writePng releases
// them. The destroy calls accept structures that were never made.
struct PngFile {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool writing = false;
    ~PngFile() {
        if (writing) png_destroy_write_struct(&png, &info);
        else png_destroy_read_struct(&png, &info, nullptr);
        if (file) std::fclose(file);
    }
};

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool transparency = false;  // a tRNS chunk
    bool exif = false;          // an eXIf chunk, whose orientation OpenCV applies
};

// libpng reports errors by a long jump back to these functions; they hold
// nothing that needs destroying.
bool readPngHeader(PngFile& f, PngHeader* header) {
    if (setjmp(png_jmpbuf(f.png))) return false;
    png_init_io(f.png, f.file);
    png_read_info(f.png, f.info);
    png_get_IHDR(f.png, f.info, &header->width, &header->height, &header->bitDepth, &header->colourType, nullptr,
                 nullptr, nullptr);
    header->transparency = png_get_valid(f.png, f.info, PNG_INFO_tRNS) != 0;
#ifdef PNG_eXIf_SUPPORTED
    png_uint_32 exifBytes = 0;
    png_bytep exif = nullptr;
    header->exif = png_get_eXIf_1(f.png, f.info, &exifBytes, &exif) != 0;
#endif
    return true;
}

// The transformations OpenCV's PNG decoder asks of libpng for a picture of
// `channels` channels and `depth`.
bool readPngRows(PngFile& f, const PngHeader& header, int channels, int depth, png_bytepp rows) {
    if (setjmp(png_jmpbuf(f.png))) return false;
    const bool colour = channels > 1;
    // Grey spread to three channels holds equal values, so only files with colour, palettes
    // included, need red and blue swapped.
    if (colour && (header.colourType & PNG_COLOR_MASK_COLOR)) png_set_bgr(f.png);
    if (header.bitDepth == 16) {
        if (depth == CV_8U) png_set_strip_16(f.png);
        else png_set_swap(f.png);  // little-endian words
    }
    if (channels < 4) png_set_strip_alpha(f.png);
    else png_set_tRNS_to_alpha(f.png);
    if (header.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(f.png);
    if ((header.colourType & PNG_COLOR_MASK_COLOR) == 0 && header.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(f.png);
    if ((header.colourType & PNG_COLOR_MASK_COLOR) && !colour) png_set_rgb_to_gray(f.png, 1, 0.299, 0.587);
    else if (colour) png_set_gray_to_rgb(f.png);
    png_set_interlace_handling(f.png);
    png_read_update_info(f.png, f.info);
    // The caller's rows were sized before libpng worked out its transformations, so larger rows
    // would be written past their end. A row of 100 pixels must be 300 bytes for 3 channels of 8
    // bits and 800 for 4 of 16.
    if (png_get_rowbytes(f.png, f.info) != size_t(header.width) * size_t(channels) * (depth == CV_8U ? 1 : 2))
        return false;
    png_read_image(f.png, rows);
    png_read_end(f.png, nullptr);
    return true;
}

bool isPngFile(std::FILE* file) {
    png_byte signature[8];
    const bool png = std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    // libpng checks the signature itself, so it must read the file from the start again.
    std::rewind(file);
    return png;
}

// Empty with `notPng` set when the file is not a PNG file.
cv::Mat readPng(const std::string& path, ImageRead mode, bool* notPng, bool* hasExif) {
    PngFile f;
    f.file = std::fopen(path.c_str(), "rb");
    if (!f.file) return cv::Mat();
    if (!isPngFile(f.file)) {
        *notPng = true;
        return cv::Mat();
    }
    f.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!f.png || !(f.info = png_create_info_struct(f.png))) return cv::Mat();
    png_set_user_limits(f.png, LARGEST_SIDE, LARGEST_SIDE);
    PngHeader header;
    if (!readPngHeader(f, &header)) return cv::Mat();
    // Each side may reach 2^20, a product of 2^40, so the multiplication is done in 64 bits. 32768
    // by 32768 is exactly the limit and passes.
    if (uint64_t(header.width) * header.height > LARGEST_PIXELS) return cv::Mat();
    if (header.exif && mode != ImageRead::UNCHANGED) {
        *hasExif = true;
        return cv::Mat();
    }
    int channels = 1, depth = CV_8U;
    if (mode == ImageRead::COLOUR) {
        channels = 3;
    } else if (mode == ImageRead::UNCHANGED) {
        // Grey with alpha becomes 4 channels, as there is no 2-channel result, and an RGB or
        // palette picture gets a fourth only for its transparency chunk.
        switch (header.colourType) {
        case PNG_COLOR_TYPE_RGB:
        case PNG_COLOR_TYPE_PALETTE: channels = header.transparency ? 4 : 3; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
        case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
        default: channels = 1;
        }
        if (header.bitDepth == 16) depth = CV_16U;
    }
    cv::Mat image(int(header.height), int(header.width), CV_MAKETYPE(depth, channels));
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = image.ptr<png_byte>(int(y));
    if (!readPngRows(f, header, channels, depth, rows.data())) return cv::Mat();
    return image;
}

bool writePngRows(PngFile& f, const cv::Mat& image, int level, png_bytepp rows) {
    if (setjmp(png_jmpbuf(f.png))) return false;
    png_init_io(f.png, f.file);
    // OpenCV's settings: a level named is used with zlib's default strategy;
    // without one, fast settings.
    if (level >= 0) {
        png_set_compression_level(f.png, level);
        png_set_compression_strategy(f.png, Z_DEFAULT_STRATEGY);
    } else {
        png_set_filter(f.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(f.png, Z_BEST_SPEED);
        png_set_compression_strategy(f.png, Z_RLE);
    }
    const int channels = image.channels();
    png_set_IHDR(f.png, f.info, png_uint_32(image.cols), png_uint_32(image.rows), image.depth() == CV_8U ? 8 : 16,
                 channels == 1   ? PNG_COLOR_TYPE_GRAY
                 : channels == 3 ? PNG_COLOR_TYPE_RGB
                                 : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(f.png, f.info);
    // Asked for after png_write_info, which records the bit depth: png_set_swap looks at it and
    // does nothing for 8-bit pictures.
    png_set_bgr(f.png);
    png_set_swap(f.png);  // 16-bit words are little-endian in memory
    png_write_image(f.png, rows);
    png_write_end(f.png, f.info);
    return true;
}

bool writePng(const std::string& path, const cv::Mat& image, int level) {
    PngFile f;
    // Set before anything is created, so that the destructor picks the matching destroy call.
    f.writing = true;
    f.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!f.png || !(f.info = png_create_info_struct(f.png))) return false;
    f.file = std::fopen(path.c_str(), "wb");
    if (!f.file) return false;
    std::vector<png_bytep> rows(size_t(image.rows));
    // libpng wants non-const rows but reorders bytes in a copy, so the picture is not changed.
    for (int y = 0; y < image.rows; ++y) rows[size_t(y)] = const_cast<png_bytep>(image.ptr<png_byte>(y));
    // 9 is zlib's highest level; a negative level passes through and selects the fast settings.
    if (!writePngRows(f, image, std::min(level, 9), rows.data())) return false;
    // Buffered data may fail to reach the disk only at the close, so its result counts. Clearing
    // the pointer keeps the destructor from closing again.
    const bool closed = std::fclose(f.file) == 0;
    f.file = nullptr;
    return closed;
}

bool hasPngExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    // A slash after the last dot means the dot belongs to a folder: "shots.png/raw" has no
    // extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == "png";
}

}  // namespace

cv::Mat readImage(const std::string& path, ImageRead mode) {
    bool notPng = false, hasExif = false;
    cv::Mat image = readPng(path, mode, &notPng, &hasExif);
    // A PNG that is damaged or a file that cannot be opened is not tried again with OpenCV; both
    // give an empty picture.
    if (notPng || hasExif) return readWithOpenCv(path, mode);
    return image;
}

bool writeImage(const std::string& path, const cv::Mat& image, int pngLevel) {
    if (image.empty() || image.dims != 2) return false;
    const int channels = image.channels();
    // 2-channel and floating-point pictures go to OpenCV even when the file is named .png, since
    // writePngRows describes only these depths and channel counts.
    const bool plainPng =
        (image.depth() == CV_8U || image.depth() == CV_16U) && (channels == 1 || channels == 3 || channels == 4);
    if (hasPngExtension(path) && plainPng) return writePng(path, image, pngLevel);
    const OpenCvCodecs& codecs = openCvCodecs();
    return codecs.write && codecs.write(path.c_str(), &image, pngLevel);
}
