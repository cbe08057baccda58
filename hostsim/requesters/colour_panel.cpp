// The colour requester's panel: a swatch, R G B A sliders and a hex entry,
// starting from the colour it was given. Up and Down pick a slider, Left
// and Right (Page Up and Page Down by 16) change it; typing edits the hex
// entry, which the sliders follow once it holds a whole colour: six digits
// keep the alpha the A slider shows, eight set it. The entry opens with its
// text selected, so what is typed replaces it; while it holds no colour the
// dialog says so and OK (Return) takes nothing.
#include <cstdio>

#include "host/vg.h"
#include "hostsim/gui_input.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"

namespace {

std::string hexOf(uint32_t rgba) {
    char text[16];
    if ((rgba & 0xFF) == 0xFF) std::snprintf(text, sizeof text, "#%06X", unsigned(rgba >> 8));
    else std::snprintf(text, sizeof text, "#%08X", unsigned(rgba));
    return text;
}

// "#rrggbb" (with the alpha of `current`) or "#rrggbbaa"; the '#' may be
// left out.
bool parseHex(std::string text, uint32_t current, uint32_t* rgba) {
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6 && text.size() != 8) return false;
    for (char c : text)
        if (!std::isxdigit(uint8_t(c))) return false;
    uint32_t v = uint32_t(std::stoul(text, nullptr, 16));
    *rgba = text.size() == 6 ? v << 8 | (current & 0xFF) : v;
    return true;
}

}  // namespace

bool pickColourInWindow(const std::string& title, uint32_t* rgba) {
    const int row = panelRowHeight(), gap = 6, sliderCount = 4;
    HostPanel panel = openHostPanel(420, (sliderCount + 1) * (row + gap), title);
    const char* names[sliderCount] = {"R", "G", "B", "A"};
    // The channel of slider i: R in the top byte, A in the lowest.
    auto channel = [](uint32_t colour, int i) { return int32_t(colour >> (24 - 8 * i) & 0xFF); };
    uint32_t sliders[sliderCount];
    for (int i = 0; i < sliderCount; ++i)
        sliders[i] = panelSlider(panel, 130, i * (row + gap), 290, row, names[i], 0, 255, channel(*rgba, i));
    const int hexY = sliderCount * (row + gap);
    panelLabel(panel, 84, hexY, 40, row, "Hex");
    uint32_t hex = panelField(panel, 130, hexY, 130, row, hexOf(*rgba), 9, false, true);
    uint32_t hexWord = panelLabel(panel, 268, hexY, 152, row, "");
    uint32_t colour = *rgba;
    int focus = 0;
    auto show = [&] {
        showPanelColour(panel, 0, 0, 80, sliderCount * row + (sliderCount - 1) * gap, colour);
        for (int i = 0; i < sliderCount; ++i) {
            setElementValue(sliders[i], channel(colour, i));
            std::lock_guard<std::mutex> lock(guiMutex());
            if (GuiElementRec* e = liveElement(sliders[i]))
                e->g.label = (i == focus ? "> " : "") + std::string(names[i]);
        }
    };
    auto fromSliders = [&] {
        uint32_t v = 0;
        for (int i = 0; i < sliderCount; ++i) v |= uint32_t(elementValue(sliders[i])) << (24 - 8 * i);
        colour = v;
        setElementText(hex, hexOf(colour));
        setElementText(hexWord, "");
        setElementEnabled(panel.ok, true);
    };
    show();
    bool accepted = runHostPanel(panel, [&](const GuiMessage& m) {
        if (m.type == GUI_MSG_GADGET && uint32_t(m.gadget.element) == hex) {
            uint32_t typed;
            const bool parsed = parseHex(elementText(hex), colour, &typed);
            if (parsed) colour = typed;
            setElementText(hexWord, parsed ? "" : "Not a hex colour");
            setElementEnabled(panel.ok, parsed);
        } else if (m.type == GUI_MSG_GADGET) {
            for (int i = 0; i < sliderCount; ++i)
                if (uint32_t(m.gadget.element) == sliders[i]) focus = i, fromSliders();
        }
        int step = 0;
        switch (pressedKey(m)) {
        case GUI_KEY_UP: focus = (focus + sliderCount - 1) % sliderCount; break;
        case GUI_KEY_DOWN: focus = (focus + 1) % sliderCount; break;
        case GUI_KEY_LEFT: step = -1; break;
        case GUI_KEY_RIGHT: step = 1; break;
        case GUI_KEY_PAGE_DOWN: step = -16; break;
        case GUI_KEY_PAGE_UP: step = 16; break;
        default: break;
        }
        if (step) {
            setElementValue(sliders[focus], elementValue(sliders[focus]) + step);
            fromSliders();
        }
        show();
        return PanelStep::Continue;
    });
    closeHostPanel(panel);
    if (accepted) *rgba = colour;
    return accepted;
}

bool askColourInWindow(const HsColourQuestion& question, HsColourAnswer* answer) {
    if (!windowSessionOn()) return false;
    uint32_t rgba = vgYUV2RGB(question.colour);
    *answer = HsColourAnswer();
    answer->accept = pickColourInWindow("Colour", &rgba);
    answer->rgba = rgba;
    return true;
}
