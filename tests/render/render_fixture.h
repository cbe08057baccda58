// A small project for the layer renderer and compositor tests: a frame of
// the host project, layers made in memory with their motion paths built, a
// square brush and an empty animation table.
#pragma once

#include <cstring>
#include <string>

#include "common/fixture.h"
#include "common/test_media.h"
#include "host/tx.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/project.h"
#include "model/state.h"
#include "render/path/path_build.h"
#include "render/picture_access.h"
#include "render/test_pictures.h"

constexpr uint32_t GREY = 0x408080FFu;  // the targets' background
constexpr uint32_t RED = 0x6165CFFFu;
constexpr uint32_t BLUE = 0x5DC161FFu;
constexpr uint32_t WHITE = 0xEB8080FFu;
constexpr uint32_t BLACK = 0x108080FFu;

class RenderTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        useFrame(180, 144);
    }

    // The host project's frame and render field (square pixels unless an
    // aspect is given) and the module's frame and render state.
    void useFrame(int width, int height, int aspect = 1000) {
        hostJson["frame"] = {{"width", width}, {"height", height}, {"aspect", aspect}};
        hostJson["renderField"] = {{"width", width}, {"height", height / 2}, {"aspect", aspect}};
        loadHost();
        frameWidth = int16_t(width);
        frameHeight = int16_t(height);
        frameAspect = uint16_t(aspect);
        renderWidth = int16_t(width);
        renderHeight = int16_t(height);
        effectLength = 25;
        if (!renderTables.brushMask) {
            // A square brush: a border of width B covers B pixels on each side.
            renderTables.brushMask = opAllocImage(8, 8, OP_KIND_MASK, OP_ALLOC_PLAIN);
            fillBytes(renderTables.brushMask, 255);
        }
    }

    // A layer of the frame's effect length added below the others, its only
    // keyframe centred at (x, y) with the given size.
    Layer* addLayer(int32_t kind, int x, int y, int width, int height) {
        Layer* layer = newDefaultLayer(LayerSourceKind(kind), frameWidth, frameHeight, effectLength);
        EXPECT_NE(layer, nullptr);
        Keyframe* key = firstKey(layer);
        key->x = int16_t(x);
        key->y = int16_t(y);
        key->width = int16_t(width);
        key->height = int16_t(height);
        lstAddTail(&project.layers, layer);
        return layer;
    }
    Layer* addColourLayer(uint32_t colour, int x, int y, int width, int height) {
        Layer* layer = addLayer(SOURCE_COLOUR, x, y, width, height);
        layer->colour = colour;
        return layer;
    }
    static Keyframe* firstKey(Layer* layer) { return static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); }
    // A further timed keyframe, a copy of the last one at another frame and place.
    static Keyframe* addKey(Layer* layer, int32_t frame, int x, int y) {
        Keyframe* key = allocRecordOf<Keyframe>();
        *key = *static_cast<Keyframe*>(lstGetLast(&layer->keyframes));
        key->node = ListNode{};
        key->frame = frame;
        key->x = int16_t(x);
        key->y = int16_t(y);
        lstAddTail(&layer->keyframes, key);
        return key;
    }

    // Motion paths and the animation table, as render start-up leaves them.
    void finishLayers() {
        rebuildAllPaths();
        for (int i = 0; i < renderTables.layerAnimationCount; ++i)
            if (renderTables.layerAnimationHandles[i]) txCloseAnim(renderTables.layerAnimationHandles[i], 0);
        if (renderTables.layerAnimationHandles) freeRecord(renderTables.layerAnimationHandles);
        renderTables.layerAnimationCount = lstCount(&project.layers);
        renderTables.layerAnimationHandles =
            static_cast<TxAnim**>(allocRecord(sizeof(TxAnim*) * size_t(renderTables.layerAnimationCount + 1)));
    }

    // A still or mask file below the home directory, named for a layer.
    TexturePrefs homePicture(const std::string& name, const cv::Mat& picture) {
        makeFolders(homePath("/media"));
        cv::imwrite(homePath("/media/" + name), picture);
        return prefsNaming("/media/" + name);
    }
};

inline uint32_t cbOfWord(uint32_t w) { return (w >> 16) & 0xFF; }
inline uint32_t crOfWord(uint32_t w) { return (w >> 8) & 0xFF; }
// The blend of the compositing: each of Y, Cb, Cr as (s a + d (255 - a)) / 255.
inline uint32_t blendOver(uint32_t top, uint32_t bottom, uint32_t a) {
    uint32_t out = 0xFF;
    for (int shift = 8; shift < 32; shift += 8) {
        uint32_t s = (top >> shift) & 0xFF, d = (bottom >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a)) / 255) << shift;
    }
    return out;
}
