// The developer tool vorproject: project file to JSON and back through the
// plug-in's own reader and writer.
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "fixture_bytes.h"
#include "project_builders.h"

namespace {

// Runs the vorproject program as a separate process and checks what it leaves behind: its exit
// status, the text on stderr, and the JSON or project file it wrote. The tests build project state
// in memory or write a description by hand, pass it through to-json or from-json, and then compare
// file bytes, parse the JSON, or load the result with the plug-in's own reader into the global
// project and editorState. The refusal tests, most of them in one parameter table, look for exit
// status 1, a message that names the fault, and no output file. Each run overwrites the captured
// stderr, so a message has to be read before the next run.
class VorprojectTool : public ProjectFileTest {
protected:
    // The command goes through the shell, so arguments are split at spaces and a path holding one
    // would arrive in pieces. std::system returns a wait status, not the exit code: WEXITSTATUS
    // takes the code out when the shell exited normally, and any other ending gives -1, which
    // matches no status a test expects.
    int run(const std::string& arguments) {
        std::string command = std::string(VORPROJECT_PATH) + " " + arguments + " 2>" + homePath("/stderr.txt");
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Holds the stderr of the latest run only, because the redirection in run() truncates the file
    // each time. The assertions stream it so that a failing run shows the tool's own message.
    std::string errors() const { return readFile(homePath("/stderr.txt")); }
};

// Fills each kind of layer with values that are easily lost in a text form, saves through the
// plug-in, converts to JSON and back, and requires the second file to equal the first byte for
// byte. A field that either direction forgets or rounds shows up as a differing offset.
TEST_F(VorprojectTool, ProjectFileToJsonAndBackGivesTheSameFile) {
    makeDefaultProject();  // header values the reader keeps as they are
    for (int kind = SOURCE_CLIP; kind <= SOURCE_FILTER; ++kind) {
        Layer* layer = appendLayer(kind, kind, 20);
        // The path keyframe is appended last and then moved to stand right after the first
        // keyframe, so that the list mixes the two sorts. The check on keyframes[1] further down,
        // kind 2, relies on this position.
        Keyframe* path = appendKeyframe(layer, KEYFRAME_PATH, -700, 1100, 0);
        lstRemove(&layer->keyframes, path);
        lstInsert(&layer->keyframes, lstGetFirst(&layer->keyframes), path);
        // One third has no finite decimal or binary form, so the JSON must carry enough digits for
        // the very same double to be read back.
        path->rotation = 1.0 / 3.0;
        // 1e300 needs the full exponent range of a double, and -0.0 equals 0.0 in a comparison but
        // differs in its sign bit, which only the byte comparison at the end can notice.
        appendResult(layer, 0.1 * kind, 1e300, -0.0, 12345.678);
        // The offset moves with the kind, so no two layers have the changed byte in the same place
        // and a mix-up between layers would show.
        layer->titleStyle.bytes[700 + kind] = 0xA5;
        layer->still.bytes[3] = 0x7F;  // not the template any more
        layer->style.border.texture.bytes[TEXTURE_PREFS_PATH] = 'x';
        // The path read as text cannot carry this byte, since it lies behind the path's end; it
        // survives only if the description also records raw bytes of the record.
        layer->style.shapeMask.texture.bytes[TEXTURE_PREFS_SIZE - 2] = 0x33;  // after the path's end
        // The whole array is cleared first, so nothing of the default text stays behind the two
        // characters set below.
        std::memset(layer->text, 0, sizeof layer->text);
        layer->text[0] = u'\u00c4';
        layer->text[1] = u'\u4e2d';
        layer->text[2] = 0;
        layer->trackingAnchor.x = 77;
        layer->colour = 0xFFFFFFFFu;
    }
    // The lowest value of a signed 16-bit number, whose positive counterpart would not fit in 16
    // bits.
    project.background.pan[0] = -32768;
    // In memory the selection is a pair of pointers, while the description gives it as positions:
    // the fifth layer has to come out as currentLayer 4. The keyframe chosen here is the path
    // keyframe moved to position 1 above.
    editorState.currentLayer = nthOf<Layer>(&project.layers, 4);
    editorState.currentKeyframe = nthOf<Keyframe>(&editorState.currentLayer->keyframes, 1);
    editorState.activeTab = TAB_EXTRAS;
    ASSERT_EQ(saveProjectFile(), 0);

    ASSERT_EQ(run("to-json " + projectPath() + " " + homePath("/project.json")), 0) << errors();
    nlohmann::json description = nlohmann::json::parse(readFile(homePath("/project.json")));
    EXPECT_EQ(description["layers"].size(), 6u);
    EXPECT_EQ(description["currentLayer"], 4);
    // The layer stores UTF-16 units and JSON holds UTF-8, so these two characters check the
    // conversion with one of two bytes and one of three.
    EXPECT_EQ(description["layers"][0]["text"], "\u00c4\u4e2d");
    EXPECT_EQ(description["layers"][0]["keyframes"][1]["kind"], 2);

    ASSERT_EQ(run("from-json " + homePath("/project.json") + " " + homePath("/copy.vo4")), 0) << errors();
    const std::string original = readFile(projectPath()), copy = readFile(homePath("/copy.vo4"));
    // Equal sizes are required before the loop, which bounds its index by the copy's size alone
    // and reads both strings at it.
    ASSERT_EQ(copy.size(), original.size());
    size_t firstDifference = 0;
    while (firstDifference < copy.size() && copy[firstDifference] == original[firstDifference]) ++firstDifference;
    // Comparing an offset gives a usable failure message, the place of the first difference, where
    // comparing the strings would print two binary files.
    EXPECT_EQ(firstDifference, copy.size()) << "the files differ from this offset on";
}

// Covers the way from a short description written by a person to the plug-in's state: from-json
// writes to projectPath(), the file that loadProjectFile() then reads. Fields the description
// leaves out must have their defaults, such as a border width of 5 and an opacity of 255.
TEST_F(VorprojectTool, HandWrittenDescriptionLoadsInThePlugIn) {
    // The second keyframe, kind 2, has frame 0 although it follows one at frame 2. That is
    // accepted because only the timed keyframes, here 2 and 20, must be in frame order. It still
    // counts as a list position, so currentKeyframe 2 means the keyframe at frame 20.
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
    // An empty log shows that the plug-in's reader took the file without a complaint; the values
    // alone would not tell that.
    EXPECT_EQ(hsLogRecords().size(), 0u);
    EXPECT_EQ(storedEffectLength, 25u);
    EXPECT_EQ(editorState.activeTab, 4u);
    EXPECT_EQ(project.background.kind, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(project.background.still.bytes + TEXTURE_PREFS_PATH), "/stills/sea.png");
    ASSERT_EQ(lstCount(&project.layers), 1);
    Layer* layer = nthOf<Layer>(&project.layers, 0);
    EXPECT_EQ(layer->colour, 0x108080FFu);
    EXPECT_EQ(layer->style.border.width, 5u) << "fields not described keep the defaults of a new layer";
    ASSERT_EQ(lstCount(&layer->keyframes), 3);
    EXPECT_EQ(nthOf<Keyframe>(&layer->keyframes, 2)->easeIn, 4);
    EXPECT_EQ(nthOf<Keyframe>(&layer->keyframes, 2)->opacity, 255u);
    EXPECT_EQ(lstCount(&layer->trackingResults), 1);
    EXPECT_EQ(editorState.currentKeyframe, nthOf<Keyframe>(&layer->keyframes, 2));
}

// The kind fields hold any 32-bit value a description or a file gives them:
// values outside the named kinds pass JSON, the file and the plug-in's
// reader unchanged.
TEST_F(VorprojectTool, KindsOutsideTheNamedValuesAreKeptThroughJsonAndTheFile) {
    // The numbers include the limits of the 32-bit types: 4294967295 is the largest unsigned
    // value, 2147483647 and -2147483648 are the signed ones. A conversion through a narrower type,
    // or one of the wrong sign, would change them.
    writeFile(homePath("/in.json"), R"({
        "effectLength": 25, "backgroundKind": 4294967295, "backgroundFit": 150,
        "layers": [{"sourceKind": 40, "filterKind": -7, "captionPosition": 1003, "shadowDirection": 2147483647,
                    "trackerKind": -1, "startFrame": 0, "endFrame": 20,
                    "keyframes": [{"frame": 0, "segmentShape": 9, "easeOut": 0, "easeIn": -2147483648,
                                   "rotationDirection": 5},
                                  {"frame": 20}]}]})");
    ASSERT_EQ(run("from-json " + homePath("/in.json") + " " + projectPath()), 0) << errors();
    loadProjectFile();
    EXPECT_EQ(hsLogRecords().size(), 0u);
    // The casts fix the signedness of each comparison, whatever type the field is declared with:
    // the background kinds are compared as unsigned and the layer and keyframe kinds as signed.
    EXPECT_EQ(uint32_t(project.background.kind), 4294967295u);
    EXPECT_EQ(uint32_t(project.background.fit), 150u);
    ASSERT_EQ(lstCount(&project.layers), 1);
    const Layer* layer = nthOf<Layer>(&project.layers, 0);
    EXPECT_EQ(int32_t(layer->sourceKind), 40);
    EXPECT_EQ(int32_t(layer->filterKind), -7);
    EXPECT_EQ(int32_t(layer->captionPosition), 1003);
    EXPECT_EQ(int32_t(layer->style.shadow.direction), INT32_MAX);
    EXPECT_EQ(int32_t(layer->trackerKind), -1);
    const Keyframe* first = nthOf<Keyframe>(&layer->keyframes, 0);
    EXPECT_EQ(int32_t(first->segmentShape), 9);
    EXPECT_EQ(int32_t(first->easeOut), 0);
    EXPECT_EQ(int32_t(first->easeIn), INT32_MIN);
    EXPECT_EQ(int32_t(first->rotationDirection), 5);

    // The same file is now shown as JSON, which checks the other direction. Signedness matters
    // here too: backgroundKind must come out as 4294967295 and not -1, while trackerKind must come
    // out as -1.
    ASSERT_EQ(run("to-json " + projectPath() + " " + homePath("/out.json")), 0) << errors();
    const nlohmann::json out = nlohmann::json::parse(readFile(homePath("/out.json")));
    EXPECT_EQ(out["backgroundKind"], 4294967295u);
    EXPECT_EQ(out["backgroundFit"], 150);
    const nlohmann::json& stored = out["layers"][0];
    EXPECT_EQ(stored["sourceKind"], 40);
    EXPECT_EQ(stored["filterKind"], -7);
    EXPECT_EQ(stored["captionPosition"], 1003);
    EXPECT_EQ(stored["shadowDirection"], INT32_MAX);
    EXPECT_EQ(stored["trackerKind"], -1);
    EXPECT_EQ(stored["keyframes"][0]["segmentShape"], 9);
    EXPECT_EQ(stored["keyframes"][0]["easeOut"], 0);
    EXPECT_EQ(stored["keyframes"][0]["easeIn"], INT32_MIN);
    EXPECT_EQ(stored["keyframes"][0]["rotationDirection"], 5);
}

// Exit status 1 stands for input the tool cannot use and 2 for a command it does not know. Each
// message is read before the next run replaces it.
TEST_F(VorprojectTool, RefusesWhatItCannotUseWithAClearMessage) {
    EXPECT_EQ(run("to-json " + homePath("/missing.vo4")), 1);
    EXPECT_NE(errors().find("cannot open"), std::string::npos) << errors();

    // A hundred zero bytes exist and can be opened, so the refusal has to come from looking at the
    // content, unlike the missing file above.
    writeFile(homePath("/short.vo4"), std::string(100, '\0'));
    EXPECT_EQ(run("to-json " + homePath("/short.vo4")), 1);
    EXPECT_NE(errors().find("damaged"), std::string::npos) << errors();
    EXPECT_TRUE(fileExists(homePath("/short.vo4"))) << "the tool does not move files aside";

    // The message must give the position within the description, layers[0].startFrame, so that the
    // writer of a long one can find the bad value.
    writeFile(homePath("/bad.json"), R"({"layers": [{"startFrame": "soon"}]})");
    EXPECT_EQ(run("from-json " + homePath("/bad.json") + " " + homePath("/out.vo4")), 1);
    EXPECT_NE(errors().find("layers[0].startFrame"), std::string::npos) << errors();
    EXPECT_FALSE(fileExists(homePath("/out.vo4")));

    // The field is spelt backgroundColour, so this key is unknown. It is refused rather than
    // ignored, since otherwise the colour would silently keep its default.
    writeFile(homePath("/typo.json"), R"({"backgroundColor": 1})");
    EXPECT_EQ(run("from-json " + homePath("/typo.json") + " " + homePath("/out.vo4")), 1);
    EXPECT_NE(errors().find("backgroundColor"), std::string::npos) << errors();

    EXPECT_EQ(run("frobnicate"), 2);
}

// One description that from-json must refuse. The name becomes part of the test's name, so it must
// be unique in the table and made of letters and digits.
struct BadInput {
    const char* name;
    const char* json;
    const char* says;  // part of the one line the tool prints
};
// GoogleTest finds this overload by argument type and prints the case's name; without it a failing
// case would be shown as the raw bytes of the struct.
inline void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// Inherits run() and errors() from the fixture and adds the table row as the parameter, so each
// row is a test of its own with its own SetUp and TearDown.
class VorprojectBadInput : public VorprojectTool, public ::testing::WithParamInterface<BadInput> {};

// The prefix and the count of exactly one newline together rule out an uncaught exception's text,
// a second message, or output from the shell, any of which could contain the expected words too.
TEST_P(VorprojectBadInput, IsOneClearLineAFailureAndNoFile) {
    const BadInput& c = GetParam();
    writeFile(homePath("/bad.json"), c.json);
    EXPECT_EQ(run("from-json " + homePath("/bad.json") + " " + homePath("/out.vo4")), 1);
    const std::string said = errors();
    EXPECT_EQ(said.rfind("vorproject: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_FALSE(fileExists(homePath("/out.vo4")));
}

// A layer the plug-in reads: frames 0 .. 20 of an effect of 100 frames.
#define LAYER_WITH(fields) \
    R"({"layers": [{"startFrame": 0, "endFrame": 20, "keyframes": [{"frame": 0}, {"frame": 20}], )" fields "}]}"

// Limits are probed at their edges. A 112-byte record has offsets 0 to 111, so 112 is refused, and
// so are three bytes at 110, which would end at 113. Offset 0x54f is 1359, leaving one byte of
// 1360 for the four given. The offset 18446744073709551615 is the largest 64-bit number: adding
// the run's length of 1 would wrap to 0 and seem to fit. An effect of 10 frames has frames 0 to 9,
// so an endFrame of 10 lies beyond it.
INSTANTIATE_TEST_SUITE_P(
    Vorproject, VorprojectBadInput,
    ::testing::Values(
        // Byte runs must stay inside their record.
        BadInput{"NegativeByteOffset", R"({"backgroundStill": {"bytes": {"-16": "ff"}}})", "\"-16\"]: the offset"},
        BadInput{"HugeByteOffset", R"({"backgroundStill": {"bytes": {"18446744073709551615": "ff"}}})",
                 "the offset must be a whole number from 0 to 111"},
        BadInput{"OffsetJustPastTheRecord", R"({"backgroundStill": {"bytes": {"112": "ff"}}})", "from 0 to 111"},
        BadInput{"RunPastTheRecordEnd", R"({"backgroundAnimation": {"bytes": {"110": "aabbcc"}}})",
                 "3 bytes do not fit in the 112-byte record"},
        BadInput{"StyleRunPastTheRecordEnd", LAYER_WITH(R"("titleStyle": {"bytes": {"0x54f": "00112233"}})"),
                 "do not fit in the 1360-byte record"},
        BadInput{"OffsetNotANumber", R"({"backgroundStill": {"bytes": {"1e3": "ff"}}})", "the offset must be"},
        BadInput{"BytesNotHex", R"({"backgroundStill": {"bytes": {"4": "+f"}}})", "is not hex digits"},
        BadInput{"BytesNotAText", R"({"backgroundStill": {"bytes": {"4": 255}}})", "must be a text of hex digits"},
        // Values of the wrong type.
        BadInput{"TemplateNotABoolean", R"({"backgroundStill": {"template": 1}})",
                 "backgroundStill.template must be true or false"},
        BadInput{"PathNotAText", R"({"backgroundStill": {"path": 5}})", "backgroundStill.path must be a text"},
        BadInput{"UnknownPrefsKey", R"({"backgroundStill": {"paths": "x"}})", "unknown field \"paths\""},
        BadInput{"StyleNotAnObject", LAYER_WITH(R"("titleStyle": 3)"), "titleStyle must be an object"},
        BadInput{"TextNotAText", LAYER_WITH(R"("text": 5)"), "layers[0].text must be a text"},
        BadInput{"FractionForAWholeNumber", LAYER_WITH(R"("colour": 1.5)"), "layers[0].colour must be a whole number"},
        BadInput{"NumberTextOverflows", R"({"backgroundZoom": "99999999999999999999999"})",
                 "backgroundZoom is out of range"},
        // A text where a number is asked is decimal digits; hex for colours and ids only.
        BadInput{"HexTextForALength", R"({"effectLength": "0x4b"})",
                 R"(effectLength: "0x4b" is not a whole number in decimal (hex is taken for colours and ids only))"},
        BadInput{"NumberTextWithASpace", R"({"backgroundZoom": " 12"})",
                 R"(backgroundZoom: " 12" is not a whole number in decimal)"},
        BadInput{"NumberTextWithAPlus", R"({"backgroundZoom": "+12"})", R"("+12" is not a whole number in decimal)"},
        BadInput{"BareMinus", R"({"backgroundZoom": "-"})", R"("-" is not a whole number in decimal)"},
        BadInput{"HexColourNotHex", LAYER_WITH(R"("colour": "0x12G4")"),
                 R"(layers[0].colour: "0x12G4" is not a whole number in decimal or 0x and hex digits)"},
        BadInput{"HexColourPast64Bits", LAYER_WITH(R"("colour": "0x10000000000000000")"),
                 "layers[0].colour is out of range"},
        // An object gives each key once: the parser would keep the last silently.
        BadInput{"TopKeyGivenTwice", R"({"effectLength": 100, "backgroundZoom": 2, "effectLength": 50})",
                 R"(the description gives the key "effectLength" twice; give each key once)"},
        BadInput{"LayerKeyGivenTwice", LAYER_WITH(R"("colour": 1, "colour": 2)"),
                 R"(vorproject: layers[0] gives the key "colour" twice)"},
        BadInput{"KeyframeKeyGivenTwice",
                 R"({"layers": [{"startFrame": 0, "endFrame": 20,
                                 "keyframes": [{"frame": 0}, {"frame": 20, "opacity": 9, "frame": 10}]}]})",
                 R"(vorproject: layers[0].keyframes[1] gives the key "frame" twice)"},
        BadInput{"KeyGivenTwiceInTheSecondLayer",
                 R"({"layers": [{"keyframes": [{"frame": 0}], "trackingResults": [[1, 2, 3, 4]]},
                                {"text": "a", "text": "b"}]})",
                 R"(vorproject: layers[1] gives the key "text" twice)"},
        BadInput{"ByteOffsetGivenTwice", R"({"backgroundStill": {"bytes": {"4": "ff", "4": "00"}}})",
                 R"(vorproject: backgroundStill.bytes gives the key "4" twice)"},
        BadInput{"NumberBeyondItsType", LAYER_WITH(R"("trackingRegion": [0, 0, 40000, 1])"),
                 "trackingRegion is out of range"},
        BadInput{"KeyframesNotAnArray", R"({"layers": [{"keyframes": {}}]})", "layers[0].keyframes must be an array"},
        BadInput{"KeyframeNotAnObject", R"({"layers": [{"keyframes": [7]}]})", "keyframes[0] must be an object"},
        BadInput{"ResultNotFourNumbers", LAYER_WITH(R"("trackingResults": [[1, 2, 3]])"),
                 "trackingResults[0] must be an array of 4 numbers"},
        BadInput{"ResultOfTexts", LAYER_WITH(R"("trackingResults": [["1", 2, 3, 4]])"), "must be a number"},
        BadInput{"LayerNotAnObject", R"({"layers": [5]})", "layers[0] must be an object"},
        BadInput{"LayersNotAnArray", R"({"layers": 5})", "\"layers\" must be an array"},
        BadInput{"DescriptionNotAnObject", "[1, 2]", "must be a JSON object"},
        BadInput{"NotJson", "{\"layers\": [", "is not valid JSON"},
        // Values the reader would hold: said instead of changed.
        BadInput{"ShadowSoftnessOutOfRange", LAYER_WITH(R"("shadowSoftness": 2000)"),
                 "layers[0].shadowSoftness must be within 0..20"},
        BadInput{"OpacityOutOfRange", R"({"layers": [{"keyframes": [{"frame": 0, "opacity": 256}]}]})",
                 "opacity must be within 0..255"},
        BadInput{"RotationOutOfRange", R"({"layers": [{"keyframes": [{"frame": 0, "rotation": 1e300}]}]})",
                 "rotation must be within -1000000000..1000000000"},
        BadInput{"OddSizeGrid", R"({"sizeGrid": [10, 11]})", "sizeGrid must be an even number within 2..100"},
        BadInput{"ActiveTabThatDoesNotExist", R"({"activeTab": 9})", "activeTab must be within 1..7"},
        BadInput{"FrameWiderThanThePictureLibraryTakes", R"({"frame": {"width": 8192, "height": 576}})",
                 "frame.width is out of range"},
        // A negative number for an unsigned field would wrap round.
        BadInput{"NegativeEffectLength", R"({"effectLength": -5})", "effectLength must not be negative"},
        BadInput{"NegativeColourText", LAYER_WITH(R"("colour": "-1")"), "layers[0].colour must not be negative"},
        BadInput{"NegativeOpacity", R"({"layers": [{"keyframes": [{"frame": 0, "opacity": -1}]}]})",
                 "keyframes[0].opacity must not be negative"},
        BadInput{"MostNegativeZoom", R"({"backgroundZoom": -9223372036854775808})",
                 "backgroundZoom must not be negative"},
        // Files the plug-in would set aside as damaged.
        BadInput{"EffectLengthZero", R"({"effectLength": 0})", "effectLength: the effect is shorter than two frames"},
        BadInput{"EffectLengthOne", R"({"effectLength": 1, "layers": []})", "shorter than two frames"},
        BadInput{"StartFrameAfterEndFrame",
                 R"({"layers": [{"startFrame": 30, "endFrame": 20, "keyframes": [{"frame": 30}, {"frame": 20}]}]})",
                 "layers[0]: the layer's start frame is not before its end frame"},
        BadInput{"LayerWithoutKeyframes", R"({"layers": [{}, {"keyframes": []}]})",
                 "layers[1]: the layer has no keyframe"},
        BadInput{"KeyframesOutOfFrameOrder",
                 R"({"layers": [{"keyframes": [{"frame": 0}, {"frame": 50}, {"frame": 20}, {"frame": 99}]}]})",
                 "layers[0]: the timed keyframes are not in frame order"},
        BadInput{"LayerBeyondTheEffect", R"({"effectLength": 10, "layers": [{"endFrame": 10}]})",
                 "the layer ends after the effect"}),
    [](const ::testing::TestParamInfo<BadInput>& testInfo) { return std::string(testInfo.param.name); });

// A whole number given as a text is read in decimal: "010" is 10, not the
// octal 8, and "099", no octal number, is 99; a colour and an id still take
// the hex text that to-json writes, and a decimal one.
TEST_F(VorprojectTool, WholeNumberTextsAreReadInDecimal) {
    // Read as octal, "0120" would be 80, "050" would be 40 and "-010" would be -8, so each
    // expected value below tells the two readings apart. "-0" is taken for the unsigned zoom
    // because its value is 0, and the colour "010" is decimal 10, not hex 0x10.
    writeFile(homePath("/in.json"), R"({"effectLength": "0120", "backgroundZoom": "-0",
        "backgroundColour": "0x4b", "backgroundClipId": "0x00000010",
        "layers": [{"startFrame": "010", "endFrame": "099", "colour": "010",
                    "keyframes": [{"frame": "010"}, {"frame": "050", "x": "-010"}, {"frame": "099"}]}]})");
    ASSERT_EQ(run("from-json " + homePath("/in.json") + " " + projectPath()), 0) << errors();
    loadProjectFile();
    EXPECT_EQ(storedEffectLength, 120u);
    EXPECT_EQ(project.background.zoom, 0u);
    EXPECT_EQ(project.background.colour, 0x4Bu);
    EXPECT_EQ(project.background.clipId, 0x10u);
    const Layer* layer = nthOf<Layer>(&project.layers, 0);
    // The lines below read through this pointer, so a file without a layer has to end the test
    // here.
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->startFrame, 10);
    EXPECT_EQ(layer->endFrame, 99);
    EXPECT_EQ(layer->colour, 10u);
    EXPECT_EQ(nthOf<Keyframe>(&layer->keyframes, 0)->frame, 10);
    EXPECT_EQ(nthOf<Keyframe>(&layer->keyframes, 1)->frame, 50);
    EXPECT_EQ(nthOf<Keyframe>(&layer->keyframes, 1)->x, -10);
    EXPECT_EQ(nthOf<Keyframe>(&layer->keyframes, 2)->frame, 99);
}

// Signed fields keep their negative values.
TEST_F(VorprojectTool, NegativeValuesOfSignedFieldsAreTaken) {
    // The counterpart of the table's negative cases: a minus sign is refused for unsigned fields
    // only. -32768 is the lowest value a signed 16-bit field can hold.
    writeFile(homePath("/in.json"), R"({"backgroundPan": [-5, -32768],
        "layers": [{"startFrame": 0, "endFrame": 20, "trackingRegion": [-1, -1, 0, 0],
                    "keyframes": [{"frame": 0, "x": -700}, {"frame": 20}]}]})");
    ASSERT_EQ(run("from-json " + homePath("/in.json") + " " + projectPath()), 0) << errors();
    loadProjectFile();
    EXPECT_EQ(project.background.pan[0], -5);
    EXPECT_EQ(project.background.pan[1], -32768);
    ASSERT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(nthOf<Keyframe>(&nthOf<Layer>(&project.layers, 0)->keyframes, 0)->x, -700);
}

// A description larger than any project needs (a file, or a stream without
// end) is refused before it takes the memory, with nothing written.
TEST_F(VorprojectTool, RefusesADescriptionLargerThanAnyProjectNeeds) {
    const std::string huge = homePath("/huge.json");
    writeFile(huge, "{}");
    // The size is 256 * 1048576 + 1 = 268435457 bytes, one more than the limit.
    std::filesystem::resize_file(huge, (uintmax_t(256) << 20) + 1);  // sparse: takes no room
    // The two inputs need different checks. The file has a size that could be looked up, but
    // /dev/zero reports none and never ends, so the limit must also hold while bytes are being
    // read.
    for (const std::string& input : {huge, std::string("/dev/zero")}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(run("from-json " + input + " " + homePath("/out.vo4")), 1);
        EXPECT_NE(errors().find(input + " is larger than 256 MB"), std::string::npos) << errors();
        EXPECT_FALSE(fileExists(homePath("/out.vo4")));
    }
}

// The accepted neighbour of the table's overrun cases: two bytes at offset 110 fill 110 and 111
// and end exactly at the record's size of 112. A bounds check that is one too strict would fail
// here.
TEST_F(VorprojectTool, AByteRunAtTheVeryEndOfItsRecordIsTaken) {
    writeFile(homePath("/in.json"), R"({"backgroundStill": {"bytes": {"110": "abcd"}}})");
    ASSERT_EQ(run("from-json " + homePath("/in.json") + " " + projectPath()), 0) << errors();
    FileBytes b(0);
    b.data = readFile(projectPath());
    // The background still's record begins at byte 76 of the project file and is 112 bytes long,
    // so the next field begins at 76 + 112 = 188. The cast to uint8_t is needed because a plain
    // char may be signed, and 0xAB would then compare as -85.
    EXPECT_EQ(uint8_t(b.data.at(76 + 110)), 0xAB);
    EXPECT_EQ(uint8_t(b.data.at(76 + 111)), 0xCD) << "written as described";
    EXPECT_EQ(uint8_t(b.data.at(188)), 0) << "the next field is untouched";
}

}  // namespace
