// The layer commands: new layers of every kind with their defaults, delete,
// duplicate, selection, restacking, kind switches, source choices, the
// caption switches and the text, font and style requesters; every refusal
// leaves the project and the undo history as they were.
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/test_media.h"
#include "editor/command_fixture.h"
#include "editor/editor_loop.h"
#include "editor/loop_handlers.h"
#include "editor/panels/editor_panels.h"
#include "editor/panels/refresh.h"
#include "host/tx.h"
#include "host/vg.h"
#include "host/vt.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "render/undo_history.h"

namespace {

// These ids stand for the two clips that SetUp puts in the host project. Neither is 0, because a
// queued clip answer of 0 plays a cancelled requester in the refusal tests.
constexpr uint32_t BEACH = 0x51, LONG_NAMED = 0x52;

// Reads up to the first NUL, so a comparison through it ignores whatever lies in the buffer after
// the terminator.
std::u16string textOf(const char16_t* text) { return std::u16string(text); }
// The length is not checked here: the buffer must have room for the text and its closing NUL.
void setText(char16_t* buffer, const std::u16string& text) { std::copy(text.begin(), text.end() + 1, buffer); }

// Commands run as they do for a user: a test queues the answers its dialogs will need, sends a
// gadget message through send, and then reads the project, the editor state and what the
// requesters recorded. SetUp only opens the session; a test starts the window itself with
// openLoop, so it can change settings such as frameAspect first.
class LayerCommands : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        nlohmann::json pattern = {{"kind", "pattern"}, {"width", 64}, {"height", 48}};
        // The clips have to be in hostJson before loadHost is called. The second name is 300
        // characters long, so that it overruns a layer's text.
        hostJson["clips"] = {clipEntry(BEACH, 50, 0, 0, pattern, "Beach"),
                             clipEntry(LONG_NAMED, 50, 0, 0, pattern, std::string(300, 'N'))};
        loadHost();
        makeFolders(homePath("/media"));
        // cv::Mat takes rows before columns, so this picture is 400 wide and 300 high, the 4:3
        // shape that the fitting tests expect.
        ASSERT_TRUE(cv::imwrite(homePath("/media/still.png"), cv::Mat(300, 400, CV_8UC3, cv::Scalar(0, 0, 255))));
        // The tests choose this sequence by its first file, walk0001.png, and rely on its pictures
        // being 200 wide and 300 high.
        writePngSequence(homePath("/media/walk"), 4, 1, {cv::Scalar(0, 255, 0), cv::Scalar(255, 0, 0)}, 200, 300);
        // A fatal failure here makes the test framework skip the test body but still run TearDown,
        // which therefore has to cope with a window that was never opened.
        ASSERT_EQ(openEditorSession(), 0);
    }
    void TearDown() override {
        // The message after the check is evaluated only when the check fails, so indexing the
        // first error does no harm while the list is empty.
        EXPECT_TRUE(hsScriptErrors().empty()) << hsScriptErrors()[0];
        // Checked after each test, so a refusal or failure path that forgets to free its picture
        // request fails here even if the test itself does not look.
        EXPECT_EQ(hsLivePictureRequests(), 0);
        // The window goes while the session is still up, and only if there is one: a test can end
        // before openLoop has succeeded.
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        endEditorSession();
        PalFrameTest::TearDown();
    }
    // The editor window with the layer tab showing.
    void openLoop(uint32_t mode = MODE_LAYERS) {
        // The tab and the mode are set before the loop starts, so that the window comes up with
        // the layer tab's gadgets in place and send finds their ids.
        editorState.activeTab = TAB_LAYER;
        editorState.editorMode = EditorMode(mode);
        ASSERT_EQ(startEditorLoop(loop), 0);
        // Cleared after the start, so that a test sees only the mark its own commands leave.
        editorState.projectModified = 0;
    }
    // The value is what the gadget would carry: a check box's state, a popup's index counted from
    // 0, or a slider's position. The result is 0 for a gadget that the layer tab handles and -1
    // for one that it does not.
    int send(uint32_t element, int32_t value = 0, uint16_t subType = 0) {
        EXPECT_NE(element, 0u) << "the gadget exists";
        return handleLayerTabGadget(loop, gadgetMessage(element, subType, value));
    }
    // Answers the new-layer dialog with a kind (its entry's label).
    static void chooseKind(const char* label) {
        // Both steps must be queued before the command is sent, because the dialog runs inside
        // send and takes its input from the queue. Any answer for a clip or picture requester is
        // queued as well, since that opens during the same call.
        HsInputStep check;
        check.kind = HsInputStep::Check;
        check.address = label;
        check.value = 1;
        hsQueueInput(check);
        HsInputStep ok;
        ok.kind = HsInputStep::Press;
        ok.address = "ok";
        hsQueueInput(ok);
    }
    // Selects a layer by writing the state directly, so it pushes no snapshot and leaves
    // currentFrame alone. It also overwrites the layer's kind, with colour unless another is
    // given. The place counts from 0 at the top, and a layer must exist there.
    Layer* current(int place, int32_t kind = SOURCE_COLOUR) {
        Layer* layer = projectLayerAt(place);
        layer->sourceKind = LayerSourceKind(kind);
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        return layer;
    }
    EditorLoop loop;
};

// ---- New layers ----------------------------------------------------------

TEST_F(LayerCommands, NewLayerDefaultsByKind) {
    // Text renders as a box 100 x 25 at 100 percent, so its fitted height is known.
    hsSetTitleBoxSize(100, 25);
    // A width of 0 means that the width is not compared with a number; the animation's is checked
    // by its shape instead. The text column is the name taken from the source, or the default
    // "Text" where the kind has no named source.
    struct Case {
        const char* label;
        int32_t kind;
        int16_t width, height;
        uint32_t keepAspect;
        const char16_t* text;
    } cases[] = {
        {"Clip", SOURCE_CLIP, 240, 192, 1, u"Beach"},
        // 400 x 300 square pixels fitted into 240 x 192 in pixels of 1.067: 240 x 192 shows 4:3.
        {"Still picture", SOURCE_STILL, 240, 192, 1, u"still"},
        // 200 x 300: 3:2 upright, 128 x 192 shows it (128 x 1.067 / 192 = 0.711 ~ 2 / 3 x 1.067).
        {"Animation", SOURCE_ANIMATION, 0, 192, 1, u"walk0001"},
        {"Colour", SOURCE_COLOUR, 240, 192, 0, u"Text"},
        {"Text", SOURCE_TEXT, 360, 90, 1, u"Text"},
        {"Filter", SOURCE_FILTER, 240, 192, 0, u"Text"},
    };
    openLoop();
    // With a layer already present, finding the new one at place 0 shows that it went on top and
    // not to the end of the list.
    addProjectLayer(0, 24, {0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        chooseKind(c.label);
        if (c.kind == SOURCE_CLIP) hsQueueClipAnswer({BEACH, ""});
        if (c.kind == SOURCE_STILL) hsQueuePictureAnswer({0, true, "/media/still.png", ""});
        if (c.kind == SOURCE_ANIMATION) hsQueuePictureAnswer({0, true, "/media/walk0001.png", ""});
        // The layers and snapshots of earlier cases stay, so each case compares with the counts
        // just before its own command.
        const int layers = lstCount(&project.layers), undo = undoCount();
        editorState.projectModified = 0;
        ASSERT_EQ(send(editorPanels.newLayerButton), 0);

        ASSERT_EQ(lstCount(&project.layers), layers + 1);
        Layer* layer = projectLayerAt(0);  // on top
        EXPECT_EQ(layer->sourceKind, c.kind);
        EXPECT_EQ(editorState.currentLayer, layer);
        EXPECT_EQ(undoCount(), undo + 1);
        EXPECT_EQ(editorState.projectModified, 1u);
        EXPECT_EQ(layer->startFrame, 0);
        EXPECT_EQ(layer->endFrame, int32_t(effectLength) - 1);
        // Only a text layer starts with an absolute text size; the other kinds start with one
        // relative to the layer.
        EXPECT_EQ(layer->textSizeRelative, c.kind == SOURCE_TEXT ? 0u : 1u);
        EXPECT_EQ(textOf(layer->text), c.text);
        ASSERT_EQ(lstCount(&layer->keyframes), 1);
        Keyframe* k = keyframeAt(layer, 0);
        EXPECT_EQ(editorState.currentKeyframe, k);
        EXPECT_EQ(editorState.currentFrame, 0);
        EXPECT_EQ(k->frame, 0);
        EXPECT_EQ(k->x, 360);
        EXPECT_EQ(k->y, 288);
        if (c.width) {
            EXPECT_EQ(k->width, c.width);
        }
        EXPECT_EQ(k->height, c.height);
        EXPECT_EQ(k->keepAspect, c.keepAspect);
        // Fitting has to leave both sides even, whatever shape the source has.
        EXPECT_EQ(k->width % 2, 0);
        EXPECT_EQ(k->height % 2, 0);
        EXPECT_NE(layer->motionPath, nullptr);
        if (c.kind == SOURCE_CLIP) {
            EXPECT_EQ(layer->clipId, BEACH);
        }
        if (c.kind == SOURCE_STILL) {
            // This flag matters later: with it set, a switch back to the still kind uses the
            // stored picture and opens no requester.
            EXPECT_EQ(layer->stillChosen, 1u);
            EXPECT_STREQ(reinterpret_cast<const char*>(layer->still.bytes + TEXTURE_PREFS_PATH), "/media/still.png");
        }
        if (c.kind == SOURCE_ANIMATION) {
            EXPECT_EQ(layer->animationChosen, 1u);
            // The animation's first picture is 2:3 in square pixels.
            double shown = k->width * 1.067 / k->height;
            // At a height of 192 a width of 120 gives 120 x 1.067 / 192 = 0.667. The tolerance
            // leaves room for rounding to even widths: 118 and 122 pass, 116 and 124 do not.
            EXPECT_NEAR(shown, 200.0 / 300.0, 0.02);
        }
    }
    // Every picture request was asked for a first choice with a zeroed preset.
    std::vector<HsPictureQuestion> asked = hsPictureQuestions();
    // Only the still and the animation open the picture requester; the clip has a requester of its
    // own, with its own list of questions. The two entries follow the order of the cases.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, 0);
    EXPECT_EQ(asked[1].kind, 2);
    for (const HsPictureQuestion& q : asked) {
        EXPECT_TRUE(q.prefsSet);
        EXPECT_TRUE(std::all_of(std::begin(q.prefs), std::end(q.prefs), [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(q.appSet);
        EXPECT_EQ(q.appNumber, 0x564F5234u) << "the module's picture folders";
        EXPECT_TRUE(q.freed);
    }
    // A new layer has no clip yet, so the requester opens with nothing preselected.
    EXPECT_EQ(hsClipQuestions().at(0).preselected, 0u);
}

TEST_F(LayerCommands, StillWithEqualPixelAspectsKeepsItsShape) {
    // With 1000 the pixels need no correction: 400 x 300 fits the 240 x 192 box by its width, and
    // the height becomes 240 x 300 / 400 = 180. At the default aspect the same picture fills all
    // 192 lines.
    frameAspect = 1000;
    openLoop();
    chooseKind("Still picture");
    hsQueuePictureAnswer({0, true, "/media/still.png", ""});
    ASSERT_EQ(send(editorPanels.newLayerButton), 0);
    Keyframe* k = keyframeAt(projectLayerAt(0), 0);
    EXPECT_EQ(k->width, 240);
    EXPECT_EQ(k->height, 180);
}

TEST_F(LayerCommands, ClipNameIsCutToTheLayersText) {
    openLoop(MODE_TIME);
    chooseKind("Clip");
    hsQueueClipAnswer({LONG_NAMED, ""});
    ASSERT_EQ(send(editorPanels.newLayerButton), 0);
    // The 300 characters are cut so that the last place of the buffer stays free for the NUL.
    EXPECT_EQ(textOf(projectLayerAt(0)->text), std::u16string(LAYER_TEXT_LENGTH - 1, u'N'));
}

TEST_F(LayerCommands, NewLayerRefusalsChangeNothing) {
    // Each arrange step queues the answers or arms the failure for one way the command can stop;
    // the checks after it are the same for all of them.
    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"kind dialog cancelled",
         [] {
             HsInputStep cancel;
             cancel.kind = HsInputStep::Press;
             cancel.address = "cancel";
             hsQueueInput(cancel);
         }},
        {"clip cancelled",
         [] {
             chooseKind("Clip");
             hsQueueClipAnswer({0, ""});
         }},
        {"clip not in the project",
         [] {
             chooseKind("Clip");
             // The requester accepts here, but no clip in the project has this id, so the refusal
             // has to come from the command's own lookup.
             hsQueueClipAnswer({0x999, ""});
         }},
        {"picture cancelled",
         [] {
             chooseKind("Still picture");
             // The first member is the requester's result and the second whether the user
             // accepted. Here the call succeeds and the user cancels.
             hsQueuePictureAnswer({0, false, "", ""});
         }},
        {"picture request not allocated",
         [] {
             chooseKind("Still picture");
             // No picture answer is queued, because without a request the requester is never shown
             // and the answer would be left over for a later case.
             hsFailCall("txAllocRequest", 1);
         }},
        {"picture requester fails",
         [] {
             chooseKind("Animation");
             // The answer says accepted and names a real file, yet the result is -1: a failed call
             // must win over the accept flag.
             hsQueuePictureAnswer({-1, true, "/media/walk0001.png", ""});
         }},
        {"picture prefs cannot be read",
         [] {
             chooseKind("Still picture");
             hsQueuePictureAnswer({0, true, "/media/still.png", ""});
             // The failure comes after the user has accepted, when a request already exists. It
             // still has to be freed, which TearDown checks.
             hsFailCall("txGetPrefs", 1);
         }},
        {"layer not allocated",
         [] {
             chooseKind("Colour");
             // The first record allocated is the layer and the second its keyframe. The case after
             // next fails the second, when a layer record already exists that must not reach the
             // project's list.
             failNthRecordAllocation(1);
         }},
        {"keyframe not allocated",
         [] {
             chooseKind("Text");
             failNthRecordAllocation(2);
         }},
    };
    openLoop();
    // This layer is current throughout, so a refused command that moves or clears the selection is
    // noticed.
    Layer* only = addProjectLayer(0, 24, {0});
    current(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editorState.projectModified = 0;
        c.arrange();
        ASSERT_EQ(send(editorPanels.newLayerButton), 0);
        // Disarms the allocation failure, so that an unused one cannot strike in the next case.
        failNthRecordAllocation(0);
        EXPECT_EQ(lstCount(&project.layers), 1);
        EXPECT_EQ(undoCount(), 0);
        EXPECT_EQ(editorState.projectModified, 0u);
        EXPECT_EQ(editorState.currentLayer, only);
        // Input left in the queue would answer the next case's dialog and make it test the wrong
        // path.
        EXPECT_EQ(hsPendingInput(), 0);
    }
}

// ---- Delete and duplicate -----------------------------------------------

TEST_F(LayerCommands, DeleteSelectsTheNeighbourAndForgetsItsKeyframes) {
    openLoop(MODE_TIME);
    // The layers' first keyframes lie at frames 3, 5 and 7, so the current frame alone tells which
    // layer was selected. Layers are added at the bottom, which makes the first one the top.
    addProjectLayer(0, 24, {3, 20});
    addProjectLayer(0, 24, {5, 20});
    addProjectLayer(0, 24, {7, 20});
    // Pointers are taken now because places shift with each delete. The middle one is only a name
    // for a record that is gone after the first delete.
    Layer* top = projectLayerAt(0);
    Layer* middle = projectLayerAt(1);
    Layer* bottom = projectLayerAt(2);

    // The middle one: the layer above becomes current.
    current(1);
    // The saved keyframe belongs to the layer about to be deleted, so keeping the pointer would
    // leave it aimed at a record that no longer exists.
    editorState.savedKeyframe = keyframeAt(middle, 1);
    ASSERT_EQ(send(editorPanels.deleteLayerButton), 0);
    EXPECT_EQ(lstCount(&project.layers), 2);
    EXPECT_EQ(editorState.currentLayer, top);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(top, 0));
    EXPECT_EQ(editorState.currentFrame, 3);
    EXPECT_EQ(editorState.savedKeyframe, nullptr) << "a keyframe kept aside went with its layer";
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);
    HsGadget slider;
    ASSERT_TRUE(hsGadgetById(editorPanels.frameSlider, &slider));
    // The slider has to follow the selection as well: the state alone could be right while the
    // window still showed the old frame.
    EXPECT_EQ(slider.value, 3);

    // The top one: the layer below.
    ASSERT_EQ(send(editorPanels.deleteLayerButton), 0);
    EXPECT_EQ(editorState.currentLayer, bottom);
    EXPECT_EQ(editorState.currentFrame, 7);

    // The only one: nothing is current.
    ASSERT_EQ(send(editorPanels.deleteLayerButton), 0);
    EXPECT_EQ(lstCount(&project.layers), 0);
    EXPECT_EQ(editorState.currentLayer, nullptr);
    EXPECT_EQ(editorState.currentKeyframe, nullptr);
    EXPECT_EQ(editorState.currentFrame, 0);
    EXPECT_EQ(undoCount(), 3);

    // The snapshot was taken before the last delete, so restoring it brings back the one layer
    // that was left then, not all three.
    restoreUndoSnapshot();
    EXPECT_EQ(lstCount(&project.layers), 1);
}

TEST_F(LayerCommands, DuplicateLiesBelowWithTheKeyframesAndFreshTracking) {
    openLoop();
    addProjectLayer(0, 24, {0});
    // The source has a neighbour on each side. A copy at place 2 is therefore directly below it,
    // which differs from the bottom, place 3.
    addProjectLayer(2, 20, {2, 9, 20});
    addProjectLayer(0, 24, {0});
    Layer* source = current(1, SOURCE_STILL);
    source->still = prefsNaming("/media/still.png");
    source->stillChosen = 1;
    source->style.border.on = 1;
    source->style.shadow.distance = 33;
    source->reservedSetting = 7;
    setText(source->text, u"Copied");
    // Values on the middle keyframe show that the contents of the keyframes are copied, not just
    // their number and frames.
    keyframeAt(source, 1)->rotation = 45.0;
    keyframeAt(source, 1)->crop[0] = 8;
    // The tracking fields are moved away from their defaults, so that the resets checked below
    // cannot pass by chance.
    source->trackingRegion[0] = 10;
    source->trackingRegion[2] = 50;
    source->trackingLastFrame = 12;
    source->trackerKind = TrackerKind(2);
    source->trackingAnchor.x = 4;
    lstAddTail(&source->trackingResults, allocRecordOf<TrackingResult>());
    // Both marks point at the source's own keyframes. Copied as they are, they would tie the
    // duplicate to records of another layer, so the copy must start with none.
    source->markA = keyframeAt(source, 0);
    source->markB = keyframeAt(source, 2);

    ASSERT_EQ(send(editorPanels.duplicateLayerButton), 0);
    ASSERT_EQ(lstCount(&project.layers), 4);
    Layer* copy = projectLayerAt(2);
    EXPECT_EQ(projectLayerAt(1), source);
    EXPECT_EQ(editorState.currentLayer, copy);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(copy, 0));
    EXPECT_EQ(editorState.currentFrame, 2);
    EXPECT_NE(copy->uniqueId, source->uniqueId);
    EXPECT_EQ(copy->sourceKind, SOURCE_STILL);
    EXPECT_EQ(copy->style.border.on, 1u);
    EXPECT_EQ(copy->style.shadow.distance, 33u);
    EXPECT_EQ(copy->reservedSetting, 7u);
    EXPECT_EQ(textOf(copy->text), u"Copied");
    EXPECT_EQ(copy->startFrame, 2);
    EXPECT_EQ(copy->endFrame, 20);
    EXPECT_EQ(keyframeFrames(copy), (std::vector<int32_t>{2, 9, 20}));
    // The copy needs keyframe records of its own; with shared ones an edit to either layer would
    // change both.
    EXPECT_NE(keyframeAt(copy, 1), keyframeAt(source, 1));
    EXPECT_EQ(keyframeAt(copy, 1)->rotation, 45.0);
    EXPECT_EQ(keyframeAt(copy, 1)->crop[0], 8);
    EXPECT_EQ(lstCount(&copy->trackingResults), 0);
    EXPECT_EQ(copy->trackingRegion[0], -1);
    EXPECT_EQ(copy->trackingRegion[1], -1);
    EXPECT_EQ(copy->trackingRegion[2], 0);
    EXPECT_EQ(copy->trackingRegion[3], 0);
    EXPECT_EQ(copy->trackingFirstFrame, 0);
    EXPECT_EQ(copy->trackingLastFrame, int32_t(effectLength) - 1);
    EXPECT_EQ(copy->trackerKind, 0);
    EXPECT_EQ(copy->trackingSmoothing, 2);
    EXPECT_EQ(copy->trackingInterval, 1);
    EXPECT_EQ(copy->trackingAnchor.x, -1);
    EXPECT_EQ(copy->trackingAnchor.y, -1);
    EXPECT_EQ(copy->markA, nullptr);
    EXPECT_EQ(copy->markB, nullptr);
    EXPECT_NE(copy->motionPath, nullptr);
    // The motion path, too, must be the copy's own and not the source's pointer.
    EXPECT_NE(copy->motionPath, source->motionPath);
    EXPECT_EQ(lstCount(&source->trackingResults), 1) << "the source keeps its results";
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);
}

TEST_F(LayerCommands, DuplicateThatCannotCopyAKeyframeChangesNothing) {
    openLoop();
    addProjectLayer(0, 24, {0, 10, 24});
    Layer* source = current(0);
    failNthRecordAllocation(3);  // the layer and the first keyframe; the second fails
    ASSERT_EQ(send(editorPanels.duplicateLayerButton), 0);
    failNthRecordAllocation(0);
    // By the time the allocation fails, a layer with one keyframe has been built; that half-made
    // copy must not show up in the project.
    EXPECT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(editorState.currentLayer, source);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(editorState.projectModified, 0u);
}

// ---- Selection and stacking ----------------------------------------------

TEST_F(LayerCommands, NavigationSelectsWithoutASnapshotAndZoomsOutForAnOutsideKeyframe) {
    openLoop();
    // Each layer has one keyframe, at frame 1, 2 or 3 from the top down, so currentFrame
    // identifies the selected layer.
    for (int frame : {1, 2, 3}) addProjectLayer(0, 24, {frame});
    // Only the bottom layer gets a position outside the frame, so the view must stay as it is
    // until that layer is selected.
    keyframeAt(projectLayerAt(2), 0)->x = -40;
    current(1);
    ASSERT_EQ(send(editorPanels.previousLayerButton), 0);
    EXPECT_EQ(editorState.currentLayer, projectLayerAt(0));
    EXPECT_EQ(editorState.currentFrame, 1);
    ASSERT_EQ(send(editorPanels.nextLayerButton), 0);
    EXPECT_EQ(editorState.currentLayer, projectLayerAt(1));
    ASSERT_EQ(send(editorPanels.firstLayerButton), 0);
    EXPECT_EQ(editorState.currentLayer, projectLayerAt(0));
    EXPECT_EQ(editorState.zoomOutView, 0u);
    ASSERT_EQ(send(editorPanels.lastLayerButton), 0);
    EXPECT_EQ(editorState.currentLayer, projectLayerAt(2));
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(projectLayerAt(2), 0));
    EXPECT_EQ(editorState.currentFrame, 3);
    EXPECT_EQ(editorState.zoomOutView, 1u) << "its keyframe lies left of the frame";
    HsGadget zoom;
    // The zoom-out button has to show the change that the selection made, not only the state
    // behind it.
    ASSERT_TRUE(hsGadgetById(editorPanels.zoomOutButton, &zoom));
    EXPECT_TRUE(zoom.pressed);
    // Moving the selection is not an edit: four commands leave neither a snapshot nor a modified
    // mark.
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(editorState.projectModified, 0u);
}

TEST_F(LayerCommands, LayerListWithNothingChosenChangesNothing) {
    openLoop();
    addProjectLayer(0, 24, {0});
    addProjectLayer(0, 24, {5});
    Layer* layer = current(1);
    // No choice is queued for the list, so it closes without one and the selection has to stay.
    ASSERT_EQ(send(editorPanels.layerListButton), 0);
    EXPECT_EQ(editorState.currentLayer, layer);
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(LayerCommands, RestackingMovesTheLayerWithoutASnapshot) {
    struct Case {
        const char* what;
        // A pointer to the member, not the id itself: the table is filled before openLoop, and the
        // id is read only when the message is sent.
        uint32_t EditorPanels::*button;
        int from;
        // For "up" from place 2 the order {0, 2, 1, 3} says that place 1 now holds the layer that
        // was at place 2, and place 2 the one that was at 1.
        std::vector<int> order;  // original places, top first
    } cases[] = {
        {"to front", &EditorPanels::layerToFrontButton, 2, {2, 0, 1, 3}},
        {"up", &EditorPanels::layerUpButton, 2, {0, 2, 1, 3}},
        {"up from second", &EditorPanels::layerUpButton, 1, {1, 0, 2, 3}},
        {"up at the top", &EditorPanels::layerUpButton, 0, {0, 1, 2, 3}},
        {"down", &EditorPanels::layerDownButton, 1, {0, 2, 1, 3}},
        {"down at the bottom", &EditorPanels::layerDownButton, 3, {0, 1, 2, 3}},
        {"to back", &EditorPanels::layerToBackButton, 0, {1, 2, 3, 0}},
    };
    openLoop();
    for (int i = 0; i < 4; ++i) addProjectLayer(0, 24, {i});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Layer*> before;
        for (int i = 0; i < 4; ++i) before.push_back(projectLayerAt(i));
        current(c.from);
        editorState.projectModified = 0;
        ASSERT_EQ(send(editorPanels.*c.button), 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(projectLayerAt(i), before[size_t(c.order[size_t(i)])]) << i;
        // The count catches a layer that was linked in twice or lost at the end of the list while
        // the first four places still look right.
        EXPECT_EQ(lstCount(&project.layers), 4);
        EXPECT_EQ(editorState.currentLayer, before[size_t(c.from)]);
        EXPECT_EQ(editorState.projectModified, 0u);
        EXPECT_EQ(undoCount(), 0);
        // Put the order back for the next case.
        while (Layer* l = static_cast<Layer*>(lstGetFirst(&project.layers))) lstRemove(&project.layers, l);
        for (Layer* l : before) lstAddTail(&project.layers, l);
    }
    // Moving up at the top or down at the bottom finds no neighbour, and that null must not be
    // passed on to a list call.
    EXPECT_EQ(hsNullListElements(), 0);
}

// ---- Kind switches and sources -------------------------------------------

TEST_F(LayerCommands, KindSwitchesClearWhatTheNewKindCannotUse) {
    openLoop();
    addProjectLayer(0, 24, {0, 12, 24});
    // The path keyframe goes in behind the first one, so the places are now 0 for frame 0, 1 for
    // the path keyframe, 2 for frame 12 and 3 for frame 24.
    insertTestKeyframe(projectLayerAt(0), keyframeAt(projectLayerAt(0), 0), KEYFRAME_PATH, 0);
    Layer* layer = current(0, SOURCE_STILL);
    // The still is marked as chosen now, for the last step, which switches back to it after three
    // other kinds.
    layer->stillChosen = 1;
    layer->still = prefsNaming("/media/still.png");
    // Sets everything that a switch might clear. It runs again before each switch, because the one
    // before has already cleared part of it, and a field that is clear beforehand would prove
    // nothing.
    auto dress = [layer] {
        for (Keyframe* k = keyframeAt(layer, 0); k; k = static_cast<Keyframe*>(lstGetNext(k))) {
            k->crop[0] = k->crop[1] = 4;
            k->crop[2] = k->crop[3] = 100;
            k->keepAspect = 1;
        }
        layer->captionOn = 1;
        layer->style.screenBlend = 1;
    };

    dress();
    ASSERT_EQ(send(editorPanels.layerKindPopup, 3), 0);  // colour
    EXPECT_EQ(layer->sourceKind, SOURCE_COLOUR);
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(keyframeAt(layer, i)->keepAspect, 0u) << i;
        EXPECT_EQ(keyframeAt(layer, i)->crop[0], -1) << i;
    }
    EXPECT_EQ(keyframeAt(layer, 1)->crop[0], 4) << "a path keyframe is left alone";
    // A colour layer can carry a caption, so this switch clears the crops and the fixed shape but
    // keeps the caption.
    EXPECT_EQ(layer->captionOn, 1u);

    dress();
    ASSERT_EQ(send(editorPanels.layerKindPopup, 4), 0);  // text
    EXPECT_EQ(layer->sourceKind, SOURCE_TEXT);
    // Text takes the opposite choice to colour: the caption goes, while the screen blend and the
    // fixed shape stay.
    EXPECT_EQ(layer->captionOn, 0u);
    EXPECT_EQ(layer->style.screenBlend, 1u);
    EXPECT_EQ(keyframeAt(layer, 0)->keepAspect, 1u);
    EXPECT_EQ(keyframeAt(layer, 0)->crop[0], -1);

    dress();
    ASSERT_EQ(send(editorPanels.layerKindPopup, 5), 0);  // filter
    EXPECT_EQ(layer->sourceKind, SOURCE_FILTER);
    // A filter loses the screen blend and the fixed shape but may keep its caption.
    EXPECT_EQ(layer->style.screenBlend, 0u);
    EXPECT_EQ(layer->captionOn, 1u);
    EXPECT_EQ(keyframeAt(layer, 0)->keepAspect, 0u);

    // Back to the still chosen before: no requester, its shape again.
    dress();
    ASSERT_EQ(send(editorPanels.layerKindPopup, 1), 0);
    EXPECT_EQ(layer->sourceKind, SOURCE_STILL);
    EXPECT_TRUE(hsPictureQuestions().empty());
    Keyframe* k = keyframeAt(layer, 0);
    EXPECT_NEAR(k->width * 1.067 / k->height, 4.0 / 3.0, 0.03);
    EXPECT_EQ(undoCount(), 4);
    EXPECT_EQ(editorState.projectModified, 1u);
}

TEST_F(LayerCommands, KindSwitchThatNeedsASourceAsksForIt) {
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_COLOUR);
    // The layer has no clip yet, so the switch has to open the requester; the same switch further
    // down finds the clip id still stored.
    hsQueueClipAnswer({BEACH, ""});
    ASSERT_EQ(send(editorPanels.layerKindPopup, 0), 0);
    EXPECT_EQ(layer->sourceKind, SOURCE_CLIP);
    EXPECT_EQ(layer->clipId, BEACH);

    hsQueuePictureAnswer({0, true, "/media/walk0001.png", ""});
    ASSERT_EQ(send(editorPanels.layerKindPopup, 2), 0);
    EXPECT_EQ(layer->sourceKind, SOURCE_ANIMATION);
    EXPECT_EQ(layer->animationChosen, 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(layer->animation.bytes + TEXTURE_PREFS_PATH), "/media/walk0001.png");
    EXPECT_EQ(hsPictureQuestions().at(0).kind, 2);
    EXPECT_EQ(undoCount(), 2);

    // With a clip chosen before, switching back asks nothing.
    ASSERT_EQ(send(editorPanels.layerKindPopup, 0), 0);
    EXPECT_EQ(layer->sourceKind, SOURCE_CLIP);
    // The count is still 1, from the first switch: the clip id survived the time as an animation.
    EXPECT_EQ(hsClipQuestions().size(), 1u);
}

TEST_F(LayerCommands, RefusedKindSwitchShowsTheKindAgainAndPushesNothing) {
    struct Case {
        const char* what;
        int32_t index;
        std::function<void()> arrange;
    } cases[] = {
        {"clip cancelled", 0,
         [] {
             hsQueueClipAnswer({0, ""});
         }},
        {"clip not found", 0,
         [] {
             hsQueueClipAnswer({0x999, ""});
         }},
        {"still cancelled", 1,
         [] {
             hsQueuePictureAnswer({0, false, "", ""});
         }},
        {"animation request not allocated", 2, [] { hsFailCall("txAllocRequest", 1); }},
        {"still not shown", 1,
         [] {
             // Accepted with a valid file but a negative result: the switch must count as refused.
             hsQueuePictureAnswer({-5, true, "/media/still.png", ""});
         }},
    };
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_TEXT);
    // Makes the popup show the text kind before the first case moves it.
    refreshLayerTab();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Comparing the whole record byte by byte finds a change in any field of the layer, even
        // one no check names. Keyframes are separate records and are not covered.
        Layer before = *layer;
        // The user moved the popup; a refusal puts it back.
        vgChangeElement(editorPanels.tabUserPanel, editorPanels.layerKindPopup, GUI_ATTR_POPUP_INDEX,
                        uintptr_t(c.index), 1);
        ASSERT_EQ(send(editorPanels.layerKindPopup, c.index), 0);
        EXPECT_EQ(std::memcmp(&before, layer, sizeof before), 0);
        EXPECT_EQ(undoCount(), 0);
        EXPECT_EQ(editorState.projectModified, 0u);
        HsGadget popup;
        ASSERT_TRUE(hsGadgetById(editorPanels.layerKindPopup, &popup));
        // The popup counts from 0 and the kinds from 1, so text shows as its kind less one.
        EXPECT_EQ(popup.value, SOURCE_TEXT - 1);
    }
}

TEST_F(LayerCommands, NewSourceKeepsClipCropsAndClearsStillCrops) {
    openLoop();
    addProjectLayer(0, 24, {0, 24});
    Layer* layer = current(0, SOURCE_CLIP);
    layer->clipId = BEACH;
    for (int i : {0, 1}) keyframeAt(layer, i)->crop[0] = 6;
    hsQueueClipAnswer({LONG_NAMED, ""});
    ASSERT_EQ(send(editorPanels.sourceButton), 0);
    EXPECT_EQ(layer->clipId, LONG_NAMED);
    EXPECT_EQ(hsClipQuestions().at(0).preselected, BEACH);
    // Another clip leaves the crops as they were, whereas another still, below, resets them in
    // both keyframes.
    EXPECT_EQ(keyframeAt(layer, 0)->crop[0], 6);
    EXPECT_EQ(keyframeAt(layer, 1)->crop[0], 6);

    // The kind is written directly, without a command, so it adds no snapshot: the two counted at
    // the end come from the two source choices.
    layer->sourceKind = SOURCE_STILL;
    layer->still = prefsNaming("/media/walk0001.png");
    hsQueuePictureAnswer({0, true, "/media/still.png", ""});
    ASSERT_EQ(send(editorPanels.sourceButton), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(layer->still.bytes + TEXTURE_PREFS_PATH), "/media/still.png");
    EXPECT_EQ(hsPictureQuestions().at(0).presetPath, "/media/walk0001.png") << "shown with the present choice";
    EXPECT_EQ(keyframeAt(layer, 0)->crop[0], -1);
    EXPECT_EQ(keyframeAt(layer, 1)->crop[0], -1);
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(LayerCommands, ColourSourceTakesTheAcceptedColourOnly) {
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_COLOUR);
    // Read from the layer instead of written out, because it is compared with the stored form and
    // not with an RGB value.
    const uint32_t white = layer->colour;
    // Two ways to refuse: the user cancels, or the call fails although the answer says accepted.
    for (HsColourAnswer refusal : {HsColourAnswer{0, false, 0xFF0000FF}, HsColourAnswer{-1, true, 0xFF0000FF}}) {
        hsQueueColourAnswer(refusal);
        ASSERT_EQ(send(editorPanels.sourceButton), 0);
        EXPECT_EQ(layer->colour, white);
    }
    EXPECT_EQ(undoCount(), 0);
    hsQueueColourAnswer({0, true, 0xFF0000FF});
    ASSERT_EQ(send(editorPanels.sourceButton), 0);
    // The requester hands back RGB while the layer stores YUV, so the accepted colour has to be
    // converted on the way in.
    EXPECT_EQ(layer->colour, vgRGB2YUV(0xFF0000FF));
    EXPECT_EQ(undoCount(), 1);
    std::vector<HsColourQuestion> asked = hsColourQuestions();
    // Refused requests are recorded too, so the two refusals and the accepted one make three.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].mode, 2u);
    EXPECT_EQ(asked[0].colour, white);
    // Asked as the background's colour is: the same mode, the same settings.
    EXPECT_EQ(asked[0].settings[0], 0);
    EXPECT_EQ(asked[0].settings[1], 100);
}

TEST_F(LayerCommands, RefusedSourceChoicesChangeNothing) {
    struct Case {
        const char* what;
        int32_t kind;
        std::function<void()> arrange;
    } cases[] = {
        {"clip cancelled", SOURCE_CLIP,
         [] {
             hsQueueClipAnswer({0, ""});
         }},
        {"clip not found", SOURCE_CLIP,
         [] {
             hsQueueClipAnswer({0x999, ""});
         }},
        {"still cancelled", SOURCE_STILL,
         [] {
             hsQueuePictureAnswer({0, false, "", ""});
         }},
        {"still request not allocated", SOURCE_STILL, [] { hsFailCall("txAllocRequest", 1); }},
        {"animation not readable", SOURCE_ANIMATION,
         [] {
             hsQueuePictureAnswer({0, true, "/media/walk0001.png", ""});
             // The user has accepted, but the chosen animation's status cannot be read; the old
             // animation has to stay.
             hsFailCall("txGetStatus", 1);
         }},
        {"colour requester fails", SOURCE_COLOUR,
         [] {
             hsQueueColourAnswer({-1, true, 0xFF0000FF});
         }},
        {"filter settings refused", SOURCE_FILTER, [] {}},
    };
    openLoop();
    addProjectLayer(0, 24, {0, 24});
    Layer* layer = current(0);
    // Each kind gets a present source first, so that a refusal which clears or overwrites it shows
    // up.
    layer->clipId = BEACH;
    layer->still = prefsNaming("/media/still.png");
    layer->animation = prefsNaming("/media/walk0001.png");
    for (int i : {0, 1}) keyframeAt(layer, i)->crop[0] = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer->sourceKind = LayerSourceKind(c.kind);
        c.arrange();
        // Taken after the kind is set for the case, so that only changes made by the command
        // count.
        Layer before = *layer;
        ASSERT_EQ(send(editorPanels.sourceButton), 0);
        EXPECT_EQ(std::memcmp(&before, layer, sizeof before), 0);
        // The keyframes lie outside the compared record, so their crops need a check of their own:
        // a refusal must not clear them early.
        EXPECT_EQ(keyframeAt(layer, 1)->crop[0], 6);
        EXPECT_EQ(undoCount(), 0);
        EXPECT_EQ(editorState.projectModified, 0u);
    }
}

// ---- Check boxes, popups, text, font and style ----------------------------

TEST_F(LayerCommands, SwitchesAndCaptionPosition) {
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_STILL);
    layer->style.border.on = 1;
    ASSERT_EQ(send(editorPanels.screenBlendCheckBox, 1), 0);
    EXPECT_EQ(layer->style.screenBlend, 1u);
    // Screen blend and border exclude each other here: switching the blend on switches the border
    // off.
    EXPECT_EQ(layer->style.border.on, 0u);
    ASSERT_EQ(send(editorPanels.outlineCheckBox, 1), 0);
    // The check box and the field run in opposite directions: outline on means that the picture is
    // not shown on the canvas.
    EXPECT_EQ(layer->showPictureOnCanvas, 0u);
    ASSERT_EQ(send(editorPanels.outlineCheckBox, 0), 0);
    EXPECT_EQ(layer->showPictureOnCanvas, 1u);
    ASSERT_EQ(send(editorPanels.captionCheckBox, 1), 0);
    EXPECT_EQ(layer->captionOn, 1u);
    ASSERT_EQ(send(editorPanels.relativeTextSizeCheckBox, 0), 0);
    EXPECT_EQ(layer->textSizeRelative, 0u);
    ASSERT_EQ(send(editorPanels.captionPositionPopup, 1), 0);
    EXPECT_EQ(layer->captionPosition, 2);
    layer->captionPosition = CaptionPosition(1004);
    ASSERT_EQ(send(editorPanels.captionPositionPopup, 2), 0);
    // Index 2 stands for position 3, one more than the index. The old value 1004 carries 1000 on
    // top of position 4, and only the position is replaced: 1000 + 3 = 1003.
    EXPECT_EQ(layer->captionPosition, 1003) << "the extra 1000 stays";
    // One snapshot for each of the seven messages, including the one that switches the outline
    // back off.
    EXPECT_EQ(undoCount(), 7);
}

TEST_F(LayerCommands, TextEntryUsesTheExtendedFormWhenTheHostHasIt) {
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_TEXT);
    hsQueueKeyAnswer({0, true, "Hello"});
    ASSERT_EQ(send(editorPanels.textField), 0);
    EXPECT_EQ(textOf(layer->text), u"Hello");
    // The extended text entry is looked up by symbol; when that lookup fails, the command has to
    // fall back on the plain form.
    hsFailCall("kdsSymFind", 1);
    hsQueueKeyAnswer({0, true, std::string(250, 'x')});
    ASSERT_EQ(send(editorPanels.textField), 0);
    EXPECT_EQ(textOf(layer->text), std::u16string(LAYER_TEXT_LENGTH - 1, u'x'));
    std::vector<HsKeyQuestion> asked = hsKeyQuestions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].extended);
    EXPECT_EQ(asked[0].text, "Text");
    EXPECT_EQ(asked[0].font, "DejaVu Sans");
    EXPECT_EQ(asked[0].mode, 16u);
    EXPECT_EQ(asked[0].length, 200u);
    EXPECT_FALSE(asked[1].extended);
    // The second entry opens with the text accepted in the first, so the field starts from the
    // present text in the plain form too.
    EXPECT_EQ(asked[1].text, "Hello");
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(LayerCommands, FontNameHoldsFiftyCharactersAndANul) {
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_TEXT);
    hsQueueFontAnswer({0, true, std::string(70, 'F')});
    ASSERT_EQ(send(editorPanels.fontButton), 0);
    // The 70 characters are cut to what the layer can hold, with the last place kept for the NUL.
    EXPECT_EQ(textOf(layer->fontName), std::u16string(LAYER_FONT_LENGTH - 1, u'F'));
    EXPECT_EQ(hsFontQuestions().at(0).nameLength, 50u);
    EXPECT_EQ(hsFontQuestions().at(0).setting, 150u);
    EXPECT_EQ(hsFontQuestions().at(0).font, "DejaVu Sans");
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(LayerCommands, TextRequesterRefusalsChangeNothing) {
    struct Case {
        const char* what;
        uint32_t EditorPanels::*gadget;
        std::function<void()> arrange;
        // The number of level 4 log entries expected. A cancel or a failed text or font requester
        // is silent; a style dialog that cannot be shown, or has no buffer, logs one.
        int errors;
    } cases[] = {
        {"text cancelled", &EditorPanels::textField,
         [] {
             hsQueueKeyAnswer({0, false, "No"});
         },
         0},
        {"text entry fails", &EditorPanels::textField,
         [] {
             hsQueueKeyAnswer({-1, true, "No"});
         },
         0},
        {"plain text entry cancelled", &EditorPanels::textField,
         [] {
             hsFailCall("kdsSymFind", 1);
             hsQueueKeyAnswer({0, false, "No"});
         },
         0},
        {"font cancelled", &EditorPanels::fontButton,
         [] {
             hsQueueFontAnswer({0, false, "Serif"});
         },
         0},
        {"font fails", &EditorPanels::fontButton,
         [] {
             hsQueueFontAnswer({-1, true, "Serif"});
         },
         0},
        {"style cancelled", &EditorPanels::textStyleButton,
         [] {
             HsStyleAnswer a;
             a.accept = false;
             // The answer carries a changed height although it is refused, so a style taken over
             // without looking at the accept flag would be noticed.
             a.height = 99;
             hsQueueStyleAnswer(a);
         },
         0},
        {"style not shown", &EditorPanels::textStyleButton, [] { hsQueueStyleAnswer({-1}); }, 1},
        {"no style buffer", &EditorPanels::textStyleButton, [] { hsFailCall("vtAllocSaveStyle", 1); }, 1},
    };
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_TEXT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count below holds only this case's entries.
        hsClearLog();
        c.arrange();
        Layer before = *layer;
        ASSERT_EQ(send(editorPanels.*c.gadget), 0);
        EXPECT_EQ(std::memcmp(&before, layer, sizeof before), 0);
        EXPECT_EQ(undoCount(), 0);
        EXPECT_EQ(editorState.projectModified, 0u);
        EXPECT_EQ(hsLogCount(4), c.errors);
    }
    // Style buffers must be freed on the refused paths as well, the cancelled dialog and the one
    // that was not shown included.
    EXPECT_EQ(hsLiveTitleStyles(), 0);
}

TEST_F(LayerCommands, AcceptedStyleIsTakenAndTheTextKeyframeRefitted) {
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_TEXT);
    hsSetTitleBoxSize(100, 25);
    Keyframe* k = keyframeAt(layer, 0);
    // 400 x 20 is 20 to 1, far from the box's 4 to 1, so the check below can pass only if the
    // keyframe was fitted again.
    k->width = 400;
    k->height = 20;
    k->keepAspect = 1;
    HsStyleAnswer answer;
    answer.height = 48;
    hsQueueStyleAnswer(answer);
    ASSERT_EQ(send(editorPanels.textStyleButton), 0);
    uint32_t height = 0;
    // The style keeps the height as four bytes, lowest first: 48 is stored as 48, 0, 0, 0.
    for (int i = 0; i < 4; ++i) height |= uint32_t(layer->titleStyle.bytes[TITLE_STYLE_HEIGHT + i]) << (8 * i);
    EXPECT_EQ(height, 48u);
    EXPECT_EQ(k->width * 25 / 100, k->height) << "the box's shape: 4 to 1";
    HsStyleQuestion asked = hsStyleQuestions().at(0);
    EXPECT_EQ(asked.text, "Text");
    EXPECT_EQ(asked.textSize, layer->textAbsoluteSize);
    EXPECT_EQ(asked.mode, 1u);
    EXPECT_EQ(asked.setting28, 1u);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(hsLiveTitleStyles(), 0);
}

TEST_F(LayerCommands, TextSizeSliderMovesTheSizeInUse) {
    openLoop();
    addProjectLayer(0, 24, {0});
    Layer* layer = current(0, SOURCE_STILL);
    layer->captionOn = 1;
    layer->textSizeRelative = 1;
    refreshLayerTab();
    ASSERT_EQ(send(editorPanels.textSizeSlider, 150, 1), 0);
    ASSERT_EQ(send(editorPanels.textSizeSlider, 160, 3), 0);
    EXPECT_EQ(layer->textRelativeSize, 160u);
    // With the relative size in use, the absolute one must keep its value; the second half of the
    // test moves the absolute size instead.
    EXPECT_EQ(layer->textAbsoluteSize, 350u);
    layer->textSizeRelative = 0;
    ASSERT_EQ(send(editorPanels.textSizeSlider, 200, 1), 0);
    ASSERT_EQ(send(editorPanels.textSizeSlider, 220, 4), 0);  // cancelled
    EXPECT_EQ(layer->textAbsoluteSize, 220u) << "a cancel writes the value it carries";
    // Two drags were made but only one snapshot remains, since the cancelled drag adds none to the
    // history.
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(LayerCommands, OtherGadgetsAreNotTheLayerTabs) {
    openLoop();
    // The -1 tells the caller that the message is not for this tab, so that another handler can
    // take it.
    EXPECT_EQ(handleLayerTabGadget(loop, gadgetMessage(editorPanels.saveButton)), -1);
}

}  // namespace
