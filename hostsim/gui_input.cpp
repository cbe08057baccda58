// Input of the GUI library: the receive of the newest window's messages,
// scripted steps, gadget presses as a click makes them, the window event
// translation, and the model queries of the control interface.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "host/vreq.h"
#include "hostsim/gui_input.h"
#include "hostsim/gui_model.h"
#include "hostsim/host_state.h"
#include "hostsim/text16.h"

namespace {

// Scripted input and the desktop window's input source; guarded by the GUI
// lock, except that the source itself is called without it.
std::deque<HsInputStep> steps;
std::deque<HsTextAnswer> textAnswers;
std::vector<std::string> scriptErrors;
std::function<bool()> inputSource;
std::string screenshotFolder;
std::vector<std::string> screenshotsWritten;

// The window interaction in progress (desktop window).
uint32_t draggedSlider = 0;
int32_t draggedSliderStart = 0;
int32_t virtualSliderStart = 0;
bool virtualSliderStarted = false;

GuiMessage closeMessage(uint16_t type = GUI_MSG_CLOSE) {
    GuiMessage m;
    std::memset(&m, 0, sizeof m);
    m.type = type;
    return m;
}

GuiMessage gadgetMessage(uint32_t id, uint16_t subType, int32_t value) {
    GuiMessage m = closeMessage(GUI_MSG_GADGET);
    m.gadget.element = int32_t(id);
    m.gadget.subType = subType;
    m.gadget.value = value;
    return m;
}

GuiMessage keyMessage(uint16_t code, bool released) {
    GuiMessage m = closeMessage(GUI_MSG_KEY);
    m.key.code = code;
    m.key.qualifier = released ? GUI_KEY_RELEASED : 0;
    return m;
}

GuiMessage moveMessage(int x, int y) {
    GuiMessage m = closeMessage(GUI_MSG_POINTER_MOVE);
    m.move.x = uint16_t(x);
    m.move.y = uint16_t(y);
    return m;
}

GuiMessage buttonMessage(int number, int x, int y) {
    GuiMessage m = closeMessage(GUI_MSG_BUTTON);
    m.button.number = uint16_t(number);
    m.button.x = uint16_t(x);
    m.button.y = uint16_t(y);
    return m;
}

GuiPanel* newestWindow() {
    auto& windows = guiState().windows;
    return windows.empty() ? nullptr : windows.back();
}

// Elements of an open window, in creation order.
std::vector<GuiElementRec*> elementsOf(GuiPanel* window) {
    std::vector<GuiElementRec*> out;
    for (auto& entry : guiState().elements)
        if (windowOf(entry.second.panel) == window) out.push_back(&entry.second);
    return out;
}

bool parseNumber(const std::string& text, uint32_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // A number that does not fit is no gadget's, rather than another's cut.
    if (!end || *end || errno == ERANGE || v > UINT32_MAX || text[0] == '-') return false;
    *value = uint32_t(v);
    return true;
}

// Does the gadget answer to the address (see hsFindGadget)?
bool matches(const GuiElementRec& e, const GuiPanel* window, const std::string& address) {
    if (address == "ok") return window->okElement && e.g.id == window->okElement;
    if (address == "cancel") return window->cancelElement && e.g.id == window->cancelElement;
    if (address.rfind("key:", 0) == 0) {
        std::string k = address.substr(4);
        uint32_t key = 0;
        if (k.size() == 1) key = uint8_t(k[0]);
        else if (!parseNumber(k, &key)) return false;
        return e.g.key == key;
    }
    if (address.rfind("help:", 0) == 0) {
        uint32_t help = 0;
        return parseNumber(address.substr(5), &help) && e.g.help == int(help);
    }
    if (address.rfind("kind:", 0) == 0) {
        static const char* names[] = {"checkBox", "imageButton", "textButton", "slider", "popup", "stringGadget",
                                      "textGadget", "bar", "virtualSlider", "listView", "textTab"};
        return address.substr(5) == names[int(e.g.kind)];
    }
    return !address.empty() && (e.g.text == address || e.g.label == address);
}

GuiElementRec* findLocked(const std::string& address, std::string* error) {
    GuiPanel* window = newestWindow();
    if (!window) {
        *error = "no window is open for \"" + address + "\"";
        return nullptr;
    }
    std::vector<GuiElementRec*> found, enabled;
    for (GuiElementRec* e : elementsOf(window))
        if (matches(*e, window, address)) {
            found.push_back(e);
            if (e->g.enabled) enabled.push_back(e);
        }
    if (found.empty()) {
        *error = "no gadget \"" + address + "\" in the newest window";
        return nullptr;
    }
    if (found.size() > 1 && enabled.size() == 1) return enabled[0];
    if (found.size() > 1) {
        *error = std::to_string(found.size()) + " gadgets answer to \"" + address + "\"";
        return nullptr;
    }
    return found[0];
}

// A gadget as errors name it: its text, else its label, in quotes.
std::string quotedName(const GuiElementRec& e) { return "\"" + (e.g.text.empty() ? e.g.label : e.g.text) + "\""; }

// What a click on the gadget does: its shown state changes as the host
// shows it, and the messages it sends.
bool pressLocked(GuiElementRec& e, std::vector<GuiMessage>* out, std::string* error) {
    if (!e.g.enabled) {
        *error = "gadget " + quotedName(e) + " is disabled";
        return false;
    }
    switch (e.g.kind) {
    case HsGadgetKind::CheckBox:
        if (e.g.group) {
            for (GuiElementRec* other : elementsOf(windowOf(e.panel)))
                if (other->g.kind == HsGadgetKind::CheckBox && other->g.group == e.g.group) {
                    other->g.checked = other == &e;
                    other->g.value = other->g.checked;
                }
        } else {
            e.g.checked = !e.g.checked;
            e.g.value = e.g.checked;
        }
        out->push_back(gadgetMessage(e.g.id, 0, e.g.value));
        break;
    case HsGadgetKind::ImageButton:
    case HsGadgetKind::TextButton:
        if (e.g.twoState) {
            e.g.pressed = !e.g.pressed;
            e.g.value = e.g.pressed;
        }
        out->push_back(gadgetMessage(e.g.id, 0, e.g.twoState ? e.g.value : 0));
        break;
    case HsGadgetKind::TextTab:
        if (e.g.pressed) return true;  // the tab shown already: nothing changes
        selectTabLocked(e);
        out->push_back(gadgetMessage(e.g.id, 0, 1));
        break;
    case HsGadgetKind::StringGadget:
    case HsGadgetKind::Popup:
    case HsGadgetKind::ListView:
        out->push_back(gadgetMessage(e.g.id, 0, e.g.value));
        break;
    default:
        *error = "gadget " + quotedName(e) + " cannot be pressed";
        return false;
    }
    noteGuiChange();
    return true;
}

bool chooseLocked(GuiElementRec& e, int32_t index, std::vector<GuiMessage>* out, std::string* error) {
    if (!e.g.enabled) {
        *error = "gadget \"" + e.g.label + "\" is disabled";
        return false;
    }
    if (e.g.kind == HsGadgetKind::CheckBox) {
        e.g.checked = index != 0;
        e.g.value = e.g.checked;
        if (e.g.group && e.g.checked)
            for (GuiElementRec* other : elementsOf(windowOf(e.panel)))
                if (other != &e && other->g.kind == HsGadgetKind::CheckBox && other->g.group == e.g.group)
                    other->g.checked = false, other->g.value = 0;
        out->push_back(gadgetMessage(e.g.id, 0, e.g.value));
    } else if (e.g.kind == HsGadgetKind::Popup || e.g.kind == HsGadgetKind::ListView) {
        if (index < 0 || index > e.g.maximum) {
            *error = "gadget \"" + e.g.label + "\" has no entry " + std::to_string(index);
            return false;
        }
        e.g.value = index;
        out->push_back(gadgetMessage(e.g.id, 0, index));
    } else {
        *error = "gadget " + quotedName(e) + " has no entries to choose from";
        return false;
    }
    noteGuiChange();
    return true;
}

int32_t clampToRange(const GuiElementRec& e, int32_t v) {
    return e.g.maximum >= e.g.minimum ? std::min(std::max(v, e.g.minimum), e.g.maximum) : v;
}

enum class SlideEnd { Release, Cancel, Hold };

// The messages of a slider gesture: press, moves through `path`, then a
// release at the last value, a cancel with the value from before, or
// nothing (the slider stays held).
bool slideLocked(GuiElementRec& e, const std::vector<int32_t>& path, SlideEnd end, bool pressFirst,
                 std::vector<GuiMessage>* out, std::string* error) {
    if (e.g.kind != HsGadgetKind::Slider && e.g.kind != HsGadgetKind::VirtualSlider) {
        *error = "gadget \"" + e.g.text + e.g.label + "\" is not a slider";
        return false;
    }
    if (!e.g.enabled) {
        *error = "slider \"" + e.g.label + "\" is disabled";
        return false;
    }
    int32_t start = e.g.value;
    if (pressFirst) out->push_back(gadgetMessage(e.g.id, GUI_SLIDER_PRESS, start));
    for (int32_t v : path) {
        e.g.value = clampToRange(e, v);
        out->push_back(gadgetMessage(e.g.id, GUI_SLIDER_MOVE, e.g.value));
    }
    if (end == SlideEnd::Cancel) {
        e.g.value = start;
        out->push_back(gadgetMessage(e.g.id, GUI_SLIDER_CANCEL, start));
    } else if (end == SlideEnd::Release) {
        out->push_back(gadgetMessage(e.g.id, GUI_SLIDER_RELEASE, e.g.value));
    }
    noteGuiChange();
    return true;
}

// Shortcut modifiers as sets: bit 0 Shift, 1 Ctrl, 2 Alt.
int modifierSet(uint32_t key) {
    int set = 0;
    if (key & (GUI_MOD_SHIFT | GUI_MOD_SHIFT2)) set |= 1;
    if (key & GUI_MOD_CTRL) set |= 2;
    if (key & (GUI_MOD_ALT | GUI_MOD_ALT2)) set |= 4;
    return set;
}

// The enabled gadget of the newest window whose shortcut the key is.
GuiElementRec* shortcutLocked(uint32_t key) {
    GuiPanel* window = newestWindow();
    if (!window) return nullptr;
    for (GuiElementRec* e : elementsOf(window))
        if (e->g.key && e->g.enabled && (e->g.key & 0xFFFF) == (key & 0xFFFF) &&
            modifierSet(e->g.key) == modifierSet(key))
            return e;
    return nullptr;
}

// A key as the host treats it: a gadget's shortcut presses the gadget,
// anything else is a key message.
void keyLocked(uint32_t key, int repeat, bool release, std::vector<GuiMessage>* out) {
    if (GuiElementRec* e = shortcutLocked(key)) {
        std::string ignored;
        for (int i = 0; i < repeat; ++i) pressLocked(*e, out, &ignored);
        return;
    }
    for (int i = 0; i < repeat; ++i) out->push_back(keyMessage(uint16_t(key), false));
    if (release) out->push_back(keyMessage(uint16_t(key), true));
}

void postAll(const std::vector<GuiMessage>& messages) {
    GuiPanel* window = newestWindow();
    if (!window) return;
    for (const GuiMessage& m : messages) postMessage(window->queue, &m, sizeof m);
}

// The script step carried out last (or whose answer a requester took last):
// a requester's error about its answer names it.
HsInputStep lastStep;

// An error about a script's step, naming the step by its number and as
// written.
std::string stepError(const std::string& error, const HsInputStep& step) {
    if (step.number <= 0) return error;
    return error + " (step " + std::to_string(step.number) + ": " + step.written + ")";
}

void failStep(const std::string& error, const HsInputStep& step) {
    scriptErrors.push_back(stepError(error, step));
    steps.clear();  // a failed step ends the script: what follows would act on the wrong state
}

// Carries out scripted steps until one gives messages; false when the
// steps ran out (or failed). The caller holds the GUI lock; it is released
// while a screenshot is written.
bool runStepsLocked(std::unique_lock<std::mutex>& lock) {
    GuiState& s = guiState();
    while (!steps.empty()) {
        HsInputStep step = steps.front();
        steps.pop_front();
        lastStep = step;
        std::vector<GuiMessage> out;
        std::string error;
        GuiElementRec* e = nullptr;
        bool needsGadget = step.kind <= HsInputStep::SliderHold;
        if (needsGadget && !(e = findLocked(step.address, &error))) {
            failStep(error, step);
            return false;
        }
        bool ok = true;
        switch (step.kind) {
        case HsInputStep::Press: ok = pressLocked(*e, &out, &error); break;
        case HsInputStep::Check:
            if (e->g.kind != HsGadgetKind::CheckBox) {
                ok = false;
                error = "gadget " + quotedName(*e) + " is not a check box";
                break;
            }
            ok = chooseLocked(*e, step.value, &out, &error);
            break;
        case HsInputStep::Choose: ok = chooseLocked(*e, step.value, &out, &error); break;
        case HsInputStep::Slide: ok = slideLocked(*e, step.path, SlideEnd::Release, true, &out, &error); break;
        case HsInputStep::SliderCancel: ok = slideLocked(*e, step.path, SlideEnd::Cancel, true, &out, &error); break;
        case HsInputStep::SliderHold: ok = slideLocked(*e, step.path, SlideEnd::Hold, true, &out, &error); break;
        case HsInputStep::SliderStep:
            ok = e->g.enabled && e->g.kind == HsGadgetKind::Slider;
            if (ok) {
                e->g.value = clampToRange(*e, step.value);
                out.push_back(gadgetMessage(e->g.id, GUI_SLIDER_MOVE, e->g.value));
                noteGuiChange();
            } else {
                error = "\"" + step.address + "\" is not an enabled slider";
            }
            break;
        case HsInputStep::Virtual:
        case HsInputStep::VirtualCancel: {
            GuiElementRec* slider = liveElement(s.activeVirtualSlider);
            if (!slider) {
                ok = false;
                error = "no virtual slider is active";
                break;
            }
            ok = slideLocked(*slider, step.path,
                             step.kind == HsInputStep::VirtualCancel ? SlideEnd::Cancel : SlideEnd::Release, false,
                             &out, &error);
            s.activeVirtualSlider = 0;
            break;
        }
        case HsInputStep::Move:
        case HsInputStep::MoveBy:
            if (step.kind == HsInputStep::MoveBy) {
                s.pointerX += step.x;
                s.pointerY += step.y;
            } else {
                s.pointerX = step.x;
                s.pointerY = step.y;
            }
            out.push_back(moveMessage(s.pointerX, s.pointerY));
            break;
        case HsInputStep::VirtualMove: {
            // The plug-in puts the virtual pointer back (at the screen's
            // centre) after every move it reads, so each move is reported
            // from there: the moves of one step are posted at once, each
            // at the held position plus its part of the way.
            if (!s.virtualPointer) {
                ok = false;
                error = "\"virtualMove\" needs the virtual pointer on";
                break;
            }
            const int heldX = s.pointerX, heldY = s.pointerY, n = std::max(1, step.repeat);
            for (int i = 1; i <= n; ++i) {
                const int dx = step.x * i / n - step.x * (i - 1) / n, dy = step.y * i / n - step.y * (i - 1) / n;
                out.push_back(moveMessage(heldX + dx, heldY + dy));
            }
            break;
        }
        case HsInputStep::Click:
            s.pointerX = step.x;
            s.pointerY = step.y;
            out.push_back(buttonMessage(step.value ? step.value : 1, step.x, step.y));
            break;
        case HsInputStep::Key: keyLocked(uint32_t(step.value), std::max(1, step.repeat), step.release, &out); break;
        case HsInputStep::Close: out.push_back(closeMessage()); break;
        case HsInputStep::Answer:
            ok = false;
            error = "an answer step came but no requester asked for it";
            break;
        case HsInputStep::ArchivesAnswer: hsQueueArchivesAnswer(step.archives); break;
        case HsInputStep::FileAnswer: hsQueueFileAnswer(step.file); break;
        case HsInputStep::Requester:
            ok = false;
            error = "a requester's answer step came but no requester asked for it";
            break;
        case HsInputStep::WaitTasks:
            // The task may need the GUI while it ends.
            lock.unlock();
            waitForRunningTasks();
            lock.lock();
            break;
        case HsInputStep::Screenshot: {
            std::string folder = screenshotFolder;
            lock.unlock();
            bool written = true;
            std::string path;
            if (!folder.empty()) {
                path = folder + "/" + step.name + ".png";
                written = hsSaveGuiScreenshot(path);
            }
            lock.lock();
            if (!written) {
                ok = false;
                error = "cannot write the screenshot " + path;
            } else if (!path.empty()) {
                screenshotsWritten.push_back(path);
            }
            break;
        }
        }
        if (!ok) {
            failStep(error, step);
            return false;
        }
        if (!out.empty()) {
            postAll(out);
            return true;
        }
    }
    return false;
}

}  // namespace

void resetGuiInput() {
    std::lock_guard<std::mutex> lock(guiMutex());
    steps.clear();
    textAnswers.clear();
    scriptErrors.clear();
    lastStep = HsInputStep();
    inputSource = nullptr;
    screenshotFolder.clear();
    screenshotsWritten.clear();
    draggedSlider = 0;
    virtualSliderStarted = false;
}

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
        if (length >= 0) return length;
        if (runStepsLocked(lock)) continue;
        std::function<bool()> source = inputSource;
        lock.unlock();
        if (source) {
            bool more = source();
            if (more && timeout != 0) continue;
            // What the source posted (also on its last call) comes first.
            length = takeMessage(queue, message, int(sizeof *message));
            if (length >= 0) return length;
            if (more) return -1;
        }
        // Input has run out: a running task (the tracking run) may still
        // change what comes next, so its end is awaited before the close.
        if (waitForRunningTasks()) continue;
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

bool takeTextAnswer(HsTextAnswer* answer) {
    std::lock_guard<std::mutex> lock(guiMutex());
    if (!textAnswers.empty()) {
        *answer = textAnswers.front();
        textAnswers.pop_front();
        return true;
    }
    if (!steps.empty() && steps.front().kind == HsInputStep::Answer) {
        *answer = steps.front().answer;
        lastStep = steps.front();
        steps.pop_front();
        return true;
    }
    if (!steps.empty()) failStep("a message requester asked, but the next step is no answer", HsInputStep(steps.front()));
    return false;
}

bool takeRequesterAnswer(HsRequesterAnswer::Kind kind, const char* requester, HsRequesterAnswer* answer) {
    std::lock_guard<std::mutex> lock(guiMutex());
    if (!steps.empty() && steps.front().kind == HsInputStep::Requester && steps.front().requester.kind == kind) {
        *answer = steps.front().requester;
        lastStep = steps.front();
        steps.pop_front();
        return true;
    }
    if (!steps.empty())
        failStep(std::string("the ") + requester + " asked, but the next step is no answer for it",
                 HsInputStep(steps.front()));
    return false;
}

void noteScriptError(const std::string& error) {
    std::lock_guard<std::mutex> lock(guiMutex());
    scriptErrors.push_back(stepError(error, lastStep));
}

bool windowSessionOn() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return bool(inputSource);
}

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
            buttons.push_back(addHostButtonLocked(window, x + int(i) * 104, height - row - 8, 96, row,
                                                  labels[i].c_str(), key));
        }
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

void hsQueueTextAnswer(const HsTextAnswer& answer) {
    std::lock_guard<std::mutex> lock(guiMutex());
    textAnswers.push_back(answer);
}

void hsQueueInput(const HsInputStep& step) {
    std::lock_guard<std::mutex> lock(guiMutex());
    steps.push_back(step);
}

int hsPendingInput() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return int(steps.size());
}

bool hsNextInput(HsInputStep* step) {
    std::lock_guard<std::mutex> lock(guiMutex());
    if (steps.empty()) return false;
    *step = steps.front();
    return true;
}

std::vector<std::string> hsScriptErrors() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return scriptErrors;
}

bool hsPostGuiMessage(const GuiMessage& message) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiPanel* window = newestWindow();
    return window && postMessage(window->queue, &message, sizeof message);
}

void hsSetInputSource(std::function<bool()> source) {
    std::lock_guard<std::mutex> lock(guiMutex());
    inputSource = std::move(source);
}

void hsSetScreenshotFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(guiMutex());
    screenshotFolder = folder;
}

std::vector<std::string> hsScreenshotsWritten() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return screenshotsWritten;
}

uint64_t hsGuiVersion() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return guiState().version;
}

// ---- Queries ----

namespace {
int windowIndex(GuiPanel* window) {
    auto& w = guiState().windows;
    auto it = std::find(w.begin(), w.end(), window);
    return it == w.end() ? -1 : int(it - w.begin());
}

void listPanels(GuiPanel* panel, int depth, std::vector<HsPanelInfo>* out) {
    HsPanelInfo info;
    info.kind = panel->kind;
    panelScreenRect(panel, &info.rect.x, &info.rect.y);
    info.rect.width = panel->width;
    info.rect.height = panel->height;
    info.flags = panel->kind == HsPanelKind::Window ? panel->windowFlags : panel->flags;
    info.title = utf16ToUtf8(panel->title.c_str());
    info.depth = depth;
    out->push_back(info);
    for (GuiPanel* child : panel->children) listPanels(child, depth + 1, out);
}
}  // namespace

std::vector<HsGadget> hsGadgets() {
    std::lock_guard<std::mutex> lock(guiMutex());
    std::vector<std::pair<int, HsGadget>> sorted;
    for (auto& entry : guiState().elements) {
        int index = windowIndex(windowOf(entry.second.panel));
        if (index >= 0) sorted.emplace_back(index, entry.second.g);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HsGadget> out;
    for (auto& s : sorted) out.push_back(s.second);
    return out;
}

std::vector<HsPanelInfo> hsPanels() {
    std::lock_guard<std::mutex> lock(guiMutex());
    std::vector<HsPanelInfo> out;
    for (GuiPanel* window : guiState().windows) listPanels(window, 0, &out);
    return out;
}

int hsOpenWindows() {
    std::lock_guard<std::mutex> lock(guiMutex());
    return int(guiState().windows.size());
}

bool hsFindGadget(const std::string& address, HsGadget* gadget, std::string* error) {
    std::string ignored;
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = findLocked(address, error ? error : &ignored);
    if (!e) return false;
    if (gadget) *gadget = e->g;
    return true;
}

bool hsGadgetById(uint32_t id, HsGadget* gadget) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiElementRec* e = liveElement(id);
    if (!e) return false;
    if (gadget) *gadget = e->g;
    return true;
}

// ---- Slider layout, shared with the drawing ----

void sliderTrack(const GuiElementRec& slider, int* x0, int* x1) {
    const HsRect& r = slider.g.rect;
    int valueWidth = std::min(r.width / 3, 96);
    *x0 = r.x + 6;
    *x1 = std::max(*x0, r.x + r.width - valueWidth - 6);
}

int popupEntriesTop(const GuiElementRec& popup) {
    const HsRect& r = popup.g.rect;
    const int rows = int(popup.entries.size());
    const bool roomBelow = r.y + r.height * (rows + 1) <= vgGetScreenHeight();
    return roomBelow || r.y - r.height * rows < 0 ? r.y + r.height : r.y - r.height * rows;
}

std::u16string sliderValueText(const GuiElementRec& slider) {
    if (slider.display) {
        char16_t text[64] = {0};
        slider.display(slider.g.value, text);
        text[63] = 0;
        return std::u16string(text);
    }
    std::u16string format = slider.format16.empty() ? u"%ld" : slider.format16;
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && format.compare(i, 3, u"%ld") == 0) {
            out += utf8ToUtf16(std::to_string(slider.g.value));
            i += 2;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// ---- The desktop window's events ----

namespace {

bool contains(const HsRect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

bool insidePanelOf(GuiPanel* panel, int x, int y) {
    int px, py;
    panelScreenRect(panel, &px, &py);
    if (panel->kind != HsPanelKind::Window || panel->windowFlags != REQUEST_PLAIN) {
        if (x >= px && y >= py && x < px + panel->width && y < py + panel->height) return true;
    }
    for (GuiPanel* child : panel->children)
        if (insidePanelOf(child, x, y)) return true;
    return false;
}

int32_t sliderValueAt(const GuiElementRec& e, int x) {
    int x0, x1;
    sliderTrack(e, &x0, &x1);
    if (x1 <= x0 || e.g.maximum <= e.g.minimum) return e.g.minimum;
    long span = long(e.g.maximum) - e.g.minimum;
    long v = e.g.minimum + (long(std::min(std::max(x, x0), x1) - x0) * span + (x1 - x0) / 2) / (x1 - x0);
    return int32_t(v);
}

// The popup entry under the pointer while a popup shows its entries; -1.
int popupEntryAt(const GuiElementRec& e, int x, int y) {
    const HsRect& r = e.g.rect;
    const int top = popupEntriesTop(e);
    if (x < r.x || x >= r.x + r.width || y < top) return -1;
    int index = (y - top) / std::max(1, r.height);
    return index < int(e.entries.size()) ? index : -1;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Typing into the host's text field being edited: inserts at the cursor up
// to the field's length limit (never half a surrogate pair).
void typeIntoField(GuiElementRec& field, const std::u16string& typed, std::vector<GuiMessage>* out) {
    GuiState& s = guiState();
    size_t at = std::min(s.textCursor, field.text16.size());
    size_t room = field.g.maximum > 0 && size_t(field.g.maximum) > field.text16.size()
                      ? size_t(field.g.maximum) - field.text16.size()
                      : field.g.maximum > 0 ? 0 : typed.size();
    size_t count = std::min(room, typed.size());
    if (count > 0 && count < typed.size() && isHighSurrogate(typed[count - 1])) --count;
    if (count == 0) return;
    field.text16.insert(at, typed, 0, count);
    s.textCursor = at + count;
    field.g.text = utf16ToUtf8(field.text16.c_str());
    out->push_back(gadgetMessage(field.g.id, 0, 0));
    noteGuiChange();
}

// The editing keys of the host's text field; false for keys it leaves to
// the panel.
bool editFieldKey(GuiElementRec& field, uint32_t key, std::vector<GuiMessage>* out) {
    GuiState& s = guiState();
    std::u16string& t = field.text16;
    size_t& at = s.textCursor;
    at = std::min(at, t.size());
    uint32_t code = key & 0xFFFF;
    bool plain = (key & (GUI_MOD_CTRL | GUI_MOD_ALT | GUI_MOD_ALT2)) == 0;
    size_t before = at > 0 ? at - 1 - (at > 1 && isLowSurrogate(t[at - 1]) && isHighSurrogate(t[at - 2])) : 0;
    size_t after = at < t.size() ? at + 1 + (at + 1 < t.size() && isHighSurrogate(t[at])) : at;
    bool changed = false;
    switch (code) {
    case GUI_KEY_BACKSPACE:
        if (at > 0) t.erase(before, at - before), at = before, changed = true;
        break;
    case GUI_KEY_DELETE:
        if (at < t.size()) t.erase(at, after - at), changed = true;
        break;
    case GUI_KEY_LEFT:
    case GUI_KEY_RIGHT:
    case GUI_KEY_HOME:
    case GUI_KEY_END:
        if (!s.textFieldArrows) return false;
        at = code == GUI_KEY_LEFT ? before : code == GUI_KEY_RIGHT ? after : code == GUI_KEY_HOME ? 0 : t.size();
        break;
    default:
        // Characters come as typed text; their key presses do nothing more.
        return plain && code >= 32 && code < 127;
    }
    if (changed) {
        field.g.text = utf16ToUtf8(t.c_str());
        out->push_back(gadgetMessage(field.g.id, 0, 0));
    }
    noteGuiChange();
    return true;
}

}  // namespace

std::vector<GuiMessage> hsTranslateWindowEvent(const HsWindowEvent& event) {
    std::lock_guard<std::mutex> lock(guiMutex());
    GuiState& s = guiState();
    std::vector<GuiMessage> out;
    std::string ignored;
    GuiPanel* window = newestWindow();
    GuiElementRec* virtualSlider = liveElement(s.activeVirtualSlider);
    if (virtualSlider && !virtualSliderStarted) {
        virtualSliderStarted = true;
        virtualSliderStart = virtualSlider->g.value;
    }
    if (!virtualSlider) virtualSliderStarted = false;
    GuiElementRec* dragged = liveElement(draggedSlider);
    if (!dragged) draggedSlider = 0;
    GuiElementRec* field = liveElement(s.textField);
    if (field && windowOf(field->panel) != window) field = nullptr;  // only the newest window types

    switch (event.kind) {
    case HsWindowEvent::CloseWindow:
        out.push_back(closeMessage(GUI_MSG_CLOSE));
        break;
    case HsWindowEvent::Text:
        if (field) typeIntoField(*field, utf8ToUtf16(event.text), &out);
        break;
    case HsWindowEvent::Motion:
        if (s.virtualPointer) {
            s.pointerX += event.dx;
            s.pointerY += event.dy;
            out.push_back(moveMessage(s.pointerX, s.pointerY));
            break;
        }
        s.pointerX = event.x;
        s.pointerY = event.y;
        if (virtualSlider && event.dx != 0) {
            int32_t v = clampToRange(*virtualSlider, virtualSlider->g.value + event.dx);
            if (v != virtualSlider->g.value) {
                virtualSlider->g.value = v;
                out.push_back(gadgetMessage(virtualSlider->g.id, GUI_SLIDER_MOVE, v));
                noteGuiChange();
            }
        } else if (dragged) {
            int32_t v = sliderValueAt(*dragged, event.x);
            if (v != dragged->g.value) {
                dragged->g.value = v;
                out.push_back(gadgetMessage(dragged->g.id, GUI_SLIDER_MOVE, v));
                noteGuiChange();
            }
        }
        break;
    case HsWindowEvent::ButtonDown: {
        if (virtualSlider) {
            bool cancel = event.button != 1;
            if (cancel) virtualSlider->g.value = virtualSliderStart;
            out.push_back(gadgetMessage(virtualSlider->g.id, cancel ? GUI_SLIDER_CANCEL : GUI_SLIDER_RELEASE,
                                        virtualSlider->g.value));
            s.activeVirtualSlider = 0;
            virtualSliderStarted = false;
            noteGuiChange();
            break;
        }
        if (s.virtualPointer) {
            out.push_back(buttonMessage(event.button, s.pointerX, s.pointerY));
            break;
        }
        s.pointerX = event.x;
        s.pointerY = event.y;
        if (GuiElementRec* popup = liveElement(s.openPopup)) {
            int index = popupEntryAt(*popup, event.x, event.y);
            s.openPopup = 0;
            noteGuiChange();
            if (index >= 0) chooseLocked(*popup, index, &out, &ignored);
            break;
        }
        if (!window) break;
        GuiElementRec* hit = nullptr;
        for (GuiElementRec* e : elementsOf(window))
            if (contains(e->g.rect, event.x, event.y) && e->g.kind != HsGadgetKind::VirtualSlider) hit = e;
        if (hit && event.button == 1) {
            if (!hit->g.enabled || hit->g.kind == HsGadgetKind::Bar || hit->g.kind == HsGadgetKind::TextGadget)
                break;
            if (hit->g.kind == HsGadgetKind::Slider) {
                draggedSlider = hit->g.id;
                draggedSliderStart = hit->g.value;
                out.push_back(gadgetMessage(hit->g.id, GUI_SLIDER_PRESS, hit->g.value));
                int32_t v = sliderValueAt(*hit, event.x);
                if (v != hit->g.value) {
                    hit->g.value = v;
                    out.push_back(gadgetMessage(hit->g.id, GUI_SLIDER_MOVE, v));
                }
                noteGuiChange();
            } else if (hit->g.kind == HsGadgetKind::Popup) {
                s.openPopup = hit->g.id;
                noteGuiChange();
            } else if (hit->g.kind == HsGadgetKind::ListView) {
                int row = (event.y - hit->g.rect.y - 2) / (GUI_FONT_HEIGHT + 6);
                if (row >= 0 && row < int(hit->rows.size())) chooseLocked(*hit, row, &out, &ignored);
            } else {
                pressLocked(*hit, &out, &ignored);
            }
            break;
        }
        if (!hit && !insidePanelOf(window, event.x, event.y))
            out.push_back(buttonMessage(event.button, event.x, event.y));
        break;
    }
    case HsWindowEvent::ButtonUp:
        if (dragged) {
            out.push_back(gadgetMessage(dragged->g.id, GUI_SLIDER_RELEASE, dragged->g.value));
            draggedSlider = 0;
        }
        break;
    case HsWindowEvent::KeyDown:
        if (field && !s.openPopup && editFieldKey(*field, event.key, &out)) break;
        if ((event.key & 0xFFFF) == GUI_KEY_ESCAPE && dragged) {
            dragged->g.value = draggedSliderStart;
            out.push_back(gadgetMessage(dragged->g.id, GUI_SLIDER_CANCEL, draggedSliderStart));
            draggedSlider = 0;
            noteGuiChange();
            break;
        }
        if ((event.key & 0xFFFF) == GUI_KEY_ESCAPE && s.openPopup) {
            s.openPopup = 0;
            noteGuiChange();
            break;
        }
        if (!shortcutLocked(event.key) && (event.key & 0xFFFF) == GUI_KEY_ESCAPE) {
            out.push_back(closeMessage(GUI_MSG_CLOSE_OTHER));
            break;
        }
        keyLocked(event.key, 1, false, &out);
        break;
    case HsWindowEvent::KeyUp:
        if (field) break;  // the panel being typed into takes no key releases
        if (!shortcutLocked(event.key) && (event.key & 0xFFFF) != GUI_KEY_ESCAPE)
            out.push_back(keyMessage(uint16_t(event.key), true));
        break;
    }
    return out;
}
