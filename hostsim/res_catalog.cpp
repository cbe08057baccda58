// The host's catalog library: a catalog is a folder below the catalog root
// holding strings.txt (number, tab, UTF-8 text per line) and images/NNN.png.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "host/res.h"
#include "host/vg.h"
#include "hostsim/host_state.h"
#include "hostsim/image_codec.h"
#include "hostsim/text16.h"

#ifndef HOSTSIM_DEFAULT_CATALOG_DIR
// A relative path, so it is looked up from the working directory unless the build defines another.
#define HOSTSIM_DEFAULT_CATALOG_DIR "hostsim/catalog"
#endif

// Owns the texts that resGetString points into; they end with resFreeStrings.
struct ResStrings {
    std::map<int, std::u16string> texts;
};

// A picture scaled for the GUI, kept with its pixels.
struct ScaledResPicture {
    // Its pixel pointer leads into the vector below, which must not be resized once the pointer is
    // set.
    GuiResPicture record;
    std::vector<uint32_t> pixels;
};

// Owns each picture handed out and its pixels, loaded or scaled on demand. Callers hold plain
// pointers into it, which stay valid as more pictures are added, because map nodes and the objects
// behind unique_ptr do not move. They end with resFreeImages.
struct ResImages {
    std::string folder;
    std::map<int, std::string> names;  // picture_names.txt: what the pictures show
    std::map<int, std::unique_ptr<CatalogPicture>> pictures;
    std::map<int, std::vector<uint32_t>> pixels;
    std::map<std::pair<int, int>, std::unique_ptr<ScaledResPicture>> scaled;  // by number and size
};

namespace {

// The names of the pictures handed out, by their records: the GUI names an
// image button without a help text by its picture.
std::mutex pictureNamesMutex;
// Shared by all catalogs and guarded by the mutex above. Entries must go before their records are
// freed, or a new record at the same address could be given an old name.
std::map<const CatalogPicture*, std::string> pictureNames;

// The name becomes one folder in a path, so null, an empty name, a slash or ".." is refused:
// "titles" passes, "a/b" does not.
bool safeCatalogName(const char* name) {
    if (!name || !*name) return false;
    std::string n(name);
    return n.find('/') == std::string::npos && n.find("..") == std::string::npos;
}

std::string catalogFolder(const char* name) {
    // Read anew at each call; an empty variable counts as unset.
    const char* root = std::getenv("HOSTSIM_CATALOG_DIR");
    return std::string(root && *root ? root : HOSTSIM_DEFAULT_CATALOG_DIR) + "/" + name;
}

// The catalog's picture_names.txt (number, tab, UTF-8 text per line), when
// it has one.
void readPictureNames(const char* catalog, ResImages* images) {
    // Without the file the first getline fails and the names stay empty.
    std::ifstream in(catalogFolder(catalog) + "/picture_names.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        char* end = nullptr;
        long number = std::strtol(line.c_str(), &end, 10);
        // The number must end exactly at the tab: "12", tab, "Logo" names picture 12, while "12a",
        // tab, "Logo" is skipped. A repeated number keeps its last text.
        if (tab != std::string::npos && end == line.c_str() + tab) images->names[int(number)] = line.substr(tab + 1);
    }
}

// Picture `number` of the catalog, read on first use and kept.
CatalogPicture* catalogPicture(ResImages* images, int number) {
    if (!images || number < 0) return nullptr;
    auto found = images->pictures.find(number);
    // Repeated calls give the same record. Failures are not kept, so a missing file is tried again
    // at the next call.
    if (found != images->pictures.end()) return found->second.get();
    char name[32];
    // At least three digits: 7 gives /007.png and 1234 gives /1234.png.
    std::snprintf(name, sizeof name, "/%03d.png", number);
    std::string path = images->folder + name;
    if (!std::ifstream(path)) return nullptr;
    cv::Mat file = readImage(path, ImageRead::UNCHANGED);
    // The record holds its sides as int16_t, whose largest value is 32767.
    if (file.empty() || file.cols > 32767 || file.rows > 32767) return nullptr;
    cv::Mat rgba;
    if (file.channels() == 1) cv::cvtColor(file, rgba, cv::COLOR_GRAY2RGBA);
    else if (file.channels() == 3) cv::cvtColor(file, rgba, cv::COLOR_BGR2RGBA);
    else cv::cvtColor(file, rgba, cv::COLOR_BGRA2RGBA);
    // Brings 16-bit channels to 8 bits: 65535 / 257 is 255.
    if (rgba.depth() != CV_8U) rgba.convertTo(rgba, CV_8U, 1.0 / 257.0);
    // The words live in the catalog, not in the record, and get their full size before their
    // address is taken below.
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
    // The name is registered as the picture is first read, so the catalog's names must be loaded
    // before any picture is asked for.
    auto named = images->names.find(number);
    if (named != images->names.end()) {
        std::lock_guard<std::mutex> lock(pictureNamesMutex);
        pictureNames[result] = named->second;
    }
    return result;
}

// The catalog picture scaled so that its larger side is `size` pixels, in
// GUI resource words 0xAARRGGBB. Scaled with premultiplied alpha, so that the
// transparent surroundings do not darken the edges.
std::unique_ptr<ScaledResPicture> scaledPicture(const CatalogPicture* picture, int size) {
    const int w = picture->width, h = picture->height;
    if (w <= 0 || h <= 0) return nullptr;
    const int longer = std::max(w, h);
    // The sides keep their proportion: 200 x 100 at size 50 becomes 50 x 25. A very thin picture
    // keeps at least one pixel: 1000 x 1 at size 100 would round to a height of 0.
    const int outW = std::max(1, int(std::lround(double(w) * size / longer)));
    const int outH = std::max(1, int(std::lround(double(h) * size / longer)));
    cv::Mat premultiplied(h, w, CV_32FC4);
    for (int y = 0; y < h; ++y) {
        cv::Vec4f* row = premultiplied.ptr<cv::Vec4f>(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = picture->pixels[size_t(y) * size_t(w) + size_t(x)];
            const float a = float(v & 0xFF) / 255.0f;
            // Colours are weighted by alpha as 0 to 1, while alpha itself stays at 0 to 255.
            row[x] =
                cv::Vec4f(float(v >> 24) * a, float((v >> 16) & 0xFF) * a, float((v >> 8) & 0xFF) * a, float(v & 0xFF));
        }
    }
    cv::Mat resized;
    // Area averaging is used only when both sides shrink. An 800 x 1 strip scaled to 100 x 1 keeps
    // its height and so takes the linear way.
    const bool shrinking = outW < w && outH < h;
    cv::resize(premultiplied, resized, cv::Size(outW, outH), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    auto out = std::make_unique<ScaledResPicture>();
    out->pixels.resize(size_t(outW) * size_t(outH));
    // Clamped before rounding, so that no channel spills into its neighbour when shifted.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 255.0f))); };
    for (int y = 0; y < outH; ++y) {
        const cv::Vec4f* row = resized.ptr<cv::Vec4f>(y);
        for (int x = 0; x < outW; ++x) {
            const float alpha = row[x][3];
            // Undoes the weighting: red 200 at alpha 128 was stored as about 100.4, and times 255
            // / 128 it is 200 again. Alpha 0 gives the factor 0 instead of a division by zero.
            const float unmultiply = alpha > 0.0f ? 255.0f / alpha : 0.0f;
            // Alpha moves to the top byte here, whereas the catalog's own words keep it in the
            // lowest.
            out->pixels[size_t(y) * size_t(outW) + size_t(x)] = byte(alpha) << 24 | byte(row[x][0] * unmultiply) << 16 |
                                                                byte(row[x][1] * unmultiply) << 8 |
                                                                byte(row[x][2] * unmultiply);
        }
    }
    out->record.width = uint16_t(outW);
    out->record.height = uint16_t(outH);
    // The address stays right when the unique_ptr is moved, since the object itself stays in
    // place.
    out->record.pixels = out->pixels.data();
    return out;
}

}  // namespace

extern "C" {

// The caller owns the result and gives it back through resFreeStrings. Malformed lines are skipped
// without failing the load, so a file with no usable line still gives an empty catalog, not null.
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

void resFreeStrings(ResStrings* strings) {
    countHostCall("resFreeStrings");
    delete strings;
}

// The text belongs to the catalog and must not be used after resFreeStrings. Null means an unknown
// number or no catalog.
const char16_t* resGetString(ResStrings* strings, int number) {
    if (!strings) return nullptr;
    auto it = strings->texts.find(number);
    return it == strings->texts.end() ? nullptr : it->second.c_str();
}

ResImages* resLoadImages(const char* catalog) {
    if (hostCallFails("resLoadImages") || !safeCatalogName(catalog)) return nullptr;
    std::string folder = catalogFolder(catalog) + "/images";
    // The presence of strings.txt decides whether the catalog exists. The images folder is not
    // checked, so a catalog without one loads and its pictures come back null.
    std::ifstream probe(catalogFolder(catalog) + "/strings.txt");
    if (!probe) return nullptr;
    auto images = new ResImages;
    images->folder = folder;
    readPictureNames(catalog, images);
    return images;
}

void resFreeImages(ResImages* images) {
    countHostCall("resFreeImages");
    if (images) {
        // The names go first, because their keys are the addresses of the records that the delete
        // below frees.
        std::lock_guard<std::mutex> lock(pictureNamesMutex);
        for (const auto& picture : images->pictures) pictureNames.erase(picture.second.get());
    }
    delete images;
}

CatalogPicture* resGetImage(ResImages* images, int number) {
    if (hostCallFails("resGetImage")) return nullptr;
    return catalogPicture(images, number);
}

// The last two arguments are ignored. The result belongs to the catalog, and the same number and
// size give the same record again.
GuiResPicture* vgGetScaledResImage2(ResImages* images, int number, int size, int, int) {
    if (hostCallFails("vgGetScaledResImage2") || size <= 0 || size > 4096) return nullptr;
    auto key = std::make_pair(number, size);
    // A null catalog only skips the look-up here; catalogPicture then returns null for it, so the
    // store below is never reached without a catalog.
    if (images) {
        auto found = images->scaled.find(key);
        if (found != images->scaled.end()) return &found->second->record;
    }
    CatalogPicture* picture = catalogPicture(images, number);
    if (!picture) return nullptr;
    std::unique_ptr<ScaledResPicture> scaled = scaledPicture(picture, size);
    if (!scaled) return nullptr;
    // Taken before the move, which empties `scaled` but leaves the object where it is.
    GuiResPicture* record = &scaled->record;
    images->scaled[key] = std::move(scaled);
    return record;
}

}  // extern "C"

// The pointer is only compared, never followed, so an unknown one simply gives an empty name.
std::string catalogPictureName(const void* picture) {
    std::lock_guard<std::mutex> lock(pictureNamesMutex);
    auto found = pictureNames.find(static_cast<const CatalogPicture*>(picture));
    return found == pictureNames.end() ? std::string() : found->second;
}

// The host's own loading of a picture catalog (not counted as a call).
ResImages* loadImageCatalog(const char* catalog) {
    // Takes the same steps as resLoadImages but without hostCallFails, so a failure set up for the
    // plug-in's calls does not reach the host's own loading.
    if (!safeCatalogName(catalog)) return nullptr;
    std::ifstream probe(catalogFolder(catalog) + "/strings.txt");
    if (!probe) return nullptr;
    auto images = new ResImages;
    images->folder = catalogFolder(catalog) + "/images";
    readPictureNames(catalog, images);
    return images;
}
