// The tool bar's view commands in a running editor loop: time mode and the
// keyframe-follow rule, frame limits, the frame-position panel, tabs, undo
// and redo, the right-hand column, the tab resets and the previews through
// the host (the tracking previews leave the layer as it was).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/file_size_limit.h"
#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/project_round_trip.h"
#include "editor/command_fixture.h"
#include "editor/editor_loop.h"
#include "editor/mode_commands.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/small_panels.h"
#include "editor/screen.h"
#include "host/logger.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "plugin/entry.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

// Frames run from 0 to 99. Tests write the last one as EFFECT_FRAMES - 1, and a frame is two
// fields, so the whole effect is 200 fields.
constexpr int EFFECT_FRAMES = 100;

// A test calls start() to fill the project and open the loop, then presses gadgets with send().
// The message goes through dispatchMessage() like one from the host, and the results are read from
// the globals editorState, editorPanels and project. These globals outlive a test, which is why
// TearDown() resets the panels and ends the session.
class ModeCommands : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        // The field count has to be in hostJson before loadHost() runs. The effectLength check
        // below confirms that 200 fields arrive as 100 frames.
        hostJson["effect"]["fields"] = 2 * EFFECT_FRAMES;
        loadHost();
        installEditorCallbacks();
        hsSetPreviewOperator(&OperatorAction);
        OperatorCall c = call(OP_ACTION_EDIT);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown() still runs. It
        // therefore has to cope with a session that did not start and a window that was not
        // opened.
        ASSERT_EQ(startEditorSession(&c), 0);
        ASSERT_EQ(effectLength, uint32_t(EFFECT_FRAMES));
        editorOpen = 1;
    }
    void TearDown() override {
        // The window is closed only if one is still open: a test may fail before start(), and
        // tests that call start() in a loop delete the window themselves at the end of a pass.
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        // The struct holds ids and pointers of gadgets that went with the window. Cleared, they
        // read as 0 or null, which send() reports instead of pressing a stale id.
        editorPanels = EditorPanels{};
        forgetSmallPanels();
        editorOpen = 0;
        hsSetPreviewOperator(nullptr);
        endEditorSession();
        // Checked after the window and the session are closed, so that a wrong GUI call made while
        // closing counts too. The streamed front() is evaluated only when the check fails, so it
        // is not called on an empty list.
        EXPECT_TRUE(hsGuiMisuse().empty()) << hsGuiMisuse().front();
        PalFrameTest::TearDown();
    }
    // A layer on 10 .. 90 with keyframes at 10, 40 and 90, current at 40,
    // and a second layer; then the loop starts in `mode`.
    Layer* start(uint32_t mode = MODE_TIME, uint32_t tab = TAB_BACKGROUND) {
        Layer* layer = addProjectLayer(10, 90, {10, 40, 90});
        // Keyframe 1 at x 200 and keyframe 2 at x 500 make the layer really move between frames 40
        // and 90. The scrubbing test needs that to place a path keyframe at x 420 between them.
        keyframeAt(layer, 1)->x = 200;
        keyframeAt(layer, 2)->x = 500;
        addProjectLayer(0, 99, {0, 99});
        // Layer, keyframe, mode and tab are set before the loop starts, because the tests use the
        // gadgets of that mode and tab straight after start() returns.
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 1);
        editorState.editorMode = EditorMode(mode);
        editorState.activeTab = EditorTab(tab);
        EXPECT_EQ(startEditorLoop(loop), 0);
        return layer;
    }
    // The id is passed by value, so callers name the editorPanels member anew in every call: a
    // command may rebuild the panel and change the ids. Id 0 means that the gadget was not built.
    // The ASSERT then leaves send() alone, and the calling test goes on with its next line.
    void send(uint32_t element, uint16_t subType = 0, int32_t value = 0) {
        ASSERT_NE(element, 0u) << "the gadget exists";
        EXPECT_EQ(dispatchMessage(loop, gadgetMessage(element, subType, value)), LoopStep::Continue);
    }
    // Reads the value the host's gadget holds, not editorState, so a test can tell a changed frame
    // from a slider that was really moved along with it.
    int32_t sliderValue(uint32_t element) {
        HsGadget g;
        EXPECT_TRUE(hsGadgetById(element, &g));
        return g.value;
    }
    // GoogleTest builds a new fixture object for every test, so the placement and compact flags
    // start from their defaults each time. Within one test, repeated start() calls share this
    // object.
    EditorLoop loop;
};

// Compares addresses, not contents: the third record of the list gives 2. A pointer that is not in
// the list gives -1, and so does null or the layer's trackingAnchor, which is a member outside the
// list.
int indexOf(const Layer* layer, const Keyframe* keyframe) {
    int i = 0;
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k)), ++i)
        if (k == keyframe) return i;
    return -1;
}

TEST_F(ModeCommands, ScrubbingFollowsTheKeyframeTable) {
    Layer* layer = start();
    // A path keyframe between 40 and 90: it counts from the frame where the
    // motion passes nearest to it.
    Keyframe* path = insertTestKeyframe(layer, keyframeAt(layer, 1), KEYFRAME_PATH, 0);
    path->x = 420;
    path->y = 100;
    // The path is rebuilt after x and y are set, because the search for the nearest frame has to
    // see the motion with the new keyframe in it.
    rebuildLayerPath(layer);
    const int32_t pathFrame = findNearestPathFrame(layer, path);
    // These bounds keep the table below meaningful: pathFrame - 1 is at least 41, so still after
    // keyframe 1, and pathFrame is at most 88, so the row for 89 really lies behind it.
    ASSERT_GT(pathFrame, 41);
    ASSERT_LT(pathFrame, 89);
    struct Case {
        int32_t frame;
        int expected;  // keyframe index after the move
    };
    // The expected keyframe is the last one at or before the frame: 39 gives index 0, 40 gives 1,
    // 89 gives the path keyframe 2, and 90 gives 3. Frames before the first keyframe take index 0,
    // and frames after the last take index 3, even outside the layer's range of 10 to 90.
    const Case cases[] = {
        {0, 0},         {9, 0},  {10, 0}, {11, 0}, {39, 0}, {40, 1}, {pathFrame - 1, 1},
        {pathFrame, 2}, {89, 2}, {90, 3}, {91, 3}, {99, 3},
    };
    for (const Case& c : cases) {
        // Every row starts from the same keyframe, so its result does not depend on the row
        // before. It must not be null, since the rule does nothing without a current keyframe.
        editorState.currentKeyframe = keyframeAt(layer, 1);
        send(editorPanels.frameSlider, GUI_SLIDER_MOVE, c.frame);
        EXPECT_EQ(editorState.currentFrame, c.frame);
        EXPECT_EQ(indexOf(layer, editorState.currentKeyframe), c.expected) << "frame " << c.frame;
    }
    // Without a current keyframe the rule keeps its hands off.
    editorState.currentKeyframe = nullptr;
    send(editorPanels.frameSlider, GUI_SLIDER_MOVE, 50);
    EXPECT_EQ(editorState.currentKeyframe, nullptr);
    EXPECT_EQ(editorState.currentFrame, 50);
}

// One gesture is a press, some moves and a release or cancel. The scrubbing flag has to stay up
// through the moves and drop at either ending.
TEST_F(ModeCommands, FrameSliderScrubsFromPressToReleaseOrCancel) {
    Layer* layer = start();
    send(editorPanels.frameSlider, GUI_SLIDER_PRESS, 40);
    EXPECT_EQ(editorState.scrubbing, 1u);
    send(editorPanels.frameSlider, GUI_SLIDER_MOVE, 70);
    EXPECT_EQ(editorState.scrubbing, 1u);
    // The release carries its own value, 95, which replaces the 70 of the last move. It lies after
    // the last keyframe at 90, so keyframe 2 becomes current.
    send(editorPanels.frameSlider, GUI_SLIDER_RELEASE, 95);
    EXPECT_EQ(editorState.scrubbing, 0u);
    EXPECT_EQ(editorState.currentFrame, 95);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 2));
    send(editorPanels.frameSlider, GUI_SLIDER_PRESS, 95);
    // Frame 20 lies between the keyframes at 10 and 40, so the follow rule picks keyframe 0 after
    // a cancel as well.
    send(editorPanels.frameSlider, GUI_SLIDER_CANCEL, 20);
    EXPECT_EQ(editorState.scrubbing, 0u);
    EXPECT_EQ(editorState.currentFrame, 20) << "a cancel keeps the frame it reports";
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    EXPECT_EQ(lstCount(&editorState.undoList), 0) << "scrubbing is no edit";
}

TEST_F(ModeCommands, PreviousAndNextFrameStopAtTheEffectsEnds) {
    Layer* layer = start();
    // The frame is written straight into the state, so the slider knows nothing of it. The slider
    // checks below therefore show that the button's command moves the gadget itself.
    editorState.currentFrame = 1;
    send(editorPanels.previousFrameButton);
    EXPECT_EQ(editorState.currentFrame, 0);
    EXPECT_EQ(sliderValue(editorPanels.frameSlider), 0);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    // A second press at the end must leave the frame at 0 and not step to -1. The same is tried at
    // frame 99 further down.
    send(editorPanels.previousFrameButton);
    EXPECT_EQ(editorState.currentFrame, 0);
    editorState.currentFrame = EFFECT_FRAMES - 2;
    send(editorPanels.nextFrameButton);
    EXPECT_EQ(editorState.currentFrame, EFFECT_FRAMES - 1);
    EXPECT_EQ(sliderValue(editorPanels.frameSlider), EFFECT_FRAMES - 1);
    // Frame 99 is past the layer's end at 90, and the last keyframe is still the one chosen.
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 2));
    send(editorPanels.nextFrameButton);
    EXPECT_EQ(editorState.currentFrame, EFFECT_FRAMES - 1);
    EXPECT_EQ(sliderValue(editorPanels.frameSlider), EFFECT_FRAMES - 1);
}

// The panel takes the place of the main panel while it is open and counts as scrubbing. Both
// endings are played against the same start, so the frame that is left differs only by the ending.
TEST_F(ModeCommands, FramePositionPanelCancelRestoresTheFrameAndReleaseKeepsIt) {
    for (uint16_t ending : {uint16_t(GUI_SLIDER_CANCEL), uint16_t(GUI_SLIDER_RELEASE)}) {
        SCOPED_TRACE(ending);
        Layer* layer = start();
        editorState.currentFrame = 30;
        send(editorPanels.framePositionButton);
        EXPECT_EQ(editorPanels.mainPanel, nullptr);
        ASSERT_NE(framePositionPanel, nullptr);
        EXPECT_EQ(editorState.scrubbing, 1u);
        send(frameVirtualSlider, GUI_SLIDER_MOVE, 60);
        EXPECT_EQ(editorState.currentFrame, 60);
        EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 1));
        char16_t expected[64] = {};
        // The expected label comes from the slider's own callback for frame 60, so the test checks
        // that the text follows the slider without fixing the time format here.
        vgSliderCallbackFramesTime(60, expected);
        HsGadget text;
        ASSERT_TRUE(hsGadgetById(frameTimeText, &text));
        std::string expectedText;
        // The callback writes 16-bit characters and the gadget's text is compared as a plain
        // string. Narrowing each character is enough as long as the label is ASCII.
        for (const char16_t* c = expected; *c; ++c) expectedText += char(*c);
        EXPECT_EQ(text.text, expectedText);
        send(frameVirtualSlider, ending, 62);
        EXPECT_EQ(framePositionPanel, nullptr);
        EXPECT_NE(editorPanels.mainPanel, nullptr);
        EXPECT_EQ(editorState.scrubbing, 0u);
        // Both endings report 62, and neither result is 62: a cancel goes back to frame 30 from
        // before the panel opened, and a release keeps 60 from the last move.
        const int32_t kept = ending == GUI_SLIDER_CANCEL ? 30 : 60;
        EXPECT_EQ(editorState.currentFrame, kept);
        EXPECT_EQ(sliderValue(editorPanels.frameSlider), kept);
        // Zero means that every refresh switched off while the panels were exchanged was switched
        // on again. A leftover level would stay in force for the next pass.
        EXPECT_EQ(hsRefreshDisableDepth(), 0);
        // The next pass calls start() again, which opens a window and adds two layers. Without
        // this clearing there would be four layers and ids from the closed window.
        vreqDeleteRequest(&loop.window);
        editorPanels = EditorPanels{};
        freeProjectLayers(&project);
    }
}

TEST_F(ModeCommands, TimeModeGoesToTheCurrentKeyframeAndBackKeepsTheFrame) {
    Layer* layer = start(MODE_LAYERS);
    // Frame 77 is away from every keyframe, so arriving at 40, the frame of current keyframe 1,
    // can only come from the command.
    editorState.currentFrame = 77;
    send(editorPanels.timeModeButton);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TIME));
    EXPECT_EQ(editorState.currentFrame, 40);
    ASSERT_NE(editorPanels.frameSlider, 0u) << "the time tool bar is built";
    // Set directly and not with the slider, so the follow rule does not run and keyframe 1 stays
    // current for the check at the end.
    editorState.currentFrame = 55;
    send(editorPanels.timeModeButton);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_LAYERS));
    EXPECT_EQ(editorState.currentFrame, 55);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 1));
}

TEST_F(ModeCommands, ATabLeavesTrackingModeForTheModeAndKeyframeItCameFrom) {
    Layer* layer = start(MODE_TRACKING, TAB_TRACKING);
    // start() goes straight into tracking mode without the command that enters it, so the mode and
    // keyframe to return to are filled in by hand. Keyframe 2 is used because start() makes
    // keyframe 1 current, and the two can then be told apart.
    savedEditorMode = MODE_TIME;
    editorState.savedKeyframe = keyframeAt(layer, 2);
    editorState.currentKeyframe = &layer->trackingAnchor;
    send(editorPanels.trackingTab);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TRACKING)) << "its own tab does nothing";
    send(editorPanels.motionTab);
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TIME));
    EXPECT_EQ(editorState.activeTab, uint32_t(TAB_MOTION));
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 2));
    // activeTab is the tab that was chosen and builtTab the one the panel was built for. Checking
    // both shows that the panel was rebuilt and not just the state changed.
    EXPECT_EQ(editorPanels.builtTab, uint32_t(TAB_MOTION));
    send(editorPanels.extrasTab);
    EXPECT_EQ(editorPanels.builtTab, uint32_t(TAB_EXTRAS));
    EXPECT_EQ(editorState.editorMode, uint32_t(MODE_TIME));
}

// Every stored field of two lists of layers.
void expectSameLayers(const ListHead& a, const ListHead& b) {
    // The loop below ends on the first list alone, so equal counts are needed to keep lb from
    // running out before la.
    ASSERT_EQ(lstCount(&a), lstCount(&b));
    const Layer* lb = static_cast<const Layer*>(lstGetFirst(&b));
    for (const Layer* la = static_cast<const Layer*>(lstGetFirst(&a)); la;
         la = static_cast<const Layer*>(lstGetNext(la)), lb = static_cast<const Layer*>(lstGetNext(lb)))
        expectLayersEqual(*la, *lb);
}

// A deep copy of the project's layers and background, kept apart from the undo lists so that undo
// and redo are judged against independent data. It owns its layers and frees them when it goes out
// of scope.
struct ProjectCopy {
    ListHead layers = {nullptr, nullptr, 0};
    uint32_t backgroundColour = 0, backgroundKind = 0;
    ProjectCopy() { lstInit(&layers); }
    ~ProjectCopy() { freeLayers(&layers); }
    // Appends to the list without emptying it first, so it is to be called once per object.
    void take() {
        for (const Layer* l = static_cast<const Layer*>(lstGetFirst(&project.layers)); l;
             l = static_cast<const Layer*>(lstGetNext(l)))
            lstAddTail(&layers, copyLayerDeep(l, nullptr, nullptr));
        // The flag is set to 0 in the copies whatever the live layer holds, so a selection that
        // was valid at the moment of copying does not enter the comparison.
        for (Layer* l = static_cast<Layer*>(lstGetFirst(&layers)); l; l = static_cast<Layer*>(lstGetNext(l)))
            l->selectionValid = 0;
        backgroundColour = project.background.colour;
        backgroundKind = project.background.kind;
    }
    void expectLive() const {
        expectSameLayers(project.layers, layers);
        EXPECT_EQ(project.background.colour, backgroundColour);
        EXPECT_EQ(project.background.kind, backgroundKind);
    }
};

TEST_F(ModeCommands, UndoThenRedoGivesTheProjectBackDeepEqual) {
    Layer* layer = start(MODE_LAYERS);
    ProjectCopy before;
    before.take();
    // The snapshot is taken before the edits because it is the state an undo returns to. The edits
    // below are made directly and push nothing, so the undo list holds exactly one entry.
    pushUndoSnapshot();
    keyframeAt(layer, 1)->x = 321;
    keyframeAt(layer, 1)->rotation = 45.0;
    layer->style.border.on = 1;
    project.background.colour = 0x12345678;
    // Index 1 is the second layer made by start(). It is taken out of the list before it is freed,
    // so `after` has one layer where `before` has two.
    Layer* second = projectLayerAt(1);
    lstRemove(&project.layers, second);
    freeLayer(second);
    ProjectCopy after;
    after.take();

    // Cleared so that the 1 expected below can come only from the undo itself.
    editorState.projectModified = 0;
    send(editorPanels.undoButton);
    EXPECT_EQ(editorState.projectModified, 1u);
    before.expectLive();
    // An undo takes the one entry off the undo list and puts one on the redo list, so the counts
    // go from 1 and 0 to 0 and 1. The redo below turns them back.
    EXPECT_EQ(lstCount(&editorState.undoList), 0);
    EXPECT_EQ(lstCount(&editorState.redoList), 1);
    EXPECT_NE(editorPanels.mainPanel, nullptr);
    ASSERT_NE(editorState.currentLayer, nullptr);
    EXPECT_EQ(editorState.currentLayer->motionPath != nullptr, true) << "paths are rebuilt";

    send(editorPanels.redoButton);
    after.expectLive();
    EXPECT_EQ(lstCount(&editorState.undoList), 1);
    EXPECT_EQ(lstCount(&editorState.redoList), 0);

    // An empty list is not offered; a message that comes anyway does nothing.
    send(editorPanels.undoButton);
    before.expectLive();
    editorState.projectModified = 0;
    send(editorPanels.undoButton);
    before.expectLive();
    EXPECT_EQ(lstCount(&editorState.redoList), 1);
    EXPECT_EQ(editorState.projectModified, 0u);
}

TEST_F(ModeCommands, EachTabResetPushesOneSnapshotAndResetsItsValues) {
    Layer* layer = start(MODE_LAYERS, TAB_BORDER);
    // All five values start non-zero, 1 + 1 + 1 + 12 + 7, and none can be negative in the sum
    // below. A sum of 0 therefore means that each was reset.
    layer->style.border.on = layer->style.shadow.on = layer->style.shapeMask.on = 1;
    layer->style.softness.edge = 12;
    layer->style.softness.shadow = 7;
    layer->style.border.width = 9;
    send(editorPanels.tabResetButton);
    EXPECT_EQ(layer->style.border.on + layer->style.shadow.on + layer->style.shapeMask.on + layer->style.softness.edge +
                  layer->style.softness.shadow,
              0u);
    EXPECT_EQ(layer->style.border.width, 9u) << "only the five switches and softnesses";
    EXPECT_EQ(lstCount(&editorState.undoList), 1);
    EXPECT_EQ(editorState.projectModified, 1u);

    send(editorPanels.keyframeTab);
    // Keyframe 1 has been current since start(). Keyframe 2 gets a rotation too, to show that the
    // reset does not reach the others.
    Keyframe* current = keyframeAt(layer, 1);
    current->rotation = 123.5;
    current->extraTurns = 3;
    keyframeAt(layer, 2)->rotation = 10.0;
    send(editorPanels.tabResetButton);
    EXPECT_EQ(current->rotation, 0.0);
    EXPECT_EQ(current->extraTurns, 0u);
    EXPECT_EQ(keyframeAt(layer, 2)->rotation, 10.0) << "the current keyframe alone";
    EXPECT_EQ(lstCount(&editorState.undoList), 2);

    // The motion tab spreads the layer over the whole effect and clamps its
    // keyframes into the new range.
    send(editorPanels.motionTab);
    // The last keyframe is made current so that its move from 90 to 99 can be seen in currentFrame
    // as well.
    editorState.currentKeyframe = keyframeAt(layer, 2);
    send(editorPanels.tabResetButton);
    EXPECT_EQ(layer->startFrame, 0);
    EXPECT_EQ(layer->endFrame, EFFECT_FRAMES - 1);
    // The end keyframes go with the ends of the range: 10 becomes 0 and 90 becomes 99. The one at
    // 40 lies inside and stays.
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 40, EFFECT_FRAMES - 1}));
    EXPECT_EQ(editorState.currentFrame, EFFECT_FRAMES - 1);
    ASSERT_NE(layer->motionPath, nullptr);
    // The path holds one position per field, so a layer over frames 0 to 99 needs 200. A path left
    // from the old range would have a different count.
    EXPECT_EQ(layer->motionPath->fieldCount, 2 * EFFECT_FRAMES);
    EXPECT_EQ(lstCount(&editorState.undoList), 3);

    // Other tabs have nothing to reset.
    send(editorPanels.layerTab);
    // The id may be 0 on this tab, and send() would report that as a failure, so the press is made
    // only if the button exists.
    if (editorPanels.tabResetButton) send(editorPanels.tabResetButton);
    EXPECT_EQ(lstCount(&editorState.undoList), 3);
}

TEST_F(ModeCommands, RightHandColumnAndCheckBoxes) {
    start(MODE_TIME);
    // Pressed twice, because the button is a switch: the first press sets the flag and the second
    // clears it. The compact button is tried the same way, along with the form that was built.
    send(editorPanels.zoomOutButton);
    EXPECT_EQ(editorState.zoomOutView, 1u);
    send(editorPanels.zoomOutButton);
    EXPECT_EQ(editorState.zoomOutView, 0u);
    send(editorPanels.placementButton);
    EXPECT_EQ(loop.panelPlacement, 0u);
    EXPECT_NE(editorPanels.mainPanel, nullptr);
    send(editorPanels.compactButton);
    EXPECT_EQ(loop.compactPanel, 1u);
    EXPECT_EQ(editorPanels.form, uint32_t(FORM_COMPACT));
    send(editorPanels.compactButton);
    EXPECT_EQ(loop.compactPanel, 0u);
    EXPECT_EQ(editorPanels.form, uint32_t(FORM_FULL));
    EXPECT_EQ(hsRefreshDisableDepth(), 0);

    // A check box message carries the new state as its value, 1 for on and 0 for off.
    send(editorPanels.outlineWhileScrubbingCheckBox, 0, 1);
    EXPECT_EQ(project.outlineWhileScrubbing, 1u);
    // This press leaves time mode, so the tool bar is built again before the next check box is
    // looked up in editorPanels.
    send(editorPanels.timeModeButton);
    // Set to 1 first, so that the 0 sent by the check box is a visible change.
    canvasBackgroundAtKeyframe = 1;
    send(editorPanels.backgroundAtKeyframeCheckBox, 0, 0);
    EXPECT_EQ(canvasBackgroundAtKeyframe, 0u);
    // The view switches, the panel forms and the check boxes are no undoable edits, so none of the
    // presses above leaves a snapshot.
    EXPECT_EQ(lstCount(&editorState.undoList), 0);

    editorState.projectModified = 0;
    send(editorPanels.saveButton);
    EXPECT_TRUE(fileExists(homePath(projectFileName)));
    EXPECT_EQ(editorState.projectModified, 0u);
}

// The message of a failed Save press: unlike the closing save's, it says
// the session's changes are still there to save again.
const char* const SAVE_FAILED_TEXT =
    "The project could not be saved; the file keeps what was saved before. Your changes are still open in the "
    "editor; see the log for the reason.";

// The entries of a folder, sorted.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The order in which a directory iterator gives its entries is unspecified, so the names are
    // sorted before they are compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A Save press whose save fails keeps the last good file as it was, leaves
// no temporary and says so at once with the message of a failed closing
// save; the next press that succeeds says nothing.
TEST_F(ModeCommands, FailedSavePressKeepsTheLastFileAndShowsTheSaveFailedMessage) {
    Layer* layer = start();
    const std::string path = homePath(projectFileName);
    // The folder keeps its closing slash, so the rest of the path is the bare file name: "/a/b.x"
    // splits into "/a/" and "b.x".
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const std::string name = path.substr(folder.size());
    struct Case {
        const char* failure;
        // `make` brings the failure about and `undo` takes it away. Both capture locals by
        // reference, so the layer and the limit have to outlive the table.
        std::function<void()> make, undo;
    };
    // The limit holds while the object exists: `make` creates it and `undo` destroys it, so it
    // covers just the one press between them.
    std::unique_ptr<FileSizeLimit> fullDisk;
    const Case cases[] = {
        {"the reader refuses the written file: two timed keyframes on one frame",
         [&] { keyframeAt(layer, 1)->frame = 10; }, [&] { keyframeAt(layer, 1)->frame = 40; }},
        {"the disk is full", [&] { fullDisk = std::make_unique<FileSizeLimit>(64); }, [&] { fullDisk.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        layer->colour = layer->colour + 1;  // each last good file differs
        // Messages pile up over the whole test, so the checks compare with the number shown before
        // this row: 0 in the first row, 1 in the second.
        const size_t shown = hsTextQuestions().size();
        send(editorPanels.saveButton);
        ASSERT_EQ(hsTextQuestions().size(), shown) << "a save that succeeds says nothing";
        const std::string good = readFile(path);
        ASSERT_FALSE(good.empty());

        // A second change after the good save: had the failing press written anything, the file
        // would differ from `good`. The change stays in the layer, which is why the last press
        // must produce a different file.
        layer->colour = layer->colour + 1;
        c.make();
        send(editorPanels.saveButton);
        // The failure is removed before the checks, so they run without the size limit and the
        // press at the end of the row can succeed.
        c.undo();
        EXPECT_EQ(readFile(path), good) << "the last good file, byte for byte";
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{name}) << "no temporary left";
        const std::vector<HsTextQuestion> questions = hsTextQuestions();
        ASSERT_EQ(questions.size(), shown + 1);
        EXPECT_EQ(questions.back().title, "vornimate4");
        EXPECT_EQ(questions.back().text, SAVE_FAILED_TEXT);
        EXPECT_EQ(questions.back().flags, 1u) << "a message with an OK button";

        send(editorPanels.saveButton);
        EXPECT_EQ(hsTextQuestions().size(), shown + 1);
        EXPECT_NE(readFile(path), good) << "saved once the failure is gone";
    }
}

// A folder where the project file goes: the finished temporary cannot be
// renamed over it. The press says so; the folder and what it holds stay.
TEST_F(ModeCommands, SavePressThatCannotRenameIntoPlaceShowsTheSaveFailedMessage) {
    start();
    const std::string path = homePath(projectFileName);
    // The project path itself becomes a folder with an entry in it. A file cannot be renamed over
    // a folder, so the save gets as far as its last step and fails there.
    makeFolders(path + "/in-the-way");
    send(editorPanels.saveButton);
    const std::vector<HsTextQuestion> questions = hsTextQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, SAVE_FAILED_TEXT);
    EXPECT_EQ(entriesOf(path), std::vector<std::string>{"in-the-way"});
    std::filesystem::remove_all(path);
}

// The failed-save message sends the user to the log: each failure leaves
// one error record there, and it says why in words (the read-back's broken
// rule, or what the system answered).
TEST_F(ModeCommands, AFailedSaveLogsOneRecordThatSaysWhy) {
    Layer* layer = start();
    const std::string path = homePath(projectFileName);
    struct Case {
        const char* failure;
        std::function<void()> make, undo;
        // Only the reader's row leaves this null. Its text is then checked for length alone, so
        // rewording the reader's rule does not break the test.
        const char* logged;  // null: the reader's own reason, whatever it is
    };
    std::unique_ptr<FileSizeLimit> fullDisk;
    const Case cases[] = {
        {"the reader refuses the written file", [&] { keyframeAt(layer, 1)->frame = 10; },
         [&] { keyframeAt(layer, 1)->frame = 40; }, nullptr},
        {"a file size limit", [&] { fullDisk = std::make_unique<FileSizeLimit>(64); }, [&] { fullDisk.reset(); },
         "the file is larger than this process may write"},
        {"a folder in the way of the rename", [&] { makeFolders(path + "/in-the-way"); },
         [&] { std::filesystem::remove_all(path); }, "it is a folder"},
    };
    // No save succeeds in this test, so the project path is still free when the last row makes a
    // folder there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        layer->colour = layer->colour + 1;
        c.make();
        // Cleared after the failure is set up and right before the press, so the records counted
        // below come from this save alone.
        hsClearLog();
        send(editorPanels.saveButton);
        c.undo();
        std::vector<HsLogRecord> errors;
        // Records of other levels are passed over. A save may write them without breaking the rule
        // of one error a failure.
        for (const HsLogRecord& record : hsLogRecords())
            if (record.level == LOG_LEVEL_ERROR) errors.push_back(record);
        ASSERT_EQ(errors.size(), 1u) << "one record a failure";
        if (c.logged) {
            EXPECT_EQ(errors[0].text, c.logged);
        }
        EXPECT_GT(errors[0].text.size(), 8u) << "a reason in words: \"" << errors[0].text << "\"";
    }
}

TEST_F(ModeCommands, PreviewsPlayTheEffectWithTheirModeAndCloseTheirAnimations) {
    start(MODE_LAYERS);
    std::vector<uint32_t> modes;
    std::vector<int> tableSizes;
    // The observer runs for every picture while the preview plays. It notes previewMode and the
    // table size then, because the table is gone by the time send() returns.
    hsSetPreviewObserver([&](uint32_t, const OpImage* picture) {
        EXPECT_NE(picture, nullptr);
        modes.push_back(previewMode);
        tableSizes.push_back(renderTables.layerAnimationCount);
    });
    send(editorPanels.previewButton);
    send(editorPanels.outlinePreviewButton);
    ASSERT_EQ(hsPreviews().size(), 2u);
    for (const HsPreviewRun& run : hsPreviews()) {
        EXPECT_EQ(run.initAnswer, 0);
        EXPECT_EQ(run.exitAnswer, 0);
        EXPECT_EQ(run.fields, uint32_t(2 * EFFECT_FRAMES));
        EXPECT_EQ(run.pictures, 2 * EFFECT_FRAMES);
        EXPECT_EQ(run.failedFields, 0);
    }
    // Two previews of 200 fields each give 400 entries. The first comes from the plain preview in
    // mode 1, the last from the outline preview in mode 2.
    ASSERT_EQ(modes.size(), size_t(4 * EFFECT_FRAMES));
    EXPECT_EQ(modes.front(), 1u);
    EXPECT_EQ(modes.back(), 2u);
    EXPECT_EQ(tableSizes.front(), 2) << "one entry per layer";
    EXPECT_EQ(previewMode, 2u) << "the mode stays after the preview";
    // Null handles after both runs show that the table opened for a preview was released again.
    EXPECT_EQ(renderTables.layerAnimationHandles, nullptr);
    EXPECT_EQ(lstCount(&editorState.undoList), 0);
}

TEST_F(ModeCommands, PreviewWithoutAnAnimationTableDoesNotStart) {
    start(MODE_LAYERS);
    // Armed after start(), so the allocations made while the project and the loop are set up do
    // not use it up. The next record allocation, the one the preview needs, is the one that fails.
    failNthRecordAllocation(1);
    send(editorPanels.previewButton);
    EXPECT_TRUE(hsPreviews().empty());
    EXPECT_EQ(hsLogCount(4), 1);
}

// Results that do not cover the tracking range one per frame (only a damaged
// file holds them) make no keyframes: neither preview plays, and the layer
// keeps its own keyframes and range.
TEST_F(ModeCommands, TrackingPreviewsOfResultsOfAnotherRangeDoNotPlay) {
    Layer* layer = start(MODE_TRACKING, TAB_TRACKING);
    layer->trackingFirstFrame = 20;
    layer->trackingLastFrame = 25;
    // Ten results against a range of 20 to 25, which is six frames, so they cannot be matched one
    // to a frame.
    for (int i = 0; i < 10; ++i) lstAddTail(&layer->trackingResults, allocRecordOf<TrackingResult>());
    editorState.currentKeyframe = &layer->trackingAnchor;
    // The addresses are kept so that the checks below can tell the layer's own records from new
    // ones with equal contents.
    const std::vector<Keyframe*> own = {keyframeAt(layer, 0), keyframeAt(layer, 1), keyframeAt(layer, 2)};
    for (uint32_t button : {editorPanels.previewButton, editorPanels.outlinePreviewButton}) {
        send(button);
        EXPECT_TRUE(hsPreviews().empty());
        EXPECT_EQ(layer->startFrame, 10);
        EXPECT_EQ(layer->endFrame, 90);
        ASSERT_EQ(lstCount(&layer->keyframes), 3);
        for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(keyframeAt(layer, int(i)), own[i]);
        EXPECT_EQ(editorState.currentKeyframe, &layer->trackingAnchor);
        EXPECT_NE(layer->motionPath, nullptr);
    }
    // One error for each of the two presses.
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 2);
}

// Copies the positions out of the path, since the path may be built anew during a preview and the
// old arrays would be gone. A missing path gives empty vectors.
struct PathCopy {
    std::vector<double> x, y;
    explicit PathCopy(const MotionPath* path) {
        if (!path || !path->fieldX) return;
        x.assign(path->fieldX, path->fieldX + path->fieldCount);
        y.assign(path->fieldY, path->fieldY + path->fieldCount);
    }
};

// What a tracking preview showed of one frame: the current layer's range and
// keyframe ends while the host played it, and whether the layer's colour
// stood at the middle of the picture.
struct PreviewedFrame {
    int32_t frame, startFrame, endFrame, firstKeyframe, lastKeyframe;
    bool layerShown;
};

// rowStep counts bytes, so the row is found on a byte pointer and only then read as 32-bit pixels.
// The match is exact: a blended or half-transparent centre does not count as the layer's colour.
bool pictureCentreIs(const OpImage* picture, uint32_t colour) {
    const uint8_t* row =
        static_cast<const uint8_t*>(picture->data) + size_t(picture->height / 2) * size_t(picture->rowStep);
    return reinterpret_cast<const uint32_t*>(row)[picture->width / 2] == colour;
}

// The tracking previews play the current layer over the tracking range with
// keyframes made from the results, then give it its own range, keyframes,
// marks and path back.
TEST_F(ModeCommands, TrackingPreviewsLeaveKeyframesRangeAndPathAsTheyWere) {
    for (bool outline : {false, true}) {
        SCOPED_TRACE(outline);
        Layer* layer = start(MODE_TRACKING, TAB_TRACKING);
        // Frames 20 to 29 are ten frames, matching the ten results added below. That is the
        // condition under which the previews play.
        layer->trackingFirstFrame = 20;
        layer->trackingLastFrame = 29;
        layer->trackingInterval = 3;
        layer->trackingSmoothing = 1;
        for (int i = 0; i < 10; ++i) {
            TrackingResult* result = allocRecordOf<TrackingResult>();
            // The tracked position moves from 100, 80 for frame 20 to 145, 98 for frame 29.
            result->x = 100 + 5 * i;
            result->y = 80 + 2 * i;
            result->width = 60;
            result->height = 40;
            lstAddTail(&layer->trackingResults, result);
        }
        Keyframe* anchor = &layer->trackingAnchor;
        *anchor = *keyframeAt(layer, 0);  // in the middle of the frame, opaque
        // Copying the keyframe also copied its list links. The anchor is in no list, so they are
        // cleared to keep it from pointing at the neighbours of keyframe 0.
        anchor->node = ListNode{};
        editorState.currentKeyframe = anchor;
        layer->markA = keyframeAt(layer, 0);
        layer->markB = keyframeAt(layer, 2);
        // The addresses show later that the same records are back in the list, and the copies in
        // `values` show that nothing in them was changed.
        const std::vector<Keyframe*> own = {keyframeAt(layer, 0), keyframeAt(layer, 1), keyframeAt(layer, 2)};
        std::vector<Keyframe> values;
        for (Keyframe* k : own) values.push_back(*k);
        const PathCopy pathBefore(layer->motionPath);
        // Two empty copies would compare equal, so the comparison at the end needs a path that
        // exists now.
        ASSERT_FALSE(pathBefore.x.empty());

        std::vector<uint32_t> modes;
        bool ownKeyframeSeen = false;
        std::vector<PreviewedFrame> played;
        // Runs while the layer is in its preview state. Two fields make a frame, so fields 58 and
        // 59 both note frame 29. The ASSERTs leave only this callback, not the test.
        hsSetPreviewObserver([&](uint32_t field, const OpImage* picture) {
            modes.push_back(previewMode);
            ASSERT_NE(picture, nullptr);
            const std::vector<int32_t> frames = keyframeFrames(layer);
            ASSERT_FALSE(frames.empty());
            played.push_back(PreviewedFrame{int32_t(field / 2), layer->startFrame, layer->endFrame, frames.front(),
                                            frames.back(), pictureCentreIs(picture, layer->colour)});
            for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
                 k = static_cast<const Keyframe*>(lstGetNext(k)))
                for (Keyframe* o : own) ownKeyframeSeen |= k == o;
            // The project has two layers, and a tracking preview plays only the current one.
            EXPECT_EQ(renderTables.layerAnimationCount, 1);
        });
        send(outline ? editorPanels.outlinePreviewButton : editorPanels.previewButton);
        // The host still plays all 200 fields, not just the tracked range, so frames without the
        // layer are looked at too.
        ASSERT_EQ(modes.size(), size_t(2 * EFFECT_FRAMES));
        for (uint32_t mode : modes) EXPECT_EQ(mode, outline ? 4u : 3u);
        EXPECT_FALSE(ownKeyframeSeen) << "the preview plays keyframes made from the results";
        for (const PreviewedFrame& p : played) {
            SCOPED_TRACE(p.frame);
            EXPECT_EQ(p.startFrame, 20);
            EXPECT_EQ(p.endFrame, 29);
            EXPECT_EQ(p.firstKeyframe, 20);
            EXPECT_EQ(p.lastKeyframe, 29);
            // Its own range would show the layer on frames 10 to 90. Here its colour must be
            // missing at 19 and 30 and present from 20 to 29.
            EXPECT_EQ(p.layerShown, p.frame >= 20 && p.frame <= 29) << "the layer plays on the tracked frames only";
        }

        EXPECT_EQ(layer->startFrame, 10);
        EXPECT_EQ(layer->endFrame, 90);
        ASSERT_EQ(lstCount(&layer->keyframes), 3);
        for (size_t i = 0; i < own.size(); ++i) {
            EXPECT_EQ(keyframeAt(layer, int(i)), own[i]) << "the same records, in order";
            expectKeyframesEqual(values[i], *own[i]);
        }
        EXPECT_EQ(layer->markA, own[0]);
        EXPECT_EQ(layer->markB, own[2]);
        EXPECT_EQ(editorState.currentKeyframe, anchor);
        EXPECT_EQ(lstCount(&layer->trackingResults), 10);
        const PathCopy pathAfter(layer->motionPath);
        EXPECT_EQ(pathAfter.x, pathBefore.x);
        EXPECT_EQ(pathAfter.y, pathBefore.y);
        EXPECT_EQ(lstCount(&editorState.undoList), 0);
        EXPECT_EQ(renderTables.layerAnimationHandles, nullptr);

        // The observer refers to vectors that end with this pass, so it is removed before they go
        // out of scope.
        hsSetPreviewObserver(nullptr);
        vreqDeleteRequest(&loop.window);
        editorPanels = EditorPanels{};
        // Both pointers lead into the layers freed below, the keyframe pointer to the anchor
        // inside one of them, so they are cleared first.
        editorState.currentLayer = nullptr;
        editorState.currentKeyframe = nullptr;
        freeProjectLayers(&project);
    }
}

}  // namespace
