// Scripted input: the steps queued through the control interface carried
// out as a person's clicks, slides and keys on the newest window, the
// answers they hold for requesters, and the errors of failed steps.
#include <algorithm>
#include <deque>
#include <map>

#include "hostsim/gui_input.h"
#include "hostsim/gui_input_parts.h"
#include "hostsim/gui_model.h"
#include "hostsim/host_state.h"

using namespace gui_input;

namespace {

// Scripted input and the desktop window's input source; guarded by the GUI
// lock, except that the source itself is called without it.
std::deque<HsInputStep> steps;
std::deque<HsTextAnswer> textAnswers;
std::vector<std::string> scriptErrors;
std::function<bool()> inputSource;
std::string screenshotFolder;
std::vector<std::string> screenshotsWritten;

// The key steps carried out, by their numbers: a key is resolved when the
// plug-in takes it, and an error then names its step.
std::map<int, HsInputStep> keySteps;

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

}  // namespace

namespace gui_input {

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
        case HsInputStep::Key:
            keySteps[step.number] = step;
            keyLocked(uint32_t(step.value), std::max(1, step.repeat), step.release, &out, step.number);
            break;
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
            if (postAll(out)) return true;
            failStep("the window's message queue is full", step);
            return false;
        }
    }
    return false;
}

void failKeyStepLocked(const std::string& error, int stepNumber) {
    auto found = keySteps.find(stepNumber);
    failStep(error, found != keySteps.end() ? found->second : HsInputStep());
}

std::function<bool()> inputSourceLocked() { return inputSource; }

void resetStepsLocked() {
    steps.clear();
    textAnswers.clear();
    scriptErrors.clear();
    keySteps.clear();
    lastStep = HsInputStep();
    inputSource = nullptr;
    screenshotFolder.clear();
    screenshotsWritten.clear();
}

}  // namespace gui_input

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
    if (!steps.empty())
        failStep("a message requester asked, but the next step is no answer", HsInputStep(steps.front()));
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
