/*
 * Opens, updates and closes the small framed panels placed over a request window: the position,
 * size or rotation readout, the current frame time, and the tracking progress with its stop
 * button. Each open function holds the monitor's refresh off, measures its content, gets the panel
 * and a layout from createSmallPanel, adds gadgets and turns refresh on again, also when it fails.
 * The handles and gadget ids are kept for later calls, such as updateManipulationInfo, until
 * closeSmallPanels removes the panels and resets the record. Texts are built in buffers of
 * TEXT_SIZE characters by helpers that cut off what does not fit.
 */
#include "editor/panels/small_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "editor/session/session_state.h"
#include "host/res.h"
#include "host/vg.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/state.h"

SmallPanels smallPanels;

namespace {

// Counts the ending zero, so a text holds at most 31 characters.
constexpr int TEXT_SIZE = 32;
constexpr char16_t TIMES_SIGN = u'\u00D7';
constexpr char16_t DEGREE_SIGN = u'\u00B0';

// Appends an ASCII text to a 16-bit one of room TEXT_SIZE.
void append(char16_t* text, const char* ascii) {
    // Looks for the end of what is already there, so the buffer must hold a terminated text, if
    // only an empty one.
    int n = 0;
    while (text[n]) ++n;
    for (; *ascii && n < TEXT_SIZE - 1; ++ascii) text[n++] = char16_t(*ascii);
    text[n] = 0;
}
void appendChar(char16_t* text, char16_t c) {
    int n = 0;
    while (text[n]) ++n;
    // A character that no longer fits is dropped and the text stays as it was.
    if (n < TEXT_SIZE - 1) {
        text[n++] = c;
        text[n] = 0;
    }
}
void appendNumber(char16_t* text, long value) {
    // Enough for a 64-bit long, which needs up to 20 characters and the ending zero.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", value);
    append(text, digits);
}
// Gives "640×480" with times set and "-20, 35" without it.
void formatPair(char16_t* text, long a, long b, bool times) {
    text[0] = 0;
    appendNumber(text, a);
    if (times) appendChar(text, TIMES_SIGN);
    else append(text, ", ");
    appendNumber(text, b);
}

// Raises an odd value to the next even one: 101 becomes 102, 100 stays.
int16_t odd16Up(int value) { return int16_t(value + (value & 1)); }

struct SmallPanelLayout {
    int rowHeight = 0;
    int gadgetX = 0, gadgetY = 0;
    int cw2 = 0;
};

// Makes a small panel around a framed box of content width bw: its handle,
// or null (logged). Runs with refresh held off; the caller re-enables it.
GuiPanel* createSmallPanel(GuiPanel* parent, int boxWidth, uint32_t placement, SmallPanelLayout* layout) {
    const int cw2 = vgConvertWidth(2), cw6 = vgConvertWidth(6), cw20 = vgConvertWidth(20);
    const int ch10 = vgConvertHeight(10);
    const int fh = vgGetFontHeightMonitor(vgGetDefaultMonitor()), ah = vgGetAddHeight();
    // One row of fh + ah + 4 plus cw6 + 2 above and below it, which matches the gadget offsets
    // handed out at the end.
    const int16_t boxHeight = int16_t(fh + ah + 2 * cw6 + 8);
    const int16_t panelWidth = int16_t(boxWidth + 2 * (cw20 + 2));
    const int16_t panelHeight = int16_t(boxHeight + 2 * (ch10 + 2));
    int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    vgGetVisibleArea(&x0, &y0, &x1, &y1);
    const int16_t x = odd16Up(vgGetScreenWidth() / 2 - panelWidth / 2);
    // Placement 0 puts the panel near the top of the visible area, any other value near its
    // bottom. The position is then made even, x upwards and y downwards.
    int16_t y = placement == 0 ? int16_t(y0 + cw20) : int16_t(y1 - panelHeight - cw20);
    y = int16_t(y & ~1);
    GuiPanel* panel = vgCreatePanel(parent, x, y, panelWidth, panelHeight, 256, 2048, 0);
    if (!panel) {
        LOG_ERROR();
        return nullptr;
    }
    vgDrawBoxNew(panel, cw20 + 2, ch10 + 2, cw20 + 2 + boxWidth - 1, ch10 + 2 + boxHeight - 1, 4, 5, 0, 0);
    // Filled in only once the panel exists; after a null result the caller must not use the
    // layout.
    layout->rowHeight = fh + ah + 4;
    layout->gadgetX = cw20 + cw6 + 4;
    layout->gadgetY = ch10 + cw6 + 4;
    layout->cw2 = cw2;
    return panel;
}

// Any kind other than position and size counts as rotation, here and in the other functions that
// take a kind.
uint32_t snapSetting(int kind) {
    if (kind == MANIPULATE_POSITION) return project.snapPosition;
    if (kind == MANIPULATE_SIZE) return project.snapSize;
    return project.snapRotation;
}

const CatalogPicture* catalogPicture(int number) { return resGetImage(renderTables.catalogImages, number); }

}  // namespace

void formatRotationText(double degrees, char16_t* text) {
    // Held as the keyframe tab holds its slider value (finite, whole degrees
    // within 32 bits), so that no angle overflows the conversions below.
    if (!std::isfinite(degrees)) degrees = 0.0;
    degrees = std::clamp(degrees, double(INT32_MIN), double(INT32_MAX));
    const double whole = std::trunc(degrees);
    // Cuts off instead of rounding, so 1.999 shows as 1.99. The difference has the sign of the
    // angle, which is removed next because the whole part already prints it: -12.25 gives -12 and
    // 25.
    long hundredths = long((degrees - whole) * 100.0);
    if (hundredths < 0) hundredths = -hundredths;
    char ascii[40];
    // A whole part of 0 cannot show a minus, so it is added by hand: -0.5 becomes "-0.50" before
    // the degree sign.
    const char* sign = degrees < 0 && whole == 0 ? "-" : "";
    std::snprintf(ascii, sizeof ascii, "%s%ld.%02ld", sign, long(whole), hundredths);
    text[0] = 0;
    append(text, ascii);
    appendChar(text, DEGREE_SIGN);
}

void formatManipulationText(const Keyframe* keyframe, int kind, char16_t* text) {
    if (kind == MANIPULATE_POSITION) formatPair(text, keyframe->x, keyframe->y, false);
    else if (kind == MANIPULATE_SIZE) formatPair(text, keyframe->width, keyframe->height, true);
    else formatRotationText(keyframe->rotation, text);
}

int openManipulationInfoPanel(RequestRecord* window, uint32_t placement, int kind, const Layer* layer,
                              const Keyframe* keyframe) {
    const int monitor = vgGetDefaultMonitor();
    vgDisableRefresh(monitor);
    const int cw2 = vgConvertWidth(2), cw4 = vgConvertWidth(4), cw6 = vgConvertWidth(6);
    const int gw32 = vgConvertGadgetWidth(32);
    char16_t sample[TEXT_SIZE];
    // The text gadget is sized for a wide sample, not for the current value, so its width does not
    // depend on where the keyframe stands when the panel opens.
    formatPair(sample, 10000, 10000, kind == MANIPULATE_SIZE);
    int textWidth = vgTextLength(sample) + 2 * cw4;
    textWidth = textWidth > 0 ? odd16Up(textWidth) : 0;
    // Two buttons, each followed by a gap of cw2, then the text, with cw6 + 2 at either side.
    const int boxWidth = 2 * (gw32 + cw6 + cw2 + 2) + textWidth;
    SmallPanelLayout layout;
    GuiPanel* panel = createSmallPanel(window->panel, boxWidth, placement, &layout);
    if (!panel) {
        vgEnableRefresh(monitor);
        return -1;
    }
    manipulationInfoPanel = panel;
    int x = layout.gadgetX;
    // Adds flag bit 1 when the layer's picture is not shown on the canvas; without a layer the bit
    // stays clear.
    const uint32_t outline = layer && layer->showPictureOnCanvas != 1 ? 1u : 0u;
    uint32_t pictureButton =
        vgAddImageButton(panel, x, layout.gadgetY, gw32, layout.rowHeight, catalogPicture(PICTURE_OUTLINES),
                         GUI_BUTTON_TWO_STATE | outline, nullptr);
    vgChangeElement(panel, pictureButton, GUI_ATTR_KEY, 'b', 0);
    x += gw32 + layout.cw2;
    uint32_t snapButton =
        vgAddImageButton(panel, x, layout.gadgetY, gw32, layout.rowHeight, catalogPicture(PICTURE_SNAP),
                         GUI_BUTTON_TWO_STATE | (snapSetting(kind) == 1 ? GUI_BUTTON_PRESSED : 0u), nullptr);
    vgChangeElement(panel, snapButton, GUI_ATTR_KEY, 'r', 0);
    x += gw32 + layout.cw2;
    char16_t text[TEXT_SIZE];
    formatManipulationText(keyframe, kind, text);
    uint32_t textGadget =
        vgAddTextGadget(panel, x, layout.gadgetY, textWidth, layout.rowHeight, text, GUI_TEXT_READ_ONLY, nullptr);
    // Only the ids of the opened kind are stored; those of the other two kinds keep their old
    // values.
    if (kind == MANIPULATE_POSITION) {
        positionPictureButton = pictureButton, positionSnapButton = snapButton, positionText = textGadget;
    } else if (kind == MANIPULATE_SIZE) {
        sizePictureButton = pictureButton, sizeSnapButton = snapButton, sizeText = textGadget;
    } else {
        rotationPictureButton = pictureButton, rotationSnapButton = snapButton, rotationText = textGadget;
    }
    vgEnableRefresh(monitor);
    return 0;
}

// Rewrites the text in the open panel. The kind must be the one the panel was opened with, since
// that call stored no other text id. Without a panel or keyframe it does nothing.
void updateManipulationInfo(const Keyframe* keyframe, int kind) {
    if (!manipulationInfoPanel || !keyframe) return;
    const uint32_t gadget = kind == MANIPULATE_POSITION ? positionText
                            : kind == MANIPULATE_SIZE   ? sizeText
                                                        : rotationText;
    char16_t text[TEXT_SIZE];
    formatManipulationText(keyframe, kind, text);
    const int monitor = vgGetDefaultMonitor();
    vgDisableRefresh(monitor);
    vgChangeElement(manipulationInfoPanel, gadget, GUI_ATTR_TEXT, reinterpret_cast<uintptr_t>(text), 1);
    vgEnableRefresh(monitor);
}

int openFramePositionPanel(RequestRecord* window, uint32_t placement) {
    const int monitor = vgGetDefaultMonitor();
    vgDisableRefresh(monitor);
    char16_t text[TEXT_SIZE] = {};
    vgSliderCallbackFramesTime(editorState.currentFrame, text);
    const int cw4 = vgConvertWidth(4), cw6 = vgConvertWidth(6), gw32 = vgConvertGadgetWidth(32);
    // Measured from the text of the current frame, with gw32 added as room for longer ones.
    const int textWidth = odd16Up(vgTextLength(text) + 2 * cw4 + gw32);
    SmallPanelLayout layout;
    GuiPanel* panel = createSmallPanel(window->panel, textWidth + 2 * cw6 + 4, placement, &layout);
    if (!panel) {
        vgEnableRefresh(monitor);
        return -1;
    }
    framePositionPanel = panel;
    frameTimeText = vgAddTextGadget(panel, layout.gadgetX, layout.gadgetY, textWidth, layout.rowHeight, text,
                                    GUI_TEXT_READ_ONLY, nullptr);
    // Frames count from 0, so an effect of 250 frames has a slider from 0 to 249.
    const int32_t last = int32_t(effectLength) - 1;
    frameVirtualSlider = vgAddVirtualSlider(window->panel, 0, last, editorState.currentFrame, 0x30000);
    // An id of 0 means that the slider was not added; it is tried once more with the same values.
    // It belongs to the window's own panel, not to the small one.
    if (frameVirtualSlider == 0)
        frameVirtualSlider = vgAddVirtualSlider(window->panel, 0, last, editorState.currentFrame, 0x30000);
    vgEnableRefresh(monitor);
    vgActivateVirtualSlider(window->panel);
    return 0;
}

int openTrackingProgressPanel(RequestRecord* window) {
    const int monitor = vgGetDefaultMonitor();
    vgDisableRefresh(monitor);
    const int cw2 = vgConvertWidth(2), cw6 = vgConvertWidth(6), gw32 = vgConvertGadgetWidth(32);
    const int barWidth = 9 * cw2 + 10 * gw32;
    const int buttonWidth = 2 * cw2 + 3 * gw32;
    SmallPanelLayout layout;
    // Bar, gap and button side by side, with cw6 + 2 at either side; placement 1 puts the panel
    // near the bottom.
    GuiPanel* panel = createSmallPanel(window->panel, cw2 + 2 * cw6 + buttonWidth + barWidth + 4, 1, &layout);
    if (!panel) {
        vgEnableRefresh(monitor);
        return -1;
    }
    trackingProgressPanel = panel;
    trackingProgressBar =
        vgAddBar(panel, layout.gadgetX, layout.gadgetY, barWidth, layout.rowHeight, trackingFrameCount, 0, 0, 1, 0);
    const char16_t* stop = resGetString(renderTables.stringCatalog, STRING_TRACKING_STOP);
    // A caption missing from the catalog gives a button with an empty text instead of a null
    // pointer.
    trackingStopButton = vgAddTextButton(panel, layout.gadgetX + barWidth + cw2, layout.gadgetY, buttonWidth,
                                         layout.rowHeight, stop ? stop : u"", 0, nullptr);
    vgEnableRefresh(monitor);
    vgActivateVirtualSlider(window->panel);
    return 0;
}

// Resets the record only and removes no panel from the screen.
void forgetSmallPanels() { smallPanels = SmallPanels{}; }

void closeSmallPanels() {
    // Panels that were not opened are null and are skipped. The removal comes before the reset, so
    // that no open panel is forgotten.
    for (GuiPanel* panel : {manipulationInfoPanel, framePositionPanel, trackingProgressPanel})
        if (panel) vgRemovePanel(panel);
    forgetSmallPanels();
}
