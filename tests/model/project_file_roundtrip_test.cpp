// Saving and loading the project file: a full project comes back field by
// field, the file has the documented size, and the stored selection is
// restored by the documented rules.
#include <cstring>

#include "common/project_round_trip.h"
#include "host/vg.h"
#include "project_builders.h"

namespace {

// initTexturePrefs must run first because it sets the whole record, path included. strncpy then
// pads the rest of its range with zeros, so a short path leaves no tail of the template's own path
// behind it, and the last byte of the record is left as initTexturePrefs set it.
void setPath(TexturePrefs* prefs, const char* path) {
    initTexturePrefs(prefs);
    std::strncpy(reinterpret_cast<char*>(prefs->bytes + TEXTURE_PREFS_PATH), path,
                 TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH - 1);
}

// The assignment inside the loop condition copies the terminating zero before the loop ends, so
// the target needs room for the text plus one more unit. Nothing here checks that room.
void setText(char16_t* text, const char16_t* value) {
    for (size_t i = 0; (text[i] = value[i]) != 0; ++i) {
    }
}

// Gives every stored field of the layer a value of its own.
void fillLayer(Layer* layer, int seed) {
    // The seed is the layer kind, 1 to 6. Wide fields add it to a base of their own, so a value
    // that comes back in the wrong field or from the wrong layer does not match.
    layer->uniqueId = 0x1000 + seed;
    layer->clipId = 0x2000 + seed;
    setPath(&layer->still, "/stills/picture.png");
    layer->stillChosen = 1;
    setPath(&layer->animation, "/anims/walk_0001.png");
    layer->animationChosen = seed & 1;
    layer->colour = 0x51525300u + seed;
    // The remainder keeps the value in 1 to 3: seeds 1 to 6 give 2, 3, 1, 2, 3, 1.
    layer->filterKind = FilterKind(1 + seed % 3);
    layer->filterStrength = 10 + seed;
    layer->tintColour = 0x61626300u + seed;
    layer->filterOutside = seed & 1;
    layer->captionOn = 1;
    layer->textSizeRelative = seed & 1;
    setText(layer->text, u"Caption \u00e9\u4e2d");
    layer->captionPosition = CaptionPosition(1002 + seed);
    setText(layer->fontName, u"DejaVu Serif");
    layer->textAbsoluteSize = 120 + seed;
    layer->textRelativeSize = 80 + seed;
    layer->titleStyle.bytes[100] = uint8_t(seed);
    layer->style.border.on = seed & 1;
    layer->style.border.fill = BorderFill(1);
    layer->style.border.colour = 0x71727300u + seed;
    setPath(&layer->style.border.texture, "/textures/wood.jpg");
    layer->style.border.textureChosen = 1;
    layer->style.border.width = 3 + seed;
    layer->style.softness.edge = 20 + seed;
    layer->style.softness.shadow = 5 + seed;
    layer->reservedSetting = 0xDEAD0000u + seed;
    layer->showPictureOnCanvas = seed & 1;
    layer->style.shadow.on = 1;
    layer->style.shadow.colour = 0x81828300u + seed;
    layer->style.shadow.direction = ShadowDirection(1 + seed);
    layer->style.shadow.distance = 30 + seed;
    layer->style.shadow.usesOpacity = 0;
    layer->style.shapeMask.on = 1;
    setPath(&layer->style.shapeMask.texture, "/masks/star.png");
    layer->style.shapeMask.chosen = 1;
    // This flag runs opposite to the other seed-driven flags: 0 for odd seeds and 1 for even ones.
    // Reading one of those in its place would show.
    layer->style.screenBlend = seed & 1 ? 0 : 1;
    layer->trackingRegion[0] = int16_t(10 + seed);
    // Seeds 1 to 6 give -21 to -26, so the sign of a 16-bit value has to survive storing as well.
    layer->trackingRegion[1] = int16_t(-20 - seed);
    layer->trackingRegion[2] = 64;
    layer->trackingRegion[3] = 48;
    layer->trackingFirstFrame = 3;
    layer->trackingLastFrame = 19;
    layer->trackerKind = TrackerKind(seed % 3);
    layer->trackingSmoothing = seed % 5;
    layer->trackingInterval = 1 + seed;
    Keyframe& anchor = layer->trackingAnchor;
    // The call fills the whole anchor, so it has to come before the lines that give single fields
    // their own values.
    initNewKeyframe(&anchor, frameWidth, frameHeight, 7);
    anchor.x = int16_t(111 + seed);
    anchor.y = -222;
    anchor.opacity = 99;
    anchor.rotation = 12.25;
    // The number of results equals the seed, which gives each layer a tracking list of a different
    // length. The six layers hold 1 + 2 + 3 + 4 + 5 + 6 = 21 results in all.
    for (int r = 0; r < seed; ++r) appendResult(layer, 1.5 + r, -2.25 * r, 64.125, 1e-3 * r);
}

void fillKeyframe(Keyframe* k, int seed) {
    k->segmentShape = SegmentShape(1 + seed % 2);
    // The two eases run in opposite directions and can never be equal: a remainder of 0 gives 1
    // and 4, a remainder of 1 gives 2 and 3. Swapping them on the way through the file would
    // therefore be noticed.
    k->easeOut = EaseKind(1 + seed % 4);
    k->easeIn = EaseKind(4 - seed % 4);
    k->crop[0] = int16_t(2 * seed);
    k->crop[1] = 4;
    k->crop[2] = 600;
    k->crop[3] = int16_t(400 + seed);
    k->width = int16_t(200 + 2 * seed);
    k->height = 150;
    k->keepAspect = seed & 1;
    k->opacity = 200u - seed;
    k->rotation = 359.5 - seed;
    k->rotationDirection = RotationDirection(1 + seed % 2);
    // The largest seed used is 10, for the fifth keyframe of the layer of kind 6, so the remainder
    // only guards the upper limit of 10 turns.
    k->extraTurns = uint32_t(seed % 11);
}

}  // namespace

// Builds one layer of every kind, saves, moves the originals aside, wipes the project and loads it
// again. The originals are then the reference for the loaded copy, and the file size is checked
// between saving and loading.
TEST_F(ProjectFileTest, FullProjectRoundTripsFieldByFieldAtTheDocumentedSize) {
    // Several of these values differ from the defaults that a missing file gives, for example a
    // position grid of 12 instead of 10 and a rotation step of 15 instead of 10. A load that fell
    // back to defaults would fail the comparison.
    project.outlineWhileScrubbing = 0;
    project.showLayerNumbers = 0;
    project.snapPosition = 1;
    project.snapSize = 0;
    project.snapRotation = 1;
    project.positionGrid[0] = 12;
    project.positionGrid[1] = 14;
    project.sizeGrid[0] = 16;
    project.sizeGrid[1] = 18;
    project.rotationStep = 15;
    project.uniqueId = 0xCAFE;
    project.background.kind = BACKGROUND_ANIMATION;
    project.background.fit = BackgroundFit(150);
    project.background.zoom = 175;
    project.background.pan[0] = -3;
    project.background.pan[1] = 9;
    project.background.clipId = 0x4321;
    setPath(&project.background.still, "/stills/back.png");
    project.background.stillChosen = 1;
    setPath(&project.background.animation, "/anims/sky_0001.png");
    project.background.animationChosen = 1;
    project.background.colour = 0x11223344;
    editorState.activeTab = TAB_KEYFRAME;

    // The header size already includes the four bytes of the layer count, so only whole layers are
    // added in the loop.
    size_t expectedSize = PROJECT_HEADER_SIZE;
    for (int kind = SOURCE_CLIP; kind <= SOURCE_FILTER; ++kind) {
        Layer* layer = appendLayer(kind, kind, 18 + kind);
        fillLayer(layer, kind);
        // Timed, path, timed, path, timed keyframes.
        Keyframe* middle = appendKeyframe(layer, KEYFRAME_TIMED, -300, 900, 9 + kind);
        // appendLayer leaves a first and a last keyframe, and a new one lands behind both. Taking
        // it out and inserting it after the first gives first, middle, last.
        lstRemove(&layer->keyframes, middle);
        lstInsert(&layer->keyframes, lstGetFirst(&layer->keyframes), middle);
        Keyframe* pathA = appendKeyframe(layer, KEYFRAME_PATH, 1400, -500, 0);
        lstRemove(&layer->keyframes, pathA);
        lstInsert(&layer->keyframes, lstGetFirst(&layer->keyframes), pathA);
        Keyframe* pathB = appendKeyframe(layer, KEYFRAME_PATH, 5, 6, 0);
        lstRemove(&layer->keyframes, pathB);
        // Inserting after the middle keyframe instead of after the first puts this one in the
        // second gap, which completes the alternating order of five.
        lstInsert(&layer->keyframes, middle, pathB);
        int seed = 0;
        for (Keyframe* k = nthOf<Keyframe>(&layer->keyframes, 0); k; k = static_cast<Keyframe*>(lstGetNext(k)))
            fillKeyframe(k, kind + seed++);
        // A save keeps the layer rules: a straight stretch ends on a timed
        // keyframe, so one leaving for a path keyframe is a curve.
        for (Keyframe* k = nthOf<Keyframe>(&layer->keyframes, 0); k; k = static_cast<Keyframe*>(lstGetNext(k))) {
            // This pass has to follow fillKeyframe, which sets the shape of every keyframe. In the
            // alternating list it changes the first and third; the fifth has no successor and
            // keeps its shape.
            const Keyframe* next = static_cast<const Keyframe*>(lstGetNext(k));
            if (k->kind == KEYFRAME_TIMED && next && next->kind == KEYFRAME_PATH) k->segmentShape = SEGMENT_CURVE;
        }
        // The lists are counted after all insertions. The layer of kind 1, with five keyframes and
        // one result, adds 2544 + 5 * 60 + 32 = 2876 bytes.
        expectedSize += LAYER_BLOCK_SIZE + KEYFRAME_RECORD_SIZE * size_t(lstCount(&layer->keyframes)) +
                        TRACKING_RECORD_SIZE * size_t(lstCount(&layer->trackingResults));
    }
    // The fourth layer and its third keyframe lie inside their lists, so a load that simply picked
    // the first or last entry would not pass.
    editorState.currentLayer = nthOf<Layer>(&project.layers, 3);
    editorState.currentKeyframe = nthOf<Keyframe>(&editorState.currentLayer->keyframes, 2);

    ASSERT_EQ(saveProjectFile(), 0);
    EXPECT_EQ(readFile(projectPath()).size(), expectedSize);
    // The same total in plain numbers, 18052 bytes, so that a changed size constant cannot shift
    // the expectation and the file together.
    EXPECT_EQ(expectedSize, 316u + 6 * 2544u + 6 * 5 * 60u + (1 + 2 + 3 + 4 + 5 + 6) * 32u);

    ListHead saved;
    lstInit(&saved);
    // The originals must leave the project before the wipe below, which would otherwise lose the
    // only links to them. From here on the test owns them.
    moveLayers(&project.layers, &saved);
    // Only the plain fields of this copy are compared later. Its list head is a mere byte copy and
    // is not used.
    const ProjectState header = project;
    std::memset(&project, 0, sizeof project);
    // The wipe also cleared the list head, so the list has to be set up again before the load can
    // work with it.
    lstInit(&project.layers);
    // A different tab is set so that the later check passes only if the load really brings back
    // the stored one.
    editorState.activeTab = TAB_BACKGROUND;
    effectLength = 99;  // the stored length must come from the file

    EXPECT_EQ(loadProjectFile(), 0);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
    EXPECT_EQ(project.version, 41u);
    EXPECT_EQ(storedEffectLength, 25u);
    EXPECT_EQ(editorState.activeTab, uint32_t(TAB_KEYFRAME));
    EXPECT_EQ(project.outlineWhileScrubbing, header.outlineWhileScrubbing);
    EXPECT_EQ(project.showLayerNumbers, header.showLayerNumbers);
    EXPECT_EQ(project.snapPosition, header.snapPosition);
    EXPECT_EQ(project.snapSize, header.snapSize);
    EXPECT_EQ(project.snapRotation, header.snapRotation);
    EXPECT_EQ(0, std::memcmp(project.positionGrid, header.positionGrid, sizeof header.positionGrid));
    EXPECT_EQ(0, std::memcmp(project.sizeGrid, header.sizeGrid, sizeof header.sizeGrid));
    EXPECT_EQ(project.rotationStep, header.rotationStep);
    EXPECT_EQ(project.uniqueId, header.uniqueId);
    EXPECT_EQ(project.background.kind, header.background.kind);
    EXPECT_EQ(project.background.fit, header.background.fit);
    EXPECT_EQ(project.background.zoom, header.background.zoom);
    EXPECT_EQ(0, std::memcmp(project.background.pan, header.background.pan, sizeof header.background.pan));
    EXPECT_EQ(project.background.clipId, header.background.clipId);
    EXPECT_EQ(0, std::memcmp(&project.background.still, &header.background.still, sizeof(TexturePrefs)));
    EXPECT_EQ(project.background.stillChosen, header.background.stillChosen);
    EXPECT_EQ(0, std::memcmp(&project.background.animation, &header.background.animation, sizeof(TexturePrefs)));
    EXPECT_EQ(project.background.animationChosen, header.background.animationChosen);
    EXPECT_EQ(project.background.colour, header.background.colour);

    // A wrong count has to stop the test here, because the loop dereferences the layer at each
    // position of both lists.
    ASSERT_EQ(lstCount(&project.layers), lstCount(&saved));
    for (int i = 0; i < lstCount(&saved); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        expectLayersEqual(*nthOf<Layer>(&saved, i), *nthOf<Layer>(&project.layers, i));
    }
    // The originals live in another list, so these pointers match only if the load turned the
    // stored positions into pointers to the new layers and keyframes.
    EXPECT_EQ(editorState.currentLayer, nthOf<Layer>(&project.layers, 3));
    EXPECT_EQ(editorState.currentKeyframe, nthOf<Keyframe>(&editorState.currentLayer->keyframes, 2));
    EXPECT_EQ(editorState.currentFrame, editorState.currentKeyframe->frame);
    freeLayers(&saved);
}

// The stored selection: which layer and keyframe become current on reading.
struct SelectionCase {
    const char* name;
    int layers;           // layers of 3 keyframes each
    int currentLayer;     // -1: none
    int currentKeyframe;  // -1: none, -2: the tracking anchor
    int expectLayer;      // -1: none
    // Read only when a layer is expected, since the test returns early for a case that expects
    // none.
    int expectKeyframe;   // -1: none
};
// GoogleTest finds this function by argument type and prints the case name in messages instead of
// the raw bytes of the struct.
inline void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class StoredSelection : public ProjectFileTest, public ::testing::WithParamInterface<SelectionCase> {};

// Saves a chosen selection, clears it and loads again. The layers stay in the project during the
// load, which has to replace them, so the checks look the expected pointers up afterwards.
TEST_P(StoredSelection, IsRestoredByTheDocumentedRules) {
    const SelectionCase& c = GetParam();
    for (int i = 0; i < c.layers; ++i) {
        Layer* layer = appendLayer(SOURCE_COLOUR, 2, 20);
        // The last argument differs per layer, 9, 10 and 11, so the middle keyframes are not
        // interchangeable.
        Keyframe* middle = appendKeyframe(layer, KEYFRAME_TIMED, 10, 10, 9 + i);
        lstRemove(&layer->keyframes, middle);
        lstInsert(&layer->keyframes, lstGetFirst(&layer->keyframes), middle);
    }
    editorState.currentLayer = c.currentLayer >= 0 ? nthOf<Layer>(&project.layers, c.currentLayer) : nullptr;
    editorState.currentKeyframe = nullptr;
    if (editorState.currentLayer && c.currentKeyframe >= 0)
        editorState.currentKeyframe = nthOf<Keyframe>(&editorState.currentLayer->keyframes, c.currentKeyframe);
    // The anchor is a member of the layer and not an entry of its keyframe list, so it has no list
    // position that could be restored. The matching case expects the first keyframe.
    if (editorState.currentLayer && c.currentKeyframe == -2)
        editorState.currentKeyframe = &editorState.currentLayer->trackingAnchor;
    ASSERT_EQ(saveProjectFile(), 0);

    editorState.currentLayer = nullptr;
    editorState.currentKeyframe = nullptr;
    // A stale frame number: the load must overwrite it, either with 0 when no layer is selected or
    // with the frame of the selected keyframe.
    editorState.currentFrame = 77;
    loadProjectFile();
    if (c.expectLayer < 0) {
        EXPECT_EQ(editorState.currentLayer, nullptr);
        EXPECT_EQ(editorState.currentKeyframe, nullptr);
        EXPECT_EQ(editorState.currentFrame, 0);
        return;
    }
    ASSERT_EQ(editorState.currentLayer, nthOf<Layer>(&project.layers, c.expectLayer));
    ASSERT_EQ(editorState.currentKeyframe, nthOf<Keyframe>(&editorState.currentLayer->keyframes, c.expectKeyframe));
    EXPECT_EQ(editorState.currentFrame, editorState.currentKeyframe->frame);
}

// The last two cases save a layer without a selected entry of its keyframe list. They still expect
// keyframe 0, because a restored layer always comes with a keyframe in these rules.
INSTANTIATE_TEST_SUITE_P(ProjectFile, StoredSelection,
                         ::testing::Values(SelectionCase{"NoLayers", 0, -1, -1, -1, -1},
                                           SelectionCase{"SecondLayerMiddleKeyframe", 3, 1, 1, 1, 1},
                                           SelectionCase{"LastLayerLastKeyframe", 3, 2, 2, 2, 2},
                                           SelectionCase{"NoCurrentLayerStoresTheCount", 3, -1, -1, -1, -1},
                                           SelectionCase{"NoCurrentKeyframeGivesTheFirst", 2, 1, -1, 1, 0},
                                           SelectionCase{"AnchorGivesTheFirstKeyframe", 2, 0, -2, 0, 0}),
                         [](const ::testing::TestParamInfo<SelectionCase>& testInfo) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique within the suite.
                             return std::string(testInfo.param.name);
                         });

TEST_F(ProjectFileTest, StoredPositionsBeyondTheListsSelectNoLayerOrTheFirstKeyframe) {
    appendLayer(SOURCE_COLOUR, 0, 10);
    ASSERT_EQ(saveProjectFile(), 0);
    std::string bytes = readFile(projectPath());
    // Writes the lowest byte first, as the file stores numbers. The string is captured by
    // reference, so the second round below still carries the keyframe position patched in the
    // first.
    auto put32 = [&](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = char(v >> (8 * i));
    };
    // A valid layer position with an impossible keyframe position: the layer is kept and its first
    // keyframe is chosen.
    put32(44, 0);
    put32(48, 0xFFFFFFFFu);
    writeFile(projectPath(), bytes);
    loadProjectFile();
    ASSERT_NE(editorState.currentLayer, nullptr);
    EXPECT_EQ(editorState.currentKeyframe, lstGetFirst(&editorState.currentLayer->keyframes));
    EXPECT_EQ(editorState.currentFrame, 0);

    // Now the layer position is impossible too, which leaves both pointers empty although the
    // layer itself is still loaded.
    put32(44, 0xFFFFFFFFu);
    writeFile(projectPath(), bytes);
    loadProjectFile();
    // A count of 1 after the second load also shows that loading replaces the layers already
    // present instead of adding to them.
    EXPECT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(editorState.currentLayer, nullptr);
    EXPECT_EQ(editorState.currentKeyframe, nullptr);
}

TEST_F(ProjectFileTest, SavingFewerLayersLeavesAFileExactlyAsLongAsTheNewContents) {
    for (int i = 0; i < 3; ++i) appendLayer(SOURCE_COLOUR, 0, 10);
    ASSERT_EQ(saveProjectFile(), 0);
    // Each layer holds two keyframes of 60 bytes, hence the 120. Three layers make 8308 bytes and
    // two make 5644, so a save that wrote over the old file without shortening it would leave 2664
    // bytes too many.
    ASSERT_EQ(readFile(projectPath()).size(), 316u + 3 * (2544u + 120u));
    Layer* last = static_cast<Layer*>(lstGetLast(&project.layers));
    // The layer has to be unlinked while it still exists; freeing it first would leave the list
    // pointing to released memory.
    lstRemove(&project.layers, last);
    freeLayer(last);
    ASSERT_EQ(saveProjectFile(), 0);
    EXPECT_EQ(readFile(projectPath()).size(), 316u + 2 * (2544u + 120u));
}

TEST_F(ProjectFileTest, SaveSetsTheVersionAndStoresTheEffectLength) {
    project.version = 7;
    effectLength = 1234;
    ASSERT_EQ(saveProjectFile(), 0);
    EXPECT_EQ(project.version, 41u);
    std::string bytes = readFile(projectPath());
    ASSERT_EQ(bytes.size(), 316u);
    EXPECT_EQ(uint8_t(bytes[0]), 41);
    // 1234 is 0x04D2, stored as 0xD2 and then 0x04: 210 + 4 * 256 = 1234. The shift binds tighter
    // than the bitwise or, so no brackets are needed.
    EXPECT_EQ(uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8, 1234);
}

TEST_F(ProjectFileTest, MissingFileGivesTheDefaultProjectSilently) {
    editorState.activeTab = TAB_MOTION;
    effectLength = 40;
    // This layer is never saved. It is there so that the count of 0 below proves the load empties
    // the project even without a file.
    appendLayer(SOURCE_COLOUR, 0, 10);
    EXPECT_EQ(loadProjectFile(), 0);
    EXPECT_EQ(lstCount(&project.layers), 0);
    EXPECT_EQ(project.version, 41u);
    // With no file to read a length from, the stored length takes the current effect length set
    // above.
    EXPECT_EQ(storedEffectLength, 40u);
    EXPECT_EQ(project.background.kind, uint32_t(BACKGROUND_CLIP));
    EXPECT_EQ(project.background.clipId, 0x1234u);
    EXPECT_EQ(project.background.colour, vgRGB2YUV(255));
    EXPECT_EQ(project.positionGrid[0], 10);
    EXPECT_EQ(project.rotationStep, 10u);
    EXPECT_EQ(project.outlineWhileScrubbing, 1u);
    // The tab is not part of the defaults: without a file it keeps the value it had before the
    // load.
    EXPECT_EQ(editorState.activeTab, uint32_t(TAB_MOTION));
    EXPECT_EQ(editorState.currentLayer, nullptr);
    EXPECT_EQ(hsLogRecords().size(), 0u);
}

TEST_F(ProjectFileTest, LongEffectWithoutAHostKeptNameLoadsDefaultsAndCannotSave) {
    isLongEffect = 1;
    operatorId = 7;
    buildProjectFileName();
    EXPECT_STREQ(projectFileName, "");
    loadProjectFile();
    EXPECT_EQ(project.background.kind, uint32_t(BACKGROUND_STORYBOARD));
    EXPECT_EQ(project.background.clipId, 0u);
    EXPECT_EQ(saveProjectFile(), -1);
    // The single error is counted over both calls, so exactly one of the load and the save
    // reports, and the save is the one that returns a failure.
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
}

TEST_F(ProjectFileTest, LongEffectUsesTheHostKeptName) {
    // The name is kept under the operator id written as text. The order matters: loadHost has to
    // read this entry before buildProjectFileName looks for id 7.
    hostJson["effectNames"] = {{"7", "effect_seven"}};
    loadHost();
    isLongEffect = 1;
    operatorId = 7;
    buildProjectFileName();
    EXPECT_STREQ(projectFileName, "/programs/vornimate4/prefs/effect_seven.vo4");
    appendLayer(SOURCE_TEXT, 0, 5);
    ASSERT_EQ(saveProjectFile(), 0);
    EXPECT_TRUE(fileExists(homePath("/programs/vornimate4/prefs/effect_seven.vo4")));
    loadProjectFile();
    EXPECT_EQ(lstCount(&project.layers), 1);
}
