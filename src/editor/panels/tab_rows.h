// A tab gadget described once, as a row of its tab's table: what kind of
// gadget it is, where it stands, its caption, picture or popup entries, its
// shortcut and help, its range, the field it shows and the value it shows
// with nothing to read, and the tab's locks that disable it. The tab's builder
// creates the gadget from the row, the tab's refresh updates it from the same
// row, and the handler takes its range checks from it; the handler keeps
// only what the gadget does.
//
// The rows are written with the constexpr setters below, e.g.
//   sliderAt(toEdge(1, 5), 'm').withRange(1, 20).idleShows(10)
//       .showing([](const Layer& l) -> int64_t { return l.style.border.width; })
//       .lockedWhen(LOCK_LAYER | LOCK_BORDER_OFF)
//
// Which setters the tab's builder (buildRowGadget) and its refresh
// (refreshRows in refresh.cpp) read; the handler reads only the range and
// the entries (withinRow):
//   setter                                         build  refresh
//   ...At (kind, place, key), inColumn, caption,
//     picture, text, entries, ofHostSet, withHelp,
//     withFormat, shownAsTime, notEditable          yes    -
//   withRangeToLastFrame                            yes    -
//   withRange                                       yes    only as withRangeFrom's start
//   withHelpFrom, withRangeFrom, withSliderFrom,
//     showing..., showingFrames, showingText,
//     offering, shownInRange, pressable, idleShows  yes    yes
//   lockedWhen                                      yes    yes (enables or disables it)
//   idleWhenLocked                                  yes    -
//   clearedWhen, shownWhen, alwaysShown             -      yes
//   enabledOnlyByRefresh, keptByRefresh             -      yes
// A build shows `idle` where a lock holds only for an idleWhenLocked row;
// a refresh shows `idle` under a clearedWhen lock, and leaves the value of
// a row locked by a lock outside shownWhen as it was.
//
// The tab's lock functions (borderTabLocks, ...) take `refreshing`, false
// for a build and true for a refresh, because the two read the layer
// differently. With it set a border, shadow, mask or caption flag counts as
// off when it is not 1 (a build: when it is 0); the layer tab without a
// usable layer sets every lock (a build: LOCK_LAYER, and the rest from the
// layer); the keyframe tab gives a path keyframe only its path locks and
// takes any other kind as timed (a build: any kind but timed as not timed);
// the motion tab's add button and lone timed keyframe have a rule of each
// (motionTabAddEnabledAtBuild and ...AtRefresh). A row's withSliderFrom is
// given the same flag.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "model/project.h"

// A TextLine is a text gadget showing a number of frames as a time, blank
// while one of its locks holds.
enum class GadgetKind : uint8_t {
    CheckBox,
    ImageButton,
    TextButton,
    TextPopup,
    PicturePopup,
    Slider,
    TextField,
    TextLine
};

// How a gadget's width is taken in a tab laid out in slots (one slot a
// button wide, W2 apart).
enum class Span : uint8_t {
    Slots,             // `slots` slots
    ToEdge,            // from its slot to the user panel's right edge
    HalfToEdge,        // half of the room from its slot to the edge, raised by one when odd
    HalfLessGap,       // half of the room from its slot to the edge less W2, lowered by one when odd
    RestToEdge,        // W2 after the gadget before it, to the edge
    AfterLabelToEdge,  // after its label's width (+ 2*W4, raised by one when odd, + W2), to the edge
    ToBoxColumn,       // from its slot to W2 before the box column
    BoxColumn,         // the box column: a button wide at the right edge
};

// Where a gadget stands: its row (1 to 3), its slot and its width, in the
// tab's first column or (`inColumn`) a later one.
struct TabPlace {
    int row = 1, slot = 0;
    Span span = Span::Slots;
    int slots = 1;
    int column = 0;
    constexpr TabPlace inColumn(int n) const {
        TabPlace p = *this;
        p.column = n;
        return p;
    }
};
constexpr TabPlace at(int row, int slot, int slots = 1) { return {row, slot, Span::Slots, slots, 0}; }
constexpr TabPlace toEdge(int row, int slot) { return {row, slot, Span::ToEdge, 0, 0}; }
constexpr TabPlace halfToEdge(int row, int slot) { return {row, slot, Span::HalfToEdge, 0, 0}; }
constexpr TabPlace halfLessGap(int row, int slot) { return {row, slot, Span::HalfLessGap, 0, 0}; }
constexpr TabPlace restToEdge(int row) { return {row, 0, Span::RestToEdge, 0, 0}; }
constexpr TabPlace afterLabelToEdge(int row, int slot) { return {row, slot, Span::AfterLabelToEdge, 0, 0}; }
constexpr TabPlace toBoxColumn(int row, int slot) { return {row, slot, Span::ToBoxColumn, 0, 0}; }
constexpr TabPlace inBoxColumn(int row) { return {row, 0, Span::BoxColumn, 0, 0}; }

// A popup's entries: catalog strings, or pictures of the module's catalog
// or of the host GUI's set, with the host's entry kind.
struct PopupEntries {
    static constexpr int MOST = 8;
    uint32_t kind = GUI_POPUP_TEXT;
    bool hostPictures = false;
    int count = 0;
    int numbers[MOST] = {};
};

struct TabGadgetRow {
    uint32_t EditorPanels::*id = nullptr;  // where the built gadget's id is kept
    GadgetKind kind = GadgetKind::ImageButton;
    TabPlace place{};
    int caption = 0;  // catalog string: a check box's caption, a slider's or popup's label; 0 none
    int picture = 0;  // an image button's picture: of the catalog, or of the host GUI's set
    bool hostPicture = false;
    int text = 0;           // a text button's catalog string
    bool twoState = false;  // a button shown pressed while its field is 1
    PopupEntries entries{};
    int (*entriesOffered)() = nullptr;  // how many of the entries a popup offers now (null: all)
    uint32_t key = 0;
    // The help text's catalog string (0 none), or `helpFrom` as the layer
    // has it (0: a build takes `help`, a refresh keeps the help it has).
    int help = 0;
    int (*helpFrom)(const Layer*) = nullptr;
    int32_t minimum = 0, maximum = 0;  // a slider's range
    // The range ends `maximum` frames before the effect's last frame.
    bool rangeToLastFrame = false;
    // A slider's range as the layer (null: none) sets it, in place of
    // `minimum` and `maximum`; `locked` when one of its locks holds.
    void (*rangeFrom)(const Layer* layer, bool locked, int32_t* minimum, int32_t* maximum) = nullptr;
    // A slider's range and value as the layer, its keyframe (null: none)
    // and the tab's locks set them, in place of the range and the value
    // shown; `refreshing` for a refresh.
    void (*sliderFrom)(const Layer* layer, const Keyframe* keyframe, uint32_t locks, bool refreshing, int32_t* minimum,
                       int32_t* maximum, int32_t* value) = nullptr;
    int textLength = 0;  // a text field's most characters
    // A text line's frames, shown as a time while no lock holds.
    int32_t (*framesShown)(const Layer& layer, const Keyframe* keyframe) = nullptr;
    bool readOnly = false;            // a text line the user may not edit
    bool timeShown = false;           // a slider whose value is shown as a time
    const char16_t* format = u"%ld";  // a slider's value format
    // The value shown: popup index, check box state, pressed state or
    // slider value. Read from the layer by `shown`, from the keyframe by
    // `keyframeShown` or from the project or session by `settingShown`: a
    // popup's field counts from 1, a check box shows whether its field is
    // not 0, a two-state button whether it is 1, a slider `heldInRange`
    // shows its field within its range. `idle` when there is nothing to
    // read and, for a row `idleWhileLocked`, while a lock disables it.
    int64_t (*shown)(const Layer&) = nullptr;
    int64_t (*keyframeShown)(const Keyframe&) = nullptr;
    int64_t (*settingShown)() = nullptr;
    const char16_t* (*textShown)(const Layer&) = nullptr;  // a text field's text (empty without a layer)
    int32_t idle = 0;
    bool idleWhileLocked = false, heldInRange = false;
    // The tab's lock bits that disable the gadget (any of them); those under
    // which a refresh shows `idle`; and those under which a refresh still
    // shows the field (when no other lock holds).
    uint32_t lockedBy = 0, clearedBy = 0, shownThrough = 0;
    bool refreshed = true;       // false: a refresh leaves the gadget as it was built
    bool valueRefreshed = true;  // false: a refresh enables or disables it only

    // A copy with one field set: what each setter below does.
    template <typename Field, typename Value>
    constexpr TabGadgetRow with(Field TabGadgetRow::*field, Value value) const {
        TabGadgetRow r = *this;
        r.*field = value;
        return r;
    }

    constexpr TabGadgetRow withId(uint32_t EditorPanels::*handle) const { return with(&TabGadgetRow::id, handle); }
    constexpr TabGadgetRow withCaption(int number) const { return with(&TabGadgetRow::caption, number); }
    constexpr TabGadgetRow withHelp(int number) const { return with(&TabGadgetRow::help, number); }
    constexpr TabGadgetRow withHelpFrom(int (*from)(const Layer*)) const { return with(&TabGadgetRow::helpFrom, from); }
    constexpr TabGadgetRow withRange(int32_t low, int32_t high) const {
        return with(&TabGadgetRow::minimum, low).with(&TabGadgetRow::maximum, high);
    }
    constexpr TabGadgetRow withRangeToLastFrame(int32_t low, int32_t framesBefore) const {
        return withRange(low, framesBefore).with(&TabGadgetRow::rangeToLastFrame, true);
    }
    constexpr TabGadgetRow withSliderFrom(void (*from)(const Layer*, const Keyframe*, uint32_t, bool, int32_t*,
                                                       int32_t*, int32_t*)) const {
        return with(&TabGadgetRow::sliderFrom, from);
    }
    constexpr TabGadgetRow showingFrames(int32_t (*frames)(const Layer&, const Keyframe*)) const {
        return with(&TabGadgetRow::framesShown, frames);
    }
    constexpr TabGadgetRow notEditable() const { return with(&TabGadgetRow::readOnly, true); }
    constexpr TabGadgetRow withFormat(const char16_t* pattern) const { return with(&TabGadgetRow::format, pattern); }
    constexpr TabGadgetRow showing(int64_t (*field)(const Layer&)) const { return with(&TabGadgetRow::shown, field); }
    constexpr TabGadgetRow showingKeyframe(int64_t (*field)(const Keyframe&)) const {
        return with(&TabGadgetRow::keyframeShown, field);
    }
    constexpr TabGadgetRow showingSetting(int64_t (*field)()) const { return with(&TabGadgetRow::settingShown, field); }
    constexpr TabGadgetRow offering(int (*count)()) const { return with(&TabGadgetRow::entriesOffered, count); }
    constexpr TabGadgetRow alwaysShown() const { return with(&TabGadgetRow::shownThrough, ~0u); }
    constexpr TabGadgetRow idleShows(int32_t value) const { return with(&TabGadgetRow::idle, value); }
    constexpr TabGadgetRow idleWhenLocked() const { return with(&TabGadgetRow::idleWhileLocked, true); }
    constexpr TabGadgetRow shownInRange() const { return with(&TabGadgetRow::heldInRange, true); }
    constexpr TabGadgetRow shownWhen(uint32_t locks) const { return with(&TabGadgetRow::shownThrough, locks); }
    constexpr TabGadgetRow lockedWhen(uint32_t locks) const { return with(&TabGadgetRow::lockedBy, locks); }
    constexpr TabGadgetRow clearedWhen(uint32_t locks) const { return with(&TabGadgetRow::clearedBy, locks); }
    constexpr TabGadgetRow ofHostSet() const { return with(&TabGadgetRow::hostPicture, true); }
    constexpr TabGadgetRow pressable() const { return with(&TabGadgetRow::twoState, true); }
    constexpr TabGadgetRow showingText(const char16_t* (*field)(const Layer&)) const {
        return with(&TabGadgetRow::textShown, field);
    }
    constexpr TabGadgetRow withRangeFrom(void (*from)(const Layer*, bool, int32_t*, int32_t*)) const {
        return with(&TabGadgetRow::rangeFrom, from);
    }
    constexpr TabGadgetRow shownAsTime() const { return with(&TabGadgetRow::timeShown, true); }
    constexpr TabGadgetRow enabledOnlyByRefresh() const { return with(&TabGadgetRow::valueRefreshed, false); }
    constexpr TabGadgetRow keptByRefresh() const { return with(&TabGadgetRow::refreshed, false); }
};

constexpr TabGadgetRow gadgetRow(GadgetKind kind, TabPlace place, uint32_t key) {
    return TabGadgetRow{}
        .with(&TabGadgetRow::kind, kind)
        .with(&TabGadgetRow::place, place)
        .with(&TabGadgetRow::key, key);
}
constexpr TabGadgetRow checkBoxAt(TabPlace place, uint32_t key) { return gadgetRow(GadgetKind::CheckBox, place, key); }
constexpr TabGadgetRow imageButtonAt(TabPlace place, uint32_t key, int picture) {
    return gadgetRow(GadgetKind::ImageButton, place, key).with(&TabGadgetRow::picture, picture);
}
constexpr TabGadgetRow textButtonAt(TabPlace place, uint32_t key, int text) {
    return gadgetRow(GadgetKind::TextButton, place, key).with(&TabGadgetRow::text, text);
}
constexpr TabGadgetRow textFieldAt(TabPlace place, uint32_t key, int length) {
    return gadgetRow(GadgetKind::TextField, place, key).with(&TabGadgetRow::textLength, length);
}
constexpr TabGadgetRow textLineAt(TabPlace place) { return gadgetRow(GadgetKind::TextLine, place, 0); }
constexpr TabGadgetRow sliderAt(TabPlace place, uint32_t key) { return gadgetRow(GadgetKind::Slider, place, key); }
constexpr TabGadgetRow textPopupAt(TabPlace place, uint32_t key, PopupEntries entries) {
    return gadgetRow(GadgetKind::TextPopup, place, key).with(&TabGadgetRow::entries, entries);
}
constexpr TabGadgetRow picturePopupAt(TabPlace place, uint32_t key, PopupEntries entries) {
    return gadgetRow(GadgetKind::PicturePopup, place, key).with(&TabGadgetRow::entries, entries);
}
// Popup entries: catalog strings; pictures of the catalog or the host's set.
template <typename... Numbers>
constexpr PopupEntries strings(Numbers... numbers) {
    static_assert(sizeof...(numbers) <= PopupEntries::MOST, "a popup of more entries than a row holds");
    return {GUI_POPUP_TEXT, false, int(sizeof...(numbers)), {int(numbers)...}};
}
template <typename... Numbers>
constexpr PopupEntries catalogPictures(uint32_t entryKind, Numbers... numbers) {
    static_assert(sizeof...(numbers) <= PopupEntries::MOST, "a popup of more entries than a row holds");
    return {entryKind, false, int(sizeof...(numbers)), {int(numbers)...}};
}
template <typename... Numbers>
constexpr PopupEntries hostPictures(uint32_t entryKind, Numbers... numbers) {
    static_assert(sizeof...(numbers) <= PopupEntries::MOST, "a popup of more entries than a row holds");
    return {entryKind, true, int(sizeof...(numbers)), {int(numbers)...}};
}

// The entries a row's popup offers now.
int entryCount(const TabGadgetRow& row);
// The value a row's gadget shows for the layer and keyframe (null: none):
// popup index, check box state or slider value.
int32_t shownValue(const TabGadgetRow& row, const Layer* layer, const Keyframe* keyframe);
// A text line's text (room for 32 characters): its frames as a time, a
// blank while `locked`.
void lineText(const TabGadgetRow& row, const Layer* layer, const Keyframe* keyframe, bool locked, char16_t* text);
// A value from the gadget kept within the row's range: a slider's value
// within its minimum and maximum, a popup's index within its entries.
int32_t withinRow(const TabGadgetRow& row, int64_t value);
// The x and width of a row's gadget whose slot 0 is at `slot0`, in a tab
// whose right edge is `right`; `previousEnd` is where the gadget built
// before it ends.
void placeRow(const TabGadgetRow& row, const PanelUnits& u, int slot0, int right, int previousEnd, int* x, int* width);
// How a tab lays its rows out in columns. A column's slot 0 stands right of
// the label column of the captions of its slot-0 rows (at the column's
// start without them): the label column is as wide as the widest caption +
// 2*W4, raised by one when odd, and then comes the gap. A line W6 (and
// `spareSlots` slots) right of a column's furthest gadget starts the next.
enum class LabelGap : uint8_t {
    W2,      // W2
    TwoW2,   // 2*W2
    EvenW2,  // W2, raised by one when odd, then W2
};
struct TabColumns {
    static constexpr int MOST = 4;
    LabelGap gap[MOST] = {};  // of each column
    int spareSlots = 0;
    // A column n with insideSlots[n] > 0 stands inside the one before it,
    // with no line: its slot 0 that many slots right of the slot 0 before,
    // or further, where its label column and gap put it from there.
    int insideSlots[MOST] = {};
    // Called after each row's gadget is built (null: nothing).
    void (*after)(TabBuild& t, const TabGadgetRow& row, uint32_t locks) = nullptr;
};
// Builds the rows of a tab in their order, each disabled when one of its
// locks is among `locks`, keeping their ids; answers where the last
// column's furthest gadget ends.
int buildTabRows(TabBuild& t, const TabGadgetRow* rows, size_t count, uint32_t locks, const TabColumns& columns);
template <size_t N>
int buildTabRows(TabBuild& t, const TabGadgetRow (&rows)[N], uint32_t locks, const TabColumns& columns) {
    return buildTabRows(t, rows, N, locks, columns);
}
// Creates the row's gadget at (x, y), `width` wide, disabled when one of
// its locks is among `locks`; answers its id.
uint32_t buildRowGadget(TabBuild& t, const TabGadgetRow& row, int x, int y, int width, uint32_t locks);

// The rows of the border tab, in the order of BorderGadget
// (border_tab_gadgets.def), and the tab's locks that hold: `usable` when
// there is a layer and, in time mode, the current frame lies in its range.
// A build takes a border, shadow or mask flag of 0 as off, a refresh any
// flag but 1.
extern const TabGadgetRow borderTabRows[std::size(borderTabHandles)];
inline const TabGadgetRow& rowOf(BorderGadget gadget) { return borderTabRows[size_t(gadget)]; }
uint32_t borderTabLocks(const Layer* layer, bool usable, bool refreshing);
// The same for the keyframe tab (KeyframeGadget, keyframe_tab_gadgets.def);
// `usable` when there are a layer and a keyframe and the mode edits them. A
// refresh locks a path keyframe's gadgets by its kind alone.
extern const TabGadgetRow keyframeTabRows[std::size(keyframeTabHandles)];
inline const TabGadgetRow& rowOf(KeyframeGadget gadget) { return keyframeTabRows[size_t(gadget)]; }
uint32_t keyframeTabLocks(const Layer* layer, const Keyframe* keyframe, bool usable, bool refreshing);
// The same for the background tab (BackgroundGadget,
// background_tab_gadgets.def), by the project's background.
extern const TabGadgetRow backgroundTabRows[std::size(backgroundTabHandles)];
inline const TabGadgetRow& rowOf(BackgroundGadget gadget) { return backgroundTabRows[size_t(gadget)]; }
uint32_t backgroundTabLocks();
// The same for the extras tab (ExtrasGadget, extras_tab_gadgets.def), by the
// current layer's marks; `usable` when the marks may be used (layers mode,
// a layer and a keyframe).
extern const TabGadgetRow extrasTabRows[std::size(extrasTabHandles)];
uint32_t extrasTabLocks(const Layer* layer, const Keyframe* keyframe, bool usable);
// The same for the tracking tab (TrackingGadget, tracking_tab_gadgets.def).
extern const TabGadgetRow trackingTabRows[std::size(trackingTabHandles)];
uint32_t trackingTabLocks(const Layer* layer);
// The same for the layer tab (LayerGadget, layer_tab_gadgets.def). A build
// takes a caption flag of 0 as off, a refresh any flag but 1.
extern const TabGadgetRow layerTabRows[std::size(layerTabHandles)];
uint32_t layerTabLocks(const Layer* layer, bool usable, bool refreshing);
// The same for the motion tab (MotionGadget, motion_tab_gadgets.def);
// `usable` when there is a layer and the mode edits it (a build takes any
// mode but time mode, a refresh layers mode only).
extern const TabGadgetRow motionTabRows[std::size(motionTabHandles)];
inline const TabGadgetRow& rowOf(MotionGadget gadget) { return motionTabRows[size_t(gadget)]; }
uint32_t motionTabLocks(const Layer* layer, const Keyframe* keyframe, bool usable, bool refreshing);

// The gadget of `handles` whose id `element` is (its place in the list),
// -1 for none; an id of 0 is a gadget not built and never matches.
template <size_t N>
int gadgetIndex(const EditorPanels& panels, const GadgetHandle (&handles)[N], uint32_t element) {
    if (element == 0) return -1;
    for (size_t i = 0; i < N; ++i)
        if (panels.*handles[i].id == element) return int(i);
    return -1;
}
