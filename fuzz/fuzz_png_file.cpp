// PNG files of any bytes: read in every mode or refused, nothing leaked. The
// input follows a PNG signature, so that it reaches the host's own PNG
// reader; inputs naming an eXIf chunk are skipped, as those go to OpenCV's.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hostsim/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (memmem(data, size, "eXIf", 4)) return 0;
    // The reader takes a file name: the input goes to a file of this process's own.
    static const std::string path = "/tmp/fuzz_png_file_" + std::to_string(getpid()) + ".png";
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(SIGNATURE, 1, sizeof SIGNATURE, file);
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    for (ImageRead mode : {ImageRead::COLOUR, ImageRead::UNCHANGED, ImageRead::GREY}) {
        const cv::Mat image = readImage(path, mode);
        // A picture read is whole: its size and depth as the modes give them.
        if (!image.empty() && (image.dims != 2 || (mode != ImageRead::UNCHANGED && image.depth() != CV_8U)))
            __builtin_trap();
    }
    std::remove(path.c_str());  // no file left behind when the run ends
    return 0;
}
