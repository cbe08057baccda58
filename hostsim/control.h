// The control interface of the stand-in host: what tests and the host
// program use to set the host up, make host calls fail and look at what the
// plug-in did. The plug-in never includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/op.h"

struct HsLogRecord {
    int level;
    int line;
    std::string file;
    uint32_t module;
    std::string text;
};

// The effect instance the host project describes.
struct HsEffect {
    uint32_t operatorId = 1;
    uint32_t fields = 50;
    bool longEffect = false;
    uint32_t flags = 0;
};

// Forgets the host project and every recorded call, failure plan, log record
// and captured field (freeing them). Live pictures are not touched. The
// failure plans it drops unfired stay listed for hsEndFailurePlans.
void hsReset();

// Loads a host project from a JSON file or text. Relative paths in it are
// taken from `baseDir` (the file's folder). Sets ZOHOME to the project's home
// directory. False with a message in `error` when the project is unusable.
bool hsLoadHostProjectFile(const std::string& path, std::string* error);
bool hsLoadHostProjectText(const std::string& json, const std::string& baseDir, std::string* error);

// The effect described by the host project, and a call record for it.
HsEffect hsEffect();
OperatorCall hsMakeCall(uint16_t action, uint32_t fieldNumber = 0);
// Why the host could not start the effect the host project describes, in
// the host project's terms (no operator id, a missing media file of the
// current clip or a storyboard clip, a long effect that no storyboard scene
// holds); empty when nothing stands in the way. The host program
// asks before it calls the plug-in.
std::string hsEffectProblem();

// Makes the nth call (1 = the next) of host function `name` fail, counted
// from now. Several plans may stand for one function. A plan that never
// fires leaves a test checking nothing, so hsEndFailurePlans lists it. A
// name no host call has (a misspelt one), a call that cannot fail (one that
// is only counted) or an nth below 1 is refused at once: false, nothing is
// planned, and hsEndFailurePlans lists the refusal.
bool hsFailCall(const std::string& name, int nth);
// The same for a plan the test allows to stay unfired (a call its code may
// or may not reach): hsEndFailurePlans does not list it.
bool hsFailCallIfReached(const std::string& name, int nth);
// Drops every failure plan still waiting and gives, one line each naming
// the call and the count, those made or refused since the last time that
// never fired, including those a reset dropped. The test fixtures fail a
// test on each.
std::vector<std::string> hsEndFailurePlans();
// How often host function `name` was called since the last reset; -1 for a
// name no host call has (a misspelt one), so that a check of it fails.
int hsCallCount(const std::string& name);
// Every host call name the stand-in counts, and those of them that can be
// made to fail.
std::vector<std::string> hsHostCallNames();
std::vector<std::string> hsFailingHostCallNames();

// Log records since the last reset (or the last hsClearLog).
std::vector<HsLogRecord> hsLogRecords();
int hsLogCount(int level);
void hsClearLog();
// Whether each record is also printed on standard error when
// HOSTSIM_LOG_FILE names no file (the default, kept over resets). A tool
// that says in its own words why it failed keeps them off the terminal
// unless asked; the file HOSTSIM_LOG_FILE names gets them either way.
void hsPrintLogToStandardError(bool print);

// Calls of lstGetNext or lstGetPrev with a null element since the last
// reset: the host's list library would read through it, so each is a fault
// of the caller (the stand-in answers null).
int hsNullListElements();

// Pictures allocated through the host and not yet freed.
int hsLivePictures();

// Pads every row of every picture the stand-in allocates with pixels of its
// own (in every library) by `bytes` past its last pixel, so that code which
// must step from row to row by the row step is tested; 0, the default, gives
// dense rows (row step = width x pixel size). A multiple of 4 from 0 to 1024,
// else false and nothing changes. A row is padded less where its row step
// would pass 32767 bytes; headers without pixels (flags 8) keep dense rows,
// as their pixels are the caller's. Kept through hsReset.
bool hsSetRowPadding(int bytes);
int hsRowPadding();

// The stand-in's shrinks run AVX2 builds of their loops where the processor
// has it; true takes the plain builds instead (the same bytes), so that tests
// check both. Not reset by hsReset.
void hsUsePlainShrinksOnly(bool plain);

// New pictures are not cleared. In the test build (sanitizers on) every byte
// of a new picture's pixel memory, padding included, starts as
// hsNewPictureByte(), so that code reading pixels it never wrote fails its
// tests; otherwise the memory is left as the allocator gives it.
bool hsFillsNewPictures();
uint8_t hsNewPictureByte();

// Takes over the pictures the plug-in handed over with opPutField, oldest
// first. The caller frees them with opFreeImage.
std::vector<OpImage*> hsTakePutFields();

// The current screen of the host's command parser.
void hsCurrentScreen(uint32_t* first, uint32_t* second);
// Every screen selected with parserSetCurrentScreen since the last reset.
std::vector<std::pair<uint32_t, uint32_t>> hsScreenHistory();

// The read mode of the video store's last field read since the last reset,
// -1 when none.
int hsLastVideoReadMode();

// Answers of the host's abort check from now on.
void hsSetAbort(bool abort);

// The crop requester (vreqImageRequest). Each request takes the oldest
// queued answer; without one the user closes it (not accepted, result 0).
struct HsCropAnswer {
    int result = 0;  // nonzero: the requester fails with this result
    bool accepted = true;
    int x = 0, y = 0, width = 0, height = 0;
};
// What a crop request was asked: the record's values on entry and the size
// of its picture (-1, -1 without one).
struct HsCropQuestion {
    uint16_t setting1[2] = {0, 0};
    uint16_t setting2[2] = {0, 0};
    int x = 0, y = 0, width = 0, height = 0;
    int pictureWidth = -1, pictureHeight = -1;
    int pictureAspect = 0, displayAspect = 0;
};
void hsQueueCropAnswer(const HsCropAnswer& answer);
std::vector<HsCropQuestion> hsCropQuestions();

// A kind-1 picture as an 8-bit BGR(A) image (colour words converted to RGB
// with the host's conversion), or a kind-3 picture as grey; empty for other
// kinds. For writing pictures out and for checking them in tests.
namespace cv {
class Mat;
}
bool hsPictureToBgra(const OpImage* picture, cv::Mat* out);
// The same without alpha: B, G, R bytes (a kind-3 picture's grey in all three).
// With `onHostThreads` false the rows are converted on the calling thread
// alone (for callers that run side by side on threads of their own).
bool hsPictureToBgr(const OpImage* picture, cv::Mat* out, bool onHostThreads = true);
// A colour picture as B, G, R, 255 bytes, written in place when `out` already
// has its size and type (false for the other kinds).
bool hsColourPictureToOpaqueBgra(const OpImage* picture, cv::Mat* out);
// Writes a picture as a PNG file (RGB with alpha for colour pictures).
bool hsWritePicturePng(const OpImage* picture, const std::string& path);

// What the title library was asked for since the last reset, oldest first.
struct HsTitleRequest {
    std::string text;  // UTF-8
    std::string font;  // UTF-8
    uint32_t percent;
};
std::vector<HsTitleRequest> hsTitleRequests();
// From now on the title library draws no letters: every non-empty text
// renders as an opaque box of the style's face colour, widthAt100 x
// heightAt100 pixels scaled by the percent. 0, 0 renders real text again
// (also after a reset).
void hsSetTitleBoxSize(int widthAt100, int heightAt100);
// Title style buffers handed out by vtAllocSaveStyle and not given back.
int hsLiveTitleStyles();

// True while the host shows its busy pointer.
bool hsBusyPointerShown();

// ---- The GUI library -----------------------------------------------------
// Request windows, panels and gadgets as the plug-in built them, queried by
// tests; scripted input; screenshots; the translation of a desktop window's
// events into the host's messages.
#include <functional>

#include "host/vg.h"

enum class HsGadgetKind {
    CheckBox,
    ImageButton,
    TextButton,
    Slider,
    Popup,
    StringGadget,
    TextGadget,
    Bar,
    VirtualSlider,
    ListView,
    TextTab
};
enum class HsPanelKind { Window, Plain, TabPanel, TabUser, TabExtension };

struct HsRect {
    int x = 0, y = 0, width = 0, height = 0;  // screen pixels
};

struct HsGadget {
    uint32_t id = 0;
    HsGadgetKind kind = HsGadgetKind::TextButton;
    HsRect rect;
    uint32_t flags = 0;
    std::string text;   // button text, tab caption, text or string gadget text (UTF-8)
    std::string label;  // slider or popup label, or the extension's caption
    int32_t value = 0;  // check box state, popup index, slider or bar value, list selection
    int32_t minimum = 0, maximum = 0;
    bool enabled = true;
    bool twoState = false;
    bool pressed = false;  // two-state buttons; a selected tab
    bool checked = false;  // check boxes
    int group = 0;         // exclusive check-box group, 0 none
    uint32_t key = 0;      // the shortcut (code and modifier bits), 0 none
    bool hasHelpCatalog = false;
    int help = 0;  // help string number, 0 none
    bool valueShownAsTime = false;
    std::vector<std::string> entries;                       // popup entries (pictures: "")
    std::vector<std::pair<std::string, std::string>> rows;  // list view rows
};

struct HsPanelInfo {
    HsPanelKind kind = HsPanelKind::Plain;
    HsRect rect;
    uint32_t flags = 0;
    std::string title;  // windows
    int depth = 0;      // 0 for windows
};

// Gadgets of every open window, oldest window first, in creation order.
std::vector<HsGadget> hsGadgets();
// Panels of every open window, depth first.
std::vector<HsPanelInfo> hsPanels();
int hsOpenWindows();
// Finds one gadget of the newest window that has matches: "key:b",
// "key:0x20076", "key:98" (a shortcut), "help:64" (a help string number),
// "kind:virtualSlider" (the only one of a kind), "ok", "cancel" (a dialog's
// buttons), or otherwise the gadget's text or label. False with a reason
// when none or several match.
bool hsFindGadget(const std::string& address, HsGadget* gadget, std::string* error);
bool hsGadgetById(uint32_t id, HsGadget* gadget);

// The pointer and the virtual pointer.
void hsPointer(int* x, int* y);
bool hsVirtualPointerOn();

// Message requesters (vreqTextRequest): each takes the oldest queued answer,
// or a scripted answer step; without one the user closes it (answer 0).
struct HsTextAnswer {
    int result = 0;  // nonzero: the requester fails with this result
    int answer = 1;  // the button chosen (1 to 3), 0 closed
};
struct HsTextQuestion {
    std::string title, text;
    std::string buttons[3];
    uint32_t flags = 0;
    uint32_t keys[3] = {0, 0, 0};
};
void hsQueueTextAnswer(const HsTextAnswer& answer);
std::vector<HsTextQuestion> hsTextQuestions();

// Progress meters, open and closed, in opening order.
struct HsMeter {
    std::string title;
    std::string text;  // the second line, empty for none
    uint32_t steps = 0;
    uint32_t step = 0;            // the last step shown
    std::vector<uint32_t> shown;  // every step shown, in order
    int updates = 0;
    uint32_t flags = 0;
    int width = 0;
    bool open = false;
};
std::vector<HsMeter> hsMeters();

// File requesters (vreqFileRequest): each takes the oldest queued answer;
// without one the user cancels. `name` is the chosen archive's path below
// the home directory without extension ("/programs/.../comp/a000001"); the
// requester returns the home directory followed by it, with "." and ".."
// parts and doubled '/' taken out. A name that climbs out of the home
// directory or names a folder (it ends in '/', "." or "..") is refused: a
// script error, and the user cancels.
struct HsFileAnswer {
    int result = 0;       // nonzero: the requester fails with this result
    bool cancel = false;  // the user cancels
    std::string name;
};
struct HsFileQuestion {
    std::string title, folder;
    uint32_t mode = 0;
    uint32_t nameSize = 0, secondSize = 0;
};
void hsQueueFileAnswer(const HsFileAnswer& answer);
std::vector<HsFileQuestion> hsFileQuestions();
// Called with the full path of each answer once the requester has checked
// it, before the requester acts on it (a delete removes the name file) and
// returns: a test stands in there for another process that changes the
// home between the check and the use. Cleared by hsReset.
void hsSetFileAnswerObserver(std::function<void(const std::string& path)> observer);

// Archives requesters (vreqArchivesRequest): each takes the oldest queued
// answer; without one the user closes it (choice 0).
struct HsArchivesAnswer {
    int result = 0;       // nonzero: the requester fails with this result
    uint32_t choice = 0;  // 4 load, 5 save, 6 delete; other values pick nothing
};
struct HsArchivesQuestion {
    uint32_t mode = 0;
};
void hsQueueArchivesAnswer(const HsArchivesAnswer& answer);
std::vector<HsArchivesQuestion> hsArchivesQuestions();

// ---- Ready-made requesters: clip choice, pictures and textures, colour,
// text entry, font and title style. Each takes the oldest answer queued for
// it here, or else a scripted answer step of its kind that comes next (see
// HsInputStep::Requester); without either the user cancels. Each records
// what it was asked, oldest first. A nonzero `result` makes the call fail
// with that value without showing anything. hsFailCall makes any of the
// calls fail, e.g. "txAllocRequest" (no request), "kdsSymFind" (no extended
// text entry), "vtAllocSaveStyle".

// mainSelectSceneRequesterExt
struct HsClipAnswer {
    uint32_t clipId = 0;  // 0: the user cancels
    std::string name;     // not empty: the clip of this name (none such: a cancel and a script error)
};
struct HsClipQuestion {
    uint32_t preselected = 0;
    int32_t mode = 0;
};
void hsQueueClipAnswer(const HsClipAnswer& answer);
std::vector<HsClipQuestion> hsClipQuestions();

// txAllocRequest ... txFreeRequest. The chosen settings are the preset of
// txSetPrefs (zero without one) with "XTp" and the path at byte 48. A path
// that does not name a picture the texture library can open (an animation:
// a numbered image or a video) is a cancel and a script error.
struct HsPictureAnswer {
    int result = 0;      // nonzero: txRequest answers it
    bool accept = true;  // false: the user cancels
    std::string path;    // below the home directory, from '/', at most 63 bytes once
                         // normalised as a file answer's name is; refused as those are
    std::string name;    // the picture's name (UTF-8); empty: the file name without extension
};
// One allocated request with every call made on it.
struct HsPictureQuestion {
    int kind = 0;  // txAllocRequest's argument
    bool prefsSet = false;
    uint8_t prefs[112] = {};        // the preset of txSetPrefs
    std::string presetPath;         // its path at byte 48 (bounded), "" none
    int types = -1;                 // the last txSetTypes, -1 none
    std::vector<uint32_t> options;  // every txAddOptions value
    bool appSet = false;
    uint32_t appNumber = 0;
    int appFlags = 0;
    int requestFlags = 0;  // txRequest's argument
    bool accepted = false;
    bool freed = false;
    std::vector<std::string> calls;  // the names of the calls on it, in order ("txSetPrefs", ...)
};
void hsQueuePictureAnswer(const HsPictureAnswer& answer);
std::vector<HsPictureQuestion> hsPictureQuestions();
// Requests allocated and not yet freed.
int hsLivePictureRequests();

// vreqPaletteRequest
struct HsColourAnswer {
    int result = 0;
    bool accept = true;
    uint32_t rgba = 0xFFFFFFFFu;  // R<<24 | G<<16 | B<<8 | A, converted as vgRGB2YUV does
};
struct HsColourQuestion {
    uint32_t mode = 0;
    uint32_t colour = 0;  // the colour word passed in
    uint8_t settings[2] = {0, 0};
    uint32_t reserved0 = 0;
};
void hsQueueColourAnswer(const HsColourAnswer& answer);
std::vector<HsColourQuestion> hsColourQuestions();

// vreqKeyRequest and vreqKeyRequestExt (through kdsSymFind). An entered text
// longer than the record allows is cut to its length.
struct HsKeyAnswer {
    int result = 0;
    bool accept = true;
    std::string text;  // UTF-8
};
struct HsKeyQuestion {
    bool extended = false;
    uint32_t reserved0 = 0;
    uint32_t mode = 0;
    uint32_t length = 0;
    std::string text;  // shown first (read up to the length)
    std::string font;  // the extended entry's font
};
void hsQueueKeyAnswer(const HsKeyAnswer& answer);
std::vector<HsKeyQuestion> hsKeyQuestions();

// vreqFontRequestExt. A name longer than the record allows is cut.
struct HsFontAnswer {
    int result = 0;
    bool accept = true;
    std::string font;  // UTF-8 family name
};
struct HsFontQuestion {
    int mode = 0;
    uint32_t reserved0 = 0;
    uint32_t setting = 0;
    std::string font;  // the current font passed in
    uint32_t nameLength = 0;
};
void hsQueueFontAnswer(const HsFontAnswer& answer);
std::vector<HsFontQuestion> hsFontQuestions();

// vtStyleRequest. An accepted answer writes the values given (-1: kept) into
// the style; a style without "SAH1" gets the library's defaults first.
struct HsStyleAnswer {
    int result = 0;
    bool accept = true;
    int height = -1;           // TITLE_STYLE_HEIGHT
    int64_t faceRgba = -1;     // TITLE_STYLE_FACE_COLOUR, as vgRGB2YUV converts
    int outlineWidth = -1;     // TITLE_STYLE_OUTLINE_WIDTH
    int64_t outlineRgba = -1;  // TITLE_STYLE_OUTLINE_COLOUR
};
struct HsStyleQuestion {
    uint32_t size = 0;
    std::string text, font;
    uint32_t textSize = 0, mode = 0, setting24 = 0, setting28 = 0;
    bool hasStyle = false;
    uint8_t style[1360] = {};  // the style passed in
};
void hsQueueStyleAnswer(const HsStyleAnswer& answer);
std::vector<HsStyleQuestion> hsStyleQuestions();

// A scripted answer for one of these requesters.
struct HsRequesterAnswer {
    enum Kind { Clip, Picture, Colour, Key, Font, Style, Crop } kind = Clip;
    HsClipAnswer clip;
    HsPictureAnswer picture;
    HsColourAnswer colour;
    HsKeyAnswer key;
    HsFontAnswer font;
    HsStyleAnswer style;
    HsCropAnswer crop;
};

// Scripted input. Steps wait in order; a receive on an empty queue carries
// out the next ones until one gives messages. Gadgets are found when their
// step comes, by the addresses of hsFindGadget.
struct HsInputStep {
    enum Kind {
        Press,           // a button, check box, tab or two-state button as a click does it
        Check,           // a check box set to `value`
        Choose,          // a popup entry or list row `value`
        Slide,           // press, move through `path`, release at the last
        SliderStep,      // one move without a press (a step of the slider)
        SliderCancel,    // press, move through `path`, cancel
        SliderHold,      // press, move through `path`, no release: the slider stays held
        Virtual,         // the active virtual slider: moves through `path`, then a release
        VirtualCancel,   // the active virtual slider: moves through `path`, then a cancel
        Move,            // the pointer to (x, y)
        MoveBy,          // the pointer by (x, y)
        VirtualMove,     // the virtual pointer by (x, y) in `repeat` moves from where it is held
        Click,           // mouse button `value` at (x, y)
        Key,             // key `value`, `repeat` presses queued at once, then a release if `release`
        Close,           // a close message
        Answer,          // an answer for the next message requester
        Screenshot,      // save a screenshot named `name`
        ArchivesAnswer,  // queues `archives` for the next archives requester
        FileAnswer,      // queues `file` for the next file requester
        Requester,       // `requester`: the answer for the next ready-made requester of its kind
        WaitTasks        // wait until no spawned task runs (a tracking run's end)
    } kind = Press;
    std::string address;
    int32_t value = 0;
    std::vector<int32_t> path;
    int x = 0, y = 0;
    int repeat = 1;
    bool release = true;
    HsTextAnswer answer;
    std::string name;
    HsArchivesAnswer archives;
    HsFileAnswer file;
    HsRequesterAnswer requester;
    // Where a script's step came from, for its errors: its number in the
    // script (from 1; 0 for a step queued by itself) and the step as written.
    int number = 0;
    std::string written;
};
void hsQueueInput(const HsInputStep& step);
// Reads a script (a JSON array of steps, or an object with "steps") and
// queues its steps. False with a message for a bad script; nothing queued.
bool hsQueueScriptText(const std::string& json, std::string* error);
bool hsQueueScriptFile(const std::string& path, std::string* error);
// Steps not carried out yet, and the failed steps (a gadget not found or
// disabled, an answer nobody asked for, a screenshot not written).
int hsPendingInput();
std::vector<std::string> hsScriptErrors();
// The next scripted step not carried out yet; false when none is left.
bool hsNextInput(HsInputStep* step);
// Posts a message to the newest window's queue now; false when there is no
// window or its queue is full.
bool hsPostGuiMessage(const GuiMessage& message);
// Called by a waiting receive, without the GUI lock, when its queue and the
// scripted steps are empty: it may post messages and answers false once no
// more input will come. The desktop window is such a source.
void hsSetInputSource(std::function<bool()> source);

// Screenshots: the screen memory with every open window's panels drawn over
// it. hsDrawGui draws the panels over the caller's 0xAARRGGBB buffer.
void hsDrawGui(uint32_t* argb, int width, int height, int stride);
bool hsGuiScreenshot(std::vector<uint32_t>* argb, int* width, int* height);
// The same drawn straight into a buffer of the screen's size whose rows are
// `stride` pixels apart (a window's texture); false when the size is not the
// screen's.
bool hsGuiScreenshotInto(uint32_t* argb, int width, int height, int stride);
bool hsSaveGuiScreenshot(const std::string& path);
// The folder where "screenshot NAME" steps write NAME.png; empty: none.
void hsSetScreenshotFolder(const std::string& folder);
std::vector<std::string> hsScreenshotsWritten();
// Changes with everything that changes what a screenshot shows.
uint64_t hsGuiVersion();
// Aids for a person at the desktop window, drawn over everything by
// hsDrawGui: a status line at the bottom of the screen ("" none), and a
// list of shortcuts (key, what it does; empty none).
void hsSetStatusLine(const std::string& text);
// What the status line shows: the window's own texts and the host's notices
// (a text field refusing what goes past its length).
std::string hsStatusLine();
void hsShowShortcutList(const std::vector<std::pair<std::string, std::string>>& rows);
bool hsShortcutListShown();
// What the gadget at (x, y) of the newest window does: the string of the
// catalog it was given, else (for gadgets without words on their face) its
// caption, its picture's name, or its row's caption with its kind; "" for
// none.
std::string hsHelpTextAt(int x, int y);
// The shortcuts of the newest window's enabled gadgets: the key's name and
// what the gadget does, told as for hsHelpTextAt (a text button by its text).
std::vector<std::pair<std::string, std::string>> hsShortcuts();
// True while typing goes into a text field of one of the host's requesters.
bool hsTypingIntoHostField();

// A desktop window's event in the host's screen pixels, and what the host
// makes of it: the messages to post (and the gadgets' shown state updated).
// A key is posted as a key press of the host's own, which vgMsgQReceive
// resolves when it takes it: the gadget of its shortcut then, a dialog's
// one-of-N choice for Up and Down, a close for Escape, else a key message.
struct HsWindowEvent {
    enum Kind { ButtonDown, ButtonUp, Motion, KeyDown, KeyUp, CloseWindow, Text, Wheel } kind = Motion;
    int x = 0, y = 0;    // the pointer (ButtonDown, ButtonUp, Motion, Wheel)
    int dx = 0, dy = 0;  // Motion: the relative movement; Wheel: dy notches, > 0 towards the user
    int button = 1;      // 1 left, 2 middle, 3 right
    uint32_t key = 0;    // host key code (a character or 0xE0xx) with modifier bits
    std::string text;    // Text: typed characters (UTF-8) for the host's text field being edited
};
std::vector<GuiMessage> hsTranslateWindowEvent(const HsWindowEvent& event);
// Calls of the GUI library that could not be carried out (an element not on
// the panel it was named with, an unknown panel, an attribute the element
// lacks), oldest first: each is a fault of the caller.
std::vector<std::string> hsGuiMisuse();
// The screen memory and its refreshes. Each vgRefresh call, oldest first,
// with whether refresh was held off (vgDisableRefresh) when it came.
struct HsRefresh {
    int monitor;
    int x0, y0, x1, y1;  // both corners included
    bool whileDisabled;
};
std::vector<HsRefresh> hsRefreshes();
// How many vgRefresh calls there were (hsRefreshes ().size () without the copy).
size_t hsRefreshCount();
// How many vgDisableRefresh calls are not yet matched by vgEnableRefresh.
int hsRefreshDisableDepth();
// The screen pixel (ARGB) at (x, y), 0 outside the screen.
uint32_t hsScreenPixel(int x, int y);
// Sets every screen pixel (ARGB).
void hsFillScreen(uint32_t argb);
// The screen's colour boost: vgYUV2ARGB_ColorBoost scales a word's Cb and
// Cr distance from 128 by percent / 100 before converting it (100, the
// default, converts as it is). hsReset restores 100.
void hsSetScreenColourBoost(int percent);
// Saves what the screen shows as a PNG file: the screen memory with the
// open windows' panels over it (as hsSaveGuiScreenshot).
bool hsSaveScreenshot(const std::string& path);
// The drawing colour last set with vgSetColorRGB.
uint32_t hsGuiDrawingColour();

// ---- The host's preview (opPreview) ----------------------------------------
// opPreview plays the effect as the host does: action 1, action 3 for every
// field of the effect, action 2, each on the operator given here, while the
// caller (the editor) waits. Without an operator the preview answers -1. The
// operator and the folder are kept through hsReset; the runs and the
// observer are not.
void hsSetPreviewOperator(int32_t (*action)(OperatorCall*));
// Each picture the preview composes is written there as preview_FFFF.png
// (FFFF the field number); empty, the default: nothing is written.
void hsSetPreviewFolder(const std::string& folder);
// Called after every field, while the preview runs, with the field number
// and the picture the operator put (null when none); the picture stays the
// preview's.
void hsSetPreviewObserver(std::function<void(uint32_t field, const OpImage* picture)> observer);
// A player for a person watching: while one is set, each picture is shown
// over the screen (fitted with the display's aspect, with the field number)
// and the player is called after it; it waits for the field's time at the
// effect's rate and answers false to stop the playing early, as a host
// stops playing: the closing action is called and opPreview returns.
struct HsPreviewFrame {
    uint32_t field = 0, fields = 0;
    double fieldSeconds = 0.02;  // one field at the effect's rate
};
void hsSetPreviewPlayer(std::function<bool(const HsPreviewFrame& frame)> player);
// Shows a picture over the screen as the playing does (fitted, with "field
// N of FIELDS" below it); null with field == fields ends the showing.
void hsShowPreviewPicture(const OpImage* picture, uint32_t field, uint32_t fields);
// What every preview since the last reset did, oldest first.
struct HsPreviewRun {
    int initAnswer = 0, exitAnswer = 0;  // the answers of actions 1 and 2
    uint32_t fields = 0;                 // fields asked for
    uint32_t played = 0;                 // fields played to their end (fewer when stopped)
    bool stopped = false;                // the player stopped it early
    int pictures = 0;                    // fields that yielded a picture
    int failedFields = 0;                // action 3 answered -1
    std::vector<std::string> written;    // picture files written
};
std::vector<HsPreviewRun> hsPreviews();
// ---- Tasks ------------------------------------------------------------------
// Every taskSpawn since the last reset, oldest first, also those that could
// not start (make one fail with hsFailCall("taskSpawn", n)). A task is a
// joinable thread; hsReset waits for the running ones first.
struct HsTask {
    int32_t id = -1;  // -1: it did not start
    std::string name;
    int priority = 0, options = 0, stackSize = 0;
    std::vector<uintptr_t> arguments;  // the ten arguments
    bool started = false;
    bool finished = false;          // ended (or never started)
    int answer = 0;                 // what the body answered
    bool exceptionEscaped = false;  // the body threw; the host went on
};
std::vector<HsTask> hsTasks();
// Tasks started and not yet ended.
int hsRunningTasks();
// Waits until every started task has ended and joins them: true, or false
// when timeoutMs (>= 0) passed first. -1 waits without limit. A receive of
// the GUI library whose scripted input has run out waits for running tasks
// too before it delivers its close.
bool hsWaitForTasks(int timeoutMs = -1);
// ---- The stand-in's own threads --------------------------------------------
// Ends every thread of the stand-in's own: waits for the running tasks and
// joins them, then ends the video store's read-ahead threads (waiting for a
// decode under way) and drops its frames. Every program and test that drives
// the stand-in calls it before it returns: those threads call into OpenCV and
// the codecs, whose statics the exit tears down in an order of their own.
// The threads start again when they are needed.
void hsStopHostThreads();
// Threads of the stand-in's own not yet joined: read-ahead threads and the
// threads of tasks (running or ended).
int hsLiveHostThreads();
// ---- Video store read-ahead ---------------------------------------------------
// The store decodes the frames after the one read on threads of its own;
// these let tests and benchmarks see and steer that.
struct HsVideoStoreCounts {
    int framesDecodedHere = 0;   // decoded on a reader's thread
    int framesDecodedAhead = 0;  // decoded on a read-ahead thread
    int framesTakenAhead = 0;    // reads served from a frame read ahead
    int framesHeldAhead = 0;     // frames queued, decoding or decoded ahead now
};
// Counted since the last reset.
HsVideoStoreCounts hsVideoStoreCounts();
// Drops every decoded frame the store keeps, ahead or behind, and ends its
// read-ahead threads (waiting for decodes under way) and closes its video:
// the next read starts from the files as a first read does. hsReset and a
// new host project do the same.
void hsDropVideoStoreFrames();
// While held, no read-ahead decode starts (one under way finishes).
void hsHoldVideoReadAhead(bool hold);
// Waits until no read-ahead decode is under way or could start.
void hsWaitForVideoReadAhead();
