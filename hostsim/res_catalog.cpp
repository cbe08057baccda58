// The host's catalog library: a catalog is a folder below the catalog root
// holding strings.txt (number, tab, UTF-8 text per line) and images/NNN.png.
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host/res.h"
#include "hostsim/host_state.h"
#include "hostsim/text16.h"

#ifndef HOSTSIM_DEFAULT_CATALOG_DIR
#define HOSTSIM_DEFAULT_CATALOG_DIR "hostsim/catalog"
#endif

struct ResStrings {
    std::map<int, std::u16string> texts;
};

struct ResImages {
    std::string folder;
    std::map<int, std::unique_ptr<CatalogPicture>> pictures;
    std::map<int, std::vector<uint32_t>> pixels;
};

namespace {

bool safeCatalogName(const char* name) {
    if (!name || !*name) return false;
    std::string n(name);
    return n.find('/') == std::string::npos && n.find("..") == std::string::npos;
}

std::string catalogFolder(const char* name) {
    const char* root = std::getenv("HOSTSIM_CATALOG_DIR");
    return std::string(root && *root ? root : HOSTSIM_DEFAULT_CATALOG_DIR) + "/" + name;
}

}  // namespace

extern "C" {

ResStrings* resLoadStrings(const char* catalog) {
    if (hostCallFails("resLoadStrings") || !safeCatalogName(catalog)) return nullptr;
    std::ifstream in(catalogFolder(catalog) + "/strings.txt");
    if (!in) return nullptr;
    auto strings = new ResStrings;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        char* end = nullptr;
        long number = std::strtol(line.c_str(), &end, 10);
        if (end != line.c_str() + tab) continue;
        std::string text = line.substr(tab + 1);
        // "\n" in the file stands for a line break.
        for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");
        strings->texts[int(number)] = utf8ToUtf16(text);
    }
    return strings;
}

void resFreeStrings(ResStrings* strings) { delete strings; }

const char16_t* resGetString(ResStrings* strings, int number) {
    if (!strings) return nullptr;
    auto it = strings->texts.find(number);
    return it == strings->texts.end() ? nullptr : it->second.c_str();
}

ResImages* resLoadImages(const char* catalog) {
    if (hostCallFails("resLoadImages") || !safeCatalogName(catalog)) return nullptr;
    std::string folder = catalogFolder(catalog) + "/images";
    std::ifstream probe(catalogFolder(catalog) + "/strings.txt");
    if (!probe) return nullptr;
    auto images = new ResImages;
    images->folder = folder;
    return images;
}

void resFreeImages(ResImages* images) { delete images; }

CatalogPicture* resGetImage(ResImages* images, int number) {
    if (hostCallFails("resGetImage") || !images || number < 0) return nullptr;
    auto found = images->pictures.find(number);
    if (found != images->pictures.end()) return found->second.get();
    char name[32];
    std::snprintf(name, sizeof name, "/%03d.png", number);
    std::string path = images->folder + name;
    if (!std::ifstream(path)) return nullptr;
    cv::Mat file = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (file.empty() || file.cols > 32767 || file.rows > 32767) return nullptr;
    cv::Mat rgba;
    if (file.channels() == 1) cv::cvtColor(file, rgba, cv::COLOR_GRAY2RGBA);
    else if (file.channels() == 3) cv::cvtColor(file, rgba, cv::COLOR_BGR2RGBA);
    else cv::cvtColor(file, rgba, cv::COLOR_BGRA2RGBA);
    if (rgba.depth() != CV_8U) rgba.convertTo(rgba, CV_8U, 1.0 / 257.0);
    std::vector<uint32_t>& words = images->pixels[number];
    words.resize(size_t(rgba.cols) * size_t(rgba.rows));
    for (int y = 0; y < rgba.rows; ++y) {
        const uint8_t* p = rgba.ptr<uint8_t>(y);
        for (int x = 0; x < rgba.cols; ++x, p += 4)
            words[size_t(y) * size_t(rgba.cols) + size_t(x)] =
                uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    auto picture = std::make_unique<CatalogPicture>();
    picture->width = int16_t(rgba.cols);
    picture->height = int16_t(rgba.rows);
    picture->pixels = words.data();
    CatalogPicture* result = picture.get();
    images->pictures[number] = std::move(picture);
    return result;
}

}  // extern "C"
