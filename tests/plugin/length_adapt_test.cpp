// Adapting the project to a longer or shorter effect: the three modes, the
// keyframe made at a cut, and lengths that can only come from a damaged file.
#include <cmath>
#include <cstdio>
#include <functional>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/project_round_trip.h"
#include "host/logger.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/length_adapt.h"
#include "plugin/render_startup.h"
#include "render/interpolation.h"
#include "render/path/path_build.h"

namespace {

class LengthAdapt : public PalFrameTest {};

struct LayerSpec {
    int32_t start, end;
    std::vector<int32_t> frames;
};
struct LayerResult {
    int32_t start, end;
    std::vector<int32_t> frames;
};
struct AdaptCase {
    const char* name;
    uint32_t from, to;
    int mode;
    std::vector<LayerSpec> layers;
    std::vector<LayerResult> expected;  // the layers left, in order
};

TEST_F(LengthAdapt, FramesInEveryMode) {
    const AdaptCase cases[] = {
        {"grow at start", 100, 150, ADAPT_AT_START, {{10, 99, {10, 40, 99}}}, {{60, 149, {60, 90, 149}}}},
        {"grow at end", 100, 150, ADAPT_AT_END, {{10, 99, {10, 40, 99}}}, {{10, 99, {10, 40, 99}}}},
        {"grow scaled",
         100,
         150,
         ADAPT_SCALE,
         {{10, 99, {10, 33, 99}}, {0, 50, {0, 50}}},
         {{15, 149, {15, 49, 149}}, {0, 75, {0, 75}}}},
        {"grow, any other mode scales", 100, 150, 7, {{10, 99, {10, 33, 99}}}, {{15, 149, {15, 49, 149}}}},
        {"shrink at start",
         100,
         60,
         ADAPT_AT_START,
         {{0, 39, {0, 39}}, {40, 99, {40, 99}}, {20, 80, {20, 50, 80}}, {20, 40, {20}}, {20, 40, {20, 40}}},
         {{0, 59, {0, 59}}, {0, 40, {0, 10, 40}}, {0, 1, {0}}, {0, 1, {0}}}},
        {"shrink at end",
         100,
         60,
         ADAPT_AT_END,
         {{59, 99, {59, 99}}, {10, 80, {10, 80}}, {40, 90, {40}}, {0, 59, {0, 59}}, {0, 90, {0, 59, 90}}},
         {{10, 59, {10, 59}}, {40, 59, {40}}, {0, 59, {0, 59}}, {0, 59, {0, 59}}}},
        {"shrink scaled",
         100,
         50,
         ADAPT_SCALE,
         {{10, 99, {10, 20, 21, 99}}, {0, 60, {0, 60}}},
         {{5, 49, {5, 10, 49}}, {0, 30, {0, 30}}}},
        {"scaled far down keeps two frames",
         100,
         10,
         ADAPT_SCALE,
         {{10, 11, {10, 11}}, {95, 98, {95, 98}}},
         {{1, 2, {1, 2}}, {8, 9, {8, 9}}}},
    };
    for (const AdaptCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const LayerSpec& spec : c.layers) addProjectLayer(spec.start, spec.end, spec.frames);
        editorState.projectModified = 0;
        if (c.to > c.from) growProject(c.from, c.to, LengthAdaptMode(c.mode));
        else shrinkProject(c.from, c.to, LengthAdaptMode(c.mode));
        EXPECT_EQ(editorState.projectModified, 1u);
        ASSERT_EQ(lstCount(&project.layers), int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            const Layer* layer = projectLayerAt(int(i));
            EXPECT_EQ(layer->startFrame, c.expected[i].start);
            EXPECT_EQ(layer->endFrame, c.expected[i].end);
            EXPECT_EQ(keyframeFrames(layer), c.expected[i].frames);
            EXPECT_EQ(layer->motionPath, nullptr);
        }
        effectLength = c.to;
        expectProjectReadsBackAsSaved(home + "/adapted.vo4");
        freeProjectLayers(&project);
    }
}

// A layer whose timed keyframes do not reach the cut, given as a file the
// reader takes holds it (10 .. 50, a timed keyframe on 10 and a path
// keyframe after it), in an effect of 75 frames cut to 31: every answer
// leaves it inside the rules of the new length, where cutting at the start
// once left it past the effect's end and cutting at the end made it one
// frame, 30 .. 30. Values by hand: at the start m = 44, the timed keyframe's
// look from the cut on, 0 .. 50 - 44; at the end e = 30, the keyframe kept
// where it is; scaled by 31/75, 10 -> 4 and 50 -> 20 (20.67). The layer
// here is as read: the start-ups repair it before they adapt it.
TEST_F(LengthAdapt, CutsOfALayerWhoseTimedKeyframesEndBeforeTheCutKeepTheRules) {
    const struct {
        int mode;
        const char* keyframes;
        LayerResult expected;
    } cases[] = {
        {ADAPT_AT_START, "T10 P", {0, 6, {0}}},
        {ADAPT_AT_END, "T10 P", {10, 30, {10}}},
        {ADAPT_SCALE, "T10 P", {4, 20, {4}}},
        {ADAPT_AT_START, "T10 P P", {0, 6, {0}}},
        {ADAPT_AT_END, "T10 T12 P P", {10, 30, {10, 30}}},
        // Both timed keyframes after the new last frame: the first alone
        // stays, on the layer's first frame. At the start T45 lies past the
        // cut: a keyframe is made on 44 (0), and T45 (1) is pinned to the
        // layer's last frame, 50 - 44.
        {ADAPT_AT_END, "T40 T45", {10, 30, {10}}},
        {ADAPT_AT_START, "T40 T45", {0, 6, {0, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyframes) + ", mode " + std::to_string(c.mode));
        addDescribedLayer(10, 50, c.keyframes);
        effectLength = 31;
        shrinkProject(75, 31, LengthAdaptMode(c.mode));
        ASSERT_EQ(lstCount(&project.layers), 1);
        const Layer* layer = projectLayerAt(0);
        EXPECT_EQ(layer->startFrame, c.expected.start);
        EXPECT_EQ(layer->endFrame, c.expected.end);
        EXPECT_EQ(keyframeFrames(layer), c.expected.frames);
        EXPECT_EQ(brokenKeyframeRule(layer, 31), "");
        expectProjectReadsBackAsSaved(home + "/adapted.vo4");
        freeProjectLayers(&project);
    }
}

// Whatever the length change, the adapted project is one the plug-in reads
// back as it saved it: no layer is left on a single frame, no keyframe
// outside its layer or out of order.
TEST_F(LengthAdapt, AdaptedProjectsReadBackAsSaved) {
    struct PropertyLayer {
        int32_t start, end;
        std::vector<int32_t> frames;
        bool pathAfterFirst;
    };
    struct Project {
        const char* name;
        uint32_t length;
        std::vector<PropertyLayer> layers;
    };
    const Project projects[] = {
        {"mixed layers of 100 frames",
         100,
         {{0, 39, {0, 39}, false},
          {40, 99, {40, 99}, true},
          {20, 80, {20, 50, 80}, true},
          {20, 40, {20}, false},
          {20, 40, {20, 40}, false},
          {0, 99, {0, 1, 2, 97, 98, 99}, false},
          {98, 99, {98, 99}, false},
          {0, 1, {0, 1}, false},
          {49, 50, {49, 50}, true},
          {60, 99, {60}, false}}},
        {"two-frame effect", 2, {{0, 1, {0, 1}, true}, {0, 1, {0}, false}}},
        {"short layers of 7 frames", 7, {{0, 1, {0, 1}, false}, {5, 6, {5, 6}, false}, {2, 4, {2, 3, 4}, true}}},
    };
    const uint32_t lengths[] = {2, 3, 5, 7, 10, 50, 60, 99, 100, 101, 150, 10000};
    const int modes[] = {ADAPT_AT_START, ADAPT_AT_END, ADAPT_SCALE};
    for (const Project& p : projects) {
        for (uint32_t length : lengths) {
            if (length == p.length) continue;
            for (int mode : modes) {
                SCOPED_TRACE(::testing::Message()
                             << p.name << ", " << p.length << " -> " << length << " frames, mode " << mode);
                for (const PropertyLayer& spec : p.layers) {
                    Layer* layer = addProjectLayer(spec.start, spec.end, spec.frames);
                    if (spec.pathAfterFirst) {
                        Keyframe* path = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
                        path->x = 600;
                        path->y = 100;
                    }
                }
                if (length > p.length) growProject(p.length, length, LengthAdaptMode(mode));
                else shrinkProject(p.length, length, LengthAdaptMode(mode));
                for (int i = 0; i < lstCount(&project.layers); ++i)
                    EXPECT_LT(projectLayerAt(i)->startFrame, projectLayerAt(i)->endFrame) << "layer " << i;
                effectLength = length;
                expectProjectReadsBackAsSaved(home + "/adapted.vo4");
                freeProjectLayers(&project);
                project.version = 0;
            }
        }
    }
}

TEST_F(LengthAdapt, EmptyProjectIsMarkedModified) {
    growProject(100, 150, ADAPT_AT_END);
    EXPECT_EQ(editorState.projectModified, 1u);
    editorState.projectModified = 0;
    shrinkProject(100, 60, ADAPT_AT_START);
    EXPECT_EQ(editorState.projectModified, 1u);
}

// The editor makes keyframes at a frame too, without adapting the length:
// the interpolation marks the project modified itself.
TEST_F(LengthAdapt, KeyframeMadeAtAFrameMarksTheProjectModified) {
    Layer* layer = addProjectLayer(0, 80, {0, 80});
    rebuildLayerPath(layer);
    editorState.projectModified = 0;
    ASSERT_NE(interpolateKeyframeAt(layer, keyframeAt(layer, 0), keyframeAt(layer, 1), 30), nullptr);
    EXPECT_EQ(editorState.projectModified, 1u);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 30, 80}));
    effectLength = 81;
    expectProjectReadsBackAsSaved(home + "/interpolated.vo4");
}

TEST_F(LengthAdapt, KeyframeAtACutTakesTheLookOfThatFrame) {
    // 0 .. 80 cut at 40, half way: sizes 100 -> 151 give 125.
    Layer* layer = addProjectLayer(0, 80, {0, 80});
    Keyframe* first = keyframeAt(layer, 0);
    Keyframe* last = keyframeAt(layer, 1);
    first->width = 100;
    last->width = 151;
    first->height = 50;
    last->height = 40;
    first->opacity = 255;
    last->opacity = 0;
    first->x = 100;
    last->x = 300;
    first->segmentShape = SEGMENT_STRAIGHT;
    first->easeIn = EaseKind(3);  // arriving at the first keyframe: no part of the way
    first->keepAspect = 0;
    first->rotationDirection = ROTATE_DECREASING;
    shrinkProject(100, 60, ADAPT_AT_START);
    ASSERT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 40}));
    const Keyframe* cut = keyframeAt(layer, 0);
    EXPECT_EQ(cut->width, 125);
    EXPECT_EQ(cut->height, 45);
    EXPECT_EQ(cut->opacity, 128u);  // 255 + trunc(-127.5)
    EXPECT_NEAR(cut->x, 200, 2);    // half way along the straight path
    EXPECT_EQ(cut->y, 288);
    EXPECT_EQ(cut->segmentShape, SEGMENT_CURVE);
    EXPECT_EQ(cut->easeOut, 1);
    EXPECT_EQ(cut->easeIn, 1);
    EXPECT_EQ(cut->keepAspect, 0u);
    EXPECT_EQ(cut->rotationDirection, ROTATE_DECREASING);
    EXPECT_EQ(cut->crop[0], -1);
    effectLength = 60;
    expectProjectReadsBackAsSaved(home + "/cut.vo4");
}

TEST_F(LengthAdapt, CutSplitsTheTurnOfTheReportedCase) {
    // 350 -> 10 increasing with one extra turn, cut half way: 380 degrees
    // in all, 190 on each side of the cut.
    Layer* layer = addProjectLayer(0, 99, {0, 19, 99});
    Keyframe* before = keyframeAt(layer, 1);
    before->rotation = 350.0;
    before->extraTurns = 1;
    keyframeAt(layer, 2)->rotation = 10.0;
    shrinkProject(100, 60, ADAPT_AT_END);
    ASSERT_EQ(keyframeFrames(layer), (std::vector<int32_t>{0, 19, 59}));
    const Keyframe* cut = keyframeAt(layer, 2);
    EXPECT_DOUBLE_EQ(cut->rotation, 180.0);
    EXPECT_EQ(before->extraTurns, 0u);
    EXPECT_EQ(cut->extraTurns, 0u);
    effectLength = 60;
    expectProjectReadsBackAsSaved(home + "/cut.vo4");
}

TEST_F(LengthAdapt, CropAtACutNeedsTheSourceOnlyWhenOneSideIsUncropped) {
    // Both cropped: interpolated without asking for the still.
    Layer* still = addProjectLayer(0, 80, {0, 80}, SOURCE_STILL);
    const int16_t a[4] = {10, 10, 109, 89}, b[4] = {20, 30, 219, 129};
    for (int i = 0; i < 4; ++i) {
        keyframeAt(still, 0)->crop[i] = a[i];
        keyframeAt(still, 1)->crop[i] = b[i];
    }
    // One side uncropped on a clip: the whole project frame.
    Layer* clip = addProjectLayer(0, 80, {0, 80}, SOURCE_CLIP);
    for (int i = 0; i < 4; ++i) keyframeAt(clip, 1)->crop[i] = a[i];
    // One side uncropped on a still that cannot be read: kept, uncropped.
    Layer* missing = addProjectLayer(0, 80, {0, 80}, SOURCE_STILL);
    for (int i = 0; i < 4; ++i) keyframeAt(missing, 0)->crop[i] = a[i];

    shrinkProject(100, 60, ADAPT_AT_START);
    ASSERT_EQ(lstCount(&project.layers), 3);
    const int16_t* stillCrop = keyframeAt(still, 0)->crop;
    EXPECT_EQ(stillCrop[0], 15);
    EXPECT_EQ(stillCrop[1], 20);
    EXPECT_EQ(stillCrop[2], 164);
    EXPECT_EQ(stillCrop[3], 109);
    const int16_t* clipCrop = keyframeAt(clip, 0)->crop;
    EXPECT_EQ(clipCrop[0], 5);
    EXPECT_EQ(clipCrop[1], 5);
    EXPECT_EQ(clipCrop[2], 719 + int(std::trunc((109.0 - 719.0) / 80.0 * 40.0)));
    EXPECT_EQ(clipCrop[3], 575 + int(std::trunc((89.0 - 575.0) / 80.0 * 40.0)));
    ASSERT_EQ(keyframeFrames(missing), (std::vector<int32_t>{0, 40}));
    EXPECT_EQ(keyframeAt(missing, 0)->crop[0], -1);
    EXPECT_EQ(keyframeAt(missing, 0)->width, 240);
    // Only the layer that needed it asked for its still.
    EXPECT_EQ(hsCallCount("txGetOpImage"), 1);
    effectLength = 60;
    expectProjectReadsBackAsSaved(home + "/cut.vo4");
}

TEST_F(LengthAdapt, NewKeyframeGoesAfterThePathKeyframesPassedByTheCut) {
    // A path keyframe near the first keyframe is passed before frame 40 and
    // goes with the cut; one near the last is passed later and stays.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst);
        Layer* layer = addProjectLayer(20, 80, {20, 80});
        keyframeAt(layer, 0)->x = 100;
        keyframeAt(layer, 1)->x = 500;
        Keyframe* path = insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
        path->x = nearFirst ? 140 : 460;
        shrinkProject(100, 60, ADAPT_AT_START);
        EXPECT_EQ(keyframeFrames(layer), nearFirst ? (std::vector<int32_t>{0, 40}) : (std::vector<int32_t>{0, -1, 40}));
        effectLength = 60;
        expectProjectReadsBackAsSaved(home + "/cut.vo4");
        freeProjectLayers(&project);
    }
}

TEST_F(LengthAdapt, OutOfMemoryAtACutKeepsTheLayer) {
    // Whichever allocation fails, the layer stays, ending on the new last
    // frame with its timed keyframes in order.
    for (int nth = 1; nth <= 12; ++nth) {
        SCOPED_TRACE(nth);
        Layer* layer = addProjectLayer(0, 90, {0, 30, 90});
        failNthRecordAllocation(nth);
        shrinkProject(100, 60, ADAPT_AT_END);
        failNthRecordAllocation(0);
        ASSERT_EQ(lstCount(&project.layers), 1);
        EXPECT_EQ(layer->endFrame, 59);
        std::vector<int32_t> frames = keyframeFrames(layer);
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames.front(), 0);
        EXPECT_EQ(frames.back(), 59);
        for (size_t i = 1; i < frames.size(); ++i) EXPECT_LT(frames[i - 1], frames[i]);
        effectLength = 60;
        expectProjectReadsBackAsSaved(home + "/cut.vo4");
        freeProjectLayers(&project);
    }
}

TEST_F(LengthAdapt, LengthsBelowTwoAreNeverDivisors) {
    addProjectLayer(10, 99, {10, 99});
    for (uint32_t bad : {0u, 1u}) {
        hsClearLog();
        growProject(bad, 150, ADAPT_SCALE);
        shrinkProject(100, bad, ADAPT_SCALE);
        shrinkProject(100, bad, ADAPT_AT_START);
        EXPECT_EQ(hsLogCount(4), 3);
        const Layer* layer = projectLayerAt(0);
        EXPECT_EQ(layer->startFrame, 10);
        EXPECT_EQ(layer->endFrame, 99);
        EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{10, 99}));
    }
}

TEST_F(LengthAdapt, CurrentKeyframeFreedByTheAdaptationIsReplaced) {
    Layer* layer = addProjectLayer(10, 99, {10, 20, 21, 99});
    editorState.currentLayer = layer;
    editorState.currentKeyframe = keyframeAt(layer, 2);  // 21 lands on 10 with 20 and goes
    shrinkProject(100, 50, ADAPT_SCALE);
    EXPECT_EQ(keyframeFrames(layer), (std::vector<int32_t>{5, 10, 49}));
    EXPECT_EQ(editorState.currentLayer, layer);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(layer, 0));

    // A current layer that the adaptation deletes leaves no selection.
    editorState.currentKeyframe = keyframeAt(layer, 1);
    shrinkProject(50, 5, ADAPT_AT_END);
    EXPECT_EQ(lstCount(&project.layers), 0);
    EXPECT_EQ(editorState.currentLayer, nullptr);
    EXPECT_EQ(editorState.currentKeyframe, nullptr);
}

// Render start-up on an effect of `fields` fields.
int startRenderOf(nlohmann::json& hostJson, uint32_t fields, const std::function<void()>& loadHost) {
    hostJson["effect"]["fields"] = fields;
    loadHost();
    OperatorCall start = hsMakeCall(OP_ACTION_INIT);
    return startRender(&start);
}

TEST_F(LengthAdapt, RenderStartUpScalesAProjectSavedForAnotherLength) {
    auto load = [this] { loadHost(); };
    makeFolders(homePath(PREFS_FOLDER));
    struct Case {
        uint32_t fields;
        int32_t start, end;
        std::vector<int32_t> frames;
    } cases[] = {{300, 15, 149, {15, 49, 149}}, {100, 5, 49, {5, 16, 49}}, {200, 10, 99, {10, 33, 99}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // A project saved by an effect of 100 frames.
        ASSERT_EQ(startRenderOf(hostJson, 200, load), 0);
        addProjectLayer(10, 99, {10, 33, 99});
        ASSERT_EQ(saveProjectFile(), 0);
        endRender();

        ASSERT_EQ(startRenderOf(hostJson, c.fields, load), 0);
        ASSERT_EQ(lstCount(&project.layers), 1);
        const Layer* layer = projectLayerAt(0);
        EXPECT_EQ(layer->startFrame, c.start);
        EXPECT_EQ(layer->endFrame, c.end);
        EXPECT_EQ(keyframeFrames(layer), c.frames);
        EXPECT_NE(layer->motionPath, nullptr);
        endRender();
        std::remove(homePath(projectFileName).c_str());
    }
}

// Scaling down merges keyframes on neighbouring frames; the one removed may
// leave a straight stretch running into path keyframes, which becomes a
// curve, so that the layer's path builds at every render start-up.
TEST_F(LengthAdapt, ScalingThatMergesKeyframesKeepsThePathBuildable) {
    auto load = [this] { loadHost(); };
    makeFolders(homePath(PREFS_FOLDER));
    ASSERT_EQ(startRenderOf(hostJson, 150, load), 0);
    addDescribedLayer(10, 74, "T10s T11 P T74");
    ASSERT_EQ(saveProjectFile(), 0);
    endRender();

    ASSERT_EQ(startRenderOf(hostJson, 120, load), 0);
    ASSERT_EQ(lstCount(&project.layers), 1);
    const Layer* layer = projectLayerAt(0);
    EXPECT_EQ(describeKeyframes(layer), "T8 P T59");
    EXPECT_EQ(brokenKeyframeRule(layer, 60), "");
    ASSERT_NE(layer->motionPath, nullptr);
    EXPECT_NE(layer->motionPath->fieldX, nullptr) << "the path was built";
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
    endRender();
}

TEST_F(LengthAdapt, StoredLengthBelowTwoIsADamagedFile) {
    auto load = [this] { loadHost(); };
    makeFolders(homePath(PREFS_FOLDER));
    for (uint32_t stored : {0u, 1u}) {
        SCOPED_TRACE(stored);
        ASSERT_EQ(startRenderOf(hostJson, 200, load), 0);
        ASSERT_EQ(saveProjectFile(), 0);  // no layers: nothing else tells
        endRender();
        const std::string path = homePath(projectFileName);
        std::string bytes = readFile(path);
        ASSERT_GE(bytes.size(), 8u);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = char(i == 0 ? stored : 0);
        writeFile(path, bytes);

        hsClearLog();
        ASSERT_EQ(startRenderOf(hostJson, 300, load), 0);
        EXPECT_EQ(storedEffectLength, 150u);  // the default project's
        EXPECT_TRUE(fileExists(path + DAMAGED_FILE_SUFFIX));
        EXPECT_GE(hsLogCount(4), 1);
        endRender();
        std::remove((path + DAMAGED_FILE_SUFFIX).c_str());
    }
}

}  // namespace
