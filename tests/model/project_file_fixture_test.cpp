// Project files written byte by byte at the documented offsets load with
// the right values, in the current format and the older one; the read-time
// fix-ups, the forced text ends and the grid clamps.
#include <cstring>
#include <functional>

#include "fixture_bytes.h"
#include "host/vg.h"
#include "project_builders.h"

namespace {

// Builds a project file in memory, loads it through the module and compares what arrives in the
// project and the editor state. A Fixture picks the format version and the counts of keyframes and
// tracking results. makeFixture turns it into bytes at literal offsets and runs the optional patch
// last, so a test can spoil chosen fields of an otherwise good file. ProjectFixture::load writes
// those bytes to the project path and starts the read. The parameterised suites feed tables of
// stored and expected values through the same path.
struct Fixture {
    // Selects the layout as well as the stored number: above 40 makeFixture writes the longer
    // layer block, at 40 or below the one that is 8 bytes shorter.
    uint32_t version = 41;
    uint32_t keyframes = 2;  // timed, on the layer's first and last frame
    uint32_t results = 1;
    // Called with the file, the layer block's offset and the shift of its
    // fields from offset 256 on (-8 for the older format).
    std::function<void(FileBytes&, size_t, int)> patch;
};

// The layer block begins right after the header, whose last field is the layer count at 312, four
// bytes long.
constexpr size_t LAYER = 316;

// The offsets are literal numbers rather than the module's own constants, so a layout change in
// the module shows up here as a failure instead of moving both sides together.
std::string makeFixture(const Fixture& f) {
    const int shift = f.version > 40 ? 0 : -8;
    // 2544 is the block without its lists: 2452 bytes up to the first keyframe, 24 of tracking
    // fields, 8 for smoothing and interval, and 60 for the anchor. The older format has 2536. With
    // two keyframes and one result the current block is 2544 + 120 + 32 = 2696 bytes.
    const size_t blockSize = size_t(2544 + shift) + 60 * f.keyframes + 32 * f.results;
    FileBytes b(316 + blockSize);
    b.u32(0, f.version);
    b.u32(4, 100);  // stored effect length
    b.u32(8, 0);    // outlineWhileScrubbing
    b.u32(12, 1);   // showLayerNumbers
    b.u32(16, 1);   // snapPosition
    b.u32(20, 0);   // snapSize
    b.u32(24, 1);   // snapRotation
    b.i16(28, 12);  // positionGrid
    b.i16(30, 14);
    b.i16(32, 16);  // sizeGrid
    b.i16(34, 18);
    b.u32(36, 15);      // rotationStep
    b.u32(40, 3);       // activeTab
    b.u32(44, 0);       // current layer position
    // Positions count from 0, so 1 means the second keyframe, the one on frame 60 in the default
    // fixture.
    b.u32(48, 1);       // current keyframe position
    b.u32(52, 0xABCD);  // uniqueId
    b.u32(56, 4);       // backgroundKind
    b.u32(60, 2);       // backgroundFit
    b.u32(64, 150);     // backgroundZoom
    b.i16(68, -5);      // backgroundPan
    b.i16(70, 7);
    b.u32(72, 0x77);  // backgroundClipId
    // A texture block takes 112 bytes, with its path 48 bytes in: this one runs from 76 to 188,
    // where its chosen flag follows. The layer's texture blocks have the same shape.
    b.text8(76, "XTp");
    b.text8(76 + 48, "/stills/back.png");
    b.u32(188, 1);
    b.text8(192, "XTp");
    b.text8(192 + 48, "/anims/sky.png");
    b.u32(304, 1);
    b.u32(308, 0x12345678);
    b.u32(312, 1);  // one layer

    const size_t L = LAYER;
    // Takes offsets of the current layout and moves those from 256 on back by 8 for the older one.
    // captionOn at 264 thus lands at 256 in an older block, while filterStrength at 252 stays put.
    // The offset must be that of a field both formats have, or the write would land on a
    // neighbour.
    auto at = [&](size_t offset) { return L + offset + (offset >= 256 ? shift : 0); };
    b.u32(at(0), 0x5151);  // uniqueId
    b.i32(at(4), 5);       // sourceKind
    b.u32(at(8), 0x99);    // clipId
    b.text8(at(12) + 48, "/stills/layer.png");
    b.u32(at(124), 1);  // stillChosen
    b.text8(at(128) + 48, "/anims/layer.png");
    b.u32(at(240), 1);           // animationChosen
    b.u32(at(244), 0xAABBCCDD);  // colour
    b.i32(at(248), 3);           // filterKind
    b.i32(at(252), 44);          // filterStrength
    // These two fields are the 8 bytes the older format lacks. Written there without this test,
    // they would go to 248 and 252, over the filter kind and strength.
    if (f.version > 40) {
        b.u32(at(256), 0x11223344);  // tintColour
        b.u32(at(260), 1);           // filterOutside
    }
    b.u32(at(264), 1);  // captionOn
    b.u32(at(268), 0);  // textSizeRelative
    // The text has room for 201 UTF-16 units, 402 bytes, which brings the next field to 674. The
    // font name at 678 has 51 units and ends at 780.
    b.text16(at(272), "Hello");
    b.i32(at(674), 3);  // captionPosition
    b.text16(at(678), "Sans");
    b.u32(at(780), 350);
    b.u32(at(784), 90);
    b.text8(at(788), "SAH1");
    b.u32(at(2148), 1);  // borderOn
    b.i32(at(2152), 2);  // borderFill
    b.u32(at(2156), 0x01020304);
    b.u32(at(2272), 1);   // borderTextureChosen
    b.u32(at(2276), 6);   // borderWidth
    b.u32(at(2280), 7);   // softEdge
    b.u32(at(2284), 3);   // shadowSoftness
    b.u32(at(2288), 99);  // reservedSetting
    b.u32(at(2292), 0);   // showPictureOnCanvas
    b.u32(at(2296), 1);   // shadowOn
    b.u32(at(2300), 0x05060708);
    b.i32(at(2304), 6);   // shadowDirection
    b.u32(at(2308), 12);  // shadowDistance
    b.u32(at(2312), 1);   // shadowUsesOpacity
    b.u32(at(2316), 1);   // shapeMaskOn
    b.text8(at(2320) + 48, "/masks/star.png");
    b.u32(at(2432), 1);   // shapeMaskChosen
    b.u32(at(2436), 0);   // screenBlend
    b.i32(at(2440), 10);  // startFrame
    b.i32(at(2444), 60);  // endFrame
    b.u32(at(2448), f.keyframes);
    for (uint32_t k = 0; k < f.keyframes; ++k) {
        // The first keyframe sits on the layer's first frame and the last on its end frame; those
        // between follow frame 10 one by one. Four keyframes would get 10, 11, 12 and 60. A single
        // one counts as the first and gets 10.
        int32_t frame = k == 0 ? 10 : k + 1 == f.keyframes ? 60 : int32_t(10 + k);
        // The index is also the seed that varies some of the stored values, so keyframes read in
        // the wrong order or from the wrong place do not compare equal.
        putKeyframe(b, at(2452) + 60 * k, 1, int16_t(100 + k), int16_t(-20 - k), frame, int(k));
    }
    // From here on offsets depend on the keyframe count, and after the results on both counts.
    // With the default fixture t is 2572 bytes into the block and a is 2628.
    const size_t t = at(2452) + 60 * f.keyframes;
    b.i16(t + 0, 1);  // trackingRegion
    b.i16(t + 2, 2);
    b.i16(t + 4, 30);
    b.i16(t + 6, 40);
    b.i32(t + 8, 11);   // trackingFirstFrame
    b.i32(t + 12, 50);  // trackingLastFrame
    b.i32(t + 16, 1);   // trackerKind
    b.u32(t + 20, f.results);
    for (uint32_t r = 0; r < f.results; ++r) {
        b.f64(t + 24 + 32 * r, 1.5 + r);
        b.f64(t + 32 + 32 * r, 2.5);
        b.f64(t + 40 + 32 * r, 3.5);
        b.f64(t + 48 + 32 * r, 4.5);
    }
    const size_t a = t + 24 + 32 * f.results;
    b.i32(a, 3);                              // trackingSmoothing
    b.i32(a + 4, 7);                          // trackingInterval
    putKeyframe(b, a + 8, 1, 33, 44, 12, 9);  // trackingAnchor
    // Runs after the regular fields are in place, so whatever a patch writes wins. It gets the
    // shift because offsets from 256 on differ between the formats.
    if (f.patch) f.patch(b, L, shift);
    return b.data;
}

class ProjectFixture : public ProjectFileTest {
protected:
    void load(const Fixture& f) {
        writeFile(projectPath(), makeFixture(f));
        loadProjectFile();
    }
    // Gives the first layer in the list. The tests dereference the result, so they first assert
    // that the list holds one layer.
    Layer* layer() { return static_cast<Layer*>(lstGetFirst(&project.layers)); }
};

// The path is stored inside the texture block, so the pointer is valid as long as the block is,
// and reading it as a string relies on the ending zero the load leaves there.
const char* pathOf(const TexturePrefs& prefs) {
    return reinterpret_cast<const char*>(prefs.bytes + TEXTURE_PREFS_PATH);
}

// Needs the same length as well as the same letters: after the last ASCII letter the text must
// have its zero. A text shorter than expected fails at its own zero, so the loop does not read
// beyond it.
bool textIs(const char16_t* text, const char* ascii) {
    size_t i = 0;
    for (; ascii[i]; ++i)
        if (text[i] != char16_t(ascii[i])) return false;
    return text[i] == 0;
}

// The counterpart of putKeyframe: position, frame and seed must be the ones given there. The seed
// goes into the left crop, width, opacity and rotation, so seed 9 expects 11, 209, 137 and 54.5.
// The remaining values are the same in all fixture keyframes.
void expectFixtureKeyframe(const Keyframe& k, int16_t x, int16_t y, int32_t frame, int seed) {
    EXPECT_EQ(k.kind, 1);
    EXPECT_EQ(k.x, x);
    EXPECT_EQ(k.y, y);
    EXPECT_EQ(k.frame, frame);
    EXPECT_EQ(k.segmentShape, 2);
    EXPECT_EQ(k.easeOut, 3);
    EXPECT_EQ(k.easeIn, 4);
    EXPECT_EQ(k.crop[0], 2 + seed);
    EXPECT_EQ(k.crop[1], 4);
    EXPECT_EQ(k.crop[2], 600);
    EXPECT_EQ(k.crop[3], 400);
    EXPECT_EQ(k.width, 200 + seed);
    EXPECT_EQ(k.height, 150);
    EXPECT_EQ(k.keepAspect, 1u);
    EXPECT_EQ(k.opacity, uint32_t(128 + seed));
    EXPECT_EQ(k.rotation, 45.5 + seed);
    EXPECT_EQ(k.rotationDirection, 2);
    EXPECT_EQ(k.extraTurns, 3u);
}

}  // namespace

TEST_F(ProjectFixture, CurrentFormatLoadsEveryFieldFromItsOffset) {
    // Checks the fixture itself before the load, 3012 bytes in all, so that a mistake in its size
    // is not taken for one in the reader.
    ASSERT_EQ(makeFixture(Fixture{}).size(), 316u + 2544 + 2 * 60 + 32);
    load(Fixture{});
    EXPECT_EQ(hsLogRecords().size(), 0u);
    EXPECT_EQ(project.version, 41u);
    EXPECT_EQ(storedEffectLength, 100u);
    EXPECT_EQ(project.outlineWhileScrubbing, 0u);
    EXPECT_EQ(project.showLayerNumbers, 1u);
    EXPECT_EQ(project.snapPosition, 1u);
    EXPECT_EQ(project.snapSize, 0u);
    EXPECT_EQ(project.snapRotation, 1u);
    EXPECT_EQ(project.positionGrid[0], 12);
    EXPECT_EQ(project.positionGrid[1], 14);
    EXPECT_EQ(project.sizeGrid[0], 16);
    EXPECT_EQ(project.sizeGrid[1], 18);
    EXPECT_EQ(project.rotationStep, 15u);
    EXPECT_EQ(editorState.activeTab, 3u);
    EXPECT_EQ(project.uniqueId, 0xABCDu);
    EXPECT_EQ(project.background.kind, 4u);
    EXPECT_EQ(project.background.fit, 2u);
    EXPECT_EQ(project.background.zoom, 150u);
    EXPECT_EQ(project.background.pan[0], -5);
    EXPECT_EQ(project.background.pan[1], 7);
    EXPECT_EQ(project.background.clipId, 0x77u);
    EXPECT_STREQ(reinterpret_cast<const char*>(project.background.still.bytes), "XTp");
    EXPECT_STREQ(pathOf(project.background.still), "/stills/back.png");
    EXPECT_EQ(project.background.stillChosen, 1u);
    EXPECT_STREQ(pathOf(project.background.animation), "/anims/sky.png");
    EXPECT_EQ(project.background.animationChosen, 1u);
    EXPECT_EQ(project.background.colour, 0x12345678u);

    // Stops the test here if the layer was not loaded, since the next line dereferences it.
    ASSERT_EQ(lstCount(&project.layers), 1);
    const Layer& l = *layer();
    EXPECT_EQ(l.uniqueId, 0x5151u);
    EXPECT_EQ(l.sourceKind, 5);
    EXPECT_EQ(l.clipId, 0x99u);
    EXPECT_STREQ(pathOf(l.still), "/stills/layer.png");
    EXPECT_EQ(l.stillChosen, 1u);
    EXPECT_STREQ(pathOf(l.animation), "/anims/layer.png");
    EXPECT_EQ(l.animationChosen, 1u);
    EXPECT_EQ(l.colour, 0xAABBCCDDu);
    EXPECT_EQ(l.filterKind, 3);
    EXPECT_EQ(l.filterStrength, 44);
    EXPECT_EQ(l.tintColour, 0x11223344u);
    EXPECT_EQ(l.filterOutside, 1u);
    EXPECT_EQ(l.captionOn, 1u);
    EXPECT_EQ(l.textSizeRelative, 0u);
    EXPECT_TRUE(textIs(l.text, "Hello"));
    EXPECT_EQ(l.captionPosition, 3);
    EXPECT_TRUE(textIs(l.fontName, "Sans"));
    EXPECT_EQ(l.textAbsoluteSize, 350u);
    EXPECT_EQ(l.textRelativeSize, 90u);
    EXPECT_STREQ(reinterpret_cast<const char*>(l.titleStyle.bytes), "SAH1");
    EXPECT_EQ(l.style.border.on, 1u);
    EXPECT_EQ(l.style.border.fill, 2);
    EXPECT_EQ(l.style.border.colour, 0x01020304u);
    EXPECT_EQ(l.style.border.textureChosen, 1u);
    EXPECT_EQ(l.style.border.width, 6u);
    EXPECT_EQ(l.style.softness.edge, 7u);
    EXPECT_EQ(l.style.softness.shadow, 3u);
    EXPECT_EQ(l.reservedSetting, 99u);
    EXPECT_EQ(l.showPictureOnCanvas, 0u);
    EXPECT_EQ(l.style.shadow.on, 1u);
    EXPECT_EQ(l.style.shadow.colour, 0x05060708u);
    EXPECT_EQ(l.style.shadow.direction, 6);
    EXPECT_EQ(l.style.shadow.distance, 12u);
    EXPECT_EQ(l.style.shadow.usesOpacity, 1u);
    EXPECT_EQ(l.style.shapeMask.on, 1u);
    EXPECT_STREQ(pathOf(l.style.shapeMask.texture), "/masks/star.png");
    EXPECT_EQ(l.style.shapeMask.chosen, 1u);
    EXPECT_EQ(l.style.screenBlend, 0u);
    EXPECT_EQ(l.startFrame, 10);
    EXPECT_EQ(l.endFrame, 60);
    ASSERT_EQ(lstCount(&l.keyframes), 2);
    expectFixtureKeyframe(*nthOf<Keyframe>(&l.keyframes, 0), 100, -20, 10, 0);
    expectFixtureKeyframe(*nthOf<Keyframe>(&l.keyframes, 1), 101, -21, 60, 1);
    EXPECT_EQ(l.trackingRegion[0], 1);
    EXPECT_EQ(l.trackingRegion[1], 2);
    EXPECT_EQ(l.trackingRegion[2], 30);
    EXPECT_EQ(l.trackingRegion[3], 40);
    EXPECT_EQ(l.trackingFirstFrame, 11);
    EXPECT_EQ(l.trackingLastFrame, 50);
    EXPECT_EQ(l.trackerKind, 1);
    ASSERT_EQ(lstCount(&l.trackingResults), 1);
    const TrackingResult* r = nthOf<TrackingResult>(&l.trackingResults, 0);
    EXPECT_EQ(r->x, 1.5);
    EXPECT_EQ(r->y, 2.5);
    EXPECT_EQ(r->width, 3.5);
    EXPECT_EQ(r->height, 4.5);
    EXPECT_EQ(l.trackingSmoothing, 3);
    EXPECT_EQ(l.trackingInterval, 7);
    // The anchor is the last thing in the block, behind both lists, so it comes out right only if
    // the reader stepped over each list by its proper length.
    expectFixtureKeyframe(l.trackingAnchor, 33, 44, 12, 9);
    EXPECT_EQ(l.motionPath, nullptr);
    EXPECT_EQ(l.markA, nullptr);

    // The file stores positions, 0 and 1, and the load has to turn them into pointers into the new
    // lists. No current frame is written by the fixture; 60 is the frame of the current keyframe.
    EXPECT_EQ(editorState.currentLayer, layer());
    EXPECT_EQ(editorState.currentKeyframe, nthOf<Keyframe>(&layer()->keyframes, 1));
    EXPECT_EQ(editorState.currentFrame, 60);
}

TEST_F(ProjectFixture, OlderFormatHasShorterBlocksAndDefaultTintAndFilterSide) {
    Fixture f;
    f.version = 40;
    f.keyframes = 1;
    f.results = 0;
    std::string bytes = makeFixture(f);
    // 316 for the header, 2536 for the shorter block and 60 for the single keyframe, with no
    // tracking results.
    ASSERT_EQ(bytes.size(), 2912u);
    writeFile(projectPath(), bytes);
    loadProjectFile();
    ASSERT_EQ(lstCount(&project.layers), 1);
    const Layer& l = *layer();
    EXPECT_EQ(project.version, 40u);
    // The older file has no bytes for these two, so they must come from defaults: white, converted
    // to the colour form the layer holds, and 0 for the filter side.
    EXPECT_EQ(l.tintColour, vgRGB2YUV(0xFFFFFFFFu));
    EXPECT_EQ(l.filterOutside, 0u);
    // The strength is the last field before the 8 missing bytes and captionOn the first after
    // them, so this pair shows that the reader closes the gap at the right place.
    EXPECT_EQ(l.filterStrength, 44);
    EXPECT_EQ(l.captionOn, 1u);
    EXPECT_TRUE(textIs(l.text, "Hello"));
    EXPECT_TRUE(textIs(l.fontName, "Sans"));
    EXPECT_EQ(l.style.shadow.distance, 12u);
    EXPECT_EQ(l.startFrame, 10);
    EXPECT_EQ(l.endFrame, 60);
    ASSERT_EQ(lstCount(&l.keyframes), 1);
    expectFixtureKeyframe(*nthOf<Keyframe>(&l.keyframes, 0), 100, -20, 10, 0);
    expectFixtureKeyframe(l.trackingAnchor, 33, 44, 12, 9);
    EXPECT_EQ(hsLogRecords().size(), 0u);
}

TEST_F(ProjectFixture, NewerFormatIsReadInTheCurrentLayout) {
    Fixture f;
    // Above 40 the fixture keeps the current layout, so only the stored number differs. The tint
    // and the interval near the block's end show that no fields were skipped.
    f.version = 42;
    load(f);
    ASSERT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(project.version, 42u);
    EXPECT_EQ(layer()->tintColour, 0x11223344u);
    EXPECT_EQ(layer()->trackingInterval, 7);
}

// The first six numbers are written to the file, the last four are expected after the load.
struct FixUpCase {
    const char* name;
    uint32_t borderOn, borderWidth, screenBlend, shadowOn, shadowDistance;
    int32_t interval;
    uint32_t expectBorderOn, expectBorderWidth, expectShadowDistance;
    int32_t expectInterval;
};
// GoogleTest finds this by argument lookup in the type's own namespace and prints the case name in
// place of a dump of the struct's bytes.
inline void PrintTo(const FixUpCase& c, std::ostream* os) { *os << c.name; }

class ReadFixUps : public ProjectFixture, public ::testing::WithParamInterface<FixUpCase> {};

TEST_P(ReadFixUps, AreAppliedAsEachFieldIsRead) {
    const FixUpCase& c = GetParam();
    Fixture f;
    // The patch ignores the shift because the version stays 41, where it is 0.
    f.patch = [&c](FileBytes& b, size_t L, int) {
        b.u32(L + 2148, c.borderOn);
        b.u32(L + 2276, c.borderWidth);
        b.u32(L + 2436, c.screenBlend);
        b.u32(L + 2296, c.shadowOn);
        b.u32(L + 2308, c.shadowDistance);
        // The interval lies behind both lists: 2452 to the first keyframe, 120 for two keyframes,
        // 24 of tracking fields, 32 for one result and 4 for the smoothing. Another keyframe or
        // result count in the fixture would move it.
        b.i32(L + 2452 + 120 + 24 + 32 + 4, c.interval);
    };
    load(f);
    ASSERT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(layer()->style.border.on, c.expectBorderOn);
    EXPECT_EQ(layer()->style.border.width, c.expectBorderWidth);
    EXPECT_EQ(layer()->style.shadow.distance, c.expectShadowDistance);
    EXPECT_EQ(layer()->trackingInterval, c.expectInterval);
}

// The screen blend case pins the order of the fix-ups. The width, stored at 2276, is raised from 0
// to 1 while the border is still on; the blend flag at 2436 then switches the border off, and the
// width stays 1. Fixing the width after the whole layer was read would leave 0.
INSTANTIATE_TEST_SUITE_P(
    ProjectFile, ReadFixUps,
    ::testing::Values(FixUpCase{"BorderWidthZeroWithBorderOn", 1, 0, 0, 0, 0, 3, 1, 1, 0, 3},
                      FixUpCase{"BorderWidthZeroWithBorderOff", 0, 0, 0, 0, 0, 3, 0, 0, 0, 3},
                      FixUpCase{"ScreenBlendClearsTheBorderAfterItsWidthIsFixed", 1, 0, 1, 0, 0, 3, 0, 1, 0, 3},
                      FixUpCase{"ShadowDistanceZeroWithShadowOn", 0, 5, 0, 1, 0, 3, 0, 5, 1, 3},
                      FixUpCase{"TrackingIntervalZero", 0, 5, 0, 0, 0, 0, 0, 5, 0, 1}),
    [](const ::testing::TestParamInfo<FixUpCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ProjectFixture, TextsAndPathsAlwaysEndInsideTheirBuffers) {
    Fixture f;
    // Fills each text and path to its last unit with no ending zero, so any zero found there after
    // the load was put in by the reader.
    f.patch = [](FileBytes& b, size_t L, int) {
        b.fill(76 + 48, 112 - 48, 'C');   // background still path
        b.fill(192 + 48, 112 - 48, 'C');  // background animation path
        for (size_t prefs : {12, 128, 2160, 2320}) b.fill(L + prefs + 48, 112 - 48, 'C');
        b.fill(L + 788 + 576 + 48, 112 - 48, 'D');  // the title style's texture path
        for (size_t i = 0; i < 201; ++i) b.i16(L + 272 + 2 * i, 'A');
        for (size_t i = 0; i < 51; ++i) b.i16(L + 678 + 2 * i, 'B');
    };
    load(f);
    ASSERT_EQ(lstCount(&project.layers), 1);
    const Layer& l = *layer();
    // The last but one unit must survive, which shows that only the final one is given up for the
    // zero.
    EXPECT_EQ(l.text[199], u'A');
    EXPECT_EQ(l.text[200], 0);
    EXPECT_EQ(l.fontName[49], u'B');
    EXPECT_EQ(l.fontName[50], 0);
    // The list type is spelled out because the project's members give plain pointers and those of
    // the const layer give const ones, a mix from which no element type could be deduced.
    for (const TexturePrefs* prefs : std::initializer_list<const TexturePrefs*>{
             &project.background.still, &project.background.animation, &l.still, &l.animation, &l.style.border.texture,
             &l.style.shapeMask.texture}) {
        EXPECT_EQ(prefs->bytes[110], 'C');
        EXPECT_EQ(prefs->bytes[111], 0);
        EXPECT_EQ(std::strlen(pathOf(*prefs)), 112u - 48 - 1);
    }
    // The title style carries a texture block of its own, 576 bytes in, and its path needs the
    // same forced end.
    EXPECT_EQ(l.titleStyle.bytes[576 + 110], 'D');
    EXPECT_EQ(l.titleStyle.bytes[576 + 111], 0);
}

// Stored values come first, the expected ones after them. Index 0 and 1 go to neighbouring 16-bit
// fields, so each case tries two position and two size values at once.
struct GridCase {
    const char* name;
    int16_t position[2], size[2];
    uint32_t rotation;
    int16_t expectPosition[2], expectSize[2];
    uint32_t expectRotation;
};
inline void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridClamps : public ProjectFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridClamps, KeepEveryStepInItsRange) {
    const GridCase& c = GetParam();
    Fixture f;
    f.patch = [&c](FileBytes& b, size_t, int) {
        b.i16(28, c.position[0]);
        b.i16(30, c.position[1]);
        b.i16(32, c.size[0]);
        b.i16(34, c.size[1]);
        b.u32(36, c.rotation);
    };
    load(f);
    EXPECT_EQ(lstCount(&project.layers), 1) << "a grid value does not make the file damaged";
    EXPECT_EQ(project.positionGrid[0], c.expectPosition[0]);
    EXPECT_EQ(project.positionGrid[1], c.expectPosition[1]);
    EXPECT_EQ(project.sizeGrid[0], c.expectSize[0]);
    EXPECT_EQ(project.sizeGrid[1], c.expectSize[1]);
    EXPECT_EQ(project.rotationStep, c.expectRotation);
    EXPECT_EQ(hsLogRecords().size(), 0u);
}

// Position steps are held to 2 to 100 and the rotation step to 2 to 45. Size steps have the same
// limits as positions but must also be even, so 3 becomes 2 and 99 becomes 98 while a position
// keeps both. The rotation is unsigned: 0xFFFFFFFF is too large and gives 45, not the lower end.
INSTANTIATE_TEST_SUITE_P(
    ProjectFile, GridClamps,
    ::testing::Values(GridCase{"Zero", {0, 0}, {0, 0}, 0, {2, 2}, {2, 2}, 2},
                      GridCase{"Negative", {-5, -32768}, {-1, -100}, 1, {2, 2}, {2, 2}, 2},
                      GridCase{"TooLarge", {101, 32767}, {102, 500}, 0xFFFFFFFFu, {100, 100}, {100, 100}, 45},
                      GridCase{"OddSizeStepIsLowered", {3, 99}, {3, 99}, 45, {3, 99}, {2, 98}, 45},
                      GridCase{"InRange", {2, 100}, {2, 100}, 2, {2, 100}, {2, 100}, 2}),
    [](const ::testing::TestParamInfo<GridCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ProjectFixture, ActiveTabOutsideTheSevenTabsBecomesTheFirst) {
    Fixture f;
    // Unlike the grid steps, a tab out of range is not moved to the nearest end: this huge value
    // gives the first tab, not the last.
    f.patch = [](FileBytes& b, size_t, int) { b.u32(40, 0x7FFFFFFF); };
    load(f);
    EXPECT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(editorState.activeTab, uint32_t(TAB_BACKGROUND));
}
