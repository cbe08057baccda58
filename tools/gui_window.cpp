// The desktop window of `vorhost edit` (SDL2). It is pumped from the
// plug-in's own thread: whenever the plug-in waits for a message and none is
// queued, the GUI library asks this window for input; the window then
// handles its events, redraws when the picture changed and answers.
#include "tools/gui_window.h"

#include <SDL.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <vector>

#include "hostsim/control.h"
#include "hostsim/image_codec.h"
#include "hostsim/json_depth.h"

namespace {

// One test event: input for SDL's queue, or one the window carries out
// itself (a picture saved, a pause, a wait for what the window shows).
struct TestEvent {
    enum Kind { Input, Shot, Pause, PreviewEnd, StatusLine } kind = Input;
    SDL_Event input = {};  // Input
    std::string path;      // Shot: the picture file
    std::string text;      // StatusLine: the text awaited
    size_t previews = 0;   // PreviewEnd: how many previews have ended by then
    uint32_t ms = 0;       // Pause: how long; PreviewEnd, StatusLine: the upper limit
    size_t number = 0;     // its place in the list, from 1
};

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // the host's screen
    uint64_t shownVersion = ~uint64_t(0);
    size_t shownRefreshes = 0;
    uint32_t lastDraw = 0;
    bool scripted = false;
    std::deque<TestEvent> injected;  // test events still to come
    std::string shotFile;
    bool waiting = false;  // the first test event is a pause or a wait, begun at waitStart
    uint32_t waitStart = 0;
    std::string failure;  // a wait whose limit ran out, as said to the user
    WindowEnding ending = WindowEnding::ByTheEditor;
    bool relative = false;
    // Help for a person: the pointer's rest shows the gadget's help text;
    // a save shows a notice for a while.
    uint32_t lastMotion = 0;
    int pointerX = 0, pointerY = 0;
    bool helpShown = false;
    std::string helpText;      // the help shown, while helpShown
    uint64_t helpVersion = 0;  // the GUI's version when it was last checked
    // How a held gesture ends, as the status line tells it ("" none), and
    // whether the editor shows only its canvas, at the GUI's version.
    std::string gestureShown;
    bool canvasOnly = false;
    uint64_t canvasVersion = ~uint64_t(0);
    uint32_t noticeUntil = 0;
    uint32_t lastSaveCheck = 0;
    int64_t newestSave = -1;
    // The preview playing: its clock started when its first field showed.
    uint64_t previewStart = 0;  // SDL_GetPerformanceCounter
    uint32_t previewShown = 0;  // fields shown so far
    bool closeAfterPreview = false;
    // Previews ended so far, and when the window first took input after the
    // newest one ended (its screen the editor's again); 0 before any.
    size_t previewsEnded = 0;
    uint32_t previewEndedAt = 0;
};
Window w;

// A host key code (a character or 0xE0xx, with modifier bits) for an SDL key;
// 0 for keys the host does not know.
uint32_t hostKey(const SDL_Keysym& key) {
    uint32_t code = 0;
    SDL_Keycode sym = key.sym;
    if (sym >= 32 && sym < 127) {
        code = uint32_t(sym);
    } else if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        code = GUI_KEY_F1 + uint32_t(sym - SDLK_F1);
    } else {
        switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: code = GUI_KEY_CONFIRM; break;
        case SDLK_UP: code = GUI_KEY_UP; break;
        case SDLK_DOWN: code = GUI_KEY_DOWN; break;
        case SDLK_LEFT: code = GUI_KEY_LEFT; break;
        case SDLK_RIGHT: code = GUI_KEY_RIGHT; break;
        case SDLK_HOME: code = GUI_KEY_HOME; break;
        case SDLK_END: code = GUI_KEY_END; break;
        case SDLK_PAGEUP: code = GUI_KEY_PAGE_UP; break;
        case SDLK_PAGEDOWN: code = GUI_KEY_PAGE_DOWN; break;
        case SDLK_ESCAPE: code = GUI_KEY_ESCAPE; break;
        case SDLK_TAB: code = GUI_KEY_TAB; break;
        case SDLK_BACKSPACE: code = GUI_KEY_BACKSPACE; break;
        case SDLK_DELETE: code = GUI_KEY_DELETE; break;
        case SDLK_INSERT: code = GUI_KEY_INSERT; break;
        default: return 0;
        }
    }
    if (key.mod & KMOD_SHIFT) code |= GUI_MOD_SHIFT;
    if (key.mod & KMOD_CTRL) code |= GUI_MOD_CTRL;
    if (key.mod & KMOD_ALT) code |= GUI_MOD_ALT;
    return code;
}

constexpr uint32_t HELP_REST_MS = 600;
constexpr uint32_t NOTICE_MS = 2000;

// The newest change time of the files the plug-in keeps its projects in.
int64_t newestProjectSave() {
    const char* home = std::getenv("ZOHOME");
    if (!home) return 0;
    std::string folder = std::string(home) + "/programs/vornimate4/prefs/";
    int64_t newest = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* d = readdir(dir)) {
            struct stat st;
            if (d->d_name[0] != '.' && stat((folder + d->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                newest = std::max(newest, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        }
        closedir(dir);
    }
    return newest;
}

void showStatusLine(const std::string& text) { hsSetStatusLine(text); }

// Takes the pointer's help off the status line (if it still shows there).
void dropHelp() {
    if (w.helpShown && hsStatusLine() == w.helpText) showStatusLine("");
    w.helpShown = false;
}

// How the gesture the editor holds ends: a drag holds the virtual pointer;
// the layer pick hides every panel and waits for a click on the canvas.
std::string heldGestureText() {
    if (hsVirtualPointerOn()) return "click to drop, Escape to cancel";
    const uint64_t version = hsGuiVersion();
    if (version != w.canvasVersion) {
        w.canvasVersion = version;
        w.canvasOnly = hsOpenWindows() == 1 && hsGadgets().empty();
    }
    return w.canvasOnly ? "click the layer to copy the keyframes to, Escape to cancel" : "";
}

// The status line's texts: "saved" for a while after a save, else how a
// held drag ends, else the help text of the gadget the pointer rests on.
void updateStatusLine() {
    uint32_t now = SDL_GetTicks();
    if (now - w.lastSaveCheck >= 500) {
        w.lastSaveCheck = now;
        int64_t newest = newestProjectSave();
        if (w.newestSave >= 0 && newest > w.newestSave) {
            showStatusLine("saved");
            w.noticeUntil = now + NOTICE_MS;
            w.helpShown = false;
        }
        w.newestSave = newest;
    }
    if (w.noticeUntil) {
        if (int32_t(now - w.noticeUntil) < 0) return;
        w.noticeUntil = 0;
        showStatusLine("");
    }
    // For as long as a drag or the layer pick is held the status line says
    // how it ends.
    const std::string gesture = heldGestureText();
    if (gesture != w.gestureShown) {
        w.gestureShown = gesture;
        w.helpShown = false;
        showStatusLine(gesture);
    }
    if (!gesture.empty()) return;
    // Help stays only while its gadget does: a dialog that closed or a panel
    // built anew without it takes its help along.
    if (w.helpShown && hsGuiVersion() != w.helpVersion) {
        w.helpVersion = hsGuiVersion();
        if (hsHelpTextAt(w.pointerX, w.pointerY) != w.helpText) dropHelp();
    }
    if (!w.helpShown && w.lastMotion && now - w.lastMotion >= HELP_REST_MS) {
        w.lastMotion = 0;
        std::string help = hsHelpTextAt(w.pointerX, w.pointerY);
        if (!help.empty()) {
            showStatusLine(help);
            w.helpShown = true;
            w.helpText = help;
            w.helpVersion = hsGuiVersion();
        }
    }
}

bool isShortcutListKey(const SDL_Keysym& key) {
    if (key.sym == SDLK_F1) return !hsFindGadget("key:" + std::to_string(GUI_KEY_F1), nullptr, nullptr);
    bool question = key.sym == SDLK_QUESTION || (key.sym == SDLK_SLASH && (key.mod & KMOD_SHIFT));
    return question && !hsTypingIntoHostField();
}

// Events the window handles itself (the shortcut list, the pointer's rest)
// before the host sees them; true when the host does not see it.
bool handledByWindow(const SDL_Event& e) {
    if (e.type == SDL_MOUSEMOTION) {
        w.lastMotion = SDL_GetTicks();
        w.pointerX = e.motion.x;
        w.pointerY = e.motion.y;
        dropHelp();
        return false;
    }
    if (hsShortcutListShown()) {
        if (e.type != SDL_KEYDOWN && e.type != SDL_MOUSEBUTTONDOWN)
            return e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
        hsShowShortcutList({});
        return true;
    }
    if (e.type == SDL_KEYDOWN && isShortcutListKey(e.key.keysym)) {
        auto rows = hsShortcuts();
        if (rows.empty()) rows.emplace_back("", "This panel has no shortcuts.");
        rows.emplace_back("F1 or ?", "This list");
        hsShowShortcutList(rows);
        return true;
    }
    return false;
}

// How long after a preview's end an Escape still belongs to it: a person
// presses Escape to stop what plays, and the preview may have ended a moment
// before the key came.
constexpr uint32_t ESCAPE_AFTER_PREVIEW_MS = 500;

// Notes the end of a preview the first time the window takes input after it.
void notePreviewEnd() {
    const size_t ended = hsPreviews().size();
    if (ended == w.previewsEnded) return;
    w.previewsEnded = ended;
    w.previewEndedAt = SDL_GetTicks();
    if (w.previewEndedAt == 0) w.previewEndedAt = 1;
}

// Keys that belong to the preview that ended: those pressed while it
// played (still queued when it stopped) and an Escape within half a second
// of its end. The editor does not see them.
bool belongsToEndedPreview(const SDL_Event& e) {
    if (!w.previewEndedAt || (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP && e.type != SDL_TEXTINPUT)) return false;
    const int32_t since = int32_t(e.common.timestamp - w.previewEndedAt);
    if (since < 0) return true;
    return e.type != SDL_TEXTINPUT && e.key.keysym.sym == SDLK_ESCAPE && uint32_t(since) < ESCAPE_AFTER_PREVIEW_MS;
}

int hostButton(uint8_t button) { return button == SDL_BUTTON_LEFT ? 1 : button == SDL_BUTTON_MIDDLE ? 2 : 3; }

// Draws the screen and the panels straight into the texture (its one update)
// and the texture into the window, to be shown by SDL_RenderPresent.
bool drawIntoWindow() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) return false;
    const bool drawn = hsGuiScreenshotInto(static_cast<uint32_t*>(pixels), w.width, w.height, pitch / 4);
    SDL_UnlockTexture(w.texture);
    if (!drawn) return false;
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    return true;
}

void redraw(bool force) {
    uint64_t version = hsGuiVersion();
    size_t refreshes = hsRefreshCount();
    uint32_t now = SDL_GetTicks();
    // Shown again when the panels changed or the plug-in refreshed the screen
    // (not while it holds refreshing off), and a few times a second anyway.
    bool changed = version != w.shownVersion || refreshes != w.shownRefreshes;
    if (!force && hsRefreshDisableDepth() > 0 && now - w.lastDraw < 1000) return;
    if (!force && !changed && now - w.lastDraw < 250) return;
    w.shownRefreshes = refreshes;
    if (!drawIntoWindow()) return;
    SDL_RenderPresent(w.renderer);
    w.shownVersion = version;
    w.lastDraw = now;
}

void post(const std::vector<GuiMessage>& messages) {
    for (const GuiMessage& m : messages) {
        // The window's close for the editor's own window (not one of its
        // dialogs or the host's requesters) ends the session.
        if (m.type == GUI_MSG_CLOSE && hsOpenWindows() <= 1) w.ending = WindowEnding::WindowClosed;
        hsPostGuiMessage(m);
    }
}

// One SDL event as the host's window event; false for events it ignores.
bool windowEvent(const SDL_Event& e, HsWindowEvent* out) {
    switch (e.type) {
    case SDL_QUIT: out->kind = HsWindowEvent::CloseWindow; return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw(true);
        if (e.window.event != SDL_WINDOWEVENT_CLOSE) return false;
        out->kind = HsWindowEvent::CloseWindow;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out->kind = e.type == SDL_MOUSEBUTTONDOWN ? HsWindowEvent::ButtonDown : HsWindowEvent::ButtonUp;
        out->x = e.button.x;
        out->y = e.button.y;
        out->button = hostButton(e.button.button);
        return true;
    case SDL_MOUSEMOTION:
        out->kind = HsWindowEvent::Motion;
        out->x = e.motion.x;
        out->y = e.motion.y;
        out->dx = e.motion.xrel;
        out->dy = e.motion.yrel;
        return true;
    case SDL_MOUSEWHEEL:
        // At the host's pointer; SDL counts a notch away from the user as up.
        out->kind = HsWindowEvent::Wheel;
        hsPointer(&out->x, &out->y);
        out->dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
        return out->dy != 0;
    case SDL_TEXTINPUT:
        out->kind = HsWindowEvent::Text;
        out->text = e.text.text;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->kind = e.type == SDL_KEYDOWN ? HsWindowEvent::KeyDown : HsWindowEvent::KeyUp;
        out->key = hostKey(e.key.keysym);
        return out->key != 0;
    default: return false;
    }
}

// True when what a wait awaits has come: as many previews ended as the
// wait counts, or the status line showing its text.
bool awaitedHasCome(const TestEvent& e) {
    if (e.kind == TestEvent::PreviewEnd) return hsPreviews().size() >= e.previews;
    return e.kind == TestEvent::StatusLine && hsStatusLine() == e.text;
}

std::string waitFailure(const TestEvent& e) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g s", e.ms / 1000.0);
    std::string what = e.kind == TestEvent::PreviewEnd ? "preview " + std::to_string(e.previews) + " did not end"
                                                       : "the status line did not show \"" + e.text + "\"";
    return "window event " + std::to_string(e.number) + ": " + what + " within " + limit;
}

// Carries out the next test event: puts input into SDL's queue, saves the
// window's picture, or goes on waiting; false when none is left or a wait's
// limit ran out (the run has failed then).
bool injectNext() {
    if (w.injected.empty()) return false;
    TestEvent& next = w.injected.front();
    if (next.kind == TestEvent::Pause || next.kind == TestEvent::PreviewEnd || next.kind == TestEvent::StatusLine) {
        const uint32_t now = SDL_GetTicks();
        if (!w.waiting) {
            w.waiting = true;
            w.waitStart = now;
        }
        const bool come = awaitedHasCome(next), timeUp = now - w.waitStart >= next.ms;
        if (!come && !timeUp) return true;
        w.waiting = false;
        if (next.kind == TestEvent::Pause) {
            w.injected.pop_front();
            return true;
        }
        if (!come) {
            w.failure = waitFailure(next);
            w.injected.clear();
            return false;
        }
        // What follows the awaited state comes at once, while it still holds
        // (a picture of a notice that shows for a while).
        w.injected.pop_front();
        return injectNext();
    }
    TestEvent e = std::move(next);
    w.injected.pop_front();
    if (e.kind == TestEvent::Shot) {
        if (!saveGuiWindowPicture(e.path))
            std::fprintf(stderr, "vorhost: cannot save the window's picture as %s\n", e.path.c_str());
        return true;
    }
    if (e.input.type == SDL_WINDOWEVENT && e.input.window.event == SDL_WINDOWEVENT_CLOSE && !w.shotFile.empty() &&
        !saveGuiWindowPicture(w.shotFile))
        std::fprintf(stderr, "vorhost: cannot save the window's picture as %s\n", w.shotFile.c_str());
    e.input.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e.input);
    return true;
}

// The window's answer to a waiting receive: handles what came, and says
// whether more input may come.
bool pump() {
    if (!w.window) return false;
    // The virtual pointer takes the pointer away from the desktop while on.
    bool wantRelative = hsVirtualPointerOn();
    if (wantRelative != w.relative) {
        SDL_SetRelativeMouseMode(wantRelative ? SDL_TRUE : SDL_FALSE);
        w.relative = wantRelative;
    }
    if (w.closeAfterPreview) {
        // The window was closed while a preview played: the editor hears it now.
        w.closeAfterPreview = false;
        HsWindowEvent close;
        close.kind = HsWindowEvent::CloseWindow;
        post(hsTranslateWindowEvent(close));
        return true;
    }
    notePreviewEnd();
    if (w.scripted && !injectNext()) {
        if (hsOpenWindows() <= 1) w.ending = WindowEnding::EventsRanOut;
        return false;
    }
    updateStatusLine();
    redraw(false);
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 30)) return true;
    do {
        HsWindowEvent event;
        if (belongsToEndedPreview(e) || handledByWindow(e) || !windowEvent(e, &event)) continue;
        // What the person last did in the editor's own window tells how it
        // ended: Escape (a close, or the gadget Escape presses) or anything else.
        if ((e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN) && hsOpenWindows() <= 1)
            w.ending = e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE ? WindowEnding::Escape
                                                                                : WindowEnding::ByTheEditor;
        post(hsTranslateWindowEvent(event));
    } while (SDL_PollEvent(&e));
    redraw(false);
    return true;
}

// A wait's "ms" (absent: `fallback`), checked to lie within 1..`most`.
bool readMs(const nlohmann::json& item, int fallback, int most, uint32_t* ms) {
    const nlohmann::json& given = item.contains("ms") ? item["ms"] : nlohmann::json(fallback);
    if (!given.is_number_integer() || given.get<int64_t>() < 1 || given.get<int64_t>() > most) return false;
    *ms = uint32_t(given.get<int64_t>());
    return true;
}

// A "wait" event: a pause of "ms", or with "for" a wait for the next
// preview's end or for a status line text, failing the run after "ms".
bool readWait(const nlohmann::json& item, size_t* previewEnds, TestEvent* t, std::string* error) {
    const std::string until = item.contains("for") && item["for"].is_string() ? item["for"].get<std::string>() : "";
    if (!item.contains("for")) {
        t->kind = TestEvent::Pause;
        if (readMs(item, 0, 60000, &t->ms)) return true;
        *error = "a window wait event takes \"ms\" from 1 to 60000";
        return false;
    }
    if (until == "preview end") {
        t->kind = TestEvent::PreviewEnd;
        t->previews = ++*previewEnds;
    } else if (until == "status line" && item.contains("text") && item["text"].is_string()) {
        t->kind = TestEvent::StatusLine;
        t->text = item["text"].get<std::string>();
    } else {
        *error = "a window wait is for \"preview end\" or for \"status line\" with its \"text\": " + item.dump();
        return false;
    }
    if (readMs(item, 120000, 600000, &t->ms)) return true;
    *error = "a window wait for an event takes \"ms\", its limit, from 1 to 600000 (default 120000)";
    return false;
}

bool readEvents(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the window events " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // An event is quoted as written in an error, and writing a value out
    // recurses once per level: a deeper list is refused before it is read.
    if (jsonNestingDepth(text.str()) > MOST_JSON_NESTING) {
        *error =
            "the window events " + path + " are nested deeper than " + std::to_string(MOST_JSON_NESTING) + " levels";
        return false;
    }
    nlohmann::json list = nlohmann::json::parse(text.str(), nullptr, false);
    if (!list.is_array()) {
        *error = "window events are a JSON array";
        return false;
    }
    size_t previewEnds = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& item = list[i];
        TestEvent t;
        t.number = i + 1;
        SDL_Event& e = t.input;
        SDL_zero(e);
        auto push = [&] { w.injected.push_back(t); };
        std::string kind = item.is_object() ? item.value("event", "") : "";
        int x = item.is_object() ? item.value("x", 0) : 0, y = item.is_object() ? item.value("y", 0) : 0;
        if (kind == "close") {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = SDL_GetWindowID(w.window);
            push();
        } else if (kind == "click") {
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.windowID = SDL_GetWindowID(w.window);
            push();
            e.type = SDL_MOUSEBUTTONUP;
            push();
        } else if (kind == "press" || kind == "release") {
            // One half of a click, for a drag between them.
            e.type = kind == "press" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.windowID = SDL_GetWindowID(w.window);
            push();
        } else if (kind == "wheel") {
            // The pointer moves to (x, y), then the wheel turns "dy" notches
            // (> 0 towards the user, which scrolls a list down).
            e.type = SDL_MOUSEMOTION;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.windowID = SDL_GetWindowID(w.window);
            push();
            SDL_zero(e);
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = -item.value("dy", 0);
            e.wheel.windowID = SDL_GetWindowID(w.window);
            push();
        } else if (kind == "key") {
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = item.contains("name") ? SDL_GetKeyFromName(item.value("name", "").c_str())
                                                     : SDL_Keycode(item.value("sym", 0));
            if (e.key.keysym.sym == SDLK_UNKNOWN) {
                *error = "unknown key in window event " + item.dump();
                return false;
            }
            std::string mod = item.value("mod", "");
            e.key.keysym.mod = Uint16(mod == "shift" ? KMOD_LSHIFT : mod == "ctrl" ? KMOD_LCTRL : KMOD_NONE);
            e.key.windowID = SDL_GetWindowID(w.window);
            push();
            e.type = SDL_KEYUP;
            push();
        } else if (kind == "text") {
            // Typed text as the desktop's text input gives it (UTF-8).
            std::string typed = item.value("text", "");
            e.type = SDL_TEXTINPUT;
            e.text.windowID = SDL_GetWindowID(w.window);
            if (typed.size() >= sizeof e.text.text) {
                *error = "a window text event holds at most 31 bytes";
                return false;
            }
            std::copy(typed.begin(), typed.end(), e.text.text);
            push();
        } else if (kind == "shot") {
            t.kind = TestEvent::Shot;
            t.path = item.value("path", "");
            push();
        } else if (kind == "wait") {
            if (!readWait(item, &previewEnds, &t, error)) return false;
            push();
        } else if (kind == "motion") {
            e.type = SDL_MOUSEMOTION;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.xrel = item.value("dx", 0);
            e.motion.yrel = item.value("dy", 0);
            e.motion.windowID = SDL_GetWindowID(w.window);
            push();
        } else {
            *error = "unknown window event " + item.dump();
            return false;
        }
    }
    return true;
}

// Seconds since the preview's first field showed.
double previewSeconds() {
    return double(SDL_GetPerformanceCounter() - w.previewStart) / double(SDL_GetPerformanceFrequency());
}

// Handles the window's events while a preview plays until `due` seconds on
// its clock; false when Escape, a click or the window's close stops it.
bool previewWaitUntil(double due) {
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            bool closed = e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
            if (closed) w.closeAfterPreview = true;
            if (closed || e.type == SDL_MOUSEBUTTONDOWN || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                return false;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw(true);
        }
        const double left = due - previewSeconds();
        if (left <= 0) return true;
        // Woken early by an event; at most a millisecond late.
        SDL_WaitEventTimeout(nullptr, std::max(1, int(left * 1000.0)));
    }
}

}  // namespace

bool openGuiWindow(const std::string& eventsFile, const std::string& shotFile, std::string* error) {
    // Driven by test events the window draws in software: no graphics
    // driver is loaded for it, neither for its renderer nor (as SDL would
    // otherwise do) for showing the window's surface.
    if (!eventsFile.empty()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "";
    if (eventsFile.empty() && (driverName == "offscreen" || driverName == "dummy" || driverName.empty())) {
        // These drivers show nothing: a person would wait at a window nobody sees.
        *error = "no display to show the editor window on (SDL's video driver is \"" + driverName + "\")";
        SDL_Quit();
        return false;
    }
    w = Window();
    w.width = vgGetScreenWidth();
    w.height = vgGetScreenHeight();
    int shownWidth = w.width, shownHeight = w.height;
    SDL_Rect usable;
    if (eventsFile.empty() && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // A screen larger than the desktop is shown scaled down.
        double scale = std::min({1.0, double(usable.w) / w.width, double(usable.h - 40) / w.height});
        shownWidth = std::max(320, int(w.width * scale));
        shownHeight = std::max(180, int(w.height * scale));
    }
    w.window = SDL_CreateWindow("vornimate4", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shownWidth, shownHeight,
                                SDL_WINDOW_RESIZABLE);
    if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer && w.window) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (w.renderer) {
        SDL_RenderSetLogicalSize(w.renderer, w.width, w.height);
        w.texture =
            SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w.width, w.height);
    }
    if (!w.texture) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        closeGuiWindow();
        return false;
    }
    w.shotFile = shotFile;
    if (!eventsFile.empty()) {
        w.scripted = true;
        if (!readEvents(eventsFile, error)) {
            closeGuiWindow();
            return false;
        }
    }
    SDL_StartTextInput();
    redraw(true);
    hsSetInputSource(pump);
    return true;
}

bool playPreviewField(const HsPreviewFrame& frame) {
    if (!w.window) return true;
    if (frame.field == 0) {
        w.previewStart = SDL_GetPerformanceCounter();
        w.previewShown = 0;
    }
    // Each field has its time on the preview's clock, start + n / rate: an
    // early field waits for it, a late one shows at once, and lateness does
    // not move the clock for the fields after it. The window is drawn before
    // the wait, so that the field shows on its time.
    const uint64_t version = hsGuiVersion();
    const bool drawn = drawIntoWindow();
    bool goOn = previewWaitUntil(frame.field * frame.fieldSeconds);
    if (goOn) {
        if (drawn) {
            SDL_RenderPresent(w.renderer);
            w.shownVersion = version;
            w.lastDraw = SDL_GetTicks();
            ++w.previewShown;
        }
        // A test wait whose limit ran out stops the playing: the run has failed.
        if (w.scripted && !injectNext() && !w.failure.empty()) goOn = false;
    }
    const bool last = frame.field + 1 >= frame.fields;
    if (goOn && last) goOn = previewWaitUntil(frame.fields * frame.fieldSeconds);  // the last field's time
    if (!goOn || last) {
        const double seconds = previewSeconds();
        std::fprintf(stderr, "vorhost: preview: %u fields shown in %.2f s (%.1f fields a second)\n", w.previewShown,
                     seconds, seconds > 0 ? w.previewShown / seconds : 0.0);
    }
    return goOn;
}

bool playPreviewInWindow(const HsPreviewFrame& frame) {
    if (frame.field == 0) {
        // The status line below the preview says how to stop it: no help
        // covers it, and a rest begun before the preview shows none after it.
        dropHelp();
        w.lastMotion = 0;
    }
    return playPreviewField(frame);
}

bool saveGuiWindowPicture(const std::string& path) {
    if (!w.renderer) return false;
    redraw(true);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(w.renderer, &width, &height) != 0 || width <= 0 || height <= 0) return false;
    cv::Mat image(height, width, CV_8UC4);
    if (SDL_RenderReadPixels(w.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image.data, int(image.step)) != 0)
        return false;
    cv::Mat bgr;
    cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
    return writeImage(path, bgr);
}

void closeGuiWindow() {
    hsSetInputSource(nullptr);
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    WindowEnding ending = w.ending;
    std::string failure = w.failure;
    w = Window();
    w.ending = ending;
    w.failure = failure;
    SDL_Quit();
}

WindowEnding guiWindowEnding() { return w.ending; }

std::string guiWindowFailure() { return w.failure; }
