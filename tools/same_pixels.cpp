// same_pixels: tells whether image files show the same pixels, whatever
// their compression. Pairs are given as A B A B ...; prints one line for each
// pair that differs and exits 1 when any does (2 on a usage error or a file
// that cannot be read).
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: same_pixels IMAGE_A IMAGE_B [IMAGE_A IMAGE_B ...]\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const cv::Mat a = cv::imread(argv[i], cv::IMREAD_UNCHANGED), b = cv::imread(argv[i + 1], cv::IMREAD_UNCHANGED);
        if (a.empty() || b.empty()) {
            std::fprintf(stderr, "same_pixels: cannot read %s\n", a.empty() ? argv[i] : argv[i + 1]);
            return 2;
        }
        const bool same =
            a.size() == b.size() && a.type() == b.type() && cv::countNonZero(cv::Mat(a != b).reshape(1)) == 0;
        if (!same) {
            std::printf("differs: %s %s\n", argv[i], argv[i + 1]);
            status = 1;
        }
    }
    return status;
}
