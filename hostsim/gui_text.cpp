// The GUI's text: DejaVu Sans through FreeType, glyphs kept per size, for
// measuring (vgTextLength) and for drawing panels.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "hostsim/gui_model.h"

namespace {

struct Glyph {
    int advance = 0;  // pixels
    int left = 0, top = 0, width = 0, rows = 0;
    // One byte per pixel, width * rows of them with no padding between rows; empty for a glyph
    // without a picture, such as a space, which still has an advance.
    std::vector<uint8_t> coverage;
};

struct Fonts {
    std::mutex mutex;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Set at the first attempt, so that a failed search is not repeated for each new glyph.
    bool tried = false;
    std::map<std::pair<int, char32_t>, Glyph> glyphs;
    ~Fonts() {
        // The face goes first: FT_Done_FreeType also frees the faces of its library, so the other
        // order would free this one twice.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

Fonts& fonts() {
    static Fonts f;
    return f;
}

std::string dejaVuFile() {
    if (!FcInit()) return std::string();
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // The match is the nearest installed font, which may be another family when DejaVu Sans is
    // missing.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match) {
        FcChar8* path = nullptr;
        // The path belongs to the match, so it is copied into the string before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
        FcPatternDestroy(match);
    }
    return file;
}

// The face, opened on first use; null when no font can be found. Callers
// hold the fonts' mutex.
FT_Face face(Fonts& f) {
    if (!f.tried) {
        f.tried = true;
        std::string file = dejaVuFile();
        if (!file.empty() && FT_Init_FreeType(&f.library) == 0 && FT_New_Face(f.library, file.c_str(), 0, &f.face) != 0)
            f.face = nullptr;
    }
    return f.face;
}

// Renders a character once per pixel height and keeps it, the half-height fallback too. The
// reference stays good while later glyphs are added, as a std::map does not move its entries.
// Callers hold the fonts' mutex, which guards both the map and the face's single glyph slot.
const Glyph& glyph(Fonts& f, int pixelHeight, char32_t c) {
    auto key = std::make_pair(pixelHeight, c);
    auto it = f.glyphs.find(key);
    if (it != f.glyphs.end()) return it->second;
    Glyph g;
    FT_Face ft = face(f);
    if (ft && FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixelHeight)) == 0 &&
        FT_Load_Char(ft, FT_ULong(c), FT_LOAD_RENDER) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        // FreeType gives advances in 64ths of a pixel; adding 32 rounds to the nearest: 600
        // becomes 632 >> 6 = 9.
        g.advance = int((slot->advance.x + 32) >> 6);
        const FT_Bitmap& b = slot->bitmap;
        if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.pitch > 0) {
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = int(b.width);
            g.rows = int(b.rows);
            g.coverage.resize(size_t(g.width) * g.rows);
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x) g.coverage[size_t(y) * g.width + x] = b.buffer[y * b.pitch + x];
        }
    } else {
        g.advance = pixelHeight / 2;  // no font: every character takes half the height
    }
    return f.glyphs.emplace(key, std::move(g)).first->second;
}

std::u32string codePoints(const std::u16string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
            // without its partner is passed on as it is.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace

int guiTextWidth(const std::u16string& text, int pixelHeight) {
    Fonts& f = fonts();
    std::lock_guard<std::mutex> lock(f.mutex);
    int width = 0;
    for (char32_t c : codePoints(text)) width += glyph(f, pixelHeight, c).advance;
    return width;
}

void guiDrawText(uint32_t* argb, int width, int height, int stride, int x, int y, int pixelHeight,
                 const std::u16string& text, uint32_t colour, int clipX0, int clipY0, int clipX1, int clipY1) {
    Fonts& f = fonts();
    std::lock_guard<std::mutex> lock(f.mutex);
    // The clip edges are inclusive and cut to the picture here, so the loops below need no other
    // bounds check before they write.
    clipX0 = std::max(clipX0, 0);
    clipY0 = std::max(clipY0, 0);
    clipX1 = std::min(clipX1, width - 1);
    clipY1 = std::min(clipY1, height - 1);
    // The baseline lies four fifths down the height: 16 pixels below y for a height of 20.
    int baseline = y + pixelHeight * 4 / 5;
    int pen = x;
    uint32_t cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
    for (char32_t c : codePoints(text)) {
        const Glyph& g = glyph(f, pixelHeight, c);
        for (int gy = 0; gy < g.rows; ++gy) {
            int sy = baseline - g.top + gy;
            if (sy < clipY0 || sy > clipY1) continue;
            for (int gx = 0; gx < g.width; ++gx) {
                int sx = pen + g.left + gx;
                if (sx < clipX0 || sx > clipX1) continue;
                uint32_t a = g.coverage[size_t(gy) * g.width + gx];
                if (!a) continue;
                uint32_t& p = argb[size_t(sy) * stride + sx];
                uint32_t pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
                // Blends by coverage, with 127 added to round: white over black at coverage 128
                // gives (255 * 128 + 127) / 255 = 128. The result is opaque, and the top byte of
                // colour is not used.
                pr = (cr * a + pr * (255 - a) + 127) / 255;
                pg = (cg * a + pg * (255 - a) + 127) / 255;
                pb = (cb * a + pb * (255 - a) + 127) / 255;
                p = 0xFF000000u | pr << 16 | pg << 8 | pb;
            }
        }
        pen += g.advance;
    }
}
