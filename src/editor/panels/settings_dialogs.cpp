/*
 * Runs three modal dialogs: one edits a filter, one edits the project's snapping, and one asks
 * which operation to apply between two marks. Each lays out its rows with DialogUnits, opens a
 * Dialog, adds gadgets to the request window's panel and loops on Dialog::next until the dialog
 * ends. The filter dialog edits copies and writes them back on OK, while the snapping dialog
 * changes the project at once and restores it on Cancel. The between-marks dialog collects a bit
 * mask and keeps its choices in betweenMarksMemory. After a successful open, every way out of the
 * loop leads to Dialog::close.
 */
#include "editor/panels/settings_dialogs.h"

#include <initializer_list>

#include "editor/panels/choice_requesters.h"
#include "host/lst.h"
#include "host/msgq.h"
#include "host/res.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "host/xcs.h"
#include "model/catalog_numbers.h"
#include "model/catalog_text.h"
#include "model/layer_kinds.h"
#include "model/log.h"
#include "model/state.h"

// Outlives each dialog, so a new one starts with what the last OK or delete button stored.
BetweenMarksMemory betweenMarksMemory;

namespace {

// Serves both as the message length a queue is created with and as the length next() accepts, so
// the two cannot drift apart.
constexpr int GUI_MESSAGE_SIZE = 44;
// Flag bit for a gadget that starts disabled. The slider flags 0x120002 further down carry the
// same bit, and 0x120000 is the enabled form.
constexpr uint32_t DISABLED = 2;

// The layout units every dialog is measured in.
struct DialogUnits {
    // row is the height of one line of gadgets, cw4 the gap between two lines and cw6 the margin
    // around them all.
    int cw2, cw4, cw6, gw32, row;
    DialogUnits()
        : cw2(vgConvertWidth(2)),
          cw4(vgConvertWidth(4)),
          cw6(vgConvertWidth(6)),
          gw32(vgConvertGadgetWidth(32)),
          row(vgGetFontHeightMonitor(vgGetDefaultMonitor()) + vgGetAddHeight() + 4) {}
    // Rows count from 0. With row 20, cw4 4 and cw6 6, rowY(4) is 6 + 4 * 24 = 102.
    int rowY(int index) const { return cw6 + index * (row + cw4); }
    // Takes the number of rows the dialog really fills, since that leaves exactly cw6 below the
    // last one. With the same numbers height(5) is 100 + 16 + 12 = 128, and the row that starts at
    // 102 ends at 122.
    int height(int rows) const { return rows * row + (rows - 1) * cw4 + 2 * cw6; }
};

// The widest caption + 2 cw(4), then + cw(2), then raised to even.
int captionWidth(const DialogUnits& u, std::initializer_list<int> captions) {
    int widest = 0;
    for (int caption : captions) {
        int width = vgTextLength(catalogText(caption)) + 2 * u.cw4;
        if (width > widest) widest = width;
    }
    widest += u.cw2;
    // The lowest bit is 1 just for an odd width, so 87 becomes 88 and 88 stays as it is.
    return widest + (widest & 1);
}

// A modal dialog: its queue, its request window and the gadget extension
// reused for every gadget. open() answers 0, or which part failed.
struct Dialog {
    // After either failure nothing is left open, so the caller can return without calling close().
    enum Opened { OPENED = 0, NO_WINDOW = 1, NO_EXTENSION = 2 };
    // Null also means that there is no request window; close() relies on this.
    MsgQ* queue = nullptr;
    RequestRecord window = {};
    GadgetExtension* extension = nullptr;

    // Creates the queue, the request window and the extension in that order, and undoes the
    // earlier steps when a later one fails. The panel and the OK and Cancel ids in window can be
    // used only after OPENED.
    Opened open(int title, int width, int height) {
        queue = msgQCreate(100, GUI_MESSAGE_SIZE, 0);
        if (!queue) {
            LOG_ERROR();
            return NO_WINDOW;
        }
        // Starts from an empty record, so that fields not set here are zero and nothing remains
        // from an earlier open.
        window = RequestRecord{};
        window.title = catalogText(title);
        window.flags = REQUEST_OK_CANCEL;
        window.width = uint16_t(width);
        window.height = uint16_t(height);
        window.queue = queue;
        if (vreqCreateRequest(&window) != 0) {
            LOG_ERROR();
            // The request does not exist at this point, so the queue is deleted here and set to
            // null; close() would otherwise try to delete a request that was never made.
            msgQDelete(queue);
            queue = nullptr;
            return NO_WINDOW;
        }
        extension = vgAllocGadExt();
        if (!extension) {
            // Queue and window both exist by now, so the ordinary close() takes them down and
            // skips the missing extension.
            close();
            return NO_EXTENSION;
        }
        return OPENED;
    }
    // The request goes before the queue because its record still points to that queue. Both
    // pointers end up null, so a second call does nothing.
    void close() {
        if (extension) vgFreeGadExt(extension);
        extension = nullptr;
        if (queue) {
            vreqDeleteRequest(&window);
            msgQDelete(queue);
        }
        queue = nullptr;
    }
    // The extension set for the next gadget.
    GadgetExtension* with(const char16_t* caption, uint32_t choice, GuiValueDisplay display = nullptr) {
        // The same record is handed out for every gadget, so all three fields are written each
        // time; a caption or display function left from the previous gadget would otherwise show
        // up on the next one. Pass the result on before calling with() again.
        extension->caption = caption;
        extension->choice = choice;
        extension->display = display;
        return extension;
    }
    void key(uint32_t element, uint32_t code) { vgChangeElement(window.panel, element, GUI_ATTR_KEY, code, 0); }
    void enable(uint32_t element, bool on) {
        if (on) vgEnableElement(window.panel, element);
        else vgDisableElement(window.panel, element);
    }

    enum Event { GADGET, OK, CANCEL, CLOSED };
    // The next message that matters: a close, OK, Cancel or another gadget.
    Event next(GuiMessage* message) {
        for (;;) {
            *message = GuiMessage{};
            // A message of any other length is dropped and the wait starts over with a cleared
            // record.
            if (vgMsgQReceive(message, -1) != GUI_MESSAGE_SIZE) continue;
            if (message->type == GUI_MSG_CLOSE || message->type == GUI_MSG_CLOSE_OTHER) return CLOSED;
            if (message->type != GUI_MSG_GADGET) continue;
            const uint32_t element = uint32_t(message->gadget.element);
            // These two ids were filled in when the request was created. Testing them here means
            // that a GADGET event always concerns a gadget the dialog added itself, or one it does
            // not know and ignores.
            if (element == window.okElement) return OK;
            if (element == window.cancelElement) return CANCEL;
            return GADGET;
        }
    }
};

}  // namespace

// Display function for a slider that holds half of the real value: a position of 25 is shown as
// 50.
void doubleSliderValue(int32_t value, char16_t* text) { sxprintf(text, u"%ld", long(value) * 2); }

// Works on copies of the four settings, so leaving by Cancel or by closing needs no undoing.
int editFilterSettings(FilterKind& kind, int32_t& strength, uint32_t& tintColour, uint32_t& outside) {
    const DialogUnits u;
    const int tw = captionWidth(u, {STRING_FILTER_MOSAIC, STRING_FILTER_BLUR, STRING_FILTER_TINT, STRING_FILTER_OUTSIDE,
                                    STRING_FILTER_STRENGTH});
    const int sliderWidth = 10 * u.gw32 + 9 * u.cw2;
    Dialog dialog;
    // The width is the caption column, the slider and a margin of cw6 on each side; five rows are
    // used below.
    const Dialog::Opened opened = dialog.open(HELP_LAYER_FILTER, sliderWidth + 2 * u.cw6 + tw, u.height(5));
    if (opened != Dialog::OPENED) return 2;

    FilterKind newKind = kind;
    int32_t newStrength = strength;
    uint32_t newColour = tintColour, newOutside = outside;
    // A kind other than mosaic or blur is treated like tint for enabling: the strength slider
    // starts disabled and the palette button enabled.
    const bool tint = newKind != FILTER_MOSAIC && newKind != FILTER_BLUR;
    GuiPanel* panel = dialog.window.panel;
    const int x = tw + u.cw6;
    // The mosaic, blur and tint boxes share the choice number 1, and the loop treats a message
    // from one of them as picking that kind without looking at its value. The box for the outside
    // setting has choice 0 and is read as a plain on or off.
    const uint32_t mosaicBox = vgAddCheckBox(panel, x, u.rowY(0), u.gw32, u.row, newKind == FILTER_MOSAIC, 0,
                                             dialog.with(catalogText(STRING_FILTER_MOSAIC), 1));
    dialog.key(mosaicBox, '1');
    const uint32_t blurBox = vgAddCheckBox(panel, x, u.rowY(1), u.gw32, u.row, newKind == FILTER_BLUR, 0,
                                           dialog.with(catalogText(STRING_FILTER_BLUR), 1));
    dialog.key(blurBox, '2');
    const uint32_t strengthSlider =
        vgAddSlider(panel, x, u.rowY(2), sliderWidth, u.row, 2, 100, newStrength, catalogText(STRING_FILTER_STRENGTH),
                    u"%ld", tint ? 0x120002u : 0x120000u, dialog.with(nullptr, 0));
    dialog.key(strengthSlider, 's');
    const uint32_t tintBox = vgAddCheckBox(panel, x, u.rowY(3), u.gw32, u.row, newKind == FILTER_TINT, 0,
                                           dialog.with(catalogText(STRING_FILTER_TINT), 1));
    dialog.key(tintBox, '3');
    // Stands in the same row as the tint box, one gadget width and a gap to its right, since the
    // colour applies to the tint alone.
    const uint32_t paletteButton = vgAddImageButton(panel, x + u.gw32 + u.cw2, u.rowY(3), u.gw32, u.row,
                                                    resGetImage(renderTables.catalogImages, PICTURE_CHOOSE),
                                                    tint ? 0u : DISABLED, dialog.with(nullptr, 0));
    dialog.key(paletteButton, 99);
    vgChangeElement(panel, paletteButton, GUI_ATTR_HELP_CATALOG,
                    reinterpret_cast<uintptr_t>(renderTables.stringCatalog), 0);
    vgChangeElement(panel, paletteButton, GUI_ATTR_HELP_NUMBER, HELP_TINT_COLOUR, 0);
    const uint32_t outsideBox = vgAddCheckBox(panel, x, u.rowY(4), u.gw32, u.row, newOutside == 1, 0,
                                              dialog.with(catalogText(STRING_FILTER_OUTSIDE), 0));
    dialog.key(outsideBox, 'i');

    // Stays 1 for Cancel and for a closed window; only the OK branch changes it.
    int answer = 1;
    for (GuiMessage message;;) {
        const Dialog::Event event = dialog.next(&message);
        if (event == Dialog::OK) {
            kind = newKind;
            strength = newStrength;
            tintColour = newColour;
            outside = newOutside;
            answer = 0;
            break;
        }
        if (event != Dialog::GADGET) break;
        const uint32_t element = uint32_t(message.gadget.element);
        if (element == mosaicBox || element == blurBox) {
            // Mosaic and blur use the strength and not the colour, so the two gadgets swap their
            // state. The tint branch does the opposite, which keeps the same rule as the flags at
            // creation.
            newKind = element == mosaicBox ? FILTER_MOSAIC : FILTER_BLUR;
            dialog.enable(strengthSlider, true);
            dialog.enable(paletteButton, false);
        } else if (element == tintBox) {
            newKind = FILTER_TINT;
            dialog.enable(strengthSlider, false);
            dialog.enable(paletteButton, true);
        } else if (element == strengthSlider) {
            // Kept when the kind changes, so switching to tint and back to blur does not lose the
            // strength.
            newStrength = message.gadget.value;
        } else if (element == paletteButton) {
            askColour(COLOUR_FOR_STYLE, &newColour);  // the colour stays when not accepted
        } else if (element == outsideBox) {
            newOutside = message.gadget.value ? 1 : 0;
        }
    }
    dialog.close();
    return answer;
}

void editSnapSettings() {
    const DialogUnits u;
    const int tw = captionWidth(u, {STRING_SNAP_POSITION, STRING_SNAP_SIZE, STRING_SNAP_ROTATION});
    const int sliderWidth = 10 * u.gw32 + 9 * u.cw2;
    Dialog dialog;
    if (dialog.open(STRING_SNAPPING, sliderWidth + 2 * u.cw6 + tw, u.height(8)) != Dialog::OPENED) return;

    // Kept for a Cancel; every message changes the project at once.
    const ProjectState saved = project;
    GuiPanel* panel = dialog.window.panel;
    const int x = u.cw6 + tw;
    // Adds a box in the given row and binds its key. Any state other than 0 shows as ticked.
    auto checkBox = [&](int row, int caption, uint32_t state, uint32_t key) {
        uint32_t id =
            vgAddCheckBox(panel, x, u.rowY(row), u.gw32, u.row, state ? 1 : 0, 0, dialog.with(catalogText(caption), 0));
        dialog.key(id, key);
        return id;
    };
    // Adds a slider as wide as the dialog allows. With a display function the text comes from that
    // function; the size-grid sliders need this because their value is half the grid.
    auto slider = [&](int row, int label, int32_t minimum, int32_t maximum, int32_t value, uint32_t flags,
                      GuiValueDisplay display, uint32_t key) {
        uint32_t id = vgAddSlider(panel, x, u.rowY(row), sliderWidth, u.row, minimum, maximum, value,
                                  catalogText(label), u"%ld", flags, dialog.with(nullptr, 0, display));
        dialog.key(id, key);
        return id;
    };
    const uint32_t positionBox = checkBox(0, STRING_SNAP_POSITION, project.snapPosition, 'p');
    const uint32_t gridX = slider(1, STRING_GRID_X, 2, 100, project.positionGrid[0], GUI_SLIDER_STANDARD, nullptr, '1');
    const uint32_t gridY = slider(2, STRING_GRID_Y, 2, 100, project.positionGrid[1], GUI_SLIDER_STANDARD, nullptr, '2');
    const uint32_t sizeBox = checkBox(3, STRING_SNAP_SIZE, project.snapSize, 's');
    // The halved range 1 to 50 stands for grids of 2 to 100 in steps of 2. A grid of 16 gives
    // slider value 8, is shown as 16 and is stored again as 2 * 8. An odd grid of 15 shows as 14,
    // but the project keeps 15 until the slider is moved.
    const uint32_t sizeWidth =
        slider(4, STRING_SIZE_GRID_WIDTH, 1, 50, project.sizeGrid[0] / 2, 0x1A0000, doubleSliderValue, '3');
    const uint32_t sizeHeight =
        slider(5, STRING_SIZE_GRID_HEIGHT, 1, 50, project.sizeGrid[1] / 2, 0x1A0000, doubleSliderValue, '4');
    const uint32_t rotationBox = checkBox(6, STRING_SNAP_ROTATION, project.snapRotation, 'r');
    const uint32_t rotationStep =
        slider(7, STRING_ROTATION_STEP, 2, 45, int32_t(project.rotationStep), GUI_SLIDER_STANDARD, nullptr, '5');

    for (GuiMessage message;;) {
        const Dialog::Event event = dialog.next(&message);
        if (event == Dialog::CANCEL) {
            // Puts back just the eight settings this dialog can change, not the whole saved
            // record.
            project.snapPosition = saved.snapPosition;
            project.snapSize = saved.snapSize;
            project.snapRotation = saved.snapRotation;
            project.positionGrid[0] = saved.positionGrid[0];
            project.positionGrid[1] = saved.positionGrid[1];
            project.sizeGrid[0] = saved.sizeGrid[0];
            project.sizeGrid[1] = saved.sizeGrid[1];
            project.rotationStep = saved.rotationStep;
            break;
        }
        // OK and a closed window both end here and keep the values as the last message left them.
        if (event != Dialog::GADGET) break;
        const uint32_t element = uint32_t(message.gadget.element);
        const int32_t value = message.gadget.value;
        if (element == positionBox) project.snapPosition = uint32_t(value);
        else if (element == sizeBox) project.snapSize = uint32_t(value);
        else if (element == rotationBox) project.snapRotation = uint32_t(value);
        else if (element == gridX) project.positionGrid[0] = int16_t(value);
        else if (element == gridY) project.positionGrid[1] = int16_t(value);
        else if (element == sizeWidth) project.sizeGrid[0] = int16_t(2 * value);
        else if (element == sizeHeight) project.sizeGrid[1] = int16_t(2 * value);
        else if (element == rotationStep) project.rotationStep = uint32_t(value);
    }
    dialog.close();
}

// Starts from the remembered choices, lets the user change them and answers with the bits. Without
// a layer, or when the dialog cannot open, it returns before either reference is written.
uint32_t askBetweenMarks(Layer* layer, uint32_t& directionIndex, uint32_t& extraTurns) {
    if (!layer) return 0;
    const DialogUnits u;
    const int tw =
        captionWidth(u, {STRING_LOOK_SIZE, STRING_LOOK_POSITION, STRING_LOOK_OPACITY, STRING_LOOK_CROP,
                         STRING_LOOK_ROTATION, STRING_ROTATION_DIRECTION, STRING_TURNS, STRING_BETWEEN_KEEP_ASPECT});
    Dialog dialog;
    if (dialog.open(STRING_BETWEEN_MARKS, 11 * u.gw32 + 9 * u.cw2 + 2 * u.cw6 + tw, u.height(9)) != Dialog::OPENED)
        return 0;

    const LayerKindFacts& facts = layerKindFacts(layer->sourceKind);
    const BetweenMarksMemory& m = betweenMarksMemory;
    // Crop is left out at once for a kind without a source picture. Keep aspect and opacity are
    // taken over as remembered, even where their box will be locked, and are sorted out on OK.
    uint32_t bits = (m.size ? BETWEEN_SIZE : 0u) | (m.opacity ? BETWEEN_OPACITY : 0u) |
                    (m.crop && facts.hasSourcePicture ? BETWEEN_CROP : 0u) | (m.rotation ? BETWEEN_ROTATION : 0u) |
                    (m.position ? BETWEEN_POSITION : 0u) | (m.keepAspect ? BETWEEN_KEEP_ASPECT : 0u);
    // The two values are brought into range differently: a direction of 2 falls back to 0, while
    // 14 turns become 10.
    uint32_t direction = m.directionIndex > 1 ? 0 : m.directionIndex;
    uint32_t turns = m.extraTurns > 10 ? 10 : m.extraTurns;
    // Written before the loop, so after a cancel the caller holds the remembered values and not
    // the ones it passed in.
    directionIndex = direction;
    extraTurns = turns;

    GuiPanel* panel = dialog.window.panel;
    // The gadget column. Adding wideWidth (8 gw32 + 7 cw2) and a right margin of cw6 gives 11 gw32
    // + 9 cw2 + 2 cw6 + tw, which is the width passed to open().
    const int x = 3 * u.gw32 + 2 * u.cw2 + u.cw6 + tw;
    struct Box {
        int caption;
        uint32_t bit;
        uint32_t key;
        bool locked;
        uint32_t id;
    };
    // The array order is the row order on screen. With the popup, the slider and the button after
    // these six, nine rows are filled, as the height asked for above.
    Box boxes[] = {
        {STRING_LOOK_POSITION, BETWEEN_POSITION, '1', false, 0},
        {STRING_LOOK_SIZE, BETWEEN_SIZE, '2', false, 0},
        {STRING_BETWEEN_KEEP_ASPECT, BETWEEN_KEEP_ASPECT, '3', !facts.hasOwnAspect, 0},
        {STRING_LOOK_OPACITY, BETWEEN_OPACITY, '4', facts.isFilter, 0},
        {STRING_LOOK_CROP, BETWEEN_CROP, '5', !facts.hasSourcePicture, 0},
        {STRING_LOOK_ROTATION, BETWEEN_ROTATION, '6', false, 0},
    };
    int row = 0;
    for (Box& box : boxes) {
        // A locked box is shown unticked whatever was remembered, but its bit in bits is not
        // touched here.
        const bool ticked = !box.locked && (bits & box.bit);
        box.id = vgAddCheckBox(panel, x, u.rowY(row++), u.gw32, u.row, ticked ? 1 : 0, box.locked ? DISABLED : 0u,
                               dialog.with(catalogText(box.caption), 0));
        dialog.key(box.id, box.key);
    }
    // Direction and turns have a meaning only with rotation, so they start enabled just when it is
    // on; the loop keeps them in step.
    const bool rotationOn = (bits & BETWEEN_ROTATION) != 0;

    // Two picture entries in a host list of their own, unlinked again once
    // the host has copied them.
    ListHead entries;
    lstInit(&entries);
    PopupEntry entryRecords[2] = {};
    // The place in this array is the direction index, and the loop reads the popup's value as that
    // index.
    const int entryPictures[2] = {PICTURE_ROTATE, PICTURE_ROTATE_DECREASING};
    for (int i = 0; i < 2; ++i) {
        entryRecords[i].kind = GUI_POPUP_PICTURE;
        entryRecords[i].content = resGetImage(renderTables.catalogImages, entryPictures[i]);
        lstAddTail(&entries, &entryRecords[i]);
    }
    const uint32_t directionPopup =
        vgAddPopup(panel, x, u.rowY(row++), 2 * u.gw32 + u.cw2, u.row, &entries, int32_t(direction),
                   catalogText(STRING_ROTATION_DIRECTION), rotationOn ? 0u : DISABLED, 0);
    for (PopupEntry& entry : entryRecords) lstRemove(&entries, &entry);
    dialog.key(directionPopup, '7');
    const int wideWidth = 8 * u.gw32 + 7 * u.cw2;
    const uint32_t turnsSlider =
        vgAddSlider(panel, x, u.rowY(row++), wideWidth, u.row, 0, 10, int32_t(turns), catalogText(STRING_TURNS), u"%ld",
                    rotationOn ? 0x120000u : 0x120002u, dialog.with(nullptr, 0));
    dialog.key(turnsSlider, '8');
    const uint32_t deleteButton = vgAddTextButton(panel, x, u.rowY(row++), wideWidth, u.row,
                                                  catalogText(STRING_DELETE_BETWEEN_MARKS), 0, dialog.with(nullptr, 0));
    dialog.key(deleteButton, 'd');

    // Used by OK and by the delete button. Direction and turns are captured by reference, so it
    // stores them as they stand at the call, and passes them to the caller as well.
    auto remember = [&](uint32_t chosen) {
        BetweenMarksMemory& r = betweenMarksMemory;
        r.size = (chosen & BETWEEN_SIZE) ? 1 : 0;
        r.opacity = (chosen & BETWEEN_OPACITY) ? 1 : 0;
        r.crop = (chosen & BETWEEN_CROP) ? 1 : 0;
        r.rotation = (chosen & BETWEEN_ROTATION) ? 1 : 0;
        r.position = (chosen & BETWEEN_POSITION) ? 1 : 0;
        r.keepAspect = (chosen & BETWEEN_KEEP_ASPECT) ? 1 : 0;
        r.directionIndex = direction;
        r.extraTurns = turns;
        directionIndex = direction;
        extraTurns = turns;
    };
    uint32_t answer = 0;
    for (GuiMessage message;;) {
        const Dialog::Event event = dialog.next(&message);
        if (event == Dialog::OK) {
            // Only what applies to the layer's source is answered: keep
            // aspect is cleared where the kind has no aspect of its own,
            // opacity for a filter, crop for a colour or a text.
            if (!facts.hasOwnAspect) bits &= ~BETWEEN_KEEP_ASPECT;
            if (facts.isFilter) bits &= ~BETWEEN_OPACITY;
            if (layer->sourceKind == SOURCE_COLOUR || layer->sourceKind == SOURCE_TEXT) bits &= ~BETWEEN_CROP;
            // Runs after the bits were trimmed, so the memory gets the trimmed set: if keep aspect
            // was remembered, OK on a kind without its own aspect stores it as 0. With no bit left
            // the answer is 0, as for a cancel.
            remember(bits);
            answer = bits;
            break;
        }
        if (event != Dialog::GADGET) break;
        const uint32_t element = uint32_t(message.gadget.element);
        const int32_t value = message.gadget.value;
        // Ends the dialog as OK does, but answers its own bit alone and stores the choices
        // untrimmed.
        if (element == deleteButton) {
            remember(bits);
            answer = BETWEEN_DELETE;
            break;
        }
        if (element == directionPopup) {
            direction = value == 1 ? 1 : 0;
        } else if (element == turnsSlider) {
            // The negative test has to come before the cast, which would turn -1 into 4294967295
            // and so into 10 turns.
            turns = value < 0 ? 0 : value > 10 ? 10 : uint32_t(value);
        } else {
            // Each box changes its own bit only. Position and rotation together are 0x18;
            // unticking rotation leaves 0x10.
            for (const Box& box : boxes) {
                if (element != box.id) continue;
                if (value == 1) bits |= box.bit;
                else bits &= ~box.bit;
                if (box.bit == BETWEEN_ROTATION) {
                    dialog.enable(directionPopup, value == 1);
                    dialog.enable(turnsSlider, value == 1);
                }
            }
        }
    }
    dialog.close();
    return answer;
}
