// Editor start-up and clean-up: the folders, the effect-length checks, the
// overlay size class, the questions about a changed effect length, the
// zoom-out decision, sessions in a row and the save at the session's end.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "editor/command_fixture.h"
#include "editor/editor_loop.h"
#include "host/logger.h"
#include "model/archive_save.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/editor_startup.h"
#include "plugin/entry.h"
#include "render/canvas_overlay.h"

namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return sorted(names);
}

class EditorSession : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        installEditorCallbacks();
        editorCallbacks.runEditorLoop = nullptr;
    }
    void TearDown() override {
        endEditorSession();
        HostTest::TearDown();
    }
    void useEffectFields(uint32_t fields) {
        hostJson["effect"]["fields"] = fields;
        loadHost();
    }
    int start() {
        OperatorCall c = call(OP_ACTION_EDIT);
        return startEditorSession(&c);
    }
    static bool isFolder(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    // A saved project of 50 frames with one layer on frames 0 .. 49 and
    // keyframes at 0, 10 and 49.
    void saveFiftyFrameProject() {
        useEffectFields(100);
        ASSERT_EQ(start(), 0);
        addProjectLayer(0, 49, {0, 10, 49});
        ASSERT_EQ(saveProjectFile(), 0);
        endEditorSession();
    }
};

TEST_F(EditorSession, MakesEveryFolderAndAcceptsFoldersThatExist) {
    ASSERT_EQ(start(), 0);
    for (const char* folder : moduleFolders) EXPECT_TRUE(isFolder(homePath(folder))) << folder;
    endEditorSession();
    hsClearLog();
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_WARNING), 0);
}

// The reset comes before the folders, so the clean-up of a start-up that
// failed there finds nothing left from an earlier session to free again.
TEST_F(EditorSession, FirstFolderThatCannotBeMadeFailsAndCleanUpFreesNothing) {
    ASSERT_EQ(start(), 0);
    endEditorSession();
    std::string programs = homePath("/programs");
    std::filesystem::remove_all(programs);
    writeFile(programs, "a file where the folder should be");
    hsReset();
    loadHost();
    EXPECT_EQ(start(), -1);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_WARNING), 1);
    EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
    EXPECT_EQ(hsCallCount("resLoadStrings"), 0);
    endEditorSession();
    EXPECT_EQ(hsCallCount("msgQDelete"), 0);
    EXPECT_EQ(hsCallCount("resFreeImages"), 0);
    EXPECT_EQ(hsCallCount("resFreeStrings"), 0);
    EXPECT_EQ(hsCallCount("opFreeImage"), 0);
}

TEST_F(EditorSession, EffectLengthsThatCannotBeEdited) {
    struct Case {
        uint32_t fields;
        int result;
        const char* text;  // the message shown, or null
    };
    const Case cases[] = {
        {0, -1, "This effect is empty. Give it a length in the timeline before you edit it."},
        {1, -1, "This effect is too short. It needs at least two frames."},
        {2, -1, "This effect is too short. It needs at least two frames."},
        {3, -1, "This effect is too short. It needs at least two frames."},
        {4, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        hsReset();
        useEffectFields(c.fields);
        EXPECT_EQ(start(), c.result);
        auto questions = hsTextQuestions();
        if (c.text) {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].title, "vornimate4");
            EXPECT_EQ(questions[0].text, c.text);
            EXPECT_EQ(questions[0].flags, 1u);
            EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 0);
        } else {
            EXPECT_TRUE(questions.empty());
            EXPECT_EQ(effectLength, 2u);
        }
        endEditorSession();
    }
}

TEST_F(EditorSession, ScreenWidthSetsTheOverlaySize) {
    const std::pair<int, int> cases[] = {{1024, 2}, {1025, 3}, {1280, 3}, {1281, 4}, {1920, 4}, {1921, 7}};
    for (auto [width, sizeClass] : cases) {
        SCOPED_TRACE(width);
        hostJson["screen"] = {{"width", width}, {"height", 1080}, {"aspect", 1000}};
        loadHost();
        canvasOverlay.dashLength = 3;
        screenSizeClass();
        EXPECT_EQ(canvasOverlay.overlaySizeClass, sizeClass);
        EXPECT_EQ(canvasOverlay.dashLength, 20u);
    }
}

TEST_F(EditorSession, StartStateAndWhatStartUpLoads) {
    // A saved project that loads without a change.
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(saveProjectFile(), 0);
    endEditorSession();
    editorState.projectModified = 1;
    editorState.scrubbing = 1;
    editorState.editorMode = EditorMode(3);
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(editorState.projectModified, 0u);
    EXPECT_EQ(editorState.scrubbing, 0u);
    EXPECT_EQ(editorState.editorMode, 1u);
    EXPECT_NE(renderTables.stringCatalog, nullptr);
    EXPECT_NE(renderTables.catalogImages, nullptr);
    EXPECT_NE(editorMessageQueue, nullptr);
    ASSERT_NE(renderTables.brushMask, nullptr);
    EXPECT_GT(tabPictureSize[1], 0);
    EXPECT_LE(tabPictureSize[1], vgGetFontHeight());
    EXPECT_NE(projectFileName[0], 0);
    endEditorSession();
    EXPECT_EQ(editorMessageQueue, nullptr);
    EXPECT_EQ(renderTables.stringCatalog, nullptr);
    EXPECT_EQ(renderTables.catalogImages, nullptr);
    EXPECT_EQ(renderTables.brushMask, nullptr);
}

TEST_F(EditorSession, FailuresOfTheCatalogsQueueAndBrush) {
    for (const char* function : {"resLoadStrings", "resLoadImages", "msgQCreate", "opAllocImage"}) {
        SCOPED_TRACE(function);
        hsReset();
        loadHost();
        hsFailCall(function, 1);
        EXPECT_EQ(start(), -1);
        EXPECT_GE(hsLogCount(LOG_LEVEL_ERROR), 1);
        endEditorSession();
        EXPECT_EQ(hsLivePictures(), 0);
    }
}

// Saved for 50 frames, opened at 25: the answer picks how the layer with
// keyframes at 0, 10 and 49 is cut or scaled; afterwards the first layer and
// its first keyframe are current.
TEST_F(EditorSession, ShorterEffectAsksHowToFit) {
    saveFiftyFrameProject();
    struct Case {
        const char* option;  // null: OK on the preset
        std::vector<int32_t> frames;
    };
    const Case cases[] = {
        {"Cut frames at the start", {0, 24}},
        {"Cut frames at the end", {0, 10, 24}},
        {nullptr, {0, 5, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "preset");
        useEffectFields(50);
        if (c.option) hsQueueInput(inputStep(HsInputStep::Press, c.option));
        hsQueueInput(inputStep(HsInputStep::Press, "ok"));
        ASSERT_EQ(start(), 0);
        EXPECT_TRUE(hsScriptErrors().empty());
        EXPECT_EQ(hsPendingInput(), 0);
        ASSERT_NE(editorState.currentLayer, nullptr);
        EXPECT_EQ(editorState.currentLayer, projectLayerAt(0));
        EXPECT_EQ(editorState.currentKeyframe, keyframeAt(projectLayerAt(0), 0));
        EXPECT_EQ(keyframeFrames(projectLayerAt(0)), c.frames);
        endEditorSession();
    }
}

TEST_F(EditorSession, LongerEffectAsksHowToFit) {
    saveFiftyFrameProject();
    struct Case {
        const char* option;
        std::vector<int32_t> frames;
    };
    const Case cases[] = {
        {"Move everything later", {50, 60, 99}},
        {"Keep the timing", {0, 10, 49}},
        {nullptr, {0, 20, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "preset");
        useEffectFields(200);
        if (c.option) hsQueueInput(inputStep(HsInputStep::Press, c.option));
        hsQueueInput(inputStep(HsInputStep::Press, "ok"));
        ASSERT_EQ(start(), 0);
        EXPECT_TRUE(hsScriptErrors().empty());
        EXPECT_EQ(keyframeFrames(projectLayerAt(0)), c.frames);
        endEditorSession();
    }
}

TEST_F(EditorSession, ZoomOutViewWhenTheCurrentKeyframeIsOutsideTheFrame) {
    struct Case {
        int16_t x, y;
        uint32_t zoomOut;
    };
    const Case cases[] = {{719, 575, 0}, {720, 100, 1}, {100, 576, 1}, {-1, 100, 1}, {100, -1, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ASSERT_EQ(start(), 0);
        Layer* layer = addProjectLayer(0, 24, {0});
        keyframeAt(layer, 0)->x = c.x;
        keyframeAt(layer, 0)->y = c.y;
        editorState.currentLayer = layer;
        editorState.currentKeyframe = keyframeAt(layer, 0);
        ASSERT_EQ(saveProjectFile(), 0);
        endEditorSession();
        ASSERT_EQ(start(), 0);
        EXPECT_EQ(editorState.zoomOutView, c.zoomOut);
        endEditorSession();
    }
}

// The first session's loop changes the project; the second starts with
// projectModified 0, so closing it unchanged tells the host not to render.
TEST_F(EditorSession, TwoSessionsInARow) {
    static int loops = 0;
    static bool modify = true;
    loops = 0;
    editorCallbacks.runEditorLoop = [] {
        ++loops;
        if (modify) {
            editorState.projectModified = 1;
        } else {
            EXPECT_EQ(editorState.projectModified, 0u);
        }
        return 0;
    };
    OperatorCall c = call(OP_ACTION_EDIT);
    modify = true;
    EXPECT_EQ(runEditorSession(&c), 0);
    EXPECT_EQ(hsCallCount("mainDontInvalidateOperatorAfterOpactionGadgetupWithButton"), 0);
    modify = false;
    EXPECT_EQ(runEditorSession(&c), 0);
    EXPECT_EQ(hsCallCount("mainDontInvalidateOperatorAfterOpactionGadgetupWithButton"), 1);
    EXPECT_EQ(loops, 2);
    EXPECT_TRUE(fileExists(homePath(projectFileName)));
    EXPECT_EQ(editorMessageQueue, nullptr);
}

// An archive save killed midway leaves its temporary in the archive
// folder; the next editor start-up removes it, and the temporaries of
// every archive of that folder's kind, but nothing else.
TEST_F(EditorSession, StartUpRemovesTheTemporariesOfKilledArchiveSaves) {
    ASSERT_EQ(start(), 0);
    for (int i = 0; i < 4; ++i) addProjectLayer(0, 20, {0, 20});
    const std::string comp = homePath("/programs/vornimate4/archives/comp/");
    const std::string move = homePath("/programs/vornimate4/archives/move/");
    writeFile(comp + "a000001.voc", "previous");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed by the file size limit in the middle of writing.
        signal(SIGXFSZ, SIG_DFL);
        rlimit limit{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &limit);
        writeCompositionArchive((comp + "a000001.voc").c_str());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    endEditorSession();
    std::vector<std::string> left = namesIn(comp);
    ASSERT_EQ(left.size(), 2u) << "the archive and the killed save's temporary";
    EXPECT_EQ(readFile(comp + "a000001.voc"), "previous");

    writeFile(move + "a000002.vom.Zz9yY8", "stale");
    const std::vector<std::string> compKept = {"a000001.voc",         "a000001.ucn",        "a000003.voc.abc",
                                               "a000003.voc.abcdefg", "a000003.voc.ab-d_f", ".voc.a1B2c3",
                                               "a000003.vom.a1B2c3",  "a000003.voca1B2c3"};
    const std::vector<std::string> moveKept = {"a000002.vom", "a000004.voc.a1B2c3"};
    for (const std::string& name : compKept) writeFile(comp + name, "other");
    for (const std::string& name : moveKept) writeFile(move + name, "other");
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(namesIn(comp), sorted(compKept));
    EXPECT_EQ(namesIn(move), sorted(moveKept));
}

// A save that fails at the end of a session is shown and logged.
TEST_F(EditorSession, FailedSaveAtTheEndIsShownAndLogged) {
    editorCallbacks.runEditorLoop = [] { return 0; };
    OperatorCall c = call(OP_ACTION_EDIT);
    ASSERT_EQ(start(), 0);
    std::string path = homePath(projectFileName);
    endEditorSession();
    // A folder where the project file should go: the file cannot replace it.
    makeFolders(path + "/in-the-way");
    hsClearLog();
    EXPECT_EQ(runEditorSession(&c), 0);
    auto questions = hsTextQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "vornimate4");
    EXPECT_NE(questions[0].text.find("could not be saved"), std::string::npos) << questions[0].text;
    EXPECT_GE(hsLogCount(LOG_LEVEL_ERROR), 1);
}

// The save at a session's end of a project its reader would refuse (two
// timed keyframes on one frame, made by hand in the loop) keeps the last good
// file byte for byte, leaves no temporary, logs the reason and shows the
// save's message.
TEST_F(EditorSession, RefusedSaveAtTheEndKeepsTheLastGoodFileAndIsShown) {
    saveFiftyFrameProject();
    const std::string path = homePath(projectFileName);
    const std::string good = readFile(path);
    ASSERT_FALSE(good.empty());
    editorCallbacks.runEditorLoop = [] {
        keyframeAt(projectLayerAt(0), 1)->frame = 0;  // frames 0, 0, 49
        editorState.projectModified = 1;
        return 0;
    };
    OperatorCall c = call(OP_ACTION_EDIT);
    hsClearLog();
    EXPECT_EQ(runEditorSession(&c), 0);
    EXPECT_EQ(readFile(path), good);
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{path.substr(folder.size())});
    bool reasonLogged = false;
    for (const HsLogRecord& record : hsLogRecords())
        reasonLogged = reasonLogged || record.text == "the timed keyframes are not in frame order";
    EXPECT_TRUE(reasonLogged);
    auto questions = hsTextQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].text.find("could not be saved"), std::string::npos) << questions[0].text;
}

}  // namespace
