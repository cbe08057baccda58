// The GUI library's drawing into GUI buffers (rectangles and texts in the
// default monitor's pixel format: RGB565 words or U Y0 V Y1 pairs) and the
// layout metrics the plug-in sizes its labels by. Texts are drawn with
// FreeType in DejaVu Sans Bold.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "host/vg.h"
#include "hostsim/host_state.h"

namespace {

// Rectangles and single lines of text are drawn here into caller-supplied buffers of two bytes a
// pixel. Each drawing call asks for the monitor's format, wraps the buffer in a GuiBuffer and
// sends its pixels through blend, which works in that format. The colour is set beforehand by
// vgSetColorRGB and shared by later calls of both kinds. It is guarded by guiTextMutex, as are the
// FreeType handles, which open at the first text and stay open until unload.
constexpr const char* GUI_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* GUI_FALLBACK_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int FONT_HEIGHT = 16;  // pixels, every monitor
constexpr int FILL_MODE = 3;
constexpr size_t MAX_TEXT_LENGTH = 4096;

// Guards drawingColour too. The drawing calls ask rgb565Monitor, which takes hostMutex, before
// they lock this one, so the two are not nested.
std::mutex guiTextMutex;  // FreeType is not thread-safe
FT_Library freetype = nullptr;
FT_Face guiFace = nullptr;
uint32_t drawingColour = 0x000000FFu;

// The face goes before the library, because FT_Done_FreeType destroys the faces it still owns and
// would leave guiFace dangling.
struct GuiFontAtUnload {
    ~GuiFontAtUnload() {
        if (guiFace) FT_Done_Face(guiFace);
        if (freetype) FT_Done_FreeType(freetype);
    }
} guiFontAtUnload;

// Callers hold guiTextMutex. A failure leaves the handle null, so the next text tries to open the
// font again.
FT_Face guiFont() {
    if (guiFace) return guiFace;
    if (!freetype && FT_Init_FreeType(&freetype) != 0) {
        freetype = nullptr;
        return nullptr;
    }
    if (FT_New_Face(freetype, GUI_FONT_FILE, 0, &guiFace) != 0 &&
        FT_New_Face(freetype, GUI_FALLBACK_FONT_FILE, 0, &guiFace) != 0)
        guiFace = nullptr;
    return guiFace;
}

bool rgb565Monitor() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return hostProject().defaultMonitor == 1;
}

struct Rgb {
    int r, g, b;
};
// Red is the top byte and the lowest byte is dropped: 0xFF8000FF gives 255, 128, 0.
Rgb rgbOf(uint32_t rgba) { return Rgb{int(rgba >> 24), int((rgba >> 16) & 0xFF), int((rgba >> 8) & 0xFF)}; }

// One GUI buffer: reads and writes pixels as RGB in its own format.
class GuiBuffer {
public:
    // Keeps the pointer without owning the memory. Rows are taken as width * 2 bytes with no
    // padding.
    GuiBuffer(void* bytes, int width, bool rgb565)
        : bytes_(static_cast<uint8_t*>(bytes)), width_(width), rgb565_(rgb565) {}
    int width() const { return width_; }

    // Blends the colour over pixel (x, y) by coverage 0..255.
    void blend(int x, int y, Rgb c, int coverage) {
        if (coverage <= 0) return;
        uint8_t* row = bytes_ + size_t(y) * size_t(width_) * 2;
        if (rgb565_) {
            uint16_t v;
            std::memcpy(&v, row + 2 * x, 2);
            // Each field lands in the high bits of its byte with zeros below, so 0xFFFF reads as
            // 248, 252, 248.
            const Rgb old{(v >> 8) & 0xF8, (v >> 3) & 0xFC, (v << 3) & 0xF8};
            const Rgb mixed{mix(c.r, old.r, coverage), mix(c.g, old.g, coverage), mix(c.b, old.b, coverage)};
            v = uint16_t((mixed.r >> 3) << 11 | (mixed.g >> 2) << 5 | (mixed.b >> 3));
            std::memcpy(row + 2 * x, &v, 2);
            return;
        }
        const uint32_t yuv = vgRGB2YUV(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | 0xFF);
        // Pixels 4 and 5 share bytes 8 to 11: U at 8, V at 10, their lumas at 9 and 11.
        uint8_t* pair = row + 4 * (x / 2);
        uint8_t& luma = row[2 * x + 1];
        luma = uint8_t(mix(int(yuv >> 24), luma, coverage));
        // Chroma is shared by the pair: it follows the more covered pixel.
        if (coverage >= 128 || x % 2 == 0) {
            pair[0] = uint8_t(mix(int((yuv >> 16) & 0xFF), pair[0], coverage));
            pair[2] = uint8_t(mix(int((yuv >> 8) & 0xFF), pair[2], coverage));
        }
    }

private:
    // The 127 rounds to nearest. Coverage 255 gives exactly top and 0 exactly bottom.
    static int mix(int top, int bottom, int coverage) {
        return (top * coverage + bottom * (255 - coverage) + 127) / 255;
    }
    uint8_t* bytes_;
    int width_;
    bool rgb565_;
};

}  // namespace

extern "C" {

void vgSetColorRGB(uint32_t rgba) {
    std::lock_guard<std::mutex> lock(guiTextMutex);
    drawingColour = rgba;
}

void vgRectFillBuffer(int, int, int, void* buffer, int bufferWidth, int, int left, int top, int right, int bottom,
                      int mode, int) {
    if (hostCallFails("vgRectFillBuffer") || !buffer || bufferWidth <= 0) return;
    GuiBuffer out(buffer, bufferWidth, rgb565Monitor());
    Rgb colour;
    {
        // The colour is copied so that the pixel loop runs without the lock.
        std::lock_guard<std::mutex> lock(guiTextMutex);
        colour = rgbOf(drawingColour);
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, bufferWidth - 1);
    // All four sides are inclusive. Modes other than FILL_MODE draw only the border, tested
    // against the clamped sides.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (mode == FILL_MODE || y == top || y == bottom || x == left || x == right) out.blend(x, y, colour, 255);
}

void vgBoxTextBuffer(int, int, int, void* buffer, int bufferWidth, const char16_t* text, int x, int y, int width,
                     int height, int flags) {
    if (hostCallFails("vgBoxTextBuffer") || !buffer || bufferWidth <= 0 || !text) return;
    GuiBuffer out(buffer, bufferWidth, rgb565Monitor());
    std::lock_guard<std::mutex> lock(guiTextMutex);
    FT_Face face = guiFont();
    if (!face || FT_Set_Pixel_Sizes(face, 0, FONT_HEIGHT) != 0) return;
    const Rgb colour = rgbOf(drawingColour);
    // FreeType metrics are in 1/64 pixel, hence the shifts; the descender is negative below the
    // baseline.
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int lineHeight = ascent + int(-face->size->metrics.descender >> 6);

    // The line's advance first, to centre it.
    long advance = 0;
    size_t length = 0;
    while (length < MAX_TEXT_LENGTH && text[length]) ++length;
    // Characters that fail to load are skipped here and in the drawing loop, so the measured width
    // matches what is drawn.
    for (size_t i = 0; i < length; ++i)
        if (FT_Load_Char(face, FT_ULong(text[i]), FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
    int penX = x, top = y;
    // A line wider than the box starts left of it: 140 pixels in a width of 100 begin at x - 20,
    // and both ends are clipped.
    if (flags & VG_TEXT_CENTRE_ACROSS) penX = x + (width - int(advance >> 6)) / 2;
    if (flags & VG_TEXT_CENTRE_DOWN) top = y + (height - lineHeight) / 2;
    const int baseline = top + ascent;
    const int clipRight = std::min(x + width, bufferWidth), clipBottom = y + height;
    // The pen stays in 1/64 pixel so that rounding does not add up along the line.
    long pen = long(penX) << 6;
    for (size_t i = 0; i < length; ++i) {
        if (FT_Load_Char(face, FT_ULong(text[i]), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // bitmap_top counts upwards from the baseline, so it is subtracted.
        const int gx = int(pen >> 6) + slot->bitmap_left, gy = baseline - slot->bitmap_top;
        for (int row = 0; row < int(bitmap.rows); ++row) {
            const int py = gy + row;
            if (py < std::max(y, 0) || py >= clipBottom) continue;
            for (int column = 0; column < int(bitmap.width); ++column) {
                const int px = gx + column;
                if (px < std::max(x, 0) || px >= clipRight) continue;
                out.blend(px, py, colour, bitmap.buffer[row * bitmap.pitch + column]);
            }
        }
        pen += slot->advance.x;
    }
}

}  // extern "C"

uint32_t hsGuiDrawingColour() {
    std::lock_guard<std::mutex> lock(guiTextMutex);
    return drawingColour;
}

// Restores only the colour; an opened font is kept.
void resetGuiBuffers() {
    std::lock_guard<std::mutex> lock(guiTextMutex);
    drawingColour = 0x000000FFu;
}
