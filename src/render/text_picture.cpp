/*
 * Turns a layer's text into a picture by choosing a percent and asking the title library to render
 * at it. Fitted text is rendered twice: once at 100 percent to measure its width, then at the
 * percent that brings it to the wanted width. Absolute captions skip the measuring and are scaled
 * as pictures afterwards, while output rendering takes its percent from a table indexed by
 * position. Every path ends in the same request, which also fills the caller's optional values and
 * text box. Returned pictures belong to the caller.
 */
#include "render/text_picture.h"

#include <climits>
#include <cstring>

#include "host/vt.h"
#include "model/log.h"
#include "model/state.h"
#include "render/blits.h"

namespace {

// A width as large as any reference: the size the absolute caption size is
// given for.
constexpr int CAPTION_REFERENCE_WIDTH = 4096;

struct TextOutputs {
    int32_t* value1;
    int32_t* value2;
    int32_t* value3;
    int16_t* textBox;
};

// Renders the layer's text at `percent` and, when `outputs` is given, hands
// on what the title library filled in.
OpImage* renderAt(const Layer* layer, uint32_t percent, const TextOutputs* outputs) {
    VtTextRequest request;
    std::memset(&request, 0, sizeof request);
    request.size = sizeof request;
    request.text = layer->text;
    request.fontName = layer->fontName;
    request.percent = percent;
    request.mode = 1;
    request.style = &layer->titleStyle;
    OpImage* picture = vtTextImageStyle(&request);
    // Outputs are written only after a successful render, so on failure the three values keep
    // whatever the caller had in them.
    if (picture && outputs) {
        if (outputs->value1) *outputs->value1 = request.baseline;
        if (outputs->value2) *outputs->value2 = request.ascent;
        if (outputs->value3) *outputs->value3 = request.descent;
        if (outputs->textBox) std::memcpy(outputs->textBox, request.inkBox, sizeof request.inkBox);
    }
    return picture;
}

// The width of the text rendered at 100 percent; 0 when nothing renders.
int widthAt100(const Layer* layer) {
    // This picture serves only for measuring: it gets no outputs, so its metrics never reach the
    // caller, and it is freed here.
    OpImage* picture = renderAt(layer, 100, nullptr);
    if (!picture) return 0;
    int width = picture->width;
    opFreeImage(picture);
    return width > 0 ? width : 0;
}

// trunc(wanted / width x 100), 0 for a width of 0, held to the i32 range.
uint32_t fitPercent(double wanted, int width) {
    // The negated comparison also turns away NaN, which must not reach the integer conversion
    // below.
    if (width <= 0 || !(wanted > 0)) return 0;
    // For example, 500 wanted from a width of 333 gives 150.15, which is cut to 150.
    double percent = wanted / width * 100.0;
    return percent >= double(INT32_MAX) ? uint32_t(INT32_MAX) : uint32_t(percent);
}

// The text rendered at the percent at which its width becomes `wanted`.
OpImage* renderFitted(const Layer* layer, double wanted, const TextOutputs* outputs) {
    uint32_t percent = fitPercent(wanted, widthAt100(layer));
    if (percent == 0) return nullptr;
    return renderAt(layer, percent, outputs);
}

// The absolute caption: rendered at its size, then scaled from the 4096
// reference to the reference width.
OpImage* renderAbsoluteCaption(const Layer* layer, uint32_t sizeDivisor, int referenceWidth,
                               const TextOutputs* outputs) {
    if (referenceWidth <= 0) return nullptr;
    // A divisor of 0 counts as 1. The Picture owns the rendering, so the early returns below free
    // it unless it is released.
    Picture rendered(renderAt(layer, layer->textAbsoluteSize / (sizeDivisor ? sizeDivisor : 1), outputs));
    if (!rendered || referenceWidth == CAPTION_REFERENCE_WIDTH) return rendered.release();
    // With a reference width of 1024 the ratio is 4, so a rendering 800 wide becomes 200.
    const double ratio = double(CAPTION_REFERENCE_WIDTH) / double(referenceWidth);
    const double width = rendered->width / ratio, height = rendered->height / ratio;
    if (width < 1.0 || height < 1.0 || width > 32767.0 || height > 32767.0) return nullptr;
    if (!scalePicture(rendered, int(width), int(height))) return nullptr;
    return rendered.release();
}

void clearTextBox(int16_t textBox[4]) {
    if (textBox)
        for (int i = 0; i < 4; ++i) textBox[i] = -1;
}

}  // namespace

uint32_t computeTextFitPercent(const Layer* layer) {
    if (!layer || layer->sourceKind != SOURCE_TEXT) return 0;
    int widest = 0;
    const Keyframe* first = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes));
    // The first keyframe counts whatever its kind; later ones count only when they are not path
    // keyframes. Widths of 300 (first, path), 500 (timed) and 900 (path) give 500.
    for (const Keyframe* k = first; k; k = static_cast<const Keyframe*>(lstGetNext(k)))
        if ((k == first || k->kind != KEYFRAME_PATH) && k->width > widest) widest = k->width;
    int width = widthAt100(layer);
    opChkAbort();
    return fitPercent(widest, width);
}

OpImage* renderLayerText(const Layer* layer, int32_t* value1, int32_t* value2, int32_t* value3, int16_t textBox[4],
                         uint32_t sizeDivisor, int targetWidth, int referenceWidth) {
    clearTextBox(textBox);
    if (!layer) return nullptr;
    const TextOutputs outputs{value1, value2, value3, textBox};
    if (layer->sourceKind == SOURCE_TEXT) return renderFitted(layer, targetWidth, &outputs);
    if (!layer->textSizeRelative) return renderAbsoluteCaption(layer, sizeDivisor, referenceWidth, &outputs);
    // Widened to 64 bits before multiplying, so that a large product does not wrap. A target of
    // 1920 at 50 gives 960; a target of 0 or less gives 0, which renders nothing.
    const uint64_t wanted = targetWidth > 0 ? uint64_t(targetWidth) * layer->textRelativeSize / 100 : 0;
    return renderFitted(layer, double(wanted), &outputs);
}

OpImage* renderLayerTextForOutput(const Layer* layer, int32_t* value1, int32_t* value2, int32_t* value3,
                                  int16_t textBox[4], int position) {
    clearTextBox(textBox);
    if (!layer) return nullptr;
    // A missing table or a position outside it is logged as an error, unlike a stored percent of
    // 0, which quietly yields null.
    if (!renderTables.layerTextPercents || position < 0 || position >= renderTables.layerTextPercentCount) {
        LOG_ERROR();
        return nullptr;
    }
    const uint32_t percent = renderTables.layerTextPercents[position];
    if (percent == 0) return nullptr;
    const TextOutputs outputs{value1, value2, value3, textBox};
    return renderAt(layer, percent, &outputs);
}
