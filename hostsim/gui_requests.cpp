// Request windows, message requesters and progress meters of the host's
// requester library.
#include "host/vreq.h"
#include "hostsim/gui_input.h"
#include "hostsim/gui_model.h"
#include "hostsim/host_state.h"
#include "hostsim/text16.h"

namespace {

// Serves the host's requester calls by turning the caller's records into entries of the shared
// GuiState. A request becomes a window whose button ids are written back to the record, a text
// request is logged as a question and then answered, and a meter is found again by the token
// stored in its record. Failures return -1. The helpers openWindow and addDialogButton take
// guiMutex themselves, so they must be called without it.
constexpr int DIALOG_BUTTON_WIDTH = 96;
constexpr int DIALOG_MARGIN = 8;

// A null pointer gives an empty text. Reading stops at the terminator or after 4096 units, so a
// text without an end cannot run on forever.
std::u16string bounded(const char16_t* text) {
    std::u16string out;
    for (size_t i = 0; text && text[i] && i < 4096; ++i) out.push_back(text[i]);
    return out;
}

int rowHeight() { return GUI_FONT_HEIGHT + GUI_ADD_HEIGHT + 4; }

// Adds a dialog button below the window's content; its id.
uint32_t addDialogButton(GuiPanel* window, int x, const char16_t* text, uint32_t key) {
    std::lock_guard<std::mutex> lock(guiMutex());
    // The button lies outside the window's own height, just under the content, which is why
    // openWindow reserves room there.
    return addHostButtonLocked(window, x, window->height + DIALOG_MARGIN, DIALOG_BUTTON_WIDTH, rowHeight(), text, key);
}

}  // namespace

// Opens a window (the record's content size) on top of the others. Dialogs
// are centred on the screen with room for a title above and their buttons
// below; the plain window stands at the screen's origin.
GuiPanel* openWindow(int width, int height, uint32_t flags, const char16_t* title, MsgQ* queue) {
    // The screen size is read before the lock is taken.
    int screenWidth = vgGetScreenWidth(), screenHeight = vgGetScreenHeight();
    bool dialog = flags != REQUEST_PLAIN;
    int x = 0, y = 0;
    if (dialog) {
        // The same room is reserved above and below, 24 + 8 = 32 pixels each. On a screen 600
        // high, content of 200 makes 264 outside, and y is 168 + 32 = 200.
        int outerHeight = height + (rowHeight() + DIALOG_MARGIN) * 2;
        x = (screenWidth - width) / 2;
        y = (screenHeight - outerHeight) / 2 + rowHeight() + DIALOG_MARGIN;
    }
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiPanel* window = newPanelLocked(nullptr, x, y, width, height, HsPanelKind::Window);
    window->queue = queue;
    window->windowFlags = flags;
    window->title = bounded(title);
    // The list runs from oldest to newest, so adding at the end puts the window on top.
    guiState().windows.push_back(window);
    return window;
}

extern "C" {

int vreqCreateRequest(RequestRecord* record) {
    if (hostCallFails("vreqCreateRequest")) return -1;
    // These checks come before the record is written, so a refused request leaves it as it was.
    if (!record || record->width == 0 || record->height == 0 || !queueIsLive(record->queue)) return -1;
    GuiPanel* window = openWindow(record->width, record->height, record->flags, record->title, record->queue);
    record->panel = window;
    // The ids are cleared first, so a plain window, or a dialog without Cancel, reports 0 for the
    // buttons it lacks.
    record->okElement = record->cancelElement = 0;
    if (record->flags != REQUEST_PLAIN) {
        static const char16_t ok[] = u"OK", cancel[] = u"Cancel";
        bool withCancel = (record->flags & 0x10) != 0;
        // The buttons are centred as one group. In a dialog 300 wide with both, the group is 200,
        // OK stands at 50 and Cancel at 154.
        int buttonsWidth = withCancel ? 2 * DIALOG_BUTTON_WIDTH + DIALOG_MARGIN : DIALOG_BUTTON_WIDTH;
        int x = (record->width - buttonsWidth) / 2;
        record->okElement = addDialogButton(window, x, ok, GUI_KEY_CONFIRM);
        if (withCancel)
            record->cancelElement =
                addDialogButton(window, x + DIALOG_BUTTON_WIDTH + DIALOG_MARGIN, cancel, GUI_KEY_ESCAPE);
        // Taken only after the buttons exist, because addDialogButton locks the same mutex, which
        // is not recursive.
        std::lock_guard<std::mutex> lock(guiMutex());
        window->okElement = record->okElement;
        window->cancelElement = record->cancelElement;
    }
    return 0;
}

int vreqDeleteRequest(RequestRecord* record) {
    countHostCall("vreqDeleteRequest");
    if (!record) return -1;
    std::lock_guard<std::mutex> lock(guiMutex());
    // The record's pointer may be stale, so it is looked up among the live panels before use. A
    // second delete of the same window therefore normally ends in -1, as does a record that points
    // to a panel of another kind.
    GuiPanel* window = livePanel(record->panel);
    if (!window || window->kind != HsPanelKind::Window) return -1;
    removePanelLocked(window);
    return 0;
}

// The answer comes from takeTextAnswer if it has one, otherwise from askInteractively; when both
// decline, the call succeeds with answer 0. A nonzero result is returned as it is and leaves the
// record's answer untouched.
int vreqTextRequest(TextRequestRecord* record) {
    if (hostCallFails("vreqTextRequest")) return -1;
    if (!record) return -1;
    HsTextQuestion question;
    question.title = utf16ToUtf8(bounded(record->title).c_str());
    question.text = utf16ToUtf8(bounded(record->text).c_str());
    const char16_t* buttons[3] = {record->firstButton, record->secondButton, record->thirdButton};
    for (int i = 0; i < 3; ++i) {
        question.buttons[i] = utf16ToUtf8(bounded(buttons[i]).c_str());
        question.keys[i] = record->keys[i];
    }
    question.flags = record->flags;
    {
        // The question is stored before an answer is sought, so hsTextQuestions can already report
        // it. The lock ends with this block, which leaves the model free for other threads in the
        // meantime.
        std::lock_guard<std::mutex> lock(guiMutex());
        guiState().textQuestions.push_back(question);
        noteGuiChange();
    }
    HsTextAnswer answer;
    if (!takeTextAnswer(&answer) && !askInteractively(question, &answer)) answer = HsTextAnswer{0, 0};
    if (answer.result != 0) return answer.result;
    record->answer = answer.answer;
    return 0;
}

int vreqOpenMeter(MeterRecord* record) {
    if (hostCallFails("vreqOpenMeter")) return -1;
    if (!record) return -1;
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiState& s = guiState();
    GuiMeter meter;
    meter.info.title = utf16ToUtf8(bounded(record->title).c_str());
    if (record->text) meter.info.text = utf16ToUtf8(bounded(record->text).c_str());
    meter.info.steps = record->steps;
    meter.info.flags = record->flags;
    meter.info.width = record->width;
    meter.info.open = true;
    // Tokens count up from 1, and the record carries its own back to the update and close calls.
    record->hostToken = s.nextMeter++;
    s.meters[record->hostToken] = meter;
    noteGuiChange();
    return 0;
}

int vreqUpdateMeter(MeterRecord* record, int mode, uint32_t step) {
    if (hostCallFails("vreqUpdateMeter")) return -1;
    std::lock_guard<std::mutex> lock(guiMutex());
    // A null record is treated like an unknown token, and both fail below, as does a meter already
    // closed.
    auto it = record ? guiState().meters.find(record->hostToken) : guiState().meters.end();
    if (it == guiState().meters.end() || !it->second.info.open) return -1;
    // Only mode 3 carries a step to show; a call with another mode just counts as an update.
    if (mode == 3) {
        it->second.info.step = step;
        it->second.info.shown.push_back(step);
    }
    ++it->second.info.updates;
    noteGuiChange();
    return 0;
}

int vreqCloseMeter(MeterRecord* record) {
    countHostCall("vreqCloseMeter");
    std::lock_guard<std::mutex> lock(guiMutex());
    auto it = record ? guiState().meters.find(record->hostToken) : guiState().meters.end();
    if (it == guiState().meters.end() || !it->second.info.open) return -1;
    // The entry stays in the map, marked closed, so its history can still be read. Closing it
    // again returns -1.
    it->second.info.open = false;
    noteGuiChange();
    return 0;
}

}  // extern "C"

std::vector<HsTextQuestion> hsTextQuestions() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return guiState().textQuestions;
}

// Lists closed meters as well as open ones, in token order, which is the order of opening.
std::vector<HsMeter> hsMeters() {
    std::lock_guard<std::mutex> lock(guiMutex());
    std::vector<HsMeter> out;
    for (const auto& m : guiState().meters) out.push_back(m.second.info);
    return out;
}
