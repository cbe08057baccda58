// The developer tool vorproject: project file to JSON and back through the
// plug-in's own reader and writer.
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "project_builders.h"

namespace {

// Each test prepares its input under homePath(), runs the vorproject binary as a child process and
// judges it by exit status, output files and captured stderr. The first saves a project through
// the plug-in's writer and compares the file byte for byte after a trip through JSON. The second
// turns hand-written JSON into a project file and loads it with the plug-in's reader. The third
// covers refusals, with status 1 for unusable input and 2 for an unknown command. Every run
// truncates stderr.txt, so errors() must be read before the next run.
class VorprojectTool : public ProjectFileTest {
protected:
    int run(const std::string& arguments) {
        // The shell splits this string, so paths in the arguments must hold no spaces or shell
        // characters.
        std::string command = std::string(VORPROJECT_PATH) + " " + arguments + " 2>" + homePath("/stderr.txt");
        int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code. An exit code lies in 0 to 255, so -1
        // for a tool that did not exit normally cannot match an expected one.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors() const { return readFile(homePath("/stderr.txt")); }
};

TEST_F(VorprojectTool, ProjectFileToJsonAndBackGivesTheSameFile) {
    makeDefaultProject();  // header values the reader keeps as they are
    for (int kind = SOURCE_CLIP; kind <= SOURCE_FILTER; ++kind) {
        Layer* layer = appendLayer(kind, kind, 20);
        Keyframe* path = appendKeyframe(layer, KEYFRAME_PATH, -700, 1100, 0);
        // Moves the path keyframe next to the first one, giving it index 1, which the JSON check
        // and currentKeyframe below rely on.
        lstRemove(&layer->keyframes, path);
        lstInsert(&layer->keyframes, lstGetFirst(&layer->keyframes), path);
        // A third has no finite binary or short decimal form, so it survives only if the JSON
        // carries enough digits.
        path->rotation = 1.0 / 3.0;
        // -0.0 compares equal to 0.0, so a lost sign shows only in the byte comparison.
        appendResult(layer, 0.1 * kind, 1e300, -0.0, 12345.678);
        layer->titleStyle.bytes[700 + kind] = 0xA5;
        layer->still.bytes[3] = 0x7F;  // not the template any more
        layer->borderTexture.bytes[TEXTURE_PREFS_PATH] = 'x';
        layer->shapeMask.bytes[TEXTURE_PREFS_SIZE - 2] = 0x33;  // after the path's end
        // The description holds the text as a string, where leftovers behind the terminator would
        // not show, so the whole array is cleared first.
        std::memset(layer->text, 0, sizeof layer->text);
        layer->text[0] = u'\u00c4';
        layer->text[1] = u'\u4e2d';
        layer->text[2] = 0;
        layer->trackingAnchor.x = 77;
        layer->colour = 0xFFFFFFFFu;
    }
    // The lowest signed 16-bit value.
    project.backgroundPan[0] = -32768;
    editorState.currentLayer = nthOf<Layer>(&project.layers, 4);
    editorState.currentKeyframe = nthOf<Keyframe>(&editorState.currentLayer->keyframes, 1);
    editorState.activeTab = TAB_EXTRAS;
    ASSERT_EQ(saveProjectFile(), 0);

    ASSERT_EQ(run("to-json " + projectPath() + " " + homePath("/project.json")), 0) << errors();
    nlohmann::json description = nlohmann::json::parse(readFile(homePath("/project.json")));
    EXPECT_EQ(description["layers"].size(), 6u);
    EXPECT_EQ(description["currentLayer"], 4);
    EXPECT_EQ(description["layers"][0]["text"], "\u00c4\u4e2d");
    EXPECT_EQ(description["layers"][0]["keyframes"][1]["kind"], 2);

    ASSERT_EQ(run("from-json " + homePath("/project.json") + " " + homePath("/copy.vo4")), 0) << errors();
    const std::string original = readFile(projectPath()), copy = readFile(homePath("/copy.vo4"));
    ASSERT_EQ(copy.size(), original.size());
    // Finds the offset of the first difference, so a failure reports one number instead of two
    // binary files. The size check above keeps both indexes in range.
    size_t firstDifference = 0;
    while (firstDifference < copy.size() && copy[firstDifference] == original[firstDifference]) ++firstDifference;
    EXPECT_EQ(firstDifference, copy.size()) << "the files differ from this offset on";
}

TEST_F(VorprojectTool, HandWrittenDescriptionLoadsInThePlugIn) {
    // currentKeyframe counts keyframes of every kind in list order: index 2 is the one at frame 20
    // with easeIn 4, behind the kind 2 entry.
    writeFile(homePath("/in.json"), R"({
        "effectLength": 25, "activeTab": 4, "backgroundKind": 2,
        "backgroundStill": {"template": true, "path": "/stills/sea.png"}, "backgroundStillChosen": 1,
        "layers": [{"sourceKind": 4, "colour": "0x108080FF", "startFrame": 2, "endFrame": 20,
                    "keyframes": [{"frame": 2, "x": 10, "y": 20},
                                  {"kind": 2, "x": 300, "y": 40, "frame": 0},
                                  {"frame": 20, "x": 700, "y": 500, "easeIn": 4}],
                    "trackingResults": [[1, 2, 3, 4]]}],
        "currentLayer": 0, "currentKeyframe": 2})");
    ASSERT_EQ(run("from-json " + homePath("/in.json") + " " + projectPath()), 0) << errors();
    loadProjectFile();
    EXPECT_EQ(hsLogRecords().size(), 0u);
    EXPECT_EQ(storedEffectLength, 25u);
    EXPECT_EQ(editorState.activeTab, 4u);
    EXPECT_EQ(project.backgroundKind, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(project.backgroundStill.bytes + TEXTURE_PREFS_PATH), "/stills/sea.png");
    ASSERT_EQ(lstCount(&project.layers), 1);
    Layer* layer = nthOf<Layer>(&project.layers, 0);
    EXPECT_EQ(layer->colour, 0x108080FFu);
    EXPECT_EQ(layer->borderWidth, 5u) << "fields not described keep the defaults of a new layer";
    ASSERT_EQ(lstCount(&layer->keyframes), 3);
    EXPECT_EQ(nthOf<Keyframe>(&layer->keyframes, 2)->easeIn, 4);
    EXPECT_EQ(nthOf<Keyframe>(&layer->keyframes, 2)->opacity, 255u);
    EXPECT_EQ(lstCount(&layer->trackingResults), 1);
    EXPECT_EQ(editorState.currentKeyframe, nthOf<Keyframe>(&layer->keyframes, 2));
}

TEST_F(VorprojectTool, RefusesWhatItCannotUseWithAClearMessage) {
    EXPECT_EQ(run("to-json " + homePath("/missing.vo4")), 1);
    EXPECT_NE(errors().find("cannot open"), std::string::npos) << errors();

    writeFile(homePath("/short.vo4"), std::string(100, '\0'));
    EXPECT_EQ(run("to-json " + homePath("/short.vo4")), 1);
    EXPECT_NE(errors().find("damaged"), std::string::npos) << errors();
    EXPECT_TRUE(fileExists(homePath("/short.vo4"))) << "the tool does not move files aside";

    // A string where a number belongs: the message must name the full path to the value, and no
    // output file may appear.
    writeFile(homePath("/bad.json"), R"({"layers": [{"startFrame": "soon"}]})");
    EXPECT_EQ(run("from-json " + homePath("/bad.json") + " " + homePath("/out.vo4")), 1);
    EXPECT_NE(errors().find("layers[0].startFrame"), std::string::npos) << errors();
    EXPECT_FALSE(fileExists(homePath("/out.vo4")));

    // An unknown key is an error, so a misspelt field is not silently dropped.
    writeFile(homePath("/typo.json"), R"({"backgroundColor": 1})");
    EXPECT_EQ(run("from-json " + homePath("/typo.json") + " " + homePath("/out.vo4")), 1);
    EXPECT_NE(errors().find("backgroundColor"), std::string::npos) << errors();

    EXPECT_EQ(run("frobnicate"), 2);
}

}  // namespace
