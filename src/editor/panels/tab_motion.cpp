#include <algorithm>

#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/motion_path.h"
#include "model/state.h"
#include "render/keyframe_helpers.h"
#include "render/path/path_build.h"

namespace {
// The add button in time mode: only strictly inside the layer's range, away
// from a timed keyframe, on a layer with more than one keyframe.
bool canAddAtFrame(const Layer* layer) {
    const int32_t f = editorState.currentFrame;
    return layer && lstCount(&layer->keyframes) != 1 && hasTimedKeyframeAt(layer, f) != 1 &&
           layer->startFrame < f && f < layer->endFrame;
}
}  // namespace

bool motionTabAddEnabledAtBuild(const Layer* layer) {
    if (editorState.editorMode == MODE_TIME) return canAddAtFrame(layer);
    if (editorState.editorMode == MODE_LAYERS) return layer != nullptr;
    return true;
}

bool motionTabAddEnabledAtRefresh(const Layer* layer) {
    if (editorState.editorMode == MODE_LAYERS) return layer != nullptr;
    return editorState.editorMode == MODE_TIME && canAddAtFrame(layer);
}

void buildMotionTab(TabBuild& t) {
    MotionTabGadgets& p = editorPanels;
    const PanelUnits& u = t.u;
    const Layer* layer = t.layer;
    const Keyframe* k = t.keyframe;
    const bool locked = t.noLayer || t.timeMode;
    // Without a current keyframe the keyframe's gadgets have nothing to show.
    const bool keyLocked = locked || !k;
    const bool pathKey = k && k->kind == KEYFRAME_PATH;
    const bool first = isFirstKeyframe(k), last = isLastKeyframe(k);
    const int32_t lastFrame = int32_t(effectLength) - 1;

    const int x1 = evenUp(labelColumnWidth(u, {STRING_STARTS_AT, STRING_ENDS_AT, STRING_DURATION}) + u.W2) + u.W2;
    const int sliderWidth = 8 * u.G + 7 * u.W2;
    t.timeDisplay(true);
    p.layerStartSlider = t.slider(x1, t.row(1), sliderWidth, 0, lastFrame - 1, locked ? 0 : layer->startFrame,
                                  catalogString(STRING_STARTS_AT), u"%ld", locked, 'i', t.extension);
    p.layerEndSlider = t.slider(x1, t.row(2), sliderWidth, 1, lastFrame, locked ? 0 : layer->endFrame,
                                catalogString(STRING_ENDS_AT), u"%ld", locked, 'o', t.extension);
    t.timeDisplay(false);
    char16_t text[32] = u" ";
    if (!locked) timeText(layer->endFrame - layer->startFrame + 1, text);
    const int durationWidth = 4 * u.G + 3 * u.W2;
    p.layerDurationText = vgAddTextGadget(t.panel, x1, t.row(3), durationWidth, u.R, text, disabledIf(locked),
                                          t.caption(catalogString(STRING_DURATION)));
    t.caption(nullptr);
    int bx = x1 + durationWidth + u.W2;
    p.movePathButton = t.imageButton(bx, t.row(3), u.G, catalogImage(PICTURE_POSITION), disabledIf(locked),
                                     key('p', GUI_MOD_CTRL | GUI_MOD_SHIFT2), HELP_MOVE_PATH);
    bx += u.G + u.W2;
    p.transformPathButton = t.imageButton(bx, t.row(3), u.G, catalogImage(PICTURE_TRANSFORM), disabledIf(locked),
                                          key('m', GUI_MOD_ALT2), HELP_TRANSFORM_PATH);
    bx += u.G + u.W2;
    p.copyKeyframesButton =
        t.imageButton(bx, t.row(3), u.G, catalogImage(PICTURE_DUPLICATE),
                      disabledIf(locked || lstCount(&project.layers) == 1), 'c', HELP_COPY_KEYFRAMES);
    bx += u.G + u.W2;
    p.resetPathButton = t.imageButton(bx, t.row(3), u.G, catalogImage(PICTURE_DELETE), disabledIf(locked),
                                      key(GUI_KEY_BACKSPACE, GUI_MOD_CTRL), HELP_RESET_PATH);

    // The second column: the current keyframe.
    const int x2 = t.line(x1 + sliderWidth + u.W6);
    p.addKeyframeButton =
        t.imageButton(x2, t.row(1), u.G, catalogImage(PICTURE_ADD), disabledIf(!motionTabAddEnabledAtBuild(layer)),
                      GUI_KEY_INSERT, HELP_ADD_KEYFRAME);
    const bool timedAlone = k && k->kind == KEYFRAME_TIMED && countTimedKeyframes(layer) < 2;
    p.deleteKeyframeButton =
        t.imageButton(x2 + u.G + u.W2, t.row(1), u.G, catalogImage(PICTURE_DELETE), disabledIf(keyLocked || timedAlone),
                      GUI_KEY_BACKSPACE, HELP_DELETE_KEYFRAME);
    p.moveKeyframeButton = t.imageButton(x2 + 2 * (u.G + u.W2), t.row(1), u.G, catalogImage(PICTURE_POSITION),
                                         disabledIf(keyLocked), 'p', HELP_MOVE_KEYFRAME);
    p.straightSegmentCheckBox =
        t.checkBox(x2 + 3 * (u.G + u.W2), t.row(1), u.G, k && k->segmentShape == SEGMENT_STRAIGHT ? 1 : 0,
                   disabledIf(keyLocked || pathKey || last), 'd', HELP_STRAIGHT_SEGMENT);

    const int u2 = x2 + std::max(4 * (u.G + u.W2), labelColumnWidth(u, {STRING_EASE, STRING_DURATION}) + 2 * u.W2);
    const int rightWidth = t.panelWidth - u2;
    int32_t minimum = 0, maximum = lastFrame, value = 0;
    bool frameLocked = true;
    if (!keyLocked && pathKey) {
        minimum = layer->startFrame, maximum = layer->endFrame, value = findNearestPathFrame(layer, k);
    } else if (!keyLocked && (first || last)) {
        minimum = layer->startFrame, maximum = layer->endFrame, value = k->frame;
    } else if (!keyLocked) {
        keyframeFrameRange(k, &minimum, &maximum);
        value = k->frame;
        frameLocked = false;
    }
    t.timeDisplay(true);
    p.keyframeFrameSlider =
        t.slider(u2, t.row(1), rightWidth, minimum, maximum, value, nullptr, u"%ld", frameLocked, 't', t.extension);
    t.timeDisplay(false);

    const bool segmentLocked = keyLocked || last || pathKey;
    char16_t segment[32] = u" ";
    if (!segmentLocked) timeText(segmentFrames(layer, k), segment);
    p.segmentDurationText =
        vgAddTextGadget(t.panel, u2, t.row(2), rightWidth, u.R, segment, GUI_TEXT_READ_ONLY | disabledIf(segmentLocked),
                        t.caption(catalogString(STRING_DURATION)));
    t.caption(nullptr);

    int easeWidth = rightWidth / 2 - u.W2;
    easeWidth -= easeWidth & 1;
    const bool outLocked = keyLocked || pathKey || last, inLocked = keyLocked || pathKey || first;
    p.easeOutPopup = addTextPopup(t.panel, u2, t.row(3), easeWidth, u.R,
                                  {STRING_EASE_LINEAR, STRING_EASE_GENTLE, STRING_EASE_MEDIUM, STRING_EASE_STRONG},
                                  outLocked ? 0 : k->easeOut - 1, catalogString(STRING_EASE), disabledIf(outLocked));
    t.keyAndHelp(p.easeOutPopup, 'v', 0);
    const int inX = u2 + easeWidth + u.W2;
    p.easeInPopup = addTextPopup(t.panel, inX, t.row(3), t.panelWidth - inX, u.R,
                                 {STRING_EASE_LINEAR, STRING_EASE_GENTLE, STRING_EASE_MEDIUM, STRING_EASE_STRONG},
                                 inLocked ? 0 : k->easeIn - 1, nullptr, disabledIf(inLocked));
    t.keyAndHelp(p.easeInPopup, 'w', 0);
}
