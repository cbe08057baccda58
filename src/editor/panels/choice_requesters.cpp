#include "editor/panels/choice_requesters.h"

#include <initializer_list>

#include "editor/panels/panel_building.h"
#include "host/msgq.h"
#include "host/res.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "model/editor_state.h"
#include "model/log.h"
#include "model/state.h"
#include "model/catalog_text.h"

RequesterMemory requesterMemory;

namespace {

constexpr int MAX_OPTIONS = 6;
constexpr int GUI_MESSAGE_SIZE = 44;

struct ChoiceRequest {
    int title = 0;
    int message = 0;  // catalog string above the options, 0 none
    int options[MAX_OPTIONS] = {};
    int count = 0;
    bool exclusive = true;  // one of N; else independent ticks
    bool okOnly = false;    // no Cancel: a close answers the current choice
    int failure = 0;        // the answer when the requester cannot be shown
    // Initial ticks (exclusive: the preset option is ticked) and disabled boxes.
    int32_t state[MAX_OPTIONS] = {};
    bool disabled[MAX_OPTIONS] = {};
};

struct ChoiceOutcome {
    enum Kind { Failed, Ok, Cancelled, Closed } kind = Failed;
    int choice = 0;                     // exclusive: the option chosen, from 1
    int32_t state[MAX_OPTIONS] = {};    // independent: the boxes' states
};

int16_t even16(int value) { return int16_t(value + (value & 1)); }

ChoiceOutcome runChoiceRequest(const ChoiceRequest& request) {
    ChoiceOutcome outcome;
    MsgQ* queue = msgQCreate(100, GUI_MESSAGE_SIZE, 0);
    if (!queue) {
        LOG_ERROR();
        return outcome;
    }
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
        if (messageWidth > room) textWidth = even16(textWidth + messageWidth - room);
    }
    const int rows = request.count + (request.message ? 1 : 0);

    RequestRecord window = {};
    window.title = catalogText(request.title);
    window.flags = request.okOnly ? REQUEST_OK_ONLY : REQUEST_OK_CANCEL;
    window.width = uint16_t(4 * gw32 + 2 * cw2 + 2 * cw6 + textWidth);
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
        extension->caption = catalogText(request.options[i]);
        current.state[i] = request.state[i];
        if (request.exclusive && request.state[i]) current.choice = i + 1;
        boxes[i] = vgAddCheckBox(window.panel, 3 * gw32 + 2 * cw2 + cw6 + textWidth, y, gw32, rowHeight,
                                 request.state[i], request.disabled[i] ? 2u : 0u, extension);
        vgChangeElement(window.panel, boxes[i], GUI_ATTR_KEY, uintptr_t('1' + i), 0);
    }
    vgFreeGadExt(extension);

    for (;;) {
        GuiMessage message = {};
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
            if (request.exclusive)
                current.choice = i + 1;
            else
                current.state[i] = message.gadget.value == 1 ? 1 : 0;
        }
    }
    vreqDeleteRequest(&window);
    msgQDelete(queue);
    return current;
}

// One of N with the first option (or `preset`) ticked.
int askOneOf(int title, std::initializer_list<int> options, int preset = 1, uint32_t disabledMask = 0) {
    ChoiceRequest request;
    request.title = title;
    for (int option : options) request.options[request.count++] = option;
    request.state[preset - 1] = 1;
    for (int i = 0; i < request.count; ++i) request.disabled[i] = (disabledMask >> i) & 1;
    ChoiceOutcome outcome = runChoiceRequest(request);
    return outcome.kind == ChoiceOutcome::Ok ? outcome.choice : 0;
}

int askLengthMode(int longMessage, int message, std::initializer_list<int> options) {
    ChoiceRequest request;
    request.title = 1200;
    request.message = isLongEffect ? longMessage : message;
    for (int option : options) request.options[request.count++] = option;
    request.okOnly = true;
    request.failure = 3;  // scale
    request.state[2] = 1;
    ChoiceOutcome outcome = runChoiceRequest(request);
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
        request.state[i] = disabled[i] ? 0 : remembered[i];
    }
    ChoiceOutcome outcome = runChoiceRequest(request);
    if (outcome.kind != ChoiceOutcome::Ok) return 0;
    int bits = 0;
    for (int i = 0; i < request.count; ++i) {
        if (disabled[i]) {
            if (!disabledKeeps) remembered[i] = 0;
            continue;
        }
        remembered[i] = outcome.state[i];
        if (outcome.state[i]) bits |= 1 << i;
    }
    return bits;
}

}  // namespace

int askNewLayerKind() { return askOneOf(103, {104, 105, 106, 107, 108, 1600}); }

int askSaveArchiveKind() { return askOneOf(900, {901, 902}, 1, editorState.currentLayer ? 0u : 2u); }

int askDeleteArchiveKind() { return askOneOf(1100, {1101, 1102}); }

int askLoadArchiveKind() { return askOneOf(1000, {1001, 1002}); }

int askCompositionLoadMode() {
    if (!editorState.currentLayer) return 2;
    return askOneOf(1000, {1003, 1004, 1005});
}

int askMovementLoadMode() {
    if (!editorState.currentLayer) return 1;
    return askOneOf(1000, {1006, 1007});
}

int askPathTransform() { return askOneOf(203, {215, 216, 217, 1400, 1401}); }

int askShorterEffectMode() { return askLengthMode(1210, 1211, {1212, 1213, 1214}); }

int askLongerEffectMode() { return askLengthMode(1220, 1221, {1222, 1223, 1224}); }

int askPasteStyleParts() {
    const Layer* layer = editorState.currentLayer;
    bool disabled[4] = {layer && layer->screenBlend == 1, false, false, false};
    return askTicks(167, {162, 163, 164, 165}, requesterMemory.pasteStyle, disabled, false);
}

int askPasteKeyframeParts(const Layer* layer) {
    int32_t kind = layer ? layer->sourceKind : 0;
    bool noCrop = kind == SOURCE_COLOUR || kind == SOURCE_TEXT || kind == SOURCE_FILTER;
    bool noAspect = kind == SOURCE_COLOUR || kind == SOURCE_FILTER;
    bool disabled[6] = {false, noCrop, false, noAspect, false, false};
    return askTicks(317, {310, 311, 312, 313, 314, 315}, requesterMemory.pasteKeyframe, disabled, true);
}

bool askCatalogQuestion(int textNumber) {
    TextRequestRecord request = {};
    request.text = catalogString(textNumber);
    request.flags = 0x43;
    return vreqTextRequest(&request) == 0 && request.answer == 1;
}

bool askColour(ColourRequestMode mode, uint32_t* colour) {
    PaletteRequestRecord request = {};
    request.mode = mode;
    request.colour = *colour;
    request.hostSetting[0] = 0;
    request.hostSetting[1] = 100;
    if (vreqPaletteRequest(&request) != 0 || request.accepted != 1) return false;
    *colour = request.colour;
    return true;
}
