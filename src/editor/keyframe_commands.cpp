/*
 * Carries out what the user does with the keyframe buttons, the motion tab and the keyframe tab.
 * handleKeyframeGadget sorts a message by its gadget group, lets a tab's message pass only while
 * that tab is the one built, and a table index then picks the command. The commands share
 * editorState's current layer, keyframe and frame. They usually take an undo snapshot before the
 * first write, mark the project as modified, and rebuild the layer's path before the panels and
 * the canvas show the result. The frame and turns sliders take one snapshot at the press, so a
 * whole hold makes one undo step.
 */
#include "editor/keyframe_commands.h"

#include <cmath>

#include "editor/canvas_points.h"
#include "editor/drag_state.h"
#include "editor/loop_handlers.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/panel_building.h"
#include "editor/panels/refresh.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "editor/screen.h"
#include "editor/session/clipboards.h"
#include "host/tx.h"
#include "host/vreq.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/layer_kinds.h"
#include "model/log.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "render/interpolation.h"
#include "render/keyframe_helpers.h"
#include "render/keyframe_rules.h"
#include "render/layer_sources.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

Keyframe* firstKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }
Keyframe* lastKeyframe(const Layer* layer) { return static_cast<Keyframe*>(lstGetLast(&layer->keyframes)); }
Keyframe* following(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetNext(keyframe)); }
Keyframe* preceding(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetPrev(keyframe)); }

// builtTab alone is not enough: the panel handle has to exist too.
bool isTab(uint32_t tab) { return editorPanels.builtTab == tab && editorPanels.tabUserPanel; }

void refreshTabValue(uint32_t element, uint32_t attribute, int32_t value) {
    // The cast to uint32_t first keeps a negative value to 32 bits: -1 is passed as 0xFFFFFFFF,
    // not sign-extended.
    if (editorPanels.tabUserPanel && element)
        vgChangeElement(editorPanels.tabUserPanel, element, attribute, uintptr_t(uint32_t(value)), 1);
}

// ---- navigation --------------------------------------------------------------

void selectKeyframe(Keyframe* keyframe) {
    Layer* layer = editorState.currentLayer;
    // Stepping past either end of the list gives null here, and the selection then stays as it is.
    if (!keyframe) return;
    editorState.currentKeyframe = keyframe;
    // keyframeFrame and not keyframe->frame, because a path keyframe's frame is found on the
    // layer's path.
    editorState.currentFrame = keyframeFrame(layer, keyframe);
    zoomOutToShow(keyframe);
    refreshToolBar();
    showCurrentFrameOnSlider();
    refreshActiveTab();
    redrawEditorScreen();
}

// 0 when the element was a navigation button.
int navigate(uint32_t element) {
    const EditorPanels& p = editorPanels;
    const bool first = isGadget(element, p.firstKeyframeButton), previous = isGadget(element, p.previousKeyframeButton);
    const bool next = isGadget(element, p.nextKeyframeButton), last = isGadget(element, p.lastKeyframeButton);
    if (!first && !previous && !next && !last) return -1;
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    // Returns 0 even without a layer, as the element was a navigation button. First and last work
    // with no current keyframe; previous and next need one.
    if (!layer) return 0;
    if (first) selectKeyframe(firstKeyframe(layer));
    else if (last) selectKeyframe(lastKeyframe(layer));
    else if (k && previous) selectKeyframe(preceding(k));
    else if (k && next) selectKeyframe(following(k));
    return 0;
}

// ---- adding a keyframe ---------------------------------------------------------

// The size of the layer's source for a crop that starts or ends uncropped:
// the frame for a clip, the picture for a still or an animation, nothing
// for the others. False (logged) when the picture cannot be read.
bool sourceSizeForAdd(const Layer* layer, int16_t* width, int16_t* height) {
    *width = 0;
    *height = 0;
    // Takes over the picture and frees it once the size is read; a null picture is the failure
    // case.
    const auto takeSize = [&](OpImage* picture) {
        if (!picture) {
            LOG_ERROR();
            return false;
        }
        *width = picture->width;
        *height = picture->height;
        opFreeImage(picture);
        return true;
    };
    switch (layer->sourceKind) {
    case SOURCE_CLIP:
        *width = frameWidth;
        *height = frameHeight;
        return true;
    case SOURCE_STILL: return takeSize(txGetOpImage(&layer->still, 1, 0));
    case SOURCE_ANIMATION: {
        bool opened = false;
        return takeSize(firstAnimationPicture(&layer->animation, &opened));
    }
    case SOURCE_COLOUR:
    case SOURCE_TEXT:
    case SOURCE_FILTER: break;
    }
    return true;  // no size, for these kinds and any other
}

// Where a keyframe at `frame` between the timed keyframes prev and next
// goes: after prev, or before the first path keyframe between them whose
// frame on the path is later (before next when none is).
Keyframe* placeAfter(const Layer* layer, Keyframe* prev, Keyframe* next, int32_t frame) {
    if (!hasPathKeyframesBetween(prev, next)) return prev;
    // With path keyframes at frames 12 and 18, frame 15 goes after the one at 12, and frame 19
    // falls through to preceding(next), after the one at 18.
    for (Keyframe* k = following(prev); k && k != next; k = following(k))
        if (k->kind == KEYFRAME_PATH && findNearestPathFrame(layer, k) > frame) return preceding(k);
    return preceding(next);
}

// A timed keyframe at the current frame with the look the layer has there.
void addKeyframeAtCurrentFrame() {
    Layer* layer = editorState.currentLayer;
    const int32_t frame = editorState.currentFrame;
    // The strict limits keep the first and last frame of the layer for the keyframes that stand
    // there, and a single keyframe has no stretch to split.
    if (!layer || lstCount(&layer->keyframes) <= 1 || hasTimedKeyframeAt(layer, frame) || frame <= layer->startFrame ||
        frame >= layer->endFrame)
        return;
    int16_t sourceWidth = 0, sourceHeight = 0;
    // Read before anything is allocated or recorded, so a failure leaves the layer and the undo
    // history alone.
    if (!sourceSizeForAdd(layer, &sourceWidth, &sourceHeight)) return;

    Keyframe* prev = firstKeyframe(layer);
    Keyframe* next = nextTimedKeyframe(prev);
    // Leaves prev as the last timed keyframe before the frame and next as the first one after it:
    // with keyframes at 0, 40 and 100, frame 60 ends with 40 and 100, an offset of 20 in a span of
    // 60.
    while (next && next->frame < frame) {
        prev = next;
        next = nextTimedKeyframe(next);
    }
    // A list that starts with a path keyframe has no usable left end, and a span of zero would
    // divide by zero below.
    if (!next || prev->kind != KEYFRAME_TIMED || next->frame <= prev->frame) return;
    const int32_t span = next->frame - prev->frame, offset = frame - prev->frame;
    const LayerLook look = interpolateKeyframes(prev, next, offset, span, sourceWidth, sourceHeight);
    // The split keeps the angle at every frame (modulo 360) and gives both
    // halves whole, non-negative turn counts.
    const RotationSplit split = splitRotation(*prev, *next, double(offset), double(span));

    // Allocated before the snapshot, so running out of memory leaves no empty undo step.
    Keyframe* added = allocRecordOf<Keyframe>();
    if (!added) return;
    pushUndoSnapshot();
    *added = Keyframe{};
    added->kind = KEYFRAME_TIMED;
    added->frame = frame;
    added->segmentShape = SEGMENT_CURVE;
    added->easeOut = EASE_NONE;
    added->easeIn = EASE_NONE;
    added->keepAspect = prev->keepAspect;
    // A stretch keeps its direction on the earlier keyframe, so the new one takes prev's to go on
    // turning the same way.
    added->rotationDirection = prev->rotationDirection;
    const MotionPath* path = layer->motionPath;
    // The path holds two fields per frame, counted from the layer's start: frame 30 in a layer
    // starting at 10 is field 40. The 64-bit arithmetic keeps the doubling from overflowing.
    const int64_t field = 2 * (int64_t(frame) - layer->startFrame);
    if (path && path->fieldX && path->fieldY && field >= 0 && field < path->fieldCount) {
        added->x = int16_t(std::trunc(path->fieldX[field]));
        added->y = int16_t(std::trunc(path->fieldY[field]));
    } else {
        LOG_WARNING();  // no usable path: on the straight line between the two
        // From x 100 to 200 with offset 20 in a span of 60 this adds 33 and gives 133.
        added->x = int16_t(prev->x + std::trunc(double(next->x - prev->x) / span * offset));
        added->y = int16_t(prev->y + std::trunc(double(next->y - prev->y) / span * offset));
    }
    for (int i = 0; i < 4; ++i) added->crop[i] = look.crop[i];
    added->width = look.width;
    added->height = look.height;
    added->opacity = look.opacity;
    added->rotation = split.angle;
    added->extraTurns = split.turnsAfter;
    // prev's turn count covered the whole stretch; it keeps the part before the new keyframe,
    // which carries the rest. The split had to be computed before this write.
    prev->extraTurns = split.turnsBefore;
    lstInsert(&layer->keyframes, placeAfter(layer, prev, next, frame), added);

    editorState.projectModified = 1;
    editorState.currentKeyframe = added;
    editorState.currentFrame = frame;
    rebuildLayerPath(layer);
    refreshToolBar();
    refreshMotionTab();
    redrawEditorScreen();
}

// A keyframe half way to a neighbour; before or after the layer's first
// keyframe as the user answers.
void addKeyframeBesideCurrent() {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    if (!layer || !k) return;
    int before = 0;
    // Only the list's first keyframe raises the question; for the others before stays 0 and the
    // new keyframe goes after the current one.
    if (!preceding(k)) {
        TextRequestRecord request = {};
        request.title = catalogString(HELP_ADD_KEYFRAME);
        request.text = catalogString(STRING_ADD_WHERE);
        request.firstButton = catalogString(STRING_ADD_BEFORE);
        request.thirdButton = catalogString(STRING_ADD_AFTER);
        request.flags = 0x807;
        request.keys[0] = GUI_KEY_LEFT;
        request.keys[1] = GUI_KEY_ESCAPE;
        request.keys[2] = GUI_KEY_RIGHT;
        // Closing the question without an answer adds nothing, as cancel does.
        if (vreqTextRequest(&request) != 0 || request.answer == 2 || request.answer == 0) return;
        before = request.answer == 1 ? 1 : 0;
    }
    if (insertKeyframe(layer, k, before) == INSERT_REFUSED) showCatalogMessage(STRING_NO_FREE_FRAME);
}

// ---- deleting a keyframe -------------------------------------------------------

void freeHeadPathKeyframes(Layer* layer) {
    // The first keyframe is fetched anew each time, since the free removes it from the list. The
    // walk ends at a timed keyframe or an empty list.
    while (Keyframe* k = firstKeyframe(layer)) {
        if (k->kind != KEYFRAME_PATH) return;
        freeLayerKeyframe(layer, k);
    }
}

// Path keyframes behind the last timed one have no later keyframe to lead to, so they go with the
// one that was deleted.
void freeTailPathKeyframes(Layer* layer) {
    while (Keyframe* k = lastKeyframe(layer)) {
        if (k->kind != KEYFRAME_PATH) return;
        freeLayerKeyframe(layer, k);
    }
}

// Splits into three cases: first timed, last timed, and the rest. In a layer from 0 to 100 with
// timed keyframes at 0, 40 and 100, deleting the first moves 40 to 0, deleting the last moves 40
// to 100, and deleting the middle one moves nothing. This keeps timed keyframes on the layer's
// ends.
void deleteCurrentKeyframe() {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    if (!layer || !k) return;
    const bool timed = k->kind == KEYFRAME_TIMED;
    Keyframe* neighbour = nullptr;
    bool middle = false;
    if (timed && !previousTimedKeyframe(k)) {
        neighbour = nextTimedKeyframe(k);
        if (!neighbour) return;  // a layer keeps its last timed keyframe
        pushUndoSnapshot();
        neighbour->frame = layer->startFrame;
        freeLayerKeyframe(layer, k);  // clears the marks that point at it
        freeHeadPathKeyframes(layer);
    } else if (timed && !nextTimedKeyframe(k)) {
        neighbour = previousTimedKeyframe(k);
        if (!neighbour) return;
        pushUndoSnapshot();
        // The keyframe left becomes the last one, unless it is also the
        // first, which stays on the layer's first frame.
        if (preceding(neighbour)) neighbour->frame = layer->endFrame;
        freeLayerKeyframe(layer, k);
        freeTailPathKeyframes(layer);
    } else {
        pushUndoSnapshot();
        // Found before the free, after which k's links cannot be read. The earlier neighbour is
        // preferred.
        neighbour = preceding(k) ? preceding(k) : following(k);
        freeLayerKeyframe(layer, k);
        middle = true;
    }
    // A straight stretch before the removed keyframe may now run into path
    // keyframes after it.
    normaliseKeyframes(layer);
    // The old pointer names a freed record, so it is replaced before a refresh can read it.
    editorState.currentKeyframe = neighbour;
    if (neighbour && !middle) editorState.currentFrame = neighbour->frame;
    editorState.projectModified = 1;
    // The path first, so that the tab shows a path keyframe's frame on it.
    rebuildLayerPath(layer);
    refreshToolBar();
    refreshMotionTab();
    // Here the neighbour can be a path keyframe, whose frame depends on the path rebuilt above.
    if (middle && neighbour) editorState.currentFrame = keyframeFrame(layer, neighbour);
    redrawEditorScreen();
}

// ---- segment shape, frame and eases ----------------------------------------------

void setStraightSegment(int32_t value) {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    if (!layer || !k) return;
    if (value == 1) {
        Keyframe* next = nextTimedKeyframe(k);
        if (!next) {
            redrawEditorScreen();
            return;
        }
        // A straight stretch holds no path keyframes, so going straight deletes them; the user is
        // asked first, and answer 1 alone goes ahead.
        if (hasPathKeyframesBetween(k, next)) {
            TextRequestRecord request = {};
            request.title = catalogString(HELP_STRAIGHT_SEGMENT);
            request.text = catalogString(STRING_STRAIGHTEN);
            request.flags = 0x43;
            if (vreqTextRequest(&request) != 0) {
                redrawEditorScreen();
                return;
            }
            if (request.answer == 1) {
                pushUndoSnapshot();
                editorState.projectModified = 1;
                k->segmentShape = SEGMENT_STRAIGHT;
                deletePathKeyframesBetween(layer, k, next);
            } else {
                // The click has already ticked the box while the segment stays as it was, so the
                // tick is taken back.
                refreshTabValue(editorPanels.straightSegmentCheckBox, GUI_ATTR_CHECKED, 0);
            }
        } else {
            pushUndoSnapshot();
            editorState.projectModified = 1;
            k->segmentShape = SEGMENT_STRAIGHT;
        }
    } else {
        pushUndoSnapshot();
        editorState.projectModified = 1;
        k->segmentShape = SEGMENT_CURVE;
    }
    rebuildLayerPath(layer);
    redrawEditorScreen();
}

void showSegmentDuration(const Layer* layer, const Keyframe* k) {
    if (nextTimedKeyframe(k)) showFramesText(editorPanels.segmentDurationText, segmentFrames(layer, k));
}

void slideKeyframeFrame(const GuiMessage& message) {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    if (!layer || !k || k->kind != KEYFRAME_TIMED) return;
    // Only a keyframe between two timed ones has a frame of its own to
    // choose, and it stays strictly between them.
    const Keyframe* prev = previousTimedKeyframe(k);
    const Keyframe* next = nextTimedKeyframe(k);
    if (!prev || !next) return;
    int32_t value = message.gadget.value;
    // Between timed keyframes at 10 and 20 the value is held to 11 up to 19.
    if (value <= prev->frame) value = prev->frame + 1;
    if (value >= next->frame) value = next->frame - 1;
    switch (message.gadget.subType) {
    case GUI_SLIDER_PRESS:
        dragState.sliderHeld = 1;
        // The snapshot for the whole hold, taken while the old frame is still in place. Moves
        // during the hold and the release add none.
        pushUndoSnapshot();
        k->frame = value;
        return;
    case GUI_SLIDER_MOVE:
        if (dragState.sliderHeld) {
            // During the hold only the duration text follows; tab and path wait for the release.
            k->frame = value;
            showSegmentDuration(layer, k);
            return;
        }
        // A move without a hold is an edit of its own with its own snapshot, and one that changes
        // nothing leaves no undo step.
        if (value == k->frame) return;
        pushUndoSnapshot();
        editorState.projectModified = 1;
        k->frame = value;
        showSegmentDuration(layer, k);
        refreshMotionTab();
        rebuildLayerPath(layer);
        return;
    case GUI_SLIDER_RELEASE:
        editorState.projectModified = 1;
        dragState.sliderHeld = 0;
        k->frame = value;
        refreshMotionTab();
        rebuildLayerPath(layer);
        return;
    case GUI_SLIDER_CANCEL:
        dragState.sliderHeld = 0;
        dropUndoSnapshot();
        k->frame = value;
        refreshMotionTab();
        return;
    default: return;
    }
}

void setEase(int32_t index, bool leaving) {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    if (!layer || !k) return;
    pushUndoSnapshot();
    editorState.projectModified = 1;
    // The popup's entries are the eases in their order (one for each kind).
    const MotionGadget popup = leaving ? MotionGadget::easeOutPopup : MotionGadget::easeInPopup;
    // The eases start at 1 and the popup at 0, so entry 0 becomes EaseKind 1; withinRow keeps an
    // out-of-range index from turning into an unknown kind.
    const EaseKind ease = EaseKind(withinRow(rowOf(popup), index) + 1);
    if (leaving) k->easeOut = ease;
    else k->easeIn = ease;
    rebuildLayerPath(layer);
}

// ---- the keyframe's look ------------------------------------------------------------

void refitWhenKeepingAspect(const Layer* layer, Keyframe* k) {
    if (k->keepAspect == 1) fitKeyframeToSourceAspect(layer, k);
}

void editCrop() {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    // Taken before the crop editor opens, as that may write into the keyframe; without a result of
    // 1 it is dropped again.
    pushUndoSnapshot();
    if (editKeyframeCrop(layer, k) == 1) {
        editorState.projectModified = 1;
        refitWhenKeepingAspect(layer, k);
        redrawEditorScreen();
    } else {
        dropUndoSnapshot();
    }
}

void takeSourceSize() {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    int16_t sourceWidth = 0, sourceHeight = 0;
    if (getLayerSourceSize(layer, &sourceWidth, &sourceHeight) != 0) return;
    const bool cropped = k->crop[0] != -1;
    const int16_t width = cropped ? int16_t(k->crop[2] - k->crop[0] + 1) : sourceWidth;
    const int16_t height = cropped ? int16_t(k->crop[3] - k->crop[1] + 1) : sourceHeight;
    bool move = false;
    int16_t x = k->x, y = k->y;
    if (sourceWidth == frameWidth && sourceHeight == frameHeight &&
        askCatalogQuestion(HELP_SOURCE_SIZE, STRING_RECENTRE)) {
        // Source and frame pixels coincide: the crop's centre in the frame.
        move = true;
        // A crop from 100 to 299 is 200 wide and has its centre at 100 + 100 = 200.
        x = cropped ? int16_t(k->crop[0] + width / 2) : int16_t(frameWidth / 2);
        y = cropped ? int16_t(k->crop[1] + height / 2) : int16_t(frameHeight / 2);
    }
    // Comes after the size lookup and the question, so a source that cannot be read leaves no undo
    // step.
    pushUndoSnapshot();
    editorState.projectModified = 1;
    k->width = width;
    k->height = height;
    if (move) {
        k->x = x;
        k->y = y;
    }
    redrawEditorScreen();
}

void setKeepAspect(int32_t value) {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    pushUndoSnapshot();
    if (value == 0) {
        k->keepAspect = 0;
    } else {
        k->keepAspect = 1;
        fitKeyframeToSourceAspect(layer, k);
    }
    editorState.projectModified = 1;
    redrawEditorScreen();
}

void fillFrame() {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    pushUndoSnapshot();
    // x and y are the keyframe's centre, so half the frame goes with the full frame size to cover
    // it.
    k->x = int16_t(frameWidth / 2);
    k->y = int16_t(frameHeight / 2);
    k->width = frameWidth;
    k->height = frameHeight;
    // The full frame size is set first and then fitted, for kinds with an aspect of their own and
    // only while the keyframe keeps it.
    if (layerKindFacts(layer->sourceKind).hasOwnAspect) refitWhenKeepingAspect(layer, k);
    editorState.projectModified = 1;
    rebuildLayerPath(layer);
    redrawEditorScreen();
}

// The functions for opacity and rotation only read and write the field. The slider protocol calls
// them through LiveSlider and does the drawing, so a write draws nothing here.
int32_t storedOpacity() { return opacityPercent(editorState.currentKeyframe->opacity); }
void writeOpacity(int32_t percent) {
    const int32_t clamped = withinRow(rowOf(KeyframeGadget::opacitySlider), percent);
    // Percent to 0..255 in whole numbers: 50 gives 127 and 100 gives 255.
    editorState.currentKeyframe->opacity = uint32_t(clamped * 255 / 100);
}
int32_t storedRotation() { return wholeDegrees(editorState.currentKeyframe->rotation); }
void writeRotation(int32_t degrees) { editorState.currentKeyframe->rotation = double(degrees); }

void setRotationDirection(int32_t index) {
    pushUndoSnapshot();
    editorState.projectModified = 1;
    // Popup entries count from 0 and directions from 1, hence the added 1 after clamping.
    editorState.currentKeyframe->rotationDirection =
        RotationDirection(withinRow(rowOf(KeyframeGadget::rotationDirectionPopup), index) + 1);
    redrawEditorScreen();
}

void slideTurns(const GuiMessage& message) {
    Keyframe* k = editorState.currentKeyframe;
    const int32_t value = message.gadget.value;
    const uint32_t turns = uint32_t(withinRow(rowOf(KeyframeGadget::turnsSlider), value));
    // The turns change nothing on the canvas: nothing is drawn.
    switch (message.gadget.subType) {
    // Follows the same protocol as slideKeyframeFrame: one snapshot at the press, plain writes
    // during the hold, the modified flag at the release.
    case GUI_SLIDER_PRESS:
        dragState.sliderHeld = 1;
        pushUndoSnapshot();
        k->extraTurns = turns;
        return;
    case GUI_SLIDER_MOVE:
        if (dragState.sliderHeld) {
            k->extraTurns = turns;
            return;
        }
        if (turns == k->extraTurns) return;
        pushUndoSnapshot();
        editorState.projectModified = 1;
        k->extraTurns = turns;
        return;
    case GUI_SLIDER_RELEASE:
        dragState.sliderHeld = 0;
        editorState.projectModified = 1;
        k->extraTurns = turns;
        return;
    case GUI_SLIDER_CANCEL:
        dragState.sliderHeld = 0;
        dropUndoSnapshot();
        k->extraTurns = turns;
        return;
    default: return;
    }
}

void copyKeyframe() {
    const Keyframe* k = editorState.currentKeyframe;
    KeyframeClipboard& c = keyframeClipboard;
    // Values are copied and not the pointer, so the clipboard outlives the keyframe. Frame,
    // segment shape and eases are left out.
    c.valid = 1;
    c.x = k->x;
    c.y = k->y;
    // An uncropped edge of -1 is held as 65535 and turns back into -1 on pasting.
    for (int i = 0; i < 4; ++i) c.crop[i] = uint16_t(k->crop[i]);
    c.width = k->width;
    c.height = k->height;
    c.keepAspect = k->keepAspect;
    c.opacity = k->opacity;
    c.rotation = k->rotation;
    c.rotationDirection = k->rotationDirection;
    c.extraTurns = k->extraTurns;
    // Enabled right away, since the tab may have been built while the clipboard was still empty.
    if (editorPanels.tabUserPanel && editorPanels.pasteKeyframeButton)
        vgEnableElement(editorPanels.tabUserPanel, editorPanels.pasteKeyframeButton);
}

void pasteKeyframe() {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    const KeyframeClipboard& c = keyframeClipboard;
    if (!c.valid) return;
    const int parts = askPasteKeyframeParts(layer);
    if (parts == 0) return;
    editorState.projectModified = 1;
    pushUndoSnapshot();
    if (parts & PASTE_POSITION) {
        k->x = c.x;
        k->y = c.y;
    }
    if (parts & PASTE_CROP) {
        for (int i = 0; i < 4; ++i) k->crop[i] = int16_t(c.crop[i]);
        // The crop may come from a layer with another source size, so it is checked against this
        // one.
        validateKeyframeCrop(layer, k);
    }
    if (parts & PASTE_SIZE) {
        k->width = c.width;
        k->height = c.height;
    }
    if (parts & PASTE_KEEP_ASPECT) k->keepAspect = c.keepAspect;
    if (parts & PASTE_OPACITY) k->opacity = c.opacity;
    if (parts & PASTE_ROTATION) {
        k->rotation = c.rotation;
        k->rotationDirection = c.rotationDirection;
        k->extraTurns = c.extraTurns;
    }
    // Runs after the parts are written, so it sees a pasted size and a pasted keepAspect,
    // whichever parts were chosen.
    refitWhenKeepingAspect(layer, k);
    refreshKeyframeTab();
    rebuildLayerPath(layer);
    redrawEditorScreen();
}

// The motion tab's gadget `element`: 0 when it acted, -1 for the durations
// (texts that send nothing) and for an element of none of them.
int handleMotionTabGadget(EditorLoop& loop, const GuiMessage& message, uint32_t element) {
    const int index = gadgetIndex(editorPanels, motionTabHandles, element);
    if (index < 0) return -1;
    const int32_t value = message.gadget.value;
    using G = MotionGadget;
    switch (G(index)) {
    case G::layerStartSlider: slideRangeEnd(message, true); break;
    case G::layerEndSlider: slideRangeEnd(message, false); break;
    case G::layerDurationText:
    case G::segmentDurationText: return -1;
    case G::movePathButton:
        if (editorState.currentLayer && editorState.currentKeyframe) startDrag(loop, DragKind::PathMove, 1);
        break;
    case G::transformPathButton: transformPath(); break;
    case G::copyKeyframesButton:
        if (editorState.currentLayer) startLayerPick(loop);
        break;
    case G::resetPathButton: resetPath(); break;
    case G::addKeyframeButton:
        // In time mode the current frame decides where the keyframe goes; in the other modes it is
        // placed beside the current keyframe.
        if (editorState.editorMode == MODE_TIME) addKeyframeAtCurrentFrame();
        else addKeyframeBesideCurrent();
        break;
    case G::deleteKeyframeButton: deleteCurrentKeyframe(); break;
    case G::moveKeyframeButton:
        if (editorState.currentLayer && editorState.currentKeyframe) startDrag(loop, DragKind::KeyframeMove, 1);
        break;
    case G::straightSegmentCheckBox: setStraightSegment(value); break;
    case G::keyframeFrameSlider: slideKeyframeFrame(message); break;
    case G::easeOutPopup: setEase(value, true); break;
    case G::easeInPopup: setEase(value, false); break;
    }
    return 0;
}

// The keyframe tab's gadget `element`: always taken (0).
int handleKeyframeTabGadget(EditorLoop& loop, const GuiMessage& message, uint32_t element) {
    Layer* layer = editorState.currentLayer;
    Keyframe* k = editorState.currentKeyframe;
    const int index = gadgetIndex(editorPanels, keyframeTabHandles, element);
    // The commands below use the current layer and keyframe without testing them, so this test has
    // to come first.
    if (!layer || !k || index < 0) return 0;
    using G = KeyframeGadget;
    const G gadget = G(index);
    // A path keyframe has a position only.
    if (gadget != G::positionButton && k->kind != KEYFRAME_TIMED) return 0;
    const int32_t value = message.gadget.value;
    switch (gadget) {
    case G::positionButton: startDrag(loop, DragKind::KeyframeMove, 1); break;
    case G::cropButton: editCrop(); break;
    case G::sourceSizeButton: takeSourceSize(); break;
    case G::resizeButton: startDrag(loop, DragKind::Resize, 1); break;
    case G::keepAspectCheckBox: setKeepAspect(value); break;
    case G::rotateButton: startDrag(loop, DragKind::Rotation, 1); break;
    case G::fullFrameButton: fillFrame(); break;
    case G::opacitySlider: runLiveSlider(loop, message, LiveSlider{storedOpacity, writeOpacity, 0}); break;
    case G::rotationSlider: runLiveSlider(loop, message, LiveSlider{storedRotation, writeRotation, 1}); break;
    case G::rotationDirectionPopup: setRotationDirection(value); break;
    case G::turnsSlider: slideTurns(message); break;
    case G::copyKeyframeButton: copyKeyframe(); break;
    case G::pasteKeyframeButton: pasteKeyframe(); break;
    }
    return 0;
}

}  // namespace

void showFramesText(uint32_t element, int32_t frames) {
    // Lets callers pass an element that was not built (0) or call with no tab open.
    if (!editorPanels.tabUserPanel || !element) return;
    char16_t text[64] = {};
    vgSliderCallbackFramesTime(frames, text);
    vgChangeElement(editorPanels.tabUserPanel, element, GUI_ATTR_TEXT, reinterpret_cast<uintptr_t>(text), 1);
}

int handleKeyframeGadget(EditorLoop& loop, const GuiMessage& message) {
    const uint32_t element = uint32_t(message.gadget.element);
    switch (gadgetGroupOf(editorPanels, element)) {
    case GadgetGroup::KeyframeButtons: return navigate(element);
    case GadgetGroup::MotionTab:
        // Elements of a tab that is not the one built are refused with -1, so no command runs for
        // a panel that is gone.
        if (!isTab(TAB_MOTION)) return -1;
        return handleMotionTabGadget(loop, message, element);
    case GadgetGroup::KeyframeTab: return isTab(TAB_KEYFRAME) ? handleKeyframeTabGadget(loop, message, element) : -1;
    default: return -1;
    }
}
