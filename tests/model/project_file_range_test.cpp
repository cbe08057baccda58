// Values read from a project file are held to their documented ranges, so
// that a hand-edited or damaged file cannot ask the renderer for absurd
// work; a project holding such values renders a field like any other.
#include <cmath>
#include <functional>
#include <limits>

#include "fixture_bytes.h"
#include "host/op.h"
#include "plugin/entry.h"
#include "project_builders.h"

namespace {

// One colour layer of two keyframes (no tracking results), border and
// shadow on, saved by the module; the cases patch it at the stored offsets.
class RangeHolds : public ProjectFileTest {
protected:
    // Lets the module write the file the cases start from, then empties the project and the log. A
    // layer or log record found by a case therefore comes from its own load and not from this
    // preparation.
    void SetUp() override {
        ProjectFileTest::SetUp();
        Layer* layer = appendLayer(SOURCE_COLOUR, 0, 20);
        layer->style.border.on = 1;
        layer->style.shadow.on = 1;
        ASSERT_EQ(saveProjectFile(), 0);
        good = readFile(projectPath());
        // The stored offsets behind the keyframes are computed for two of them and no tracking
        // results. If a new layer came with other counts, the patches would hit the wrong fields,
        // so the size is checked before any case runs.
        ASSERT_EQ(good.size(), stored::HEADER_SIZE + 2544 + 2 * stored::KEYFRAME_SIZE);
        freeProjectLayers(&project);
        hsClearLog();
    }
    // Works on a copy, so the good bytes stay as they were saved and can be patched again. It
    // changes one 32-bit value; tests that need more go on with a FileBytes of their own.
    std::string patched(size_t offset, uint32_t value) const {
        FileBytes b(0);
        b.data = good;
        b.u32(offset, value);
        return b.data;
    }
    // Callers dereference the result, so they assert a layer count of 1 first.
    Layer* layer() { return static_cast<Layer*>(lstGetFirst(&project.layers)); }
    std::string good;
};

constexpr size_t LAYER = stored::HEADER_SIZE;
constexpr size_t KEYFRAME_1 = LAYER + stored::FIRST_KEYFRAME;
// The anchor follows the keyframe list, so its place depends on the count; the 2 must match the
// keyframes of the layer saved in SetUp.
constexpr size_t ANCHOR = LAYER + stored::trackingAnchor(2);

// One stored value and what a load must make of it. Negative numbers are given as their 32-bit
// pattern, such as uint32_t(-50), because the patch writes unsigned values. The result is compared
// in 64 bits, which holds both signed fields and the full unsigned range without wrapping.
struct HoldCase {
    const char* name;
    size_t offset;   // in the file
    uint32_t value;  // stored there (as u32)
    int64_t expect;
    // Picks the field to compare out of the loaded layer, so that one test body serves fields of
    // different types and places.
    std::function<int64_t(const Layer&)> read;
};
inline void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class RangeHoldTable : public RangeHolds, public ::testing::WithParamInterface<HoldCase> {};

// Counts keyframes from 0 and needs the n-th to exist; the saved layer has 0 and 1.
int64_t keyframeOpacity(const Layer& l, int n) { return nthOf<Keyframe>(&l.keyframes, n)->opacity; }

}  // namespace

// Only one value differs from a file the module wrote itself, so a failure points at that field.
// The load must correct it without dropping the layer and without a log record.
TEST_P(RangeHoldTable, ReadsBackInRange) {
    const HoldCase& c = GetParam();
    writeFile(projectPath(), patched(c.offset, c.value));
    loadProjectFile();
    ASSERT_EQ(lstCount(&project.layers), 1) << "a value out of range does not make the file damaged";
    EXPECT_EQ(c.read(*layer()), c.expect);
    EXPECT_EQ(hsLogRecords().size(), 0u);
}

// Several values sit one step beyond a limit, such as 9 for a text size from 10, 51 for an
// interval up to 50 and 256 for an opacity up to 255. Others tell signed from unsigned reading: -7
// as an interval must give the lower end 1, while 0x80000000 as a shadow distance must give the
// upper end 100. An unknown border fill has no nearest value and becomes the texture.
INSTANTIATE_TEST_SUITE_P(
    ProjectFile, RangeHoldTable,
    ::testing::Values(HoldCase{"FilterStrengthZero", LAYER + stored::FILTER_STRENGTH, 0, 2,
                               [](const Layer& l) { return l.filterStrength; }},
                      HoldCase{"FilterStrengthNegative", LAYER + stored::FILTER_STRENGTH, uint32_t(-50), 2,
                               [](const Layer& l) { return l.filterStrength; }},
                      HoldCase{"FilterStrengthHuge", LAYER + stored::FILTER_STRENGTH, 100000, 100,
                               [](const Layer& l) { return l.filterStrength; }},
                      HoldCase{"TextAbsoluteSizeZero", LAYER + stored::TEXT_ABSOLUTE_SIZE, 0, 10,
                               [](const Layer& l) { return l.textAbsoluteSize; }},
                      HoldCase{"TextAbsoluteSizeHuge", LAYER + stored::TEXT_ABSOLUTE_SIZE, 0xFFFFFFFFu, 500,
                               [](const Layer& l) { return l.textAbsoluteSize; }},
                      HoldCase{"TextRelativeSizeSmall", LAYER + stored::TEXT_RELATIVE_SIZE, 9, 10,
                               [](const Layer& l) { return l.textRelativeSize; }},
                      HoldCase{"TextRelativeSizeHuge", LAYER + stored::TEXT_RELATIVE_SIZE, 5000, 200,
                               [](const Layer& l) { return l.textRelativeSize; }},
                      HoldCase{"BorderFillZeroDrawsTheTexture", LAYER + stored::BORDER_FILL, 0, BORDER_TEXTURE,
                               [](const Layer& l) { return l.style.border.fill; }},
                      HoldCase{"BorderFillUnknownDrawsTheTexture", LAYER + stored::BORDER_FILL, 77, BORDER_TEXTURE,
                               [](const Layer& l) { return l.style.border.fill; }},
                      HoldCase{"BorderWidthHuge", LAYER + stored::BORDER_WIDTH, 2000, 20,
                               [](const Layer& l) { return l.style.border.width; }},
                      HoldCase{"SoftEdgeHuge", LAYER + stored::SOFT_EDGE, 0xFFFFFFFFu, 50,
                               [](const Layer& l) { return l.style.softness.edge; }},
                      HoldCase{"ShadowSoftnessHuge", LAYER + stored::SHADOW_SOFTNESS, 2000, 20,
                               [](const Layer& l) { return l.style.softness.shadow; }},
                      HoldCase{"ShadowDistanceHuge", LAYER + stored::SHADOW_DISTANCE, 0x80000000u, 100,
                               [](const Layer& l) { return l.style.shadow.distance; }},
                      HoldCase{"TrackingSmoothingNegative", LAYER + stored::trackingSmoothing(2), uint32_t(-1), 0,
                               [](const Layer& l) { return l.trackingSmoothing; }},
                      HoldCase{"TrackingSmoothingHuge", LAYER + stored::trackingSmoothing(2), 9, 4,
                               [](const Layer& l) { return l.trackingSmoothing; }},
                      HoldCase{"TrackingIntervalNegative", LAYER + stored::trackingInterval(2), uint32_t(-7), 1,
                               [](const Layer& l) { return l.trackingInterval; }},
                      HoldCase{"TrackingIntervalHuge", LAYER + stored::trackingInterval(2), 51, 50,
                               [](const Layer& l) { return l.trackingInterval; }},
                      HoldCase{"KeyframeOpacityHuge", KEYFRAME_1 + stored::KEYFRAME_OPACITY, 1000, 255,
                               [](const Layer& l) { return keyframeOpacity(l, 0); }},
                      HoldCase{"SecondKeyframeOpacityHuge",
                               KEYFRAME_1 + stored::KEYFRAME_SIZE + stored::KEYFRAME_OPACITY, 0xFFFFFFFFu, 255,
                               [](const Layer& l) { return keyframeOpacity(l, 1); }},
                      HoldCase{"KeyframeExtraTurnsHuge", KEYFRAME_1 + stored::KEYFRAME_EXTRA_TURNS, 0xFFFFFFFFu, 10,
                               [](const Layer& l) { return nthOf<Keyframe>(&l.keyframes, 0)->extraTurns; }},
                      HoldCase{"AnchorOpacityHuge", ANCHOR + stored::KEYFRAME_OPACITY, 256, 255,
                               [](const Layer& l) { return l.trackingAnchor.opacity; }},
                      HoldCase{"AnchorExtraTurnsHuge", ANCHOR + stored::KEYFRAME_EXTRA_TURNS, 11, 10,
                               [](const Layer& l) { return l.trackingAnchor.extraTurns; }},
                      HoldCase{"ValuesInRangeStay", LAYER + stored::SHADOW_SOFTNESS, 20, 20,
                               [](const Layer& l) { return l.style.softness.shadow; }}),
    [](const ::testing::TestParamInfo<HoldCase>& testInfo) { return std::string(testInfo.param.name); });

// A rotation is a double: a damaged file's infinities and huge angles are
// held to the range's ends, NaN to 0, in every keyframe and the tracking
// anchor; angles the editor makes stay as they are.
TEST_F(RangeHolds, RotationsAreHeldToFiniteAngles) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Each pair is the stored angle and the one expected. NaN compares false with everything, so
    // plain limit checks would let it through; it needs its own rule. 9.3e18 is just above the
    // largest signed 64-bit integer. 725.5 is more than two turns and must not be reduced to one,
    // and 1e9 itself still belongs to the range.
    const std::pair<double, double> cases[] = {
        {1e300, 1e9},  {-1e300, -1e9}, {inf, 1e9},       {-inf, -1e9}, {std::nan(""), 0.0},
        {9.3e18, 1e9}, {725.5, 725.5}, {-30.25, -30.25}, {1e9, 1e9},
    };
    // Both keyframes and the anchor get the angle in the same file, so one load shows whether each
    // of the three places is held.
    const size_t places[] = {KEYFRAME_1, KEYFRAME_1 + stored::KEYFRAME_SIZE, ANCHOR};
    for (auto [inFile, held] : cases) {
        // Adds the stored angle to any failure message, since the checks below are the same for
        // every pass.
        SCOPED_TRACE(inFile);
        FileBytes b(0);
        b.data = good;
        for (size_t place : places) b.f64(place + stored::KEYFRAME_ROTATION, inFile);
        writeFile(projectPath(), b.data);
        loadProjectFile();
        ASSERT_EQ(lstCount(&project.layers), 1) << "a rotation out of range does not make the file damaged";
        EXPECT_EQ(nthOf<Keyframe>(&layer()->keyframes, 0)->rotation, held);
        EXPECT_EQ(nthOf<Keyframe>(&layer()->keyframes, 1)->rotation, held);
        EXPECT_EQ(layer()->trackingAnchor.rotation, held);
        // Empties the list before the next pass, so the layer counted there is one its own load
        // has read.
        freeProjectLayers(&project);
    }
    EXPECT_EQ(hsLogRecords().size(), 0u);
}

TEST_F(RangeHolds, ZeroBorderWidthAndShadowDistanceStayWhileTheyAreOff) {
    // 0 is what a layer without border or shadow may hold; the fix-ups
    // make it 1 only while the border or shadow is on.
    std::string bytes = patched(LAYER + stored::BORDER_ON, 0);
    // The border was switched off by the patch above; the other three values go into the same
    // bytes, since patched would start again from the good file.
    FileBytes b(0);
    b.data = bytes;
    b.u32(LAYER + stored::BORDER_WIDTH, 0);
    b.u32(LAYER + stored::SHADOW_ON, 0);
    b.u32(LAYER + stored::SHADOW_DISTANCE, 0);
    writeFile(projectPath(), b.data);
    loadProjectFile();
    ASSERT_EQ(lstCount(&project.layers), 1);
    // The same stored zeros would come back as 1 with the border and shadow on, so the lower limit
    // of these two fields depends on their switches.
    EXPECT_EQ(layer()->style.border.width, 0u);
    EXPECT_EQ(layer()->style.shadow.distance, 0u);
}

TEST_F(RangeHolds, AValueReadBeforeTheFileEndsIsHeldToo) {
    // The active tab is kept from a file that ends later; it is held still.
    std::string bytes = patched(stored::ACTIVE_TAB, 99);
    // Cuts the file 100 bytes into the layer block: the header with the tab is complete, the layer
    // is not.
    writeFile(projectPath(), bytes.substr(0, LAYER + 100));
    // Starts from a tab that differs from the expected one. If the load left the tab alone,
    // TAB_MOTION would remain and the last check would fail.
    editorState.activeTab = TAB_MOTION;
    loadProjectFile();
    // The incomplete layer must not stay in the project, even though the tab from the same file is
    // used.
    EXPECT_EQ(lstCount(&project.layers), 0);
    EXPECT_EQ(editorState.activeTab, uint32_t(TAB_BACKGROUND));
}

TEST_F(RangeHolds, AProjectOfAbsurdValuesRendersAFieldWithTheValuesHeld) {
    // A 100 x 100 colour layer whose shadow softness alone would ask for
    // hundreds of megabytes and seconds per field if it were taken as read.
    freeProjectLayers(&project);
    // This project replaces the one from SetUp, with a plain colour background and a small layer
    // in view, so the file has to be saved and read again before it is patched.
    makeDefaultProject();
    project.background.kind = BACKGROUND_COLOUR;
    Layer* l = appendLayer(SOURCE_COLOUR, 0, 20);
    l->style.border.on = 1;
    l->style.shadow.on = 1;
    for (Keyframe* k = nthOf<Keyframe>(&l->keyframes, 0); k; k = static_cast<Keyframe*>(lstGetNext(k))) {
        k->width = k->height = 100;
        k->x = 360;
        k->y = 288;
    }
    ASSERT_EQ(saveProjectFile(), 0);
    freeProjectLayers(&project);
    FileBytes b(0);
    b.data = readFile(projectPath());
    // The offsets still hold here because the new project also has one layer, and the patched
    // fields lie in that layer's fixed part or in its first keyframe.
    b.u32(LAYER + stored::SHADOW_SOFTNESS, 2000);
    b.u32(LAYER + stored::SOFT_EDGE, 100000);
    b.u32(LAYER + stored::BORDER_WIDTH, 0x7FFFFFFF);
    b.u32(LAYER + stored::SHADOW_DISTANCE, 0xFFFFFFFFu);
    b.u32(KEYFRAME_1 + stored::KEYFRAME_OPACITY, 0xFFFFFFFFu);
    b.u32(KEYFRAME_1 + stored::KEYFRAME_EXTRA_TURNS, 0xFFFFFFFFu);
    writeFile(projectPath(), b.data);

    // Goes through the plugin's entry point instead of calling the load directly. The layers were
    // freed after the save, so the one counted next was read from the patched file during this
    // action.
    OperatorCall init = call(OP_ACTION_INIT);
    ASSERT_EQ(OperatorAction(&init), 0);
    ASSERT_EQ(lstCount(&project.layers), 1);
    const Layer& held = *layer();
    // The held values are checked before rendering, so a missing limit stops being a matter of how
    // long the render takes and shows up as a wrong number.
    EXPECT_EQ(held.style.softness.shadow, 20u);
    EXPECT_EQ(held.style.softness.edge, 50u);
    EXPECT_EQ(held.style.border.width, 20u);
    EXPECT_EQ(held.style.shadow.distance, 100u);
    EXPECT_EQ(nthOf<Keyframe>(&held.keyframes, 0)->opacity, 255u);
    EXPECT_EQ(nthOf<Keyframe>(&held.keyframes, 0)->extraTurns, 10u);

    // Frame 10 lies within the layer's frames 0 to 20, so the layer with the held values takes
    // part in the field.
    OperatorCall render = call(OP_ACTION_RENDER, 10);
    ASSERT_EQ(OperatorAction(&render), 0);
    auto put = hsTakePutFields();
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0]->width, 720);
    // The taken field belongs to the test from here on and has to be freed by it.
    opFreeImage(put[0]);
    OperatorCall exitCall = call(OP_ACTION_EXIT);
    EXPECT_EQ(OperatorAction(&exitCall), 0);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
}
