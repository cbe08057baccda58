/*
 * Turns catalogue pictures into the colour words of the GUI library, makes copies of such pictures
 * in two screen formats, and draws a catalogue picture scaled on a panel. drawResourceImage runs
 * the whole path: convert, scale, convert again if the monitor needs it, write, free. The
 * functions that return a picture give the caller a new one to free with vgFreeImage, or null on
 * failure. Pixel rows of GUI pictures are taken as packed, without gaps.
 */
#include "editor/panels/catalog_pictures.h"

#include "host/op.h"
#include "model/log.h"

namespace {

// Flags of the source that must not carry over into the copy; the remaining ones are kept. Each
// set fits one target format, and they are not interchangeable.
constexpr uint32_t ARGB_CLEARED_FLAGS = 1u | 2u | 0x40u | 0x80u | 0x200u | 0x1000u;
constexpr uint32_t RGB565_CLEARED_FLAGS = 1u | 2u | 0x40u | 0x80u | 0x1000u | 0x4000u;

// A new picture of the same size whose record keeps the source's fields.
GuiPicture* newCopyOf(const GuiPicture* picture) {
    if (!picture || !picture->pixels) {
        LOG_WARNING();
        return nullptr;
    }
    GuiPicture* copy = vgAllocImage(2, picture->width, picture->height);
    if (!copy) {
        LOG_WARNING();
        return nullptr;
    }
    // Copying the record also overwrites the pixel pointer. Without putting the new buffer back,
    // both records would share the source's pixels and the new buffer would be lost.
    void* pixels = copy->pixels;
    *copy = *picture;
    copy->pixels = pixels;
    return copy;
}

}  // namespace

// sourceRowStep counts bytes, while the destination is packed in words. With a width of 10 and a
// step of 48, row 2 is read from byte 96 and written from word 20.
void convertCatalogPixels(const uint32_t* source, int sourceRowStep, int width, int rows, uint32_t* destination) {
    if (!source || !destination) {
        LOG_ERROR();
        return;
    }
    for (int y = 0; y < rows; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(source) +
                                                               size_t(y) * size_t(sourceRowStep));
        uint32_t* out = destination + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) out[x] = vgRGB2YUV(in[x]);
    }
}

GuiPicture* makeGuiPictureFromCatalog(const CatalogPicture* picture) {
    if (!picture) {
        LOG_ERROR();
        return nullptr;
    }
    GuiPicture* made = vgAllocImage(2, picture->width, picture->height);
    // Not logged here; drawResourceImage logs the null it gets.
    if (!made) return nullptr;
    convertCatalogPixels(picture->pixels, 4 * picture->width, picture->width, picture->height,
                         static_cast<uint32_t*>(made->pixels));
    made->formatFlags = GUI_PICTURE_COLOUR_WORDS;
    return made;
}

GuiPicture* copyGuiPictureAsArgb(const GuiPicture* picture) {
    GuiPicture* copy = newCopyOf(picture);
    if (!copy) return nullptr;
    const int width = picture->width;
    for (int y = 0; y < picture->height; ++y) {
        const uint32_t* in = static_cast<const uint32_t*>(picture->pixels) + size_t(y) * size_t(width);
        uint32_t* out = static_cast<uint32_t*>(copy->pixels) + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            uint32_t rgba = vgYUV2RGB(in[x]);
            // Moves the lowest byte to the top: 0x11223344 becomes 0x44112233.
            out[x] = rgba >> 8 | rgba << 24;
        }
    }
    copy->formatFlags = (picture->formatFlags & ~ARGB_CLEARED_FLAGS) | GUI_PICTURE_ARGB;
    return copy;
}

GuiPicture* copyGuiPictureAsRgb565(const GuiPicture* picture) {
    GuiPicture* copy = newCopyOf(picture);
    if (!copy) return nullptr;
    const int width = picture->width;
    for (int y = 0; y < picture->height; ++y) {
        const uint32_t* in = static_cast<const uint32_t*>(picture->pixels) + size_t(y) * size_t(width);
        // Three bytes per pixel here, so the rows are closer together than in the source's
        // four-byte words.
        uint8_t* out = static_cast<uint8_t*>(copy->pixels) + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            uint32_t rgba = vgYUV2RGB(in[x]);
            uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
            // Red 255, green 128 and blue 0 give 0xF800 | 0x0400 = 0xFC00, stored low byte first
            // as 0x00, 0xFC behind the pixel's unconverted lowest byte.
            uint32_t v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
            out[3 * x] = uint8_t(rgba & 0xFF);
            out[3 * x + 1] = uint8_t(v & 0xFF);
            out[3 * x + 2] = uint8_t(v >> 8);
        }
    }
    copy->formatFlags = (picture->formatFlags & ~RGB565_CLEARED_FLAGS) | GUI_PICTURE_RGB565;
    return copy;
}

// The picture is stretched to the given width and height without regard to its aspect.
void drawResourceImage(GuiPanel* panel, const CatalogPicture* picture, int x, int y, int width, int height) {
    GuiPicture* source = makeGuiPictureFromCatalog(picture);
    if (!source) {
        LOG_ERROR();
        return;
    }
    GuiPicture* target = vgAllocImage(2, width, height);
    if (!target) {
        LOG_ERROR();
        vgFreeImage(source);
        return;
    }
    // Header pictures over the two pixel buffers let the picture library scale.
    OpImage* from = opAllocImage(source->width, source->height, OP_KIND_COLOUR, OP_ALLOC_HEADER);
    OpImage* to = opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_HEADER);
    if (!from || !to) {
        LOG_ERROR();
        if (from) opFreeImage(from);
        if (to) opFreeImage(to);
        vgFreeImage(source);
        vgFreeImage(target);
        return;
    }
    from->data = source->pixels;
    to->data = target->pixels;
    opScaleImage(from, to, 0);
    // The buffers belong to source and target, so they are detached before the headers are freed
    // and released later by vgFreeImage.
    from->data = nullptr;
    to->data = nullptr;
    opFreeImage(from);
    opFreeImage(to);
    vgFreeImage(source);
    target->formatFlags = GUI_PICTURE_COLOUR_WORDS;

    // This monitor takes the colour words as they are; for others a copy in the screen's format is
    // written instead.
    if (vgGetDefaultMonitor() == 2) {
        vgWriteImage(panel, target, x, y);
        vgFreeImage(target);
        return;
    }
    GuiPicture* copy = vgGetVGAScreenFormat() ? copyGuiPictureAsArgb(target) : copyGuiPictureAsRgb565(target);
    // A copy that could not be made has logged its warning; nothing is drawn.
    if (copy) {
        vgWriteImage(panel, copy, x, y);
        vgFreeImage(copy);
    }
    vgFreeImage(target);
}
