/*
 * Runs panel tests against a real request window: SetUp loads the catalogs and opens the request,
 * apply rebuilds the project and editor state from a scene, and build makes the main panel from
 * that state. A test calls apply before build, because the panel is built with the active tab that
 * apply stores. The lookups and the snapshot then read back what exists. All of this works on
 * module-wide records, so TearDown has to clear them for the next test.
 */
#include "editor/panel_fixture.h"

#include "model/memory.h"
#include "render/path/path_build.h"

void PanelTest::SetUp() {
    RenderTest::SetUp();
    effectLength = 100;
    renderTables.stringCatalog = resLoadStrings("vornimate4");
    renderTables.catalogImages = resLoadImages("vornimate4");
    ASSERT_NE(renderTables.stringCatalog, nullptr);
    ASSERT_NE(renderTables.catalogImages, nullptr);
    queue = msgQCreate(100, 44, 0);
    request = RequestRecord{};
    request.width = 1920;
    request.height = 1080;
    request.queue = queue;
    request.flags = REQUEST_PLAIN;
    // The queue and flags must be in the record by now, as the request is created from it.
    ASSERT_EQ(vreqCreateRequest(&request), 0);
    editorPanels = EditorPanels{};
    canvasBackgroundAtKeyframe = 1;
    keyframeClipboard = KeyframeClipboard{};
    styleClipboard = StyleClipboard{};
}

void PanelTest::TearDown() {
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    editorPanels = EditorPanels{};
    vreqDeleteRequest(&request);
    msgQDelete(queue);
    editorState = EditorState{};
    resFreeStrings(renderTables.stringCatalog);
    renderTables.stringCatalog = nullptr;
    // Checked after the panel and request are gone, so misuse during their removal counts too. The
    // message is evaluated only on failure, when front() has an element to return.
    EXPECT_TRUE(hsGuiMisuse().empty()) << hsGuiMisuse().front();
    EXPECT_EQ(hsNullListElements(), 0);
    RenderTest::TearDown();
}

Layer* PanelTest::layerAt(int place) const {
    // Places count from 0 but the list counts from 1, so place 1 asks for the 2nd layer.
    return place < 0 ? nullptr : static_cast<Layer*>(lstGetNth(&project.layers, place + 1));
}

Keyframe* PanelTest::keyframeAt(Layer* layer, int place) const {
    return !layer || place < 0 ? nullptr : static_cast<Keyframe*>(lstGetNth(&layer->keyframes, place + 1));
}

void PanelTest::apply(const Scene& s) {
    freeProjectLayers(&project);
    // The heads are only zeroed, not freed node by node: the nodes belong to historyNodes and are
    // linked in again below.
    editorState.undoList = ListHead{nullptr, nullptr, 0};
    editorState.redoList = ListHead{nullptr, nullptr, 0};
    for (int i = 0; i < s.layers; ++i) {
        Layer* layer = addLayer(i == s.current ? s.kind : SOURCE_COLOUR, 90, 72, 40, 30);
        layer->startFrame = 10;
        layer->endFrame = 90;
        Keyframe* first = firstKey(layer);
        first->frame = 10;
        if (s.keyframes >= 3) addKey(layer, 40, 60, 50);
        if (s.keyframes >= 2) addKey(layer, 90, 120, 90);
        if (s.pathKeyframe) {
            Keyframe* path = allocRecordOf<Keyframe>();
            *path = *first;
            // The copy also took the first keyframe's links, which must be cleared before this
            // node joins the list.
            path->node = ListNode{};
            path->kind = KEYFRAME_PATH;
            path->frame = 0;
            path->x = 70;
            // This shifts later places by one: with three timed keyframes, place 1 is now the path
            // and frame 40 is at place 2.
            lstInsert(&layer->keyframes, first, path);
        }
    }
    rebuildAllPaths();
    Layer* layer = layerAt(s.current);
    editorState.currentLayer = layer;
    editorState.currentKeyframe = keyframeAt(layer, s.keyframe);
    editorState.editorMode = EditorMode(s.mode);
    editorState.activeTab = EditorTab(s.tab);
    editorState.currentFrame = s.frame;
    editorState.zoomOutView = s.zoomOut;
    for (int i = 0; i < s.undo; ++i) lstAddTail(&editorState.undoList, &historyNodes[size_t(i)]);
    // Undo takes nodes from 0 and redo from 10, so up to ten of each stay on separate nodes.
    for (int i = 0; i < s.redo; ++i) lstAddTail(&editorState.redoList, &historyNodes[size_t(10 + i)]);
    project.background.kind = BackgroundKind(s.background);
    project.background.fit = BackgroundFit(s.fit);
    project.background.zoom = 100;
    project.showLayerNumbers = s.showLayerNumbers ? 1 : 0;
    isLongEffect = s.longEffect ? 1 : 0;
    keyframeClipboard.valid = s.clipboards ? 1 : 0;
    styleClipboard.valid = s.clipboards ? 1 : 0;
    if (layer) {
        layer->style.border.on = s.border;
        layer->style.shadow.on = s.shadow;
        layer->style.shapeMask.on = s.mask;
        layer->style.screenBlend = s.screenBlend;
        layer->captionOn = s.caption;
        layer->textSizeRelative = s.relative;
        layer->showPictureOnCanvas = s.outline ? 0 : 1;
        layer->captionPosition = CaptionPosition(s.captionPosition);
        layer->markA = keyframeAt(layer, s.markA);
        layer->markB = keyframeAt(layer, s.markB);
        layer->trackingFirstFrame = 10;
        layer->trackingLastFrame = 20;
        if (s.results) {
            TrackingResult* result = allocRecordOf<TrackingResult>();
            lstAddTail(&layer->trackingResults, result);
        }
    }
}

int PanelTest::build(uint32_t placement, uint32_t compact) {
    if (editorPanels.mainPanel) vgRemovePanel(editorPanels.mainPanel);
    // Cleared first, so a build that fails early leaves no removed panel for TearDown to remove
    // again.
    editorPanels.mainPanel = nullptr;
    return buildEditorPanel(&request, placement, compact, editorState.activeTab);
}

HsGadget PanelTest::gadget(uint32_t id) {
    HsGadget g;
    EXPECT_TRUE(hsGadgetById(id, &g)) << "no gadget " << id;
    return g;
}

std::map<std::string, HsGadget> PanelTest::snapshot() {
    std::map<std::string, HsGadget> out;
    for (const GadgetGroupList& group : gadgetGroups)
        for (const GadgetHandle& h : group) {
            HsGadget g;
            uint32_t id = editorPanels.*h.id;
            // A nonzero id can outlive its gadget, so the host is asked as well.
            if (id && hsGadgetById(id, &g)) out[h.name] = g;
        }
    return out;
}
