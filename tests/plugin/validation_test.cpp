// Replacing missing clips, pictures and animations, and restoring the
// keyframe invariants of a layer.
#include "plugin/validation.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "common/fixture.h"
#include "common/keyframe_words.h"
#include "common/test_media.h"
#include "host/vg.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/state.h"
#include "plugin/render_startup.h"
#include "render/keyframe_rules.h"

namespace {

// Paths as a project record stores them, looked up under the test's home directory. SetUp writes
// the files behind STILL and ANIMATION, while no test writes GONE, so it stands for a picture or
// animation that has been removed.
const char* const STILL = "/pics/still1.png";
const char* const ANIMATION = "/pics/anim01.png";
const char* const GONE = "/pics/gone.png";

// The tests change the global project, run validateProjectReferences on it and read the outcome
// from the project itself and from editorState.projectModified. The host's clip list is the other
// input: it decides whether a lost clip can be replaced or has to give way to a colour.
class ValidationTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        makeFolders(home + "/pics");
        writePngSequence(home + "/pics/still", 1, 1, {{10, 20, 200}}, 8, 6);
        // The numbers are the digit count and the first file number, and each colour makes one
        // file: 2 digits from 1 with two colours gives anim01.png and anim02.png. The call above
        // gives still1.png in the same way.
        writePngSequence(home + "/pics/anim", 2, 1, {{10, 20, 200}, {20, 20, 20}}, 8, 6);
        setClips(true);
        // The default project's background is clip 0x1234, which setClips does not list. A colour
        // refers to nothing, so a test sees projectModified set only by the reference it breaks
        // itself. The value is an unusual one so that a test can tell that it survived.
        project.background.kind = BACKGROUND_COLOUR;
        project.background.colour = 0x12345678;
    }
    // Replaces the whole clip list and reloads the host. The order matters: 0x71 comes first, so
    // it is the clip that a missing one is replaced with. With false the list stays empty and no
    // replacement exists.
    void setClips(bool any) {
        hostJson["clips"] = nlohmann::json::array();
        if (any) {
            hostJson["clips"].push_back(clipEntry(0x71, 10, 0, 0, nullptr));
            hostJson["clips"].push_back(clipEntry(0x72, 10, 10, 0, nullptr));
        }
        loadHost();
    }
    // A layer of the project with a timed, a path and a timed keyframe, all cropped.
    Layer* addLayer(int32_t kind) {
        // The new layer already holds one timed keyframe. The loop appends a path and then a timed
        // one, so nth(layer, 1) and nth(layer, 3) are timed and nth(layer, 2) is the path
        // keyframe.
        Layer* layer = newDefaultLayer(LayerSourceKind(kind), 720, 576, 50);
        for (int i = 0; i < 2; ++i) {
            Keyframe* k = allocRecordOf<Keyframe>();
            initNewKeyframe(k, 720, 576, 49);
            k->kind = i == 0 ? KEYFRAME_PATH : KEYFRAME_TIMED;
            lstAddTail(&layer->keyframes, k);
        }
        for (Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes)); k;
             k = static_cast<Keyframe*>(lstGetNext(k))) {
            // Crop edges other than -1, and keepAspect at 1, make it visible whether validation
            // reset a keyframe or left it alone.
            const int16_t crop[4] = {2, 2, 5, 5};
            std::copy(crop, crop + 4, k->crop);
            k->keepAspect = 1;
        }
        // Whatever kind the layer has, its source and its textures exist at first, so a test
        // breaks exactly the reference it overwrites. The clip is the second one, 0x72, so that a
        // clip that was kept cannot be mistaken for the replacement 0x71.
        layer->clipId = 0x72;
        layer->still = prefsNaming(STILL);
        layer->animation = prefsNaming(ANIMATION);
        layer->style.border.texture = prefsNaming(STILL);
        layer->style.shapeMask.texture = prefsNaming(STILL);
        // From here the layer is reached through project.layers, which is where validation finds
        // it. Whoever frees it earlier than the project must take it off the list first.
        lstAddTail(&project.layers, layer);
        return layer;
    }
    // Positions count from 1, not from 0.
    static Keyframe* nth(Layer* layer, int n) { return static_cast<Keyframe*>(lstGetNth(&layer->keyframes, n)); }
    // The state of a keyframe whose crop was reset: -1 on all four sides means no crop, and
    // keepAspect is cleared with it.
    static bool uncropped(const Keyframe* k) {
        return k->crop[0] == -1 && k->crop[1] == -1 && k->crop[2] == -1 && k->crop[3] == -1 && k->keepAspect == 0;
    }
};

TEST_F(ValidationTest, MissingClipBackgroundTakesTheFirstClipOrBecomesColour) {
    // Clip 0x72 exists and is kept. Clip 0x99 does not: with clips present the background stays a
    // clip and takes 0x71, and with an empty list it becomes a colour with clip id 0.
    struct Case {
        bool clipsExist;
        uint32_t clipId;
        uint32_t kind, id;
        uint32_t modified;
    } cases[] = {{true, 0x72, BACKGROUND_CLIP, 0x72, 0},
                 {true, 0x99, BACKGROUND_CLIP, 0x71, 1},
                 {false, 0x99, BACKGROUND_COLOUR, 0, 1}};
    for (const Case& c : cases) {
        setClips(c.clipsExist);
        // Validation sets this flag but is not seen to clear it, so each case has to start from 0
        // or it would inherit the result of the one before.
        editorState.projectModified = 0;
        project.background.kind = BACKGROUND_CLIP;
        project.background.clipId = c.clipId;
        project.background.fit = BackgroundFit(3);
        // Zoom and pan get values that differ from the reset ones, 0 and -1, so the checks below
        // can tell a reset from a value left as it was.
        project.background.zoom = 150;
        project.background.pan[0] = project.background.pan[1] = 20;
        validateProjectReferences();
        EXPECT_EQ(project.background.kind, c.kind) << c.clipId;
        EXPECT_EQ(project.background.clipId, c.id) << c.clipId;
        EXPECT_EQ(editorState.projectModified, c.modified) << c.clipId;
        if (c.kind == BACKGROUND_COLOUR) {
            EXPECT_EQ(project.background.fit, uint32_t(FIT_COVER));
            EXPECT_EQ(project.background.zoom, 0u);
            EXPECT_EQ(project.background.pan[0], -1);
            EXPECT_EQ(project.background.pan[1], -1);
            EXPECT_EQ(project.background.colour, 0x12345678u) << "the colour keeps its value";
        } else {
            // Changing to another clip keeps the placement; it is the change to a colour that
            // resets fit, zoom and pan.
            EXPECT_EQ(project.background.zoom, 150u);
        }
    }
}

TEST_F(ValidationTest, MissingStillOrAnimationBackgroundBecomesColour) {
    // Both path fields receive the same path and both chosen flags start at 1, so the kind alone
    // decides which file is looked for. A storyboard background uses neither, which is why its
    // missing path changes nothing.
    struct Case {
        uint32_t kind;
        const char* path;
        bool missing;
    } cases[] = {{BACKGROUND_STILL, STILL, false},
                 {BACKGROUND_STILL, GONE, true},
                 {BACKGROUND_ANIMATION, ANIMATION, false},
                 {BACKGROUND_ANIMATION, GONE, true},
                 {BACKGROUND_STORYBOARD, GONE, false}};
    for (const Case& c : cases) {
        editorState.projectModified = 0;
        project.background.kind = BackgroundKind(c.kind);
        project.background.still = prefsNaming(c.path);
        project.background.animation = prefsNaming(c.path);
        project.background.stillChosen = project.background.animationChosen = 1;
        validateProjectReferences();
        EXPECT_EQ(project.background.kind, c.missing ? uint32_t(BACKGROUND_COLOUR) : c.kind) << c.kind << c.path;
        EXPECT_EQ(editorState.projectModified, c.missing ? 1u : 0u) << c.kind << c.path;
        // The storyboard case reads animationChosen here and expects it still to be 1.
        uint32_t chosen =
            c.kind == BACKGROUND_STILL ? project.background.stillChosen : project.background.animationChosen;
        EXPECT_EQ(chosen, c.missing ? 0u : 1u) << c.kind << c.path;
    }
    EXPECT_EQ(hsLogCount(4), 0) << "a missing reference is not an error";
    // Checking that a picture exists must not leave one allocated.
    EXPECT_EQ(hsLivePictures(), 0);
}

// One call handles all the layers of the project. The intact one sits between two that lost their
// files, which shows that a loss does not spill over to its neighbours.
TEST_F(ValidationTest, LayerThatLosesItsSourceBecomesAColourLayer) {
    Layer* gone = addLayer(SOURCE_STILL);
    gone->still = prefsNaming(GONE);
    Layer* present = addLayer(SOURCE_ANIMATION);
    Layer* goneAnimation = addLayer(SOURCE_ANIMATION);
    goneAnimation->animation = prefsNaming(GONE);
    // The fallback keeps whatever colour the layer already holds. This one gets its own value,
    // while the still layer keeps the opaque white it was made with.
    goneAnimation->colour = 0x55667788;
    validateProjectReferences();
    EXPECT_EQ(editorState.projectModified, 1u);

    EXPECT_EQ(gone->sourceKind, SOURCE_COLOUR);
    EXPECT_EQ(gone->stillChosen, 0u);
    EXPECT_EQ(gone->colour, vgRGB2YUV(0xFFFFFFFF)) << "the colour of a layer made as a still";
    // A crop was measured on the picture that is now gone, so it is dropped from the timed
    // keyframes, here numbers 1 and 3.
    EXPECT_TRUE(uncropped(nth(gone, 1)));
    EXPECT_TRUE(uncropped(nth(gone, 3)));
    EXPECT_EQ(nth(gone, 2)->crop[0], 2) << "path keyframes are left alone";
    EXPECT_EQ(nth(gone, 2)->keepAspect, 1u);

    EXPECT_EQ(present->sourceKind, SOURCE_ANIMATION);
    EXPECT_EQ(present->animationChosen, 1u);
    EXPECT_EQ(nth(present, 1)->crop[0], 2);

    EXPECT_EQ(goneAnimation->sourceKind, SOURCE_COLOUR);
    EXPECT_EQ(goneAnimation->animationChosen, 0u);
    EXPECT_EQ(goneAnimation->colour, 0x55667788u);
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(ValidationTest, MissingClipLayerTakesTheFirstClipOrBecomesColour) {
    Layer* present = addLayer(SOURCE_CLIP);
    Layer* missing = addLayer(SOURCE_CLIP);
    missing->clipId = 0x99;
    validateProjectReferences();
    EXPECT_EQ(present->clipId, 0x72u);
    EXPECT_EQ(missing->sourceKind, SOURCE_CLIP);
    EXPECT_EQ(missing->clipId, 0x71u);
    EXPECT_EQ(nth(missing, 1)->crop[0], 2) << "a replaced clip keeps its crops";
    EXPECT_EQ(editorState.projectModified, 1u);

    // The second pass starts from the result of the first, with the layers on clips 0x72 and 0x71.
    // With the list empty both are lost, including the layer that was valid a moment ago.
    setClips(false);
    editorState.projectModified = 0;
    validateProjectReferences();
    for (Layer* layer : {present, missing}) {
        EXPECT_EQ(layer->sourceKind, SOURCE_COLOUR);
        EXPECT_EQ(layer->clipId, 0u);
        EXPECT_TRUE(uncropped(nth(layer, 1)));
    }
    EXPECT_EQ(editorState.projectModified, 1u);
}

// Covers a clip background and clip, still, animation and text layers together. Border and mask
// are switched on so that their textures really are looked for and found.
TEST_F(ValidationTest, NothingMissingChangesNothing) {
    project.background.kind = BACKGROUND_CLIP;
    project.background.clipId = 0x71;
    Layer* clip = addLayer(SOURCE_CLIP);
    clip->style.border.on = 1;
    clip->style.border.fill = BORDER_TEXTURE;
    clip->style.shapeMask.on = 1;
    addLayer(SOURCE_STILL);
    addLayer(SOURCE_ANIMATION);
    addLayer(SOURCE_TEXT);
    validateProjectReferences();
    EXPECT_EQ(editorState.projectModified, 0u);
    EXPECT_EQ(clip->style.border.fill, BORDER_TEXTURE);
    EXPECT_EQ(clip->style.shapeMask.on, 1u);
}

TEST_F(ValidationTest, MissingBorderTextureFallsBackToColourOnlyWhenUsed) {
    // The texture file matters only when the border is on and its fill is a texture. In the second
    // and third cases one of these does not hold, so the missing file leaves both the fill and
    // textureChosen as they were.
    struct Case {
        uint32_t on;
        int32_t fill;
        const char* texture;
        int32_t sourceKind;
        int32_t expectedFill;
        uint32_t chosen;
    } cases[] = {
        {1, BORDER_TEXTURE, GONE, SOURCE_COLOUR, BORDER_COLOUR, 0},
        {0, BORDER_TEXTURE, GONE, SOURCE_COLOUR, BORDER_TEXTURE, 1},
        {1, BORDER_COLOUR, GONE, SOURCE_COLOUR, BORDER_COLOUR, 1},
        {1, BORDER_TEXTURE, STILL, SOURCE_COLOUR, BORDER_TEXTURE, 1},
        {1, BORDER_TEXTURE, GONE, SOURCE_STILL, BORDER_COLOUR, 0},  // a layer that just lost its still too
    };
    for (const Case& c : cases) {
        Layer* layer = addLayer(c.sourceKind);
        if (c.sourceKind == SOURCE_STILL) layer->still = prefsNaming(GONE);
        layer->style.border.on = c.on;
        layer->style.border.fill = BorderFill(c.fill);
        layer->style.border.texture = prefsNaming(c.texture);
        layer->style.border.textureChosen = 1;
        editorState.projectModified = 0;
        validateProjectReferences();
        EXPECT_EQ(layer->style.border.fill, c.expectedFill) << c.on << c.fill << c.texture;
        EXPECT_EQ(layer->style.border.textureChosen, c.chosen) << c.on << c.fill << c.texture;
        // In these cases a cleared textureChosen goes together with a changed project, so the
        // expected flag is derived from it. The last case loses its still as well, but the flag is
        // 1 either way.
        EXPECT_EQ(editorState.projectModified, c.chosen == 0 ? 1u : 0u);
        // The layer leaves the list before it is freed, so the next case validates its own layer
        // alone and the list never points at freed memory.
        lstRemove(&project.layers, layer);
        freeLayer(layer);
    }
}

TEST_F(ValidationTest, MissingMaskTextureSwitchesTheMaskOff) {
    Layer* missing = addLayer(SOURCE_COLOUR);
    missing->style.shapeMask.on = 1;
    missing->style.shapeMask.chosen = 1;
    missing->style.shapeMask.texture = prefsNaming(GONE);
    // The same missing texture on a mask that is off. Its chosen flag must stay, so the modified
    // flag checked below comes from the first layer.
    Layer* off = addLayer(SOURCE_COLOUR);
    off->style.shapeMask.chosen = 1;
    off->style.shapeMask.texture = prefsNaming(GONE);
    validateProjectReferences();
    EXPECT_EQ(missing->style.shapeMask.on, 0u);
    EXPECT_EQ(missing->style.shapeMask.chosen, 0u);
    EXPECT_EQ(off->style.shapeMask.chosen, 1u);
    EXPECT_EQ(editorState.projectModified, 1u);
}

// validateLayerReferences takes a single layer that is not in the project. Unlike the pass over
// the project, it gives a layer that lost its animation a fixed colour, leaves its keyframes alone
// and does not mark the project as modified.
TEST_F(ValidationTest, ArchiveLayerThatLosesItsSourceTurnsOpaqueGreen) {
    Layer* animation = newDefaultLayer(SOURCE_ANIMATION, 720, 576, 50);
    animation->animation = prefsNaming(GONE);
    animation->animationChosen = 1;
    const int16_t crop[4] = {2, 2, 5, 5};
    Keyframe* first = static_cast<Keyframe*>(lstGetFirst(&animation->keyframes));
    std::copy(crop, crop + 4, first->crop);
    validateLayerReferences(animation);
    EXPECT_EQ(animation->sourceKind, SOURCE_COLOUR);
    EXPECT_EQ(animation->animationChosen, 0u);
    EXPECT_EQ(animation->colour, vgRGB2YUV(0x00FF00FF));
    EXPECT_EQ(first->crop[0], 2) << "the loader fits the keyframes afterwards";
    EXPECT_EQ(first->keepAspect, 1u);
    EXPECT_EQ(editorState.projectModified, 0u);

    Layer* clip = newDefaultLayer(SOURCE_CLIP, 720, 576, 50);
    clip->clipId = 0x99;
    clip->colour = 0x11;
    validateLayerReferences(clip);
    EXPECT_EQ(clip->sourceKind, SOURCE_CLIP);
    EXPECT_EQ(clip->clipId, 0x71u);
    EXPECT_EQ(clip->colour, 0x11u) << "only the clip id changes";
    EXPECT_EQ(editorState.projectModified, 0u);
    // A null layer must be accepted.
    validateLayerReferences(nullptr);
    // These layers were never added to project.layers, so the test has to free them itself.
    freeLayer(animation);
    freeLayer(clip);
}

TEST_F(ValidationTest, AnimationFileNeedsOnlyToBeReadable) {
    writeFile(home + "/pics/locked.avi", "frames");
    chmod((home + "/pics/locked.avi").c_str(), 0444);
    TexturePrefs locked = prefsNaming("/pics/locked.avi");
    bool result = false;
    if (geteuid() == 0) {
        // Root may write any file: check as an ordinary user.
        chmod(home.c_str(), 0755);
        // The ordinary user must be able to pass through both directories to reach the file;
        // otherwise the check would fail because of the path and not because of the file.
        chmod((home + "/pics").c_str(), 0755);
        // Giving up root cannot be undone within a process, so a child does it and reports through
        // its exit status: 0 for present, 1 for absent, 99 when the user could not be changed.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, because after setuid the process no longer has the right to
            // change it. _exit ends the child without running the exit handlers or flushing the
            // output buffers it copied from the test process.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
            _exit(animationFileExists(&locked) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 99);
        result = WEXITSTATUS(status) == 0;
    } else {
        result = animationFileExists(&locked);
    }
    EXPECT_TRUE(result) << "a file that can be read but not written is present";

    TexturePrefs present = prefsNaming(ANIMATION);
    EXPECT_TRUE(animationFileExists(&present));
    // A missing file and a directory, with or without a trailing slash, do not count as an
    // animation.
    for (const char* path : {GONE, "/pics", "/pics/"}) {
        TexturePrefs prefs = prefsNaming(path);
        EXPECT_FALSE(animationFileExists(&prefs)) << path;
    }
    TexturePrefs unterminated = prefsNaming(ANIMATION);
    // Fills everything from the start of the path to the end of the record, which leaves no
    // terminating zero. The answer has to be false without reading on past the record.
    std::memset(unterminated.bytes + TEXTURE_PREFS_PATH, 'a', TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
    EXPECT_FALSE(animationFileExists(&unterminated)) << "a path must end inside the record";
    EXPECT_FALSE(animationFileExists(nullptr));
}

TEST_F(ValidationTest, RenderStartUpValidatesTheLoadedProject) {
    // The default project shows the host's current clip (0x1234), which is gone.
    OperatorCall start = call(OP_ACTION_INIT);
    // The clip list holds 0x71 and 0x72 but not 0x1234, so start-up succeeds with the first clip
    // in its place and leaves the project marked as modified.
    ASSERT_EQ(startRender(&start), 0);
    EXPECT_EQ(project.background.kind, uint32_t(BACKGROUND_CLIP));
    EXPECT_EQ(project.background.clipId, 0x71u);
    EXPECT_EQ(editorState.projectModified, 1u);
}

// Keyframe lists written as "T0 P T10s": kind letter, frame, and "s" for a
// keyframe that starts a straight stretch.
class NormaliseTest : public HostTest {
protected:
    // Layers from makeLayer are not put into project.layers; the fixture keeps them in its own
    // vector and frees them here.
    void TearDown() override {
        for (Layer* layer : layers) freeLayer(layer);
        HostTest::TearDown();
    }
    // Builds a layer from the notation above. For example, "T0 P T10s" gives frames 0, -1 and 10
    // with x set to 0, 1 and 2, and the last one starts a straight stretch.
    Layer* makeLayer(int32_t start, int32_t end, const std::string& keyframes) {
        Layer* layer = allocRecordOf<Layer>();
        // The record is made directly and not by newDefaultLayer, so it has no first keyframe, and
        // its lists must be initialised before anything is added to them.
        lstInit(&layer->keyframes);
        lstInit(&layer->trackingResults);
        layer->startFrame = start;
        layer->endFrame = end;
        std::istringstream in(keyframes);
        std::string word;
        int16_t tag = 0;
        while (in >> word) {
            Keyframe* k = allocRecordOf<Keyframe>();
            k->kind = word[0] == 'T' ? KEYFRAME_TIMED : KEYFRAME_PATH;
            const bool straight = word.back() == 's';
            // The "s" has to go before the length is tested below: a bare "Ps" would otherwise
            // reach std::stoi with no digits and throw.
            if (straight) word.pop_back();
            // A word without a number, as path keyframes are written, gets frame -1, and describe
            // prints no number for a negative frame.
            k->frame = word.size() > 1 ? std::stoi(word.substr(1)) : -1;
            k->segmentShape = straight ? SEGMENT_STRAIGHT : SEGMENT_CURVE;
            // x serves as an identity mark. It shows which of two keyframes on the same frame
            // survived, which the frame number alone could not.
            k->x = tag++;
            lstAddTail(&layer->keyframes, k);
        }
        layers.push_back(layer);
        return layer;
    }
    // The list again, each keyframe with the position it was made at.
    static std::string describe(const Layer* layer) {
        std::string out;
        for (auto* k = static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); k;
             k = static_cast<const Keyframe*>(lstGetNext(k))) {
            if (!out.empty()) out += ' ';
            // Writes the kind, the frame, the "s" and then "#" with the original position, so a
            // straight timed keyframe made third on frame 10 reads "T10s#2".
            out += (k->kind == KEYFRAME_TIMED ? "T" : "P") + (k->frame >= 0 ? std::to_string(k->frame) : "") +
                   (k->segmentShape == SEGMENT_STRAIGHT ? "s" : "") + "#" + std::to_string(k->x);
        }
        return out;
    }
    std::vector<Layer*> layers;
};

// Besides two on one frame, a file may hold timed keyframes that pinning the
// ends leaves out of order or outside the range (a range slider held while
// another command ran once saved such layers): each timed keyframe between
// the ends that is not after the one kept before it, or not before the last
// frame, goes. A second pass changes nothing.
TEST_F(NormaliseTest, PinsTheEndsAndRemovesTimedKeyframesOnOneFrameOutOfOrderOrOutsideTheRange) {
    // Each row holds the range, the list before and the list after. The first keyframe moves to
    // the start and the last to the end: in 0 to 20, "T3 T10 P T18" becomes 0, 10, path, 20. A
    // lone keyframe takes the start, so "T5" in 2 to 9 becomes T2. Of duplicates in the middle the
    // earlier stays, but one on the last frame yields to the last keyframe, as "T0 T20 T20" keeps
    // #0 and #2.
    const KeyframesInRange cases[] = {
        {0, 20, "T0 T10 T10 T20", "T0#0 T10#1 T20#3"},
        {0, 20, "T0 T20 T20", "T0#0 T20#2"},
        {0, 20, "T0 T10 P T10 T20", "T0#0 T10#1 P#2 T20#4"},
        {0, 20, "T0 T10 T10 T10 T20", "T0#0 T10#1 T20#4"},
        {0, 20, "T0 T0 T20", "T0#0 T20#2"},
        {0, 20, "T3 T10 P T18", "T0#0 T10#1 P#2 T20#3"},
        {0, 20, "T4 P T20 T20", "T0#0 P#1 T20#3"},
        {2, 9, "T5", "T2#0"},
        {0, 20, "T0 T5 T8 T20", "T0#0 T5#1 T8#2 T20#3"},
        {45, 69, "T5 P T40 T69", "T45#0 P#1 T69#3"},
        {45, 69, "T5 T40 T50 T69", "T45#0 T50#2 T69#3"},
        {10, 20, "T0 T5 P T15 T20", "T10#0 P#2 T15#3 T20#4"},
        {0, 20, "T0 T12 T8 T15 T20", "T0#0 T12#1 T15#3 T20#4"},
        {0, 20, "T0 T10 T5 T5 T20", "T0#0 T10#1 T20#4"},
        {0, 20, "T0 T12 T30 T15 T20", "T0#0 T12#1 T15#3 T20#4"},
        {0, 20, "T0 T25 T30", "T0#0 T20#2"},
        {0, 20, "T0 P T21 P T20", "T0#0 P#1 P#3 T20#4"},
        // The first keyframe's stretch ran to a keyframe removed, into a path one.
        {45, 69, "T5s T40 P T69", "T45#0 P#2 T69#3"},
    };
    for (const KeyframesInRange& c : cases) {
        Layer* layer = makeLayer(c.start, c.end, c.before);
        // In "T0 T12 T8 T15 T20", frame 8 is not after 12 and goes, and 15 is then compared with
        // 12, the last one kept, so it stays. In "T5 T40 T50 T69" over 45 to 69, the first is
        // pinned to 45, which leaves 40 behind it and removes it, while 50 stays.
        normaliseKeyframes(layer);
        EXPECT_EQ(describe(layer), c.after) << c.before;
        EXPECT_FALSE(normaliseKeyframes(layer)) << c.before << ": a second pass changes nothing";
    }
    // A null layer and a layer without keyframes have no ends to pin and must be accepted.
    normaliseKeyframes(nullptr);
    normaliseKeyframes(makeLayer(0, 20, ""));
}

// A straight stretch runs from a timed keyframe to the next timed one; one
// left running into path keyframes (by a removal, a reversal or a scaling)
// becomes a curve through them, so that the path builds and keeps them.
TEST_F(NormaliseTest, AStraightStretchIntoPathKeyframesBecomesACurve) {
    // What follows a straight keyframe decides: in "T0 T5s P P T10 T20s" the one on 5 runs into
    // path keyframes and becomes a curve, while the one on 20 has nothing after it and stays
    // straight. A path keyframe before a straight one does not matter, as "T0 P T10s T20" shows.
    struct Case {
        const char* before;
        const char* after;
        bool changed;
    } cases[] = {
        {"T0s P T10 T20", "T0#0 P#1 T10#2 T20#3", true},
        {"T0 T5s P P T10 T20s", "T0#0 T5#1 P#2 P#3 T10#4 T20s#5", true},
        {"T0s T5s T20", "T0s#0 T5s#1 T20#2", false},
        {"T0 P T10s T20", "T0#0 P#1 T10s#2 T20#3", false},
        {"T0 T20s", "T0#0 T20s#1", false},
        // The duplicate goes first; the straight keyframe kept then runs
        // into the path keyframe that followed the one removed.
        {"T0s T0 P T20", "T0#0 P#2 T20#3", true},
        {"T0 T10s T10 P T20", "T0#0 T10#1 P#3 T20#4", true},
    };
    for (const Case& c : cases) {
        Layer* layer = makeLayer(0, 20, c.before);
        // The return value must also report a change of shape alone, where no keyframe was moved
        // or removed.
        EXPECT_EQ(normaliseKeyframes(layer), c.changed) << c.before;
        EXPECT_EQ(describe(layer), c.after) << c.before;
    }
}

// A removed keyframe takes no selection or mark with it: the current one
// passes to the layer's first keyframe, marks on it are cleared.
TEST_F(NormaliseTest, ARemovedKeyframeHandsOnTheSelectionAndDropsItsMarks) {
    Layer* layer = makeLayer(0, 20, "T0 T10 T10 T20");
    // The two keyframes on frame 10: the earlier one stays and the later one is removed, so
    // selection and markA are put on the later one.
    Keyframe* kept = static_cast<Keyframe*>(lstGetNext(lstGetFirst(&layer->keyframes)));
    Keyframe* removed = static_cast<Keyframe*>(lstGetNext(kept));
    editorState.currentKeyframe = removed;
    // Any frame other than 0 would do; it shows that the current frame follows the selection to
    // the first keyframe.
    editorState.currentFrame = 3;
    layer->markA = removed;
    layer->markB = kept;
    EXPECT_TRUE(normaliseKeyframes(layer));
    EXPECT_EQ(describe(layer), "T0#0 T10#1 T20#3");
    EXPECT_EQ(editorState.currentKeyframe, lstGetFirst(&layer->keyframes));
    EXPECT_EQ(editorState.currentFrame, 0);
    EXPECT_EQ(layer->markA, nullptr);
    EXPECT_EQ(layer->markB, kept);
    EXPECT_FALSE(normaliseKeyframes(layer));
    // The selection is global, while the layer is freed in TearDown, so it must not go on pointing
    // at one of the layer's keyframes.
    editorState.currentKeyframe = nullptr;
}

}  // namespace
