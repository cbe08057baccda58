// The border tab's commands as the editor loop carries them out: the check
// boxes, the fill popup and the mask box with their picture requesters
// (accepted and cancelled), the colour buttons, the softness slider and the
// copy and paste of a layer's style.
#include <cstring>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/test_media.h"
#include "editor/command_fixture.h"
#include "editor/editor_loop.h"
#include "editor/panels/choice_requesters.h"
#include "editor/panels/editor_panels.h"
#include "editor/session/clipboards.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "plugin/editor_startup.h"

namespace {

enum : uint16_t { MOVE = 2 };

// The path sits inside a raw byte block, starting at TEXTURE_PREFS_PATH. strnlen stops at the
// first zero byte or at the end of the block, so a path that fills the remaining bytes without a
// terminator is still read within bounds, and a zeroed block gives an empty string.
std::string pathOf(const TexturePrefs& prefs) {
    const char* text = reinterpret_cast<const char*>(prefs.bytes + TEXTURE_PREFS_PATH);
    return std::string(text, strnlen(text, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH));
}

// Opens an editor session on one layer with the border tab built, so that the element ids in
// editorPanels exist when a test sends to them. A test queues the requester's answer first, then
// sends the gadget message that consumes it, and reads the outcome from the layer's style, the
// undo count and the calls recorded by the hs functions.
class BorderCommands : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        ASSERT_EQ(openEditorSession(), 0);
        std::filesystem::create_directories(home + "/media");
        // The three pictures are real 16 x 16 files written below home, while the tests name them
        // without that prefix, as in "/media/wood.png".
        for (const char* name : {"/media/wood.png", "/media/star.png", "/media/disc.png"})
            ASSERT_TRUE(cv::imwrite(home + name, cv::Mat(16, 16, CV_8UC3, cv::Scalar(40, 80, 120))));
        layer = addProjectLayer(0, 20, {0, 20});
        // Border on with a plain colour, and neither a texture nor a mask chosen yet: from this
        // state the first switch to a texture fill or to the mask has to open a picture requester.
        layer->style.border.on = 1;
        layer->style.border.fill = BORDER_COLOUR;
        layer->style.border.textureChosen = 0;
        layer->style.shapeMask.on = 0;
        layer->style.shapeMask.chosen = 0;
        // Layer, keyframe and tab are set before the loop starts, because starting it builds the
        // panel for the tab named here. The assertion on builtTab stops a test early when the
        // element ids it needs would not be there.
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        editorState.activeTab = TAB_BORDER;
        ASSERT_EQ(startEditorLoop(loop), 0);
        ASSERT_EQ(editorPanels.builtTab, uint32_t(TAB_BORDER));
    }
    // These checks run after each test, so input that was queued but never taken, a leaked picture
    // request or a script error fails the test even when its own expectations hold. The session
    // ends before the base fixture is torn down, the reverse of SetUp.
    void TearDown() override {
        EXPECT_EQ(hsLivePictureRequests(), 0) << "every picture request is freed";
        EXPECT_TRUE(hsScriptErrors().empty());
        EXPECT_EQ(hsPendingInput(), 0);
        if (hsOpenWindows() > 0) vreqDeleteRequest(&loop.window);
        endEditorSession();
        PalFrameTest::TearDown();
    }
    // Goes through dispatchMessage, so the whole path from message to handler is tested. The zero
    // check catches an element the built tab never created. ASSERT_NE only leaves this helper, so
    // the calling test runs on after such a failure.
    void send(uint32_t element, int32_t value = 0, uint16_t subType = 0) {
        ASSERT_NE(element, 0u);
        EXPECT_EQ(dispatchMessage(loop, gadgetMessage(element, subType, value)), LoopStep::Continue);
    }
    // Returns a copy of the gadget's state at this moment. It does not follow later messages, so
    // the tests call this again after each change they want to see. An unknown id fails the test
    // but still returns a default gadget.
    HsGadget gadget(uint32_t id) {
        HsGadget g;
        EXPECT_TRUE(hsGadgetById(id, &g));
        return g;
    }
    // Must be called before the message that opens the requester. An answer counts as accepted
    // unless its accept flag is cleared, as cancelPicture does.
    static void choosePicture(const std::string& path) {
        HsPictureAnswer answer;
        answer.path = path;
        hsQueuePictureAnswer(answer);
    }
    static void cancelPicture() {
        HsPictureAnswer answer;
        answer.accept = false;
        hsQueuePictureAnswer(answer);
    }
    Layer* layer = nullptr;
    EditorLoop loop;
};

TEST_F(BorderCommands, CheckBoxesAndDirectionChangeOneSettingEach) {
    const EditorPanels& p = editorPanels;
    send(p.borderCheckBox, 0);
    EXPECT_EQ(layer->style.border.on, 0u);
    EXPECT_FALSE(gadget(p.borderFillPopup).enabled) << "the tab follows";
    send(p.borderCheckBox, 1);
    EXPECT_EQ(layer->style.border.on, 1u);
    send(p.shadowCheckBox, 1);
    EXPECT_EQ(layer->style.shadow.on, 1u);
    send(p.shadowOpacityCheckBox, 0);
    EXPECT_EQ(layer->style.shadow.usesOpacity, 0u);
    // The popup counts from 0 and the directions from 1, so index 4 is stored as direction 5.
    send(p.shadowDirectionPopup, 4);
    EXPECT_EQ(layer->style.shadow.direction, 5);
    // Five messages that each changed something, one snapshot each. A message that did nothing, or
    // pushed twice, would show here.
    EXPECT_EQ(undoCount(), 5);
    EXPECT_EQ(editorState.projectModified, 1u);
}

TEST_F(BorderCommands, FillPopupAsksForATextureOnlyTheFirstTime) {
    const EditorPanels& p = editorPanels;
    cancelPicture();
    send(p.borderFillPopup, 0);
    EXPECT_EQ(layer->style.border.fill, BORDER_COLOUR);
    EXPECT_EQ(gadget(p.borderFillPopup).value, 1) << "the popup shows colour again";
    EXPECT_EQ(undoCount(), 0);
    // An assertion and not an expectation, since the next line reads element 0 of the list.
    ASSERT_EQ(hsPictureQuestions().size(), 1u);
    const HsPictureQuestion asked = hsPictureQuestions()[0];
    EXPECT_EQ(asked.kind, 0);
    EXPECT_EQ(asked.presetPath, "") << "a zeroed preset";
    EXPECT_EQ(asked.options, std::vector<uint32_t>{1});
    EXPECT_EQ(asked.types, -1);
    EXPECT_EQ(asked.appNumber, 0x564F5234u) << "the module's picture folders";
    EXPECT_TRUE(asked.freed);
    // The order matters here: preset, options and application number go in between the allocation
    // and the request, and the status is read before the request is freed.
    EXPECT_EQ(asked.calls, (std::vector<std::string>{"txAllocRequest", "txSetPrefs", "txAddOptions", "txSetAppProdNum",
                                                     "txRequest", "txGetStatus", "txFreeRequest"}));

    choosePicture("/media/wood.png");
    send(p.borderFillPopup, 0);
    EXPECT_EQ(layer->style.border.fill, BORDER_TEXTURE);
    EXPECT_EQ(layer->style.border.textureChosen, 1u);
    EXPECT_EQ(pathOf(layer->style.border.texture), "/media/wood.png");
    EXPECT_EQ(undoCount(), 1);

    // Going back to colour keeps the texture and its chosen mark, so the next switch to texture
    // finds both and asks nothing: still two questions, the cancelled one and the accepted one.
    // Both switches are edits of their own, which takes the undo count from 1 to 3.
    send(p.borderFillPopup, 1);
    EXPECT_EQ(layer->style.border.fill, BORDER_COLOUR);
    send(p.borderFillPopup, 0);
    EXPECT_EQ(layer->style.border.fill, BORDER_TEXTURE) << "the earlier texture again, without asking";
    EXPECT_EQ(pathOf(layer->style.border.texture), "/media/wood.png");
    EXPECT_EQ(hsPictureQuestions().size(), 2u);
    EXPECT_EQ(undoCount(), 3);

    // The colour button of a texture fill chooses another texture, preset
    // with the layer's.
    choosePicture("/media/star.png");
    send(p.borderColourButton);
    EXPECT_EQ(pathOf(layer->style.border.texture), "/media/star.png");
    ASSERT_EQ(hsPictureQuestions().size(), 3u);
    EXPECT_EQ(hsPictureQuestions()[2].presetPath, "/media/wood.png");
    EXPECT_EQ(undoCount(), 4);
}

TEST_F(BorderCommands, MaskBoxAsksForAMaskTheFirstTimeAndCancelLeavesItOff) {
    const EditorPanels& p = editorPanels;
    // A border texture is in place from the start, so that a mask choice written into the border's
    // fields by mistake would be noticed further down.
    layer->style.border.texture = prefsNaming("/media/wood.png");
    layer->style.border.textureChosen = 1;
    // send() delivers the message but does not tick the box itself. Without this line the box
    // would already show off, and the check that a cancel unticks it would prove nothing.
    vgChangeElement(editorPanels.tabUserPanel, p.shapeMaskCheckBox, GUI_ATTR_CHECKED, 1, 0);  // as the click left it
    cancelPicture();
    send(p.shapeMaskCheckBox, 1);
    EXPECT_EQ(layer->style.shapeMask.on, 0u);
    EXPECT_FALSE(gadget(p.shapeMaskCheckBox).checked) << "the box shows off again";
    EXPECT_EQ(undoCount(), 0);
    ASSERT_EQ(hsPictureQuestions().size(), 1u);
    EXPECT_EQ(hsPictureQuestions()[0].types, 4);
    EXPECT_EQ(hsPictureQuestions()[0].options, std::vector<uint32_t>{0x80});

    choosePicture("/media/star.png");
    send(p.shapeMaskCheckBox, 1);
    EXPECT_EQ(layer->style.shapeMask.on, 1u);
    EXPECT_EQ(layer->style.shapeMask.chosen, 1u);
    EXPECT_EQ(pathOf(layer->style.shapeMask.texture), "/media/star.png");
    // Switching the mask off keeps its chosen mark, so ticking the box again reuses the star
    // picture. Off and on push one snapshot each, which makes three with the first choice.
    send(p.shapeMaskCheckBox, 0);
    send(p.shapeMaskCheckBox, 1);
    EXPECT_EQ(layer->style.shapeMask.on, 1u) << "the chosen mask again, without asking";
    EXPECT_EQ(hsPictureQuestions().size(), 2u);

    choosePicture("/media/disc.png");
    // Unlike the check box, the button asks even though a mask is already chosen, and presets the
    // requester with that mask. The accepted choice is the fourth snapshot; the cancelled one
    // after it adds none.
    send(p.maskTextureButton);
    EXPECT_EQ(pathOf(layer->style.shapeMask.texture), "/media/disc.png");
    EXPECT_EQ(hsPictureQuestions()[2].presetPath, "/media/star.png");
    EXPECT_EQ(pathOf(layer->style.border.texture), "/media/wood.png") << "the border texture stays";
    EXPECT_EQ(layer->style.border.textureChosen, 1u);
    cancelPicture();
    send(p.maskTextureButton);
    EXPECT_EQ(pathOf(layer->style.shapeMask.texture), "/media/disc.png");
    EXPECT_EQ(undoCount(), 4);

    // A request the host cannot allocate changes nothing.
    layer->style.shapeMask.chosen = 0;
    layer->style.shapeMask.on = 0;
    // With the chosen mark cleared above, ticking the box needs a requester again, and its
    // allocation is made to fail.
    hsFailCall("txAllocRequest", 1);
    send(p.shapeMaskCheckBox, 1);
    EXPECT_EQ(layer->style.shapeMask.on, 0u);
    EXPECT_EQ(undoCount(), 4);
}

TEST_F(BorderCommands, ColourButtonsTakeAnAcceptedColourOnly) {
    const EditorPanels& p = editorPanels;
    layer->style.border.colour = 0x51F05AFFu;
    layer->style.shadow.on = 1;
    layer->style.shadow.colour = 0x10808080u;
    HsColourAnswer refused;
    refused.accept = false;
    hsQueueColourAnswer(refused);
    send(p.borderColourButton);
    EXPECT_EQ(layer->style.border.colour, 0x51F05AFFu);
    EXPECT_EQ(undoCount(), 0);
    ASSERT_EQ(hsColourQuestions().size(), 1u);
    const HsColourQuestion asked = hsColourQuestions()[0];
    EXPECT_EQ(asked.mode, 3u);
    // The requester is handed the layer's stored value as it is, while an accepted answer comes
    // back as RGBA and is converted with vgRGB2YUV before it is stored. The two directions are
    // therefore compared differently in this test.
    EXPECT_EQ(asked.colour, 0x51F05AFFu);
    EXPECT_EQ(asked.settings[0], 0);
    EXPECT_EQ(asked.settings[1], 100);

    HsColourAnswer white;
    white.rgba = 0xFFFFFFFFu;
    hsQueueColourAnswer(white);
    send(p.borderColourButton);
    EXPECT_EQ(layer->style.border.colour, vgRGB2YUV(0xFFFFFFFFu));
    HsColourAnswer red;
    red.rgba = 0xFF0000FFu;
    hsQueueColourAnswer(red);
    send(p.shadowColourButton);
    EXPECT_EQ(layer->style.shadow.colour, vgRGB2YUV(0xFF0000FFu));
    // The third question belongs to the shadow button and must carry the shadow's colour from
    // before the red was accepted, not the border's.
    EXPECT_EQ(hsColourQuestions()[2].colour, 0x10808080u);
    EXPECT_EQ(undoCount(), 2);

    hsFailCall("vreqPaletteRequest", 1);
    send(p.shadowColourButton);
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(BorderCommands, SoftnessStepRedrawsEvenWithoutAChange) {
    const EditorPanels& p = editorPanels;
    layer->style.shadow.on = 1;
    layer->style.softness.shadow = 5;
    // Drawing during the setup has already recorded refreshes, so only growth beyond this count
    // says anything about the message.
    const size_t refreshes = hsRefreshes().size();
    send(p.shadowSoftnessSlider, 5, MOVE);
    EXPECT_GT(hsRefreshes().size(), refreshes);
    EXPECT_EQ(undoCount(), 0) << "nothing changed";
    send(p.shadowSoftnessSlider, 7, MOVE);
    EXPECT_EQ(layer->style.softness.shadow, 7u);
    EXPECT_EQ(undoCount(), 1);

    // The other sliders do nothing for an unchanged step.
    layer->style.border.width = 4;
    const size_t before = hsRefreshes().size();
    send(p.borderWidthSlider, 4, MOVE);
    EXPECT_EQ(hsRefreshes().size(), before);
    send(p.borderWidthSlider, 6, MOVE);
    EXPECT_EQ(layer->style.border.width, 6u);
}

TEST_F(BorderCommands, SliderAndDirectionValuesAreHeldWithinTheirGadgetsRanges) {
    const EditorPanels& p = editorPanels;
    layer->style.shadow.on = 1;
    struct Case {
        const char* what;
        uint32_t element;
        int32_t sent;
        uint32_t expected;
        // Points at the style field the slider writes, so that one loop can preset and check eight
        // rows without knowing which setting each row is about.
        uint32_t* field;
    };
    const Case cases[] = {
        {"width above 20", p.borderWidthSlider, 25, 20, &layer->style.border.width},
        {"width below 1", p.borderWidthSlider, 0, 1, &layer->style.border.width},
        {"distance above 100", p.shadowDistanceSlider, 150, 100, &layer->style.shadow.distance},
        {"distance below 1", p.shadowDistanceSlider, -4, 1, &layer->style.shadow.distance},
        {"soft edge above 50", p.softEdgeSlider, 80, 50, &layer->style.softness.edge},
        {"soft edge below 0", p.softEdgeSlider, -3, 0, &layer->style.softness.edge},
        {"shadow softness above 20", p.shadowSoftnessSlider, 30, 20, &layer->style.softness.shadow},
        {"shadow softness below 0", p.shadowSoftnessSlider, -1, 0, &layer->style.softness.shadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *c.field = 7;
        // The field starts at 7, which lies within each range of the table and equals none of the
        // expected values. The expectation can therefore hold only if the message wrote the
        // limited value: a distance of -4, for example, has to end as 1.
        send(c.element, c.sent, MOVE);
        EXPECT_EQ(*c.field, c.expected);
    }
    // The direction popup's index stands for directions 1 to 8.
    send(p.shadowDirectionPopup, 9);
    // Index 9 would be direction 10 and is held at 8; index -2 would be direction -1 and is held
    // at 1.
    EXPECT_EQ(layer->style.shadow.direction, ShadowDirection(8));
    send(p.shadowDirectionPopup, -2);
    EXPECT_EQ(layer->style.shadow.direction, ShadowDirection(1));
}

// Gives each part of the style values that are easy to tell apart, such as width 9, distance 33
// and softness 12 and 13, so that a part pasted without its tick shows up. The screen blend is set
// as well, to prove that it stays behind.
void giveStyle(Layer* l) {
    l->style.border.on = 1;
    l->style.border.fill = BORDER_TEXTURE;
    l->style.border.colour = 0x11111111u;
    l->style.border.texture = prefsNaming("/media/wood.png");
    l->style.border.textureChosen = 1;
    l->style.border.width = 9;
    l->style.shadow.on = 1;
    l->style.shadow.colour = 0x22222222u;
    l->style.shadow.direction = ShadowDirection(7);
    l->style.shadow.distance = 33;
    l->style.shadow.usesOpacity = 0;
    l->style.shapeMask.on = 1;
    l->style.shapeMask.texture = prefsNaming("/media/star.png");
    l->style.shapeMask.chosen = 1;
    l->style.softness.edge = 12;
    l->style.softness.shadow = 13;
    l->style.screenBlend = 1;
}

TEST_F(BorderCommands, PasteTakesTheTickedPartsAndNeverTheBlend) {
    struct Case {
        const char* name;
        int32_t ticks[4];  // border, shadow, shape mask, softness
        uint32_t screenBlend;
        // Whether each part is expected to arrive, which is not always the same as its tick: in
        // the last row the border is ticked, but a screen-blended target does not take it.
        bool border, shadow, mask, softness;
    };
    const Case cases[] = {
        {"border", {1, 0, 0, 0}, 0, true, false, false, false},
        {"shadow", {0, 1, 0, 0}, 0, false, true, false, false},
        {"mask", {0, 0, 1, 0}, 0, false, false, true, false},
        {"softness", {0, 0, 0, 1}, 0, false, false, false, true},
        {"all onto a screen-blended layer", {1, 1, 1, 1}, 1, false, true, true, true},
    };
    const EditorPanels& p = editorPanels;
    EXPECT_FALSE(gadget(p.pasteBorderButton).enabled) << "nothing copied yet";
    Layer* source = layer;
    giveStyle(source);
    send(p.copyBorderButton);
    EXPECT_TRUE(gadget(p.pasteBorderButton).enabled);
    EXPECT_EQ(undoCount(), 0);
    // The copy does hold the blend. That targets keep their own blend is therefore the work of the
    // paste, not of the copy.
    EXPECT_EQ(styleClipboard.style.screenBlend, 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* target = addProjectLayer(0, 20, {0, 20});
        target->style.screenBlend = c.screenBlend;
        // A copy of the whole record taken before the paste, for comparing the parts that must
        // stay as they were. Its pointer members still refer to the target's data, so only the
        // plain style values are used.
        const Layer was = *target;
        editorState.currentLayer = target;
        // The requester takes its ticks from this memory, so setting them here replaces clicks on
        // the four boxes and leaves just the OK press to queue.
        for (int i = 0; i < 4; ++i) requesterMemory.pasteStyle[i] = c.ticks[i];
        HsInputStep ok;
        ok.kind = HsInputStep::Press;
        ok.address = "ok";
        hsQueueInput(ok);
        const int undoBefore = undoCount();
        send(p.pasteBorderButton);
        // One snapshot for each paste, however many parts were ticked.
        EXPECT_EQ(undoCount(), undoBefore + 1);
        EXPECT_EQ(target->style.border.width, c.border ? 9u : was.style.border.width);
        EXPECT_EQ(target->style.border.fill, c.border ? BORDER_TEXTURE : was.style.border.fill);
        EXPECT_EQ(pathOf(target->style.border.texture),
                  c.border ? "/media/wood.png" : pathOf(was.style.border.texture));
        EXPECT_EQ(target->style.shadow.distance, c.shadow ? 33u : was.style.shadow.distance);
        EXPECT_EQ(target->style.shadow.colour, c.shadow ? 0x22222222u : was.style.shadow.colour);
        EXPECT_EQ(target->style.shapeMask.on, c.mask ? 1u : was.style.shapeMask.on);
        EXPECT_EQ(pathOf(target->style.shapeMask.texture),
                  c.mask ? "/media/star.png" : pathOf(was.style.shapeMask.texture));
        EXPECT_EQ(target->style.softness.edge, c.softness ? 12u : was.style.softness.edge);
        EXPECT_EQ(target->style.softness.shadow, c.softness ? 13u : was.style.softness.shadow);
        EXPECT_EQ(target->style.screenBlend, c.screenBlend) << "the blend is never pasted";
    }

    // A cancelled paste changes nothing and pushes nothing.
    HsInputStep cancel;
    cancel.kind = HsInputStep::Press;
    cancel.address = "cancel";
    // The last target is still the current layer here, and the press has to be queued before the
    // button is sent because the requester runs within that message.
    hsQueueInput(cancel);
    const int undoBefore = undoCount();
    send(p.pasteBorderButton);
    EXPECT_EQ(undoCount(), undoBefore);
}

}  // namespace
