// Composition and movement archives: the stored layout (checked against
// offsets written down here, not taken from the module's tables), the ratios
// and their way back, every mode of loading, per-version defaults, fix-ups,
// refusal of damaged archives without any change, the meters and deleting.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/fifo_reads.h"
#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/test_media.h"
#include "host/kdtl.h"
#include "host/logger.h"
#include "host/res.h"
#include "host/vg.h"
#include "model/archive_records.h"
#include "model/archive_save.h"
#include "model/editor_state.h"
#include "model/fixture_bytes.h"
#include "model/memory.h"
#include "model/motion_path.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/archive_load.h"
#include "render/path/path_build.h"
#include "render/undo_history.h"

namespace {

// Composition header.
constexpr size_t C_VERSION = 0, C_BG_KIND = 4, C_BG_FIT = 8, C_BG_ZOOM = 12, C_BG_PAN = 16, C_BG_CLIP = 20,
                 C_BG_STILL_CHOSEN = 136, C_BG_ANIM_CHOSEN = 252, C_BG_COLOUR = 256, C_LAYER_COUNT = 260,
                 C_FIRST_LAYER = 264;
// Settings block of format 41.
constexpr size_t S_SOURCE_KIND = 0, S_CLIP_ID = 4, S_STILL = 8, S_COLOUR = 240, S_FILTER_KIND = 244,
                 S_FILTER_STRENGTH = 248, S_TINT = 252, S_FILTER_OUTSIDE = 256, S_TEXT = 268, S_TEXT_ABSOLUTE = 776,
                 S_TEXT_RELATIVE = 780, S_BORDER_ON = 2144, S_BORDER_FILL = 2148, S_BORDER_WIDTH = 2272,
                 S_SOFT_EDGE = 2276, S_SHADOW_SOFTNESS = 2280, S_RESERVED = 2284, S_SHADOW_ON = 2288,
                 S_SHADOW_DISTANCE = 2300, S_SHADOW_USES_OPACITY = 2304, S_SCREEN_BLEND = 2428, SETTINGS_BYTES = 2432;
// After the settings block of a composition layer entry.
constexpr size_t E_START = 0, E_END = 8, E_KEYFRAME_COUNT = 16, E_KEYFRAMES = 20;
// Keyframe record.
constexpr size_t K_KIND = 0, K_X = 4, K_Y = 12, K_FRAME = 20, K_SEGMENT = 28, K_CROP = 40, K_WIDTH = 72, K_HEIGHT = 80,
                 K_KEEP = 88, K_OPACITY = 92, K_ROTATION = 96, K_TURNS = 108, KEYFRAME_BYTES = 112;
// Movement archive.
constexpr size_t M_VERSION = 0, M_SETTINGS = 4, M_DURATION = 2436, M_COUNT = 2440, M_KEYFRAMES = 2444;

constexpr size_t ONE_LAYER_COMPOSITION_BYTES = 2828;
constexpr size_t ONE_KEYFRAME_MOVEMENT_BYTES = 2556;

size_t undoCount() { return size_t(lstCount(&editorState.undoList)); }

const std::string COMP = "/programs/vornimate4/archives/comp/";
const std::string MOVE = "/programs/vornimate4/archives/move/";

uint32_t u32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b.at(at + i))) << (8 * i);
    return v;
}
int16_t i16At(const std::string& b, size_t at) { return int16_t(uint8_t(b.at(at)) | uint8_t(b.at(at + 1)) << 8); }
double f64At(const std::string& b, size_t at) {
    uint64_t bits = uint64_t(u32At(b, at)) | uint64_t(u32At(b, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// A stored keyframe written byte by byte.
constexpr double DEFAULT_WIDTH_RATIO = 720.0 / 200, DEFAULT_HEIGHT_RATIO = 576.0 / 150;
void putStoredKeyframe(FileBytes& b, size_t at, int32_t kind, double xr, double yr, double frameRatio,
                       double wr = DEFAULT_WIDTH_RATIO, double hr = DEFAULT_HEIGHT_RATIO) {
    b.i32(at + K_KIND, kind);
    b.f64(at + K_X, xr);
    b.f64(at + K_Y, yr);
    b.f64(at + K_FRAME, frameRatio);
    b.i32(at + K_SEGMENT, SEGMENT_CURVE);
    for (int e = 0; e < 4; ++e) b.f64(at + K_CROP + 8 * e, -1.0);
    b.f64(at + K_WIDTH, wr);
    b.f64(at + K_HEIGHT, hr);
    b.u32(at + K_OPACITY, 200);
    b.f64(at + K_ROTATION, 12.5);
    b.u32(at + K_TURNS, 1);
}

// A colour layer's settings block of format 41.
void putSettings(FileBytes& b, size_t at, uint32_t colour) {
    b.i32(at + S_SOURCE_KIND, SOURCE_COLOUR);
    b.u32(at + S_COLOUR, colour);
    b.i32(at + S_FILTER_KIND, FILTER_BLUR);
    b.i32(at + S_FILTER_STRENGTH, 70);
    b.u32(at + S_TINT, 0x11223344);
    b.u32(at + S_FILTER_OUTSIDE, 1);
    b.text16(at + S_TEXT, "Hi");
    b.u32(at + S_TEXT_ABSOLUTE, 100);
    b.u32(at + S_TEXT_RELATIVE, 100);
    b.i32(at + S_BORDER_FILL, BORDER_COLOUR);
    b.u32(at + S_SOFT_EDGE, 7);
    b.u32(at + S_SHADOW_SOFTNESS, 9);
    b.u32(at + S_SHADOW_USES_OPACITY, 0);
}

struct StoredLayer {
    double start, end;
    std::vector<std::vector<double>> keyframes;  // kind, x ratio, y ratio, frame ratio
    uint32_t colour = 0x80808080;
};

// A composition archive of format 41 written byte by byte.
std::string compositionBytes(const std::vector<StoredLayer>& layers, uint32_t backgroundKind = BACKGROUND_COLOUR) {
    size_t size = C_FIRST_LAYER;
    for (const StoredLayer& l : layers) size += SETTINGS_BYTES + E_KEYFRAMES + KEYFRAME_BYTES * l.keyframes.size();
    FileBytes b(size);
    b.u32(C_VERSION, 41);
    b.u32(C_BG_KIND, backgroundKind);
    b.u32(C_BG_FIT, FIT_STRETCH);
    b.u32(C_BG_ZOOM, 3);
    b.i16(C_BG_PAN, 10);
    b.i16(C_BG_PAN + 2, 20);
    b.u32(C_BG_COLOUR, 0x12345678);
    b.u32(C_LAYER_COUNT, uint32_t(layers.size()));
    size_t at = C_FIRST_LAYER;
    for (const StoredLayer& l : layers) {
        putSettings(b, at, l.colour);
        at += SETTINGS_BYTES;
        b.f64(at + E_START, l.start);
        b.f64(at + E_END, l.end);
        b.u32(at + E_KEYFRAME_COUNT, uint32_t(l.keyframes.size()));
        at += E_KEYFRAMES;
        for (const auto& k : l.keyframes) {
            putStoredKeyframe(b, at, int32_t(k[0]), k[1], k[2], k[3]);
            at += KEYFRAME_BYTES;
        }
    }
    return b.data;
}

// Each keyframe: kind, x, y and frame ratios, and optionally width and height ratios.
std::string movementBytes(const std::vector<std::vector<double>>& keyframes, uint32_t version = 41,
                          const std::string& settings = "") {
    FileBytes block(SETTINGS_BYTES);
    putSettings(block, 0, 0x80808080);
    std::string s = settings.empty() ? block.data : settings;
    FileBytes head(4);
    head.u32(0, version);
    FileBytes tail(8 + KEYFRAME_BYTES * keyframes.size());
    tail.u32(0, 100);
    tail.u32(4, uint32_t(keyframes.size()));
    for (size_t i = 0; i < keyframes.size(); ++i) {
        const std::vector<double>& k = keyframes[i];
        const bool sized = k.size() > 4;
        putStoredKeyframe(tail, 8 + KEYFRAME_BYTES * i, int32_t(k[0]), k[1], k[2], k[3],
                          sized ? k[4] : DEFAULT_WIDTH_RATIO, sized ? k[5] : DEFAULT_HEIGHT_RATIO);
    }
    return head.data + s + tail.data;
}

// With VOR_FUZZ_SEED_DIR set, the archives the tests read and the projects
// they end with are kept there as seeds for the fuzz targets (scripts/fuzz.sh).
void keepSeed(const std::string& kind, const std::string& bytes) {
    const char* folder = std::getenv("VOR_FUZZ_SEED_DIR");
    if (!folder || !*folder) return;
    char name[32];
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(bytes));
    writeFile(std::string(folder) + "/" + kind + "/" + name, bytes);
}

class ArchiveTest : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        effectLength = 100;
        storedEffectLength = 100;
        makeFolders(homePath(COMP));
        makeFolders(homePath(MOVE));
        renderTables.stringCatalog = resLoadStrings("vornimate4");
    }
    void TearDown() override {
        if (const char* folder = std::getenv("VOR_FUZZ_SEED_DIR")) {
            const std::string path =
                std::string(folder) + "/project/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
            writeProjectFile(path.c_str());
        }
        clearUndoHistory();
        freeProjectLayers(&project);
        resFreeStrings(renderTables.stringCatalog);
        renderTables.stringCatalog = nullptr;
        PalFrameTest::TearDown();
    }
    void choose(const std::string& name) { hsQueueFileAnswer(HsFileAnswer{0, false, name}); }
    std::string composition(const std::string& name) { return homePath(COMP + name + ".voc"); }
    std::string movement(const std::string& name) { return homePath(MOVE + name + ".vom"); }
    int loadComposition(const std::string& bytes, int mode) {
        keepSeed("composition", bytes);
        writeFile(composition("in"), bytes);
        choose(COMP + "in");
        return loadCompositionArchive(CompositionLoadMode(mode));
    }
    int loadMovement(const std::string& bytes, Layer* layer, int into) {
        keepSeed("movement", bytes);
        writeFile(movement("in"), bytes);
        choose(MOVE + "in");
        return loadMovementArchive(layer, into);
    }
    // A movement saved from a new project of one layer on frames
    // 0..saved - 1, keyframes on 0, `offset` and the last, loaded into a
    // layer of `loaded` frames from frame 7: the frames it gives that layer.
    std::vector<int32_t> framesMovedInto(int32_t saved, int32_t offset, int32_t loaded) {
        freeProjectLayers(&project);
        clearUndoHistory();
        Layer* source = addProjectLayer(0, saved - 1, {0, offset, saved - 1});
        choose(MOVE + "long");
        EXPECT_EQ(saveMovementArchive(source), 0);
        Layer* target = addProjectLayer(7, 7 + loaded - 1, {7});
        choose(MOVE + "long");
        EXPECT_EQ(loadMovementArchive(target, 1), 0);
        return keyframeFrames(target);
    }
    // A project layer with one keyframe and the given look.
    Layer* layerWithKeyframe(int32_t start, int32_t end, int16_t x, int16_t y, int16_t w, int16_t h) {
        Layer* layer = addProjectLayer(start, end, {start});
        Keyframe* k = keyframeAt(layer, 0);
        k->x = x;
        k->y = y;
        k->width = w;
        k->height = h;
        return layer;
    }
};

// ---- writers -------------------------------------------------------------------

TEST_F(ArchiveTest, CompositionIsWrittenAtItsOffsetsWithItsRatios) {
    project.background.kind = BACKGROUND_COLOUR;
    project.background.colour = 0xCAFEBABE;
    project.background.pan[0] = -1;
    project.background.pan[1] = 33;
    Layer* layer = layerWithKeyframe(25, 99, 169, 7, 0, 100);
    layer->colour = 0x01020304;
    Keyframe* k = keyframeAt(layer, 0);
    k->crop[0] = 0;  // a crop on a colour layer: source 0 x 0
    k->crop[1] = 5;
    k->crop[2] = 10;
    k->crop[3] = 10;
    k->opacity = 77;
    k->rotation = -30.25;
    choose(COMP + "a1");
    ASSERT_EQ(saveCompositionArchive(), 0);
    std::string b = readFile(composition("a1"));
    ASSERT_EQ(b.size(), ONE_LAYER_COMPOSITION_BYTES);
    EXPECT_EQ(u32At(b, C_VERSION), 41u);
    EXPECT_EQ(u32At(b, C_BG_KIND), uint32_t(BACKGROUND_COLOUR));
    EXPECT_EQ(i16At(b, C_BG_PAN), -1);
    EXPECT_EQ(i16At(b, C_BG_PAN + 2), 33);
    EXPECT_EQ(u32At(b, C_BG_COLOUR), 0xCAFEBABEu);
    EXPECT_EQ(u32At(b, C_LAYER_COUNT), 1u);
    const size_t s = C_FIRST_LAYER, e = s + SETTINGS_BYTES, kf = e + E_KEYFRAMES;
    EXPECT_EQ(u32At(b, s + S_SOURCE_KIND), uint32_t(SOURCE_COLOUR));
    EXPECT_EQ(u32At(b, s + S_COLOUR), 0x01020304u);
    EXPECT_EQ(f64At(b, e + E_START), 100.0 / 25);
    EXPECT_EQ(f64At(b, e + E_END), 100.0 / 99);
    EXPECT_EQ(u32At(b, e + E_KEYFRAME_COUNT), 1u);
    EXPECT_EQ(u32At(b, kf + K_KIND), uint32_t(KEYFRAME_TIMED));
    EXPECT_EQ(f64At(b, kf + K_X), 720.0 / 169);
    EXPECT_EQ(f64At(b, kf + K_Y), 576.0 / 7);
    EXPECT_EQ(f64At(b, kf + K_FRAME), 0.0);     // on the layer's first frame
    EXPECT_EQ(f64At(b, kf + K_CROP), 0.0);      // an edge at 0
    EXPECT_EQ(f64At(b, kf + K_CROP + 8), 0.0);  // source height 0
    EXPECT_EQ(f64At(b, kf + K_WIDTH), std::numeric_limits<double>::infinity());
    EXPECT_EQ(f64At(b, kf + K_HEIGHT), 720.0 * 0 + 576.0 / 100);
    EXPECT_EQ(u32At(b, kf + K_OPACITY), 77u);
    EXPECT_EQ(f64At(b, kf + K_ROTATION), -30.25);
    EXPECT_TRUE(hsTextQuestions().empty());
    ASSERT_EQ(hsFileQuestions().size(), 1u);
    EXPECT_EQ(hsFileQuestions()[0].title, "Save archive");
    EXPECT_EQ(hsFileQuestions()[0].folder, homePath(COMP));
    EXPECT_EQ(hsFileQuestions()[0].mode, 2u);
    EXPECT_EQ(hsFileQuestions()[0].nameSize, 2000u);
    EXPECT_EQ(hsFileQuestions()[0].secondSize, 40u);
}

TEST_F(ArchiveTest, MovementIsWrittenAtItsOffsetsWithTimedRatios) {
    Layer* layer = addProjectLayer(0, 99, {0, 11, 99});
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_PATH, 0);
    keyframeAt(layer, 0)->crop[0] = -1;
    choose(MOVE + "m1");
    ASSERT_EQ(saveMovementArchive(layer), 0);
    std::string b = readFile(movement("m1"));
    ASSERT_EQ(b.size(), ONE_KEYFRAME_MOVEMENT_BYTES + 3 * KEYFRAME_BYTES);
    EXPECT_EQ(u32At(b, M_VERSION), 41u);
    EXPECT_EQ(u32At(b, M_SETTINGS + S_SOURCE_KIND), uint32_t(SOURCE_COLOUR));
    EXPECT_EQ(u32At(b, M_DURATION), 100u);
    EXPECT_EQ(u32At(b, M_COUNT), 4u);
    const std::vector<double> frameRatios = {0.0, 0.0, 100.0 / 11, 100.0 / 99};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f64At(b, M_KEYFRAMES + KEYFRAME_BYTES * i + K_FRAME), frameRatios[i]) << i;
    EXPECT_EQ(u32At(b, M_KEYFRAMES + KEYFRAME_BYTES + K_KIND), uint32_t(KEYFRAME_PATH));
    for (int e = 0; e < 4; ++e) EXPECT_EQ(f64At(b, M_KEYFRAMES + K_CROP + 8 * e), -1.0);
}

TEST_F(ArchiveTest, OneKeyframeMovementHasItsGoldenSize) {
    Layer* layer = addProjectLayer(0, 99, {0});
    choose(MOVE + "m1");
    ASSERT_EQ(saveMovementArchive(layer), 0);
    EXPECT_EQ(readFile(movement("m1")).size(), ONE_KEYFRAME_MOVEMENT_BYTES);
}

TEST_F(ArchiveTest, CancelledSaveWritesNothingAndSaysNothing) {
    addProjectLayer(0, 99, {0});
    hsQueueFileAnswer(HsFileAnswer{0, true, ""});
    EXPECT_EQ(saveCompositionArchive(), 0);
    EXPECT_EQ(saveMovementArchive(projectLayerAt(0)), 0);  // no answer left: cancelled
    EXPECT_TRUE(hsTextQuestions().empty());
}

TEST_F(ArchiveTest, RequesterThatCannotBeShownGivesTheSaveMessage) {
    addProjectLayer(0, 99, {0});
    hsFailCall("vreqFileRequest", 1);
    EXPECT_EQ(saveCompositionArchive(), -1);
    hsFailCall("vreqFileRequest", 1);
    EXPECT_EQ(saveMovementArchive(projectLayerAt(0)), -1);
    auto questions = hsTextQuestions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].title, "vornimate4");
    EXPECT_EQ(questions[0].text, "The composition could not be saved.");
    EXPECT_EQ(questions[0].flags, 1u);
    EXPECT_EQ(questions[1].text, "The movement could not be saved.");
}

// A save that fails midway leaves the archive of that name as it was.
TEST_F(ArchiveTest, FailedSaveLeavesThePreviousArchiveIntact) {
    writeFile(composition("kept"), "previous");
    writeFile(movement("kept"), "previous");
    Layer* still = addProjectLayer(0, 99, {0}, SOURCE_STILL);
    std::snprintf(reinterpret_cast<char*>(still->still.bytes + TEXTURE_PREFS_PATH), 32, "/missing.png");
    choose(COMP + "kept");
    EXPECT_EQ(saveCompositionArchive(), -1);
    choose(MOVE + "kept");
    EXPECT_EQ(saveMovementArchive(still), -1);
    EXPECT_EQ(readFile(composition("kept")), "previous");
    EXPECT_EQ(readFile(movement("kept")), "previous");
    ASSERT_EQ(hsTextQuestions().size(), 2u);
    EXPECT_EQ(hsTextQuestions()[0].text, "The composition could not be saved.");
    // A folder that cannot take the temporary file: nothing written either.
    choose("/programs/nowhere/a1");
    EXPECT_EQ(saveMovementArchive(projectLayerAt(0)), -1);
    EXPECT_FALSE(fileExists(homePath("/programs/nowhere/a1.vom")));
}

// An archive the loaders' reader would refuse never replaces the archive of
// that name nor makes a new one: a layer whose first keyframe lies before
// its start frame (built by hand) stores a negative time ratio. The
// temporary is read back, refused and removed, the reason logged and the
// save's message shown.
TEST_F(ArchiveTest, AnArchiveItsReaderRefusesIsNotSaved) {
    Layer* layer = addProjectLayer(10, 99, {10, 99});
    struct Case {
        const char* kind;
        std::string folder, file;
        std::function<int()> save;
        const char* message;
    };
    const Case cases[] = {
        {"composition", COMP, "kept.voc",
         [&] {
             choose(COMP + "kept");
             return saveCompositionArchive();
         },
         "The composition could not be saved."},
        {"movement", MOVE, "kept.vom",
         [&] {
             choose(MOVE + "kept");
             return saveMovementArchive(layer);
         },
         "The movement could not be saved."},
    };
    for (const Case& c : cases) {
        for (bool overGoodArchive : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + (overGoodArchive ? " over a good archive" : ", no archive yet"));
            const std::string path = homePath(c.folder + c.file);
            std::remove(path.c_str());
            keyframeAt(layer, 0)->frame = 10;
            std::string goodBytes;
            if (overGoodArchive) {
                ASSERT_EQ(c.save(), 0);
                goodBytes = readFile(path);
                ASSERT_FALSE(goodBytes.empty());
            }
            keyframeAt(layer, 0)->frame = 5;
            hsClearLog();
            const size_t asked = hsTextQuestions().size();
            EXPECT_EQ(c.save(), -1);
            const std::vector<HsLogRecord> log = hsLogRecords();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].level, LOG_LEVEL_ERROR);
            EXPECT_EQ(log[0].text, "a keyframe's time is not a finite ratio");
            const auto questions = hsTextQuestions();
            ASSERT_EQ(questions.size(), asked + 1);
            EXPECT_EQ(questions.back().text, c.message);
            EXPECT_EQ(fileExists(path), overGoodArchive);
            if (overGoodArchive) {
                EXPECT_EQ(readFile(path), goodBytes) << "the good archive is kept byte for byte";
            }
            for (const auto& entry : std::filesystem::directory_iterator(homePath(c.folder))) {
                EXPECT_NE(entry.path().filename().string().rfind(c.file + ".", 0), 0u)
                    << "a temporary left: " << entry.path();
            }
        }
    }
}

// An archive whose file name is up to the longest a folder entry may have
// (255 characters) is saved: its temporary, too long as NAME.voc.XXXXXX,
// gives up characters before ".voc" instead, and what a killed save of it
// left behind is removed by the next save and by the start-up clean-up. A
// longer name is refused with the save's message, and nothing is written.
TEST_F(ArchiveTest, ArchiveNamesUpToTheLongestFileNameAreSaved) {
    Layer* layer = addProjectLayer(0, 99, {0});
    for (size_t length : {size_t(244), size_t(245), size_t(248), size_t(251)}) {
        SCOPED_TRACE(length);
        const std::string name(length - 1, 'n');
        choose(COMP + name + "x");
        ASSERT_EQ(saveCompositionArchive(), 0);
        EXPECT_EQ(readFile(composition(name + "x")).size(), ONE_LAYER_COMPOSITION_BYTES);
        choose(MOVE + name + "x");
        ASSERT_EQ(saveMovementArchive(layer), 0);
        EXPECT_EQ(readFile(movement(name + "x")).size(), ONE_KEYFRAME_MOVEMENT_BYTES);
        // The stale temporary's stem: NAME.voc itself up to 248 characters,
        // past that NAME less as many characters as go past 255 (7 at 251).
        const size_t cut = length + 4 > 248 ? length + 4 - 248 : 0;
        const std::string stem = (name + "x").substr(0, length - cut);
        const std::string another = "m" + stem.substr(1);
        writeFile(homePath(COMP + stem + ".voc.a1B2c3"), "stale");
        writeFile(homePath(COMP + another + ".voc.a1B2c3"), "another's");
        choose(COMP + name + "x");
        ASSERT_EQ(saveCompositionArchive(), 0);
        EXPECT_FALSE(fileExists(homePath(COMP + stem + ".voc.a1B2c3"))) << "removed by the next save";
        EXPECT_EQ(readFile(homePath(COMP + another + ".voc.a1B2c3")), "another's");
        std::remove(homePath(COMP + another + ".voc.a1B2c3").c_str());
        writeFile(homePath(MOVE + stem + ".vom.Zz9yY8"), "stale");
        removeStaleArchiveTemporaries();
        EXPECT_FALSE(fileExists(homePath(MOVE + stem + ".vom.Zz9yY8"))) << "removed at start-up";
        EXPECT_TRUE(fileExists(movement(name + "x")));
    }
    EXPECT_TRUE(hsTextQuestions().empty());
    choose(COMP + std::string(252, 'n'));
    EXPECT_EQ(saveCompositionArchive(), -1);
    ASSERT_EQ(hsTextQuestions().size(), 1u);
    EXPECT_EQ(hsTextQuestions()[0].text, "The composition could not be saved.");
    EXPECT_FALSE(fileExists(composition(std::string(252, 'n'))));
}

TEST_F(ArchiveTest, SaveReplacesALongerArchiveWhole) {
    writeFile(composition("a1"), std::string(5000, 'x'));
    addProjectLayer(0, 99, {0});
    choose(COMP + "a1");
    ASSERT_EQ(saveCompositionArchive(), 0);
    EXPECT_EQ(readFile(composition("a1")).size(), ONE_LAYER_COMPOSITION_BYTES);
}

TEST_F(ArchiveTest, DeleteRemovesTheChosenArchiveOnly) {
    writeFile(composition("a1"), "x");
    writeFile(composition("kept"), "kept");
    writeFile(homePath(COMP + "a1.ucn"), "n");
    choose(COMP + "a1");
    EXPECT_EQ(deleteCompositionArchive(), 0);
    EXPECT_FALSE(fileExists(composition("a1")));
    EXPECT_FALSE(fileExists(homePath(COMP + "a1.ucn"))) << "the name goes with it";
    EXPECT_EQ(readFile(composition("kept")), "kept") << "only the chosen archive";
    choose(MOVE + "none");
    EXPECT_EQ(deleteMovementArchive(), 0);  // a failed removal is no failure
    EXPECT_EQ(deleteMovementArchive(), 0);  // cancelled
    hsFailCall("vreqFileRequest", 1);
    EXPECT_EQ(deleteMovementArchive(), -1);
    EXPECT_TRUE(hsTextQuestions().empty());
    auto asked = hsFileQuestions();
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0].mode, 3u);
    EXPECT_EQ(asked[0].title, "Delete archive");
    EXPECT_EQ(asked[0].secondSize, 2000u);
}

// Twelve archives of each kind, a000001 .. a000012, each with its name file
// ("comp 1" .. "comp 12"): deleting one removes the archive and its name
// file, the others stay, and the next new name takes the number freed
// (the lowest free one), as no file of it is left.
TEST_F(ArchiveTest, DeletingAnArchiveRemovesItsNameFileAndFreesItsNumber) {
    struct Case {
        const char* kind;
        std::string folder, extension;
        std::function<int()> remove;
    } cases[] = {
        {"composition", COMP, ".voc", [] { return deleteCompositionArchive(); }},
        {"movement", MOVE, ".vom", [] { return deleteMovementArchive(); }},
    };
    auto baseOf = [](int number) {
        char base[16];
        std::snprintf(base, sizeof base, "a%06d", number);
        return std::string(base);
    };
    auto fileOf = [&](const Case& c, int number, const std::string& extension) {
        return homePath(c.folder + baseOf(number) + extension);
    };
    auto nextBase = [&](const Case& c) {
        char base[KDTL_UCN_BASE_SIZE] = {};
        EXPECT_EQ(kdtlUcFnMakeUcn(homePath(c.folder).c_str(), u"new", base), 0);
        return std::string(base);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (int n = 1; n <= 12; ++n) {
            writeFile(fileOf(c, n, c.extension), "archive");
            const std::string name = "comp " + std::to_string(n);
            const std::u16string name16(name.begin(), name.end());
            ASSERT_EQ(kdtlUcFnWriteUcn(homePath(c.folder).c_str(), baseOf(n).c_str(), name16.c_str()), 0);
        }
        ASSERT_EQ(nextBase(c), "a000013");

        choose(c.folder + "a000012");
        EXPECT_EQ(c.remove(), 0);
        EXPECT_FALSE(fileExists(fileOf(c, 12, c.extension)));
        EXPECT_FALSE(fileExists(fileOf(c, 12, ".ucn")));
        EXPECT_EQ(nextBase(c), "a000012");

        choose(c.folder + "a000005");
        EXPECT_EQ(c.remove(), 0);
        EXPECT_EQ(nextBase(c), "a000005");
        for (int n = 1; n <= 11; ++n) {
            EXPECT_EQ(fileExists(fileOf(c, n, c.extension)), n != 5) << n;
            EXPECT_EQ(fileExists(fileOf(c, n, ".ucn")), n != 5) << n;
        }

        // A cancelled delete removes nothing.
        EXPECT_EQ(c.remove(), 0);
        EXPECT_TRUE(fileExists(fileOf(c, 11, ".ucn")));
    }
}

// An answer that climbs out of the home directory saves, loads and deletes
// nothing beside it: the requester refuses it (a script error), the plug-in
// sees a cancel.
TEST_F(ArchiveTest, AnswerLeavingTheHomeDirectoryTouchesNothingBesideIt) {
    const std::string leaf = home.substr(home.find_last_of('/') + 1) + "-escaped";
    const std::string beside = home + "/../" + leaf;
    addProjectLayer(0, 99, {0});
    choose("/../" + leaf);
    EXPECT_EQ(saveCompositionArchive(), 0);
    EXPECT_FALSE(fileExists(beside + ".voc")) << "no archive written beside the home directory";
    writeFile(beside + ".vom", "kept");
    choose(MOVE + "../../../../../" + leaf);
    EXPECT_EQ(deleteMovementArchive(), 0);
    EXPECT_EQ(readFile(beside + ".vom"), "kept") << "no file removed beside the home directory";
    std::remove((beside + ".vom").c_str());
    const std::vector<std::string> errors = hsScriptErrors();
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors)
        EXPECT_NE(error.find("leaves the home directory"), std::string::npos) << error;
    EXPECT_TRUE(hsTextQuestions().empty()) << "a cancel says nothing";
}

// A folder link inside the home directory that leads outside it is no way
// out either: a save or delete through it is refused as an answer that
// climbs out, while an archive that is itself a link is replaced by the
// save (the link, not the file it names) and the file outside is kept.
TEST_F(ArchiveTest, LinksInsideTheHomeDirectoryLeadNowhereOutsideIt) {
    const std::string outside = home + "-outside";
    makeFolders(outside);
    ASSERT_EQ(symlink(outside.c_str(), homePath(COMP + "out").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), homePath(MOVE + "out").c_str()), 0);
    writeFile(outside + "/kept.vom", "kept");
    writeFile(outside + "/linked.voc", "outside");
    ASSERT_EQ(symlink((outside + "/linked.voc").c_str(), composition("linked").c_str()), 0);
    addProjectLayer(0, 99, {0});

    choose(COMP + "out/escaped");
    EXPECT_EQ(saveCompositionArchive(), 0);
    EXPECT_FALSE(fileExists(outside + "/escaped.voc")) << "no archive written outside the home directory";
    choose(COMP + "out/new/escaped");
    EXPECT_EQ(saveCompositionArchive(), 0);
    EXPECT_FALSE(fileExists(outside + "/new")) << "no folder made outside the home directory";
    choose(MOVE + "out/kept");
    EXPECT_EQ(deleteMovementArchive(), 0);
    EXPECT_EQ(readFile(outside + "/kept.vom"), "kept") << "no file removed outside the home directory";
    const std::vector<std::string> errors = hsScriptErrors();
    ASSERT_EQ(errors.size(), 3u);
    for (const std::string& error : errors) {
        EXPECT_NE(error.find("leaves the home directory"), std::string::npos) << error;
        EXPECT_NE(error.find("/out/"), std::string::npos) << "the answer is quoted: " << error;
    }

    choose(COMP + "linked");
    ASSERT_EQ(saveCompositionArchive(), 0);
    struct stat status = {};
    ASSERT_EQ(lstat(composition("linked").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << "the save replaced the link";
    EXPECT_EQ(readFile(outside + "/linked.voc"), "outside");
    EXPECT_EQ(hsScriptErrors().size(), 3u);
    std::remove((outside + "/kept.vom").c_str());
    std::remove((outside + "/linked.voc").c_str());
    rmdir(outside.c_str());
}

// ---- round trips ---------------------------------------------------------------

// 720 / (720 / 169) is 168.99999999999997 and 100 / (100 / 11) is
// 10.999999999999998 in doubles: both come back whole.
TEST_F(ArchiveTest, RatiosComeBackExactInTheSameEffect) {
    Layer* layer = addProjectLayer(0, 99, {0, 11, 99});
    Keyframe* k = keyframeAt(layer, 1);
    k->x = 169;
    k->y = 7;
    keyframeAt(layer, 0)->x = 0;
    choose(MOVE + "m1");
    ASSERT_EQ(saveMovementArchive(layer), 0);
    choose(MOVE + "m1");
    ASSERT_EQ(loadMovementArchive(nullptr, 0), 0);
    Layer* loaded = projectLayerAt(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(keyframeFrames(loaded), (std::vector<int32_t>{0, 11, 99}));
    EXPECT_EQ(keyframeAt(loaded, 1)->x, 169);
    EXPECT_EQ(keyframeAt(loaded, 1)->y, 7);
    EXPECT_EQ(keyframeAt(loaded, 0)->x, 0);  // stored as +infinity
}

// Saved and loaded back at the same frame size and length, every width
// 1..720, height 1..576, position (negative ones too), crop edge, keyframe
// frame within a layer and layer range comes back as it was, from a
// composition and from a movement archive. Keyframe i of the clip layer on
// frames 0..719: frame i, x i - 360, y i % 576 - 288, width i + 1, height
// i % 576 + 1, crop left = right = i, top = bottom = i % 576. Colour layer j
// (1..719 after it): frames j - 1 .. j.
TEST_F(ArchiveTest, EveryValueComesBackExactAtTheSameSize) {
    hostJson["clips"].push_back(clipEntry(0x71, 10, 0, 0, nullptr));
    loadHost();
    effectLength = storedEffectLength = 720;
    constexpr int KEYFRAMES = 720;
    Layer* clip = addProjectLayer(0, 719, {0}, SOURCE_CLIP);
    clip->clipId = 0x71;  // a clip of the host's, so that the crops are kept
    for (int i = 1; i < KEYFRAMES; ++i) insertTestKeyframe(clip, keyframeAt(clip, i - 1), KEYFRAME_TIMED, i);
    for (int i = 0; i < KEYFRAMES; ++i) {
        Keyframe* k = keyframeAt(clip, i);
        k->x = int16_t(i - 360);
        k->y = int16_t(i % 576 - 288);
        k->width = int16_t(i + 1);
        k->height = int16_t(i % 576 + 1);
        k->keepAspect = 0;
        k->crop[0] = k->crop[2] = int16_t(i);
        k->crop[1] = k->crop[3] = int16_t(i % 576);
    }
    for (int j = 1; j < 720; ++j) addProjectLayer(j - 1, j, {j - 1, j});

    auto expectClipLayer = [&](const Layer* loaded) {
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(lstCount(&loaded->keyframes), KEYFRAMES);
        EXPECT_EQ(loaded->startFrame, 0);
        EXPECT_EQ(loaded->endFrame, 719);
        int wrong = 0;
        for (int i = 0; i < KEYFRAMES && wrong < 5; ++i) {
            const Keyframe* k = keyframeAt(loaded, i);
            const std::vector<int> got = {k->frame,   k->x,       k->y,       k->width,  k->height,
                                          k->crop[0], k->crop[1], k->crop[2], k->crop[3]};
            const std::vector<int> want = {i, i - 360, i % 576 - 288, i + 1, i % 576 + 1, i, i % 576, i, i % 576};
            if (got != want) ++wrong;
            EXPECT_EQ(got, want) << "keyframe " << i << ": frame, x, y, width, height, crop";
        }
    };

    choose(COMP + "all");
    ASSERT_EQ(saveCompositionArchive(), 0);
    choose(MOVE + "all");
    ASSERT_EQ(saveMovementArchive(clip), 0);

    choose(COMP + "all");
    ASSERT_EQ(loadCompositionArchive(LOAD_REPLACE_LAYERS), 0);
    ASSERT_EQ(lstCount(&project.layers), 720);
    expectClipLayer(projectLayerAt(0));
    for (int j = 1; j < 720; ++j) {
        const Layer* l = projectLayerAt(j);
        ASSERT_EQ(keyframeFrames(l), (std::vector<int32_t>{j - 1, j}))
            << "layer " << j << " on frames " << l->startFrame << ".." << l->endFrame;
    }

    freeProjectLayers(&project);
    choose(MOVE + "all");
    ASSERT_EQ(loadMovementArchive(nullptr, 0), 0);
    expectClipLayer(projectLayerAt(0));
}

// Only a quotient that the division gives back up to rounding is taken as
// whole; one a little further off, or halfway, still truncates toward zero.
// A movement as a new layer of a 100-frame effect: ratio -> value.
TEST_F(ArchiveTest, TrulyFractionalQuotientsStillTruncate) {
    struct Case {
        double xr, yr, frameRatio, wr, hr;
        int16_t x, y;
        int32_t frame;
        int16_t width, height;
    } cases[] = {
        {720 / 55.5, 576 / 56.0, 100 / 11.0, 720 / 169.0, 576 / 56.0, 55, 56, 11, 169, 56},
        {720 / -55.5, 576 / -56.0, 100 / 33.5, 720 / 100.5, 576 / 1.5, -55, -56, 33, 100, 1},
        {720 / (56 - 1e-6), 576 / -(56 - 1e-6), 100 / (50 - 1e-6), 720 / (2 - 1e-7), 576 / (3 + 1e-7), 55, -55, 49, 1,
         3},
    };
    for (const Case& c : cases) {
        freeProjectLayers(&project);
        clearUndoHistory();
        SCOPED_TRACE(c.x);
        ASSERT_EQ(loadMovement(movementBytes({{1, 2, 2, 0}, {1, c.xr, c.yr, c.frameRatio, c.wr, c.hr}, {1, 2, 2, 1.0}}),
                               nullptr, 0),
                  0);
        const Keyframe* k = keyframeAt(projectLayerAt(0), 1);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->x, c.x);
        EXPECT_EQ(k->y, c.y);
        EXPECT_EQ(k->frame, c.frame);
        EXPECT_EQ(k->width, c.width);
        EXPECT_EQ(k->height, c.height);
    }
}

// Long layers of different lengths, where the saved and loaded lengths
// multiply past 1e9 and a tolerance around a whole quotient is wider than
// the true gap. A keyframe `offset` frames into a layer of `saved` frames,
// saved as a movement and loaded into a layer of `loaded` frames, lands
// trunc(loaded * offset / saved) frames into it, worked out in integers:
TEST_F(ArchiveTest, LongLayersOfOtherLengthsTruncateExactly) {
    struct Case {
        int32_t saved, offset, loaded, landed;
    } cases[] = {
        // 34154 * 29281 = 1,000,063,274 = 34161 * 29275 - 1: one short of 29275.
        {34161, 29281, 34154, 29274},
        // 39888 * 26693 = 1,064,730,384 = 38279 * 27815 - 1: one short of 27815.
        {38279, 26693, 39888, 27814},
        // 60000 * 1650 = 99,000,000 = 30000 * 3300: whole, though the
        // doubles give 3299.9999999999995.
        {30000, 1650, 60000, 3300},
        // 15000 * 3396 = 50,940,000 = 30000 * 1698: whole (1697.9999999999998).
        {30000, 3396, 15000, 1698},
        // the same length: the offset itself.
        {34161, 29281, 34161, 29281},
    };
    effectLength = storedEffectLength = 60100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " of " + std::to_string(c.saved) + " into " + std::to_string(c.loaded));
        EXPECT_EQ(framesMovedInto(c.saved, c.offset, c.loaded),
                  (std::vector<int32_t>{7, 7 + c.landed, 7 + c.loaded - 1}));
    }
}

// The same for a layer's range in a composition saved in a long effect and
// loaded into one of another length, and for a timed frame that applying
// the archive's keyframes repeats onto a longer project layer.
TEST_F(ArchiveTest, LongEffectsOfOtherLengthsTruncateRangesAndRepeatsExactly) {
    effectLength = storedEffectLength = 34161;
    // start 29281, end 34160 (the last frame), a keyframe 2441 frames in
    addProjectLayer(29281, 34160, {29281, 31722, 34160});
    choose(COMP + "long");
    ASSERT_EQ(saveCompositionArchive(), 0);

    freeProjectLayers(&project);
    effectLength = 34154;
    choose(COMP + "long");
    ASSERT_EQ(loadCompositionArchive(LOAD_REPLACE_LAYERS), 0);
    const Layer* loaded = projectLayerAt(0);
    ASSERT_NE(loaded, nullptr);
    // start: 34154 * 29281 = 34161 * 29275 - 1, so 29274.
    // end: 34154 * 34160 = 1,166,700,640 = 34161 * 34153 + 7, so 34153.
    // the keyframe: 2441 of 4880 frames, 4880 now: 29274 + 2441.
    EXPECT_EQ(keyframeFrames(loaded), (std::vector<int32_t>{29274, 29274 + 2441, 34153}));

    // Applied with a repeat in the saving effect: the archive's one layer
    // (0..34160, a keyframe 29281 in) goes onto project layer 1 (0..34160)
    // as it was and again onto layer 2 (0..34153), rescaled: 29274 as above.
    freeProjectLayers(&project);
    effectLength = 34161;
    addProjectLayer(0, 34160, {0, 29281, 34160});
    choose(COMP + "whole");
    ASSERT_EQ(saveCompositionArchive(), 0);
    addProjectLayer(0, 34153, {0});
    hsQueueTextAnswer(HsTextAnswer{0, 1});
    choose(COMP + "whole");
    ASSERT_EQ(loadCompositionArchive(LOAD_APPLY_KEYFRAMES), 0);
    ASSERT_EQ(hsTextQuestions().size(), 1u);
    EXPECT_EQ(keyframeFrames(projectLayerAt(0)), (std::vector<int32_t>{0, 29281, 34160}));
    EXPECT_EQ(keyframeFrames(projectLayerAt(1)), (std::vector<int32_t>{0, 29274, 34153}));
}

// Past 2^26 frames the saved and loaded lengths multiply past 2^52, where
// a double quotient can no longer tell a whole number from one 1/saved
// short of it. A movement archive stores the duration it was saved at, so
// its offsets come back exactly; so do those that applying a composition's
// keyframes repeats onto another layer, whose lengths are both known. Each
// case is one the double maths gets one frame late (a brute-force search
// found them): loaded * offset = saved * (landed + 1) - 1.
struct LongLength {
    int32_t saved, offset, loaded, landed;
};
const LongLength PAST_2_TO_26[] = {
    // 104334161 * 109310548 = 11,404,824,314,030,228 = 115783917 * 98500937 - 1
    {115783917, 109310548, 104334161, 98500936},
    // 131155516 * 93439118 = 12,255,055,735,874,888 = 95254187 * 128656347 - 1: loaded longer than saved
    {95254187, 93439118, 131155516, 128656346},
    // 69050171 * 69232283 = 4,780,500,979,870,393 = 70234342 * 68065007 - 1: just past 2^26
    {70234342, 69232283, 69050171, 68065006},
    // the same length: the offset itself
    {115783917, 109310548, 115783917, 109310548},
};

TEST_F(ArchiveTest, MovementOffsetsPastAnyRealisticLengthScaleInIntegers) {
    effectLength = storedEffectLength = 131155516 + 10;
    for (const LongLength& c : PAST_2_TO_26) {
        SCOPED_TRACE(std::to_string(c.offset) + " of " + std::to_string(c.saved) + " into " + std::to_string(c.loaded));
        EXPECT_EQ(framesMovedInto(c.saved, c.offset, c.loaded),
                  (std::vector<int32_t>{7, 7 + c.landed, 7 + c.loaded - 1}));
        EXPECT_EQ(u32At(readFile(movement("long")), M_DURATION), uint32_t(c.saved));
    }
}

TEST_F(ArchiveTest, RepeatedKeyframesPastAnyRealisticLengthScaleInIntegers) {
    effectLength = storedEffectLength = 131155516 + 10;
    for (const LongLength& c : PAST_2_TO_26) {
        SCOPED_TRACE(std::to_string(c.offset) + " of " + std::to_string(c.saved) + " into " + std::to_string(c.loaded));
        freeProjectLayers(&project);
        clearUndoHistory();
        addProjectLayer(0, c.saved - 1, {0, c.offset, c.saved - 1});
        choose(COMP + "long");
        ASSERT_EQ(saveCompositionArchive(), 0);
        addProjectLayer(3, 3 + c.loaded - 1, {3});
        hsQueueTextAnswer(HsTextAnswer{0, 1});
        choose(COMP + "long");
        ASSERT_EQ(loadCompositionArchive(LOAD_APPLY_KEYFRAMES), 0);
        EXPECT_EQ(keyframeFrames(projectLayerAt(0)), (std::vector<int32_t>{0, c.offset, c.saved - 1}));
        EXPECT_EQ(keyframeFrames(projectLayerAt(1)), (std::vector<int32_t>{3, 3 + c.landed, 3 + c.loaded - 1}));
    }
}

// A movement archive whose stored duration does not go with its ratios
// (made by hand) is read as before, its ratios divided in doubles: a frame
// ratio of 100 / 33.5 over a stored duration of 100 lands 33 frames into
// the new 100-frame layer, and 2.0 over a duration it does not divide
// (0, 7, 2^32 - 1) lands halfway.
TEST_F(ArchiveTest, MovementRatiosNotOfTheStoredDurationDivideAsBefore) {
    struct Case {
        uint32_t duration;
        double ratio;
        int32_t frame;
    } cases[] = {{100, 100 / 33.5, 33}, {0, 2.0, 50}, {7, 2.0, 50}, {UINT32_MAX, 2.0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        freeProjectLayers(&project);
        clearUndoHistory();
        FileBytes b(0);
        b.data = movementBytes({{1, 2, 2, 0}, {1, 2, 2, c.ratio}, {1, 2, 2, 1.0}});
        b.u32(M_DURATION, c.duration);
        ASSERT_EQ(loadMovement(b.data, nullptr, 0), 0);
        EXPECT_EQ(keyframeFrames(projectLayerAt(0)), (std::vector<int32_t>{0, c.frame, 99}));
    }
}

TEST_F(ArchiveTest, CompositionFitsAnotherFrameSizeAndLength) {
    Layer* layer = layerWithKeyframe(25, 99, 360, 288, 200, 150);
    insertTestKeyframe(layer, keyframeAt(layer, 0), KEYFRAME_TIMED, 62);
    insertTestKeyframe(layer, keyframeAt(layer, 1), KEYFRAME_TIMED, 99);
    choose(COMP + "a1");
    ASSERT_EQ(saveCompositionArchive(), 0);
    freeProjectLayers(&project);
    frameWidth = 1440;
    frameHeight = 1152;
    effectLength = 200;
    choose(COMP + "a1");
    ASSERT_EQ(loadCompositionArchive(LOAD_REPLACE_LAYERS), 0);
    Layer* loaded = projectLayerAt(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->startFrame, 50);
    EXPECT_EQ(loaded->endFrame, 198);  // 200 / (100 / 99)
    EXPECT_EQ(keyframeAt(loaded, 0)->x, 720);
    EXPECT_EQ(keyframeAt(loaded, 0)->width, 400);
    EXPECT_EQ(keyframeAt(loaded, 0)->height, 300);
    // 37 frames into a 75-frame layer, 149 frames long now: 73.
    EXPECT_EQ(keyframeFrames(loaded), (std::vector<int32_t>{50, 50 + int32_t(149.0 / (75.0 / 37)), 198}));
    EXPECT_EQ(editorState.currentLayer, loaded);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(loaded, 0));
    EXPECT_EQ(editorState.currentFrame, 50);
    EXPECT_EQ(editorState.projectModified, 1u);
}

// ---- range table ---------------------------------------------------------------

TEST_F(ArchiveTest, RangeRatiosBecomeFramesHeldToTheEffect) {
    struct Case {
        double r1, r2;
        int32_t start, end;
    } cases[] = {
        {4.0, 100.0 / 99, 25, 99},
        {2.0, 2.0, 50, 51},
        {0.5, 0.5, 98, 99},
        {0.0, 0.0, 0, 1},
        {0.0, 0.5, 0, 99},
        {-3.0, 1.25, 0, 80},
        {std::numeric_limits<double>::infinity(), 2.0, 0, 50},
    };
    for (const Case& c : cases) {
        freeProjectLayers(&project);
        clearUndoHistory();
        ASSERT_EQ(loadComposition(compositionBytes({{c.r1, c.r2, {{1, 2.0, 2.0, 0.0}, {1, 2.0, 2.0, 1.0}}}}),
                                  LOAD_REPLACE_LAYERS),
                  0)
            << c.r1 << " " << c.r2;
        Layer* l = projectLayerAt(0);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->startFrame, c.start) << c.r1;
        EXPECT_EQ(l->endFrame, c.end) << c.r2;
        EXPECT_EQ(keyframeFrames(l), (std::vector<int32_t>{c.start, c.end}));
    }
}

TEST_F(ArchiveTest, TimedFramesScaleToTheLayersDuration) {
    // 50 frames after the start of a 100-frame layer: 20 after the start of a 40-frame one.
    Layer* target = addProjectLayer(10, 49, {10});
    ASSERT_EQ(loadMovement(movementBytes({{1, 2, 2, 0}, {1, 2, 2, 2.0}, {1, 2, 2, 1.0}}), target, 1), 0);
    EXPECT_EQ(keyframeFrames(target), (std::vector<int32_t>{10, 30, 49}));
}

// ---- composition modes ----------------------------------------------------------

TEST_F(ArchiveTest, ReplaceAppendAndApplyModes) {
    const std::string two =
        compositionBytes({{4.0, 100.0 / 99, {{1, 720.0 / 100, 2.0, 0.0}}, 0x11111111},
                          {0.0, 2.0, {{1, 2.0, 2.0, 0.0}, {2, 2.0, 2.0, 0.0}, {1, 2, 2, 1.0}}, 0x22222222}});
    Layer* own = layerWithKeyframe(0, 99, 5, 5, 100, 100);
    own->colour = 0x99999999;
    ASSERT_EQ(loadComposition(two, LOAD_APPEND_LAYERS), 0);
    ASSERT_EQ(lstCount(&project.layers), 3);
    EXPECT_EQ(projectLayerAt(0), own);  // the archive's layers go below, in order
    EXPECT_EQ(projectLayerAt(1)->colour, 0x11111111u);
    EXPECT_EQ(projectLayerAt(2)->colour, 0x22222222u);
    EXPECT_EQ(project.background.colour, 0x12345678u);
    EXPECT_EQ(project.background.fit, uint32_t(FIT_STRETCH));
    EXPECT_EQ(project.background.pan[1], 20);

    ASSERT_EQ(loadComposition(two, LOAD_REPLACE_LAYERS), 0);
    ASSERT_EQ(lstCount(&project.layers), 2);
    EXPECT_EQ(projectLayerAt(0)->colour, 0x11111111u);
    EXPECT_EQ(projectLayerAt(0)->uniqueId, 0u);
    EXPECT_EQ(projectLayerAt(0)->trackingInterval, 1);
    EXPECT_EQ(projectLayerAt(0)->trackingSmoothing, 2);
    EXPECT_EQ(projectLayerAt(0)->trackingLastFrame, 99);
    EXPECT_EQ(projectLayerAt(0)->trackingRegion[0], -1);
    EXPECT_EQ(projectLayerAt(0)->showPictureOnCanvas, 1u);
    EXPECT_EQ(keyframeAt(projectLayerAt(0), 0)->x, 100);
    EXPECT_EQ(undoCount(), 2u);
}

TEST_F(ArchiveTest, ApplyModeKeepsLayersAndDropsCrops) {
    Layer* a = layerWithKeyframe(10, 49, 5, 5, 100, 100);
    a->colour = 0x99999999;
    Layer* b = layerWithKeyframe(0, 99, 5, 5, 100, 100);
    Layer* c = layerWithKeyframe(0, 99, 5, 5, 100, 100);
    std::string bytes =
        compositionBytes({{0.0, 0.0, {{1, 2.0, 2.0, 0.0}, {2, 3.0, 3.0, 0.0}, {1, 4.0, 4.0, 2.0}, {1, 2, 2, 1.0}}},
                          {0.0, 0.0, {{1, 8.0, 8.0, 0.0}}},
                          {0.0, 0.0, {{1, 9.0, 9.0, 0.0}}},
                          {0.0, 0.0, {{1, 10.0, 10.0, 0.0}}}});
    // a crop on the first keyframe of the first archive layer
    FileBytes patched(0);
    patched.data = bytes;
    const size_t firstKeyframe = C_FIRST_LAYER + SETTINGS_BYTES + E_KEYFRAMES;
    for (int e = 0; e < 4; ++e) patched.f64(firstKeyframe + K_CROP + 8 * e, 0.0);
    ASSERT_EQ(loadComposition(patched.data, LOAD_APPLY_KEYFRAMES), 0);
    ASSERT_EQ(lstCount(&project.layers), 3);  // more archive layers than project layers: the first 3
    EXPECT_EQ(projectLayerAt(0), a);
    EXPECT_EQ(a->colour, 0x99999999u);  // the project layer's look and range stay
    EXPECT_EQ(a->startFrame, 10);
    EXPECT_EQ(keyframeFrames(a), (std::vector<int32_t>{10, -1, 30, 49}));
    EXPECT_EQ(keyframeAt(a, 0)->crop[0], -1);
    EXPECT_EQ(keyframeAt(a, 1)->x, 240);
    EXPECT_EQ(keyframeAt(a, 1)->width, 0);  // a path keyframe takes its position only
    EXPECT_EQ(keyframeAt(b, 0)->x, 90);
    EXPECT_EQ(keyframeAt(c, 0)->x, 80);
    EXPECT_TRUE(hsTextQuestions().empty());  // N > M asks nothing
    ASSERT_FALSE(hsMeters().empty());
    HsMeter meter = hsMeters().back();
    EXPECT_EQ(meter.title, "Applying keyframes");
    EXPECT_EQ(meter.steps, 6u);
    EXPECT_EQ(meter.step, 6u);
    EXPECT_EQ(meter.flags, 6u);
    EXPECT_FALSE(meter.open);
}

TEST_F(ArchiveTest, ApplyModeRepeatsArchiveLayersWhenAsked) {
    for (int i = 0; i < 5; ++i) layerWithKeyframe(0, 99 - 20 * (i / 3), 5, 5, 100, 100);
    // layers 4 and 5 run 0..79
    std::string two = compositionBytes({{0.0, 0.0, {{1, 720.0 / 100, 2.0, 0.0}, {1, 2, 2, 2.0}, {1, 2, 2, 1.0}}},
                                        {0.0, 0.0, {{1, 720.0 / 200, 2.0, 0.0}}}});
    hsQueueTextAnswer(HsTextAnswer{0, 1});
    ASSERT_EQ(loadComposition(two, LOAD_APPLY_KEYFRAMES), 0);
    ASSERT_EQ(hsTextQuestions().size(), 1u);
    EXPECT_EQ(hsTextQuestions()[0].flags, 0x43u);
    EXPECT_NE(hsTextQuestions()[0].text.find("2 layers and the effect 5"), std::string::npos);
    std::vector<int16_t> xs;
    for (int i = 0; i < 5; ++i) xs.push_back(keyframeAt(projectLayerAt(i), 0)->x);
    EXPECT_EQ(xs, (std::vector<int16_t>{100, 200, 100, 200, 100}));
    EXPECT_EQ(keyframeFrames(projectLayerAt(2)), (std::vector<int32_t>{0, 50, 99}));
    // 50 of 100 frames becomes 40 of 80.
    EXPECT_EQ(keyframeFrames(projectLayerAt(4)), (std::vector<int32_t>{0, 40, 79}));

    // Declined: the layers beyond the archive's keep their keyframes.
    Keyframe* kept = keyframeAt(projectLayerAt(3), 0);
    kept->x = 7;
    hsQueueTextAnswer(HsTextAnswer{0, 2});
    ASSERT_EQ(loadComposition(two, LOAD_APPLY_KEYFRAMES), 0);
    EXPECT_EQ(keyframeAt(projectLayerAt(3), 0), kept);
    EXPECT_EQ(kept->x, 7);
}

// ---- movement modes -------------------------------------------------------------

TEST_F(ArchiveTest, MovementAsNewLayerSpansTheEffectAtTheBottom) {
    Layer* own = layerWithKeyframe(10, 20, 5, 5, 100, 100);
    ASSERT_EQ(loadMovement(movementBytes({{1, 2.0, 2.0, 0.0}, {1, 2, 2, 1.0}}), own, 0), 0);
    ASSERT_EQ(lstCount(&project.layers), 2);
    Layer* loaded = projectLayerAt(1);
    EXPECT_EQ(loaded->startFrame, 0);
    EXPECT_EQ(loaded->endFrame, 99);
    EXPECT_EQ(loaded->colour, 0x80808080u);
    EXPECT_EQ(editorState.currentLayer, loaded);
    EXPECT_EQ(keyframeFrames(own), (std::vector<int32_t>{10}));
    HsMeter meter = hsMeters().back();
    EXPECT_EQ(meter.title, "Loading movement");
    EXPECT_EQ(meter.steps, 2u);
    EXPECT_EQ(meter.step, 2u);
    EXPECT_FALSE(meter.open);
    EXPECT_EQ(meter.width, 2 * vgConvertWidth(4) + vgTextLength(u""));
}

TEST_F(ArchiveTest, MovementIntoALayerReplacesItsKeyframesOnly) {
    Layer* own = layerWithKeyframe(10, 49, 5, 5, 100, 100);
    own->colour = 0x99999999;
    ASSERT_EQ(loadMovement(movementBytes({{1, 2.0, 2.0, 0.0}, {2, 4.0, 4.0, 0}, {1, 2, 2, 1.0}}), own, 1), 0);
    ASSERT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(own->colour, 0x99999999u);
    EXPECT_EQ(keyframeFrames(own), (std::vector<int32_t>{10, -1, 49}));
    EXPECT_EQ(keyframeAt(own, 1)->x, 180);
    EXPECT_EQ(editorState.currentLayer, own);
    EXPECT_EQ(editorState.currentKeyframe, keyframeAt(own, 0));
    HsMeter meter = hsMeters().back();
    EXPECT_EQ(meter.title, "Loading movement into the layer");
    EXPECT_EQ(meter.steps, 6u);
    EXPECT_EQ(meter.step, 6u);
    EXPECT_EQ(undoCount(), 1u);
}

// Loaded into a much shorter layer, a movement's keyframes on neighbouring
// frames land on one frame: one goes, and the straight stretch it ended
// becomes a curve through the path keyframe after it, so the path builds.
TEST_F(ArchiveTest, MovementIntoAShorterLayerKeepsTheKeyframeRules) {
    Layer* source = addDescribedLayer(0, 99, "T0s T1 P T99");
    choose(MOVE + "merged");
    ASSERT_EQ(saveMovementArchive(source), 0);
    Layer* target = addDescribedLayer(10, 14, "T10 T14");
    choose(MOVE + "merged");
    ASSERT_EQ(loadMovementArchive(target, 1), 0);
    EXPECT_EQ(describeKeyframes(target), "T10 P T14");
    EXPECT_EQ(brokenKeyframeRule(target, 100), "");
    rebuildLayerPath(target);
    ASSERT_NE(target->motionPath, nullptr);
    EXPECT_NE(target->motionPath->fieldX, nullptr) << "the path was built";
}

// ---- formats of older versions ---------------------------------------------------

// Drops the fields a format of `version` does not have from a block of 41.
std::string settingsOfVersion(const std::string& block41, uint32_t version) {
    struct Optional {
        size_t offset;
        uint32_t since;
    } fields[] = {{S_SCREEN_BLEND, 2},     {S_SHADOW_USES_OPACITY, 4}, {S_RESERVED, 3},
                  {S_SHADOW_SOFTNESS, 3},  {S_FILTER_OUTSIDE, 41},     {S_TINT, 41},
                  {S_FILTER_STRENGTH, 40}, {S_FILTER_KIND, 40}};
    std::string out = block41;
    for (const Optional& f : fields)  // from the end, so that offsets stay those of 41
        if (version < f.since) out.erase(f.offset, 4);
    return out;
}

TEST_F(ArchiveTest, OlderFormatsGetTheirDefaults) {
    struct Case {
        uint32_t version;
        int32_t filterKind, filterStrength;
        bool whiteTint;
        uint32_t shadowSoftness, shadowUsesOpacity, screenBlend;
    } cases[] = {
        {1, FILTER_MOSAIC, 40, true, 7, 1, 0}, {2, FILTER_MOSAIC, 40, true, 7, 1, 1},
        {3, FILTER_MOSAIC, 40, true, 9, 1, 1}, {39, FILTER_MOSAIC, 40, true, 9, 0, 1},
        {40, FILTER_BLUR, 70, true, 9, 0, 1},  {41, FILTER_BLUR, 70, false, 9, 0, 1},
    };
    FileBytes block(SETTINGS_BYTES);
    putSettings(block, 0, 0x80808080);
    block.u32(S_SCREEN_BLEND, 1);
    block.u32(S_BORDER_ON, 1);  // a screen blend clears it
    for (const Case& c : cases) {
        freeProjectLayers(&project);
        ASSERT_EQ(loadMovement(movementBytes({{1, 2, 2, 0}}, c.version, settingsOfVersion(block.data, c.version)),
                               nullptr, 0),
                  0)
            << c.version;
        Layer* l = projectLayerAt(0);
        EXPECT_EQ(l->filterKind, c.filterKind) << c.version;
        EXPECT_EQ(l->filterStrength, c.filterStrength) << c.version;
        EXPECT_EQ(l->tintColour == vgRGB2YUV(0xFFFFFFFF), c.whiteTint) << c.version;
        EXPECT_EQ(l->filterOutside, c.whiteTint ? 0u : 1u) << c.version;
        EXPECT_EQ(l->style.softness.shadow, c.shadowSoftness) << c.version;
        EXPECT_EQ(l->style.shadow.usesOpacity, c.shadowUsesOpacity) << c.version;
        EXPECT_EQ(l->style.screenBlend, c.screenBlend) << c.version;
        EXPECT_EQ(l->style.border.on, c.screenBlend ? 0u : 1u) << c.version;
        EXPECT_EQ(l->textSizeRelative, 0u);
        EXPECT_EQ(l->text[0], u'H') << c.version;
    }
}

TEST_F(ArchiveTest, FixUpsOfLoadedSettings) {
    FileBytes block(SETTINGS_BYTES);
    putSettings(block, 0, 0x80808080);
    block.u32(S_BORDER_ON, 1);
    block.u32(S_BORDER_WIDTH, 0);
    block.u32(S_SHADOW_ON, 1);
    block.u32(S_SHADOW_DISTANCE, 0);
    block.u32(S_FILTER_STRENGTH, 1000);
    block.fill(S_TEXT, 402, 'A');   // no NUL in the stored text
    block.fill(S_STILL, 112, 'p');  // nor in the picture's path
    ASSERT_EQ(loadMovement(movementBytes({{1, 2, 2, 0}}, 41, block.data), nullptr, 0), 0);
    Layer* l = projectLayerAt(0);
    EXPECT_EQ(l->style.border.width, 1u);
    EXPECT_EQ(l->style.shadow.distance, 1u);
    EXPECT_EQ(l->filterStrength, 100);
    EXPECT_EQ(l->text[LAYER_TEXT_LENGTH - 1], 0);
    EXPECT_EQ(l->text[LAYER_TEXT_LENGTH - 2], u'\x4141');
    EXPECT_EQ(l->still.bytes[TEXTURE_PREFS_SIZE - 1], 0);
}

// ---- refusals --------------------------------------------------------------------

struct ProjectPicture {
    int layers;
    size_t undo;
    Layer* currentLayer;
    Keyframe* currentKeyframe;
    uint32_t backgroundColour, modified;
    std::vector<int32_t> frames;
};

ProjectPicture pictureOfProject() {
    return {lstCount(&project.layers),        undoCount(),
            editorState.currentLayer,         editorState.currentKeyframe,
            project.background.colour,        editorState.projectModified,
            keyframeFrames(projectLayerAt(0))};
}

void expectUnchanged(const ProjectPicture& before, const std::string& what) {
    ProjectPicture now = pictureOfProject();
    EXPECT_EQ(now.layers, before.layers) << what;
    EXPECT_EQ(now.undo, before.undo) << what;
    EXPECT_EQ(now.currentLayer, before.currentLayer) << what;
    EXPECT_EQ(now.currentKeyframe, before.currentKeyframe) << what;
    EXPECT_EQ(now.backgroundColour, before.backgroundColour) << what;
    EXPECT_EQ(now.modified, before.modified) << what;
    EXPECT_EQ(now.frames, before.frames) << what;
}

TEST_F(ArchiveTest, TruncatedArchivesAreRefusedAtEveryLengthWithNothingChanged) {
    Layer* own = layerWithKeyframe(10, 49, 5, 5, 100, 100);
    editorState.currentLayer = own;
    editorState.currentKeyframe = keyframeAt(own, 0);
    const std::string comp = compositionBytes({{4.0, 2.0, {{1, 2, 2, 0}, {1, 2, 2, 1.0}}}});
    const std::string move = movementBytes({{1, 2, 2, 0}, {1, 2, 2, 1.0}});
    const ProjectPicture before = pictureOfProject();
    for (size_t length = 0; length < comp.size(); ++length) {
        for (int mode : {1, 2, 3}) {
            ASSERT_EQ(loadComposition(comp.substr(0, length), mode), -1) << length;
        }
        if (length % 97 == 0) expectUnchanged(before, "composition " + std::to_string(length));
    }
    for (size_t length = 0; length < move.size(); ++length) {
        ASSERT_EQ(loadMovement(move.substr(0, length), own, 1), -1) << length;
        ASSERT_EQ(loadMovement(move.substr(0, length), own, 0), -1) << length;
    }
    expectUnchanged(before, "all");
    for (const HsMeter& m : hsMeters()) EXPECT_FALSE(m.open);
    EXPECT_EQ(loadComposition(comp, 1), 0);  // whole, it loads
}

TEST_F(ArchiveTest, HostileValuesAreRefusedWithNothingChanged) {
    Layer* own = layerWithKeyframe(10, 49, 5, 5, 100, 100);
    editorState.currentLayer = own;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::string bytes;
        int lastMode = 3;  // mode 3 takes the project layers' ranges
    } cases[] = {
        {"NaN x", compositionBytes({{0, 0, {{1, nan, 2, 0}}}})},
        {"x ratio 0", compositionBytes({{0, 0, {{1, 0.0, 2, 0}}}})},
        {"x beyond 16 bits", compositionBytes({{0, 0, {{1, 1e-5, 2, 0}}}})},
        {"NaN frame", compositionBytes({{0, 0, {{1, 2, 2, nan}}}})},
        {"infinite frame", compositionBytes({{0, 0, {{1, 2, 2, inf}}}})},
        {"NaN range", compositionBytes({{nan, 2.0, {{1, 2, 2, 0}}}})},
        {"start after end", compositionBytes({{0.5, 4.0, {{1, 2, 2, 0}, {1, 2, 2, 1.0}}}}), 2},
        {"frames out of order",
         compositionBytes({{0, 0, {{1, 2, 2, 0}, {1, 2, 2, 1.5}, {1, 2, 2, 3.0}, {1, 2, 2, 1.0}}}})},
        {"no keyframe", compositionBytes({{0, 0, {}}})},
        {"unknown kind", compositionBytes({{0, 0, {{7, 2, 2, 0}}}})},
        {"huge layer count",
         [] {
             std::string b = compositionBytes({{0, 0, {{1, 2, 2, 0}}}});
             FileBytes p(0);
             p.data = b;
             p.u32(C_LAYER_COUNT, 0xFFFFFFFFu);
             return p.data;
         }()},
    };
    const ProjectPicture before = pictureOfProject();
    for (const Case& c : cases) {
        for (int mode = 1; mode <= c.lastMode; ++mode)
            EXPECT_EQ(loadComposition(c.bytes, mode), -1) << c.what << " mode " << mode;
        expectUnchanged(before, c.what);
    }
    EXPECT_EQ(loadMovement(movementBytes({{1, 2, nan, 0}}), own, 1), -1);
    EXPECT_EQ(loadMovement(movementBytes({}), own, 0), -1);
    expectUnchanged(before, "movement");
}

TEST_F(ArchiveTest, ReadOnlyArchiveLoadsAndMissingOneFails) {
    writeFile(composition("ro"), compositionBytes({{0, 0, {{1, 2, 2, 0}}}}));
    ::chmod(composition("ro").c_str(), 0444);
    choose(COMP + "ro");
    EXPECT_EQ(loadCompositionArchive(LOAD_REPLACE_LAYERS), 0);
    EXPECT_EQ(lstCount(&project.layers), 1);
    choose(COMP + "missing");
    EXPECT_EQ(loadCompositionArchive(LOAD_REPLACE_LAYERS), -1);
    EXPECT_EQ(loadCompositionArchive(LOAD_REPLACE_LAYERS), 0);  // cancelled
    hsFailCall("vreqFileRequest", 1);
    EXPECT_EQ(loadMovementArchive(nullptr, 0), -1);
    auto asked = hsFileQuestions();
    EXPECT_EQ(asked[0].title, "Load archive");
    EXPECT_EQ(asked[0].mode, 1u);
    EXPECT_EQ(asked[0].secondSize, 2000u);
}

TEST_F(ArchiveTest, RunningOutOfMemoryWhileLoadingChangesNothing) {
    const std::string comp = compositionBytes({{4.0, 2.0, {{1, 2, 2, 0}, {1, 2, 2, 1.0}}}, {0, 0, {{1, 2, 2, 0}}}});
    for (int mode : {1, 2, 3}) {
        clearUndoHistory();
        freeProjectLayers(&project);
        editorState = EditorState{};
        project.background.colour = 0;
        Layer* own = layerWithKeyframe(10, 49, 5, 5, 100, 100);
        editorState.currentLayer = own;
        const ProjectPicture before = pictureOfProject();
        int nth = 1;
        for (; nth < 40; ++nth) {
            failNthRecordAllocation(nth);
            int result = loadComposition(comp, mode);
            failNthRecordAllocation(0);
            if (result == 0) break;  // the allocations ran out before the nth
            expectUnchanged(before, "mode " + std::to_string(mode) + " allocation " + std::to_string(nth));
        }
        EXPECT_LT(nth, 40) << mode;
    }
}

TEST_F(ArchiveTest, StorageVideoBackgroundOutsideALongEffectBecomesGreen) {
    ASSERT_EQ(loadComposition(compositionBytes({{0, 0, {{1, 2, 2, 0}}}}, BACKGROUND_STORYBOARD), 1), 0);
    EXPECT_EQ(project.background.kind, uint32_t(BACKGROUND_COLOUR));
    EXPECT_EQ(project.background.colour, vgRGB2YUV(0x00FF00FF));
    EXPECT_EQ(project.background.fit, uint32_t(FIT_STRETCH));  // fit, zoom and pan stay
    // A still background whose picture is missing falls back.
    ASSERT_EQ(loadComposition(compositionBytes({{0, 0, {{1, 2, 2, 0}}}}, BACKGROUND_STILL), 1), 0);
    EXPECT_EQ(project.background.kind, uint32_t(BACKGROUND_COLOUR));
    EXPECT_EQ(project.background.fit, uint32_t(FIT_COVER));
    EXPECT_EQ(project.background.pan[0], -1);
}

// ---- files that are not what they seem ----------------------------------------------

// An archive that is a link to a file outside the home directory is not
// loaded: the requester refuses the answer as one that climbs out (as a
// picture answer is refused), and the project keeps its layers. A link to
// an archive inside the home loads.
TEST_F(ArchiveTest, AnArchiveLinkLeadingOutOfTheHomeIsNotLoaded) {
    const std::string outside = home + "-outside";
    makeFolders(outside);
    const std::string archive = compositionBytes({{4.0, 2.0, {{1, 2.0, 2.0, 0.0}, {1, 2.0, 2.0, 1.0}}}});
    writeFile(outside + "/c.voc", archive);
    writeFile(outside + "/m.vom", movementBytes({{1, 2, 2, 0}, {1, 2, 2, 1.0}}));
    ASSERT_EQ(symlink((outside + "/c.voc").c_str(), composition("linked").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/m.vom").c_str(), movement("linked").c_str()), 0);
    Layer* layer = addProjectLayer(0, 99, {0});

    choose(COMP + "linked");
    EXPECT_EQ(loadCompositionArchive(LOAD_APPEND_LAYERS), 0);
    choose(MOVE + "linked");
    EXPECT_EQ(loadMovementArchive(layer, 0), 0);
    EXPECT_EQ(lstCount(&project.layers), 1) << "nothing loaded";
    EXPECT_EQ(lstCount(&layer->keyframes), 1);
    const std::vector<std::string> errors = hsScriptErrors();
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors)
        EXPECT_NE(error.find("linked\" leaves the home directory"), std::string::npos) << error;

    makeFolders(homePath("/kept"));
    writeFile(homePath("/kept/c.voc"), archive);
    ASSERT_EQ(symlink(homePath("/kept/c.voc").c_str(), composition("near").c_str()), 0);
    choose(COMP + "near");
    EXPECT_EQ(loadCompositionArchive(LOAD_APPEND_LAYERS), 0);
    EXPECT_EQ(lstCount(&project.layers), 2) << "a link inside the home loads";
    EXPECT_EQ(hsScriptErrors().size(), 2u);
    std::filesystem::remove_all(outside);
}

// Another process swaps the chosen archive, or its whole folder, for a link
// after the requester checked the answer and before the plug-in uses it:
// the requester's observer stands in for that process at that moment. A
// load reads nothing from outside the home and a delete removes nothing
// there (nor the requester the name file of the same name); a swap for a
// link that stays inside the home still loads.
struct SwapAfterTheCheck {
    const char* name;
    bool movement;     // a movement archive, else a composition
    bool remove;       // a delete, else a load (as a new layer, or appended)
    bool wholeFolder;  // the archive folder is swapped, else the archive file
    bool staysInHome;  // the link leads to a folder inside the home
};
inline void PrintTo(const SwapAfterTheCheck& c, std::ostream* os) { *os << c.name; }

class ArchiveSwappedAfterTheCheck : public ArchiveTest, public ::testing::WithParamInterface<SwapAfterTheCheck> {};

TEST_P(ArchiveSwappedAfterTheCheck, LeadsNoLoadOrDeleteOutOfTheHome) {
    const SwapAfterTheCheck& c = GetParam();
    const std::string folder = homePath(c.movement ? MOVE : COMP);
    const std::string extension = c.movement ? ".vom" : ".voc";
    const std::string archive = c.movement ? movementBytes({{1, 2, 2, 0}, {1, 2, 2, 1.0}})
                                           : compositionBytes({{4.0, 2.0, {{1, 2.0, 2.0, 0.0}, {1, 2.0, 2.0, 1.0}}}});
    const std::string elsewhere = c.staysInHome ? homePath("/elsewhere") : home + "-outside";
    makeFolders(elsewhere);
    writeFile(elsewhere + "/in" + extension, archive);
    writeFile(elsewhere + "/in.ucn", "name");
    writeFile(folder + "in" + extension, archive);
    writeFile(folder + "in.ucn", "name");
    const std::string swappedFolder = folder.substr(0, folder.size() - 1);
    hsSetFileAnswerObserver([&](const std::string& path) {
        EXPECT_EQ(path, folder + "in");
        if (c.wholeFolder) {
            ASSERT_EQ(std::rename(swappedFolder.c_str(), (swappedFolder + "-was").c_str()), 0);
            ASSERT_EQ(symlink(elsewhere.c_str(), swappedFolder.c_str()), 0);
        } else {
            ASSERT_EQ(std::remove((path + extension).c_str()), 0);
            ASSERT_EQ(symlink((elsewhere + "/in" + extension).c_str(), (path + extension).c_str()), 0);
        }
    });
    addProjectLayer(0, 99, {0});
    const ProjectPicture before = pictureOfProject();
    choose(c.movement ? MOVE + "in" : COMP + "in");
    int result = 0;
    if (c.remove) result = c.movement ? deleteMovementArchive() : deleteCompositionArchive();
    else result = c.movement ? loadMovementArchive(nullptr, 0) : loadCompositionArchive(LOAD_APPEND_LAYERS);
    hsSetFileAnswerObserver(nullptr);
    EXPECT_TRUE(hsScriptErrors().empty()) << "the answer passed the requester's check";

    if (c.remove) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(fileExists(elsewhere + "/in" + extension), !c.staysInHome) << "the archive it led to";
        EXPECT_EQ(fileExists(elsewhere + "/in.ucn"), !c.staysInHome || !c.wholeFolder) << "its name file";
    } else if (c.staysInHome) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(lstCount(&project.layers), 2) << "a link inside the home loads";
    } else {
        EXPECT_EQ(result, -1);
        expectUnchanged(before, "nothing loaded from outside the home");
    }
    if (c.wholeFolder) {
        ASSERT_EQ(std::remove(swappedFolder.c_str()), 0);
        ASSERT_EQ(std::rename((swappedFolder + "-was").c_str(), swappedFolder.c_str()), 0);
    }
    std::filesystem::remove_all(elsewhere);
}

const SwapAfterTheCheck SWAPS[] = {
    {"CompositionLoadFile", false, false, false, false},
    {"CompositionLoadFolder", false, false, true, false},
    {"MovementLoadFile", true, false, false, false},
    {"MovementLoadFolder", true, false, true, false},
    {"CompositionDeleteFolder", false, true, true, false},
    {"MovementDeleteFolder", true, true, true, false},
    // A link in the archive's place is removed itself, never what it leads to.
    {"MovementDeleteFile", true, true, false, false},
    {"CompositionLoadFileInsideTheHome", false, false, false, true},
    {"MovementLoadFolderInsideTheHome", true, false, true, true},
    {"CompositionDeleteFolderInsideTheHome", false, true, true, true},
};
INSTANTIATE_TEST_SUITE_P(Archives, ArchiveSwappedAfterTheCheck, ::testing::ValuesIn(SWAPS),
                         [](const ::testing::TestParamInfo<SwapAfterTheCheck>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

struct NotAFile {
    const char* name;
    std::function<std::string(const std::string& path)> make;  // makes it at the path; the path read
};
inline void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

// What may stand in the place of a file: a FIFO (whose open would wait for
// a writer for good), a folder, a device.
const NotAFile NOT_FILES[] = {
    {"Fifo",
     [](const std::string& path) {
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
     }},
    {"Folder",
     [](const std::string& path) {
         makeFolders(path);
         return path;
     }},
    {"Device", [](const std::string&) { return std::string("/dev/null"); }},
};

class ArchiveNotAFile : public ArchiveTest, public ::testing::WithParamInterface<NotAFile> {};

// An archive that is not a regular file is refused at once, with an error
// record saying so, and the project is unchanged.
TEST_P(ArchiveNotAFile, IsRefusedWithoutWaitingAndLoadsNothing) {
    Layer* layer = addProjectLayer(0, 99, {0});
    const std::string compositionPath = GetParam().make(composition("odd"));
    const std::string movementPath = GetParam().make(movement("odd"));
    int loaded = 0, moved = 0;
    EXPECT_TRUE(endsWithoutWaitingOnFifo(compositionPath, [&] {
        loaded = loadCompositionArchiveFile(compositionPath.c_str(), LOAD_APPEND_LAYERS);
    })) << "the load waited on the FIFO";
    EXPECT_TRUE(endsWithoutWaitingOnFifo(movementPath, [&] {
        moved = loadMovementArchiveFile(movementPath.c_str(), layer, 0);
    })) << "the load waited on the FIFO";
    EXPECT_EQ(loaded, -1);
    EXPECT_EQ(moved, -1);
    EXPECT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(lstCount(&layer->keyframes), 1);
    const std::vector<HsLogRecord> records = hsLogRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const HsLogRecord& record : records) {
        EXPECT_EQ(record.level, LOG_LEVEL_ERROR);
        EXPECT_EQ(record.text, "the archive is not a regular file");
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveNotAFile, ::testing::ValuesIn(NOT_FILES),
                         [](const ::testing::TestParamInfo<NotAFile>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

// Saving over an archive that is a link replaces the link, and the new
// archive has the mode of a new file: the mode of the file the link leads
// to (here one anybody may write) is not copied. A regular archive replaced
// keeps its own mode.
TEST_F(ArchiveTest, SavingOverALinkGivesTheNewArchiveTheNormalMode) {
    writeFile(homePath("/open.voc"), "anybody's");
    ASSERT_EQ(chmod(homePath("/open.voc").c_str(), 0666), 0);
    ASSERT_EQ(symlink(homePath("/open.voc").c_str(), composition("linked").c_str()), 0);
    writeFile(composition("shared"), "old");
    ASSERT_EQ(chmod(composition("shared").c_str(), 0644), 0);
    addProjectLayer(0, 99, {0});
    ASSERT_EQ(writeCompositionArchive(composition("linked").c_str()), 0);
    ASSERT_EQ(writeCompositionArchive(composition("shared").c_str()), 0);

    struct stat status = {};
    ASSERT_EQ(lstat(composition("linked").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << "the link is replaced";
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(homePath("/open.voc").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666u);
    EXPECT_EQ(readFile(homePath("/open.voc")), "anybody's") << "what the link led to is untouched";
    ASSERT_EQ(stat(composition("shared").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// ---- vorproject ------------------------------------------------------------------

int runVorproject(const std::string& arguments, const std::string& errors) {
    std::string command = std::string(VORPROJECT_PATH) + " " + arguments + " 2>" + errors;
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ArchiveTest, VorprojectShowsArchivesAsStored) {
    const std::string errors = homePath("/errors.txt");
    writeFile(composition("c"), compositionBytes({{4.0, 2.0, {{1, std::numeric_limits<double>::infinity(), 2, 0}}}}));
    ASSERT_EQ(runVorproject("archive-to-json " + composition("c") + " " + homePath("/c.json"), errors), 0)
        << readFile(errors);
    nlohmann::json c = nlohmann::json::parse(readFile(homePath("/c.json")));
    EXPECT_EQ(c["version"], 41);
    EXPECT_EQ(c["backgroundColour"], "0x12345678");
    ASSERT_EQ(c["layers"].size(), 1u);
    EXPECT_EQ(c["layers"][0]["start"], 4.0);
    EXPECT_EQ(c["layers"][0]["settings"]["filterStrength"], 70);
    EXPECT_EQ(c["layers"][0]["keyframes"][0]["x"], "inf");
    EXPECT_EQ(c["layers"][0]["keyframes"][0]["opacity"], 200);

    writeFile(movement("m"), movementBytes({{1, 2, 2, 0}, {2, 3, 3, 0}}));
    ASSERT_EQ(runVorproject("archive-to-json " + movement("m") + " " + homePath("/m.json"), errors), 0)
        << readFile(errors);
    nlohmann::json m = nlohmann::json::parse(readFile(homePath("/m.json")));
    EXPECT_EQ(m["version"], 41);
    EXPECT_EQ(m["settings"]["colour"], "0x80808080");
    EXPECT_EQ(m["keyframes"].size(), 2u);
    EXPECT_EQ(m["duration"], 100);

    // A damaged archive: one line, a failure, no JSON.
    writeFile(movement("short"), movementBytes({{1, 2, 2, 0}}).substr(0, 100));
    EXPECT_EQ(runVorproject("archive-to-json " + movement("short") + " " + homePath("/s.json"), errors), 1);
    EXPECT_NE(readFile(errors).find("ends early"), std::string::npos);
    EXPECT_FALSE(fileExists(homePath("/s.json")));
    EXPECT_EQ(runVorproject("archive-to-json " + homePath("/x.txt"), errors), 1);
}

}  // namespace
