// The GUI library's screen memory: a framebuffer of the host project's
// screen size in 32-bit ARGB words that the plug-in writes pictures into,
// the refreshes it asks for (recorded for tests), the conversion of colour
// words to screen pixels and the GUI's colours.
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <vector>

#include "host/vg.h"
#include "hostsim/host_state.h"

namespace {

// What an untouched screen shows: opaque black.
constexpr uint32_t BLANK_SCREEN = 0xFF000000u;

std::vector<uint32_t> screenPixels;
int screenMemoryWidth = 0, screenMemoryHeight = 0;
std::vector<HsRefresh> refreshes;
int refreshDisableDepth = 0;

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The screen conversion in tables for one colour boost, as a host's screen
// converts: the luma's term and each chroma's terms of the integer formula
// (see vgYUV2ARGB_ColorBoost), the boost already applied to the chroma, and
// every channel's sum (shifted) clamped to a byte by a lookup.
struct ScreenConversion {
    explicit ScreenConversion(int boost) {
        for (int i = 0; i < 256; ++i) {
            const int distance = (i - 128) * boost / 100;  // truncated toward zero
            luma[i] = 298 * (i - 16) + 128;
            redOfCr[i] = 409 * distance;
            greenOfCr[i] = -208 * distance;
            greenOfCb[i] = -100 * distance;
            blueOfCb[i] = 516 * distance;
        }
        auto least = [](const int(&terms)[256]) { return *std::min_element(terms, terms + 256); };
        auto most = [](const int(&terms)[256]) { return *std::max_element(terms, terms + 256); };
        // The shifted sums reach from the least of the three channels to the
        // most. The luma terms are lowered by whole multiples of 256 so that
        // the least sum becomes 0: shifted, every sum is its clamp's index.
        const int leastSum =
            least(luma) + std::min({least(redOfCr), least(greenOfCb) + least(greenOfCr), least(blueOfCb)});
        const int mostSum = most(luma) + std::max({most(redOfCr), most(greenOfCb) + most(greenOfCr), most(blueOfCb)});
        const int lowest = leastSum >> 8, highest = mostSum >> 8;
        for (int& term : luma) term -= lowest * 256;
        clamped.resize(size_t(highest - lowest + 1));
        for (int v = lowest; v <= highest; ++v) clamped[size_t(v - lowest)] = uint8_t(clampByte(v));
    }
    int luma[256], redOfCr[256], greenOfCr[256], greenOfCb[256], blueOfCb[256];
    std::vector<uint8_t> clamped;  // by shifted sum
};

// The tables of the boosts set so far, kept (they are small) so that a
// conversion running while the boost changes reads tables that stay valid.
const ScreenConversion unboostedConversion(100);
std::mutex boostedMutex;
std::map<int, std::unique_ptr<ScreenConversion>> boostedConversions;
// Read by every conversion, from any thread.
std::atomic<const ScreenConversion*> screenConversion{&unboostedConversion};

void useColourBoost(int percent) {
    const ScreenConversion* conversion = &unboostedConversion;
    if (percent != 100) {
        std::lock_guard<std::mutex> lock(boostedMutex);
        std::unique_ptr<ScreenConversion>& kept = boostedConversions[percent];
        if (!kept) kept = std::make_unique<ScreenConversion>(percent);
        conversion = kept.get();
    }
    screenConversion.store(conversion, std::memory_order_release);
}

// The screen memory at the host project's screen size; made (blank) when
// that size changes. The caller holds the host lock.
uint32_t* screenMemory() {
    const HostProject& host = hostProject();
    if (host.screenWidth != screenMemoryWidth || host.screenHeight != screenMemoryHeight || screenPixels.empty()) {
        screenMemoryWidth = host.screenWidth;
        screenMemoryHeight = host.screenHeight;
        screenPixels.assign(size_t(screenMemoryWidth) * size_t(screenMemoryHeight), BLANK_SCREEN);
    }
    return screenPixels.data();
}

}  // namespace

extern "C" {

uint32_t* vgGetVGAScreenAddress(void) {
    hostCallFails("vgGetVGAScreenAddress");  // counted; it cannot fail
    std::lock_guard<std::mutex> lock(hostMutex());
    return screenMemory();
}

void vgRefresh(int monitor, int x0, int y0, int x1, int y1) {
    hostCallFails("vgRefresh");
    std::lock_guard<std::mutex> lock(hostMutex());
    refreshes.push_back(HsRefresh{monitor, x0, y0, x1, y1, refreshDisableDepth > 0});
}

void vgDisableRefresh(int) {
    hostCallFails("vgDisableRefresh");
    std::lock_guard<std::mutex> lock(hostMutex());
    ++refreshDisableDepth;
}

void vgEnableRefresh(int) {
    hostCallFails("vgEnableRefresh");
    std::lock_guard<std::mutex> lock(hostMutex());
    if (refreshDisableDepth > 0) --refreshDisableDepth;
}

// BT.601 studio range to full-range RGB in the usual 8-bit integer form:
// R = (298 (Y - 16) + 409 (Cr - 128) + 128) >> 8, and alike for G and B,
// each clamped to a byte. The boost scales Cb - 128 and Cr - 128 by its
// percentage first (truncating toward zero). Pure: it may be called from any
// thread. It is called for every pixel shown, so it reads the terms from the
// tables of the boost in use.
uint32_t vgYUV2ARGB_ColorBoost(uint32_t yuva) {
    const ScreenConversion& t = *screenConversion.load(std::memory_order_acquire);
    const uint32_t cb = (yuva >> 16) & 0xFF, cr = (yuva >> 8) & 0xFF;
    const int luma = t.luma[yuva >> 24];
    const uint8_t* clamped = t.clamped.data();
    const uint32_t r = clamped[(luma + t.redOfCr[cr]) >> 8];
    const uint32_t g = clamped[(luma + t.greenOfCb[cb] + t.greenOfCr[cr]) >> 8];
    const uint32_t b = clamped[(luma + t.blueOfCb[cb]) >> 8];
    return 0xFF000000u | r << 16 | g << 8 | b;
}

uint32_t vgGetNewGuiColorYUV(int number) {
    // The panel colours of the stand-in's GUI; 19 surrounds the canvas.
    switch (number) {
    case 19: return vgRGB2YUV(0x30343AFFu);
    case 0: return vgRGB2YUV(0x000000FFu);
    case 1: return vgRGB2YUV(0xFFFFFFFFu);
    default: return vgRGB2YUV(0x5A5E66FFu);
    }
}

}  // extern "C"

std::vector<HsRefresh> hsRefreshes() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return refreshes;
}

size_t hsRefreshCount() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return refreshes.size();
}

int hsRefreshDisableDepth() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return refreshDisableDepth;
}

uint32_t hsScreenPixel(int x, int y) {
    std::lock_guard<std::mutex> lock(hostMutex());
    const uint32_t* pixels = screenMemory();
    if (x < 0 || y < 0 || x >= screenMemoryWidth || y >= screenMemoryHeight) return 0;
    return pixels[size_t(y) * size_t(screenMemoryWidth) + size_t(x)];
}

void hsFillScreen(uint32_t argb) {
    std::lock_guard<std::mutex> lock(hostMutex());
    uint32_t* pixels = screenMemory();
    std::fill(pixels, pixels + screenPixels.size(), argb);
}

// The screen memory as the plug-in left it, for the screenshots that draw
// the GUI's panels over it.
void copyScreenMemory(uint32_t* argb, int width, int height, int stride) {
    std::lock_guard<std::mutex> lock(hostMutex());
    const uint32_t* pixels = screenMemory();
    if (width == screenMemoryWidth && height == screenMemoryHeight && stride == width) {
        // The usual case, once per shown picture: one copy, no clearing.
        std::copy(pixels, pixels + screenPixels.size(), argb);
        return;
    }
    const int columns = std::min(width, screenMemoryWidth);
    for (int y = 0; y < height; ++y) {
        uint32_t* to = argb + size_t(y) * size_t(stride);
        int copied = 0;
        if (y < screenMemoryHeight) {
            const uint32_t* from = pixels + size_t(y) * size_t(screenMemoryWidth);
            std::copy(from, from + columns, to);
            copied = columns;
        }
        std::fill(to + copied, to + width, BLANK_SCREEN);
    }
}

void copyScreenMemory(std::vector<uint32_t>* argb, int width, int height) {
    argb->resize(size_t(width) * size_t(height));
    copyScreenMemory(argb->data(), width, height, width);
}

// What the screen shows: the screen memory with the open windows' panels.
bool hsSaveScreenshot(const std::string& path) { return hsSaveGuiScreenshot(path); }

void hsSetScreenColourBoost(int percent) { useColourBoost(percent); }

void resetScreenMemory() {
    useColourBoost(100);
    std::lock_guard<std::mutex> lock(hostMutex());
    screenPixels.clear();
    screenMemoryWidth = screenMemoryHeight = 0;
    refreshes.clear();
    refreshDisableDepth = 0;
}
