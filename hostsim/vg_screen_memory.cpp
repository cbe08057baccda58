// The GUI library's screen memory: a framebuffer of the host project's
// screen size in 32-bit ARGB words that the plug-in writes pictures into,
// the refreshes it asks for (recorded for tests), the conversion of colour
// words to screen pixels and the GUI's colours.
#include <algorithm>
#include <atomic>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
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
// Read by every conversion, from any thread.
std::atomic<int> colourBoost{100};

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

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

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
// R = (298 (Y - 16) + 409 (Cr - 128) + 128) >> 8, and alike for G and B.
// The boost scales Cb - 128 and Cr - 128 by its percentage first
// (truncating toward zero). Pure: it may be called from any thread.
uint32_t vgYUV2ARGB_ColorBoost(uint32_t yuva) {
    const int c = int(yuva >> 24) - 16;
    int d = int((yuva >> 16) & 0xFF) - 128, e = int((yuva >> 8) & 0xFF) - 128;
    const int boost = colourBoost.load(std::memory_order_relaxed);
    if (boost != 100) {
        d = d * boost / 100;
        e = e * boost / 100;
    }
    const int r = clampByte((298 * c + 409 * e + 128) >> 8);
    const int g = clampByte((298 * c - 100 * d - 208 * e + 128) >> 8);
    const int b = clampByte((298 * c + 516 * d + 128) >> 8);
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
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
void copyScreenMemory(std::vector<uint32_t>* argb, int width, int height) {
    std::lock_guard<std::mutex> lock(hostMutex());
    const uint32_t* pixels = screenMemory();
    argb->assign(size_t(width) * size_t(height), BLANK_SCREEN);
    int rows = std::min(height, screenMemoryHeight), columns = std::min(width, screenMemoryWidth);
    for (int y = 0; y < rows; ++y)
        std::copy(pixels + size_t(y) * size_t(screenMemoryWidth), pixels + size_t(y) * size_t(screenMemoryWidth) + columns,
                  argb->data() + size_t(y) * size_t(width));
}

// What the screen shows: the screen memory with the open windows' panels.
bool hsSaveScreenshot(const std::string& path) { return hsSaveGuiScreenshot(path); }

void hsSetScreenColourBoost(int percent) { colourBoost.store(percent, std::memory_order_relaxed); }

void resetScreenMemory() {
    colourBoost.store(100, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(hostMutex());
    screenPixels.clear();
    screenMemoryWidth = screenMemoryHeight = 0;
    refreshes.clear();
    refreshDisableDepth = 0;
}
