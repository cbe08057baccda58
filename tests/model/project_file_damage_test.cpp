// Damaged, truncated and absurd project files give the default project with
// one error record and are kept aside; failed allocations while reading and
// failed saves lose nothing.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "common/file_size_limit.h"
#include "fixture_bytes.h"
#include "model/project_records.h"
#include "project_builders.h"

namespace {

// The places of the fields the cases below damage, from the record
// descriptions of src/model/project_records.cpp (the current format): a
// record's fields are stored one after another, a list as its count
// followed by its elements.
size_t storedOffsetOf(const RecordDescription& record, const char* name) {
    size_t at = 0;
    for (size_t i = 0; i < record.fieldCount; ++i) {
        if (std::strcmp(record.fields[i].name, name) == 0) return at;
        at += storedFieldSize(record.fields[i]);
    }
    throw std::logic_error(std::string("no field ") + name + " in the " + record.name + " record");
}

const size_t HEADER_BYTES = storedRecordSize(PROJECT_HEADER_RECORD, PROJECT_FORMAT_VERSION);
const size_t LAYER_COUNT_AT = HEADER_BYTES;  // the layer list follows the header
const size_t EFFECT_LENGTH_AT = storedOffsetOf(PROJECT_HEADER_RECORD, "effectLength");
const size_t ACTIVE_TAB_AT = storedOffsetOf(PROJECT_HEADER_RECORD, "activeTab");
const size_t BACKGROUND_STILL_AT = storedOffsetOf(PROJECT_HEADER_RECORD, "backgroundStill");
// A layer block without the elements of its lists (its anchor included).
const size_t LAYER_BYTES = storedRecordSize(LAYER_RECORD, PROJECT_FORMAT_VERSION);
const size_t KEYFRAME_BYTES = storedRecordSize(KEYFRAME_RECORD, PROJECT_FORMAT_VERSION);
const size_t RESULT_BYTES = storedRecordSize(TRACKING_RESULT_RECORD, PROJECT_FORMAT_VERSION);
// Within a layer block.
const size_t START_FRAME_AT = storedOffsetOf(LAYER_RECORD, "startFrame");
const size_t END_FRAME_AT = storedOffsetOf(LAYER_RECORD, "endFrame");
const size_t KEYFRAME_COUNT_AT = storedOffsetOf(LAYER_RECORD, "keyframes");
const size_t FIRST_KEYFRAME_AT = KEYFRAME_COUNT_AT + 4;
// Within a keyframe record.
const size_t KEYFRAME_FRAME_AT = storedOffsetOf(KEYFRAME_RECORD, "frame");

// Keyframe `k` (from 0) of a layer block, and the result count of a block
// holding `keyframes` keyframes.
size_t keyframeAt(size_t k) { return FIRST_KEYFRAME_AT + k * KEYFRAME_BYTES; }
size_t resultCountAt(size_t keyframes) {
    return storedOffsetOf(LAYER_RECORD, "trackingResults") + keyframes * KEYFRAME_BYTES;
}

// Three layers: 2 keyframes and 1 result, 3 keyframes and no result,
// 2 keyframes and 2 results.
const size_t LAYER1 = LAYER_COUNT_AT + 4;
const size_t LAYER2 = LAYER1 + LAYER_BYTES + 2 * KEYFRAME_BYTES + RESULT_BYTES;
const size_t LAYER3 = LAYER2 + LAYER_BYTES + 3 * KEYFRAME_BYTES;
const size_t END = LAYER3 + LAYER_BYTES + 2 * KEYFRAME_BYTES + 2 * RESULT_BYTES;

class DamagedFile : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        Layer* a = appendLayer(SOURCE_COLOUR, 0, 20);
        appendResult(a, 1, 2, 3, 4);
        Layer* b = appendLayer(SOURCE_TEXT, 5, 24);
        Keyframe* middle = appendKeyframe(b, KEYFRAME_PATH, 30, 40, 0);
        lstRemove(&b->keyframes, middle);
        lstInsert(&b->keyframes, lstGetFirst(&b->keyframes), middle);
        Layer* c = appendLayer(SOURCE_FILTER, 1, 2);
        appendResult(c, 1, 2, 3, 4);
        appendResult(c, 5, 6, 7, 8);
        project.background.kind = BACKGROUND_COLOUR;
        project.positionGrid[0] = 20;
        ASSERT_EQ(saveProjectFile(), 0);
        good = readFile(projectPath());
        ASSERT_EQ(good.size(), END);
        freeProjectLayers(&project);
        effectLength = 30;
        hsClearLog();
    }

    // Loads `bytes` as the project file and checks the documented outcome of
    // a damaged file.
    void expectDamaged(const std::string& bytes) {
        writeFile(projectPath(), bytes);
        EXPECT_EQ(loadProjectFile(), 0);
        EXPECT_EQ(lstCount(&project.layers), 0);
        EXPECT_EQ(project.background.kind, uint32_t(BACKGROUND_CLIP));
        EXPECT_EQ(project.positionGrid[0], 10);
        EXPECT_EQ(storedEffectLength, 30u);
        EXPECT_EQ(editorState.currentLayer, nullptr);
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
        EXPECT_FALSE(fileExists(projectPath()));
        EXPECT_EQ(readFile(damagedPath()), bytes) << "the damaged file is kept as it was";
    }

    std::string patched(const std::function<void(FileBytes&)>& patch) const {
        FileBytes b(0);
        b.data = good;
        patch(b);
        return b.data;
    }

    std::string good;
};

}  // namespace

TEST_F(DamagedFile, TheUndamagedFileLoads) {
    writeFile(projectPath(), good);
    loadProjectFile();
    EXPECT_EQ(lstCount(&project.layers), 3);
    EXPECT_EQ(hsLogRecords().size(), 0u);
    EXPECT_FALSE(fileExists(damagedPath()));
}

struct DamageCase {
    const char* name;
    std::function<std::string(const std::string&)> make;
};
inline void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamageTable : public DamagedFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTable, GivesTheDefaultProjectAndKeepsTheFile) { expectDamaged(GetParam().make(good)); }

namespace {

std::string cut(const std::string& bytes, size_t size) { return bytes.substr(0, size); }

std::string patch32(std::string bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = char(v >> (8 * i));
    return bytes;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    ProjectFile, DamageTable,
    ::testing::Values(
        DamageCase{"Empty", [](const std::string&) { return std::string(); }},
        DamageCase{"TruncatedInsideTheHeader", [](const std::string& g) { return cut(g, BACKGROUND_STILL_AT + 24); }},
        DamageCase{"TruncatedBeforeTheLayerCount", [](const std::string& g) { return cut(g, LAYER_COUNT_AT + 1); }},
        DamageCase{"TruncatedInsideTheThirdLayer",
                   [](const std::string& g) { return cut(g, LAYER3 + LAYER_BYTES / 2); }},
        DamageCase{"TruncatedInsideAKeyframe",
                   [](const std::string& g) { return cut(g, LAYER2 + keyframeAt(1) + KEYFRAME_BYTES / 2); }},
        DamageCase{"TruncatedInsideATrackingResult",
                   [](const std::string& g) {
                       // The anchor, a keyframe record, follows the last result.
                       return cut(g, END - KEYFRAME_BYTES - 10);
                   }},
        DamageCase{"TruncatedInsideTheLastAnchor", [](const std::string& g) { return cut(g, END - 1); }},
        DamageCase{"AbsurdLayerCount", [](const std::string& g) { return patch32(g, LAYER_COUNT_AT, 0xFFFFFFFFu); }},
        DamageCase{"AbsurdKeyframeCount",
                   [](const std::string& g) { return patch32(g, LAYER2 + KEYFRAME_COUNT_AT, 0x7FFFFFFF); }},
        DamageCase{"AbsurdResultCount",
                   [](const std::string& g) { return patch32(g, LAYER1 + resultCountAt(2), 0xFFFFFFF0u); }},
        DamageCase{"LayerWithoutKeyframes",
                   [](const std::string& g) {
                       // The third layer's two keyframes removed and its count 0.
                       std::string b = patch32(g, LAYER3 + KEYFRAME_COUNT_AT, 0);
                       return b.erase(LAYER3 + keyframeAt(0), 2 * KEYFRAME_BYTES);
                   }},
        DamageCase{"StartFrameEqualToEndFrame",
                   [](const std::string& g) { return patch32(g, LAYER2 + END_FRAME_AT, 5); }},
        DamageCase{"StartFrameAfterEndFrame",
                   [](const std::string& g) { return patch32(g, LAYER1 + START_FRAME_AT, 21); }},
        DamageCase{"NegativeStartFrame",
                   [](const std::string& g) { return patch32(g, LAYER1 + START_FRAME_AT, 0xFFFFFFFFu); }},
        DamageCase{"EndFrameBeyondTheStoredLength",
                   [](const std::string& g) { return patch32(g, LAYER1 + END_FRAME_AT, 25); }},
        DamageCase{"StoredLengthShorterThanALayer",
                   [](const std::string& g) { return patch32(g, EFFECT_LENGTH_AT, 20); }},
        DamageCase{"TimedFrameBeyondTheStoredLength",
                   [](const std::string& g) { return patch32(g, LAYER1 + keyframeAt(1) + KEYFRAME_FRAME_AT, 1000); }},
        DamageCase{"TimedFramesNotIncreasing",
                   [](const std::string& g) { return patch32(g, LAYER3 + keyframeAt(1) + KEYFRAME_FRAME_AT, 1); }}),
    [](const ::testing::TestParamInfo<DamageCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(DamagedFile, PathKeyframeFramesAreNotChecked) {
    // The path keyframe of the second layer carries any frame.
    writeFile(projectPath(), patch32(good, LAYER2 + keyframeAt(1) + KEYFRAME_FRAME_AT, 0x80000000u));
    loadProjectFile();
    EXPECT_EQ(lstCount(&project.layers), 3);
    EXPECT_EQ(hsLogRecords().size(), 0u);
}

TEST_F(DamagedFile, ActiveTabAndBackgroundPicturesKeepWhatWasReadBeforeTheDamage) {
    std::string bytes = patch32(good, ACTIVE_TAB_AT, TAB_EXTRAS);
    bytes[BACKGROUND_STILL_AT + 48] = 'Q';
    expectDamaged(cut(bytes, LAYER2 + 10));  // inside the second layer's first fields
    EXPECT_EQ(editorState.activeTab, uint32_t(TAB_EXTRAS));
    EXPECT_EQ(project.background.still.bytes[48], 'Q');
}

TEST_F(DamagedFile, ABackgroundPictureCutShortKeepsWhatItHeld) {
    project.background.still.bytes[48] = 'Z';
    expectDamaged(cut(good, BACKGROUND_STILL_AT + 74));  // past that byte of the still
    EXPECT_EQ(project.background.still.bytes[48], 'Z');
}

TEST_F(DamagedFile, AnOlderDamagedCopyIsReplacedByTheNewOne) {
    writeFile(damagedPath(), "old");
    expectDamaged(cut(good, 10));
}

TEST_F(DamagedFile, FailedAllocationsWhileReadingGiveDefaultsAndLeaveTheFile) {
    // Allocations while reading: layer, keyframes, results of each layer.
    for (int n = 1; n <= 13; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        hsClearLog();
        writeFile(projectPath(), good);
        failNthRecordAllocation(n);
        loadProjectFile();
        failNthRecordAllocation(0);
        EXPECT_EQ(lstCount(&project.layers), 0);
        EXPECT_EQ(project.background.kind, uint32_t(BACKGROUND_CLIP));
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
        EXPECT_EQ(readFile(projectPath()), good) << "memory running out does not damage the file";
        EXPECT_FALSE(fileExists(damagedPath()));
    }
    // The fourteenth allocation is no longer part of the reading.
    failNthRecordAllocation(14);
    loadProjectFile();
    failNthRecordAllocation(0);
    EXPECT_EQ(lstCount(&project.layers), 3);
}

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

}  // namespace

TEST_F(DamagedFile, AFailedSaveLeavesThePreviousFileAndNoTemporaryFile) {
    writeFile(projectPath(), good);
    loadProjectFile();
    ASSERT_EQ(lstCount(&project.layers), 3);
    appendLayer(SOURCE_COLOUR, 0, 10);
    {
        FileSizeLimit limit(4096);
        EXPECT_EQ(saveProjectFile(), -1);
    }
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
    EXPECT_EQ(readFile(projectPath()), good);
    EXPECT_EQ(filesIn(homePath(PREFS_FOLDER)), std::vector<std::string>{"00001234_gl.vo4"});
    // Once writes succeed again, the save goes through.
    EXPECT_EQ(saveProjectFile(), 0);
    EXPECT_EQ(readFile(projectPath()).size(), END + LAYER_BYTES + 2 * KEYFRAME_BYTES);
    EXPECT_EQ(filesIn(homePath(PREFS_FOLDER)).size(), 1u);
}

TEST_F(DamagedFile, SavingIntoAMissingFolderFails) {
    std::filesystem::remove_all(homePath(PREFS_FOLDER));
    EXPECT_EQ(saveProjectFile(), -1);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
}

TEST_F(DamagedFile, SaveKeepsThePermissionsOfTheFileItReplaces) {
    writeFile(projectPath(), good);
    ASSERT_EQ(chmod(projectPath().c_str(), 0640), 0);
    loadProjectFile();
    ASSERT_EQ(saveProjectFile(), 0);
    struct stat info;
    ASSERT_EQ(stat(projectPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(DamagedFile, ANewFileIsForTheOwnerOnly) {
    ASSERT_EQ(saveProjectFile(), 0);
    struct stat info;
    ASSERT_EQ(stat(projectPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A save killed midway leaves its temporary file behind; the next save, and
// the next start-up of the effect, remove it, and only temporaries of the
// effect's own file.
TEST_F(DamagedFile, TemporariesOfAKilledSaveAreRemovedByTheNextSaveOrStartUp) {
    writeFile(projectPath(), good);
    loadProjectFile();
    for (int i = 0; i < 4; ++i) appendLayer(SOURCE_COLOUR, 0, 10);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed by the file size limit in the middle of writing.
        signal(SIGXFSZ, SIG_DFL);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        saveProjectFile();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left = filesIn(homePath(PREFS_FOLDER));
    ASSERT_EQ(left.size(), 2u) << "the file and the killed save's temporary";
    EXPECT_EQ(readFile(projectPath()), good);

    const std::string folder = homePath(PREFS_FOLDER);
    const std::vector<std::string> notOurs = {
        "00001234_gl.vo4.damaged", "00001234_gl.vo4.abc",     "00001234_gl.vo4.abcdefg", "00001234_gl.vo4.ab-d_f",
        "00001233_gl.vo4.a1B2c3",  "x00001234_gl.vo4.a1B2c3", "00001234_gl.vo4a1B2c3"};
    for (const std::string& name : notOurs) writeFile(folder + name, "other");
    writeFile(folder + "00001234_gl.vo4.Zz9yY8", "stale");
    ASSERT_EQ(saveProjectFile(), 0);
    std::vector<std::string> expected = notOurs;
    expected.push_back("00001234_gl.vo4");
    std::vector<std::string> now = filesIn(folder);
    std::sort(now.begin(), now.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(now, expected);

    writeFile(folder + "00001234_gl.vo4.q0Q0q0", "stale");
    loadProjectFile();
    EXPECT_EQ(lstCount(&project.layers), 7);
    now = filesIn(folder);
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, expected);
}

// A project its own reader would refuse never replaces the last good file
// nor makes a first one: two timed keyframes on one frame (built by hand,
// past the editor's commands) are read back from the temporary, refused,
// the temporary removed and the reason logged.
TEST_F(DamagedFile, AProjectItsReaderRefusesIsNotSaved) {
    const auto breakFirstLayer = [] {
        Layer* layer = static_cast<Layer*>(lstGetFirst(&project.layers));
        appendKeyframe(layer, KEYFRAME_TIMED, 100, 100, 20);  // frames 0, 20, 20
    };
    for (bool overGoodFile : {false, true}) {
        SCOPED_TRACE(overGoodFile ? "over a good file" : "no file yet");
        freeProjectLayers(&project);
        std::remove(projectPath().c_str());
        if (overGoodFile) {
            writeFile(projectPath(), good);
            loadProjectFile();
            ASSERT_EQ(lstCount(&project.layers), 3);
        } else {
            appendLayer(SOURCE_COLOUR, 0, 20);
        }
        breakFirstLayer();
        hsClearLog();
        EXPECT_EQ(saveProjectFile(), -1);
        const std::vector<HsLogRecord> log = hsLogRecords();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].level, LOG_LEVEL_ERROR);
        EXPECT_EQ(log[0].text, "the timed keyframes are not in frame order");
        if (overGoodFile) {
            EXPECT_EQ(readFile(projectPath()), good) << "the last good file is kept byte for byte";
            EXPECT_EQ(filesIn(homePath(PREFS_FOLDER)), std::vector<std::string>{"00001234_gl.vo4"});
        } else {
            EXPECT_EQ(filesIn(homePath(PREFS_FOLDER)), std::vector<std::string>{}) << "no file, no temporary";
        }
        // The read-back reads into records of its own.
        EXPECT_EQ(lstCount(&project.layers), overGoodFile ? 3 : 1);
        EXPECT_EQ(lstCount(&static_cast<Layer*>(lstGetFirst(&project.layers))->keyframes), 3);
    }
}
