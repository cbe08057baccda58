/*
 * Shows modal requesters and turns the user's answer into a small number. The option questions
 * fill a ChoiceRequest, and runChoiceRequest builds a window of check boxes from it and reads a
 * private message queue until the user answers. askOneOf, askLengthMode and askTicks then reduce
 * the ChoiceOutcome to an option number from 1 or to a set of bits. An answer is the option's
 * place in the list passed in, so reordering a list changes what its callers receive. The
 * yes-or-no and colour questions skip this window and fill a host request record instead.
 */
#include "editor/panels/choice_requesters.h"

#include <initializer_list>

#include "editor/panels/panel_building.h"
#include "host/msgq.h"
#include "host/res.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "model/catalog_numbers.h"
#include "model/catalog_text.h"
#include "model/editor_state.h"
#include "model/layer_kinds.h"
#include "model/log.h"
#include "model/state.h"

// Shared state between calls: the paste questions hand its arrays to askTicks, which reads them
// for the initial ticks and writes them back on OK.
RequesterMemory requesterMemory;

namespace {

// Sizes the option, state and box arrays. The layer kinds and the keyframe parts already fill all
// six places, so a longer list needs this raised first.
constexpr int MAX_OPTIONS = 6;
// Used both to create the queue and to recognise a complete message in the loop, so the two must
// stay equal.
constexpr int GUI_MESSAGE_SIZE = 44;

struct ChoiceRequest {
    int title = 0;
    int message = 0;  // catalog string above the options, 0 none
    int options[MAX_OPTIONS] = {};
    int count = 0;
    bool exclusive = true;  // one of N; else independent ticks
    bool okOnly = false;    // no Cancel: a close answers the current choice
    // Not read by runChoiceRequest, which reports Failed; askLengthMode substitutes this value
    // itself.
    int failure = 0;        // the answer when the requester cannot be shown
    // Initial ticks (exclusive: the preset option is ticked) and disabled boxes.
    int32_t state[MAX_OPTIONS] = {};
    bool disabled[MAX_OPTIONS] = {};
};

// Starts as Failed, so each early return before the window is complete already carries the right
// kind.
struct ChoiceOutcome {
    enum Kind { Failed, Ok, Cancelled, Closed } kind = Failed;
    int choice = 0;                   // exclusive: the option chosen, from 1
    int32_t state[MAX_OPTIONS] = {};  // independent: the boxes' states
};

int16_t even16(int value) { return int16_t(value + (value & 1)); }

// Returns only after OK, Cancel or a close, or at once with Failed when the queue, the window or
// the gadget extension cannot be made. Each failure path releases what was acquired before it.
ChoiceOutcome runChoiceRequest(const ChoiceRequest& request) {
    ChoiceOutcome outcome;
    MsgQ* queue = msgQCreate(100, GUI_MESSAGE_SIZE, 0);
    if (!queue) {
        LOG_ERROR();
        return outcome;
    }
    // The layout is computed in converted units, and the same terms recur in the window size and
    // the box positions, so a change to one must be carried to the others.
    const int cw2 = vgConvertWidth(2), cw4 = vgConvertWidth(4), cw6 = vgConvertWidth(6);
    const int gw32 = vgConvertGadgetWidth(32);
    const int rowHeight = vgGetFontHeightMonitor(vgGetDefaultMonitor()) + vgGetAddHeight() + 4;
    int textWidth = 0;
    for (int i = 0; i < request.count; ++i) {
        int width = vgTextLength(catalogText(request.options[i])) + 2 * cw4;
        if (width > textWidth) textWidth = width;
    }
    textWidth = even16(textWidth + cw2);
    // The message stands on one row across the captions and the boxes; a
    // longer message widens that row, and the captions with it.
    if (request.message) {
        const int messageWidth = vgTextLength(catalogText(request.message)) + 2 * cw4;
        const int room = 4 * gw32 + 2 * cw2 + textWidth;
        // Only the shortfall is added. With gw32 = 32, cw2 = 2 and textWidth = 100 the room is
        // 232; a message of 251 gives 119, rounded up to 120.
        if (messageWidth > room) textWidth = even16(textWidth + messageWidth - room);
    }
    const int rows = request.count + (request.message ? 1 : 0);

    RequestRecord window = {};
    window.title = catalogText(request.title);
    window.flags = request.okOnly ? REQUEST_OK_ONLY : REQUEST_OK_CANCEL;
    window.width = uint16_t(4 * gw32 + 2 * cw2 + 2 * cw6 + textWidth);
    // There is one gap fewer than rows: a message with three options makes four rows and three
    // gaps, plus the margin at top and bottom.
    window.height = uint16_t(rows * rowHeight + (rows - 1) * cw4 + 2 * cw6);
    window.queue = queue;
    if (vreqCreateRequest(&window) != 0) {
        LOG_ERROR();
        msgQDelete(queue);
        return outcome;
    }
    GadgetExtension* extension = vgAllocGadExt();
    if (!extension) {
        vreqDeleteRequest(&window);
        msgQDelete(queue);
        return outcome;
    }
    int y = cw6;
    if (request.message) {
        vgBoxText(window.panel, catalogText(request.message), cw6, cw6, 4 * gw32 + 2 * cw2 + textWidth, rowHeight,
                  0x211);
        y += rowHeight + cw4;
    }
    extension->choice = request.exclusive ? 1 : 0;
    uint32_t boxes[MAX_OPTIONS] = {};
    ChoiceOutcome current;
    for (int i = 0; i < request.count; ++i, y += rowHeight + cw4) {
        // One extension serves every box: its caption is replaced before each box is added, and it
        // is freed after the last.
        extension->caption = catalogText(request.options[i]);
        current.state[i] = request.state[i];
        // The preset counts as chosen from the start, so OK without touching a box still answers
        // it.
        if (request.exclusive && request.state[i]) current.choice = i + 1;
        // The box ends at 4 * gw32 + 2 * cw2 + cw6 + textWidth, which leaves exactly cw6 as the
        // right margin of the window.
        boxes[i] = vgAddCheckBox(window.panel, 3 * gw32 + 2 * cw2 + cw6 + textWidth, y, gw32, rowHeight,
                                 request.state[i], request.disabled[i] ? 2u : 0u, extension);
        // Gives the boxes the keys '1', '2' and so on, matching the option numbers of the answer.
        vgChangeElement(window.panel, boxes[i], GUI_ATTR_KEY, uintptr_t('1' + i), 0);
    }
    vgFreeGadExt(extension);

    for (;;) {
        GuiMessage message = {};
        // Anything but a full-sized message, a failed receive included, is skipped and the loop
        // waits again.
        if (vgMsgQReceive(&message, -1) != GUI_MESSAGE_SIZE) continue;
        if (message.type == GUI_MSG_CLOSE || message.type == GUI_MSG_CLOSE_OTHER) {
            current.kind = ChoiceOutcome::Closed;
            break;
        }
        if (message.type != GUI_MSG_GADGET) continue;
        uint32_t element = uint32_t(message.gadget.element);
        if (element == window.okElement) {
            current.kind = ChoiceOutcome::Ok;
            break;
        }
        if (element == window.cancelElement && !request.okOnly) {
            current.kind = ChoiceOutcome::Cancelled;
            break;
        }
        for (int i = 0; i < request.count; ++i) {
            if (element != boxes[i]) continue;
            // The box's value is not looked at, so pressing the option already ticked keeps it
            // chosen.
            if (request.exclusive) current.choice = i + 1;
            else current.state[i] = message.gadget.value == 1 ? 1 : 0;
        }
    }
    // The window holds the queue, so it goes first, as on the failure path above.
    vreqDeleteRequest(&window);
    msgQDelete(queue);
    return current;
}

// One of N with the first option (or `preset`) ticked.
int askOneOf(int title, std::initializer_list<int> options, int preset = 1, uint32_t disabledMask = 0) {
    ChoiceRequest request;
    request.title = title;
    for (int option : options) request.options[request.count++] = option;
    // `preset` counts from 1, so it must lie between 1 and the number of options.
    request.state[preset - 1] = 1;
    // Bit 0 stands for the first option: a mask of 2 disables just the second.
    for (int i = 0; i < request.count; ++i) request.disabled[i] = (disabledMask >> i) & 1;
    ChoiceOutcome outcome = runChoiceRequest(request);
    // Cancel, a close and a failure all become 0, which no option uses.
    return outcome.kind == ChoiceOutcome::Ok ? outcome.choice : 0;
}

int askLengthMode(int longMessage, int message, std::initializer_list<int> options) {
    ChoiceRequest request;
    request.title = STRING_ERROR_TITLE;
    request.message = isLongEffect ? longMessage : message;
    for (int option : options) request.options[request.count++] = option;
    request.okOnly = true;
    request.failure = 3;  // scale
    // Ticks the third option, so the lists passed in need scaling in third place to agree with the
    // failure answer of 3.
    request.state[2] = 1;
    ChoiceOutcome outcome = runChoiceRequest(request);
    // OK and a close are treated alike: both return the option ticked at that moment.
    return outcome.kind == ChoiceOutcome::Failed ? request.failure : outcome.choice;
}

// Independent ticks shown from `remembered`; on OK the shown states are
// stored (a disabled box stores 0 unless `disabledKeeps`) and answered as bits.
int askTicks(int title, std::initializer_list<int> options, int32_t* remembered, const bool* disabled,
             bool disabledKeeps) {
    ChoiceRequest request;
    request.title = title;
    request.exclusive = false;
    for (int option : options) request.options[request.count++] = option;
    for (int i = 0; i < request.count; ++i) {
        request.disabled[i] = disabled[i];
        // A disabled box is shown unticked even when its remembered value is 1.
        request.state[i] = disabled[i] ? 0 : remembered[i];
    }
    ChoiceOutcome outcome = runChoiceRequest(request);
    // Leaves before anything is stored, so a cancelled or failed requester keeps the remembered
    // ticks.
    if (outcome.kind != ChoiceOutcome::Ok) return 0;
    int bits = 0;
    for (int i = 0; i < request.count; ++i) {
        if (disabled[i]) {
            if (!disabledKeeps) remembered[i] = 0;
            continue;
        }
        remembered[i] = outcome.state[i];
        // Ticking the first and third boxes gives 1 | 4 = 5.
        if (outcome.state[i]) bits |= 1 << i;
    }
    return bits;
}

}  // namespace

int askNewLayerKind() {
    return askOneOf(STRING_LAYER_KIND, {STRING_KIND_CLIP, STRING_KIND_STILL, STRING_KIND_ANIMATION, STRING_KIND_COLOUR,
                                        STRING_KIND_TEXT, STRING_KIND_FILTER});
}

// Without a current layer the mask 2 disables the movement option, leaving the composition option
// as the preset.
int askSaveArchiveKind() {
    return askOneOf(STRING_SAVE_TITLE, {STRING_SAVE_COMPOSITION, STRING_SAVE_MOVEMENT}, 1,
                    editorState.currentLayer ? 0u : 2u);
}

int askDeleteArchiveKind() {
    return askOneOf(STRING_DELETE_TITLE, {STRING_DELETE_COMPOSITION, STRING_DELETE_MOVEMENT});
}

int askLoadArchiveKind() { return askOneOf(STRING_LOAD_TITLE, {STRING_LOAD_COMPOSITION, STRING_LOAD_MOVEMENT}); }

int askCompositionLoadMode() {
    // With no layer present nothing is asked, and the answer is that of adding to the composition.
    if (!editorState.currentLayer) return 2;
    return askOneOf(STRING_LOAD_TITLE, {STRING_REPLACE_COMPOSITION, STRING_ADD_TO_COMPOSITION, STRING_APPLY_TO_LAYERS});
}

int askMovementLoadMode() {
    // There is no layer to load into, so the answer is that of a new layer.
    if (!editorState.currentLayer) return 1;
    return askOneOf(STRING_LOAD_TITLE, {STRING_AS_NEW_LAYER, STRING_INTO_CURRENT_LAYER});
}

int askPathTransform() {
    return askOneOf(HELP_TRANSFORM_PATH, {STRING_MIRROR_HORIZONTALLY, STRING_MIRROR_VERTICALLY, STRING_MIRROR_BOTH,
                                          STRING_REVERSE_TIME, STRING_REVERSE_TIME_KEEP_TIMING});
}

int askShorterEffectMode() {
    return askLengthMode(STRING_SHORTER_LONG_EFFECT, STRING_SHORTER_EFFECT,
                         {STRING_CUT_AT_START, STRING_CUT_AT_END, STRING_SCALE_TO_SHORTER});
}

int askLongerEffectMode() {
    return askLengthMode(STRING_LONGER_LONG_EFFECT, STRING_LONGER_EFFECT,
                         {STRING_MOVE_LATER, STRING_KEEP_TIMING, STRING_SCALE_TO_LONGER});
}

int askPasteStyleParts() {
    const Layer* layer = editorState.currentLayer;
    // A current layer with screenBlend 1 cannot take a border; an OK then also clears the
    // remembered border tick, because disabledKeeps is false.
    bool disabled[4] = {layer && layer->style.screenBlend == 1, false, false, false};
    return askTicks(STRING_PASTE_STYLE_TITLE,
                    {STRING_PASTE_BORDER, STRING_PASTE_SHADOW, STRING_PASTE_MASK, STRING_PASTE_SOFTNESS},
                    requesterMemory.pasteStyle, disabled, false);
}

int askPasteKeyframeParts(const Layer* layer) {
    // A null layer is looked up as source kind 0.
    const LayerKindFacts& facts = layerKindFacts(layer ? layer->sourceKind : 0);
    bool noCrop = !facts.hasSourcePicture;
    bool noAspect = !facts.hasOwnAspect;
    bool disabled[6] = {false, noCrop, false, noAspect, false, false};
    // Crop and keep-aspect ticks disabled for this layer stay remembered for a later layer that
    // allows them, because disabledKeeps is true.
    return askTicks(STRING_PASTE_KEYFRAME_TITLE,
                    {STRING_LOOK_POSITION, STRING_LOOK_CROP, STRING_LOOK_SIZE, STRING_LOOK_KEEP_ASPECT,
                     STRING_LOOK_OPACITY, STRING_LOOK_ROTATION},
                    requesterMemory.pasteKeyframe, disabled, true);
}

bool askCatalogQuestion(int titleNumber, int textNumber) {
    TextRequestRecord request = {};
    request.title = catalogString(titleNumber);
    request.text = catalogString(textNumber);
    request.flags = 0x43;
    // A requester that could not be shown counts as no, so callers act only on an explicit yes.
    return vreqTextRequest(&request) == 0 && request.answer == 1;
}

int askAfterAFailedClosingSave() {
    TextRequestRecord request = {};
    request.title = catalogString(STRING_PLUGIN_NAME);
    request.text = catalogString(STRING_CLOSING_SAVE_FAILED);
    request.flags = 0x43;
    // Escape, which may have closed the editor, keeps the work open.
    request.keys[0] = GUI_KEY_ESCAPE;
    request.keys[1] = 'n';
    // A failed request and any answer outside 0 to 2 become 0, so callers meet only the three
    // documented values.
    if (vreqTextRequest(&request) != 0 || request.answer < 0 || request.answer > 2) return 0;
    return request.answer;
}

bool askColour(ColourRequestMode mode, uint32_t* colour) {
    PaletteRequestRecord request = {};
    request.mode = mode;
    request.colour = *colour;
    request.hostSetting[0] = 0;
    request.hostSetting[1] = 100;
    // Returns before the write below, so *colour keeps its old value unless a colour was accepted.
    if (vreqPaletteRequest(&request) != 0 || request.accepted != 1) return false;
    *colour = request.colour;
    return true;
}
