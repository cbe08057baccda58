// The keyframe and motion-path commands as the editor loop carries them out:
// navigation, the layer's range sliders, the path transforms and reset,
// adding (with the rotation split) and deleting keyframes, the segment
// shape, the frame slider and the keyframe tab's look commands.
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <opencv2/imgcodecs.hpp>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/test_media.h"
#include "editor/command_fixture.h"
#include "editor/drag_state.h"
#include "editor/editor_loop.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/session/clipboards.h"
#include "host/logger.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "plugin/entry.h"
#include "render/interpolation.h"
#include "render/path/path_build.h"

namespace {

// The slider reports of one gesture, sent as the message's sub type: a drag is PRESS, any number
// of MOVE and then RELEASE or CANCEL, while a MOVE with no PRESS before it stands for a single
// step. Buttons, popups and check boxes are sent with sub type 0.
enum : uint16_t { PRESS = 1, MOVE = 2, RELEASE = 3, CANCEL = 4 };
// The id under which SetUp lists the one clip the host offers. Layers that need a real source size
// put it in their clipId.
constexpr uint32_t CLIP_ID = 77;

// A scripted press that answers a requester. The address is the text of an option in it, or "ok"
// or "cancel".
HsInputStep pressStep(const std::string& address) {
    HsInputStep step;
    step.kind = HsInputStep::Press;
    step.address = address;
    return step;
}

// An editor session on an effect of 100 frames with the loop's window open.
class KeyframeCommands : public PalFrameTest {
protected:
    // The host data must be complete before loadHost() and the session opened after it. 200 fields
    // make the 100 frames, two fields to a frame, so the last frame of the effect is 99.
    void SetUp() override {
        PalFrameTest::SetUp();
        hostJson["effect"]["fields"] = 200;
        hostJson["clips"] = nlohmann::json::array({clipEntry(CLIP_ID, 100, 0, 0, {{"kind", "pattern"}})});
        loadHost();
        ASSERT_EQ(openEditorSession(), 0);
    }
    // The window goes before the session that its gadgets work on. Tests that close the loop
    // themselves leave no window, hence the count. A scripted answer still pending means that a
    // question the test expected was not asked.
    void TearDown() override {
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        EXPECT_TRUE(hsScriptErrors().empty());
        EXPECT_EQ(hsPendingInput(), 0) << "every scripted answer was asked for";
        endEditorSession();
        PalFrameTest::TearDown();
    }
    // A current layer on start .. end with timed keyframes at `frames`; the
    // current keyframe is the one at `current`.
    Layer* select(int32_t start, int32_t end, const std::vector<int32_t>& frames, int current = 0,
                  int32_t kind = SOURCE_COLOUR) {
        // The layer joins the project's list and stays there, so a test that calls this several
        // times collects layers and only the newest one is current. `current` counts places in the
        // list, from 0, and must lie within `frames`.
        Layer* layer = addProjectLayer(start, end, frames, LayerSourceKind(kind));
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, current);
        editorState.currentFrame = keyframeAt(layer, current)->frame;
        return layer;
    }
    // Opens the loop with a tab and a mode (the loop builds the paths).
    void open(uint32_t tab, uint32_t mode = MODE_LAYERS) {
        // Tab and mode are set before the loop starts, because starting it builds the gadgets for
        // them. The gadget ids in editorPanels therefore have to be read after this call, and
        // again after each further one.
        editorState.activeTab = EditorTab(tab);
        editorState.editorMode = EditorMode(mode);
        ASSERT_EQ(startEditorLoop(loop), 0);
        ASSERT_EQ(editorPanels.builtTab, tab);
    }
    void send(uint32_t element, uint16_t subType = 0, int32_t value = 0) {
        // Fails early on the id 0, which a gadget has that was not built. The message goes
        // straight to the loop's dispatcher and must leave the loop running, so a closing message
        // cannot be sent through here.
        ASSERT_NE(element, 0u);
        EXPECT_EQ(dispatchMessage(loop, gadgetMessage(element, subType, value)), LoopStep::Continue);
    }
    static void answer(int button) {
        // Queues the reply to the next text question. It has to be called before the command is
        // sent, as the question is asked and answered while the message is dispatched. Buttons
        // count from 1, and 0 is a question closed without one.
        HsTextAnswer a;
        a.answer = button;
        hsQueueTextAnswer(a);
    }
    static void chooseTransform(const std::string& option) {
        // The requester takes two presses, the option and then "ok". Both must be queued before
        // the transform button is sent.
        hsQueueInput(pressStep(option));
        hsQueueInput(pressStep("ok"));
    }
    int32_t sliderValue(uint32_t id) {
        // Reads what the gadget shows, not what the layer holds, so a test can tell that a command
        // also brought the other slider up to date.
        HsGadget g;
        EXPECT_TRUE(hsGadgetById(id, &g));
        return g.value;
    }
    // The loop under test. Its window is opened by open() and deleted by the test between cases or
    // by TearDown.
    EditorLoop loop;
};

std::vector<int16_t> xsOf(const Layer* layer) {
    // The x positions in list order, path keyframes included. With a distinct x on each keyframe
    // this shows which one ended up where.
    std::vector<int16_t> xs;
    for (const Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<const Keyframe*>(lstGetNext(k)))
        xs.push_back(k->x);
    return xs;
}

TEST_F(KeyframeCommands, NavigationSelectsWithoutASnapshotAndZoomsOutForAKeyframeOutsideTheFrame) {
    Layer* layer = select(0, 90, {10, 40, 90}, 1);
    // Only the last keyframe lies outside the 720 x 576 frame, so the view may zoom out on
    // reaching it and not before.
    keyframeAt(layer, 2)->x = -100;
    open(TAB_MOTION);
    // Cleared after opening, so that the check at the end speaks of the navigation alone.
    editorState.projectModified = 0;
    const EditorPanels& p = editorPanels;
    send(p.firstKeyframeButton);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    EXPECT_EQ(editorState.currentFrame, 10);
    // With no keyframe before the first, the command leaves the selection where it is and does not
    // wrap round to the last.
    send(p.previousKeyframeButton);  // none before the first
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    send(p.nextKeyframeButton);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 1));
    EXPECT_EQ(editorState.zoomOutView, 0u);
    send(p.lastKeyframeButton);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 2));
    EXPECT_EQ(editorState.currentFrame, 90);
    EXPECT_EQ(editorState.zoomOutView, 1u) << "the last keyframe lies left of the frame";
    // The state and the button must agree: the command that zooms out by itself also has to press
    // the gadget in.
    HsGadget zoom;
    ASSERT_TRUE(hsGadgetById(p.zoomOutButton, &zoom));
    EXPECT_TRUE(zoom.pressed);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(editorState.projectModified, 0u);
}

TEST_F(KeyframeCommands, MirrorsKeepEvenPositionsInsideTheBounds) {
    // The positions are chosen for the edges of the rule. A mirrored x is 720 - x, lowered to an
    // even number and then held within the bounds; y does the same with 576.
    Layer* layer = select(0, 90, {0, 50, 90});
    keyframeAt(layer, 0)->x = 100;
    keyframeAt(layer, 0)->y = 100;
    keyframeAt(layer, 1)->x = -720;
    keyframeAt(layer, 1)->y = 1151;
    keyframeAt(layer, 2)->x = 101;
    keyframeAt(layer, 2)->y = -576;
    open(TAB_MOTION);
    chooseTransform("Mirror horizontally");
    send(editorPanels.transformPathButton);
    // 720 - 100 = 620. 720 + 720 = 1440 is past the limit and becomes 1439, which stays odd
    // because the limit is applied after the lowering. 720 - 101 = 619 is odd and becomes 618.
    EXPECT_EQ(xsOf(layer), (std::vector<int16_t>{620, 1439, 618}));
    EXPECT_EQ(keyframeAt(layer, 0)->y, 100) << "only x is mirrored";
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);

    chooseTransform("Mirror vertically");
    send(editorPanels.transformPathButton);
    // 576 - 100 = 476. The x positions were mirrored by the command before and are not touched by
    // this one.
    EXPECT_EQ(keyframeAt(layer, 0)->y, 476);
    EXPECT_EQ(keyframeAt(layer, 1)->y, -576) << "576 - 1151 = -575, odd, lowered";
    EXPECT_EQ(keyframeAt(layer, 2)->y, 1151) << "1152 clamped to 2H - 1";

    chooseTransform("Mirror both ways");
    send(editorPanels.transformPathButton);
    // Mirroring twice brings an even position inside the bounds back: 720 - 620 = 100 and 576 -
    // 476 = 100. Both axes together cost one snapshot.
    EXPECT_EQ(keyframeAt(layer, 0)->x, 100);
    EXPECT_EQ(keyframeAt(layer, 0)->y, 100);
    EXPECT_EQ(undoCount(), 3);

    // Refuses the requester instead of choosing an option, so this one press is the whole answer.
    hsQueueInput(pressStep("cancel"));
    send(editorPanels.transformPathButton);
    EXPECT_EQ(undoCount(), 3) << "a cancelled transform pushes nothing";
    EXPECT_EQ(keyframeAt(layer, 0)->x, 100);
}

TEST_F(KeyframeCommands, ReversalsTurnTheTimingAround) {
    // One reversal of a layer on 10 .. 50 with keyframes at 10, 20 and 50, and the range and
    // frames it must give.
    struct Case {
        const char* option;
        int32_t start, end;
        std::vector<int32_t> frames;
    };
    // Within the range a frame f goes to 10 + 50 - f, so 20 becomes 40 and the range stays. The
    // other option turns the range round in the whole effect, f to 99 - f: 10 .. 50 becomes 49 ..
    // 89 and 20 becomes 79.
    const Case cases[] = {
        {"Reverse time", 10, 50, {10, 40, 50}},
        {"Reverse time, keep the timing", 49, 89, {49, 79, 89}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Layer* layer = select(10, 50, {10, 20, 50});
        // Each x takes the number of the keyframe's own frame, so the order of the x values
        // afterwards names the old keyframes.
        for (int i = 0; i < 3; ++i) keyframeAt(layer, i)->x = int16_t(keyframeAt(layer, i)->frame);
        // Marks are set on two keyframes because the two options differ here: reversing within the
        // range keeps them, moving the range as well clears them.
        layer->markA = keyframeAt(layer, 1);
        layer->markB = keyframeAt(layer, 2);
        open(TAB_MOTION);
        chooseTransform(c.option);
        send(editorPanels.transformPathButton);
        EXPECT_EQ(layer->startFrame, c.start);
        EXPECT_EQ(layer->endFrame, c.end);
        EXPECT_EQ(keyframeFrames(layer), c.frames);
        EXPECT_EQ(xsOf(layer), (std::vector<int16_t>{50, 20, 10})) << "the old keyframe of frame 50 comes first";
        const bool mirrored = std::string(c.option) != "Reverse time";
        EXPECT_EQ(layer->markA == nullptr, mirrored);
        EXPECT_EQ(layer->markB == nullptr, mirrored);
        EXPECT_NE(layer->motionPath, nullptr);
        // The next case opens the loop again, so this case's window has to go first.
        vreqDeleteRequest(&loop.window);
    }

    // One keyframe: nothing to reverse, no snapshot.
    const int before = undoCount();
    // A lone keyframe on a range that could be mirrored to 49 .. 89: the start still being 10
    // shows that the command gave up before touching the range.
    Layer* single = select(10, 50, {10});
    open(TAB_MOTION);
    chooseTransform("Reverse time, keep the timing");
    send(editorPanels.transformPathButton);
    EXPECT_EQ(single->startFrame, 10);
    EXPECT_EQ(undoCount(), before);
}

TEST_F(KeyframeCommands, ResetKeepsTheFirstKeyframeCentredAndClearsTheMarks) {
    // The current keyframe is the one at 50, which the reset removes, so the selection has to move
    // as well.
    Layer* layer = select(10, 50, {10, 20, 50}, 2);
    // The list is now 10, a path keyframe, 20, 50. The places 2 and 3 used below therefore mean
    // the keyframes at 20 and 50.
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
    // This mark sits on the keyframe that survives, and is cleared all the same. The other sits on
    // one that is freed and would be left dangling.
    layer->markA = keyframeAt(layer, 0);
    layer->markB = keyframeAt(layer, 3);
    editorState.savedKeyframe = keyframeAt(layer, 2);
    keyframeAt(layer, 0)->x = 5;
    open(TAB_MOTION);
    send(editorPanels.resetPathButton);
    ASSERT_EQ(lstCount(&layer->keyframes), 1);
    Keyframe* first = keyframeAt(layer, 0);
    // The middle of the 720 x 576 frame, whatever position the keyframe had.
    EXPECT_EQ(first->x, 360);
    EXPECT_EQ(first->y, 288);
    EXPECT_EQ(editorState.currentKeyframe, first);
    EXPECT_EQ(editorState.currentFrame, 10);
    EXPECT_EQ(layer->markA, nullptr);
    EXPECT_EQ(layer->markB, nullptr);
    EXPECT_EQ(editorState.savedKeyframe, nullptr) << "the kept keyframe was freed";
    EXPECT_EQ(undoCount(), 1);
}

// While a slider is held only the layer's range follows it. The keyframes are fitted to the range
// on release, which is why a cancel has nothing but the two range ends to put back.
TEST_F(KeyframeCommands, RangeSlidersPushTheOtherEndAheadAndCancelRestoresBoth) {
    Layer* layer = select(10, 50, {10, 20, 50}, 1);
    layer->markA = keyframeAt(layer, 1);
    open(TAB_MOTION);
    // The ids are copied after open(), which built the gadgets. They stay valid for the whole
    // test, as the loop is not opened again.
    const uint32_t startSlider = editorPanels.layerStartSlider, endSlider = editorPanels.layerEndSlider;

    send(startSlider, PRESS, 30);
    // The start lands on the old last frame, 50. The range must keep its end after its start, so
    // the end moves on to 51.
    send(startSlider, MOVE, 50);
    EXPECT_EQ(layer->startFrame, 50);
    EXPECT_EQ(layer->endFrame, 51) << "the last frame is pushed one ahead";
    EXPECT_EQ(sliderValue(endSlider), 51);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{10, 20, 50})) << "no clamp while held";
    // The cancel carries the value the slider had before the press. The end has no value in the
    // message, so it must come from what was remembered at the press.
    send(startSlider, CANCEL, 10);
    EXPECT_EQ(layer->startFrame, 10);
    EXPECT_EQ(layer->endFrame, 50);
    EXPECT_EQ(sliderValue(endSlider), 50);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(dragState.sliderHeld, 0u);

    // The last frame slider pushes the first one back.
    send(endSlider, PRESS, 20);
    send(endSlider, MOVE, 5);
    // The end at 5 lies before the start at 10, so the start goes to 5 - 1 = 4.
    EXPECT_EQ(layer->startFrame, 4);
    send(endSlider, CANCEL, 50);
    EXPECT_EQ(layer->startFrame, 10);
    EXPECT_EQ(layer->endFrame, 50);

    // Released at 30: the keyframes follow, the keyframe at 20 (current,
    // marked) is freed and the mark with it.
    send(startSlider, PRESS, 25);
    send(startSlider, MOVE, 30);
    send(startSlider, RELEASE, 30);
    // The first keyframe moves from 10 to the new start, 30. The one at 20 now lies before the
    // range and goes, and the one at 50 is still the last.
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{30, 50}));
    EXPECT_EQ(layer->markA, nullptr);
    // The current keyframe was the freed one, so the selection falls back to one that is still in
    // the list, and the current frame goes with it.
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    EXPECT_EQ(editorState.currentFrame, 30);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);

    // A step without a press commits at once; the same value does nothing.
    send(endSlider, MOVE, 50);
    // The end is at 50 already. Still one snapshot means that a step without a change leaves
    // nothing to undo.
    EXPECT_EQ(undoCount(), 1);
    send(endSlider, MOVE, 40);
    // The last keyframe follows the end from 50 to 40, and this single step is one snapshot.
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{30, 40}));
    EXPECT_EQ(undoCount(), 2);
}

// Every command that moves, removes or reorders keyframes leaves the layer
// readable by the project file and its path buildable: the first keyframe
// timed on the first frame, the last on the last, timed frames strictly
// increasing, and no straight stretch running into path keyframes.
TEST_F(KeyframeCommands, EveryCommandThatMovesKeyframesKeepsTheKeyframeRules) {
    using Command = std::function<void()>;
    // Builds a drag to be run later. The steps are captured by value because the table outlives
    // the call, and the slider's id is looked up only when the command runs, since the window
    // opens after the table is made.
    const auto slide = [this](bool start, std::vector<std::pair<uint16_t, int32_t>> steps) {
        return Command([this, start, steps] {
            for (const auto& [subType, value] : steps)
                send(start ? editorPanels.layerStartSlider : editorPanels.layerEndSlider, subType, value);
        });
    };
    // The gadget is named by its member and read when the command runs, for the same reason. An
    // option is queued before the button is sent, as the transform asks for it during the
    // dispatch.
    const auto press = [this](uint32_t EditorPanels::*gadget, const char* option = nullptr) {
        return Command([this, gadget, option] {
            if (option) chooseTransform(option);
            send(editorPanels.*gadget);
        });
    };
    // The layer before and after in short form: T and a frame for a timed keyframe, P for a path
    // keyframe, and s after a timed one whose stretch to the next is straight. `current` is the
    // place of the current keyframe in `before`.
    struct Case {
        const char* name;
        int32_t start, end;
        const char* before;
        int current;
        Command command;
        const char* after;
    };
    // Reversing 5 .. 69 takes f to 74 - f: 40 becomes 34, and the straight stretch 40 .. 69
    // becomes 5 .. 34, so the s moves to the keyframe that now starts it. Reversing the range too
    // takes f to 99 - f, which gives 30, 59 and 94. Where a cut or a deletion leaves a path
    // keyframe right after a straight one, the s is dropped: in T28s T45 P the 45 goes and 28
    // turns to a curve.
    const Case cases[] = {
        {"first frame released on the second keyframe", 5, 69, "T5 T40 T69", 0,
         slide(true, {{PRESS, 30}, {MOVE, 40}, {RELEASE, 40}}), "T40 T69"},
        {"first frame stepped onto the second keyframe", 5, 69, "T5 T40 T69", 0, slide(true, {{MOVE, 40}}), "T40 T69"},
        {"last frame released on the second keyframe", 5, 69, "T5 T40 T69", 2,
         slide(false, {{PRESS, 50}, {RELEASE, 40}}), "T5 T40"},
        {"last frame cutting off the stretch after a straight one", 5, 69, "T5 T20 T28s T45 P T69", 0,
         slide(false, {{PRESS, 50}, {RELEASE, 35}}), "T5 T20 T28 P T35"},
        {"deleting the last of two keyframes", 10, 64, "T10 T64", 1, press(&EditorPanels::deleteKeyframeButton), "T10"},
        {"deleting the first of two keyframes", 10, 64, "T10 T64", 0, press(&EditorPanels::deleteKeyframeButton),
         "T10"},
        {"deleting a keyframe between a straight one and a path keyframe", 5, 69, "T5s T20 P T40 T69", 1,
         press(&EditorPanels::deleteKeyframeButton), "T5 P T40 T69"},
        {"reversing a straight stretch", 5, 69, "T5 P T40s T69", 0,
         press(&EditorPanels::transformPathButton, "Reverse time"), "T5s T34 P T69"},
        {"reversing a straight stretch and the range", 5, 69, "T5 P T40s T69", 0,
         press(&EditorPanels::transformPathButton, "Reverse time, keep the timing"), "T30s T59 P T94"},
        {"reversing straight stretches at both ends", 5, 69, "T5s T20 P T40s T69", 0,
         press(&EditorPanels::transformPathButton, "Reverse time"), "T5s T34 P T54s T69"},
        {"the motion tab's reset", 10, 50, "T10 T20 P T50", 0, press(&EditorPanels::tabResetButton), "T0 T20 P T99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* layer = addDescribedLayer(c.start, c.end, c.before);
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, c.current);
        // The current keyframe in each case is a timed one, so its frame can be taken as the
        // current frame.
        editorState.currentFrame = editorState.currentKeyframe->frame;
        open(TAB_MOTION);
        c.command();
        EXPECT_EQ(describeKeyframes(layer), c.after);
        // Checks the rules named above against an effect of 100 frames, so a layer that matches
        // its short form must also be a valid one.
        EXPECT_EQ(brokenKeyframeRule(layer, 100), "");
        ASSERT_NE(layer->motionPath, nullptr);
        // A path record alone does not show that the building succeeded, so the point data in it
        // is checked as well.
        EXPECT_NE(layer->motionPath->fieldX, nullptr) << "the path was built";
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
        ASSERT_NE(editorState.currentKeyframe, nullptr);
        // A pointer to a freed keyframe would pass the null check, so the layer's list is walked
        // to see that the current keyframe is really one of its own.
        bool currentIsTheLayers = false;
        for (const Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<const Keyframe*>(lstGetNext(k)))
            currentIsTheLayers = currentIsTheLayers || k == editorState.currentKeyframe;
        EXPECT_TRUE(currentIsTheLayers);
        vreqDeleteRequest(&loop.window);
        // The window goes first, then the layer leaves the project's list, and only then is it
        // freed. The two pointers into it are cleared afterwards so that nothing refers to the
        // freed layer when the next case starts.
        lstRemove(&project.layers, layer);
        freeLayer(layer);
        editorState.currentLayer = nullptr;
        editorState.currentKeyframe = nullptr;
    }
}

// A reversal hands each stretch's ease out to the keyframe that now starts
// it, and its ease in to the one that now ends it.
TEST_F(KeyframeCommands, ReversalCarriesEachStretchsEasesAlong) {
    // The four eases set below are all different, so one that ends up on the wrong keyframe or the
    // wrong side shows. Reversing takes f to 74 - f, which puts the old 40 on 34.
    Layer* layer = addDescribedLayer(5, 69, "T5 T40s T69");
    editorState.currentLayer = layer;
    editorState.currentKeyframe = keyframeAt(layer, 0);
    keyframeAt(layer, 0)->easeOut = EASE_STRONG;  // leaving 5 towards 40
    keyframeAt(layer, 1)->easeIn = EASE_MEDIUM;   // arriving at 40
    keyframeAt(layer, 1)->easeOut = EASE_GENTLE;  // leaving 40 towards 69
    keyframeAt(layer, 2)->easeIn = EASE_NONE;
    open(TAB_MOTION);
    chooseTransform("Reverse time");
    send(editorPanels.transformPathButton);
    ASSERT_EQ(describeKeyframes(layer), "T5s T34 T69");
    // The old 69 now leaves towards the old 40 (now 34) on the straight
    // stretch, with no ramp, as it arrived; the old 40 arrives with the ramp
    // it left with, and leaves towards the old 5 with the one it arrived with.
    EXPECT_EQ(keyframeAt(layer, 0)->easeOut, EASE_NONE);
    EXPECT_EQ(keyframeAt(layer, 1)->easeIn, EASE_GENTLE);
    EXPECT_EQ(keyframeAt(layer, 1)->easeOut, EASE_MEDIUM);
    EXPECT_EQ(keyframeAt(layer, 2)->easeIn, EASE_STRONG);
}

// ---- adding keyframes ------------------------------------------------------

struct RotationCase {
    // The angles in degrees of the first and the second keyframe.
    double from, to;
    // The way round from the first angle to the second, kept as a number and cast when the
    // keyframe is set up.
    int32_t direction;
    // Whole turns on top of the way from one angle to the other: 0 to 90 increasing with 1 extra
    // turn sweeps 90 + 360 = 450 degrees.
    uint32_t turns;
    int32_t span;  // the second keyframe's frame (the first is at 0)
    // The frame at which the new keyframe is added. It lies strictly between 0 and `span`, as the
    // command adds nothing at the range's ends.
    int32_t cut;
};

// The angle at every frame of the layer as the renderer interpolates it.
std::vector<double> anglesOf(const Layer* layer) {
    // One angle for each frame, both ends of the range included, so index 0 is the layer's first
    // frame. The renderer's own interpolation is asked, with the field offset counted from the
    // layer's start at two fields a frame.
    std::vector<double> angles;
    for (int32_t frame = layer->startFrame; frame <= layer->endFrame; ++frame)
        angles.push_back(interpolateLayerLook(layer, frame, 2 * (frame - layer->startFrame), 0, 0).rotation);
    return angles;
}

TEST_F(KeyframeCommands, AddingInTimeModeKeepsTheAngleAtEveryFrame) {
    // In the first case 450 degrees are spread over 10 frames, 45 a frame. A cut at 1 leaves 0 to
    // 45 with no extra turn, and 45 to 90 with one, as the remaining 405 is 45 + 360. Other cases
    // cross 0 degrees, start and end on the same angle, or cut right beside an end.
    const RotationCase cases[] = {
        {0.0, 90.0, ROTATE_INCREASING, 1, 10, 1},  // the rule as first written gave -1 turns here
        {0.0, 90.0, ROTATE_INCREASING, 0, 10, 5},     {0.0, 90.0, ROTATE_INCREASING, 1, 10, 5},
        {0.0, 90.0, ROTATE_DECREASING, 0, 10, 5},     {0.0, 90.0, ROTATE_DECREASING, 2, 10, 3},
        {350.0, 10.0, ROTATE_INCREASING, 1, 50, 25},  {350.0, 10.0, ROTATE_DECREASING, 1, 40, 1},
        {10.0, 350.0, ROTATE_INCREASING, 3, 40, 39},  {90.0, 90.0, ROTATE_DECREASING, 2, 20, 5},
        {0.0, 0.0, ROTATE_INCREASING, 10, 9, 8},      {45.25, 300.75, ROTATE_DECREASING, 10, 33, 17},
        {180.0, 179.5, ROTATE_INCREASING, 0, 30, 29}, {270.0, 30.0, ROTATE_DECREASING, 4, 12, 6},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " dir " << c.direction << " turns " << c.turns
                                        << " cut " << c.cut << "/" << c.span);
        Layer* layer = select(0, c.span, {0, c.span});
        Keyframe* first = keyframeAt(layer, 0);
        first->rotation = c.from;
        first->rotationDirection = RotationDirection(c.direction);
        first->extraTurns = c.turns;
        keyframeAt(layer, 1)->rotation = c.to;
        open(TAB_MOTION, MODE_TIME);
        // Has to be taken before the keyframe is added, because the command changes the layer that
        // the angles are read from.
        const std::vector<double> want = anglesOf(layer);
        // In time mode the new keyframe goes on the current frame.
        editorState.currentFrame = c.cut;
        send(editorPanels.addKeyframeButton);
        ASSERT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, c.cut, c.span}));
        const std::vector<double> got = anglesOf(layer);
        ASSERT_EQ(got.size(), want.size());
        for (size_t frame = 0; frame < want.size(); ++frame) {
            // Angles are the same when they differ by whole turns: after the split the count
            // starts again from the new keyframe's angle, so 405 may come back as 45.
            double difference = std::fmod(got[frame] - want[frame], 360.0);
            // Brings the rest into -180 .. 180. A tiny error just below a full turn, such as
            // 359.9999999, then counts as almost nothing and not as almost 360.
            if (difference > 180.0) difference -= 360.0;
            if (difference < -180.0) difference += 360.0;
            EXPECT_NEAR(difference, 0.0, 1e-6) << "frame " << frame << ": " << got[frame] << " for " << want[frame];
        }
        const uint32_t before = keyframeAt(layer, 0)->extraTurns, after = keyframeAt(layer, 1)->extraTurns;
        // The count is unsigned, so a split that came to -1 would be stored as 4294967295, and
        // this comparison catches it. Neither part may have more turns than the whole had.
        EXPECT_LE(before, c.turns) << "never a count below zero wrapped around";
        EXPECT_LE(after, c.turns);
        EXPECT_EQ(keyframeAt(layer, 1)->rotationDirection, c.direction);
        vreqDeleteRequest(&loop.window);
    }
}

TEST_F(KeyframeCommands, AddingHalfWayTakesTheInterpolatedLook) {
    // The extra turns of the first keyframe, and the angle expected half way from 0 to 90 degrees.
    struct Case {
        uint32_t turns;
        double angle;
    };
    // Half of 90 is 45. With one extra turn the sweep is 450 and its half 225, which leaves 225
    // for the second part too. Both are less than a full turn, so neither part keeps an extra one.
    for (const Case& c : {Case{0, 45.0}, Case{1, 225.0}}) {
        SCOPED_TRACE(c.turns);
        Layer* layer = select(0, 10, {0, 10}, 0, SOURCE_CLIP);
        Keyframe* first = keyframeAt(layer, 0);
        Keyframe* last = keyframeAt(layer, 1);
        first->extraTurns = c.turns;
        last->rotation = 90.0;
        first->width = 100;
        last->width = 200;
        first->opacity = 0;
        last->opacity = 255;
        // Crop sides are left, top, right and bottom, with the right and bottom ones inclusive.
        // The first keyframe stays uncropped, so one end of the interpolation has no crop of its
        // own.
        last->crop[0] = 100;
        last->crop[1] = 100;
        last->crop[2] = 399;
        last->crop[3] = 299;
        first->keepAspect = 1;
        open(TAB_MOTION, MODE_TIME);
        // Three tenths of the way, so that a plain average of the two keyframes would give the
        // wrong numbers.
        editorState.currentFrame = 3;
        const int undoBefore = undoCount();
        send(editorPanels.addKeyframeButton);
        Keyframe* added = keyframeAt(layer, 1);
        ASSERT_EQ(added->frame, 3);
        EXPECT_EQ(editorState.currentKeyframe, added);
        // 100 + 0.3 * 100 = 130.
        EXPECT_EQ(added->width, 130);
        // 0.3 * 255 = 76.5, with the fraction dropped.
        EXPECT_EQ(added->opacity, 76u);
        // The left side runs from 0 to 100 and gives 30. The right one runs from 719, the last
        // column, to 399, and 719 - 0.3 * 320 = 623.
        EXPECT_EQ(added->crop[0], 30);
        EXPECT_EQ(added->crop[2], 623) << "the uncropped side counts as the whole frame";
        // A switch cannot be interpolated, so it is taken over from the keyframe before.
        EXPECT_EQ(added->keepAspect, 1u);
        EXPECT_EQ(added->segmentShape, SEGMENT_CURVE);
        EXPECT_EQ(undoCount(), undoBefore + 1);
        vreqDeleteRequest(&loop.window);

        // Half way of the new stretch 3 .. 10 is not the question; the
        // reported edge case is half way of the whole one.
        Layer* half = select(0, 10, {0, 10});
        keyframeAt(half, 0)->extraTurns = c.turns;
        keyframeAt(half, 1)->rotation = 90.0;
        open(TAB_MOTION, MODE_TIME);
        editorState.currentFrame = 5;
        send(editorPanels.addKeyframeButton);
        EXPECT_DOUBLE_EQ(keyframeAt(half, 1)->rotation, c.angle);
        EXPECT_EQ(keyframeAt(half, 0)->extraTurns, 0u);
        EXPECT_EQ(keyframeAt(half, 1)->extraTurns, 0u);
        vreqDeleteRequest(&loop.window);
    }
}

TEST_F(KeyframeCommands, AddingInTimeModeGoesAmongThePathKeyframesByTheirFrames) {
    Layer* layer = select(0, 40, {0, 40});
    // A path keyframe has a place in the list but no frame of its own, and keyframeFrames() shows
    // it as -1. Where it lies in time follows from the path.
    Keyframe* path = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
    path->x = 100;
    path->y = 100;
    open(TAB_MOTION, MODE_TIME);
    // Can be asked only after open(), which builds the path it searches.
    const int32_t pathFrame = findNearestPathFrame(layer, path);
    // Leaves room on both sides, so that frame 1 and the frame after the path keyframe are free
    // and lie on different sides of it.
    ASSERT_GT(pathFrame, 2);
    ASSERT_LT(pathFrame, 38);
    editorState.currentFrame = pathFrame + 1;
    send(editorPanels.addKeyframeButton);
    // The new frame is later than the path keyframe's, so the keyframe goes behind it.
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, -1, pathFrame + 1, 40}));
    // The current keyframe is now the one just added, further along. The next one still goes
    // before the path keyframe, because time mode places it by the current frame.
    editorState.currentFrame = 1;
    send(editorPanels.addKeyframeButton);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 1, -1, pathFrame + 1, 40}));

    // On a keyframe or at the range's ends the command does nothing.
    for (int32_t frame : {1, 0, 40}) {
        editorState.currentFrame = frame;
        send(editorPanels.addKeyframeButton);
    }
    EXPECT_EQ(lstCount(&layer->keyframes), 5);
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(KeyframeCommands, AddingWithoutMemoryChangesNothing) {
    Layer* layer = select(0, 10, {0, 10});
    open(TAB_MOTION, MODE_TIME);
    editorState.currentFrame = 5;
    // Makes the next record allocation fail. It is set only now, so that building the layer and
    // opening the loop are not affected.
    failNthRecordAllocation(1);
    send(editorPanels.addKeyframeButton);
    // Turns the failure off again before anything later needs memory.
    failNthRecordAllocation(0);
    EXPECT_EQ(lstCount(&layer->keyframes), 2);
    // The failed command must not leave a snapshot behind, or the next undo would seem to do
    // nothing.
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
}

TEST_F(KeyframeCommands, AddingOnAStillWithoutAPictureLogsAndChangesNothing) {
    Layer* layer = select(0, 10, {0, 10}, 0, SOURCE_STILL);
    // Names a picture that does not exist, so the size of the source cannot be found out.
    layer->still = prefsNaming("/media/none.png");
    open(TAB_MOTION, MODE_TIME);
    editorState.currentFrame = 5;
    // Errors logged while the tab was opened on the missing picture must not count for the
    // command.
    hsClearLog();
    send(editorPanels.addKeyframeButton);
    EXPECT_EQ(lstCount(&layer->keyframes), 2);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_GE(hsLogCount(LOG_LEVEL_ERROR), 1);
}

TEST_F(KeyframeCommands, AddingInLayerModeAsksWhereBesideTheFirstKeyframe) {
    Layer* layer = select(0, 40, {0, 40});
    open(TAB_MOTION);
    // 0 is the question closed without a button and 2 the middle button. Neither may add a
    // keyframe or leave a snapshot.
    for (int closedOrCancelled : {0, 2}) {
        answer(closedOrCancelled);
        send(editorPanels.addKeyframeButton);
        EXPECT_EQ(lstCount(&layer->keyframes), 2);
    }
    ASSERT_EQ(hsTextQuestions().size(), 2u);
    const HsTextQuestion question = hsTextQuestions()[0];
    EXPECT_EQ(question.flags, 0x807u);
    EXPECT_EQ(question.keys[0], 0xE007u);
    EXPECT_EQ(question.keys[1], 0xE011u);
    EXPECT_EQ(question.keys[2], 0xE008u);
    EXPECT_EQ(question.buttons[0], "Before");
    EXPECT_EQ(question.buttons[2], "After");
    EXPECT_EQ(undoCount(), 0);

    // Buttons count from 1, so 3 is buttons[2], "After".
    answer(3);
    send(editorPanels.addKeyframeButton);
    // The new keyframe goes half way to its neighbour: between 0 and 40 that is 20.
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 20, 40}));
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 1));
    send(editorPanels.addKeyframeButton);  // not the first: no question
    // From the new current keyframe at 20 the next one goes half way to 40, on 30.
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 20, 30, 40}));
    // Two refused questions and the one answered with "After". The second adding asked nothing.
    EXPECT_EQ(hsTextQuestions().size(), 3u);
    EXPECT_EQ(undoCount(), 2);

    // No free frame: the message, nothing added.
    Layer* full = select(0, 1, {0, 1}, 1);
    (void)full;
    send(editorPanels.addKeyframeButton);
    ASSERT_EQ(hsTextQuestions().size(), 4u);
    EXPECT_EQ(hsTextQuestions()[3].text, "There is no free frame for a new keyframe here.");
    EXPECT_EQ(hsTextQuestions()[3].flags, 1u);
    EXPECT_EQ(undoCount(), 2);
}

// Every question the keyframe commands ask names in its title bar what is
// being done: where a new keyframe goes, a straight line through path
// keyframes, and recentring a layer sized as its source.
TEST_F(KeyframeCommands, EveryQuestionOfTheKeyframeCommandsHasATitle) {
    Layer* layer = select(0, 40, {0, 40});
    // The path keyframe is needed for the second question: making the stretch straight would
    // remove it.
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0)->x = 100;
    open(TAB_MOTION);
    // Each question is answered with its second button. Only the titles matter here, and they are
    // recorded whatever the answer.
    answer(2);
    send(editorPanels.addKeyframeButton);
    // The message alone does not change the gadget, so the box is ticked by hand as a click would
    // have left it.
    vgChangeElement(editorPanels.tabUserPanel, editorPanels.straightSegmentCheckBox, GUI_ATTR_CHECKED, 1, 0);
    answer(2);
    send(editorPanels.straightSegmentCheckBox, 0, 1);
    // The third question belongs to another tab and a clip layer, so the loop is closed and opened
    // again for them.
    vreqDeleteRequest(&loop.window);
    Layer* clip = select(0, 40, {0, 40}, 0, SOURCE_CLIP);
    clip->clipId = CLIP_ID;
    open(TAB_KEYFRAME);
    answer(2);
    send(editorPanels.sourceSizeButton);
    std::vector<std::string> titles;
    for (const HsTextQuestion& question : hsTextQuestions()) titles.push_back(question.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Add a keyframe", "Straight line to the next keyframe",
                                                "Size the layer as its source"}));
}

// ---- deleting keyframes ------------------------------------------------------

TEST_F(KeyframeCommands, DeletingKeepsTheRangeCoveredAndClearsMarks) {
    // `frames` is the list after the deletion, with -1 for a path keyframe. A `currentFrame` below
    // 0 means that a path keyframe becomes current, whose frame has to be asked from the path.
    struct Case {
        const char* name;
        int current;  // place of the deleted keyframe in 10(T) P 20(T) P 50(T)
        std::vector<int32_t> frames;
        int32_t currentFrame;
    };
    // Deleting a timed keyframe at either end still leaves timed ones on 10 and 50, since the
    // range has to stay covered; one path keyframe goes with it. Deleting the middle one joins two
    // stretches and keeps both path keyframes.
    const Case cases[] = {
        {"first timed", 0, {10, -1, 50}, 10},
        {"last timed", 4, {10, -1, 50}, 50},
        {"middle timed", 2, {10, -1, -1, 50}, -2},
        {"path keyframe", 1, {10, 20, -1, 50}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* layer = select(10, 50, {10, 20, 50});
        Keyframe* p1 = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
        // The first insertion has moved the keyframe at 20 to place 2, so this one goes between 20
        // and 50.
        Keyframe* p2 = insertTestKeyframe(layer, keyframeAt(layer, 2), KEYFRAME_PATH, 0);
        p1->x = 100;
        p2->x = 600;
        Keyframe* doomed = keyframeAt(layer, c.current);
        editorState.currentKeyframe = doomed;
        layer->markA = doomed;
        // The second mark sits on the middle keyframe, unless that is the one to be deleted, so
        // both marks never share the doomed keyframe.
        layer->markB = keyframeAt(layer, 2) == doomed ? nullptr : keyframeAt(layer, 2);
        open(TAB_MOTION);
        // The undo count runs on through the cases, so each is compared with its own start.
        const int undoBefore = undoCount();
        send(editorPanels.deleteKeyframeButton);
        EXPECT_EQ(keyframeFrames(layer), c.frames);
        EXPECT_EQ(layer->markA, nullptr) << "the mark on the deleted keyframe";
        EXPECT_EQ(undoCount(), undoBefore + 1);
        ASSERT_NE(editorState.currentKeyframe, nullptr);
        if (c.currentFrame >= 0) EXPECT_EQ(editorState.currentFrame, c.currentFrame);
        else EXPECT_EQ(editorState.currentFrame, findNearestPathFrame(layer, editorState.currentKeyframe));
        vreqDeleteRequest(&loop.window);
    }

    // The only timed keyframe stays.
    Layer* alone = select(10, 50, {10});
    open(TAB_MOTION);
    const int undoBefore = undoCount();
    send(editorPanels.deleteKeyframeButton);
    EXPECT_EQ(lstCount(&alone->keyframes), 1);
    EXPECT_EQ(undoCount(), undoBefore);
}

// ---- segment shape, frame slider, eases ------------------------------------

TEST_F(KeyframeCommands, StraighteningThroughPathKeyframesAsksFirst) {
    Layer* layer = select(0, 40, {0, 40});
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0)->x = 100;
    open(TAB_MOTION);
    const uint32_t box = editorPanels.straightSegmentCheckBox;
    vgChangeElement(editorPanels.tabUserPanel, box, GUI_ATTR_CHECKED, 1, 0);  // as the click left it
    // The second button refuses. The keyframes stay as they were, and the box, already ticked by
    // the click, has to be set back by the command.
    answer(2);
    send(box, 0, 1);
    EXPECT_EQ(keyframeAt(layer, 0)->segmentShape, SEGMENT_CURVE);
    EXPECT_EQ(lstCount(&layer->keyframes), 3);
    HsGadget g;
    ASSERT_TRUE(hsGadgetById(box, &g));
    EXPECT_FALSE(g.checked) << "the box shows the curve again";
    EXPECT_EQ(undoCount(), 0);

    // The first button agrees: the path keyframe is removed, since a straight stretch cannot have
    // one, and the whole change is one snapshot.
    answer(1);
    send(box, 0, 1);
    EXPECT_EQ(keyframeAt(layer, 0)->segmentShape, SEGMENT_STRAIGHT);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 40}));
    EXPECT_EQ(undoCount(), 1);
    // Going back to a curve removes nothing, so it asks nothing. The two questions counted below
    // are both from the straightening.
    send(box, 0, 0);
    EXPECT_EQ(keyframeAt(layer, 0)->segmentShape, SEGMENT_CURVE);
    EXPECT_EQ(undoCount(), 2);
    ASSERT_EQ(hsTextQuestions().size(), 2u);
    EXPECT_EQ(hsTextQuestions()[0].flags, 0x43u);
}

TEST_F(KeyframeCommands, FrameSliderCancelRestoresAndEasesAreSet) {
    Layer* layer = select(0, 40, {0, 20, 40}, 1);
    open(TAB_MOTION);
    const uint32_t slider = editorPanels.keyframeFrameSlider;
    // The keyframe follows the slider while it is held, but the snapshot is kept back until the
    // release, so the cancel leaves nothing to undo.
    send(slider, PRESS, 22);
    send(slider, MOVE, 30);
    EXPECT_EQ(keyframeAt(layer, 1)->frame, 30);
    send(slider, CANCEL, 20);
    EXPECT_EQ(keyframeAt(layer, 1)->frame, 20);
    EXPECT_EQ(undoCount(), 0);
    // No press came before, so this step commits at once. The next keyframe is on 40, and timed
    // frames must increase strictly, which makes 39 the furthest place.
    send(slider, MOVE, 45);  // beyond the next keyframe: held before it
    EXPECT_EQ(keyframeAt(layer, 1)->frame, 39);
    EXPECT_EQ(undoCount(), 1);

    send(editorPanels.easeOutPopup, 0, 2);
    send(editorPanels.easeInPopup, 0, 3);
    EXPECT_EQ(keyframeAt(layer, 1)->easeOut, EASE_MEDIUM);
    EXPECT_EQ(keyframeAt(layer, 1)->easeIn, EASE_STRONG);
    // One snapshot for the slider's step and one for each ease.
    EXPECT_EQ(undoCount(), 3);
}

// Each ease popup offers the eases by name in the order of EaseKind, sets
// the keyframe's ease from the chosen entry, and holds an index from past
// either end on the nearest entry.
TEST_F(KeyframeCommands, EasePopupsOfferEveryEaseAndHoldTheIndexWithinThem) {
    Layer* layer = select(0, 40, {0, 20, 40}, 1);
    open(TAB_MOTION);
    const std::vector<std::string> names = {"Linear", "Gentle", "Medium", "Strong"};
    // Both popups are read before anything is chosen, so this shows the entries the tab was built
    // with.
    for (uint32_t popup : {editorPanels.easeOutPopup, editorPanels.easeInPopup}) {
        HsGadget g;
        ASSERT_TRUE(hsGadgetById(popup, &g));
        EXPECT_EQ(g.entries, names);
    }
    // A popup index as the message carries it, and the ease it must set.
    struct Case {
        int32_t index;
        EaseKind ease;
    };
    // -1 comes when the ease is Strong, so ending on EASE_NONE shows that the index was held at
    // the first entry and not ignored.
    const Case cases[] = {{0, EASE_NONE},   {1, EASE_GENTLE}, {2, EASE_MEDIUM},
                          {3, EASE_STRONG}, {4, EASE_STRONG}, {-1, EASE_NONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        send(editorPanels.easeOutPopup, 0, c.index);
        EXPECT_EQ(keyframeAt(layer, 1)->easeOut, c.ease);
        send(editorPanels.easeInPopup, 0, c.index);
        EXPECT_EQ(keyframeAt(layer, 1)->easeIn, c.ease);
    }
}

// ---- the keyframe tab ----------------------------------------------------------

TEST_F(KeyframeCommands, PasteTakesOnlyTheTickedParts) {
    // The parts ticked in the requester. The part for keep aspect is not ticked in any case.
    struct Case {
        const char* name;
        std::array<int32_t, 6> ticks;  // position, crop, size, keep aspect, opacity, rotation
    };
    const Case cases[] = {
        {"position", {1, 0, 0, 0, 0, 0}}, {"crop", {0, 1, 0, 0, 0, 0}},     {"size", {0, 0, 1, 0, 0, 0}},
        {"opacity", {0, 0, 0, 0, 1, 0}},  {"rotation", {0, 0, 0, 0, 0, 1}}, {"all", {1, 1, 1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* layer = select(0, 40, {0, 40}, 0, SOURCE_CLIP);
        Keyframe* from = keyframeAt(layer, 1);
        from->x = 11;
        from->y = 12;
        // Gives 10, 20, 130 and 140. The 100 added to the last two keeps the right and bottom
        // sides beyond the left and top ones.
        for (int i = 0; i < 4; ++i) from->crop[i] = int16_t(10 * (i + 1) + (i >= 2 ? 100 : 0));
        from->width = 200;
        from->height = 100;
        from->opacity = 99;
        from->rotation = 33.0;
        from->rotationDirection = ROTATE_DECREASING;
        from->extraTurns = 2;
        Keyframe* to = keyframeAt(layer, 0);
        from->keepAspect = 0;
        to->keepAspect = 0;
        // A copy of the whole target before the paste. The parts that are not ticked are compared
        // with it.
        const Keyframe was = *to;
        // The copy is taken from the current keyframe, so the source is made current first and the
        // target is reached by navigation afterwards.
        editorState.currentKeyframe = from;
        open(TAB_KEYFRAME);
        const int undoBefore = undoCount();
        send(editorPanels.copyKeyframeButton);
        HsGadget paste;
        ASSERT_TRUE(hsGadgetById(editorPanels.pasteKeyframeButton, &paste));
        EXPECT_TRUE(paste.enabled) << "the copy enables the paste";
        EXPECT_EQ(undoCount(), undoBefore);
        // Selects the target. Navigation takes no snapshot, so the count below is the paste's
        // alone.
        send(editorPanels.firstKeyframeButton);
        ASSERT_EQ(editorState.currentKeyframe, to);
        // The requester opens with the ticks it remembers, so setting them here and pressing "ok"
        // is enough to choose the parts.
        for (int i = 0; i < 6; ++i) requesterMemory.pasteKeyframe[i] = c.ticks[size_t(i)];
        hsQueueInput(pressStep("ok"));
        send(editorPanels.pasteKeyframeButton);
        // One snapshot for the paste, however many parts were ticked.
        EXPECT_EQ(undoCount(), undoBefore + 1);
        EXPECT_EQ(to->x, c.ticks[0] ? 11 : was.x);
        EXPECT_EQ(to->y, c.ticks[0] ? 12 : was.y);
        EXPECT_EQ(to->crop[0], c.ticks[1] ? 10 : was.crop[0]);
        EXPECT_EQ(to->crop[3], c.ticks[1] ? 140 : was.crop[3]);
        EXPECT_EQ(to->width, c.ticks[2] ? 200 : was.width);
        EXPECT_EQ(to->opacity, c.ticks[4] ? 99u : was.opacity);
        EXPECT_EQ(to->rotation, c.ticks[5] ? 33.0 : was.rotation);
        // The direction and the extra turns belong to the rotation part and are pasted or left
        // alone together with the angle.
        EXPECT_EQ(to->rotationDirection, c.ticks[5] ? ROTATE_DECREASING : was.rotationDirection);
        EXPECT_EQ(to->extraTurns, c.ticks[5] ? 2u : was.extraTurns);
        vreqDeleteRequest(&loop.window);
    }
}

TEST_F(KeyframeCommands, PastedCropLargerThanTheSourceIsDropped) {
    // Rows come first, so the picture is 60 wide and 40 high.
    cv::Mat picture(40, 60, CV_8UC3, cv::Scalar(0, 0, 255));
    std::filesystem::create_directories(home + "/media");
    ASSERT_TRUE(cv::imwrite(home + "/media/small.png", picture));
    Layer* layer = select(0, 40, {0, 40}, 0, SOURCE_STILL);
    layer->still = prefsNaming("/media/small.png");
    layer->stillChosen = 1;
    // The clipboard is filled directly, without a copy, because the crop must come from a larger
    // source than this layer has: 0 .. 99 is 100 x 100.
    keyframeClipboard = KeyframeClipboard{};
    keyframeClipboard.valid = 1;
    keyframeClipboard.crop[0] = 0;
    keyframeClipboard.crop[1] = 0;
    keyframeClipboard.crop[2] = 99;
    keyframeClipboard.crop[3] = 99;
    open(TAB_KEYFRAME);
    // Ticks the crop alone, which is part 1 in the order position, crop, size, keep aspect,
    // opacity, rotation.
    for (int i = 0; i < 6; ++i) requesterMemory.pasteKeyframe[i] = i == 1;
    hsQueueInput(pressStep("ok"));
    send(editorPanels.pasteKeyframeButton);
    // -1 in the first side stands for no crop. The paste still went through and left its one
    // snapshot.
    EXPECT_EQ(keyframeAt(layer, 0)->crop[0], -1);
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(KeyframeCommands, SourceSizeOfAClipAsksToRecentre) {
    // 2 refuses the recentring and 1 agrees to it. The size is set either way, and the answer
    // decides only about the position.
    for (int reply : {2, 1}) {
        SCOPED_TRACE(reply);
        Layer* layer = select(0, 40, {0, 40}, 0, SOURCE_CLIP);
        layer->clipId = CLIP_ID;
        Keyframe* k = keyframeAt(layer, 0);
        k->x = 10;
        k->y = 20;
        open(TAB_KEYFRAME);
        answer(reply);
        send(editorPanels.sourceSizeButton);
        // The size of the clip, which the layer's clipId leads to.
        EXPECT_EQ(k->width, 720);
        EXPECT_EQ(k->height, 576);
        EXPECT_EQ(k->x, reply == 1 ? 360 : 10);
        EXPECT_EQ(k->y, reply == 1 ? 288 : 20);
        vreqDeleteRequest(&loop.window);
    }
    EXPECT_EQ(hsTextQuestions().size(), 2u);
}

TEST_F(KeyframeCommands, CropRequesterWithoutAChangeDropsItsSnapshot) {
    Layer* layer = select(0, 40, {0, 40}, 0, SOURCE_CLIP);
    layer->clipId = CLIP_ID;
    Keyframe* k = keyframeAt(layer, 0);
    k->keepAspect = 0;
    open(TAB_KEYFRAME);
    const int undoBefore = undoCount();
    HsCropAnswer refused;
    refused.accepted = false;
    // Refusing the requester leaves the keyframe as it was, so the undo count must be back where
    // it started once the command returns.
    hsQueueCropAnswer(refused);
    send(editorPanels.cropButton);
    EXPECT_EQ(undoCount(), undoBefore);
    EXPECT_EQ(k->crop[0], -1);
    ASSERT_EQ(hsCropQuestions().size(), 1u);

    HsCropAnswer chosen;
    chosen.x = 100;
    chosen.y = 50;
    chosen.width = 200;
    chosen.height = 100;
    hsQueueCropAnswer(chosen);
    send(editorPanels.cropButton);
    EXPECT_EQ(undoCount(), undoBefore + 1);
    // The requester answers with a corner and a size, while the keyframe stores inclusive sides:
    // 100 + 200 - 1 = 299.
    EXPECT_EQ(k->crop[0], 100);
    EXPECT_EQ(k->crop[2], 299);
    EXPECT_EQ(editorState.projectModified, 1u);
}

TEST_F(KeyframeCommands, LookCommandsOfTheKeyframeTab) {
    Layer* layer = select(0, 40, {0, 40}, 0, SOURCE_COLOUR);
    Keyframe* k = keyframeAt(layer, 0);
    open(TAB_KEYFRAME);
    const EditorPanels& p = editorPanels;
    // Sets the size to the whole 720 x 576 frame and the position to its centre, all in one
    // command.
    send(p.fullFrameButton);
    EXPECT_EQ(k->width, 720);
    EXPECT_EQ(k->height, 576);
    EXPECT_EQ(k->x, 360);
    send(p.rotationDirectionPopup, 0, 1);
    EXPECT_EQ(k->rotationDirection, ROTATE_DECREASING);
    send(p.opacitySlider, PRESS, 50);
    send(p.opacitySlider, RELEASE, 50);
    // The slider counts in percent and the keyframe from 0 to 255: 50 * 255 / 100 = 127.5, with
    // the fraction dropped.
    EXPECT_EQ(k->opacity, 127u);
    send(p.rotationSlider, MOVE, 90);
    EXPECT_EQ(k->rotation, 90.0);
    // One each for the full frame, the direction, the opacity drag and the single step of the
    // rotation.
    EXPECT_EQ(undoCount(), 4);

    // The turns never redraw.
    const size_t refreshes = hsRefreshes().size();
    send(p.turnsSlider, PRESS, 2);
    send(p.turnsSlider, MOVE, 3);
    send(p.turnsSlider, RELEASE, 3);
    send(p.turnsSlider, MOVE, 4);
    EXPECT_EQ(hsRefreshes().size(), refreshes);
    EXPECT_EQ(k->extraTurns, 4u);
    // The drag of three reports is one snapshot and the step after it another.
    EXPECT_EQ(undoCount(), 6);
    // The keyframe had 4 turns before the press. The cancel restores them and adds no snapshot.
    send(p.turnsSlider, PRESS, 5);
    send(p.turnsSlider, CANCEL, 4);
    EXPECT_EQ(k->extraTurns, 4u);
    EXPECT_EQ(undoCount(), 6);
}

}  // namespace

namespace {

// The commands reached through the running loop by scripted clicks on the
// motion tab, as a user gives them.
TEST_F(KeyframeCommands, ScriptedSessionReachesTheMotionTabCommands) {
    Layer* layer = select(0, 60, {0, 30, 60}, 1);
    // The tab is set directly and open() is not called, because runEditorLoop() starts the loop
    // itself.
    editorState.activeTab = TAB_MOTION;
    std::string error;
    // The steps play one after another while the loop runs. The slide ends on 20, the last place
    // of its path, and that becomes the layer's last frame.
    ASSERT_TRUE(hsQueueScriptText(R"([
        {"press": "help:205"},
        {"slide": "key:o", "path": [50, 40, 20]},
        {"press": "help:206"},
        {"answer": 3}
    ])",
                                  &error))
        << error;
    EXPECT_EQ(runEditorLoop(), 0);
    // Lists each script error by itself, so a step that found no gadget can be told from a command
    // that went wrong.
    for (const std::string& e : hsScriptErrors()) ADD_FAILURE() << e;
    EXPECT_EQ(layer->endFrame, 20);
    // The keyframe at 30 lies past the new end and is gone, and the last one has followed the end
    // to 20.
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 20}));
    EXPECT_EQ(hsTextQuestions().size(), 1u);
    EXPECT_EQ(undoCount(), 3);
}

}  // namespace

namespace {

// A close that comes while a slider is held finishes the slider as its
// release would: the value it reported last is committed with the
// release's own steps (the keyframes kept inside the layer's range), the
// project is marked modified and the cached canvas freed; then the editor
// closes. A slider released or cancelled before the close is left alone.
TEST_F(KeyframeCommands, CloseWhileASliderIsHeldFinishesItAsItsReleaseWould) {
    // The slider and the reports it gets before the close, then the state expected afterwards.
    // `snapshots` counts only what the case itself adds.
    struct Case {
        const char* name;
        uint32_t tab;
        uint32_t EditorPanels::*slider;
        std::vector<std::pair<uint16_t, int32_t>> reports;
        int32_t start, end;
        std::vector<int32_t> frames;
        uint32_t opacity;  // of the first keyframe
        uint32_t modified;
        int snapshots;
    };
    // The layer starts on 5 .. 69 with keyframes at 5, 40 and 69. An end held at 30 cuts off the
    // one at 40 and brings the last to 30; a start held at 50 does the same from the other side.
    // The opacity held at 30 percent gives 30 * 255 / 100 = 76. The released drag must not be
    // committed a second time, and the cancelled one not at all.
    const Case cases[] = {
        {"last frame held",
         TAB_MOTION,
         &EditorPanels::layerEndSlider,
         {{PRESS, 69}, {MOVE, 30}},
         5,
         30,
         {5, 30},
         255,
         1,
         1},
        {"first frame held",
         TAB_MOTION,
         &EditorPanels::layerStartSlider,
         {{PRESS, 5}, {MOVE, 50}},
         50,
         69,
         {50, 69},
         255,
         1,
         1},
        {"opacity held",
         TAB_KEYFRAME,
         &EditorPanels::opacitySlider,
         {{PRESS, 40}, {MOVE, 30}},
         5,
         69,
         {5, 40, 69},
         30 * 255 / 100,
         1,
         1},
        {"last frame released",
         TAB_MOTION,
         &EditorPanels::layerEndSlider,
         {{PRESS, 69}, {MOVE, 50}, {RELEASE, 50}},
         5,
         50,
         {5, 40, 50},
         255,
         1,
         1},
        {"last frame cancelled",
         TAB_MOTION,
         &EditorPanels::layerEndSlider,
         {{PRESS, 69}, {MOVE, 30}, {CANCEL, 69}},
         5,
         69,
         {5, 40, 69},
         255,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* layer = select(5, 69, {5, 40, 69});
        open(c.tab);
        // Cleared after opening, so that a 1 at the end comes from the gesture or the close.
        editorState.projectModified = 0;
        const int before = undoCount();
        for (auto [report, value] : c.reports) send(editorPanels.*c.slider, report, value);
        // Dispatched directly and not through send(), which expects the loop to go on.
        GuiMessage close = {};
        close.type = GUI_MSG_CLOSE;
        ASSERT_EQ(dispatchMessage(loop, close), LoopStep::Closed);
        // The close has deleted the window, so no case needs to do it before the next opens the
        // loop.
        EXPECT_EQ(hsOpenWindows(), 0);
        EXPECT_EQ(layer->startFrame, c.start);
        EXPECT_EQ(layer->endFrame, c.end);
        EXPECT_EQ(keyframeFrames(layer), c.frames);
        EXPECT_EQ(keyframeAt(layer, 0)->opacity, c.opacity);
        EXPECT_EQ(editorState.projectModified, c.modified);
        EXPECT_EQ(undoCount() - before, c.snapshots);
        // The record of the held slider is cleared too, or the next session would start in the
        // middle of a drag.
        EXPECT_EQ(dragState.sliderHeld, 0u);
        EXPECT_EQ(cachedCanvasPicture, nullptr);
    }
}

// The same through a whole session from a script whose slider is still
// held when the steps run out (the last frame slider pressed at 69, the
// opacity slider at 40 %, each moved to 30): the saved file keeps the
// finished gesture and the host is not told to skip the render.
TEST_F(KeyframeCommands, SessionEndingWhileASliderIsHeldSavesTheReleasedProject) {
    // The slider's address in the script, and what the project file must hold after the session.
    struct Case {
        const char* name;
        uint32_t tab;
        const char* slider;
        int32_t end;
        std::vector<int32_t> frames;
        uint32_t opacity;
    };
    // The opacity starts at 102, which is 40 * 255 / 100. The first case leaves it there, and the
    // second brings it to 76 and keeps the range and keyframes.
    const Case cases[] = {
        {"last frame slider", TAB_MOTION, "key:0x6f", 30, {5, 30}, 102},
        {"opacity slider", TAB_KEYFRAME, "key:a", 69, {5, 40, 69}, 30 * 255 / 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the session opened by SetUp or by the case before. The project file is removed as
        // well, so that the next session starts without the layers of an earlier case.
        endEditorSession();
        std::filesystem::remove(homePath(projectFileName));
        ASSERT_EQ(openEditorSession(), 0);
        keyframeAt(select(5, 69, {5, 40, 69}), 0)->opacity = 102;  // 40 %
        editorState.activeTab = EditorTab(c.tab);
        // runEditorSession() opens a session of its own and reads the project from the file, so
        // the layer has to be saved before this session ends.
        ASSERT_EQ(saveProjectFile(), 0);
        endEditorSession();
        // The count runs on through the cases, so it is noted here and must be the same after the
        // session: a call would tell the host that nothing has changed.
        const int skips = hsCallCount("mainDontInvalidateOperatorAfterOpactionGadgetupWithButton");
        std::string error;
        // The step presses the slider and moves it to 30 with no release after it, so the script
        // runs out with the slider still held.
        ASSERT_TRUE(hsQueueScriptText(std::string(R"([{"hold": ")") + c.slider + R"(", "to": 30}])", &error)) << error;
        OperatorCall call = hsMakeCall(OP_ACTION_EDIT, 0);
        EXPECT_EQ(runEditorSession(&call), 0);
        EXPECT_EQ(hsCallCount("mainDontInvalidateOperatorAfterOpactionGadgetupWithButton"), skips);

        // Opened again to read back what was saved. This session stays open for the next case, or
        // TearDown, to end.
        ASSERT_EQ(openEditorSession(), 0);
        // Exactly one layer shows that the file was written from this case's project alone.
        ASSERT_EQ(lstCount(&project.layers), 1);
        const Layer* saved = static_cast<const Layer*>(lstGetFirst(&project.layers));
        EXPECT_EQ(saved->startFrame, 5);
        EXPECT_EQ(saved->endFrame, c.end);
        EXPECT_EQ(keyframeFrames(saved), c.frames);
        EXPECT_EQ(keyframeAt(saved, 0)->opacity, c.opacity);
    }
}

}  // namespace
