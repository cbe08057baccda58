// Input of the GUI library: the receive of the newest window's messages
// (queued ones, then scripted steps, then the desktop window's input),
// messages posted from outside, and the message requester as a desktop
// window. The scripted steps are in gui_steps.cpp, what a press does in
// gui_gadget_actions.cpp, the desktop window's events in
// gui_window_events.cpp, the model queries in gui_queries.cpp.
#include <algorithm>

#include "host/vreq.h"
#include "hostsim/gui_input.h"
#include "hostsim/gui_input_parts.h"
#include "hostsim/gui_model.h"
#include "hostsim/host_state.h"
#include "hostsim/text16.h"

using namespace gui_input;

void resetGuiInput() {
    std::lock_guard<std::mutex> lock(guiMutex());
    resetStepsLocked();
    resetWindowInteractionLocked();
}

namespace {

// A message just taken from the queue as it is delivered: a key press of
// the host's own becomes what the key does now. False when it gives no
// message (a failed script key step is recorded and ends the script).
bool resolveTakenLocked(GuiMessage* message) {
    const int step = message->type == HOST_KEY_PRESS ? message->gadget.value : 0;
    std::string error;
    KeyOutcome outcome = resolveKeyLocked(message, &error);
    if (outcome == KeyOutcome::Failed && step > 0) failKeyStepLocked(error, step);
    return outcome == KeyOutcome::Deliver;
}

bool resolveTaken(GuiMessage* message) {
    if (message->type != HOST_KEY_PRESS) return true;
    std::lock_guard<std::mutex> lock(guiMutex());
    return resolveTakenLocked(message);
}

}  // namespace

extern "C" {

int vgMsgQReceive(GuiMessage* message, int timeout) {
    // A failed receive delivers nothing and leaves the caller's bytes alone.
    if (hostCallFails("vgMsgQReceive")) return -1;
    if (!message) return -1;
    for (;;) {
        std::unique_lock<std::mutex> lock(guiMutex());
        GuiPanel* window = newestWindow();
        MsgQ* queue = window ? window->queue : nullptr;
        if (!queue || !queueIsLive(queue)) {
            // Nobody can answer a receive without a window: it closes.
            *message = closeMessage();
            return int(sizeof *message);
        }
        int length = takeMessage(queue, message, int(sizeof *message));
        if (length >= 0) {
            if (resolveTakenLocked(message)) return length;
            continue;
        }
        if (runStepsLocked(lock)) continue;
        std::function<bool()> source = inputSourceLocked();
        lock.unlock();
        if (source) {
            bool more = source();
            if (more && timeout != 0) continue;
            // What the source posted (also on its last call) comes first.
            length = takeMessage(queue, message, int(sizeof *message));
            if (length >= 0) {
                if (resolveTaken(message)) return length;
                continue;
            }
            if (more) return -1;
        }
        // Input has run out: a running task (the tracking run) may still
        // change what comes next, so its end is awaited before the close.
        if (waitForRunningTasks()) continue;
        // A task may have posted its last message and ended between the
        // look at the queue above and the look for running tasks.
        length = takeMessage(queue, message, int(sizeof *message));
        if (length >= 0) {
            if (resolveTaken(message)) return length;
            continue;
        }
        *message = closeMessage();
        return int(sizeof *message);
    }
}

MsgQ* vgGetOutputMsgQ(void) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiPanel* window = newestWindow();
    return window ? window->queue : nullptr;
}

}  // extern "C"

bool askInteractively(const HsTextQuestion& question, HsTextAnswer* answer) {
    if (!windowSessionOn()) return false;
    std::u16string text = utf8ToUtf16(question.text), title = utf8ToUtf16(question.title);
    std::vector<std::u16string> labels;
    if ((question.flags & 0x800) != 0) {
        for (int i = 0; i < 3; ++i)
            labels.push_back(question.buttons[i].empty() ? utf8ToUtf16(i == 1 ? "Cancel" : std::to_string(i + 1))
                                                         : utf8ToUtf16(question.buttons[i]));
    } else if ((question.flags & 0x40) != 0) {
        labels = {u"Yes", u"No"};
    } else {
        labels = {u"OK"};
    }
    int row = GUI_FONT_HEIGHT + GUI_ADD_HEIGHT + 4;
    int width = std::max(guiTextWidth(text, GUI_FONT_HEIGHT) + 32, int(labels.size()) * 104 + 16);
    int height = 2 * row + 16;
    MsgQ* queue = newQueue(100, 44);
    GuiPanel* window = openWindow(width, height, 0, title.c_str(), queue);
    std::vector<uint32_t> buttons;
    {
        std::lock_guard<std::mutex> lock(guiMutex());
        GuiDecoration d;
        d.kind = GuiDecoration::Text;
        d.x0 = 16, d.y0 = 8, d.x1 = width - 16, d.y1 = 8 + row - 1;
        d.text = text;
        window->decorations.push_back(d);
        int x = (width - int(labels.size()) * 104 + 8) / 2;
        for (size_t i = 0; i < labels.size(); ++i) {
            uint32_t key = question.keys[i] ? question.keys[i]
                           : i == 0         ? uint32_t(GUI_KEY_CONFIRM)
                                            : uint32_t(GUI_KEY_ESCAPE);
            buttons.push_back(
                addHostButtonLocked(window, x + int(i) * 104, height - row - 8, 96, row, labels[i].c_str(), key));
        }
        // Return takes the first button, as a yes/no message's Return does,
        // also where the caller gave that button another key.
        window->returnElement = buttons[0];
    }
    *answer = HsTextAnswer{0, 0};
    for (;;) {
        GuiMessage m;
        if (vgMsgQReceive(&m, -1) != int(sizeof m)) continue;
        if (m.type == GUI_MSG_CLOSE || m.type == GUI_MSG_CLOSE_OTHER) break;
        if (m.type != GUI_MSG_GADGET) continue;
        auto it = std::find(buttons.begin(), buttons.end(), uint32_t(m.gadget.element));
        if (it != buttons.end()) {
            answer->answer = int(it - buttons.begin()) + 1;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(guiMutex());
        removePanelLocked(window);
    }
    deleteQueue(queue);
    return true;
}

bool hsPostGuiMessage(const GuiMessage& message) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiPanel* window = newestWindow();
    return window && postMessage(window->queue, &message, sizeof message);
}
