// The host's title library: texts rendered with FreeType in a font found
// through fontconfig (DejaVu Sans when the named family is not installed),
// sized, coloured and outlined by the host's part of the TitleStyle.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "host/vt.h"
#include "hostsim/host_rows.h"
#include "hostsim/host_state.h"
#include "hostsim/pictures.h"
#include "hostsim/text16.h"
#include "hostsim/title_styles.h"

namespace {

// Renders one line of text into a colour picture and reports its baseline, ascent, descent and ink
// box through the request. vtTextImageStyle logs the request, decodes the style and takes one of
// three routes: a filled box when a box size is set, a copy of a kept text, or a fresh render that
// is then kept. Fonts are resolved from family to file to face, and both steps are cached.
// titleMutex guards the shared state; the public functions that touch it take the lock, and the
// helpers that use it expect it to be held.
constexpr const char* DEFAULT_FAMILY = "DejaVu Sans";
constexpr const char* DEFAULT_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t DEFAULT_HEIGHT = 32;
// The low byte of a colour word is its alpha and the three bytes above are the channels blended by
// over(). FF here is opaque, while the 99 of the outline colour is 153 / 255 = 0.6.
constexpr uint32_t DEFAULT_FACE_COLOUR = 0xEB8080FFu;
constexpr uint32_t DEFAULT_OUTLINE_WIDTH = 2;
constexpr uint32_t DEFAULT_OUTLINE_COLOUR = 0x10808099u;
constexpr double MAX_PIXEL_SIZE = 8192.0;  // larger texts are refused
constexpr size_t MAX_TEXT_LENGTH = 4096;   // read no further without a NUL

std::mutex titleMutex;  // FreeType and the font cache are not thread-safe
FT_Library freetype = nullptr;
std::map<std::string, FT_Face> facesByFile;
std::map<std::string, std::string> fileByFamily;  // fontconfig's answers, asked once a family
std::vector<HsTitleRequest> requests;
// Both zero means texts are really rendered; one positive value is enough to switch
// vtTextImageStyle to boxes.
int boxWidthAt100 = 0, boxHeightAt100 = 0;
int liveStyles = 0;

// Gives fontconfig's and FreeType's memory back when the library unloads.
struct FontsAtUnload {
    // fontsAtUnload is defined after facesByFile and so is destroyed before it, which keeps the
    // map valid here. The faces go before the FreeType library, because closing the library would
    // leave their pointers dangling.
    ~FontsAtUnload() {
        for (auto& entry : facesByFile) FT_Done_Face(entry.second);
        facesByFile.clear();
        if (freetype) FT_Done_FreeType(freetype);
        freetype = nullptr;
        FcFini();
    }
} fontsAtUnload;

struct Style {
    uint32_t height = DEFAULT_HEIGHT;
    uint32_t faceColour = DEFAULT_FACE_COLOUR;
    uint32_t outlineWidth = DEFAULT_OUTLINE_WIDTH;
    uint32_t outlineColour = DEFAULT_OUTLINE_COLOUR;
};

uint32_t readU32(const uint8_t* bytes, int offset) {
    // Puts the lowest byte first whatever the machine's byte order: the bytes FF 80 80 EB read as
    // 0xEB8080FF.
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

Style readStyle(const TitleStyle* style) {
    Style s;
    // Five bytes are compared so that the tag's terminating NUL must match as well. Without a
    // matching tag the defaults are returned as a whole.
    if (!style || std::memcmp(style->bytes, "SAH1", 5) != 0) return s;
    uint32_t height = readU32(style->bytes, TITLE_STYLE_HEIGHT);
    // A height out of range keeps the default of 32, whereas a too large outline width is cut to
    // 100 below. The colours are taken as they are.
    if (height >= 1 && height <= 1000) s.height = height;
    s.faceColour = readU32(style->bytes, TITLE_STYLE_FACE_COLOUR);
    s.outlineWidth = std::min<uint32_t>(readU32(style->bytes, TITLE_STYLE_OUTLINE_WIDTH), 100);
    s.outlineColour = readU32(style->bytes, TITLE_STYLE_OUTLINE_COLOUR);
    return s;
}

std::u32string codePoints(const char16_t* text) {
    std::u32string out;
    if (!text) return out;
    for (size_t i = 0; i < MAX_TEXT_LENGTH && text[i]; ++i) {
        char32_t c = text[i];
        // Looking at text[i + 1] stays inside the text because text[i] is not NUL, so the next
        // unit is at worst the terminator. A surrogate without its partner is passed on as a code
        // point of its own.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

std::string limitedUtf8(const char16_t* text) {
    if (!text) return std::string();
    std::u16string bounded;
    // The bounded copy gives utf16ToUtf8 a text that is sure to end, even when the caller's has no
    // NUL within the limit.
    for (size_t i = 0; i < MAX_TEXT_LENGTH && text[i]; ++i) bounded.push_back(text[i]);
    return utf16ToUtf8(bounded.c_str());
}

bool sameFamily(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The bytes pass through unsigned char because tolower is undefined for negative values other
    // than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The font file of a family, or empty when fontconfig has no face of it.
std::string matchFontFile(const std::string& family) {
    if (family.empty() || !FcInit()) return std::string();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // fontconfig expects both substitutions to be applied to a pattern before FcFontMatch sees it.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        // FcFontMatch returns the closest font even when the family is not installed, so the match
        // counts only if one of its names equals the family asked for. A font can carry several
        // family names, hence the loop.
        bool familyFound = false;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (sameFamily(reinterpret_cast<const char*>(name), family)) familyFound = true;
        FcChar8* path = nullptr;
        // The path belongs to the match, so it is copied into a string before the match is
        // destroyed.
        if (familyFound && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    return file;
}

std::string fontFileOf(const std::string& family) {
    auto it = fileByFamily.find(family);
    // An empty answer is stored too, so a family that was not found is not searched for again.
    if (it == fileByFamily.end()) it = fileByFamily.emplace(family, matchFontFile(family)).first;
    return it->second;
}

FT_Face openFace(const std::string& file) {
    // A null face for an unknown family is what makes faceFor move on to its next choice.
    if (file.empty()) return nullptr;
    auto it = facesByFile.find(file);
    if (it != facesByFile.end()) return it->second;
    // FreeType is started by the first font that needs it. After a failure the handle stays null
    // and the next call tries again.
    if (!freetype && FT_Init_FreeType(&freetype) != 0) {
        freetype = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(freetype, file.c_str(), 0, &face) != 0) return nullptr;
    // The map owns the face until unload, so callers must not close it. Since faces are shared,
    // the pixel size has to be set anew before each render. A file that fails to open is not
    // remembered.
    facesByFile[file] = face;
    return face;
}

// The layer's face, else DejaVu Sans by fontconfig, else its usual file.
FT_Face faceFor(const std::string& family) {
    FT_Face face = openFace(fontFileOf(family));
    if (!face) face = openFace(fontFileOf(DEFAULT_FAMILY));
    if (!face) face = openFace(DEFAULT_FONT_FILE);
    return face;
}

// One word of colour `top` with coverage-weighted alpha ta over `bottom`
// with alpha ba, both 0..1; the result as a colour word.
uint32_t over(uint32_t top, double ta, uint32_t bottom, double ba) {
    double a = ta + ba * (1.0 - ta);
    // Nothing covers the pixel, so a fully transparent word is returned and the division by a
    // below never sees zero.
    if (a <= 0.0) return 0x10808000u;
    auto channel = [&](int shift) {
        double t = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
        // Channels are stored without alpha multiplied in, so the weighted sum is divided by the
        // resulting alpha. With top 235 at 0.5 over bottom 16 at 0.6, a is 0.8 and the channel is
        // (117.5 + 4.8) / 0.8, rounded to 153; the alpha byte is 204.
        return uint32_t(std::lround((t * ta + b * ba * (1.0 - ta)) / a));
    };
    return channel(24) << 24 | channel(16) << 16 | channel(8) << 8 | uint32_t(std::lround(a * 255.0));
}

OpImage* renderBox(VtTextRequest* request, const Style& style) {
    // The product is formed in 64 bits so that a large box times a large percent cannot overflow
    // an int. A width of 200 at 50 percent gives 100.
    int w = int(int64_t(boxWidthAt100) * request->percent / 100);
    int h = int(int64_t(boxHeightAt100) * request->percent / 100);
    OpImage* picture = newPicture(w, h, OP_KIND_COLOUR, 1000);
    if (!picture) return nullptr;
    for (int y = 0; y < h; ++y) {
        uint32_t* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep));
        // The box is opaque whatever alpha the style's face colour has.
        std::fill(row, row + w, style.faceColour | 0xFF);
    }
    // The box stands on the baseline: all of its height is ascent, and the ink box is the whole
    // picture.
    request->baseline = h;
    request->ascent = h;
    request->descent = 0;
    request->inkBox[0] = 0;
    request->inkBox[1] = 0;
    request->inkBox[2] = int16_t(w);
    request->inkBox[3] = int16_t(h);
    return picture;
}

struct PlacedGlyph {
    int left, top;  // bitmap position relative to the pen origin on the baseline
    cv::Mat coverage;
};

OpImage* renderText(VtTextRequest* request, const Style& style, const std::u32string& text) {
    // The style's height is meant for 100 percent: 32 at 150 percent gives 48 pixels. Tiny results
    // are raised to one pixel, and a height of 1000 at 820 percent is refused as 8200 pixels.
    const double pixelSize = std::max(1.0, double(style.height) * request->percent / 100.0);
    if (pixelSize > MAX_PIXEL_SIZE) return nullptr;
    FT_Face face = faceFor(limitedUtf8(request->fontName));
    // A width of 0 tells FreeType to use the same size as the height.
    if (!face || FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(pixelSize))) != 0) return nullptr;
    // The outline scales with the text: width 2 becomes 3 at 150 percent, but rounds to 0 at 20
    // percent, which leaves the outline out.
    const int outline = int(std::lround(style.outlineWidth * request->percent / 100.0));
    // FreeType's metrics are in 1/64 pixel, and adding 63 before the shift rounds up: 1985 gives
    // 32. The descender is negative below the baseline, hence the sign change on the next line.
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    const int descent = int((-face->size->metrics.descender + 63) >> 6);

    // Lay the line out from pen position 0, keeping the glyph bitmaps.
    std::vector<PlacedGlyph> glyphs;
    long pen = 0;  // 26.6
    // The ink bounds are measured from the pen origin with y pointing up, so the top is a maximum
    // and the bottom a minimum.
    int inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0;
    FT_UInt previous = 0;
    for (char32_t c : text) {
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        // Glyph 0 stands for a character the font lacks, so no kerning is applied on either side
        // of it.
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) == 0) pen += kern.x;
        }
        previous = index;
        // A glyph that cannot be loaded adds neither ink nor advance, and the rest of the line is
        // still drawn.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A space has no bitmap and is not kept, but its advance is still added below.
        if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pitch > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            PlacedGlyph g;
            g.left = int(pen >> 6) + slot->bitmap_left;
            g.top = slot->bitmap_top;
            cv::Mat view(int(bitmap.rows), int(bitmap.width), CV_8UC1, bitmap.buffer, size_t(bitmap.pitch));
            // The bitmap belongs to the face's glyph slot, which the next FT_Load_Glyph
            // overwrites, so the pixels must be copied.
            g.coverage = view.clone();
            // The first glyph sets the bounds outright; comparing it with the initial zeros would
            // stretch them to the origin.
            inkLeft = glyphs.empty() ? g.left : std::min(inkLeft, g.left);
            inkRight = glyphs.empty() ? g.left + g.coverage.cols : std::max(inkRight, g.left + g.coverage.cols);
            inkTop = glyphs.empty() ? g.top : std::max(inkTop, g.top);
            inkBottom = glyphs.empty() ? g.top - g.coverage.rows : std::min(inkBottom, g.top - g.coverage.rows);
            glyphs.push_back(std::move(g));
        }
        pen += slot->advance.x;
    }

    // The picture holds the advance and the ink, with the outline around.
    const int originX = outline - std::min(0, inkLeft);
    const int lineTop = std::max(ascent, inkTop);
    const int lineBottom = std::max(descent, -inkBottom);
    // The larger of the rounded-up advance and the ink's right edge counts, so trailing spaces
    // keep their room and overhanging letters are not cut.
    const int width = originX + std::max(int((pen + 63) >> 6), inkRight) + outline;
    const int height = outline + lineTop + lineBottom + outline;
    const int baseline = outline + lineTop;
    OpImage* picture = newPicture(width, height, OP_KIND_COLOUR, 1000);
    if (!picture) return nullptr;

    cv::Mat faceCoverage(height, width, CV_8UC1, cv::Scalar(0));
    for (const PlacedGlyph& g : glyphs) {
        // Rows count downwards, so the glyph's top is subtracted from the baseline. The rectangle
        // has to lie inside the picture, as OpenCV throws otherwise; the sizes computed above
        // guarantee that.
        cv::Rect place(originX + g.left, baseline - g.top, g.coverage.cols, g.coverage.rows);
        cv::Mat target = faceCoverage(place);
        // Taking the maximum lets overlapping glyphs merge without one erasing the other's edge.
        cv::max(target, g.coverage, target);
    }
    cv::Mat outlineCoverage;
    if (outline > 0) {
        // An outline of 2 gives a disc 5 pixels wide, which grows the letters by 2 pixels on each
        // side. The grown shape also lies beneath the letters, so their soft edges blend into the
        // outline.
        cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * outline + 1, 2 * outline + 1));
        cv::dilate(faceCoverage, outlineCoverage, disc);
    }

    const double faceAlpha = (style.faceColour & 0xFF) / 255.0;
    const double outlineAlpha = (style.outlineColour & 0xFF) / 255.0;
    // The bounds start inverted so that the first inked pixel sets all four; boxRight still being
    // -1 afterwards means there was no ink.
    int boxLeft = width, boxTop = height, boxRight = -1, boxBottom = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* f = faceCoverage.ptr<uint8_t>(y);
        const uint8_t* o = outline > 0 ? outlineCoverage.ptr<uint8_t>(y) : nullptr;
        uint32_t* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep));
        for (int x = 0; x < width; ++x) {
            double ta = f[x] / 255.0 * faceAlpha;
            double ba = o ? o[x] / 255.0 * outlineAlpha : 0.0;
            row[x] = over(style.faceColour, ta, style.outlineColour, ba);
            // Ink is judged by coverage and not by the blended alpha, so a fully transparent style
            // still reports where its letters are.
            if (f[x] || (o && o[x])) {
                boxLeft = std::min(boxLeft, x);
                boxRight = std::max(boxRight, x);
                boxTop = std::min(boxTop, y);
                boxBottom = std::max(boxBottom, y);
            }
        }
    }
    request->baseline = baseline;
    // Ascent and descent leave the outline out, while the baseline is a row of the picture and
    // includes the upper outline.
    request->ascent = lineTop;
    request->descent = lineBottom;
    if (boxRight < 0) {
        std::fill(request->inkBox, request->inkBox + 4, int16_t(0));
    } else {
        request->inkBox[0] = int16_t(boxLeft);
        request->inkBox[1] = int16_t(boxTop);
        // Both edges are inclusive, hence the + 1: columns 3 to 10 are 8 wide.
        request->inkBox[2] = int16_t(boxRight - boxLeft + 1);
        request->inkBox[3] = int16_t(boxBottom - boxTop + 1);
    }
    return picture;
}

// The last texts rendered, kept as a host keeps its title pictures: a text
// is drawn again only when something that shapes it changed (the letters,
// the font asked for, the percent or the style's values).
struct RenderedText {
    std::u32string text;
    std::string font;
    uint32_t percent;
    Style style;
    int width, height;
    std::vector<uint32_t> words;  // dense rows
    int32_t baseline, ascent, descent;
    int16_t inkBox[4];
};
constexpr size_t KEPT_TEXTS = 32;
// This is 4194304 words, or 16 MiB for one picture.
constexpr size_t LARGEST_KEPT_WORDS = size_t(4) << 20;
std::deque<RenderedText> keptTexts;  // newest first; guarded by titleMutex

bool sameStyle(const Style& a, const Style& b) {
    return a.height == b.height && a.faceColour == b.faceColour && a.outlineWidth == b.outlineWidth &&
           a.outlineColour == b.outlineColour;
}

OpImage* keptTextPicture(VtTextRequest* request, const Style& style, const std::u32string& text,
                         const std::string& font) {
    for (const RenderedText& kept : keptTexts) {
        // The font is compared by the name asked for, not by the file it led to. A hit does not
        // move the entry forward, so the texts drawn longest ago are dropped first.
        if (kept.percent != request->percent || !sameStyle(kept.style, style) || kept.text != text || kept.font != font)
            continue;
        // Each hit gets a picture of its own, so changes made to it cannot reach the kept copy.
        // Null can mean a miss or a failed allocation; vtTextImageStyle goes on to renderText in
        // both cases.
        OpImage* picture = newPicture(kept.width, kept.height, OP_KIND_COLOUR, 1000);
        if (!picture) return nullptr;
        // Each row is copied on its own, because the picture's rowStep may be larger than the
        // dense rows kept here.
        forEachHostRowBand(kept.height, size_t(kept.width) * 4, [&](int first, int end) {
            for (int y = first; y < end; ++y)
                std::memcpy(static_cast<uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep),
                            kept.words.data() + size_t(y) * size_t(kept.width), size_t(kept.width) * 4);
        });
        request->baseline = kept.baseline;
        request->ascent = kept.ascent;
        request->descent = kept.descent;
        std::copy(kept.inkBox, kept.inkBox + 4, request->inkBox);
        return picture;
    }
    return nullptr;
}

void keepText(const VtTextRequest* request, const Style& style, const std::u32string& text, const std::string& font,
              const OpImage* picture) {
    // The metrics are read back from the request, so this must run after renderText has filled
    // them in. Pictures above the limit are simply drawn again each time.
    if (size_t(picture->width) * size_t(picture->height) > LARGEST_KEPT_WORDS) return;
    RenderedText kept{text,
                      font,
                      request->percent,
                      style,
                      picture->width,
                      picture->height,
                      {},
                      request->baseline,
                      request->ascent,
                      request->descent,
                      {}};
    std::copy(request->inkBox, request->inkBox + 4, kept.inkBox);
    for (int y = 0; y < picture->height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->data) +
                                                                size_t(y) * size_t(picture->rowStep));
        kept.words.insert(kept.words.end(), row, row + picture->width);
    }
    keptTexts.push_front(std::move(kept));
    if (keptTexts.size() > KEPT_TEXTS) keptTexts.pop_back();
}

}  // namespace

void writeDefaultTitleStyle(TitleStyle* style) {
    // The five bytes include the NUL that readStyle checks for.
    std::memcpy(style->bytes, "SAH1", 5);
    writeStyleValue(style, TITLE_STYLE_HEIGHT, DEFAULT_HEIGHT);
    writeStyleValue(style, TITLE_STYLE_FACE_COLOUR, DEFAULT_FACE_COLOUR);
    writeStyleValue(style, TITLE_STYLE_OUTLINE_WIDTH, DEFAULT_OUTLINE_WIDTH);
    writeStyleValue(style, TITLE_STYLE_OUTLINE_COLOUR, DEFAULT_OUTLINE_COLOUR);
}

OpImage* titleSamplePicture(const char16_t* text, const char16_t* font, const TitleStyle* style) {
    VtTextRequest request = {};
    request.size = sizeof request;
    request.text = text;
    request.fontName = font;
    request.percent = 100;
    request.mode = 1;
    request.style = style;
    // The sample goes straight to renderText, so it is neither logged in requests nor replaced by
    // a box nor kept. At 100 percent the style's sizes apply unscaled.
    std::u32string line = codePoints(text);
    if (line.empty()) return nullptr;
    std::lock_guard<std::mutex> lock(titleMutex);
    return renderText(&request, readStyle(style), line);
}

void writeStyleValue(TitleStyle* style, int offset, uint32_t value) {
    // The counterpart of readU32, writing the lowest byte first.
    for (int i = 0; i < 4; ++i) style->bytes[offset + i] = uint8_t(value >> (8 * i));
}

extern "C" {

OpImage* vtTextImageStyle(VtTextRequest* request) {
    if (hostCallFails("vtTextImageStyle")) return nullptr;
    // The size field must match exactly, which rejects a request built for a different layout
    // before its other fields are used.
    if (!request || request->size != sizeof(VtTextRequest)) return nullptr;
    std::lock_guard<std::mutex> lock(titleMutex);
    // Logged before the checks below, so empty texts and a percent of 0 are listed although they
    // yield no picture.
    requests.push_back(HsTitleRequest{limitedUtf8(request->text), limitedUtf8(request->fontName), request->percent});
    std::u32string text = codePoints(request->text);
    if (text.empty() || request->percent == 0) return nullptr;
    Style style = readStyle(request->style);
    // Boxes are handled before the kept texts, so a box is never stored as the picture of a text.
    if (boxWidthAt100 > 0 || boxHeightAt100 > 0) return renderBox(request, style);
    const std::string font = limitedUtf8(request->fontName);
    if (OpImage* kept = keptTextPicture(request, style, text, font)) return kept;
    OpImage* picture = renderText(request, style, text);
    if (picture) keepText(request, style, text, font, picture);
    return picture;
}

TitleStyle* vtAllocSaveStyle(void) {
    if (hostCallFails("vtAllocSaveStyle")) return nullptr;
    // The memory comes from calloc and must be returned through vtFreeSaveStyle, which frees it
    // and lowers the count of live styles.
    TitleStyle* style = static_cast<TitleStyle*>(std::calloc(1, sizeof(TitleStyle)));
    if (!style) return nullptr;
    writeDefaultTitleStyle(style);
    std::lock_guard<std::mutex> lock(titleMutex);
    ++liveStyles;
    return style;
}

void vtFreeSaveStyle(TitleStyle* style) {
    // Null returns before the counter, so it does not upset the balance of styles.
    if (!style) return;
    std::free(style);
    std::lock_guard<std::mutex> lock(titleMutex);
    --liveStyles;
}

}  // extern "C"

std::vector<HsTitleRequest> hsTitleRequests() {
    std::lock_guard<std::mutex> lock(titleMutex);
    return requests;
}

void hsSetTitleBoxSize(int widthAt100, int heightAt100) {
    std::lock_guard<std::mutex> lock(titleMutex);
    // Negative sizes are stored as 0 and so count as not set.
    boxWidthAt100 = std::max(0, widthAt100);
    boxHeightAt100 = std::max(0, heightAt100);
}

int hsLiveTitleStyles() {
    std::lock_guard<std::mutex> lock(titleMutex);
    return liveStyles;
}

void resetTitleLibrary() {
    std::lock_guard<std::mutex> lock(titleMutex);
    // The font caches and liveStyles are left alone: open faces stay usable, and styles still held
    // by callers remain counted.
    requests.clear();
    keptTexts.clear();
    boxWidthAt100 = boxHeightAt100 = 0;
}
