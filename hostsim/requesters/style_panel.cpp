// The title style requester's panel: the style fields the stand-in's title
// library has (height, face colour, outline width and colour), starting
// from the style given, with the text shown in it. Up and Down pick a
// slider, Left and Right (Page Up and Page Down by 10) change it; f and o
// open the colour panel for the face and the outline.
#include <cstring>

#include "host/vg.h"
#include "hostsim/gui_input.h"
#include "hostsim/pictures.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"
#include "hostsim/text16.h"
#include "hostsim/title_styles.h"

namespace {

// Joins four bytes with the lowest first, whatever the machine's own byte order: the bytes 2C 01
// 00 00 at `offset` give 0x0000012C, which is 300. The offset is not checked, so all four bytes
// must lie within the style.
uint32_t styleValue(const TitleStyle& style, int offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | style.bytes[offset + i];
    return v;
}

}  // namespace

bool askStyleInWindow(const HsStyleQuestion& question, HsStyleAnswer* answer) {
    // Without a window the answer stays untouched, and vtStyleRequest reports a cancel.
    if (!windowSessionOn()) return false;
    TitleStyle style;
    std::memcpy(style.bytes, question.style, sizeof style.bytes);
    // The five bytes compared include the terminating zero. A style without this mark is replaced
    // by the default one in this copy only; vtStyleRequest makes the same test on the real style,
    // so both start from the same values.
    if (std::memcmp(style.bytes, "SAH1", 5) != 0) writeDefaultTitleStyle(&style);
    const int row = panelRowHeight(), gap = 6;
    HostPanel panel = openHostPanel(560, 4 * (row + gap) + 90, "Title style");
    uint32_t height =
        panelSlider(panel, 150, 0, 410, row, "Height", 1, 400, int32_t(styleValue(style, TITLE_STYLE_HEIGHT)));
    uint32_t outline = panelSlider(panel, 150, row + gap, 410, row, "Outline width", 0, 100,
                                   int32_t(styleValue(style, TITLE_STYLE_OUTLINE_WIDTH)));
    uint32_t face = panelButton(panel, 150, 2 * (row + gap), 160, row, "Face colour (f)", 'f');
    uint32_t outlineColour = panelButton(panel, 150, 3 * (row + gap), 160, row, "Outline colour (o)", 'o');
    *answer = HsStyleAnswer();
    // Which slider the arrow keys change: 0 the height, 1 the outline width.
    int focus = 0;
    const std::u16string text = utf8ToUtf16(question.text.empty() ? "Title" : question.text);
    const std::u16string font = utf8ToUtf16(question.font);
    // Brings the panel up to date from two sources: the sizes are read back from the sliders into
    // the style copy, while the colours are already in it. The sample is then drawn from that
    // copy, so the sizes must be written first.
    auto show = [&] {
        writeStyleValue(&style, TITLE_STYLE_HEIGHT, uint32_t(elementValue(height)));
        writeStyleValue(&style, TITLE_STYLE_OUTLINE_WIDTH, uint32_t(elementValue(outline)));
        showPanelColour(panel, 320, 2 * (row + gap), 60, row, vgYUV2RGB(styleValue(style, TITLE_STYLE_FACE_COLOUR)));
        showPanelColour(panel, 320, 3 * (row + gap), 60, row, vgYUV2RGB(styleValue(style, TITLE_STYLE_OUTLINE_COLOUR)));
        OpImage* picture = titleSamplePicture(text.c_str(), font.c_str(), &style);
        showPanelOpImage(panel, 0, 4 * (row + gap), 560, 90, picture);
        freePicture(picture);
        // The lock covers the look-up as well as the label change, and an element that is no
        // longer live is skipped.
        std::lock_guard<std::mutex> lock(guiMutex());
        if (GuiElementRec* e = liveElement(height)) e->g.label = focus == 0 ? "> Height" : "Height";
        if (GuiElementRec* e = liveElement(outline)) e->g.label = focus == 1 ? "> Outline width" : "Outline width";
    };
    // A colour changed in the colour panel is answered as RGB, as a script gives it.
    auto pickColour = [&](int offset, int64_t* chosen, const char* title) {
        // A negative value means that no colour was chosen yet, so the style's own is converted. A
        // second visit starts from the exact RGB picked before.
        uint32_t rgba = *chosen >= 0 ? uint32_t(*chosen) : vgYUV2RGB(styleValue(style, offset));
        if (!pickColourInWindow(title, &rgba)) return;
        *chosen = rgba;
        // The copy holds YUV because show() converts it back for display; the answer keeps the
        // RGB.
        writeStyleValue(&style, offset, vgRGB2YUV(rgba));
    };
    show();
    bool accepted = runHostPanel(panel, [&](const GuiMessage& m) {
        const bool gadget = m.type == GUI_MSG_GADGET;
        if (gadget && uint32_t(m.gadget.element) == face)
            pickColour(TITLE_STYLE_FACE_COLOUR, &answer->faceRgba, "Face colour");
        if (gadget && uint32_t(m.gadget.element) == outlineColour)
            pickColour(TITLE_STYLE_OUTLINE_COLOUR, &answer->outlineRgba, "Outline colour");
        // A size enters the answer only when its slider is used, so that an untouched one is not
        // reported as a choice. Using a slider also gives it the arrow keys.
        if (gadget && uint32_t(m.gadget.element) == height) focus = 0, answer->height = elementValue(height);
        if (gadget && uint32_t(m.gadget.element) == outline) focus = 1, answer->outlineWidth = elementValue(outline);
        int step = 0;
        switch (pressedKey(m)) {
        case GUI_KEY_UP:
        // With two sliders both keys do the same: 1 - 0 is 1 and 1 - 1 is 0.
        case GUI_KEY_DOWN: focus = 1 - focus; break;
        case GUI_KEY_LEFT: step = -1; break;
        case GUI_KEY_RIGHT: step = 1; break;
        case GUI_KEY_PAGE_DOWN: step = -10; break;
        case GUI_KEY_PAGE_UP: step = 10; break;
        default: break;
        }
        if (step) {
            uint32_t slider = focus == 0 ? height : outline;
            // The answer below takes the value read back from the slider, not the sum computed
            // here, so it matches what the panel shows.
            setElementValue(slider, elementValue(slider) + step);
            (focus == 0 ? answer->height : answer->outlineWidth) = elementValue(slider);
        }
        show();
        return PanelStep::Continue;
    });
    closeHostPanel(panel);
    // Replaces the whole answer, so that sizes and colours gathered before the cancel are dropped.
    // The return is still true, because a person did answer.
    if (!accepted) *answer = HsStyleAnswer{0, false};
    return true;
}
