// Gadget ids belong to the panel that was built with them: after a tab or
// the main panel is built anew, or a new session starts, the old ids are
// forgotten, so a handler never acts on a message for a gadget that is gone.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "host/lst.h"

namespace {

class GadgetIds : public CommandTest {};

TEST_F(GadgetIds, AnotherTabForgetsTheIdsOfTheTabBefore) {
    openOn(TAB_LAYER);
    const uint32_t oldNewLayerButton = editorPanels.newLayerButton;
    ASSERT_NE(oldNewLayerButton, 0u);
    send(editorPanels.motionTab);
    ASSERT_EQ(editorPanels.builtTab, uint32_t(TAB_MOTION));
    EXPECT_EQ(editorPanels.newLayerButton, 0u);
    EXPECT_EQ(editorPanels.layerKindPopup, 0u);
    EXPECT_NE(editorPanels.addKeyframeButton, 0u);

    // The old id delivered late is not the layer tab's any more.
    const int layers = lstCount(&project.layers);
    const int undo = snapshots();
    bool reused = false;
    for (uint32_t id : {editorPanels.layerStartSlider, editorPanels.layerEndSlider, editorPanels.movePathButton,
                        editorPanels.transformPathButton, editorPanels.copyKeyframesButton,
                        editorPanels.resetPathButton, editorPanels.addKeyframeButton,
                        editorPanels.deleteKeyframeButton, editorPanels.moveKeyframeButton})
        reused = reused || id == oldNewLayerButton;
    if (!reused) {
        send(oldNewLayerButton);
        EXPECT_EQ(lstCount(&project.layers), layers);
        EXPECT_EQ(snapshots(), undo);
    }
}

TEST_F(GadgetIds, ANewSessionStartsWithoutTheIdsOfTheLastOne) {
    openOn(TAB_BORDER);
    ASSERT_NE(editorPanels.borderCheckBox, 0u);
    vreqDeleteRequest(&loop.window);
    endEditorSession();
    OperatorCall c = call(4);
    ASSERT_EQ(startEditorSession(&c), 0);
    EXPECT_EQ(editorPanels.borderCheckBox, 0u);
    EXPECT_EQ(editorPanels.mainPanel, nullptr);
    EXPECT_EQ(editorPanels.builtTab, 0u);
}

}  // namespace
