/*
 * Carries out the gadgets of the extras tab, from display settings and archives to the two marks
 * on a layer and the operation between them. handleExtrasTabGadget turns the message's element
 * into a gadget index and calls one command, which usually works on editorState's current layer
 * and keyframe. The between-marks operation asks for its settings first, finds the range in list
 * order, and then either frees the keyframes inside it or interpolates them. Both ways take an
 * undo snapshot before the first keyframe changes, and the layer's path is rebuilt once at the
 * end.
 */
#include "editor/extras_commands.h"

#include <cmath>

#include "editor/loop_handlers.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/refresh.h"
#include "editor/panels/settings_dialogs.h"
#include "editor/panels/tab_rows.h"
#include "editor/screen.h"
#include "host/lst.h"
#include "host/res.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "model/archive_save.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/motion_path.h"
#include "model/previous_archives.h"
#include "model/state.h"
#include "plugin/archive_load.h"
#include "render/keyframe_helpers.h"
#include "render/layer_sources.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

constexpr uint32_t METER_FLAGS = 6;
// Written to all four edges of a keyframe without crop, while the tests look at crop[0] alone.
constexpr int16_t NO_CROP = -1;
constexpr uint32_t MOST_EXTRA_TURNS = 10;

Keyframe* nextKeyframe(const Keyframe* keyframe) { return static_cast<Keyframe*>(lstGetNext(keyframe)); }

// The keyframes from the earlier mark to the later one, both included.
struct MarkedRange {
    Keyframe* start = nullptr;
    Keyframe* end = nullptr;
    uint32_t count = 0;
};

// The range, or one with no start when the marks do not make one. The
// range is handed back by value: nothing outside holds its address.
MarkedRange findMarkedRange(const Layer* layer) {
    if (!layer->markA || !layer->markB || layer->markA == layer->markB) return {};
    Keyframe* start = nullptr;
    uint32_t count = 0;
    // Either mark may come first in the list: the first one met becomes the start, the second one
    // ends the walk. With two keyframes between the marks the count goes 1, 2, 3, 4, so both marks
    // are in it.
    for (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); k; k = nextKeyframe(k)) {
        const bool marked = k == layer->markA || k == layer->markB;
        if (start) ++count;
        if (!marked) continue;
        if (!start) {
            start = k;
            count = 1;
            continue;
        }
        return MarkedRange{start, k, count};
    }
    return {};
}

// The keyframes strictly between start and end are freed; start becomes current.
void deleteBetween(Layer* layer, Keyframe* start, const Keyframe* end) {
    // Neighbouring marks have nothing between them, so no snapshot is taken and the project is not
    // marked modified.
    if (nextKeyframe(start) == end) return;
    pushUndoSnapshot();
    editorState.projectModified = 1;
    for (Keyframe* k = nextKeyframe(start); k && k != end;) {
        // The next pointer is read before k is freed, as the free takes k's links with it.
        Keyframe* next = nextKeyframe(k);
        freeLayerKeyframe(layer, k);
        k = next;
    }
    // The current keyframe may have been one of those freed; start is sure to be left.
    editorState.currentKeyframe = start;
    editorState.currentFrame = start->frame;
}

// Rounds odd values down, negative ones too: 7 gives 6 and -3 gives -4.
int16_t lowerToEven(int value) { return int16_t(value & 1 ? value - 1 : value); }

// A crop's four edges as doubles; a keyframe without crop counts as the
// whole source.
void cropEdges(const Keyframe* keyframe, int16_t sourceWidth, int16_t sourceHeight, double edges[4]) {
    if (keyframe->crop[0] == NO_CROP) {
        edges[0] = 0;
        edges[1] = 0;
        edges[2] = sourceWidth - 1;
        edges[3] = sourceHeight - 1;
        return;
    }
    for (int i = 0; i < 4; ++i) edges[i] = keyframe->crop[i];
}

// Crop edges made by interpolation: left and top even, width and height
// even and at least 2, as every crop the editor makes.
void setEvenCrop(Keyframe* keyframe, const double edges[4]) {
    for (int axis = 0; axis < 2; ++axis) {
        // Edges 11.7 and 50.9 give low 10 and a size of 50 - 10 + 1 = 41, lowered to 40, so the
        // crop runs from 10 to 49.
        const int low = lowerToEven(int(std::trunc(edges[axis])));
        int size = lowerToEven(int(std::trunc(edges[axis + 2])) - low + 1);
        if (size < 2) size = 2;
        keyframe->crop[axis] = int16_t(low);
        keyframe->crop[axis + 2] = int16_t(low + size - 1);
    }
}

double normalisedAngle(double angle) {
    if (!std::isfinite(angle)) return angle;
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0.
    if (angle >= 360.0) angle -= 360.0;
    return angle;
}

void interpolateBetween(Layer* layer, const MarkedRange& range, uint32_t bits, uint32_t directionIndex,
                        uint32_t extraTurns) {
    Keyframe* S = range.start;
    Keyframe* E = range.end;
    // The marks are distinct timed keyframes in frame order; anything else
    // gives no frame distance to interpolate over.
    if (S->kind != KEYFRAME_TIMED || E->kind != KEYFRAME_TIMED || E->frame <= S->frame) return;
    // Above zero after the frame test, so the divisions below are defined.
    const double D = double(E->frame) - double(S->frame);

    MeterRecord meter = {};
    static const char16_t noText[] = u"";
    meter.title = resGetString(renderTables.stringCatalog, STRING_INTERPOLATE_METER);
    meter.text = nullptr;
    meter.width = uint16_t(2 * vgConvertWidth(4) + vgTextLength(noText));
    // One step for each keyframe from mark to mark, path keyframes included, to match the updates
    // in the loop.
    meter.steps = range.count;
    meter.flags = METER_FLAGS;
    const bool meterOpen = vreqOpenMeter(&meter) == 0;

    // Rates are per frame, not per keyframe, so unevenly spaced keyframes still lie on one
    // straight change. They are taken before the loop writes anything.
    const double xRate = (E->x - S->x) / D, yRate = (E->y - S->y) / D;
    const double widthRate = (E->width - S->width) / D, heightRate = (E->height - S->height) / D;
    // Opacity is unsigned, so both values become doubles before the subtraction; a falling opacity
    // would otherwise wrap round.
    const double opacityRate = (double(E->opacity) - double(S->opacity)) / D;
    // Crops need the source's size where a mark has none; without it the
    // crops between are left as they are. Two marks without crop leave the
    // keyframes between without crop too.
    bool cropping = (bits & BETWEEN_CROP) != 0;
    bool cropNone = false;
    double cropStart[4] = {}, cropRate[4] = {};
    if (cropping) {
        int16_t sourceWidth = 0, sourceHeight = 0;
        const bool whole = S->crop[0] == NO_CROP || E->crop[0] == NO_CROP;
        if (S->crop[0] == NO_CROP && E->crop[0] == NO_CROP) {
            cropNone = true;
        } else if (whole && getLayerSourceSize(layer, &sourceWidth, &sourceHeight) != 0) {
            cropping = false;
        } else {
            double cropEnd[4];
            cropEdges(S, sourceWidth, sourceHeight, cropStart);
            cropEdges(E, sourceWidth, sourceHeight, cropEnd);
            for (int i = 0; i < 4; ++i) cropRate[i] = (cropEnd[i] - cropStart[i]) / D;
        }
    }
    const double r0 = S->rotation, r1 = E->rotation;
    double total;
    // From 350 to 10 the way up is 360 - 350 + 10 = 20, or 380 with one extra turn; in the other
    // direction, 10 to 350 gives -20 or -380. Equal angles without extra turns give no rotation.
    if (directionIndex == 0) total = (r1 >= r0 ? r1 - r0 : 360.0 - r0 + r1) + 360.0 * extraTurns;
    else total = (r0 >= r1 ? r1 - r0 : -(360.0 - r1 + r0)) - 360.0 * extraTurns;
    const double rotationRate = total / D;
    const RotationDirection direction = directionIndex == 0 ? ROTATE_INCREASING : ROTATE_DECREASING;

    editorState.projectModified = 1;
    pushUndoSnapshot();

    uint32_t step = 0;
    for (Keyframe* k = S;; k = nextKeyframe(k)) {
        if (meterOpen) vreqUpdateMeter(&meter, 3, ++step);
        if (k == S || k == E) {
            if (bits & BETWEEN_ROTATION) {
                // Old extra turns are cleared here and counted again below from the angles;
                // otherwise the new ones would be added on top.
                k->extraTurns = 0;
                if (k == S) k->rotationDirection = direction;
                // Left beyond 360 for now: a start of 350 and a total of 380 give 730, and the
                // turn count needs that full distance.
                if (k == E) k->rotation = r0 + total;
            }
            if (k == E) break;
            continue;
        }
        if (k->kind != KEYFRAME_TIMED) continue;
        const double t = double(k->frame) - double(S->frame);
        if (bits & BETWEEN_SIZE) {
            // From 100 to 200 over 8 frames, frame 3 gives 137.5, cut to 137 and lowered to 136.
            k->width = lowerToEven(int(std::trunc(S->width + t * widthRate)));
            k->height = lowerToEven(int(std::trunc(S->height + t * heightRate)));
        }
        if (bits & BETWEEN_OPACITY) k->opacity = uint32_t(std::trunc(S->opacity + t * opacityRate));
        if (cropping) {
            if (cropNone) {
                for (int16_t& edge : k->crop) edge = NO_CROP;
            } else {
                double edges[4];
                for (int i = 0; i < 4; ++i) edges[i] = cropStart[i] + t * cropRate[i];
                setEvenCrop(k, edges);
            }
        }
        if (bits & BETWEEN_ROTATION) {
            k->extraTurns = 0;
            k->rotation = r0 + t * rotationRate;
            k->rotationDirection = direction;
        }
        if (bits & BETWEEN_POSITION) {
            k->x = int16_t(std::trunc(S->x + t * xRate));
            k->y = int16_t(std::trunc(S->y + t * yRate));
        }
        if (bits & BETWEEN_KEEP_ASPECT) k->keepAspect = S->keepAspect;
        // Comes after the size and the copied flag, so a keepAspect taken over from S already
        // counts and the fit works on the interpolated size.
        if (k->keepAspect == 1) fitKeyframeToSourceAspect(layer, k);
    }

    // Whole turns between two neighbours become the earlier one's extra
    // turns, counted in either direction (a decreasing stretch of more than
    // a turn need not reach -360 when it starts above 0).
    for (Keyframe* p = S; p && p != E;) {
        Keyframe* q = nextTimedKeyframe(p);
        if (!q) break;
        // From 350 to 10 with three extra turns and one keyframe half way, the unwrapped angles
        // are 350, 900 and 1450: each step of 550 holds one whole turn.
        const double turns = std::trunc(std::fabs(q->rotation - p->rotation) / 360.0);
        if (turns >= 1 && std::isfinite(turns)) {
            // The cap is applied before the cast, since a huge double does not fit uint32_t.
            const uint32_t sum = p->extraTurns + uint32_t(turns > MOST_EXTRA_TURNS ? MOST_EXTRA_TURNS : turns);
            p->extraTurns = sum > MOST_EXTRA_TURNS ? MOST_EXTRA_TURNS : sum;
        }
        p = q;
    }
    // Only after the turns are counted may the angles be brought below 360. S is left out because
    // its own angle was never changed.
    for (Keyframe* k = nextKeyframe(S); k; k = nextKeyframe(k)) {
        if (k->kind == KEYFRAME_TIMED) k->rotation = normalisedAngle(k->rotation);
        if (k == E) break;
    }
    if (meterOpen) vreqCloseMeter(&meter);
}

void runBetweenMarks() {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    uint32_t directionIndex = 0, extraTurns = 0;
    const uint32_t bits = askBetweenMarks(layer, directionIndex, extraTurns);
    if (bits == 0) return;
    applyBetweenMarks(layer, bits, directionIndex, extraTurns);
}

void showEveryLayerAs(uint32_t picture) {
    pushUndoSnapshot();
    editorState.projectModified = 1;
    for (Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers)); layer;
         layer = static_cast<Layer*>(lstGetNext(layer)))
        layer->showPictureOnCanvas = picture;
    redrawEditorScreen();
}

void afterArchiveLoad() {
    // Paths first, so the tab and the canvas are refreshed from rebuilt ones.
    rebuildAllPaths();
    refreshToolBar();
    refreshActiveTab();
    redrawEditorScreen();
}

void loadArchive() {
    switch (askLoadArchiveKind()) {
    case ARCHIVE_COMPOSITION: {
        const int mode = askCompositionLoadMode();
        if (mode == 0) return;
        loadCompositionArchive(CompositionLoadMode(mode));
        afterArchiveLoad();
        return;
    }
    case ARCHIVE_MOVEMENT: {
        const int mode = askMovementLoadMode();
        // Answers 1 and 2 become the flags 0 and 1; another answer loads nothing.
        if (mode == 1) loadMovementArchive(editorState.currentLayer, 0);
        if (mode == 2) loadMovementArchive(editorState.currentLayer, 1);
        afterArchiveLoad();
        return;
    }
    default: return;
    }
}

void runArchives() {
    ArchivesRequestRecord request = {};
    request.mode = 0;
    if (vreqArchivesRequest(&request) != 0) return;
    switch (request.choice) {
    case ARCHIVES_LOAD: loadArchive(); return;
    case ARCHIVES_SAVE:
        switch (askSaveArchiveKind()) {
        case ARCHIVE_COMPOSITION: saveCompositionArchive(); return;
        case ARCHIVE_MOVEMENT:
            if (editorState.currentLayer) saveMovementArchive(editorState.currentLayer);
            return;
        default: return;
        }
    case ARCHIVES_DELETE:
        switch (askDeleteArchiveKind()) {
        case ARCHIVE_COMPOSITION: deleteCompositionArchive(); return;
        case ARCHIVE_MOVEMENT: deleteMovementArchive(); return;
        default: return;
        }
    default: return;
    }
}

// The member pointer picks markA or markB, so both pairs of buttons share one function.
void setMark(Keyframe* Layer::*mark, int32_t value) {
    Layer* layer = editorState.currentLayer;
    if (!layer) return;
    // Marks are timed keyframes only (the set buttons are off for path keyframes).
    Keyframe* keyframe = editorState.currentKeyframe;
    // Any value but 1 clears the mark, and so does setting it with no timed keyframe current.
    layer->*mark = value == 1 && keyframe && keyframe->kind == KEYFRAME_TIMED ? keyframe : nullptr;
    refreshExtrasTab();
}

void goToMark(Keyframe* Layer::*mark) {
    Layer* layer = editorState.currentLayer;
    if (!layer || !(layer->*mark)) return;
    Keyframe* keyframe = layer->*mark;
    editorState.currentKeyframe = keyframe;
    // The frame shown follows the keyframe, as for every other selection.
    if (keyframe->kind == KEYFRAME_TIMED) editorState.currentFrame = keyframe->frame;
    redrawEditorScreen();
    refreshToolBar();
    refreshExtrasTab();
}

}  // namespace

void applyBetweenMarks(Layer* layer, uint32_t bits, uint32_t directionIndex, uint32_t extraTurns) {
    if (!layer || bits == 0) return;
    const MarkedRange range = findMarkedRange(layer);
    if (!range.start) return;
    // Deletion has to be the only bit; together with others it falls to the interpolation, which
    // ignores it.
    if (bits == BETWEEN_DELETE) deleteBetween(layer, range.start, range.end);
    else interpolateBetween(layer, range, bits, directionIndex, extraTurns);
    refreshExtrasTab();
    refreshToolBar();
    rebuildLayerPath(layer);
    redrawEditorScreen();
}

int handleExtrasTabGadget(EditorLoop&, const GuiMessage& message) {
    // The index is used as an ExtrasGadget, so extrasTabHandles has to list the handles in the
    // order of that enum.
    const int index = gadgetIndex(editorPanels, extrasTabHandles, uint32_t(message.gadget.element));
    if (index < 0) return -1;
    const int32_t value = message.gadget.value;
    switch (ExtrasGadget(index)) {
    case ExtrasGadget::snapSettingsButton: editSnapSettings(); break;
    case ExtrasGadget::layerNumbersButton:
        // A display setting: no undo snapshot, the project stays unmodified.
        project.showLayerNumbers = value ? 1 : 0;
        redrawEditorScreen();
        break;
    case ExtrasGadget::allPicturesButton: showEveryLayerAs(1); break;
    case ExtrasGadget::allOutlinesButton: showEveryLayerAs(0); break;
    case ExtrasGadget::archivesButton: runArchives(); break;
    case ExtrasGadget::importArchivesButton: importPreviousArchives(); break;
    case ExtrasGadget::setMarkAButton: setMark(&Layer::markA, value); break;
    case ExtrasGadget::goToMarkAButton: goToMark(&Layer::markA); break;
    case ExtrasGadget::setMarkBButton: setMark(&Layer::markB, value); break;
    case ExtrasGadget::goToMarkBButton: goToMark(&Layer::markB); break;
    case ExtrasGadget::betweenMarksButton: runBetweenMarks(); break;
    }
    return 0;
}
