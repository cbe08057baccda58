// The module-wide records go back to a fresh record's values, every field of
// them, when they are reset: the module's reset, the editor start-up and the
// editor session's reset.
#include <cstring>
#include <type_traits>

#include "common/fixture.h"
#include "editor/editor_loop.h"
#include "editor/panels/small_panels.h"
#include "editor/session/session_state.h"
#include "host/msgq.h"
#include "model/editor_callbacks.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "plugin/entry.h"

namespace {

// Overwrites every byte of a record, so that a field a reset leaves alone
// keeps a value that no initialiser gives.
template <class Record>
void scribble(Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
}

template <class Array>
bool sameBytes(const Array& a, const Array& b) {
    return std::memcmp(a, b, sizeof a) == 0;
}

#define EXPECT_FIELD(field) EXPECT_EQ(now.field, fresh.field) << #field
#define EXPECT_ARRAY_FIELD(field) EXPECT_TRUE(sameBytes(now.field, fresh.field)) << #field

void expectFresh(const EffectInstance& now) {
    const EffectInstance fresh{};
    EXPECT_FIELD(operatorId);
    EXPECT_FIELD(isLongEffect);
    EXPECT_FIELD(longEffectPosition);
    EXPECT_ARRAY_FIELD(projectFileName);
    EXPECT_FIELD(storedEffectLength);
    EXPECT_FIELD(frameWidth);
    EXPECT_FIELD(frameHeight);
    EXPECT_FIELD(frameAspect);
    EXPECT_FIELD(effectLength);
    EXPECT_FIELD(noDeinterlace);
    EXPECT_FIELD(renderWidth);
    EXPECT_FIELD(renderHeight);
    EXPECT_FIELD(previewMode);
    EXPECT_FIELD(editorOpen);
}

void expectFresh(const RenderTables& now) {
    const RenderTables fresh{};
    EXPECT_FIELD(layerAnimationHandles);
    EXPECT_FIELD(layerAnimationCount);
    EXPECT_FIELD(layerTextPercents);
    EXPECT_FIELD(layerTextPercentCount);
    EXPECT_FIELD(backgroundAnimationHandle);
    EXPECT_FIELD(brushMask);
    EXPECT_FIELD(catalogImages);
    EXPECT_FIELD(stringCatalog);
}

void expectFresh(const SmallPanels& now) {
    const SmallPanels fresh{};
    EXPECT_FIELD(manipulationInfoPanel);
    EXPECT_FIELD(framePositionPanel);
    EXPECT_FIELD(trackingProgressPanel);
    EXPECT_FIELD(positionPictureButton);
    EXPECT_FIELD(positionSnapButton);
    EXPECT_FIELD(positionText);
    EXPECT_FIELD(sizePictureButton);
    EXPECT_FIELD(sizeSnapButton);
    EXPECT_FIELD(sizeText);
    EXPECT_FIELD(rotationPictureButton);
    EXPECT_FIELD(rotationSnapButton);
    EXPECT_FIELD(rotationText);
    EXPECT_FIELD(frameTimeText);
    EXPECT_FIELD(frameVirtualSlider);
    EXPECT_FIELD(trackingProgressBar);
    EXPECT_FIELD(trackingStopButton);
}

void expectFresh(const EditorSessionState& now) {
    const EditorSessionState fresh{};
    EXPECT_FIELD(savedEditorMode);
    EXPECT_FIELD(cachedCanvasPicture);
    EXPECT_FIELD(editorRequestPanel);
    EXPECT_FIELD(trackingFrameCount);
    EXPECT_ARRAY_FIELD(pictureScreenOrigin);
    EXPECT_FIELD(canvasBackgroundAtKeyframe);
    EXPECT_FIELD(pathHidden);
    EXPECT_FIELD(backgroundZoomMin);
    EXPECT_FIELD(backgroundZoomMax);
}

void expectFresh(const EditorStartup& now) {
    const EditorStartup fresh{};
    EXPECT_FIELD(editorMessageQueue);
    EXPECT_ARRAY_FIELD(tabPictureSize);
}

#undef EXPECT_FIELD
#undef EXPECT_ARRAY_FIELD

// Every field of the editor session's records set to a value no initialiser
// gives; what the resets release is real, so the leak check sees it freed.
void scribbleEditorSession() {
    scribble(smallPanels);
    scribble(editorSession);
    editorSession.cachedCanvasPicture = opAllocImage(8, 8, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    ASSERT_NE(editorSession.cachedCanvasPicture, nullptr);
}

class ModuleState : public HostTest {};

TEST_F(ModuleState, ModuleResetPutsEveryFieldBack) {
    scribble(effectInstance);
    scribble(renderTables);
    resetModuleState();
    expectFresh(effectInstance);
    expectFresh(renderTables);
    // The fields' own names reach the record itself.
    EXPECT_EQ(&frameAspect, &effectInstance.frameAspect);
    EXPECT_EQ(frameAspect, 1000u);
    EXPECT_EQ(previewMode, PREVIEW_CURRENT_IN_FULL);
}

TEST_F(ModuleState, EditorSessionResetPutsEveryFieldBack) {
    scribbleEditorSession();
    resetEditorSession();
    expectFresh(smallPanels);
    expectFresh(editorSession);
    EXPECT_EQ(canvasBackgroundAtKeyframe, 1u);
    EXPECT_EQ(backgroundZoomMax, 400u);
}

TEST_F(ModuleState, SmallPanelsForgottenPutEveryFieldBack) {
    scribble(smallPanels);
    forgetSmallPanels();
    expectFresh(smallPanels);
}

// Editor start-up resets first; a start-up that fails right after, at the
// string catalog, shows the reset alone.
TEST_F(ModuleState, EditorStartUpPutsEveryFieldBack) {
    installEditorCallbacks();
    scribbleEditorSession();
    scribble(editorStartup);
    editorStartup.editorMessageQueue = msgQCreate(4, 44, 0);
    ASSERT_NE(editorStartup.editorMessageQueue, nullptr);
    hsFailCall("resLoadStrings", 1);
    OperatorCall c = call(OP_ACTION_EDIT);
    EXPECT_EQ(startEditorSession(&c), -1);
    expectFresh(editorStartup);
    expectFresh(smallPanels);
    expectFresh(editorSession);
    endEditorSession();
}

}  // namespace
