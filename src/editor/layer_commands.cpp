// The layer commands of the editor: new, delete, duplicate, select and
// restack layers, and the layer tab's kind, source, text, font, style and
// caption gadgets. Every command works on the current layer; an edit pushes
// one undo snapshot once it is sure to change something (after a
// requester's acceptance), so a refusal leaves the project and the history
// as they were.
#include <cstring>

#include "editor/canvas_points.h"
#include "editor/editor_loop.h"
#include "editor/loop_handlers.h"
#include "editor/mode_commands.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/layer_list.h"
#include "editor/panels/refresh.h"
#include "editor/panels/settings_dialogs.h"
#include "editor/panels/tab_rows.h"
#include "editor/picture_requester.h"
#include "editor/screen.h"
#include "host/kdtl.h"
#include "host/lst.h"
#include "host/main.h"
#include "host/nsl.h"
#include "host/sup.h"
#include "host/tx.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "host/vt.h"
#include "model/editor_state.h"
#include "model/layer_kinds.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/project.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/layer_sources.h"
#include "render/path/path_build.h"
#include "render/picture.h"
#include "render/text_picture.h"
#include "render/undo_history.h"

namespace {

// The most characters of a layer's text and font name (their buffers hold a NUL more).
constexpr uint16_t TEXT_CHARACTERS = LAYER_TEXT_LENGTH - 1;
constexpr uint16_t FONT_CHARACTERS = LAYER_FONT_LENGTH - 1;

Keyframe* firstKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }

int16_t lowerToEven(int value) { return int16_t(value & 1 ? value - 1 : value); }

// Copies a 16-bit text of at most `characters` characters and a NUL; a
// longer text is cut, a null one is empty.
void copyBounded(char16_t* destination, const char16_t* source, size_t characters) {
    size_t i = 0;
    for (; source && i < characters && source[i]; ++i) destination[i] = source[i];
    destination[i] = 0;
}

// The picture requester: a still (request kind 0) or an animation (2),
// shown with `preset` (null: nothing chosen yet). True when the user chose
// one: its settings in `chosen` and, when `name` is given, its name (at most
// TEXT_CHARACTERS and a NUL; empty when the host has none).
bool askForPicture(int requestKind, const TexturePrefs* preset, TexturePrefs* chosen, char16_t* name) {
    PictureRequest request;
    request.kind = requestKind;
    request.preset = preset;
    request.setupMustTake = true;
    request.name = name;
    request.nameCharacters = TEXT_CHARACTERS;
    return ::askForPicture(request, chosen);
}

// The clip requester: the chosen clip, null when cancelled or not found.
AVRecord* askForClip(uint32_t preselected, uint32_t* id) {
    *id = mainSelectSceneRequesterExt(preselected, 1);
    return *id ? findClipById(*id) : nullptr;
}

// The layer becomes current with its first keyframe and that keyframe's frame.
void makeCurrent(Layer* layer) {
    editorState.currentLayer = layer;
    Keyframe* first = layer ? firstKeyframe(layer) : nullptr;
    editorState.currentKeyframe = first;
    editorState.currentFrame = first ? first->frame : 0;
}

// The shape of a still or an animation's first picture fitted into the
// default size; false when no picture comes.
bool fitToPicture(const OpImage* picture, int16_t* width, int16_t* height) {
    if (!picture) return false;
    int16_t w = picture->width, h = picture->height;
    opCalcDims(&w, &h, picture->aspect, frameWidth / 3, frameHeight / 3, frameAspect, 4);
    *width = w;
    *height = h;
    return true;
}

// The first keyframe's size for the new layer's kind (keep-aspect is set
// by newDefaultLayer).
void sizeNewLayer(Layer* layer, Keyframe* keyframe) {
    int16_t width = int16_t(frameWidth / 3), height = int16_t(frameHeight / 3);
    if (layer->sourceKind == SOURCE_STILL) {
        Picture picture(txGetOpImage(&layer->still, 1, 0));
        fitToPicture(picture.get(), &width, &height);
    } else if (layer->sourceKind == SOURCE_ANIMATION) {
        if (TxAnim* anim = txOpenAnim(&layer->animation, 0)) {
            Picture picture(txGetAnimImage(anim, 1, 1, 0));
            fitToPicture(picture.get(), &width, &height);
            txCloseAnim(anim, 0);
        }
    } else if (layer->sourceKind == SOURCE_TEXT) {
        width = int16_t(frameWidth / 2);
        Picture picture(renderLayerText(layer, nullptr, nullptr, nullptr, nullptr, 1, width, frameWidth));
        if (picture) {
            height = picture->height;
        } else {
            LOG_ERROR();
            height = 100;
        }
    }
    keyframe->width = lowerToEven(width);
    keyframe->height = lowerToEven(height);
}

void newLayer() {
    const int kind = askNewLayerKind();
    if (!isLayerSourceKind(kind)) return;
    uint32_t clipId = 0;
    AVRecord* clip = nullptr;
    TexturePrefs picture = {};
    char16_t pictureName[LAYER_TEXT_LENGTH] = {};
    if (kind == SOURCE_CLIP) {
        clip = askForClip(0, &clipId);
        if (!clip) return;
    } else if (kind == SOURCE_STILL || kind == SOURCE_ANIMATION) {
        if (!askForPicture(kind == SOURCE_STILL ? 0 : 2, nullptr, &picture, pictureName)) return;
    }
    Layer* layer = newDefaultLayer(LayerSourceKind(kind), frameWidth, frameHeight, effectLength);
    if (!layer) return;
    if (kind == SOURCE_CLIP) {
        layer->clipId = clipId;
        copyBounded(layer->text, nslGetAVRecordName(clip), TEXT_CHARACTERS);
    } else if (kind == SOURCE_STILL || kind == SOURCE_ANIMATION) {
        (kind == SOURCE_STILL ? layer->still : layer->animation) = picture;
        copyBounded(layer->text, pictureName, TEXT_CHARACTERS);
    }
    Keyframe* keyframe = firstKeyframe(layer);
    sizeNewLayer(layer, keyframe);

    pushUndoSnapshot();
    lstInsert(&project.layers, nullptr, layer);
    rebuildLayerPath(layer);
    editorState.projectModified = 1;
    makeCurrent(layer);
    refreshToolBar();
    refreshLayerTab();
    showCurrentFrameOnSlider();
    redrawEditorScreen();
}

void deleteLayer() {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    pushUndoSnapshot();
    Layer* neighbour = static_cast<Layer*>(lstGetPrev(layer));
    if (!neighbour) neighbour = static_cast<Layer*>(lstGetNext(layer));
    lstRemove(&project.layers, layer);
    makeCurrent(nullptr);
    // Frees its keyframes too; the editor forgets those it kept aside.
    freeLayer(layer);
    if (neighbour) makeCurrent(neighbour);
    editorState.projectModified = 1;
    refreshToolBar();
    refreshLayerTab();
    if (editorState.currentLayer) showCurrentFrameOnSlider();
    redrawEditorScreen();
}

// Tracking settings as a new layer has them.
void resetTracking(Layer* layer) {
    layer->trackingRegion[0] = layer->trackingRegion[1] = -1;
    layer->trackingRegion[2] = layer->trackingRegion[3] = 0;
    layer->trackingFirstFrame = 0;
    layer->trackingLastFrame = int32_t(effectLength) - 1;
    layer->trackerKind = TRACKER_MIL;
    lstInit(&layer->trackingResults);
    layer->trackingSmoothing = 2;
    layer->trackingInterval = 1;
    layer->trackingAnchor = Keyframe{};
    layer->trackingAnchor.x = layer->trackingAnchor.y = -1;
}

void duplicateLayer() {
    Layer* source = editorState.currentLayer;
    if (!source) return;
    Layer* copy = allocRecordOf<Layer>();
    if (!copy) return;
    // Source, look, border, shadow, mask and range are copied whole; the
    // list links, the keyframes, the tracking state, the canvas selection,
    // the path and the marks are the duplicate's own.
    *copy = *source;
    copy->node = ListNode{};
    copy->uniqueId = kdtlGetUniqueID();
    lstInit(&copy->keyframes);
    resetTracking(copy);
    copy->selectionValid = 0;
    std::memset(copy->selectionFrame, 0, sizeof copy->selectionFrame);
    copy->motionPath = nullptr;
    copy->markA = copy->markB = nullptr;
    for (const Keyframe* k = firstKeyframe(source); k; k = static_cast<const Keyframe*>(lstGetNext(k))) {
        Keyframe* kc = allocRecordOf<Keyframe>();
        if (!kc) {
            freeLayer(copy);
            return;
        }
        *kc = *k;
        kc->node = ListNode{};
        lstAddTail(&copy->keyframes, kc);
    }
    pushUndoSnapshot();
    editorState.projectModified = 1;
    lstInsert(&project.layers, source, copy);
    rebuildLayerPath(copy);
    makeCurrent(copy);
    refreshToolBar();
    refreshActiveTab();
    showCurrentFrameOnSlider();
    redrawEditorScreen();
}

void selectLayer(Layer* layer) {
    if (!layer) return;
    makeCurrent(layer);
    zoomOutToShow(editorState.currentKeyframe);
    refreshToolBar();
    refreshActiveTab();
    redrawEditorScreen();
}

void pickLayer() {
    if (lstCount(&project.layers) == 0) return;
    uint32_t n = pickLayerFromList();
    if (n == 0) return;
    selectLayer(static_cast<Layer*>(lstGetNth(&project.layers, int(n))));
}

// The four stacking buttons; the head of the list is the top. They change
// the picture only, so they push no snapshot and leave projectModified.
enum class Restack { ToFront, Up, Down, ToBack };
void restackLayer(Restack move) {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    ListHead* list = &project.layers;
    Layer* above = static_cast<Layer*>(lstGetPrev(layer));
    Layer* below = static_cast<Layer*>(lstGetNext(layer));
    switch (move) {
    case Restack::ToFront:
        lstRemove(list, layer);
        lstInsert(list, nullptr, layer);
        break;
    case Restack::Up: {
        if (!above) return;
        Layer* twoAbove = static_cast<Layer*>(lstGetPrev(above));
        lstRemove(list, layer);
        lstInsert(list, twoAbove, layer);
        break;
    }
    case Restack::Down:
        if (!below) return;
        lstRemove(list, layer);
        lstInsert(list, below, layer);
        break;
    case Restack::ToBack:
        lstRemove(list, layer);
        lstAddTail(list, layer);
        break;
    }
    refreshToolBar();
    redrawEditorScreen();
}

// After the source or kind changed: timed keyframes lose their crops
// (unless kept), colour and filter layers their keep-aspect, and the
// others take the new source's shape.
void fitKeyframesToSource(Layer* layer, bool keepCrops) {
    for (Keyframe* k = firstKeyframe(layer); k; k = static_cast<Keyframe*>(lstGetNext(k))) {
        if (k->kind != KEYFRAME_TIMED) continue;
        if (!keepCrops)
            for (int16_t& edge : k->crop) edge = -1;
        if (!layerKindFacts(layer->sourceKind).hasOwnAspect) k->keepAspect = 0;
        if (k->keepAspect == 1) fitKeyframeToSourceAspect(layer, k);
    }
}

void beginEdit() {
    pushUndoSnapshot();
    editorState.projectModified = 1;
}

void showKindAgain(const Layer* layer) {
    if (editorPanels.tabUserPanel && editorPanels.layerKindPopup)
        vgChangeElement(editorPanels.tabUserPanel, editorPanels.layerKindPopup, GUI_ATTR_POPUP_INDEX,
                        uintptr_t(layer->sourceKind - 1), 1);
}

void changeLayerKind(Layer* layer, int32_t index) {
    switch (index) {
    case 0:
        if (layer->clipId == 0) {
            uint32_t id = 0;
            if (!askForClip(0, &id)) {
                showKindAgain(layer);
                return;
            }
            beginEdit();
            layer->clipId = id;
        } else {
            beginEdit();
        }
        layer->sourceKind = SOURCE_CLIP;
        break;
    case 1:
    case 2: {
        const bool still = index == 1;
        uint32_t& chosen = still ? layer->stillChosen : layer->animationChosen;
        if (chosen == 0) {
            TexturePrefs picture = {};
            if (!askForPicture(still ? 0 : 2, nullptr, &picture, nullptr)) {
                showKindAgain(layer);
                return;
            }
            beginEdit();
            (still ? layer->still : layer->animation) = picture;
            chosen = 1;
        } else {
            beginEdit();
        }
        layer->sourceKind = still ? SOURCE_STILL : SOURCE_ANIMATION;
        break;
    }
    case 3:
        beginEdit();
        layer->sourceKind = SOURCE_COLOUR;
        break;
    case 4:
        beginEdit();
        layer->sourceKind = SOURCE_TEXT;
        layer->captionOn = 0;
        break;
    default:
        beginEdit();
        layer->sourceKind = SOURCE_FILTER;
        layer->style.screenBlend = 0;
        break;
    }
    fitKeyframesToSource(layer, false);
    refreshLayerTab();
    rebuildLayerPath(layer);
    redrawEditorScreen();
}

// Asks for the layer's new source and takes it as an edit; false when the
// user cancels or the layer has none to choose. A kind not named here is
// given the filter settings, as a filter layer is.
bool takeNewSource(Layer* layer) {
    switch (layer->sourceKind) {
    case SOURCE_CLIP: {
        uint32_t id = 0;
        if (!askForClip(layer->clipId, &id)) return false;
        beginEdit();
        layer->clipId = id;
        return true;
    }
    case SOURCE_STILL:
    case SOURCE_ANIMATION: {
        const bool still = layer->sourceKind == SOURCE_STILL;
        TexturePrefs& prefs = still ? layer->still : layer->animation;
        TexturePrefs picture = {};
        if (!askForPicture(still ? 0 : 2, &prefs, &picture, nullptr)) return false;
        beginEdit();
        prefs = picture;
        return true;
    }
    case SOURCE_COLOUR: {
        uint32_t colour = layer->colour;
        if (!askColour(COLOUR_FOR_AREA, &colour)) return false;
        beginEdit();
        layer->colour = colour;
        return true;
    }
    case SOURCE_TEXT: return false;  // a text layer has no source to choose (its button is disabled)
    case SOURCE_FILTER: break;
    }
    FilterKind kind = layer->filterKind;
    int32_t strength = layer->filterStrength;
    uint32_t tint = layer->tintColour, outside = layer->filterOutside;
    if (editFilterSettings(kind, strength, tint, outside) != 0) return false;
    beginEdit();
    layer->filterKind = kind;
    layer->filterStrength = strength;
    layer->tintColour = tint;
    layer->filterOutside = outside;
    return true;
}

void chooseSource(Layer* layer) {
    if (!takeNewSource(layer)) return;
    fitKeyframesToSource(layer, layer->sourceKind == SOURCE_CLIP);
    rebuildLayerPath(layer);
    redrawEditorScreen();
}

// A text layer's current keyframe takes the shape of its new text.
void refitTextKeyframe(Layer* layer) {
    Keyframe* k = editorState.currentKeyframe;
    if (layer->sourceKind == SOURCE_TEXT && k && k->keepAspect == 1) fitKeyframeToSourceAspect(layer, k);
}

void editText(Layer* layer) {
    char16_t buffer[LAYER_TEXT_LENGTH];
    copyBounded(buffer, layer->text, TEXT_CHARACTERS);
    int result;
    uint32_t accepted = 0;
    auto extended = reinterpret_cast<VreqKeyRequestExtFunction>(kdsSymFind(nullptr, "vreqKeyRequestExt"));
    if (extended) {
        KeyRequestExtRecord record = {};
        record.mode = 16;
        record.buffer = buffer;
        record.length = TEXT_CHARACTERS;
        record.fontName = layer->fontName;
        result = extended(&record);
        accepted = record.accepted;
    } else {
        KeyRequestRecord record = {};
        record.mode = 16;
        record.buffer = buffer;
        record.length = TEXT_CHARACTERS;
        result = vreqKeyRequest(&record);
        accepted = record.accepted;
    }
    if (result != 0 || accepted != 1) return;
    beginEdit();
    copyBounded(layer->text, buffer, TEXT_CHARACTERS);
    refitTextKeyframe(layer);
    refreshLayerTab();
    redrawEditorScreen();
}

void chooseFont(Layer* layer) {
    char16_t name[LAYER_FONT_LENGTH] = {};
    FontRequestRecord record = {};
    record.hostSetting = 150;
    record.currentFont = layer->fontName;
    record.name = name;
    record.nameLength = FONT_CHARACTERS;
    if (vreqFontRequestExt(&record, 1) != 0 || record.accepted != 1) return;
    beginEdit();
    copyBounded(layer->fontName, name, FONT_CHARACTERS);
    refitTextKeyframe(layer);
    refreshLayerTab();
    redrawEditorScreen();
}

void editTitleStyle(Layer* layer) {
    TitleStyle* work = vtAllocSaveStyle();
    if (!work) {
        LOG_ERROR();
        return;
    }
    *work = layer->titleStyle;
    VtStyleRequest request = {};
    request.size = sizeof request;
    request.text = layer->text;
    request.fontName = layer->fontName;
    request.textSize = layer->textAbsoluteSize;
    request.mode = 1;
    request.style = work;
    request.hostSetting28 = 1;
    if (vtStyleRequest(&request) != 0) {
        LOG_ERROR();
    } else if ((request.outFlags & VT_STYLE_CANCELLED) == 0) {
        beginEdit();
        layer->titleStyle = *work;
        refitTextKeyframe(layer);
        redrawEditorScreen();
    }
    vtFreeSaveStyle(work);
}

// The text size slider moves the relative or the absolute size.
int32_t storedTextSize() {
    const Layer* layer = editorState.currentLayer;
    if (!layer) return 0;
    return int32_t(layer->textSizeRelative == 1 ? layer->textRelativeSize : layer->textAbsoluteSize);
}
void writeTextSize(int32_t value) {
    Layer* layer = editorState.currentLayer;
    if (!layer || value < 0) return;
    (layer->textSizeRelative == 1 ? layer->textRelativeSize : layer->textAbsoluteSize) = uint32_t(value);
}

// The check boxes and the caption popup: one snapshot, the change, the
// refresh where the tab shows it, and the picture.
void setLayerSwitch(Layer* layer, uint32_t element, int32_t value) {
    const EditorPanels& p = editorPanels;
    beginEdit();
    bool refreshTab = true;
    if (element == p.screenBlendCheckBox) {
        layer->style.screenBlend = uint32_t(value);
        if (value == 1) layer->style.border.on = 0;
        refreshTab = false;
    } else if (element == p.outlineCheckBox) {
        layer->showPictureOnCanvas = value == 1 ? 0 : 1;
        refreshTab = false;
    } else if (element == p.captionCheckBox) {
        layer->captionOn = value != 0;
    } else if (element == p.relativeTextSizeCheckBox) {
        layer->textSizeRelative = value != 0;
    } else {  // the caption position popup
        layer->captionPosition = CaptionPosition(
            value + 1 + (layer->captionPosition > CAPTION_POSITION_RAISED ? CAPTION_POSITION_RAISED : 0));
    }
    if (refreshTab) refreshLayerTab();
    redrawEditorScreen();
}

}  // namespace

int handleLayerTabGadget(EditorLoop& loop, const GuiMessage& message) {
    const EditorPanels& p = editorPanels;
    const uint32_t element = uint32_t(message.gadget.element);
    const int32_t value = message.gadget.value;
    Layer* layer = editorState.currentLayer;

    const int index = gadgetIndex(p, layerTabHandles, element);
    if (index >= 0) {
        switch (LayerGadget(index)) {
        case LayerGadget::newLayerButton: newLayer(); break;
        case LayerGadget::deleteLayerButton: deleteLayer(); break;
        case LayerGadget::duplicateLayerButton: duplicateLayer(); break;
        case LayerGadget::layerKindPopup:
            if (layer) changeLayerKind(layer, value);
            break;
        case LayerGadget::sourceButton:
            if (layer) chooseSource(layer);
            break;
        case LayerGadget::screenBlendCheckBox:
        case LayerGadget::outlineCheckBox:
        case LayerGadget::captionCheckBox:
        case LayerGadget::relativeTextSizeCheckBox:
        case LayerGadget::captionPositionPopup:
            if (layer) setLayerSwitch(layer, element, value);
            break;
        case LayerGadget::textField:
            if (layer) editText(layer);
            break;
        case LayerGadget::fontButton:
            if (layer) chooseFont(layer);
            break;
        case LayerGadget::textStyleButton:
            if (layer) editTitleStyle(layer);
            break;
        case LayerGadget::textSizeSlider:
            if (layer) runLiveSlider(loop, message, LiveSlider{storedTextSize, writeTextSize, 0});
            break;
        }
        return 0;
    }
    // The layer buttons of the tool bar.
    if (isGadget(element, p.layerListButton)) {
        pickLayer();
    } else if (isGadget(element, p.firstLayerButton)) {
        selectLayer(static_cast<Layer*>(lstGetFirst(&project.layers)));
    } else if (isGadget(element, p.lastLayerButton)) {
        selectLayer(static_cast<Layer*>(lstGetLast(&project.layers)));
    } else if (isGadget(element, p.previousLayerButton)) {
        if (layer) selectLayer(static_cast<Layer*>(lstGetPrev(layer)));
    } else if (isGadget(element, p.nextLayerButton)) {
        if (layer) selectLayer(static_cast<Layer*>(lstGetNext(layer)));
    } else if (isGadget(element, p.layerToFrontButton)) {
        restackLayer(Restack::ToFront);
    } else if (isGadget(element, p.layerUpButton)) {
        restackLayer(Restack::Up);
    } else if (isGadget(element, p.layerDownButton)) {
        restackLayer(Restack::Down);
    } else if (isGadget(element, p.layerToBackButton)) {
        restackLayer(Restack::ToBack);
    } else {
        return -1;
    }
    return 0;
}
