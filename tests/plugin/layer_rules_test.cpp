// The layer rules as every road into a project applies them: one row per
// rule, a layer that breaks just that rule, through the reader, the save's
// read-back, the render's start-up, every length answer, both archive
// loaders and vorproject.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "common/keyframe_words.h"
#include "common/layer_builder.h"
#include "common/program_run.h"
#include "common/unchecked_files.h"
#include "host/op.h"
#include "host/res.h"
#include "model/editor_state.h"
#include "model/layer_rules.h"
#include "model/memory.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/archive_load.h"
#include "plugin/entry.h"
#include "plugin/length_adapt.h"
#include "render/undo_history.h"

namespace {

constexpr int32_t EFFECT_FRAMES = 20;

struct RuleCase {
    const char* name;
    int32_t start, end;
    const char* keyframes;  // in the words of addDescribedLayer; "" for none
    LayerRule rule;
    const char* repaired;  // the layer after a start-up; null when the reader refuses it
};

const RuleCase RULE_CASES[] = {
    {"no keyframe", 0, 19, "", RULE_HAS_KEYFRAME, nullptr},
    {"a negative start", -1, 19, "T-1 T19", RULE_START_NOT_NEGATIVE, nullptr},
    {"an empty range", 5, 5, "T5", RULE_RANGE_NOT_EMPTY, nullptr},
    {"an end past the effect", 0, 20, "T0 T20", RULE_ENDS_INSIDE_EFFECT, nullptr},
    {"a timed frame past the effect", 0, 19, "T0 T25", RULE_TIMED_INSIDE_EFFECT, nullptr},
    {"timed frames falling", 0, 19, "T0 T10 T8 T19", RULE_TIMED_RISING, nullptr},
    {"a path keyframe first", 0, 19, "P T0 T12 T19", RULE_FIRST_TIMED_ON_START, "T0 T12 T19"},
    {"the first timed before the start", 4, 19, "T2 T12 T19", RULE_FIRST_TIMED_ON_START, "T4 T12 T19"},
    {"only path keyframes", 3, 19, "P P", RULE_FIRST_TIMED_ON_START, "T3"},
    {"a path keyframe last", 0, 19, "T0 T12 T19 P", RULE_LAST_TIMED_ON_END, "T0 T12 T19"},
    {"one timed keyframe and two paths", 2, 15, "T2 P P", RULE_LAST_TIMED_ON_END, "T2"},
    {"the last timed before the end", 0, 19, "T0 P T12", RULE_LAST_TIMED_ON_END, "T0 P T19"},
    {"a straight stretch into a path", 0, 19, "T0s P T19", RULE_NO_STRAIGHT_INTO_PATH, "T0 P T19"},
};

class LayerRules : public PalFrameTest, public ::testing::WithParamInterface<RuleCase> {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        hostJson["effect"]["fields"] = 2 * EFFECT_FRAMES;
        loadHost();
        effectLength = storedEffectLength = EFFECT_FRAMES;
        makeFolders(home + "/programs/vornimate4/prefs");
        std::snprintf(projectFileName, sizeof projectFileName, "%s", PROJECT_FILE);
    }
    void TearDown() override {
        clearUndoHistory();
        freeProjectLayers(&project);
        PalFrameTest::TearDown();
    }
    static constexpr const char* PROJECT_FILE = "/programs/vornimate4/prefs/00001234_gl.vo4";
    std::string projectPath() const { return home + PROJECT_FILE; }

    // The case's layer as the only layer of the live project.
    Layer* makeLayer() {
        freeProjectLayers(&project);
        const RuleCase& c = GetParam();
        Layer* layer = addDescribedLayer(c.start, c.end, *c.keyframes ? c.keyframes : "T0");
        if (!*c.keyframes)
            while (Keyframe* k = keyframeAt(layer, 0)) {
                lstRemove(&layer->keyframes, k);
                freeRecord(k);
            }
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        return layer;
    }
    bool readable() const { return GetParam().repaired != nullptr; }
};

TEST_P(LayerRules, TheStatementNamesTheRuleTheLayerBreaks) {
    const Layer* layer = makeLayer();
    EXPECT_EQ(brokenLayerRule(layer, EFFECT_FRAMES), GetParam().rule) << layerRuleText(GetParam().rule);
    EXPECT_STREQ(layerRuleBreak(layer, EFFECT_FRAMES), layerRuleText(GetParam().rule));
    EXPECT_EQ(layerDamage(layer, EFFECT_FRAMES) == nullptr, readable());
}

// The reader takes the layers a start-up repairs, as they are stored, and
// refuses the others; the save's read-back refuses them all and leaves the
// file it would have replaced.
TEST_P(LayerRules, TheReaderTakesWhatAStartUpRepairsAndNoSaveWritesIt) {
    makeLayer();
    ASSERT_TRUE(writeProjectRecordsUnchecked(projectPath(), EFFECT_FRAMES));
    const std::string stored = readFile(projectPath());
    const ProjectFileStatus status = readProjectFile(projectPath().c_str());
    EXPECT_EQ(status, readable() ? PROJECT_FILE_READ : PROJECT_FILE_DAMAGED);
    if (status == PROJECT_FILE_READ) {
        EXPECT_EQ(describeKeyframes(projectLayerAt(0)), GetParam().keyframes) << "the reader changes nothing";
    }

    makeLayer();
    EXPECT_EQ(writeProjectFile(projectPath().c_str()), -1);
    EXPECT_EQ(readFile(projectPath()), stored);
}

// The render's start-up repairs what the reader takes into the rules and
// sets the rest aside as damaged, starting from the default project.
TEST_P(LayerRules, TheStartUpRepairsEveryLayerTheReaderTakes) {
    makeLayer();
    ASSERT_TRUE(writeProjectRecordsUnchecked(projectPath(), EFFECT_FRAMES));
    freeProjectLayers(&project);
    OperatorCall init = call(OP_ACTION_INIT);
    ASSERT_EQ(OperatorAction(&init), 0);
    if (readable()) {
        ASSERT_EQ(lstCount(&project.layers), 1);
        EXPECT_EQ(describeKeyframes(projectLayerAt(0)), GetParam().repaired);
        EXPECT_EQ(brokenKeyframeRule(projectLayerAt(0), EFFECT_FRAMES), "");
    } else {
        EXPECT_EQ(lstCount(&project.layers), 0);
        struct stat kept;
        EXPECT_EQ(::stat((projectPath() + ".damaged").c_str(), &kept), 0);
    }
    OperatorCall exit = call(OP_ACTION_EXIT);
    OperatorAction(&exit);
}

// Every length answer, given a layer the reader takes as it is, leaves it
// inside the rules of the new length.
TEST_P(LayerRules, EveryLengthAnswerLeavesTheLayerInsideTheRules) {
    if (!readable()) GTEST_SKIP() << "the reader refuses it";
    for (uint32_t newLength : {12u, 13u, 31u})
        for (int mode = 1; mode <= 3; ++mode) {
            SCOPED_TRACE(std::to_string(newLength) + " frames, mode " + std::to_string(mode));
            makeLayer();
            effectLength = newLength;
            if (newLength < EFFECT_FRAMES) shrinkProject(EFFECT_FRAMES, newLength, LengthAdaptMode(mode));
            else growProject(EFFECT_FRAMES, newLength, LengthAdaptMode(mode));
            for (const Layer* layer = projectLayerAt(0); layer; layer = static_cast<const Layer*>(lstGetNext(layer)))
                EXPECT_EQ(brokenKeyframeRule(layer, int32_t(newLength)), "") << describeKeyframes(layer);
            effectLength = EFFECT_FRAMES;
        }
}

// Both archive loaders give layers inside the rules, or refuse the archive
// and leave the project as it was.
TEST_P(LayerRules, BothArchiveLoadersGiveLayersInsideTheRulesOrRefuse) {
    if (!readable() && GetParam().rule != RULE_HAS_KEYFRAME) GTEST_SKIP() << "an archive stores no such frames";
    renderTables.stringCatalog = resLoadStrings("vornimate4");
    const std::string composition = home + "/rule.voc", movement = home + "/rule.vom";
    const Layer* archived = makeLayer();
    ASSERT_TRUE(writeCompositionArchiveUnchecked(composition));
    ASSERT_TRUE(writeMovementArchiveUnchecked(movement, archived));

    freeProjectLayers(&project);
    Layer* target = addDescribedLayer(0, EFFECT_FRAMES - 1, "T0 T19");
    const int composed = loadCompositionArchiveFile(composition.c_str(), LOAD_REPLACE_LAYERS);
    EXPECT_EQ(composed, readable() ? 0 : -1);
    if (composed == 0) {
        ASSERT_EQ(lstCount(&project.layers), 1);
        EXPECT_EQ(describeKeyframes(projectLayerAt(0)), GetParam().repaired);
    } else {
        EXPECT_EQ(projectLayerAt(0), target);
    }

    freeProjectLayers(&project);
    target = addDescribedLayer(0, EFFECT_FRAMES - 1, "T0 T19");
    for (int into = 0; into <= 1; ++into) {
        const int moved = loadMovementArchiveFile(movement.c_str(), target, into);
        EXPECT_EQ(moved, readable() ? 0 : -1) << "into " << into;
        for (const Layer* layer = projectLayerAt(0); layer; layer = static_cast<const Layer*>(lstGetNext(layer)))
            EXPECT_EQ(brokenKeyframeRule(layer, EFFECT_FRAMES), "") << describeKeyframes(layer);
    }
    resFreeStrings(renderTables.stringCatalog);
    renderTables.stringCatalog = nullptr;
}

// vorproject writes no file that a save of the plug-in would not write: its
// one line names the layer and the rule.
TEST_P(LayerRules, VorprojectRefusesTheDescriptionNamingTheLayerAndTheRule) {
    const RuleCase& c = GetParam();
    const nlohmann::json description = {
        {"effectLength", EFFECT_FRAMES},
        {"layers",
         {{{"sourceKind", 4},
           {"startFrame", c.start},
           {"endFrame", c.end},
           {"keyframes", keyframesFromWords(c.keyframes, [](int n) { return std::make_pair(100 + 40 * n, 200); })}}}}};
    writeFile(home + "/rule.json", description.dump());
    const ProgramRun run =
        runProgram(std::string(VORPROJECT_PATH) + " from-json " + home + "/rule.json " + home + "/rule.vo4");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, std::string("vorproject: layers[0]: ") + layerRuleText(c.rule) +
                              (readable() ? "; the plug-in never saves such a layer\n"
                                          : "; the plug-in would not read this file\n"));
    struct stat none;
    EXPECT_NE(::stat((home + "/rule.vo4").c_str(), &none), 0);
}

INSTANTIATE_TEST_SUITE_P(OneRowARule, LayerRules, ::testing::ValuesIn(RULE_CASES),
                         [](const ::testing::TestParamInfo<RuleCase>& row) {
                             std::string name;
                             for (const char* p = row.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
