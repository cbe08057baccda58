// Gadget ids belong to the panel that was built with them: after a tab or
// the main panel is built anew, or a new session starts, the old ids are
// forgotten, so a handler never acts on a message for a gadget that is gone.
// Every gadget a tab, the tool bar or the column builds is claimed by the
// one group whose handler takes its messages.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "host/lst.h"

namespace {

const GadgetGroupList* findList(GadgetGroup group) {
    for (const GadgetGroupList& list : gadgetGroups)
        if (list.group == group) return &list;
    return nullptr;
}

}  // namespace

// A group in a failure message, by its first gadget.
void PrintTo(GadgetGroup group, std::ostream* out) {
    const GadgetGroupList* list = findList(group);
    if (list && list->count) *out << "the group of " << list->handles[0].name;
    else *out << "no group (" << uint32_t(group) << ")";
}

namespace {

class GadgetIds : public CommandTest {};

const GadgetGroupList& listOf(GadgetGroup group) {
    const GadgetGroupList* list = findList(group);
    if (!list) ADD_FAILURE() << "no list for group " << uint32_t(group);
    return list ? *list : gadgetGroups[0];
}

// How many handles of all groups hold `id` now.
int claims(uint32_t id) {
    int n = 0;
    for (const GadgetGroupList& list : gadgetGroups)
        for (const GadgetHandle& h : list) n += editorPanels.*h.id == id ? 1 : 0;
    return n;
}

bool within(const HsRect& inner, const HsRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The gadgets the window holds now, split into those on the tab user panel
// (inside its rectangle) and those elsewhere on the main panel.
void windowGadgets(std::vector<HsGadget>* onTab, std::vector<HsGadget>* elsewhere) {
    HsRect user{-1, -1, 0, 0};
    int userPanels = 0;
    for (const HsPanelInfo& panel : hsPanels())
        if (panel.kind == HsPanelKind::TabUser) user = panel.rect, ++userPanels;
    ASSERT_LE(userPanels, 1);
    for (const HsGadget& g : hsGadgets()) (userPanels && within(g.rect, user) ? onTab : elsewhere)->push_back(g);
}

// Every gadget outside the tabs is claimed by one group of the tool bar and
// the column, and by no other.
void expectToolBarClaims(const std::vector<HsGadget>& gadgets) {
    for (const HsGadget& g : gadgets) {
        const GadgetGroup group = gadgetGroupOf(editorPanels, g.id);
        EXPECT_TRUE(group == GadgetGroup::ToolBar || group == GadgetGroup::LayerButtons ||
                    group == GadgetGroup::KeyframeButtons)
            << "gadget " << g.id << " (" << g.text << g.label << ") is in " << testing::PrintToString(group);
        EXPECT_EQ(claims(g.id), 1) << "gadget " << g.id;
    }
}

struct TabCase {
    EditorTab tab;
    GadgetGroup group;
};
const TabCase tabCases[] = {
    {TAB_BACKGROUND, GadgetGroup::BackgroundTab}, {TAB_LAYER, GadgetGroup::LayerTab},
    {TAB_BORDER, GadgetGroup::BorderTab},         {TAB_MOTION, GadgetGroup::MotionTab},
    {TAB_KEYFRAME, GadgetGroup::KeyframeTab},     {TAB_TRACKING, GadgetGroup::TrackingTab},
    {TAB_EXTRAS, GadgetGroup::ExtrasTab},
};

// Builds every tab in turn and checks, both ways, that the gadgets on the
// tab are those its group lists, that no other group claims them and that
// the other tabs' handles are forgotten.
void expectEveryTabClaimedByItsGroup(EditorLoop& loop) {
    for (const TabCase& c : tabCases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab));
        editorState.activeTab = c.tab;
        rebuildMainPanel(loop);
        ASSERT_EQ(editorPanels.builtTab, uint32_t(c.tab));
        std::vector<HsGadget> onTab, elsewhere;
        windowGadgets(&onTab, &elsewhere);
        const GadgetGroupList& list = listOf(c.group);

        EXPECT_EQ(onTab.size(), list.count);
        for (const HsGadget& g : onTab) {
            EXPECT_EQ(gadgetGroupOf(editorPanels, g.id), c.group)
                << "gadget " << g.id << " (" << g.text << g.label << ")";
            EXPECT_EQ(claims(g.id), 1) << "gadget " << g.id;
        }
        for (const GadgetHandle& h : list) {
            const uint32_t id = editorPanels.*h.id;
            bool built = false;
            for (const HsGadget& g : onTab) built = built || g.id == id;
            EXPECT_TRUE(id != 0 && built) << h.name << " is not a gadget of the tab";
        }
        for (const TabCase& other : tabCases) {
            if (other.group == c.group) continue;
            for (const GadgetHandle& h : listOf(other.group)) EXPECT_EQ(editorPanels.*h.id, 0u) << h.name;
        }
        expectToolBarClaims(elsewhere);
    }
}

TEST_F(GadgetIds, EveryGadgetATabBuildsIsClaimedByThatTabsGroupAlone) {
    openOn(TAB_BACKGROUND);
    ASSERT_EQ(editorState.currentLayer, nullptr);
    {
        SCOPED_TRACE("no layer");
        expectEveryTabClaimedByItsGroup(loop);
    }
    addProjectLayer(0, 99, {0, 50, 99});
    addProjectLayer(0, 99, {0, 99});
    editorState.currentLayer = static_cast<Layer*>(lstGetFirst(&project.layers));
    editorState.currentKeyframe = static_cast<Keyframe*>(lstGetFirst(&editorState.currentLayer->keyframes));
    {
        SCOPED_TRACE("a current layer and keyframe");
        expectEveryTabClaimedByItsGroup(loop);
    }
}

TEST_F(GadgetIds, EveryGadgetOfTheToolBarAndColumnIsClaimedInEachMode) {
    addProjectLayer(0, 99, {0, 50, 99});
    openOn(TAB_MOTION);
    for (const EditorMode mode : {MODE_LAYERS, MODE_TIME, MODE_TRACKING}) {
        for (const uint32_t compact : {0u, 1u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", compact " + std::to_string(compact));
            editorState.editorMode = mode;
            loop.compactPanel = compact;
            rebuildMainPanel(loop);
            ASSERT_EQ(editorPanels.form, compact ? uint32_t(FORM_COMPACT) : uint32_t(FORM_FULL));
            std::vector<HsGadget> onTab, elsewhere;
            windowGadgets(&onTab, &elsewhere);
            EXPECT_EQ(onTab.empty(), compact == 1u);
            EXPECT_FALSE(elsewhere.empty());
            expectToolBarClaims(elsewhere);
        }
    }
    editorState.editorMode = MODE_LAYERS;
}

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
    for (uint32_t id :
         {editorPanels.layerStartSlider, editorPanels.layerEndSlider, editorPanels.movePathButton,
          editorPanels.transformPathButton, editorPanels.copyKeyframesButton, editorPanels.resetPathButton,
          editorPanels.addKeyframeButton, editorPanels.deleteKeyframeButton, editorPanels.moveKeyframeButton})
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
    OperatorCall c = call(OP_ACTION_EDIT);
    ASSERT_EQ(startEditorSession(&c), 0);
    EXPECT_EQ(editorPanels.borderCheckBox, 0u);
    EXPECT_EQ(editorPanels.mainPanel, nullptr);
    EXPECT_EQ(editorPanels.builtTab, 0u);
}

}  // namespace
