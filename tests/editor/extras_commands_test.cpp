// The extras tab's commands: the between-marks operation (table of
// interpolations, deletion, marks missing or in reverse order, even sizes
// and crops, turns kept), the marks, the layer display commands and the
// archives dispatch with a saved and reloaded composition.
#include <cmath>
#include <opencv2/imgcodecs.hpp>

#include "editor/command_fixture.h"
#include "editor/extras_commands.h"
#include "model/archive_records.h"
#include "model/archive_save.h"
#include "model/memory.h"
#include "plugin/archive_load.h"
#include "render/undo_history.h"

namespace {

// Checks the commands of the extras tab in two ways. The operation between two marks is called
// directly on a layer whose keyframes and marks the test has set, while the tab's buttons are sent
// through the loop's dispatch after openOn has built the panel. In both cases the result is read
// from the project, the undo history and the modified flag, which together tell an edit from a
// change of display. Archive commands ask several questions in a row, so their answers are queued
// in asking order before the button is sent.
class ExtrasCommands : public CommandTest {
protected:
    // A layer on frames 0 .. 99 with timed keyframes at `frames`, current,
    // its first keyframe current.
    Layer* markedLayer(const std::vector<int32_t>& frames, int32_t kind = SOURCE_COLOUR) {
        Layer* layer = addProjectLayer(0, 99, frames, LayerSourceKind(kind));
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        return layer;
    }
};

// A keyframe before the operation. For a path keyframe the frame of -1 only selects the kind; it
// is stored with frame 0.
struct KeyLook {
    int32_t frame;  // -1: a path keyframe
    int16_t x;
    double rotation;
};
// The same keyframe afterwards. Turns and direction describe the way to the next keyframe, so the
// end mark's own are left as they were.
struct KeyResult {
    int16_t x;
    double rotation;
    // Whole turns made on the way to the next keyframe in addition to the angle between the two.
    uint32_t extraTurns;
    int32_t direction;
};
// The marks are positions in keys, not frame numbers, and the direction index is 0 for increasing
// and 1 for decreasing angles.
struct BetweenCase {
    const char* name;
    std::vector<KeyLook> keys;
    int markA, markB;
    uint32_t bits, directionIndex, turns;
    std::vector<KeyResult> expected;
};

TEST_F(ExtrasCommands, BetweenMarksTable) {
    const int32_t I = ROTATE_INCREASING, D = ROTATE_DECREASING, N = ROTATE_INCREASING;  // N: as made
    // Values follow the frames, not the position in the list: from 90 down to 30 over frames 10 to
    // 13, frame 11 is a third of the way and gets 70. From 350 up to 10 is 20 degrees, so the
    // middle is 360, stored as 0. Two turns from 0 to 0 are 720 degrees, 360 for each half, hence
    // one extra turn on both.
    const std::vector<BetweenCase> cases = {
        {"x 100 -> 200 half way",
         {{10, 100, 0}, {15, 0, 0}, {20, 200, 0}},
         0,
         2,
         BETWEEN_POSITION,
         0,
         0,
         {{100, 0, 0, N}, {150, 0, 0, N}, {200, 0, 0, N}}},
        {"marks in reverse order",
         {{10, 100, 0}, {15, 0, 0}, {20, 200, 0}},
         2,
         0,
         BETWEEN_POSITION,
         0,
         0,
         {{100, 0, 0, N}, {150, 0, 0, N}, {200, 0, 0, N}}},
        {"only the marked range",
         {{0, 7, 0}, {10, 100, 0}, {15, 0, 0}, {20, 200, 0}, {30, 9, 0}},
         1,
         3,
         BETWEEN_POSITION,
         0,
         0,
         {{7, 0, 0, N}, {100, 0, 0, N}, {150, 0, 0, N}, {200, 0, 0, N}, {9, 0, 0, N}}},
        {"350 -> 10 increasing",
         {{10, 0, 350}, {15, 0, 100}, {20, 0, 10}},
         0,
         2,
         BETWEEN_ROTATION,
         0,
         0,
         {{0, 350, 0, I}, {0, 0, 0, I}, {0, 10, 0, N}}},
        {"0 -> 0 with two turns",
         {{10, 0, 0}, {15, 0, 100}, {20, 0, 0}},
         0,
         2,
         BETWEEN_ROTATION,
         0,
         2,
         {{0, 0, 1, I}, {0, 0, 1, I}, {0, 0, 0, N}}},
        {"90 -> 30 decreasing",
         {{10, 0, 90}, {11, 0, 0}, {13, 0, 30}},
         0,
         2,
         BETWEEN_ROTATION,
         1,
         0,
         {{0, 90, 0, D}, {0, 70, 0, D}, {0, 30, 0, N}}},
        {"path keyframes are left alone",
         {{10, 100, 0}, {-1, 55, 0}, {20, 200, 0}},
         0,
         2,
         BETWEEN_POSITION,
         0,
         0,
         {{100, 0, 0, N}, {55, 0, 0, N}, {200, 0, 0, N}}},
        // More than a turn downwards from near 360 never reaches -360: the
        // turn is still kept.
        {"350 -> 340 decreasing with a turn",
         {{10, 0, 350}, {20, 0, 340}},
         0,
         1,
         BETWEEN_ROTATION,
         1,
         1,
         {{0, 350, 1, D}, {0, 340, 0, N}}},
    };
    for (const BetweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty project, so the layer made next is the only one.
        freeProjectLayers(&project);
        std::vector<int32_t> frames;
        for (const KeyLook& k : c.keys)
            if (k.frame >= 0) frames.push_back(k.frame);
        Layer* layer = markedLayer({0});
        // Removes the keyframe the helper made, since the table also needs path keyframes. The
        // head of the list is read anew each time because the record just handled has been freed.
        for (Keyframe* k; (k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)));) {
            lstRemove(&layer->keyframes, k);
            freeRecord(k);
        }
        for (const KeyLook& look : c.keys) {
            // Inserted after the current last keyframe, which keeps the list in table order. The
            // frame of -1 is raised to 0 for a path keyframe.
            Keyframe* k = insertTestKeyframe(layer, static_cast<Keyframe*>(lstGetLast(&layer->keyframes)),
                                             look.frame >= 0 ? KEYFRAME_TIMED : KEYFRAME_PATH, std::max(look.frame, 0));
            k->x = look.x;
            k->rotation = look.rotation;
        }
        // The keyframe that markedLayer made current was freed above, so the selection has to
        // point at a new one before the command runs.
        editorState.currentKeyframe = keyframeAt(layer, 0);
        layer->markA = keyframeAt(layer, c.markA);
        layer->markB = keyframeAt(layer, c.markB);
        // The history runs on from case to case, so one new snapshot is checked as a difference.
        const int before = snapshots();
        applyBetweenMarks(layer, c.bits, c.directionIndex, c.turns);
        EXPECT_EQ(snapshots(), before + 1);
        EXPECT_EQ(editorState.projectModified, 1u);
        // The operation must not add or drop keyframes here; the assertion also keeps the loop
        // below from indexing past the list.
        ASSERT_EQ(lstCount(&layer->keyframes), int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE("keyframe " + std::to_string(i));
            const Keyframe* k = keyframeAt(layer, int(i));
            EXPECT_EQ(k->x, c.expected[i].x);
            // Angles are interpolated in floating point, so they are compared with a small
            // tolerance, while positions are whole numbers.
            EXPECT_NEAR(k->rotation, c.expected[i].rotation, 1e-9);
            EXPECT_EQ(k->extraTurns, c.expected[i].extraTurns);
            EXPECT_EQ(k->rotationDirection, c.expected[i].direction);
        }
    }
}

TEST_F(ExtrasCommands, DeleteBetweenRemovesPathAndTimedKeyframesAndSelectsTheStart) {
    Layer* layer = markedLayer({10, 15, 20, 30});
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
    // Index 2 is frame 15 by now, because the path keyframe inserted before it moved it on by one.
    insertTestKeyframe(layer, keyframeAt(layer, 2), KEYFRAME_PATH, 0);
    ASSERT_EQ(keyframeFrames(layer), (std::vector<int32_t>{10, -1, 15, -1, 20, 30}));
    // Mark A is on frame 20 and mark B on frame 10, so the start has to be found by list order and
    // not by the mark's letter.
    layer->markA = keyframeAt(layer, 4);
    layer->markB = keyframeAt(layer, 0);
    // The current and the saved keyframe are both the one on frame 15, which is about to be freed.
    // The first has to move to the start mark, the second to become null.
    editorState.currentKeyframe = keyframeAt(layer, 2);
    editorState.savedKeyframe = keyframeAt(layer, 2);
    applyBetweenMarks(layer, BETWEEN_DELETE, 0, 0);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    EXPECT_EQ(editorState.currentFrame, 10);
    EXPECT_EQ(editorState.savedKeyframe, nullptr) << "no pointer to a freed keyframe is kept";
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);
    ASSERT_NE(layer->motionPath, nullptr);

    // Undo brings all three back.
    restoreUndoSnapshot();
    // The layer is taken from the project list again instead of through the pointer held from
    // before the undo.
    EXPECT_EQ(keyframeFrames(static_cast<Layer*>(lstGetFirst(&project.layers))),
              (std::vector<int32_t>{10, -1, 15, -1, 20, 30}));
}

// Covers one mark missing on either side, both missing, and both on the same keyframe. None of
// these gives a range, so there must be no change and no snapshot to undo.
TEST_F(ExtrasCommands, WithoutTwoDistinctMarksNothingHappens) {
    Layer* layer = markedLayer({10, 15, 20});
    // With 100 and 200 at the ends, an interpolation run by mistake would put 150 into the middle
    // and show up against the value noted below.
    keyframeAt(layer, 0)->x = 100;
    keyframeAt(layer, 2)->x = 200;
    const int16_t middle = keyframeAt(layer, 1)->x;
    struct Marks {
        int a, b;
    };
    for (Marks m : {Marks{0, -1}, Marks{-1, 2}, Marks{1, 1}, Marks{-1, -1}}) {
        layer->markA = m.a < 0 ? nullptr : keyframeAt(layer, m.a);
        layer->markB = m.b < 0 ? nullptr : keyframeAt(layer, m.b);
        for (uint32_t bits : {uint32_t(BETWEEN_POSITION), uint32_t(BETWEEN_DELETE)}) {
            applyBetweenMarks(layer, bits, 0, 0);
            EXPECT_EQ(lstCount(&layer->keyframes), 3);
            EXPECT_EQ(keyframeAt(layer, 1)->x, middle);
            EXPECT_EQ(snapshots(), 0);
            EXPECT_EQ(editorState.projectModified, 0u);
        }
    }
    // Neighbouring marks: nothing lies between them to delete.
    layer->markA = keyframeAt(layer, 0);
    // Two different marks this time, but the range between them is empty, so a snapshot would make
    // an undo step that changes nothing.
    layer->markB = keyframeAt(layer, 1);
    applyBetweenMarks(layer, BETWEEN_DELETE, 0, 0);
    EXPECT_EQ(lstCount(&layer->keyframes), 3);
    EXPECT_EQ(snapshots(), 0);
}

// Interpolation can give odd sizes and edges, and the operation has to round them so that widths,
// heights and the crop's corner stay even.
TEST_F(ExtrasCommands, SizesAndCropsMadeBetweenTheMarksStayEven) {
    makeFolders(homePath("/media"));
    // The matrix takes rows before columns, so this picture is 200 wide and 100 high, the size the
    // crop is measured against.
    cv::imwrite(homePath("/media/still.png"), cv::Mat(100, 200, CV_8UC3, cv::Scalar(10, 200, 30)));
    Layer* layer = markedLayer({10, 11, 13, 14}, SOURCE_STILL);
    TexturePrefs prefs = {};
    // Four bytes are copied, the three letters and the closing zero.
    std::memcpy(prefs.bytes, "XTp", 4);
    std::strcpy(reinterpret_cast<char*>(prefs.bytes + TEXTURE_PREFS_PATH), "/media/still.png");
    layer->still = prefs;
    layer->stillChosen = 1;
    Keyframe* S = keyframeAt(layer, 0);
    Keyframe* E = keyframeAt(layer, 3);
    S->width = 100;
    S->height = 60;
    E->width = 106;
    E->height = 68;
    // Aspect keeping is switched off so that the width and the height are checked as two separate
    // interpolations.
    for (int i = 0; i < 4; ++i) keyframeAt(layer, i)->keepAspect = 0;
    // S without crop counts as the whole 200 x 100 picture.
    for (int16_t& edge : S->crop) edge = -1;
    // Crop edges are inclusive: 20 to 159 is 140 columns and 12 to 87 is 76 rows.
    E->crop[0] = 20;
    E->crop[1] = 12;
    E->crop[2] = 159;
    E->crop[3] = 87;
    layer->markA = S;
    layer->markB = E;
    applyBetweenMarks(layer, BETWEEN_SIZE | BETWEEN_CROP, 0, 0);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const Keyframe* k = keyframeAt(layer, i);
        EXPECT_EQ(k->width % 2, 0);
        EXPECT_EQ(k->height % 2, 0);
        EXPECT_EQ(k->crop[0] % 2, 0);
        EXPECT_EQ(k->crop[1] % 2, 0);
        // The + 1 is there because the right edge still belongs to the crop: 4 to 189 is 186
        // columns.
        EXPECT_EQ((k->crop[2] - k->crop[0] + 1) % 2, 0);
        EXPECT_EQ((k->crop[3] - k->crop[1] + 1) % 2, 0);
    }
    // At t = 1 of 4: width 101.5 -> 101 -> 100, height 62; left 5 -> 4,
    // top 3 -> 2, right 199 - 10 = 189 (width 186), bottom 99 - 3 = 96 (width 95 -> 94).
    const Keyframe* k = keyframeAt(layer, 1);
    EXPECT_EQ(k->width, 100);
    EXPECT_EQ(k->height, 62);
    EXPECT_EQ(k->crop[0], 4);
    EXPECT_EQ(k->crop[1], 2);
    EXPECT_EQ(k->crop[2], 189);
    // An even height of 94 rows starting at row 2 ends at 2 + 94 - 1 = 95, one less than the
    // interpolated 96.
    EXPECT_EQ(k->crop[3], 95);
}

// The range from index 1 to index 4 includes both marks, so the meter runs over 4 keyframes, not
// the 5 of the layer or the 2 in between.
TEST_F(ExtrasCommands, TheMeterCountsTheRangeAndIsMeasuredOnAnEmptyText) {
    Layer* layer = markedLayer({10, 12, 14, 16, 18});
    layer->markA = keyframeAt(layer, 1);
    layer->markB = keyframeAt(layer, 4);
    applyBetweenMarks(layer, BETWEEN_OPACITY, 0, 0);
    std::vector<HsMeter> meters = hsMeters();
    ASSERT_EQ(meters.size(), 1u);
    EXPECT_EQ(meters[0].steps, 4u);
    EXPECT_EQ(meters[0].step, 4u);
    // One update per keyframe, so the count of updates equals the count of steps.
    EXPECT_EQ(meters[0].updates, 4);
    EXPECT_EQ(meters[0].flags, 6u);
    // Just the two margins: the measured text is empty, and the length of the title adds nothing
    // to the width.
    EXPECT_EQ(meters[0].width, 2 * vgConvertWidth(4));
    // The operation closes its meter before it returns.
    EXPECT_FALSE(meters[0].open);
    EXPECT_EQ(meters[0].title, "Changing the keyframes between the marks");
}

// Mark A is put on a later keyframe than mark B, which is allowed. The value sent with a mark
// button sets the mark when it is 1 and clears it when it is 0.
TEST_F(ExtrasCommands, MarksAreSetClearedAndVisited) {
    Layer* layer = markedLayer({10, 40, 90});
    openOn(TAB_EXTRAS);
    // A reference, so the ids read here are those of the panel that openOn has just built.
    const EditorPanels& p = editorPanels;
    editorState.currentKeyframe = keyframeAt(layer, 2);
    send(p.setMarkAButton, 1);
    EXPECT_EQ(layer->markA, keyframeAt(layer, 2));
    editorState.currentKeyframe = keyframeAt(layer, 0);
    send(p.setMarkBButton, 1);
    EXPECT_EQ(layer->markB, keyframeAt(layer, 0));
    send(p.goToMarkAButton);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 2));
    // Going to a mark moves the current frame along with the selection.
    EXPECT_EQ(editorState.currentFrame, 90);
    send(p.goToMarkBButton);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));
    send(p.setMarkAButton, 0);
    EXPECT_EQ(layer->markA, nullptr);
    EXPECT_EQ(snapshots(), 0) << "marks are no edit of the project";
    EXPECT_EQ(editorState.projectModified, 0u);
}

TEST_F(ExtrasCommands, LayerNumbersChangeOnlyTheDisplayAndThePictureButtonsAreEdits) {
    Layer* first = markedLayer({10});
    Layer* second = addProjectLayer(0, 99, {10});
    openOn(TAB_EXTRAS);
    const EditorPanels& p = editorPanels;
    // Turned on beforehand so that sending 0 is a real change, yet still without a snapshot or the
    // modified mark.
    project.showLayerNumbers = 1;
    send(p.layerNumbersButton, 0);
    EXPECT_EQ(project.showLayerNumbers, 0u);
    EXPECT_EQ(snapshots(), 0);
    EXPECT_EQ(editorState.projectModified, 0u);

    send(p.allOutlinesButton);
    EXPECT_EQ(first->showPictureOnCanvas, 0u);
    EXPECT_EQ(second->showPictureOnCanvas, 0u);
    // One snapshot for the command, although it changes two layers, so a single undo takes back
    // both.
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(editorState.projectModified, 1u);
    send(p.allPicturesButton);
    EXPECT_EQ(first->showPictureOnCanvas, 1u);
    EXPECT_EQ(second->showPictureOnCanvas, 1u);
    EXPECT_EQ(snapshots(), 2);

    // Undo brings the outlines back, but not the layer numbers.
    restoreUndoSnapshot();
    // The undo takes back only the last command, the pictures, and so returns to the state with
    // outlines. The layer is looked up again in the project list.
    EXPECT_EQ(static_cast<Layer*>(lstGetFirst(&project.layers))->showPictureOnCanvas, 0u);
    EXPECT_EQ(project.showLayerNumbers, 0u);
}

// The handler answers -1 for a gadget that is not its own, so that others can be tried, and 0 for
// one it has handled.
TEST_F(ExtrasCommands, GadgetsOfOtherTabsAreNotTheirs) {
    markedLayer({10});
    openOn(TAB_EXTRAS);
    // An id of 0 means that a gadget does not exist; it must not match a button of this tab that
    // has not been made.
    EXPECT_EQ(handleExtrasTabGadget(loop, gadgetMessage(0)), -1);
    EXPECT_EQ(handleExtrasTabGadget(loop, gadgetMessage(editorPanels.undoButton)), -1);
    EXPECT_EQ(handleExtrasTabGadget(loop, gadgetMessage(editorPanels.layerNumbersButton, 0, 1)), 0);
}

TEST_F(ExtrasCommands, ImportWithoutPreviousArchivesSaysSo) {
    markedLayer({10});
    openOn(TAB_EXTRAS);
    // Questions asked earlier stay in this list, so the two new ones are found by counting on from
    // here.
    const size_t asked = hsTextQuestions().size();
    send(editorPanels.importArchivesButton);
    // The count is asserted first because the next line indexes into the list.
    ASSERT_EQ(hsTextQuestions().size(), asked + 2);
    EXPECT_EQ(hsTextQuestions()[asked].text, "No archives of the previous version were found.");
    EXPECT_EQ(hsTextQuestions().back().text, "No archives were imported.");
    EXPECT_EQ(snapshots(), 0);
}

// Three answers that must lead nowhere: nothing chosen, a failure that still carries a valid
// choice, and a choice number that does not exist. A user closing the requester makes the fourth.
TEST_F(ExtrasCommands, ArchivesThatAreCancelledOrFailDoNothing) {
    markedLayer({10});
    openOn(TAB_EXTRAS);
    for (HsArchivesAnswer answer :
         {HsArchivesAnswer{0, 0}, HsArchivesAnswer{-1, ARCHIVES_SAVE}, HsArchivesAnswer{0, 7}}) {
        hsQueueArchivesAnswer(answer);
        send(editorPanels.archivesButton);
    }
    // Without a scripted answer the user closes the requester.
    send(editorPanels.archivesButton);
    EXPECT_EQ(hsArchivesQuestions().size(), 4u);
    for (const HsArchivesQuestion& q : hsArchivesQuestions()) EXPECT_EQ(q.mode, 0u);
    EXPECT_TRUE(hsFileQuestions().empty()) << "no archive question was asked";
    // The one window is the editor's own.
    EXPECT_EQ(hsOpenWindows(), 1) << "no choice requester was opened";
    EXPECT_EQ(snapshots(), 0);
    EXPECT_EQ(editorState.projectModified, 0u);

    // A load whose composition mode question is cancelled loads nothing.
    hsQueueArchivesAnswer({0, ARCHIVES_LOAD});
    // Two requesters follow each other here: the first is answered with the composition, the
    // second, which asks how to load it, is cancelled. The file requester must then not appear.
    answerChoice(ARCHIVE_COMPOSITION);
    cancelChoice();
    send(editorPanels.archivesButton);
    EXPECT_TRUE(hsFileQuestions().empty());
    EXPECT_EQ(snapshots(), 0);
}

// Saves a composition through the whole chain of questions, changes the project, and loads the
// file back over it.
TEST_F(ExtrasCommands, ACompositionSavedAndLoadedBackReplacesTheLayers) {
    Layer* layer = addProjectLayer(0, 24, {0, 10, 24});
    editorState.currentLayer = layer;
    editorState.currentKeyframe = keyframeAt(layer, 0);
    // A value that stands out, so the loaded keyframe can be told from one with a default
    // position.
    keyframeAt(layer, 1)->x = 321;
    openOn(TAB_EXTRAS);
    const std::string folder = COMPOSITION_ARCHIVE_FOLDER;
    // Save: the archives requester, composition, the file requester names it.
    hsQueueArchivesAnswer({0, ARCHIVES_SAVE});
    answerChoice(ARCHIVE_COMPOSITION);
    HsFileAnswer saveAs;
    // Given without an extension; the command adds .voc, as the check for the file shows. The same
    // answer serves for the load.
    saveAs.name = folder + "a000001";
    hsQueueFileAnswer(saveAs);
    send(editorPanels.archivesButton);
    ASSERT_EQ(hsFileQuestions().size(), 1u);
    ASSERT_TRUE(fileExists(homePath(folder + "a000001.voc"))) << hsFileQuestions()[0].folder;

    // Change the project, then load the archive back replacing the layers.
    keyframeAt(layer, 1)->x = 5;
    // A second layer and the changed position make sure that a load which did nothing, or one
    // which only added layers, would fail the checks below.
    addProjectLayer(0, 24, {20});
    hsQueueArchivesAnswer({0, ARCHIVES_LOAD});
    answerChoice(ARCHIVE_COMPOSITION);
    // Loading asks one question more than saving, namely what to do with the present layers.
    answerChoice(LOAD_REPLACE_LAYERS);
    hsQueueFileAnswer(saveAs);
    send(editorPanels.archivesButton);
    ASSERT_EQ(lstCount(&project.layers), 1);
    // Taken from the project list, since the layers from before the load have been replaced and
    // the old pointer must not be used.
    Layer* loaded = static_cast<Layer*>(lstGetFirst(&project.layers));
    EXPECT_EQ(keyframeFrames(loaded), (std::vector<int32_t>{0, 10, 24}));
    EXPECT_EQ(keyframeAt(loaded, 1)->x, 321);
    EXPECT_NE(loaded->motionPath, nullptr) << "paths are rebuilt after a load";
    // The load is the single edit in the history: saving pushed no snapshot, and the changes above
    // were made directly, not by a command.
    EXPECT_EQ(snapshots(), 1);
}

}  // namespace
