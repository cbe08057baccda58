// The crop requester's panel: the record's picture fitted into a box (its
// pixels widened or narrowed by its pixel aspect against the display's),
// the crop rectangle drawn over it, and Left, Top, Width and Height sliders
// in the record's coordinates, kept inside the picture. Up, Down and Tab
// pick a slider, Left and Right (Page Down and Page Up by 10) change it.
#include <algorithm>
#include <opencv2/core.hpp>

#include "host/op.h"
#include "hostsim/gui_input.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"

namespace {

constexpr int BOX_WIDTH = 250, BOX_HEIGHT = 240;
constexpr uint32_t BOX_FIELD = 0xFF1C1F24, CROP_LINE = 0xFFFFD200;

// The picture's columns as shown: widened by its pixel aspect against the
// display's when both are given and not far apart, else as they are.
double shownWidthScale(const HsCropQuestion& question) {
    if (question.pictureAspect <= 0 || question.displayAspect <= 0) return 1.0;
    double scale = double(question.pictureAspect) / question.displayAspect;
    return scale >= 0.25 && scale <= 4.0 ? scale : 1.0;
}

// The box's pixels: the picture fitted and centred, the crop's outline on it.
std::vector<uint32_t> cropBox(const cv::Mat& bgr, double widthScale, const int crop[4]) {
    std::vector<uint32_t> box(size_t(BOX_WIDTH) * BOX_HEIGHT, BOX_FIELD);
    const double shownWidth = bgr.cols * widthScale;
    const double scale = std::min(BOX_WIDTH / shownWidth, double(BOX_HEIGHT) / bgr.rows);
    const double sx = widthScale * scale, sy = scale;  // box pixels per picture pixel
    const int w = std::max(1, int(bgr.cols * sx)), h = std::max(1, int(bgr.rows * sy));
    const int ox = (BOX_WIDTH - w) / 2, oy = (BOX_HEIGHT - h) / 2;
    for (int row = 0; row < h; ++row) {
        const cv::Vec3b* source = bgr.ptr<cv::Vec3b>(row * bgr.rows / h);
        uint32_t* out = &box[size_t(oy + row) * BOX_WIDTH + ox];
        for (int col = 0; col < w; ++col) {
            const cv::Vec3b& p = source[col * bgr.cols / w];
            out[col] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    // The rectangle's outline on the edges of its first and last pixels.
    const int x0 = ox + int(crop[0] * sx), y0 = oy + int(crop[1] * sy);
    const int x1 = std::max(x0, ox + int((crop[0] + crop[2]) * sx) - 1);
    const int y1 = std::max(y0, oy + int((crop[1] + crop[3]) * sy) - 1);
    for (int x = x0; x <= x1; ++x) box[size_t(y0) * BOX_WIDTH + x] = box[size_t(y1) * BOX_WIDTH + x] = CROP_LINE;
    for (int y = y0; y <= y1; ++y) box[size_t(y) * BOX_WIDTH + x0] = box[size_t(y) * BOX_WIDTH + x1] = CROP_LINE;
    return box;
}

}  // namespace

bool askCropInWindow(const HsCropQuestion& question, const OpImage* picture, HsCropAnswer* answer) {
    if (!windowSessionOn()) return false;
    cv::Mat bgr;
    if (!picture || !hsPictureToBgr(picture, &bgr) || bgr.empty() || bgr.type() != CV_8UC3) return false;
    const int limits[4] = {bgr.cols - 1, bgr.rows - 1, bgr.cols, bgr.rows};
    int crop[4] = {question.x, question.y, question.width, question.height};
    // Keeps the rectangle inside the picture: the edges first, then the size.
    auto keepInside = [&] {
        for (int i = 0; i < 2; ++i) {
            crop[i] = std::min(std::max(crop[i], 0), limits[i]);
            crop[i + 2] = std::min(std::max(crop[i + 2], 1), limits[i + 2] - crop[i]);
        }
    };
    keepInside();

    const int row = panelRowHeight(), gap = 6;
    HostPanel panel = openHostPanel(560, BOX_HEIGHT, "Crop");
    const char* names[4] = {"Left", "Top", "Width", "Height"};
    uint32_t sliders[4];
    for (int i = 0; i < 4; ++i)
        sliders[i] = panelSlider(panel, 330, i * (row + gap), 230, row, names[i], i < 2 ? 0 : 1, limits[i], crop[i]);
    const double widthScale = shownWidthScale(question);
    int focus = 0;
    auto show = [&] {
        keepInside();
        for (int i = 0; i < 4; ++i) {
            setElementValue(sliders[i], crop[i]);
            std::lock_guard<std::mutex> lock(guiMutex());
            if (GuiElementRec* e = liveElement(sliders[i]))
                e->g.label = (i == focus ? "> " : "") + std::string(names[i]);
        }
        showPanelPicture(panel, 0, 0, BOX_WIDTH, BOX_HEIGHT, cropBox(bgr, widthScale, crop), BOX_WIDTH, BOX_HEIGHT);
    };
    show();
    const bool accepted = runHostPanel(panel, [&](const GuiMessage& m) {
        if (m.type == GUI_MSG_GADGET)
            for (int i = 0; i < 4; ++i)
                if (uint32_t(m.gadget.element) == sliders[i]) focus = i, crop[i] = elementValue(sliders[i]);
        int step = 0;
        switch (pressedKey(m)) {
        case GUI_KEY_UP: focus = (focus + 3) % 4; break;
        case GUI_KEY_DOWN:
        case GUI_KEY_TAB: focus = (focus + 1) % 4; break;
        case GUI_KEY_LEFT: step = -1; break;
        case GUI_KEY_RIGHT: step = 1; break;
        case GUI_KEY_PAGE_DOWN: step = -10; break;
        case GUI_KEY_PAGE_UP: step = 10; break;
        default: break;
        }
        crop[focus] += step;
        show();
        return PanelStep::Continue;
    });
    closeHostPanel(panel);
    *answer = HsCropAnswer();
    answer->accepted = accepted;
    answer->x = crop[0], answer->y = crop[1], answer->width = crop[2], answer->height = crop[3];
    return true;
}
