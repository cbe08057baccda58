// What the host draws over everything for a person at the desktop window:
// the preview picture while a preview plays, the status line (help texts,
// notices) and the shortcut list.
#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "hostsim/gui_model.h"
#include "hostsim/gui_palette.h"
#include "hostsim/text16.h"

namespace {

// Paints up to three layers into a caller's ARGB buffer, in this order: the preview, the shortcut
// list, the status line, so that a later layer covers an earlier one. What is painted comes from
// the shared GuiState, where an empty caption, list or status text means that its layer is left
// out. The drawing functions expect the caller to hold guiMutex. The hs functions at the end take
// that lock themselves, so they must not be called with it held.
constexpr uint32_t BACKDROP = 0xFF000000;
constexpr uint32_t STRIP = 0xFF22262C;
constexpr uint32_t EDGE = GUI_EDGE_COLOUR;
constexpr uint32_t INK = GUI_TEXT_COLOUR;
constexpr uint32_t KEY_INK = 0xFF4FA3F7;

// Both corners are inclusive, and stride counts pixels, not bytes. The corners are clamped to the
// buffer first, so a rectangle partly outside is cut and one wholly outside leaves the loops
// empty.
void fillRect(uint32_t* argb, int width, int height, int stride, int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width - 1), y1 = std::min(y1, height - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) argb[size_t(y) * stride + x] = colour;
}

// The clip rectangle is the whole buffer with inclusive corners, hence width - 1 and height - 1.
void line(uint32_t* argb, int width, int height, int stride, int x, int y, const std::u16string& text,
          uint32_t colour) {
    guiDrawText(argb, width, height, stride, x, y, GUI_FONT_HEIGHT, text, colour, 0, 0, width - 1, height - 1);
}

// Half of a difference, rounded down (-1 gives -1, not 0).
int halfDown(int difference) { return difference >= 0 ? difference / 2 : -((1 - difference) / 2); }

// The preview's screen: black, the picture scaled straight into its place
// (centred above the caption's row) and the caption. Every pixel is written
// once. A buffer smaller than the fitted picture (the screen's size changed
// since the picture was fitted) shows the middle part that it holds.
void drawPreviewLocked(uint32_t* argb, int width, int height, int stride, int row) {
    const GuiState& s = guiState();
    // The caption's row is taken off the height before centring. The place goes negative when the
    // picture is larger than the room: width 100 and a fitted width of 103 give -3, halved down to
    // -2.
    const int placedX = halfDown(width - s.previewWidth), placedY = halfDown(height - row - s.previewHeight);
    // The pixel count must match the stated size, because the picture is later read through a
    // matrix header that trusts width and height. A mismatch shows black with the caption instead
    // of reading past the vector.
    const bool shows = s.previewWidth > 0 && s.previewHeight > 0 &&
                       s.previewArgb.size() == size_t(s.previewPictureWidth) * size_t(s.previewPictureHeight) &&
                       !s.previewArgb.empty();
    // The part of the buffer the picture covers, x0..x1 and y0..y1 (exclusive).
    const int x0 = shows ? std::max(0, placedX) : 0, y0 = shows ? std::max(0, placedY) : 0;
    // Without a picture all four bounds are 0, so each row below counts as outside and is painted
    // black across its full width.
    const int x1 = shows ? std::min(width, placedX + s.previewWidth) : 0;
    const int y1 = shows ? std::min(height, placedY + s.previewHeight) : 0;
    // A very low buffer can leave no visible part: height 10, row 24 and a fitted height of 4
    // place the picture at -9, so y1 is -5 and lies above y0. The matrix sizes below must not go
    // negative.
    const bool fits = shows && x1 > x0 && y1 > y0;
    for (int y = 0; y < height; ++y) {
        uint32_t* to = argb + size_t(y) * size_t(stride);
        if (y < y0 || y >= y1) {
            std::fill(to, to + width, BACKDROP);
        } else {
            // Only the bars left and right of the picture are filled here; the resize below writes
            // the pixels between them.
            std::fill(to, to + x0, BACKDROP);
            std::fill(to + x1, to + width, BACKDROP);
        }
    }
    if (fits) {
        // The header borrows the vector's memory without copying. The const_cast is needed because
        // the constructor takes a plain pointer; the picture is only read.
        const cv::Mat picture(s.previewPictureHeight, s.previewPictureWidth, CV_8UC4,
                              const_cast<uint32_t*>(s.previewArgb.data()));
        // A second borrowed header, over the picture's place in the caller's buffer. OpenCV wants
        // the row step in bytes, so the stride is multiplied by the pixel size.
        cv::Mat shown(y1 - y0, x1 - x0, CV_8UC4, argb + size_t(y0) * size_t(stride) + size_t(x0),
                      size_t(stride) * sizeof(uint32_t));
        // The direct way works only when the whole fitted picture is visible. The destination then
        // already has the size and type that resize asks for, so OpenCV keeps its memory and
        // writes into the buffer.
        if (x0 == placedX && y0 == placedY && shown.cols == s.previewWidth && shown.rows == s.previewHeight) {
            cv::resize(picture, shown, shown.size(), 0, 0, cv::INTER_LINEAR);
        } else {
            cv::Mat whole;
            cv::resize(picture, whole, cv::Size(s.previewWidth, s.previewHeight), 0, 0, cv::INTER_LINEAR);
            // Scale first, then crop, so that the cut picture keeps its proportions. With width
            // 100, fitted width 103 and placedX -2, the crop takes columns 2 to 101 of the scaled
            // picture.
            whole(cv::Rect(x0 - placedX, y0 - placedY, shown.cols, shown.rows)).copyTo(shown);
        }
    }
    line(argb, width, height, stride, 12, height - row + 2, s.previewCaption, INK);
}

}  // namespace

void drawGuiOverlaysLocked(uint32_t* argb, int width, int height, int stride) {
    const GuiState& s = guiState();
    const int row = GUI_FONT_HEIGHT + 8;
    if (previewShownLocked()) drawPreviewLocked(argb, width, height, stride, row);
    if (!s.shortcutRows.empty()) {
        int keyWidth = 0, textWidth = 0;
        for (const auto& r : s.shortcutRows) {
            keyWidth = std::max(keyWidth, guiTextWidth(r.first, GUI_FONT_HEIGHT));
            textWidth = std::max(textWidth, guiTextWidth(r.second, GUI_FONT_HEIGHT));
        }
        // Four rows of height are kept free of entries. With 30 entries, 24-pixel rows and a
        // height of 600, 720 / 504 gives 1, so there are 2 columns of 15. The max keeps the
        // divisor positive on very low screens.
        int columns = 1 + int(s.shortcutRows.size() * row) / std::max(1, height - 4 * row);
        int perColumn = int((s.shortcutRows.size() + columns - 1) / columns);
        // The 36 pixels are 12 between a key and its text and 24 before the next column.
        int columnWidth = keyWidth + textWidth + 36;
        const std::u16string title = u"Shortcuts of this panel (any key or click closes this list)";
        // The box leaves at least 8 pixels free on each side of the screen. Its height counts two
        // rows beyond the entries, for the title and the padding: 15 entries per column give 17 *
        // 24 = 408.
        int w = std::min(width - 16, std::max(columns * columnWidth, guiTextWidth(title, GUI_FONT_HEIGHT)) + 16),
            h = std::min(height - 16, (perColumn + 2) * row);
        int x0 = (width - w) / 2, y0 = (height - h) / 2;
        fillRect(argb, width, height, stride, x0, y0, x0 + w - 1, y0 + h - 1, STRIP);
        fillRect(argb, width, height, stride, x0, y0, x0 + w - 1, y0, EDGE);
        fillRect(argb, width, height, stride, x0, y0 + h - 1, x0 + w - 1, y0 + h - 1, EDGE);
        line(argb, width, height, stride, x0 + 8, y0 + 4, title, INK);
        for (size_t i = 0; i < s.shortcutRows.size(); ++i) {
            // Entries run down a column before the next one starts. The integer division must come
            // before the multiplication: with 15 per column, entry 17 lands in column 1, at 3 * 24
            // + 8 = 80 pixels below the box's top.
            int cx = x0 + 8 + int(i) / perColumn * columnWidth, cy = y0 + (int(i) % perColumn + 1) * row + 8;
            line(argb, width, height, stride, cx, cy, s.shortcutRows[i].first, KEY_INK);
            line(argb, width, height, stride, cx + keyWidth + 12, cy, s.shortcutRows[i].second, INK);
        }
    }
    if (!s.statusLine.empty()) {
        // This strip takes the same bottom row as the preview's caption and hides it while a
        // status text is set.
        fillRect(argb, width, height, stride, 0, height - row, width - 1, height - 1, STRIP);
        fillRect(argb, width, height, stride, 0, height - row, width - 1, height - row, EDGE);
        line(argb, width, height, stride, 8, height - row + 4, s.statusLine, INK);
    }
}

// An empty text takes the status line away.
void hsSetStatusLine(const std::string& text) {
    std::lock_guard<std::mutex> lock(guiMutex());
    std::u16string line16 = utf8ToUtf16(text);
    // The strip has one row, so line breaks become spaces. This precedes the comparison because
    // the stored text has already been through it; otherwise a repeated text with a break would
    // always count as new.
    std::replace(line16.begin(), line16.end(), u'\n', u' ');
    if (line16 == guiState().statusLine) return;
    guiState().statusLine = line16;
    noteGuiChange();
}

std::string hsStatusLine() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return utf16ToUtf8(guiState().statusLine.c_str());
}

// Replaces the whole list; passing no rows closes it. A change is noted even when the rows are the
// same as before.
void hsShowShortcutList(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::lock_guard<std::mutex> lock(guiMutex());
    auto& shown = guiState().shortcutRows;
    shown.clear();
    for (const auto& r : rows) shown.emplace_back(utf8ToUtf16(r.first), utf8ToUtf16(r.second));
    noteGuiChange();
}

bool hsShortcutListShown() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return !guiState().shortcutRows.empty();
}
