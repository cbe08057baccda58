// A slider held while other messages arrive: a message that acts (another
// gadget, a key that presses one, a click) first finishes the hold as its
// release would, on the layer and keyframe it was pressed for; the slider's
// own reports and what does nothing during a hold (key presses and releases
// outside a drag, pointer moves) leave it held.
#include <functional>

#include "editor/command_fixture.h"
#include "model/project.h"
#include "render/undo_history.h"

namespace {

constexpr uint16_t PRESS = 1, MOVE = 2, RELEASE = 3, CANCEL = 4;

GuiMessage keyMessage(uint16_t code, bool released) {
    GuiMessage m = {};
    m.type = GUI_MSG_KEY;
    m.key.code = code;
    m.key.qualifier = released ? GUI_KEY_RELEASED : 0;
    return m;
}

GuiMessage pointerMove(int16_t x, int16_t y) {
    GuiMessage m = {};
    m.type = GUI_MSG_POINTER_MOVE;
    m.move.x = uint16_t(x);
    m.move.y = uint16_t(y);
    return m;
}

// The frames of the layer's keyframes, "0 10 24".
std::string framesText(const Layer* layer) {
    std::string text;
    for (int32_t frame : keyframeFrames(layer)) text += (text.empty() ? "" : " ") + std::to_string(frame);
    return text;
}

class HeldSliders : public CommandTest {
protected:
    // Two layers on frames 0 .. 24 with keyframes at 0, 10 and 24; the first
    // layer current on its middle keyframe, the loop open on `tab`.
    void start(uint32_t tab) {
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        freeProjectLayers(&project);
        clearUndoHistory();
        pressed = addProjectLayer(0, 24, {0, 10, 24});
        other = addProjectLayer(0, 24, {0, 10, 24});
        editorState.currentLayer = pressed;
        editorState.currentKeyframe = keyframeAt(pressed, 1);
        editorState.editorMode = MODE_LAYERS;
        openOn(tab);
        ASSERT_EQ(editorPanels.builtTab, tab);
    }
    Layer* pressed = nullptr;
    Layer* other = nullptr;
};

// Each slider kind held, then a tool bar button that changes the current
// layer or keyframe: the held value is committed where it was pressed, once
// (one snapshot), and the hold is over.
TEST_F(HeldSliders, AButtonWhileASliderIsHeldFinishesTheHoldWhereItWasPressed) {
    using Field = std::function<double(const Layer*, const Keyframe*)>;
    struct Case {
        const char* name;
        uint32_t tab;
        uint32_t EditorPanels::*slider;
        int32_t value;
        uint32_t EditorPanels::*button;  // the message that interrupts the hold
        Field field;                     // read from the pressed layer and keyframe
        double expected;
        const char* framesAfter;  // the pressed layer's keyframes' frames
    };
    const Field startFrame = [](const Layer* l, const Keyframe*) { return l->startFrame; };
    const Field endFrame = [](const Layer* l, const Keyframe*) { return l->endFrame; };
    const Field frame = [](const Layer*, const Keyframe* k) { return k->frame; };
    const Field opacity = [](const Layer*, const Keyframe* k) { return k->opacity; };
    const Field rotation = [](const Layer*, const Keyframe* k) { return k->rotation; };
    const Field turns = [](const Layer*, const Keyframe* k) { return k->extraTurns; };
    const Field borderWidth = [](const Layer* l, const Keyframe*) { return l->style.border.width; };
    const Field softEdge = [](const Layer* l, const Keyframe*) { return l->style.softness.edge; };
    using P = EditorPanels;
    const Case cases[] = {
        {"first frame past a keyframe, then the layer below", TAB_MOTION, &P::layerStartSlider, 15, &P::nextLayerButton,
         startFrame, 15, "15 24"},
        {"last frame onto a keyframe, then the layer below", TAB_MOTION, &P::layerEndSlider, 10, &P::nextLayerButton,
         endFrame, 10, "0 10"},
        {"first frame onto a keyframe, then the next keyframe", TAB_MOTION, &P::layerStartSlider, 10,
         &P::nextKeyframeButton, startFrame, 10, "10 24"},
        {"keyframe frame, then the next keyframe", TAB_MOTION, &P::keyframeFrameSlider, 17, &P::nextKeyframeButton,
         frame, 17, "0 17 24"},
        {"opacity, then the next keyframe", TAB_KEYFRAME, &P::opacitySlider, 50, &P::nextKeyframeButton, opacity, 127,
         "0 10 24"},
        {"rotation, then the layer below", TAB_KEYFRAME, &P::rotationSlider, 90, &P::nextLayerButton, rotation, 90,
         "0 10 24"},
        {"extra turns, then the previous keyframe", TAB_KEYFRAME, &P::turnsSlider, 3, &P::previousKeyframeButton, turns,
         3, "0 10 24"},
        {"border width, then the layer below", TAB_BORDER, &P::borderWidthSlider, 7, &P::nextLayerButton, borderWidth,
         7, "0 10 24"},
        {"soft edge, then the keyframe tab", TAB_BORDER, &P::softEdgeSlider, 9, &P::keyframeTab, softEdge, 9,
         "0 10 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.tab);
        Keyframe* pressedKeyframe = keyframeAt(pressed, 1);
        const double otherLayerBefore = c.field(other, keyframeAt(other, 1));
        const double otherKeyframeBefore = c.field(pressed, keyframeAt(pressed, 2));
        send(editorPanels.*c.slider, c.value, PRESS);
        send(editorPanels.*c.slider, c.value, MOVE);
        ASSERT_EQ(dragState.sliderHeld, 1u);
        send(editorPanels.*c.button);
        EXPECT_EQ(dragState.sliderHeld, 0u);
        EXPECT_EQ(loop.heldSlider, 0u);
        EXPECT_EQ(cachedCanvasPicture, nullptr);
        EXPECT_EQ(undoCount(), 1) << "the gesture's one snapshot";
        EXPECT_EQ(editorState.projectModified, 1u);
        EXPECT_EQ(framesText(pressed), c.framesAfter);
        // A range slider's release may have freed the pressed keyframe; the
        // others read it, still in the layer.
        const bool keyframeKept = keyframeFrames(pressed).size() == 3;
        EXPECT_EQ(c.field(pressed, keyframeKept ? pressedKeyframe : nullptr), c.expected);
        EXPECT_EQ(c.field(other, keyframeAt(other, 1)), otherLayerBefore) << "the other layer is left alone";
        // The border tab's fields are the layer's, the others the keyframe's.
        if (keyframeKept && c.tab != TAB_BORDER) {
            EXPECT_EQ(c.field(pressed, keyframeAt(pressed, 2)), otherKeyframeBefore) << "the next keyframe too";
        }
        EXPECT_EQ(keyframeFrames(other), (std::vector<int32_t>{0, 10, 24}));
    }
}

// The held slider's moves, key presses and releases without a drag and
// pointer moves change nothing of the hold: the range is clamped only when
// the slider is let go. A press of another slider finishes the first hold
// and starts its own.
TEST_F(HeldSliders, WhatDoesNothingDuringAHoldLeavesItHeld) {
    start(TAB_MOTION);
    const uint32_t startSlider = editorPanels.layerStartSlider, endSlider = editorPanels.layerEndSlider;
    send(startSlider, 12, PRESS);
    const GuiMessage inert[] = {gadgetMessage(startSlider, MOVE, 15), keyMessage('a', false), keyMessage('a', true),
                                keyMessage(GUI_KEY_CONFIRM, true), pointerMove(300, 200)};
    for (const GuiMessage& message : inert) {
        EXPECT_EQ(dispatchMessage(loop, message), LoopStep::Continue);
        EXPECT_EQ(dragState.sliderHeld, 1u);
        EXPECT_EQ(loop.heldSlider, startSlider);
    }
    EXPECT_EQ(pressed->startFrame, 15);
    EXPECT_EQ(keyframeFrames(pressed), (std::vector<int32_t>{0, 10, 24})) << "not clamped while held";

    send(endSlider, 20, PRESS);
    EXPECT_EQ(keyframeFrames(pressed), (std::vector<int32_t>{15, 24})) << "the first hold finished";
    EXPECT_EQ(loop.heldSlider, endSlider);
    EXPECT_EQ(dragState.sliderHeld, 1u);
    send(endSlider, 20, RELEASE);
    EXPECT_EQ(keyframeFrames(pressed), (std::vector<int32_t>{15, 20}));
    EXPECT_EQ(dragState.sliderHeld, 0u);
    EXPECT_EQ(loop.heldSlider, 0u);
    EXPECT_EQ(undoCount(), 2) << "one snapshot a gesture";
}

// A person who holds a slider with the pointer and presses a layer key goes
// on dragging, then lets go: the window still reports the pointer's moves
// and release for the slider. The hold was finished where it was pressed,
// so those reports belong to a gesture already carried out and leave the
// layer that is current now alone; the slider's next press is a gesture of
// its own again.
TEST_F(HeldSliders, ThePointersLaterReportsOfAFinishedHoldChangeNothing) {
    start(TAB_MOTION);
    const uint32_t startSlider = editorPanels.layerStartSlider;
    send(startSlider, 15, PRESS);
    send(startSlider, 15, MOVE);
    send(editorPanels.nextLayerButton);
    ASSERT_EQ(editorState.currentLayer, other);
    send(startSlider, 18, MOVE);
    send(startSlider, 19, RELEASE);
    EXPECT_EQ(other->startFrame, 0);
    EXPECT_EQ(keyframeFrames(other), (std::vector<int32_t>{0, 10, 24}));
    EXPECT_EQ(pressed->startFrame, 15);
    EXPECT_EQ(undoCount(), 1) << "no edit of the later reports";
    EXPECT_EQ(dragState.sliderHeld, 0u);

    send(startSlider, 5, PRESS);
    send(startSlider, 5, RELEASE);
    EXPECT_EQ(other->startFrame, 5);
    EXPECT_EQ(keyframeFrames(other), (std::vector<int32_t>{5, 10, 24}));
    EXPECT_EQ(undoCount(), 2);
}

// What a person sees of every gadget of the open window, in build order.
std::vector<std::string> shownGadgets() {
    std::vector<std::string> shown;
    for (const HsGadget& g : hsGadgets())
        shown.push_back(std::to_string(int(g.kind)) + " " + g.label + " '" + g.text + "' " + std::to_string(g.value) +
                        " " + std::to_string(g.minimum) + ".." + std::to_string(g.maximum) +
                        (g.enabled ? " on" : " off") + (g.checked ? " checked" : "") + (g.pressed ? " pressed" : ""));
    return shown;
}

// A person goes on dragging a slider whose hold another message finished,
// or the host cancels it: the host moves the knob (a cancel puts it back
// to its value before the press) and then reports. Each dropped report
// leaves the panel as a panel built anew from the project shows it.
TEST_F(HeldSliders, TheLaterReportsOfAFinishedHoldLeaveThePanelShowingTheProject) {
    struct Report {
        uint16_t subType;
        int32_t value;
    };
    struct Case {
        const char* name;
        uint32_t EditorPanels::*slider;
        uint32_t EditorPanels::*button;
        std::vector<Report> later;
        int32_t pressedStart, pressedEnd;  // what the pressed layer keeps
    };
    using P = EditorPanels;
    const Case cases[] = {
        {"first frame, the layer below, moves and a release",
         &P::layerStartSlider,
         &P::nextLayerButton,
         {{MOVE, 18}, {MOVE, 20}, {RELEASE, 21}},
         15,
         24},
        {"last frame, the next keyframe, moves and a release",
         &P::layerEndSlider,
         &P::nextKeyframeButton,
         {{MOVE, 12}, {RELEASE, 13}},
         0,
         15},
        {"first frame, the next keyframe, a cancel",
         &P::layerStartSlider,
         &P::nextKeyframeButton,
         {{CANCEL, 0}},
         15,
         24},
        {"last frame, the layer below, a move and a cancel",
         &P::layerEndSlider,
         &P::nextLayerButton,
         {{MOVE, 9}, {CANCEL, 24}},
         0,
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(TAB_MOTION);
        const uint32_t slider = editorPanels.*c.slider;
        send(slider, 15, PRESS);
        send(slider, 15, MOVE);
        send(editorPanels.*c.button);
        for (const Report& report : c.later) {
            SCOPED_TRACE(report.subType);
            vgChangeElement(editorPanels.tabUserPanel, slider, GUI_ATTR_SLIDER_VALUE, uintptr_t(uint32_t(report.value)),
                            1);
            send(slider, report.value, report.subType);
            const Layer* current = editorState.currentLayer;
            HsGadget knob;
            ASSERT_TRUE(hsGadgetById(slider, &knob));
            EXPECT_EQ(knob.value, c.slider == &P::layerStartSlider ? current->startFrame : current->endFrame);
        }
        const std::vector<std::string> shown = shownGadgets();
        rebuildMainPanel(loop);
        EXPECT_EQ(shown, shownGadgets());
        EXPECT_EQ(pressed->startFrame, c.pressedStart);
        EXPECT_EQ(pressed->endFrame, c.pressedEnd);
        EXPECT_EQ(undoCount(), 1) << "the dropped reports edit nothing";
    }
}

// A click on the canvas while a slider is held (it may select another
// layer) comes after the hold is finished.
TEST_F(HeldSliders, AClickWhileASliderIsHeldFinishesTheHoldFirst) {
    start(TAB_MOTION);
    send(editorPanels.layerStartSlider, 15, PRESS);
    GuiMessage click = {};
    click.type = GUI_MSG_BUTTON;
    click.button.number = 1;
    click.button.x = 10;
    click.button.y = 10;
    dispatchMessage(loop, click);
    EXPECT_EQ(dragState.sliderHeld, 0u);
    EXPECT_EQ(keyframeFrames(pressed), (std::vector<int32_t>{15, 24}));
}

}  // namespace
