// The background tab's commands: the zoom slider's press, move, release and
// cancel (also without a press), the kind and fit popups, a cancelled
// requester, and the start of the background-pan drag.
#include <cstring>
#include <opencv2/imgcodecs.hpp>

#include "editor/command_fixture.h"
#include "editor/screen.h"
#include "editor/session/background_placement.h"
#include "host/vg.h"
#include "render/undo_history.h"

namespace {

// strnlen stops at the end of the record, so a path area filled to its last byte without a
// terminating zero is still read within bounds.
std::string pathOf(const TexturePrefs& prefs) {
    const char* path = reinterpret_cast<const char*>(prefs.bytes + TEXTURE_PREFS_PATH);
    return std::string(path, strnlen(path, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH));
}

// Passed as the sub-type of a slider message. A drag is one PRESS, any number of MOVEs and then
// RELEASE or CANCEL.
enum : uint16_t { PRESS = 1, MOVE = 2, RELEASE = 3, CANCEL = 4 };

// Sets up a project in which the background is hidden, so that one canvas pixel tells whether the
// layers are being drawn. The tests build the project first, then open the tab, send gadget
// messages and check the project, the undo snapshots and the modified flag.
class BackgroundCommands : public CommandTest {
protected:
    // A colour background under a white layer that covers the whole frame.
    Layer* coveredColourBackground() {
        // The background and layer colours differ widely in their top byte (0x10 against 0xEB), so
        // the canvas pixel changes clearly when the layer is left out. Zoom 100 is the value that
        // undo and cancel are expected to bring back.
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = 0x108080FFu;
        project.background.zoom = 100;
        Layer* layer = addProjectLayer(0, 49, {0});
        layer->colour = 0xEB8080FFu;
        Keyframe* k = keyframeAt(layer, 0);
        // The keyframe is centred on the 720 x 576 frame and has its full size, so it reaches from
        // 0 to 720 across and from 0 to 576 down.
        k->x = 360;
        k->y = 288;
        k->width = 720;
        k->height = 576;
        editorState.currentLayer = layer;
        editorState.currentKeyframe = k;
        return layer;
    }
    static uint32_t canvasPixel() { return hsScreenPixel(960, 300); }
    // Reads what the popup shows, which can differ from project.background.kind until the editor
    // sets it again.
    uint32_t kindPopupIndex() {
        HsGadget g;
        EXPECT_TRUE(hsGadgetById(editorPanels.backgroundKindPopup, &g));
        return uint32_t(g.value);
    }
};

// One whole drag, 100 to 120, 130, 140 and 150, must count as a single edit: the snapshot is
// pushed at the press, and the moves and the release add none.
TEST_F(BackgroundCommands, ZoomSliderHeldShowsTheBackgroundAloneAndReleaseKeepsOneSnapshot) {
    coveredColourBackground();
    openOn(TAB_BACKGROUND);
    const uint32_t withLayer = canvasPixel();
    const uint32_t slider = editorPanels.backgroundZoomSlider;
    send(slider, 120, PRESS);
    EXPECT_EQ(dragState.sliderHeld, 1u);
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(project.background.zoom, 120u);
    EXPECT_NE(canvasPixel(), withLayer) << "the layer is not drawn while the slider is held";
    send(slider, 130, MOVE);
    send(slider, 140, MOVE);
    EXPECT_EQ(project.background.zoom, 140u);
    EXPECT_EQ(snapshots(), 1);
    // The project counts as modified only from the release on, since a cancel could still take the
    // change back.
    EXPECT_EQ(editorState.projectModified, 0u);
    EXPECT_NE(canvasPixel(), withLayer);
    send(slider, 150, RELEASE);
    EXPECT_EQ(dragState.sliderHeld, 0u);
    EXPECT_EQ(project.background.zoom, 150u);
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);
    EXPECT_EQ(canvasPixel(), withLayer) << "the layers come back at the release";
    // The snapshot holds the state before the press, so one undo goes from 150 straight to 100 and
    // not to 120 or 140.
    restoreUndoSnapshot();
    EXPECT_EQ(project.background.zoom, 100u);
}

// The earlier snapshot lets the count tell the cases apart: the press makes it 2, and the cancel
// has to bring it to 1. A cancel that dropped nothing would leave 2, one that cleared the history
// 0.
TEST_F(BackgroundCommands, ZoomSliderCancelDropsOnlyTheSnapshotItsPressPushed) {
    coveredColourBackground();
    openOn(TAB_BACKGROUND);
    const uint32_t slider = editorPanels.backgroundZoomSlider;
    pushUndoSnapshot();  // an earlier edit
    send(slider, 120, PRESS);
    send(slider, 130, MOVE);
    send(slider, 100, CANCEL);
    EXPECT_EQ(snapshots(), 1) << "the earlier edit's snapshot stays";
    EXPECT_EQ(dragState.sliderHeld, 0u);
    EXPECT_EQ(project.background.zoom, 100u);
    EXPECT_EQ(editorState.projectModified, 0u);

    // A cancel without a press has nothing to drop and changes nothing.
    send(slider, 170, CANCEL);
    // The 170 carried by the stray cancel must not be taken over, and the earlier edit's snapshot
    // must not be dropped in its place.
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(project.background.zoom, 100u);
}

// A MOVE or RELEASE that follows no press pushes its own snapshot and marks the project modified
// at once, provided the value really changes.
TEST_F(BackgroundCommands, ZoomStepsWithoutAPressAreEditsOfTheirOwn) {
    coveredColourBackground();
    openOn(TAB_BACKGROUND);
    const uint32_t slider = editorPanels.backgroundZoomSlider;
    for (uint16_t subType : {MOVE, RELEASE}) {
        SCOPED_TRACE(subType);
        const int before = snapshots();
        send(slider, int32_t(project.background.zoom), subType);
        EXPECT_EQ(snapshots(), before) << "the same value is no edit";
        editorState.projectModified = 0;
        send(slider, int32_t(project.background.zoom) + 10, subType);
        EXPECT_EQ(snapshots(), before + 1);
        EXPECT_EQ(editorState.projectModified, 1u);
        EXPECT_EQ(dragState.sliderHeld, 0u);
    }
    // Each of the two rounds adds 10: MOVE goes from 100 to 110 and RELEASE from 110 to 120.
    EXPECT_EQ(project.background.zoom, 120u);
    // 9 is none of the four sub-types, so the 50 is ignored.
    send(slider, 50, 9);
    EXPECT_EQ(project.background.zoom, 120u) << "other sub-types do nothing";
}

TEST_F(BackgroundCommands, KindAndFitPopups) {
    coveredColourBackground();
    // With a clip and a still already chosen, the popup can switch to either kind without opening
    // a requester.
    project.background.clipId = 0x1234;
    project.background.stillChosen = 1;
    openOn(TAB_BACKGROUND);
    struct Step {
        uint32_t element;
        int32_t entry;
        uint32_t kind, fit;
    };
    const EditorPanels& p = editorPanels;
    project.background.fit = FIT_COVER;
    // Each row lists kind and fit together, because changing one must leave the other alone. Popup
    // entries are not the stored values: entry 2 of the fit popup stores 3.
    const std::vector<Step> steps = {
        {p.backgroundKindPopup, 0, BACKGROUND_CLIP, FIT_COVER},
        {p.backgroundKindPopup, 1, BACKGROUND_STILL, FIT_COVER},  // chosen before: no requester
        {p.backgroundFitPopup, 1, BACKGROUND_STILL, FIT_STRETCH},
        {p.backgroundFitPopup, 2, BACKGROUND_STILL, 3},
        {p.backgroundKindPopup, 3, BACKGROUND_COLOUR, 3},
        {p.backgroundKindPopup, 4, BACKGROUND_STORYBOARD, 3},
    };
    int expectedSnapshots = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.entry);
        editorState.projectModified = 0;
        send(s.element, s.entry);
        EXPECT_EQ(project.background.kind, s.kind);
        EXPECT_EQ(project.background.fit, s.fit);
        // Every step changes something, so each one must add exactly one snapshot.
        EXPECT_EQ(snapshots(), ++expectedSnapshots);
        EXPECT_EQ(editorState.projectModified, 1u);
    }
    EXPECT_EQ(project.background.clipId, 0x1234u) << "a chosen clip is kept";
    // Six steps pushed six snapshots, so six undos lead back to the colour background and to the
    // FIT_COVER set before the first step.
    for (int i = 0; i < 6; ++i) restoreUndoSnapshot();
    EXPECT_EQ(project.background.kind, BACKGROUND_COLOUR);
    EXPECT_EQ(project.background.fit, FIT_COVER);
}

TEST_F(BackgroundCommands, ACancelledRequesterChangesNothing) {
    coveredColourBackground();
    // With nothing chosen, entries 0, 1 and 2 each have to open a requester. No answer is queued
    // for any of them, which here counts as a cancel.
    project.background.stillChosen = 0;
    project.background.animationChosen = 0;
    project.background.clipId = 0;
    openOn(TAB_BACKGROUND);
    // Entry 3 is the colour kind, so this is the index the popup has to return to after each
    // cancel.
    ASSERT_EQ(kindPopupIndex(), 3u);
    const ProjectState before = project;
    for (int32_t entry : {0, 1, 2}) {
        SCOPED_TRACE(entry);
        // The user picked the entry in the popup; then the requester is cancelled.
        vgChangeElement(editorPanels.tabUserPanel, editorPanels.backgroundKindPopup, GUI_ATTR_POPUP_INDEX,
                        uintptr_t(entry), 0);
        send(editorPanels.backgroundKindPopup, entry);
        EXPECT_EQ(project.background.kind, BACKGROUND_COLOUR);
        EXPECT_EQ(project.background.stillChosen, 0u);
        EXPECT_EQ(project.background.animationChosen, 0u);
        EXPECT_EQ(project.background.clipId, 0u);
        // The popup was moved to `entry` by hand, so reading 3 here shows that the command handler
        // set it back.
        EXPECT_EQ(kindPopupIndex(), 3u) << "the popup shows the kind again";
        EXPECT_EQ(snapshots(), 0);
        EXPECT_EQ(editorState.projectModified, 0u);
    }
    EXPECT_EQ(std::memcmp(&before.background.still, &project.background.still, sizeof(TexturePrefs)), 0);
    // The clip requester was asked with nothing preselected, the picture
    // requesters with a zeroed record, and every request was given back.
    ASSERT_EQ(hsClipQuestions().size(), 1u);
    EXPECT_EQ(hsClipQuestions()[0].preselected, 0u);
    EXPECT_EQ(hsClipQuestions()[0].mode, 1);
    const std::vector<HsPictureQuestion> asked = hsPictureQuestions();
    ASSERT_EQ(asked.size(), 2u);
    // The questions come in the order of the loop: entry 1 asked the first one and entry 2 the
    // second. Entry 0 went to the clip requester.
    EXPECT_EQ(asked[0].kind, 0);
    EXPECT_EQ(asked[1].kind, 2);
    for (const HsPictureQuestion& q : asked) {
        EXPECT_TRUE(q.prefsSet);
        EXPECT_EQ(q.presetPath, "");
        EXPECT_TRUE(q.appSet);
        EXPECT_EQ(q.appNumber, 0x564F5234u) << "the module's picture folders";
        EXPECT_TRUE(q.freed);
    }

    // A picture request that cannot be allocated also shows the kind again.
    hsFailCall("txAllocRequest", 1);
    vgChangeElement(editorPanels.tabUserPanel, editorPanels.backgroundKindPopup, GUI_ATTR_POPUP_INDEX, 1, 0);
    send(editorPanels.backgroundKindPopup, 1);
    EXPECT_EQ(kindPopupIndex(), 3u);
    EXPECT_EQ(project.background.kind, BACKGROUND_COLOUR);
    // Neither the cancelled requests nor the failed allocation may leave a request behind.
    EXPECT_EQ(hsLivePictureRequests(), 0);
}

TEST_F(BackgroundCommands, AStillChosenThenUndoneRestoresTheOldReference) {
    coveredColourBackground();
    makeFolders(homePath("/media"));
    cv::imwrite(homePath("/media/old.png"), cv::Mat(100, 200, CV_8UC3, cv::Scalar(200, 0, 0)));
    cv::imwrite(homePath("/media/new.png"), cv::Mat(100, 200, CV_8UC3, cv::Scalar(0, 200, 0)));
    openOn(TAB_BACKGROUND);
    // The first still: the kind popup asks for it.
    HsPictureAnswer first;
    // The answer names the path as seen from the home directory, while the file was written to the
    // full path from homePath. The project keeps the short form.
    first.path = "/media/old.png";
    hsQueuePictureAnswer(first);
    send(editorPanels.backgroundKindPopup, 1);
    ASSERT_EQ(project.background.kind, BACKGROUND_STILL);
    ASSERT_EQ(project.background.stillChosen, 1u);
    EXPECT_EQ(pathOf(project.background.still), "/media/old.png");
    // Choosing the file and changing the kind form one edit, so a single undo takes both back.
    EXPECT_EQ(snapshots(), 1);

    // Another still through the source button, preset with the first.
    HsPictureAnswer second;
    second.path = "/media/new.png";
    hsQueuePictureAnswer(second);
    // Cleared so that the check after the button shows that this second choice set it again.
    editorState.projectModified = 0;
    send(editorPanels.backgroundSourceButton);
    EXPECT_EQ(pathOf(project.background.still), "/media/new.png");
    EXPECT_EQ(snapshots(), 2);
    EXPECT_EQ(editorState.projectModified, 1u);
    ASSERT_EQ(hsPictureQuestions().size(), 2u);
    EXPECT_EQ(hsPictureQuestions()[1].presetPath, "/media/old.png");

    // Two undos for two choices: the first brings back old.png and keeps the still kind, the
    // second returns to the colour background with no still chosen.
    restoreUndoSnapshot();
    EXPECT_EQ(pathOf(project.background.still), "/media/old.png");
    EXPECT_EQ(project.background.kind, BACKGROUND_STILL);
    restoreUndoSnapshot();
    EXPECT_EQ(project.background.kind, BACKGROUND_COLOUR);
    EXPECT_EQ(project.background.stillChosen, 0u);

    // A cancelled or failed source requester changes nothing and needs no popup change.
    const uint32_t kind = project.background.kind;
    // Set directly and not through the popup, so no snapshot is pushed and the count must still be
    // 0 after both failed attempts.
    project.background.kind = BACKGROUND_STILL;
    project.background.still = TexturePrefs{};
    HsPictureAnswer cancel;
    cancel.accept = false;
    hsQueuePictureAnswer(cancel);
    send(editorPanels.backgroundSourceButton);
    hsFailCall("txAllocRequest", 1);
    send(editorPanels.backgroundSourceButton);
    EXPECT_EQ(pathOf(project.background.still), "");
    EXPECT_EQ(snapshots(), 0);
    project.background.kind = BackgroundKind(kind);
}

// The source button opens the requester that fits the current background kind, so the test
// switches the kind by hand between the colour part and the clip part.
TEST_F(BackgroundCommands, SourceButtonChoosesTheClipAndTheColour) {
    coveredColourBackground();
    openOn(TAB_BACKGROUND);
    HsColourAnswer red;
    red.rgba = 0xFF0000FFu;
    hsQueueColourAnswer(red);
    send(editorPanels.backgroundSourceButton);
    // The requester answers in RGB and the project stores the converted word, while the question
    // itself was asked with the stored word, unconverted.
    EXPECT_EQ(project.background.colour, vgRGB2YUV(0xFF0000FFu));
    ASSERT_EQ(hsColourQuestions().size(), 1u);
    EXPECT_EQ(hsColourQuestions()[0].mode, 2u);
    EXPECT_EQ(hsColourQuestions()[0].colour, 0x108080FFu);
    EXPECT_EQ(snapshots(), 1);
    HsColourAnswer cancel;
    cancel.accept = false;
    hsQueueColourAnswer(cancel);
    send(editorPanels.backgroundSourceButton);
    EXPECT_EQ(project.background.colour, vgRGB2YUV(0xFF0000FFu));
    EXPECT_EQ(snapshots(), 1);

    project.background.kind = BACKGROUND_CLIP;
    project.background.clipId = 0x1234;
    hsQueueClipAnswer({0x4321, ""});
    send(editorPanels.backgroundSourceButton);
    EXPECT_EQ(project.background.clipId, 0x4321u);
    // The question must carry the clip that was set before the answer replaced it.
    EXPECT_EQ(hsClipQuestions().back().preselected, 0x1234u);
    EXPECT_EQ(snapshots(), 2);
    // A clip answer with id 0 stands for a cancel: the chosen clip and the snapshot count stay as
    // they were.
    hsQueueClipAnswer({0, ""});
    send(editorPanels.backgroundSourceButton);
    EXPECT_EQ(project.background.clipId, 0x4321u);
    EXPECT_EQ(snapshots(), 2);
}

TEST_F(BackgroundCommands, PositionButtonStartsTheBackgroundPan) {
    coveredColourBackground();
    project.background.kind = BACKGROUND_COLOUR;
    // Two different non-zero values with different signs, so that swapped axes or a lost sign
    // would show in the checks below.
    project.background.pan[0] = 14;
    project.background.pan[1] = -6;
    openOn(TAB_BACKGROUND);
    vgMoveVirtualPointer(100, 200);  // where the pointer stands when the button is pressed
    send(editorPanels.backgroundPositionButton);
    EXPECT_EQ(dragState.dragKind, DragKind::BackgroundPan);
    EXPECT_EQ(editorPanels.mainPanel, nullptr) << "the main panel is off during the drag";
    // Depth 0 means that each switching-off of the refresh while the panel was taken down has been
    // matched by a switching-on.
    EXPECT_EQ(hsRefreshDisableDepth(), 0);
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);
    // Both the saved position and the running accumulator start at the present pan, so the drag
    // goes on from 14, -6 and does not jump to 0, 0.
    EXPECT_EQ(dragState.savedX, 14);
    EXPECT_EQ(dragState.savedY, -6);
    EXPECT_EQ(dragState.accumulator[0], 14);
    EXPECT_EQ(dragState.accumulator[1], -6);
    // The user's pointer position is kept apart from the drag's own pointer, which starts at 960,
    // 540 whatever the position was at the press.
    EXPECT_EQ(dragState.savedPointer[0], 100);
    EXPECT_EQ(dragState.savedPointer[1], 200);
    EXPECT_TRUE(hsVirtualPointerOn());
    EXPECT_EQ(dragState.pointer[0], 960);
    EXPECT_EQ(dragState.pointer[1], 540);
    int16_t bounds[4];
    // The limits are computed again for the same project state and not written as numbers, so the
    // test follows the pan rule if that changes.
    backgroundPanRanges(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    EXPECT_EQ(dragState.xmin, bounds[0]);
    EXPECT_EQ(dragState.ymin, bounds[1]);
    EXPECT_EQ(dragState.xmax, bounds[2]);
    EXPECT_EQ(dragState.ymax, bounds[3]);
    // A second press while the drag runs starts nothing more.
    EXPECT_EQ(handleBackgroundTabGadget(loop, gadgetMessage(editorPanels.backgroundPositionButton)), 0);
    EXPECT_EQ(snapshots(), 1);
    // No release is sent, so the drag is ended by hand and dragState is left without a running
    // drag.
    dragState = DragState{};
}

// -1 means that the handler did not take the message. It differs from the 0 returned above for its
// own button, even when that press had no effect.
TEST_F(BackgroundCommands, GadgetsOfOtherTabsAreNotTheirs) {
    coveredColourBackground();
    openOn(TAB_BACKGROUND);
    EXPECT_EQ(handleBackgroundTabGadget(loop, gadgetMessage(0)), -1);
    EXPECT_EQ(handleBackgroundTabGadget(loop, gadgetMessage(editorPanels.undoButton)), -1);
}

}  // namespace
