// Files the reader takes that no save writes (tests/sessions/odd_files.h):
// their layers saved as archives and loaded in every mode, and each file
// opened in the editor at its stored length and in a shorter and a
// longer effect under every answer to the length question. Each must start
// up with no error record, save a file the reader takes whose layers keep
// every layer rule, save a later edit, open unchanged at the next start-up
// and render with no error record. The files are written through the
// plug-in's record writer, so vorproject's own refusals play no part. A
// fixed set of seeds runs here; scripts/random-sessions.sh --files runs as
// many more as asked through VOR_ODD_FILES (a count) and VOR_ODD_FILE_SEED
// (the first seed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <sstream>

#include "common/fixture.h"
#include "common/layer_builder.h"
#include "common/test_media.h"
#include "common/unchecked_files.h"
#include "editor/editor_loop.h"
#include "host/logger.h"
#include "host/res.h"
#include "hostsim/control.h"
#include "model/archive_save.h"
#include "model/editor_state.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/archive_load.h"
#include "plugin/entry.h"
#include "render/undo_history.h"
#include "sessions/odd_files.h"

namespace {

using nlohmann::json;

constexpr uint32_t CLIP_ID = 0x1234;

// An effect length and the answer to the length question (0: the stored
// length, no question).
struct Opening {
    int32_t frames;
    int answer;
};

std::vector<Opening> openingsOf(const OddFile& file) {
    const int32_t shorter = 2 + (file.storedFrames - 2) * 2 / 3;
    const int32_t longer = file.storedFrames + 1 + file.storedFrames / 2;
    std::vector<Opening> openings = {{file.storedFrames, 0}};
    for (int32_t frames : {shorter, longer})
        for (int answer = 1; answer <= 3; ++answer) openings.push_back({frames, answer});
    return openings;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class OddFiles : public PalFrameTest {
protected:
    void SetUp() override {
        PalFrameTest::SetUp();
        makeFolders(home + "/media");
        makeFolders(home + "/programs/vornimate4/prefs");
        ASSERT_TRUE(cv::imwrite(home + "/media/still.png", cv::Mat(120, 160, CV_8UC3, cv::Scalar(0, 0, 255))));
        writePngSequence(home + "/media/walk", 4, 1, {cv::Scalar(0, 255, 0), cv::Scalar(255, 0, 0)}, 160, 120);
        hostJson["clips"] = {clipEntry(CLIP_ID, 200, 0, 0, {{"kind", "pattern"}, {"width", 720}, {"height", 576}})};
        hostJson["storyboard"] = {{{"clip", CLIP_ID}}};
        installEditorCallbacks();
    }

    std::string projectPath() const { return home + "/programs/vornimate4/prefs/00001234_gl.vo4"; }

    void openEffectOf(int32_t frames) {
        hsReset();
        hostJson["effect"]["fields"] = 2 * frames;
        loadHost();
        installEditorCallbacks();
    }

    // Makes the described project live, with the sources its layers name.
    void buildOddProject(const OddFile& file) {
        resetModuleState();
        editorState = EditorState{};
        frameWidth = 720;
        frameHeight = 576;
        effectLength = uint32_t(file.storedFrames);
        project.background.kind = BACKGROUND_COLOUR;
        for (const OddLayer& described : file.layers) {
            Layer* layer = addDescribedLayer(described.start, described.end, described.keyframes, described.kind);
            layer->clipId = CLIP_ID;
            layer->still = prefsNaming("/media/still.png");
            layer->stillChosen = described.kind == SOURCE_STILL;
            layer->animation = prefsNaming("/media/walk0001.png");
            layer->animationChosen = described.kind == SOURCE_ANIMATION;
            const std::u16string text = u"odd file";
            std::copy(text.begin(), text.end() + 1, layer->text);
        }
        editorState.currentLayer = projectLayerAt(file.currentLayer);
        editorState.currentKeyframe = keyframeAt(editorState.currentLayer, 0);
    }

    // Writes the file as described.
    bool writeOddFile(const OddFile& file) {
        buildOddProject(file);
        const bool written = writeProjectRecordsUnchecked(projectPath(), uint32_t(file.storedFrames));
        freeProjectLayers(&project);
        return written;
    }

    // The error records since the last call, one a line.
    static std::string takeErrors() {
        std::string errors;
        for (const HsLogRecord& record : hsLogRecords())
            if (record.level >= LOG_LEVEL_ERROR)
                errors += record.file + ":" + std::to_string(record.line) + " " + record.text + "\n";
        hsClearLog();
        return errors;
    }

    // One editor session from `steps`; what went wrong, or empty.
    std::string session(const json& steps) {
        std::string error;
        if (!hsQueueScriptText(steps.dump(), &error)) return "the script was refused: " + error;
        OperatorCall call = hsMakeCall(OP_ACTION_EDIT);
        const int32_t result = OperatorAction(&call);
        std::string fault = result == 0 ? "" : "the session answered " + std::to_string(result) + "\n";
        for (const std::string& failed : hsScriptErrors()) fault += "script: " + failed + "\n";
        return fault + takeErrors();
    }

    // What is wrong with the saved file at `frames`, or empty. The
    // current layer is left selected for the edit's check.
    std::string savedFault(int32_t frames, bool* borderOnCurrent) {
        if (readProjectFile(projectPath().c_str()) != PROJECT_FILE_READ) return "the saved file does not read back";
        std::string fault;
        if (storedEffectLength != uint32_t(frames))
            fault += "stored for " + std::to_string(storedEffectLength) + " frames\n";
        int index = 0;
        for (const Layer* layer = projectLayerAt(0); layer; layer = static_cast<const Layer*>(lstGetNext(layer)))
            if (const std::string broken = brokenKeyframeRule(layer, frames); !broken.empty())
                fault += "layer " + std::to_string(index++) + " (" + describeKeyframes(layer) + "): " + broken + "\n";
        if (borderOnCurrent)
            *borderOnCurrent = editorState.currentLayer && editorState.currentLayer->style.border.on == 1;
        freeProjectLayers(&project);
        return fault + takeErrors();
    }

    // Renders the effect's first and last fields and each layer's: what
    // went wrong, or empty.
    std::string renderFault(int32_t frames, const std::vector<int32_t>& layerFrames) {
        OperatorCall init = hsMakeCall(OP_ACTION_INIT);
        if (OperatorAction(&init) != 0) return "the render did not start\n" + takeErrors();
        std::string fault;
        std::vector<int32_t> fieldsToRender = {0, 2 * frames - 1};
        for (int32_t f : layerFrames) fieldsToRender.push_back(2 * f);
        for (int32_t field : fieldsToRender) {
            OperatorCall render = hsMakeCall(OP_ACTION_RENDER, uint32_t(field));
            if (OperatorAction(&render) != 0) fault += "field " + std::to_string(field) + " did not render\n";
        }
        for (OpImage* put : hsTakePutFields()) opFreeImage(put);
        OperatorCall exit = hsMakeCall(OP_ACTION_EXIT);
        OperatorAction(&exit);
        return fault + takeErrors();
    }

    // Every check of one opening; what went wrong, or empty.
    std::string openingFault(const OddFile& file, const Opening& opening) {
        if (!writeOddFile(file)) return "the file could not be written";
        openEffectOf(opening.frames);
        hsClearLog();
        json answer = json::array();
        if (opening.answer) answer = {{{"key", std::to_string(opening.answer)}}, {{"key", "confirm"}}};
        if (std::string fault = session(answer); !fault.empty()) return "start-up: " + fault;
        if (std::string fault = savedFault(opening.frames, nullptr); !fault.empty()) return "saved: " + fault;

        // The edit: the current layer's border on (a cut may have left no
        // layer to edit; the session must still start and save).
        const std::string beforeEdit = readWhole(projectPath());
        const bool anyLayer = readProjectFile(projectPath().c_str()) == PROJECT_FILE_READ && projectLayerAt(0);
        freeProjectLayers(&project);
        const json edit = anyLayer ? json::parse(R"([{"key":"alt+3"},{"check":"key:b","value":1}])") : json::array();
        if (std::string fault = session(edit); !fault.empty()) return "edit: " + fault;
        bool borderOn = false;
        if (std::string fault = savedFault(opening.frames, &borderOn); !fault.empty()) return "edit saved: " + fault;
        if (anyLayer && !borderOn) return "edit: the current layer's border is not saved on";

        const std::string afterEdit = readWhole(projectPath());
        if (anyLayer && afterEdit == beforeEdit) return "edit: the file did not change";
        if (std::string fault = session(json::array()); !fault.empty()) return "again: " + fault;
        if (readWhole(projectPath()) != afterEdit) return "again: an empty session changed the file";

        std::vector<int32_t> layerFrames;
        if (readProjectFile(projectPath().c_str()) == PROJECT_FILE_READ)
            for (const Layer* layer = projectLayerAt(0); layer; layer = static_cast<const Layer*>(lstGetNext(layer)))
                layerFrames.insert(layerFrames.end(), {layer->startFrame, layer->endFrame});
        freeProjectLayers(&project);
        if (std::string fault = renderFault(opening.frames, layerFrames); !fault.empty()) return "render: " + fault;
        return "";
    }

    // The project's layers against the rules and the save: what is wrong, or empty.
    std::string loadedFault() {
        std::string fault;
        int index = 0;
        for (const Layer* layer = projectLayerAt(0); layer; layer = static_cast<const Layer*>(lstGetNext(layer)))
            if (const std::string broken = brokenKeyframeRule(layer, int32_t(effectLength)); !broken.empty())
                fault += "layer " + std::to_string(index++) + " (" + describeKeyframes(layer) + "): " + broken + "\n";
        if (saveProjectFile() != 0) fault += "the project does not save\n";
        return fault + takeErrors();
    }

    // The file's layers as a composition archive and the first as a
    // movement archive, as they are.
    bool writeOddArchives(const OddFile& file, const std::string& composition, const std::string& movement) {
        buildOddProject(file);
        const bool written =
            writeCompositionArchiveUnchecked(composition) && writeMovementArchiveUnchecked(movement, projectLayerAt(0));
        freeProjectLayers(&project);
        return written;
    }

    // The archives of the file's layers loaded in every mode into a project
    // of one plain layer in an effect of the stored length: each load gives
    // layers that keep every rule and save, or is refused with a reason and
    // the project as it was.
    std::string archiveFault(const OddFile& file) {
        openEffectOf(file.storedFrames);
        const std::string composition = home + "/odd.voc", movement = home + "/odd.vom";
        if (!writeOddArchives(file, composition, movement)) return "the archives were not written\n" + takeErrors();
        std::snprintf(projectFileName, sizeof projectFileName, "/programs/vornimate4/prefs/00001234_gl.vo4");
        renderTables.stringCatalog = resLoadStrings("vornimate4");
        hsClearLog();
        std::string faults;
        const auto tryLoad = [&](const std::string& what, const std::function<int()>& load) {
            freeProjectLayers(&project);
            clearUndoHistory();
            addDescribedLayer(0, int32_t(effectLength) - 1, "T0 T" + std::to_string(effectLength - 1));
            editorState.currentLayer = projectLayerAt(0);
            editorState.currentKeyframe = keyframeAt(projectLayerAt(0), 0);
            const std::string before = describeKeyframes(projectLayerAt(0));
            const int result = load();
            std::string fault = result == 0 ? loadedFault() : takeErrors().empty() ? "refused without a reason\n" : "";
            if (result != 0 && (lstCount(&project.layers) != 1 || describeKeyframes(projectLayerAt(0)) != before))
                fault += "a refused load changed the project\n";
            if (!fault.empty()) faults += what + ": " + fault;
        };
        for (int mode = 1; mode <= 3; ++mode)
            tryLoad("composition mode " + std::to_string(mode),
                    [&] { return loadCompositionArchiveFile(composition.c_str(), CompositionLoadMode(mode)); });
        for (int into = 0; into <= 1; ++into)
            tryLoad("movement into " + std::to_string(into),
                    [&] { return loadMovementArchiveFile(movement.c_str(), projectLayerAt(0), into); });
        clearUndoHistory();
        freeProjectLayers(&project);
        resFreeStrings(renderTables.stringCatalog);
        renderTables.stringCatalog = nullptr;
        return faults;
    }

    // Every opening of the seed's file and its archives; the faults, one a
    // paragraph.
    std::string seedFault(uint32_t seed) {
        const OddFile file = oddFileOfSeed(seed);
        std::string faults;
        if (const std::string fault = archiveFault(file); !fault.empty())
            faults += "seed " + std::to_string(seed) + " (" + describeOddFile(file) + "), archives: " + fault + "\n";
        for (const Opening& opening : openingsOf(file)) {
            const std::string fault = openingFault(file, opening);
            if (!fault.empty())
                faults += "seed " + std::to_string(seed) + " (" + describeOddFile(file) + ") in " +
                          std::to_string(opening.frames) + " frames, answer " + std::to_string(opening.answer) + ": " +
                          fault + "\n";
        }
        return faults;
    }
};

// The fixed seeds 0 to 11, six a test so that the ctest entry's two shards
// run about as long.
class OddFileSeeds : public OddFiles, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(OddFileSeeds, OpenSaveEditReopenAndRender) {
    for (uint32_t seed = GetParam(); seed < GetParam() + 6; ++seed) EXPECT_EQ(seedFault(seed), "");
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, OddFileSeeds, ::testing::Values(0u, 6u));

// As many files as VOR_ODD_FILES asks, from seed VOR_ODD_FILE_SEED on;
// skipped without them. Prints one paragraph per fault and the count.
TEST_F(OddFiles, AsAskedFromTheEnvironment) {
    const char* count = std::getenv("VOR_ODD_FILES");
    const char* seed = std::getenv("VOR_ODD_FILE_SEED");
    if (!count || !seed) GTEST_SKIP() << "VOR_ODD_FILES and VOR_ODD_FILE_SEED not set";
    const uint32_t first = uint32_t(std::strtoul(seed, nullptr, 0));
    int clean = 0, faults = 0;
    for (int i = 0; i < std::atoi(count); ++i) {
        const std::string fault = seedFault(first + uint32_t(i));
        ++(fault.empty() ? clean : faults);
        if (!fault.empty()) ADD_FAILURE() << fault;
    }
    std::printf("odd files from seed %u: %d clean, %d with a fault\n", first, clean, faults);
}

}  // namespace
