// A request window on the stand-in host's screen (1920 x 1080) with the
// module's catalogs loaded, and editor states described as scenes: layers
// with three timed keyframes at frames 10, 40 and 90 (their range), a
// current layer and keyframe, the background, undo and redo lists, marks,
// clipboards and tracking results.
#pragma once

#include <map>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "editor/panels/editor_panels.h"
#include "editor/panels/main_panel.h"
#include "editor/panels/refresh.h"
#include "editor/panels/tab_contents.h"
#include "editor/screen.h"
#include "editor/session/clipboards.h"
#include "host/msgq.h"
#include "host/res.h"
#include "host/vreq.h"
#include "render/render_fixture.h"

struct Scene {
    uint32_t mode = MODE_LAYERS;
    uint32_t tab = TAB_BACKGROUND;
    int layers = 3;
    int current = 1;              // the current layer's place, -1 none
    int keyframe = 1;             // the current keyframe's place in it, -1 none
    int keyframes = 3;            // timed keyframes of every layer (1 to 3)
    bool pathKeyframe = false;    // a path keyframe after the first one
    int32_t kind = SOURCE_STILL;  // the current layer's kind
    uint32_t background = BACKGROUND_CLIP;
    uint32_t fit = FIT_COVER;
    bool longEffect = false;
    int undo = 0, redo = 0;
    int32_t frame = 40;  // currentFrame
    bool border = false, shadow = false, mask = false, screenBlend = false;
    bool caption = false, relative = false, outline = false;
    int32_t captionPosition = 4;
    bool results = false;
    bool clipboards = false;
    int markA = -1, markB = -1;
    bool showLayerNumbers = false;
    uint32_t zoomOut = 0;
};

class PanelTest : public RenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the module into the scene's state (a new project).
    void apply(const Scene& scene);
    // Removes the main panel (when there is one) and builds it again.
    int build(uint32_t placement = 1, uint32_t compact = 0);
    // The gadget an element id names now; fails the test when there is none.
    HsGadget gadget(uint32_t id);
    // Every gadget of the panels that exists now, by its handle's name (as
    // the panels' gadget lists name them).
    std::map<std::string, HsGadget> snapshot();

    Layer* layerAt(int place) const;
    Keyframe* keyframeAt(Layer* layer, int place) const;

    MsgQ* queue = nullptr;
    RequestRecord request{};
    std::vector<ListNode> historyNodes = std::vector<ListNode>(20);
};
